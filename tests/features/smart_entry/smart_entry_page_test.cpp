// The smart stock-in page against the sample shop: opening and the category tree, the form rows and publish
// switches, the photo rail with its uploads and reordering, and the screen in Chinese and English.
#include "features/smart_entry/presentation/smart_entry_page.h"

#include "core/localization/qt_translations.h"
#include "core/network/image_upload_client.h"
#include "core/product/model_spec_catalog.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_toast.h"
#include "features/smart_entry/presentation/smart_entry_photo_grid.h"
#include "features/smart_entry/presentation/smart_entry_attributes.h"
#include "features/smart_entry/presentation/smart_entry_text_sheet.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"
#include "support/untranslated_texts.h"

#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
namespace smart_entry_page_test {

// The trailing slash is needed, since files() appends bare file names straight to this text.
const QString picturesDir = QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/images/products/");

// Hands out the next batch of files on every pick; counts the picks.
class ScriptedPicker : public AppImagePicker
{
public:
    // Taken from the front, one batch for each pick. Tests assign the whole list before picking,
    // which also throws away batches left from earlier. An empty batch stands for a pick in which
    // nothing was chosen.
    QList<QList<AppPickedFile>> batches;
    // Goes up even when no batch is left, so a test can prove that the picker was not opened at
    // all.
    int picks = 0;

    // A single pick uses up a whole batch and hands out its first file; the other files of that
    // batch are gone. An empty batch gives nullopt.
    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource, AppImagePickerOptions) override
    {
        // Asked once and kept, because each call of next() takes a batch and counts a pick.
        const QList<AppPickedFile> batch = next();
        if (batch.isEmpty())
            co_return std::nullopt;
        co_return batch.first();
    }
    // The limit argument is ignored and the whole batch comes back, so a test can hand over more
    // files than there is room for and see the controller cut them off.
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int, AppImagePickerOptions) override { co_return next(); }

private:
    QList<AppPickedFile> next()
    {
        ++picks;
        return batches.isEmpty() ? QList<AppPickedFile>() : batches.takeFirst();
    }
};

// Pairs the full path of each sample picture with its bare name. The name matters as well as the
// path: scripted uploads choose their answer by it. Nothing here checks that the file exists.
QList<AppPickedFile> files(std::initializer_list<const char *> names)
{
    QList<AppPickedFile> out;
    for (const char *name : names)
        out.append({picturesDir + QString::fromLatin1(name), QString::fromLatin1(name)});
    return out;
}

// Each test puts together its services, opens a page inside the inherited window and then drives
// it through its widgets or straight through its controller. Scripted parts replace the picker
// and, if asked, the upload; the remaining requests go to the sample shop behind the inherited
// backend.
class Fixture : public WidgetFixture
{
protected:
    // The base comes first, because the shop is installed on the backend it owns. The toast is
    // shared by the whole process, so one left by an earlier test has to go before toastText() is
    // read.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        installSampleShop(shop, backend);
        AppToast::dismiss();
    }

    // The upload road is static and would otherwise answer the uploads of later tests; an empty
    // function removes it.
    void TearDown() override
    {
        AppImageUploadClient::setRoadForTesting({});
        WidgetFixture::TearDown();
    }

    // Has to run before a page is opened, as loading the options without a session ends in a
    // toast. The id 10001 comes back in the store id "store_user_10001" that the category request
    // carries.
    void signInOwner()
    {
        runTask(AppStorage::saveAuth(u"sample-shop-session-10001"_s, jsonObj(R"({"id":10001})"), u"boss"_s));
    }

    // The services of the app with a scripted picker and uploads that answer from `answer` (null: the real client).
    SmartEntryServices services(std::function<QCoro::Task<AppImageUploadResult>(QString name)> answer = {})
    {
        // Starting from the defaults keeps every service that is not replaced below the one the
        // app uses.
        SmartEntryServices s = SmartEntryServices::defaults();
        s.picker = picker;
        if (answer) {
            // The answer is captured by value because this function object lives on in the
            // services after the function has returned. It is a plain lambda that passes on the
            // task of `answer`, so no coroutine of its own depends on the captures. Only the file
            // name is handed on, and nothing is sent.
            s.upload = [answer](PreparedUploadImage image, json::object, AppImageUploadOptions) {
                return answer(image.filename);
            };
        }
        return s;
    }

    // The window is the parent and deletes the page unless a test does so earlier. optionsLoaded()
    // also becomes true after a failed load, so this works with a stopped backend too. The wait is
    // an EXPECT because the function returns a value: after a time-out the failure is recorded and
    // the page is still returned.
    SmartEntryPage *openPage(SmartEntryServices s, bool embedded = false, const QString &type = {})
    {
        auto *page = new SmartEntryPage(embedded, type, window.get(), std::move(s), SmartEntryPageHooks{});
        page->setGeometry(window->rect());
        page->show();
        EXPECT_TRUE(waitUntil([page] { return page->optionsLoaded(); }));
        return page;
    }

    // Plays the server's answer to one upload. An empty url makes it a refusal: the HTTP status
    // stays 200, and the refusal is told by "success" false and the message. Both parameters are
    // taken by value so that they stay alive in the coroutine while it waits.
    static QCoro::Task<AppImageUploadResult> answerWith(QString url, std::chrono::milliseconds after = 0ms)
    {
        // With no delay the timer is left out, so the task finishes without going back to the
        // event loop.
        if (after.count() > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(after);
            co_await timer;
        }
        json::object payload;
        payload["success"] = !url.isEmpty();
        payload["message"] = url.isEmpty() ? "图片格式不支持" : "ok";
        json::object data;
        data["url"] = toJsonString(url);
        payload["data"] = data;
        co_return AppImageUploadResult(200, payload);
    }

    // One photo uploaded, then "苹果 iPhone 14 Pro" typed and matched to the shop's model category.
    void uploadAndMatch(SmartEntryController *state)
    {
        // pickImages() returns once the photos are added and does not wait for their uploads,
        // hence the separate wait for an uploaded image. A failed ASSERT leaves only this helper
        // and the calling test goes on, so callers check the chosen category themselves.
        picker->batches = {files({"p01.png"})};
        runTask(state->pickImages());
        ASSERT_TRUE(waitUntil([state] { return state->hasUploadedImage(); }));
        state->setText(SmartEntryField::brand, u"苹果"_s);
        state->setText(SmartEntryField::model, u"iPhone 14 Pro"_s);
        runTask(state->matchCategoryFromCurrentTextAsync());
    }

    // What the form shows: every visible field with its text, every visible button with its text and whether it
    // is checked (the chips), every visible switch and every visible text; sorted, since rows drawn again come
    // in another order of creation.
    static QStringList formOf(const SmartEntryPage *page)
    {
        QStringList shown;
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            // Asks whether the widget would show if the page did, which leaves out hidden rows
            // without depending on the state of the window around the page.
            if (!widget->isVisibleTo(page))
                continue;
            if (auto *field = qobject_cast<QLineEdit *>(widget))
                shown << u"field "_s + field->objectName() + u'=' + field->text();
            else if (auto *box = qobject_cast<QCheckBox *>(widget))
                shown << u"switch "_s + box->objectName() + (box->isChecked() ? u" on"_s : u" off"_s);
            else if (auto *button = qobject_cast<QPushButton *>(widget))
                shown << u"button "_s + button->objectName() + u'=' + button->text() + (button->isChecked() ? u" *"_s : QString());
            else if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
                shown << u"text "_s + label->text();
        }
        // Sorting makes two pages comparable as plain lists: the same rows created in another
        // order give the same result, while a missing or doubled row still shows.
        shown.sort();
        return shown;
    }

    // Empty when no toast is up, so a comparison with an expected text fails instead of reading
    // through a missing toast.
    QString toastText() const
    {
        const auto visible = AppToast::visible();
        return visible ? visible->text : QString();
    }

    // GoogleTest builds a new fixture object for each test, so every test works on its own
    // SampleShop.
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    // Shared with the services handed to the page, so batches set after the page was opened still
    // reach the picker it uses.
    std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
};

} // namespace smart_entry_page_test
} // namespace

using SmartEntryPageTest = smart_entry_page_test::Fixture;
using smart_entry_page_test::files;

TEST_F(SmartEntryPageTest, OpensWithTheStoresCategoryTree)
{
    signInOwner();
    SmartEntryPage *page = openPage(services());
    EXPECT_TRUE(textsOf(page).contains(u"智能入库"_s));
    // Exactly one request is required before front() is read, and it is checked before the second
    // page below loads its own tree.
    ASSERT_EQ(backend.countTo("/api/get-categories.php"), 1);
    EXPECT_EQ(backend.requestsTo("/api/get-categories.php").front().queryValue("store_id"), "store_user_10001");
    EXPECT_EQ(page->state()->categories().size(), 15u);
    EXPECT_FALSE(page->state()->flatCategories().empty());
    // No type was given to the page, and "used" is the default.
    EXPECT_EQ(page->state()->productType(), u"used"_s);

    // The type is trimmed and lower-cased before it is compared, so " NEW " becomes "new". An
    // unknown type such as "foo" below falls back to "used".
    SmartEntryPage *embedded = openPage(services(), true, u" NEW "_s);
    EXPECT_FALSE(textsOf(embedded).contains(u"智能入库"_s)) << "embedded: no title bar";
    EXPECT_EQ(embedded->state()->productType(), u"new"_s);
    EXPECT_EQ(SmartEntryController(services(), u"foo"_s).productType(), u"used"_s);
}

TEST_F(SmartEntryPageTest, ALoadFailureIsOneToast)
{
    // Nobody is signed in yet. The controller is used without a page, so its message is read from
    // the signal and not from the toast on the screen.
    SmartEntryController loggedOut(services());
    QSignalSpy toasts(&loggedOut, &SmartEntryController::toastRequested);
    runTask(loggedOut.loadOptions());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), u"加载智能入库选项失败：登录状态已失效，请重新登录"_s);

    signInOwner();
    // The session is valid by now, so this second failure comes from the connection and not from
    // the login. Only the start of the message is compared, as the rest depends on the cause.
    backend.stop();
    SmartEntryPage *page = openPage(services());
    EXPECT_TRUE(toastText().startsWith(u"加载智能入库选项失败"_s)) << toastText().toStdString();
    EXPECT_TRUE(page->state()->categories().empty());
    EXPECT_FALSE(page->state()->publishToShop());
}

TEST_F(SmartEntryPageTest, StepperAndPublishSwitches)
{
    signInOwner();
    // Stored before the page is opened, so that the page finds the switch on when it loads its
    // options.
    runTask(AppStorage::setBool(u"smartEntryPublishToShop"_s, true));
    // The address is plain http on purpose: the photo's url is checked further down to have become
    // https.
    SmartEntryPage *page = openPage(services([](QString) { return answerWith(u"http://cdn.example/a.png"_s); }));
    SmartEntryController *state = page->state();
    EXPECT_FALSE(state->publishToShop()) << "a stored switch stays off without an uploaded photo";

    // The quantity starts at 1, which is also the lower limit: stepping down leaves "1". Stepping
    // up from 99999 stays there as well. A text that is no number counts as 1, so one step up from
    // "abc" gives "2".
    state->stepQuantity(-1);
    EXPECT_EQ(state->text(SmartEntryField::quantity), u"1"_s);
    state->setText(SmartEntryField::quantity, u"99999"_s);
    state->stepQuantity(1);
    EXPECT_EQ(state->text(SmartEntryField::quantity), u"99999"_s);
    state->setText(SmartEntryField::quantity, u"abc"_s);
    state->stepQuantity(1);
    EXPECT_EQ(state->text(SmartEntryField::quantity), u"2"_s);

    // Goes through the real check box, which flips itself when clicked, so this covers the way
    // from the widget to the controller. Without an uploaded photo the controller refuses and says
    // why.
    page->findChild<QCheckBox *>(u"smart-entry-publish-shop"_s)->click();
    EXPECT_EQ(toastText(), u"请先上传商品图片"_s);
    EXPECT_FALSE(state->publishToShop());

    picker->batches = {files({"p01.png"})};
    runTask(state->pickImages());
    ASSERT_TRUE(waitUntil([state] { return state->hasUploadedImage(); }));
    EXPECT_EQ(state->images().first().url, u"https://cdn.example/a.png"_s);
    // The photo condition is met by now, so the price alone decides. A peer price of "0" counts as
    // not filled in, while "1,200" below is read as a number despite its separator.
    state->setText(SmartEntryField::peerPrice, u"0"_s);
    state->changePublishToTonghangquan(true);
    EXPECT_EQ(toastText(), u"请先填写同行价"_s);
    EXPECT_FALSE(state->publishToTonghangquan());
    state->setText(SmartEntryField::peerPrice, u"1,200"_s);
    state->changePublishToTonghangquan(true);
    EXPECT_TRUE(state->publishToTonghangquan());
    // A switch that was accepted is also written to storage under its own key.
    EXPECT_EQ(AppStorage::getBool(u"smartEntryPublishToTonghangquan"_s), true);
    state->setText(SmartEntryField::peerPrice, QString());
    EXPECT_FALSE(state->publishToTonghangquan()) << "clearing the peer price turns the switch off";
    state->changePublishToShop(true);
    EXPECT_TRUE(state->publishToShop());
    // This was the only photo, so the condition that allowed the shop switch is gone with it.
    state->removeImage(0);
    EXPECT_FALSE(state->publishToShop()) << "removing the last uploaded photo turns the switch off";
}

TEST_F(SmartEntryPageTest, PhotoLimitPickingAndUploadTimeOut)
{
    signInOwner();
    SmartEntryServices s = services([](QString) { return answerWith(u"https://cdn.example/x.png"_s); });
    SmartEntryPage *page = openPage(s);
    SmartEntryController *state = page->state();

    // Three photos, then four more. The second pick finds 6 - 3 = 3 places free, so p04 to p06 are
    // added and p07 is left out.
    picker->batches = {files({"p01.png", "p02.png", "p03.png"}), files({"p04.png", "p05.png", "p06.png", "p07.png"})};
    runTask(state->pickImages());
    runTask(state->pickImages());
    ASSERT_EQ(state->images().size(), 6) << "4 picked with 3 places free: the first 3 are added";
    EXPECT_EQ(state->images().last().name, u"p06.png"_s);
    // Remembered before the third attempt, which has to stop at the limit with its toast before it
    // asks the picker for files.
    const int picksBefore = picker->picks;
    runTask(state->pickImages());
    EXPECT_EQ(toastText(), u"最多上传 6 张图片"_s);
    EXPECT_EQ(picker->picks, picksBefore) << "no picker at the limit";
    ASSERT_TRUE(waitUntil([state] { return state->uploadingImageCount() == 0; }));

    // An upload that never answers within its (shortened) limit ends as "上传超时" and offers "重试".
    AppImageUploadClient::setRoadForTesting([](PreparedUploadImage, json::object, int) -> QCoro::Task<AppImageUploadResult> {
        // The timer is a local of the coroutine and stays alive across the co_await. 400 ms stands
        // against a limit of 100 ms: the photo fails at about 100 ms, and the success comes some
        // 300 ms later, within the 500 ms pumped at the end of the test.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(400ms);
        co_await timer;
        co_return AppImageUploadResult(200, json::object{{"success", true}});
    });
    // Built from the defaults without a scripted upload, because the road set above is reached
    // through the real upload client and a scripted upload would go around it.
    SmartEntryServices slow = SmartEntryServices::defaults();
    slow.picker = picker;
    slow.uploadTimeLimit = 100ms;
    SmartEntryPage *second = openPage(slow);
    picker->batches = {files({"p01.png"})};
    runTask(second->state()->pickImages());
    // first() needs a photo in the list; it is there because runTask() came back after
    // pickImages() had added it.
    ASSERT_TRUE(waitUntil([&] { return second->state()->images().first().uploadStatus == u"failed"_s; }));
    EXPECT_EQ(second->state()->images().first().statusText(), u"上传超时"_s);
    // Searched below the second page alone, so tiles of the first page, which is still open, are
    // not counted.
    const auto retries = second->findChildren<QPushButton *>(u"smart-image-retry"_s);
    ASSERT_EQ(retries.size(), 1);
    // isHidden() asks about the button itself, so the check does not depend on whether the tile is
    // scrolled into view or its parents are shown.
    EXPECT_FALSE(retries.first()->isHidden());
    pumpEvents(500); // the road answers late and is dropped
}

TEST_F(SmartEntryPageTest, DraggingReordersByTargetSlot)
{
    // The reordering works on ids given as text; here a number's decimal text is its id, which
    // lets the cases below be written as plain lists.
    const auto order = [](const QList<int> &items, int moving, int target) {
        return reorderSmartEntryItemsByIdForTesting<int>(
            items, QString::number(moving), [](const int &i) { return QString::number(i); }, QString::number(target));
    };
    // The moved item takes the slot in which the target stood before the move. Item 3 stood at
    // index 2, so 1 ends at index 2 and the items between shift left. In the next case 4 moves to
    // index 1 and the others shift right. An unknown id, 9, leaves the order as it was.
    EXPECT_EQ(order({1, 2, 3, 4}, 1, 3), (QList<int>{2, 3, 1, 4}));
    EXPECT_EQ(order({1, 2, 3, 4}, 4, 2), (QList<int>{1, 4, 2, 3}));
    EXPECT_EQ(order({1, 2, 3, 4}, 9, 2), (QList<int>{1, 2, 3, 4}));

    // A width of 0 still gives tiles of 100. The change of column at 105 puts the gap at 10, so
    // the three columns begin at 0, 110 and 220.
    const PhotoGridLayout grid = photoGridLayoutFor(0, 4, false);
    EXPECT_DOUBLE_EQ(grid.tileWidth, 100);
    EXPECT_EQ(photoGridTargetIndexFor(grid, {0, 0}), 0);
    EXPECT_EQ(photoGridTargetIndexFor(grid, {104, 0}), 0);
    EXPECT_EQ(photoGridTargetIndexFor(grid, {105, 0}), 1) << "the next column from the middle of the gap";
    // Far right of the grid the column is held at the last one, index 2, and does not run over
    // into the next row.
    EXPECT_EQ(photoGridTargetIndexFor(grid, {900, 0}), 2);
    // The point lies in column 2 below the first row, where the slot number would be 5 or more;
    // with four photos it is cut to index 3.
    EXPECT_EQ(photoGridTargetIndexFor(grid, {220, 500}), 3) << "past the last photo: the last photo's slot";
    // Without photos there is no slot to drop on, which -1 stands for.
    EXPECT_EQ(photoGridTargetIndexFor(photoGridLayoutFor(320, 0, false), {0, 0}), -1);
}

TEST_F(SmartEntryPageTest, ScreenInChineseAndEnglish)
{
    signInOwner();
    // The answer depends on the file name, so that one screen shows three states together: p01
    // done, p02 refused through an empty url, and p03 still uploading for 1.5 seconds.
    SmartEntryServices s = services([](QString name) {
        if (name == u"p02.png"_s)
            return answerWith({});
        if (name == u"p03.png"_s)
            return answerWith(u"https://cdn.example/3.png"_s, 1500ms);
        return answerWith(u"https://cdn.example/1.png"_s);
    });
    SmartEntryPage *page = openPage(s);
    SmartEntryController *state = page->state();
    picker->batches = {files({"p01.png", "p02.png", "p03.png"})};
    runTask(state->pickImages());
    // The size is checked first, so at(0) and at(1) are not reached on a shorter list.
    ASSERT_TRUE(waitUntil([state] {
        return state->images().size() == 3 && state->images().at(0).uploadStatus == u"done"_s
               && state->images().at(1).uploadStatus == u"failed"_s;
    }));
    // Relies on p03's delay of 1500 ms lasting longer than the wait above.
    EXPECT_EQ(state->images().at(2).uploadStatus, u"uploading"_s);
    // The failed tile shows the server's own message from the payload and no general text.
    EXPECT_EQ(state->images().at(1).statusText(), u"图片格式不支持"_s);
    EXPECT_EQ(page->findChildren<QWidget *>(u"smart-image-tile"_s).size(), 3);
    EXPECT_EQ(page->findChild<QLabel *>(u"smart-entry-category-status"_s)->text(), u"待匹配"_s);

    // Empty when no pictures are wanted; then nothing is saved, and the checks of the test run
    // just the same.
    const QString shots = test_shots::folder();
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    // Lets pending layout and paint work finish before the page is grabbed.
    QApplication::processEvents();
    if (!shots.isEmpty())
        page->grab().save(shots + u"/smart-entry-zh.png"_s);

    runTask(languages->setLanguage(u"en"_s));
    QApplication::processEvents();
    const QStringList english = textsOf(page);
    EXPECT_TRUE(english.contains(u"智能入库"_s)) << "Text elements keep their source";
    // The button caption and the placeholder follow the language, unlike the title checked just
    // above.
    EXPECT_EQ(page->findChild<QPushButton *>(u"smart-entry-cancel"_s)->text(), u"Cancel"_s);
    EXPECT_EQ(page->findChild<QLineEdit *>(u"smart-entry-remark"_s)->placeholderText(), u"Condition, source, warranty notes"_s);
    if (!shots.isEmpty())
        page->grab().save(shots + u"/smart-entry-en.png"_s);
    // Waits for the delayed p03, so its answer arrives while the page still exists.
    ASSERT_TRUE(waitUntil([state] { return state->uploadingImageCount() == 0; }));
}

TEST_F(SmartEntryPageTest, RecognisedPhotoFillsFieldsCategoryAndSpecs)
{
    signInOwner();
    SmartEntryServices s = services([](QString) { return answerWith(u"https://cdn.example/1.png"_s); });
    // Takes the place of the text recognition with fixed lines, as a phone's information screen
    // would give them. The lambda is itself a coroutine and captures nothing, so its task does not
    // depend on how long the function object lives.
    s.recognize = [](QString, LocalTextRecognitionOptions) -> QCoro::Task<LocalTextRecognitionResult> {
        co_return LocalTextRecognitionResult(
            u"关于本机\n名称 iPhone\n型号名称 iPhone 14 Pro\n型号号码 MQ0D3CH/A\n序列号 F2LXK0ABCD12\n总容量 256 GB"_s, {});
    };
    SmartEntryPage *page = openPage(s);
    SmartEntryController *state = page->state();
    picker->batches = {files({"p01.png"})};
    runTask(state->pickImages());
    // The match of a 67-model tree takes a second or more on a loaded machine.
    ASSERT_TRUE(waitUntil([state] { return state->categoryMatchStatus() == u"已有型号"_s && !state->loadingSpecs(); }, 20000));
    // Taken from the line "型号名称 iPhone 14 Pro" and not from "名称 iPhone", which stands before it.
    EXPECT_EQ(state->text(SmartEntryField::model), u"iPhone 14 Pro"_s);
    EXPECT_EQ(state->selectedCategoryId(), u"2012"_s);
    EXPECT_TRUE(page->findChild<QLabel *>(u"smart-entry-category-value"_s)->text().contains(u"iPhone 14 Pro"_s));
    // The recognised memory is the chosen chip of the storage row.
    EXPECT_FALSE(state->text(SmartEntryField::storage).isEmpty());
    // Chosen chips are gathered from all rows, so the storage value needs to be among them and
    // does not have to be the only one.
    QStringList chosen;
    for (QPushButton *chip : page->findChildren<QPushButton *>(u"smart-entry-chip"_s)) {
        if (chip->isChecked())
            chosen.append(chip->text());
    }
    EXPECT_TRUE(chosen.contains(state->text(SmartEntryField::storage))) << chosen.join(u","_s).toStdString();

    const QString shots = test_shots::folder();
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    QApplication::processEvents();
    if (!shots.isEmpty())
        page->grab().save(shots + u"/smart-entry-recognised-zh.png"_s);
    // "查看文字" shows the merged text of the photos, not the compacted one.
    auto *showText = page->findChild<QPushButton *>(u"smart-image-show-text"_s);
    ASSERT_TRUE(showText && showText->isVisible());
    // Opens the sheet, checks it and closes it again; run once in Chinese and once in English. A
    // failed ASSERT leaves the lambda only, and the test goes on after it.
    const auto openSheet = [&](const QString &shot) {
        showText->click();
        auto *text = waitFor<QPlainTextEdit>(u"smart-entry-text-sheet-text"_s);
        ASSERT_NE(text, nullptr);
        // The sheet has to show the controller's text unchanged. The serial number line is looked
        // for separately, so two equal but shortened texts would not pass.
        EXPECT_EQ(text->toPlainText(), state->ocrText());
        EXPECT_TRUE(text->toPlainText().contains(u"序列号 F2LXK0ABCD12"_s));
        EXPECT_TRUE(text->isReadOnly());
        QWidget *sheet = waitFor<QWidget>(u"smart-entry-text-sheet"_s);
        if (!shots.isEmpty()) {
            QApplication::processEvents();
            sheet->grab().save(shots + shot);
        }
        child<QPushButton>(u"smart-entry-text-sheet-close"_s)->click();
        // The sheet goes away some time after the click. Waiting for it keeps the next call from
        // finding the old sheet under the same name.
        ASSERT_TRUE(waitUntil([this] { return !window->findChild<QWidget *>(u"smart-entry-text-sheet"_s); }));
    };
    openSheet(u"/smart-entry-text-sheet-zh.png"_s);

    runTask(languages->setLanguage(u"en"_s));
    QApplication::processEvents();
    // The match made in Chinese is kept; its status is shown again in the new language.
    EXPECT_EQ(page->findChild<QLabel *>(u"smart-entry-category-status"_s)->text(), u"Existing model"_s);
    if (!shots.isEmpty())
        page->grab().save(shots + u"/smart-entry-recognised-en.png"_s);

    openSheet(u"/smart-entry-text-sheet-en.png"_s);
}

// A plain TEST, since the function is pure arithmetic and needs neither window nor shop. For a
// window of 800 the limits are 256, which is 32 %, and 680, which is 85 %.
TEST(SmartEntryTextSheet, DraggedHeightStaysBetweenAThirdAndMostOfTheWindow)
{
    // 440 lies between the limits and passes unchanged, 100 is raised to 256, and 900 is cut to
    // 680. The last two cases sit exactly on the limits.
    const struct {
        int wanted, expected;
    } cases[] = {{440, 440}, {100, 256}, {900, 680}, {256, 256}, {680, 680}};
    for (const auto &c : cases)
        EXPECT_EQ(smartEntryTextSheetHeight(800, c.wanted), c.expected) << c.wanted;
}

TEST_F(SmartEntryPageTest, APressOnBlankSpaceClosesTheOpenRowAndTheEditMode)
{
    signInOwner();
    SmartEntryPage *page = openPage(services());
    SmartEntryController *state = page->state();
    // Loads the attribute rows of category 11 straight away, without matching or choosing a
    // category first.
    runTask(state->loadCategorySpecs(u"11"_s));
    QApplication::processEvents();
    // Holds a copy of the row, so it stays valid if the controller replaces its list of specs
    // later.
    json::object battery;
    for (const json::value &row : state->categorySpecs())
        if (smart_entry::specFieldKey(row.as_object()) == u"battery"_s)
            battery = row.as_object();
    ASSERT_FALSE(battery.empty());
    state->openSmartSpecSuggestions(battery);
    ASSERT_FALSE(state->activeSuggestionSpecKey().isEmpty());

    // The press lands on a section's title, which takes no press: it reaches the page.
    QSignalSpy redraws(state, &SmartEntryController::changed);
    QWidget *head = page->findChild<QWidget *>(u"smart-entry-section-head"_s);
    // Near the right end of the title row, away from the text at its start.
    QTest::mouseClick(head, Qt::LeftButton, {}, QPoint(head->width() - 4, 4));
    EXPECT_TRUE(state->activeSuggestionSpecKey().isEmpty());
    EXPECT_TRUE(state->activeSuggestions().isEmpty());
    // One press clears the key and the suggestions together and announces it once, not once for
    // each.
    EXPECT_EQ(redraws.size(), 1);

    state->setSpecEditMode(true);
    // Sent to the page itself, at its left margin halfway down. The same press is repeated below
    // with nothing left to close.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(4, page->height() / 2));
    EXPECT_FALSE(state->specEditMode());
    // Nothing open: no redraw.
    redraws.clear();
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(4, page->height() / 2));
    EXPECT_EQ(redraws.size(), 0);
}

TEST_F(SmartEntryPageTest, StockInListsAndPublishesInTheSampleShop)
{
    signInOwner();
    SmartEntryServices s = services([](QString) { return answerWith(u"https://cdn.example/1.png"_s); });
    SmartEntryPage *page = openPage(s);
    SmartEntryController *state = page->state();
    uploadAndMatch(state);
    // Also catches a failure inside uploadAndMatch(), whose ASSERT does not stop this test.
    ASSERT_EQ(state->selectedCategoryId(), u"2012"_s);
    ASSERT_TRUE(waitUntil([state] { return !state->loadingSpecs(); }));
    // The shop's used phones require these two attributes.
    EXPECT_EQ(state->submitMissingFields(), (QStringList{u"进货价"_s, u"内存"_s, u"成色"_s}));
    state->setText(SmartEntryField::storage, u"256G"_s);
    state->setText(SmartEntryField::condition, u"99新"_s);
    // The separator is left in on purpose: the submission has to cope with "4,200" as a price.
    state->setText(SmartEntryField::costPrice, u"4,200"_s);
    state->setText(SmartEntryField::peerPrice, u"4500"_s);
    // The order matters: this switch needs the uploaded photo, and the next one needs the peer
    // price set just before. A refused switch would stay off, and the product would not carry its
    // mark.
    state->changePublishToShop(true);
    state->changePublishToTonghangquan(true);
    const qsizetype before = shop.products().size();
    QStringList toasts;
    // Connected after the switches were set, so the wait below sees only toasts that come from the
    // submission on.
    QObject::connect(state, &SmartEntryController::toastRequested, state, [&toasts](const QString &t) { toasts.append(t); });

    page->findChild<QPushButton *>(u"smart-entry-confirm"_s)->click();
    // Any toast ends the wait, so a refused submission shows its own message in the next check
    // instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&toasts] { return !toasts.isEmpty(); }, 20000));
    ASSERT_EQ(toasts.last(), u"入库成功"_s);
    ASSERT_EQ(shop.products().size(), before + 1);
    // The shop puts the newest product first. This is a reference into its list and is read before
    // anything else changes the shop.
    const json::object &product = shop.products().front().as_object();
    EXPECT_EQ(valueText(product.if_contains("model")), u"iPhone 14 Pro"_s);
    // Each publish switch leaves its own mark on the product: this one for the shop, the next for
    // the peer circle.
    EXPECT_EQ(valueText(product.if_contains("is_listed")), u"1"_s);
    EXPECT_EQ(valueText(product.if_contains("is_tonghangquan")), u"1"_s);
}

TEST_F(SmartEntryPageTest, PickerSearchesBrandsAndModelsAndAppliesTheChoice)
{
    signInOwner();
    SmartEntryPage *page = openPage(services());
    SmartEntryController *state = page->state();
    page->findChild<QPushButton *>(u"smart-entry-category-row"_s)->click();
    // Within this test `picker` is the category chooser; it hides the fixture's photo picker of
    // the same name.
    auto *picker = waitFor<QWidget>(u"smart-entry-category-picker"_s);
    ASSERT_NE(picker, nullptr);
    // A row's button text can have several lines, and the name is the first of them. The rows are
    // looked up on each call, since choosing a brand or searching changes them.
    const auto names = [picker](const QString &name) {
        QStringList out;
        for (QPushButton *row : picker->findChildren<QPushButton *>(name))
            out.append(row->text().section(u'\n', 0, 0));
        return out;
    };
    // Clicks the first row that begins with the text and leaves the loop at once, as the click may
    // change the rows being walked through. A prefix can fit several rows, so the order of the
    // list decides.
    const auto press = [picker](const QString &name, const QString &text) {
        for (QPushButton *row : picker->findChildren<QPushButton *>(name)) {
            if (row->text().startsWith(text)) {
                row->click();
                return true;
            }
        }
        return false;
    };
    // A brand with no used models stands as its own model; the used brand lists its models.
    ASSERT_FALSE(names(u"smart-entry-picker-brand"_s).isEmpty());
    EXPECT_EQ(names(u"smart-entry-picker-model"_s), QStringList{u"苹果"_s});
    // The full name is needed: the shorter "苹果" is a prefix of this brand's name too.
    ASSERT_TRUE(press(u"smart-entry-picker-brand"_s, u"苹果二手"_s));
    ASSERT_TRUE(waitUntil([&] { return names(u"smart-entry-picker-model"_s).contains(u"iPhone 14 Pro"_s); }));
    const QString shots = test_shots::folder();
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QApplication::processEvents();
        picker->window()->grab().save(shots + u"/smart-entry-picker-zh.png"_s);
    }

    auto *search = picker->findChild<QLineEdit *>(u"smart-entry-picker-search"_s);
    // A search that fits nothing empties the brands, and with no brand chosen the model side asks
    // for one.
    search->setText(u"zzzz"_s);
    ASSERT_TRUE(waitUntil([&] { return picker->findChild<QLabel *>(u"smart-entry-picker-no-brand"_s) != nullptr; }));
    EXPECT_EQ(picker->findChild<QLabel *>(u"smart-entry-picker-no-model"_s)->text(), u"请先选择品牌"_s);
    // With no brand pressed since the search changed, the words still find models. The exact list
    // is compared, so both the names and their order count.
    search->setText(u"14 Pro"_s);
    const QStringList fourteenPro{u"iPhone 14 Pro"_s, u"iPhone 14 Pro Max"_s};
    ASSERT_TRUE(waitUntil([&] { return names(u"smart-entry-picker-model"_s) == fourteenPro; }))
        << names(u"smart-entry-picker-model"_s).join(u',').toStdString() << " / " << names(u"smart-entry-picker-brand"_s).join(u',').toStdString();

    runTask(languages->setLanguage(u"en"_s));
    if (!shots.isEmpty()) {
        QApplication::processEvents();
        picker->window()->grab().save(shots + u"/smart-entry-picker-en.png"_s);
    }
    // Both rows found begin with this text. The plain Pro is pressed because it comes first, as
    // the list comparison above has shown.
    ASSERT_TRUE(press(u"smart-entry-picker-model"_s, u"iPhone 14 Pro"_s));
    ASSERT_TRUE(waitUntil([state] { return state->selectedCategoryId() == u"2012"_s && !state->loadingSpecs(); }));
    EXPECT_EQ(state->categoryMatchStatus(), u"已有型号"_s);
    EXPECT_EQ(state->text(SmartEntryField::model), u"iPhone 14 Pro"_s);
    // The loaded attributes have to belong to the category just chosen and not to an earlier one.
    EXPECT_EQ(state->specsLoadedCategoryId(), u"2012"_s);
}

TEST_F(SmartEntryPageTest, AttributeRowsOfferChipsFreeTextAndAScanButton)
{
    signInOwner();
    SmartEntryServices s = services();
    // Gives three rows that carry just an id and a name, so the field keys used below, such as
    // "color" and "battery", can only come from the Chinese names.
    s.fetchSpecs = [](QString id, QString, QString, bool, ApiReadOwner) -> QCoro::Task<CategorySpecBundle> {
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        bundle.specs = {jsonObj(R"({"id":"s1","name":"颜色"})"), jsonObj(R"({"id":"s2","name":"条码"})"),
                        jsonObj(R"({"id":"s3","name":"电池"})")};
        co_return bundle;
    };
    SmartEntryPageHooks hooks;
    QStringList scans;
    // Records what the page asked for: the label, with " imei" added if an IMEI was wanted. The
    // result has blanks at both ends to show that the page trims it before filling the field.
    // `scans` is captured by reference, and the coroutine ends without waiting for anything.
    hooks.scanCode = [&scans](QWidget *, QString label, bool imei) -> QCoro::Task<std::optional<QString>> {
        scans.append(label + (imei ? u" imei"_s : QString()));
        co_return u" 6901234567892 "_s;
    };
    // Built by hand because openPage() passes empty hooks; the remaining steps are the same.
    auto *page = new SmartEntryPage(false, {}, window.get(), std::move(s), hooks);
    page->setGeometry(window->rect());
    page->show();
    ASSERT_TRUE(waitUntil([page] { return page->optionsLoaded(); }));
    SmartEntryController *state = page->state();
    runTask(state->loadCategorySpecs(u"11"_s));
    QApplication::processEvents();

    // Looked up on every use, since a choice can draw the row again and a button found earlier may
    // be gone.
    const auto chipOf = [page](const QString &text) -> QPushButton * {
        for (QPushButton *chip : page->findChildren<QPushButton *>(u"smart-entry-chip"_s)) {
            if (chip->text() == text)
                return chip;
        }
        return nullptr;
    };
    // Colour offers the built-in list while no model is known; a chip fills the field and is marked.
    ASSERT_TRUE(chipOf(u"白色"_s));
    // A row that offers chips has no text input until its custom chip is pressed.
    EXPECT_FALSE(page->findChild<QLineEdit *>(u"smart-entry-attribute-field:color"_s));
    chipOf(u"白色"_s)->click();
    EXPECT_EQ(state->text(SmartEntryField::color), u"白色"_s);
    ASSERT_TRUE(chipOf(u"白色"_s));
    EXPECT_TRUE(chipOf(u"白色"_s)->isChecked());

    // The barcode row is typed, with a scan button for a barcode (not an IMEI).
    page->findChild<QPushButton *>(u"smart-entry-attribute-scan"_s)->click();
    ASSERT_TRUE(waitUntil([state] { return !state->text(SmartEntryField::barcode).isEmpty(); }));
    EXPECT_EQ(state->text(SmartEntryField::barcode), u"6901234567892"_s);
    // The missing " imei" shows that the row asked for an ordinary barcode.
    EXPECT_EQ(scans, QStringList{u"扫码或录入条码"_s});

    // "自定义" turns the battery row into an input with the chips under it; leaving it completes the "%".
    const QList<QPushButton *> customs = page->findChildren<QPushButton *>(u"smart-entry-chip-custom"_s);
    // One for the colour row and one for the battery row; the barcode row has none. The battery
    // comes last in the specs, so last() is its chip.
    ASSERT_EQ(customs.size(), 2);
    customs.last()->click();
    QApplication::processEvents();
    const auto batteryInput = [page] { return page->findChild<QLineEdit *>(u"smart-entry-attribute-field:battery"_s); };
    ASSERT_TRUE(batteryInput());
    EXPECT_TRUE(page->findChild<QWidget *>(u"smart-entry-chips-under"_s));
    // While typing, the value is just what was typed, "88". Return ends the input, and only then
    // is the "%" added.
    QTest::keyClick(batteryInput(), Qt::Key_8);
    QTest::keyClick(batteryInput(), Qt::Key_8);
    EXPECT_EQ(state->text(SmartEntryField::battery), u"88"_s);
    QTest::keyClick(batteryInput(), Qt::Key_Return);
    EXPECT_EQ(state->text(SmartEntryField::battery), u"88%"_s);

    // The language changes only when pictures are wanted, so the checks above run in Chinese
    // either way.
    const QString shots = test_shots::folder();
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QApplication::processEvents();
        page->grab().save(shots + u"/smart-entry-chips-zh.png"_s);
        runTask(languages->setLanguage(u"en"_s));
        QApplication::processEvents();
        page->grab().save(shots + u"/smart-entry-chips-en.png"_s);
        // Scrolled to its end to bring the price fields into the last picture.
        auto *form = page->findChild<QScrollArea *>(u"smart-entry-form"_s);
        form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
        QApplication::processEvents();
        page->grab().save(shots + u"/smart-entry-prices-en.png"_s);
    }
}

TEST_F(SmartEntryPageTest, CancelLeavesTheFormAsAFreshOpenOfTheTypeShowsIt)
{
    signInOwner();
    SmartEntryPage *page = openPage(services([](QString) { return answerWith(u"https://cdn.example/1.png"_s); }));
    SmartEntryController *state = page->state();
    uploadAndMatch(state);
    ASSERT_TRUE(waitUntil([state] { return !state->loadingSpecs() && !state->selectedCategoryId().isEmpty(); }));
    QApplication::processEvents();
    // Every row filled: a chip chosen in each chip row, a custom value typed into one, text in every field.
    for (QPushButton *custom : page->findChildren<QPushButton *>(u"smart-entry-chip-custom"_s)) {
        if (custom->isVisible()) {
            custom->click();
            break;
        }
    }
    QApplication::processEvents();
    // The strips may be drawn again after a choice: each is looked up afresh.
    for (int i = 0; i < page->findChildren<QWidget *>(u"smart-entry-chips"_s).size(); ++i) {
        // The list is fetched again in the loop's condition and here, so a strip deleted by an
        // earlier click is not touched.
        QWidget *strip = page->findChildren<QWidget *>(u"smart-entry-chips"_s).at(i);
        // A chip that is already chosen is left alone, so a value set by the match is not pressed
        // a second time.
        if (auto *chip = strip->findChild<QPushButton *>(u"smart-entry-chip"_s); chip && chip->isVisible() && !chip->isChecked())
            chip->click();
        QApplication::processEvents();
    }
    // Typing into one field can rebuild rows and delete others gathered here; a QPointer then
    // turns null and the field is skipped.
    QList<QPointer<QLineEdit>> fields;
    for (QLineEdit *field : page->findChildren<QLineEdit *>())
        fields.append(field);
    for (const QPointer<QLineEdit> &field : std::as_const(fields)) {
        // "88" goes into number and text fields alike, and fields that already hold something keep
        // it.
        if (field && field->isVisible() && field->text().isEmpty())
            QTest::keyClicks(field, u"88"_s);
    }
    state->applySupplier(jsonObj(R"({"id":"7","name":"华强北数码"})"));
    // Set after the fields are filled, because the switches ask for an uploaded photo and a peer
    // price.
    state->changePublishToShop(true);
    state->changePublishToTonghangquan(true);
    QApplication::processEvents();
    // Kept to prove that the form really differed from an empty one; otherwise the comparison
    // after the cancel could pass without anything having been cleared.
    const QStringList filled = formOf(page);

    page->findChild<QPushButton *>(u"smart-entry-cancel"_s)->click();
    // A chosen chip went to the shop's value history at once, so the fresh open to compare with comes after.
    SmartEntryPage *fresh = openPage(services());
    ASSERT_TRUE(waitUntil([fresh] { return !fresh->state()->loadingSpecs(); }));
    QApplication::processEvents();
    const QStringList freshForm = formOf(fresh);
    // Its content is held as plain text by now, and the fresh page would otherwise lie over the
    // cancelled one, having the same size and place.
    delete fresh;
    EXPECT_NE(filled, freshForm);
    // Compared again and again, since the cancelled page may need a few turns of the event loop to
    // settle. On failure both forms are printed.
    EXPECT_TRUE(waitUntil([&] { return formOf(page) == freshForm; })) << formOf(page).join(u'|').toStdString() << "\n"
                                                                      << freshForm.join(u'|').toStdString();
    // The controller is asked as well, since the form's texts alone would not prove that the
    // photos and the category are gone.
    EXPECT_TRUE(state->images().isEmpty());
    EXPECT_TRUE(state->selectedCategoryId().isEmpty());
    for (const char *language : {"zh", "en", "ug"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        QApplication::processEvents();
        test_shots::keep(page, u"smart_entry_after_cancel_"_s + QLatin1String(language));
    }
    // Uyghur was the last language of the loop, hence the name of this picture.
    auto *form = page->findChild<QScrollArea *>(u"smart-entry-form"_s);
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    QApplication::processEvents();
    test_shots::keep(page, u"smart_entry_prices_after_cancel_ug"_s);
    // The rows drawn again went with deleteLater; they go now, not after the last event loop of the run.
    delete page;
    // processEvents() does not deliver this kind of event here, so it is sent by its type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}


// What the screen shows of the publish switches, in each language (the features_x11 test runs it on a real X
// server): each tile's switch looks different on and off, a press anywhere on the tile toggles it, and a shop
// switch turned on before any photo is uploaded stays off on the screen with its toast. Pictures are kept as
// smart_entry_switches_<language>_<window system>.png.
TEST_F(SmartEntryPageTest, PublishSwitchesAreSeenOnAndOffOnTheScreen)
{
    signInOwner();
    SmartEntryPage *page = openPage(services([](QString) { return answerWith(u"https://cdn.example/1.png"_s); }));
    SmartEntryController *state = page->state();
    // Both pointers are used through all three languages, so the test relies on a change of
    // language keeping these two check boxes.
    auto *shopSwitch = page->findChild<QCheckBox *>(u"smart-entry-publish-shop"_s);
    auto *peerSwitch = page->findChild<QCheckBox *>(u"smart-entry-publish-peer"_s);
    ASSERT_TRUE(shopSwitch && peerSwitch);
    // In coordinates of the window, because the picture of the screen and the window's own grab
    // are both cut by them.
    const auto areaOf = [this](const QWidget *widget) { return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()); };
    // The screen's picture of a switch once it shows what the switch draws now (not an earlier frame).
    const auto onScreen = [&](QCheckBox *box) {
        QImage shown;
        // Compares the screen with a fresh drawing of the same area until the two are equal. The
        // screen's picture is returned even after a time-out, with the failure recorded.
        const bool settled = waitUntil([&] {
            QApplication::processEvents();
            shown = test_shots::screenOf(window.get()).copy(areaOf(box));
            // Images of different formats do not compare equal, so the drawing is brought to the
            // screen's format first.
            return shown == window->grab(areaOf(box)).toImage().convertToFormat(shown.format());
        });
        EXPECT_TRUE(settled) << box->objectName().toStdString();
        return shown;
    };
    // The pixels of two pictures of one size whose colour differs visibly.
    const auto differing = [](const QImage &a, const QImage &b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                // The largest difference among red, green and blue decides: 200 against 225 in one
                // channel is 25 and counts, 200 against 224 does not. This leaves out slight
                // differences in shade. The second picture must be at least as large as the first.
                count += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())}) > 24;
            }
        }
        return count;
    };
    // The middle of the tile lies beside the switch, which stands at the end of the row, so this
    // tests the tile's own reaction to a press.
    const auto pressTile = [](QCheckBox *box) {
        QWidget *tile = box->parentWidget();
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, tile->height() / 2));
    };
    // The pictures are cut from the screen, so the tile has to be scrolled into view first.
    page->findChild<QScrollArea *>(u"smart-entry-form"_s)->ensureWidgetVisible(shopSwitch->parentWidget());

    for (const QString &language : {u"zh"_s, u"en"_s, u"ug"_s}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        // The main window mirrors itself under Uyghur; here the test's window stands in for it.
        window->setLayoutDirection(language == u"ug"_s ? Qt::RightToLeft : Qt::LeftToRight);
        // A toast of the previous round could cover the switches in the pictures, or let the toast
        // check below pass with an old text.
        AppToast::dismiss();
        // Taken anew for each language, since the layout and the place of the switches change with
        // it.
        const QImage shopOff = onScreen(shopSwitch);
        const QImage peerOff = onScreen(peerSwitch);
        for (QCheckBox *box : {shopSwitch, peerSwitch}) {
            QWidget *tile = box->parentWidget();
            const QRect switchArea(box->mapTo(tile, QPoint(0, 0)), box->size());
            const bool rightToLeft = language == u"ug"_s;
            // Left of the middle exactly when the layout runs from right to left.
            EXPECT_EQ(switchArea.center().x() < tile->width() / 2, rightToLeft) << "the switch stands at the row's end";
            const QStringList captions = textsOf(tile);
            // With a single text in the tile, the label found next can only be its caption.
            ASSERT_EQ(captions.size(), 1);
            // The expected caption comes from the same lookup the page uses for its language, so
            // one check serves all three.
            EXPECT_EQ(tile->findChild<QLabel *>()->text(),
                      AppScope::literal(page, box == shopSwitch ? u"上架小店"_s : u"发布同行圈"_s));
        }

        // No photo yet: the shop switch stays off where the user looks, and the toast says why.
        pressTile(shopSwitch);
        EXPECT_EQ(toastText(), AppScope::literal(page, u"请先上传商品图片"_s));
        EXPECT_FALSE(state->publishToShop());
        EXPECT_EQ(differing(onScreen(shopSwitch), shopOff), 0) << "a refused switch is drawn off";
        AppToast::dismiss();

        // The photo removed at the end of the previous round is needed again in each language.
        picker->batches = {files({"p01.png"})};
        runTask(state->pickImages());
        ASSERT_TRUE(waitUntil([state] { return state->hasUploadedImage(); }));
        state->setText(SmartEntryField::peerPrice, u"4500"_s);

        // A press on the tile turns each switch on, a press on the switch itself turns it off again.
        pressTile(shopSwitch);
        pressTile(peerSwitch);
        ASSERT_TRUE(state->publishToShop() && state->publishToTonghangquan());
        const QImage shopOn = onScreen(shopSwitch);
        const QImage peerOn = onScreen(peerSwitch);
        // One rectangle around both tiles. The platform's name in the file name keeps runs on
        // different window systems from overwriting each other.
        test_shots::keep(test_shots::screenOf(window.get()).copy(areaOf(shopSwitch->parentWidget()).united(areaOf(peerSwitch->parentWidget()))),
                         u"smart_entry_switches_"_s + language + u'_' + QGuiApplication::platformName());
        // More than a quarter of the switch's pixels must change; a switch of 40 by 24, for
        // example, would need over 240 of its 960.
        EXPECT_GT(differing(shopOn, shopOff), shopOff.width() * shopOff.height() / 4);
        EXPECT_GT(differing(peerOn, peerOff), peerOff.width() * peerOff.height() / 4);
        QTest::mouseClick(shopSwitch, Qt::LeftButton);
        QTest::mouseClick(peerSwitch, Qt::LeftButton);
        EXPECT_FALSE(state->publishToShop() || state->publishToTonghangquan());
        // Switched off again, each must look exactly as it did at the start of the round, not
        // merely similar.
        EXPECT_EQ(differing(onScreen(shopSwitch), shopOff), 0);
        EXPECT_EQ(differing(onScreen(peerSwitch), peerOff), 0);
        // Brings the round back to its start without a photo, on which the refusal at the
        // beginning of the next language depends.
        state->removeImage(0);
        ASSERT_TRUE(waitUntil([state] { return state->images().isEmpty(); }));
    }
}

// The photo chooser of the page reads wholly in the user's language: it opens over the page, so its filter is the
// page's own word for pictures in English, never "图片", and Qt's captions are Qt's English (kept as
// photo_chooser_en.png).
TEST_F(SmartEntryPageTest, ThePhotoChooserOpensOverThePageInTheUsersLanguage)
{
    signInOwner();
    // A native chooser would not be a QFileDialog window that can be found and read here. The
    // attribute holds for the whole application and is set back below.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    runTask(languages->setLanguage(u"en"_s));
    // Qt's own captions come from its own catalogue, so the page's change of language is not
    // enough for the dialog's buttons and labels.
    ASSERT_TRUE(followQtTranslations(u"en"_s));
    SmartEntryServices s = SmartEntryServices::defaults();
    s.picker = nullptr; // the page's own chooser
    SmartEntryPage *page = openPage(std::move(s));
    // Kept as a running task and not given to runTask() yet: it ends when the dialog is closed,
    // and the dialog must be examined while it is open.
    QCoro::Task<void> picking = page->state()->pickImages();
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<QFileDialog *>(widget); shown && shown->isVisible())
                dialog = shown;
        return dialog != nullptr;
    }));
    // A fixed size, so the picture kept does not depend on the chooser's own choice.
    dialog->resize(760, 480);
    // What is needed from the dialog is gathered before it is closed, and the checks come after
    // that. A failed check therefore leaves neither an open dialog nor the changed attribute
    // behind.
    const QWidget *over = dialog->parentWidget();
    const QStringList filters = dialog->nameFilters();
    const QStringList chinese = untranslatedTexts(dialog);
    test_shots::keep(dialog, u"photo_chooser_en"_s);
    // Closing without a file lets the pick finish, and the task can then be run to its end.
    dialog->reject();
    runTask(std::move(picking));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);

    // A dialog without a parent gives nullptr here and fails, which is what shows that it opened
    // over the page.
    EXPECT_EQ(over ? over->window() : nullptr, page->window());
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters.first().startsWith(scope->i18n().literal(u"图片"_s) + u" (*.jpg"_s)) << filters.first().toStdString();
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(u'\n').toStdString();
}

// The colour chips of a recognised model read as the catalogue writes them in every language, each the value it
// enters, so no row mixes translated and untranslated names ("暗紫色 / Gold"); the row's custom chip and the other
// rows' chips read in the user's language.
TEST_F(SmartEntryPageTest, TheColourChipsReadAsTheCatalogueWritesThem)
{
    signInOwner();
    // Set before the page is built, so its chips are made in English from the start.
    runTask(languages->setLanguage(u"en"_s));
    SmartEntryServices s = services();
    // Two rows are enough: the colour, whose chips are compared with the catalogue, and the
    // condition, whose chips have to be translated.
    s.fetchSpecs = [](QString id, QString, QString, bool, ApiReadOwner) -> QCoro::Task<CategorySpecBundle> {
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        bundle.specs = {jsonObj(R"({"id":"s1","name":"颜色"})"), jsonObj(R"({"id":"s3","name":"成色"})")};
        co_return bundle;
    };
    SmartEntryPage *page = openPage(s);
    SmartEntryController *state = page->state();
    // Brand and model have to be known before the specs are loaded; without a model the colour row
    // offers its built-in list instead of the catalogue's colours.
    state->setText(SmartEntryField::brand, u"苹果"_s);
    state->setText(SmartEntryField::model, u"iPhone 14 Pro"_s);
    runTask(state->loadCategorySpecs(u"11"_s));
    QApplication::processEvents();

    const QStringList catalogue = ModelSpecCatalog::fieldDefaults(u"苹果"_s, u"color"_s, u"iPhone 14 Pro"_s);
    // With an empty catalogue no chip would count as a colour, and the checks below would say
    // nothing.
    ASSERT_FALSE(catalogue.isEmpty());
    QStringList colours;
    QStringList others;
    for (QPushButton *chip : page->findChildren<QPushButton *>(u"smart-entry-chip"_s)) {
        // The property holds the value a chip enters, whatever its caption says. Chips are sorted
        // by it, so a translated colour still lands among the colours and fails there.
        const QString value = chip->property("chipValue").toString();
        if (catalogue.contains(value)) {
            colours << chip->text();
            EXPECT_EQ(paintedShopTexts(chip), std::optional<QStringList>(QStringList{value})) << value.toStdString();
        } else {
            others << chip->text();
        }
    }
    // Compares the complete list in its order, so a missing, doubled or translated colour shows up
    // here.
    EXPECT_EQ(colours, catalogue);
    for (const QString &caption : others)
        EXPECT_TRUE(hanRuns(caption).isEmpty()) << caption.toStdString();
    QStringList customs;
    for (QPushButton *custom : page->findChildren<QPushButton *>(u"smart-entry-chip-custom"_s))
        customs << custom->text();
    // Searched among all custom chips, as the rows can have one each.
    EXPECT_TRUE(customs.contains(u"Custom"_s)) << customs.join(u", "_s).toStdString();
}

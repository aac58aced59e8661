// The photos of the stock-in and edit forms: picks uploaded three at a time end in pick order, failed records
// retry, deleted records stay gone, the limit of six, the failure texts, and the edit list that stays untouched
// until the product's own photos were taken over. Uploads run on real temporary PNGs through a scripted road.
#include "core/network/image_upload_client.h"
#include "features/inventory/entry/entry_photo_grid.h"
#include "features/inventory/entry/entry_photos.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {
namespace entry_photos_test {

// Hands out the files it was given, as a gallery pick.
class ScriptedPicker : public AppImagePicker
{
public:
    // Both picks consume this list, so a test refills it before an add that should find something.
    // An add that stops before it reaches the picker leaves the files waiting for a later one.
    QList<AppPickedFile> files;
    QList<int> asked; // the limit of every multiple pick, 1 for a single pick

    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource, AppImagePickerOptions) override
    {
        asked << 1;
        std::optional<AppPickedFile> file;
        // With no file left the pick returns nullopt, like a gallery closed without a choice.
        if (!files.isEmpty())
            file = files.takeFirst();
        co_return file;
    }
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int limit, AppImagePickerOptions) override
    {
        asked << limit;
        // Copied before the clear, since the coroutine returns the copy. The limit is only
        // recorded, not applied: all files are handed out even when there are more than the limit.
        QList<AppPickedFile> picked = files;
        files.clear();
        co_return picked;
    }
};

// What the upload of one file name answers, after how long.
struct Answer {
    // Answers are written as aggregates: {60} means a usable URL after 60 ms, {0, kind} means that
    // kind without a wait.
    int delayMs = 0;
    enum Kind { url, successWithoutUrl, refused, thrown } kind = url;
};

// Adds photos to the entry list and says when that ended.
QCoro::Task<void> addThenMark(QPointer<InventoryOperationPage> page, bool *finished)
{
    // The page is held by a QPointer across the wait, but the flag is a raw pointer, so the
    // caller's bool must stay alive until the add has ended.
    co_await EntryPhotos::addImages(page, EntryPhotos::List::entry);
    *finished = true;
}

// Replaces both ends of an upload, the gallery and the network, while the code between them runs
// on real PNG files. A test scripts what the picker hands out and what the answers table says for
// each file name, then drives EntryPhotos and reads the page state.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        storeBoss();
        picker = std::make_shared<ScriptedPicker>();
        EntryPhotos::setPickerForTesting(picker);
        // The callback captures this fixture, so it may not outlive it; TearDown puts an empty one
        // in its place before the base class is torn down.
        AppImageUploadClient::setRoadForTesting(
            [this](PreparedUploadImage image, json::object, int) -> QCoro::Task<AppImageUploadResult> {
                // Looked up by file name when the upload starts and copied before the wait, so
                // changing the table later only affects later uploads. A name missing from the
                // table gets the default answer: a URL at once.
                const Answer answer = answers.value(image.filename);
                if (answer.delayMs > 0)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(answer.delayMs));
                switch (answer.kind) {
                case Answer::url: {
                    json::object payload{{"success", true}};
                    payload["data"] = json::object{{"url", toJsonString(u"https://cdn.example.com/"_s + image.filename)}};
                    co_return AppImageUploadResult(200, payload);
                }
                case Answer::successWithoutUrl:
                    // The server reports success but the URL is empty; the caller must treat this
                    // as a failure.
                    co_return AppImageUploadResult(200, json::object{{"success", true}, {"data", json::object{{"url", ""}}}});
                case Answer::refused:
                    // The refusal arrives with status 200, so only the success flag in the body
                    // tells it apart from a good answer.
                    co_return AppImageUploadResult(200, json::object{{"success", false}, {"message", "图片太大"}});
                case Answer::thrown:
                    // Thrown inside a coroutine, the exception reaches the caller when it awaits
                    // the upload, not when it calls the road.
                    throw AppImageUploadException(u"上传通道不可用"_s);
                }
                co_return AppImageUploadResult();
            });
    }
    void TearDown() override
    {
        AppImageUploadClient::setRoadForTesting({});
        EntryPhotos::setPickerForTesting(nullptr);
        WidgetFixture::TearDown();
    }

    AppPickedFile png(const QString &name)
    {
        const QString path = files.path() + u'/' + name;
        // A small but real image, written to disk. Using the same name again in a test overwrites
        // the same path.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "PNG"));
        return {path, name};
    }
    static QString cdn(const QString &name) { return u"https://cdn.example.com/"_s + name; }

    InventoryOperationPage *page(const char *path = "/pages/inventory-entry/inventory-entry")
    {
        // The window is the parent and deletes the page, so a test can create several pages, each
        // with its own state, without freeing them.
        return new InventoryOperationPage(QString::fromUtf8(path), {}, window.get());
    }

    QTemporaryDir files;
    std::shared_ptr<ScriptedPicker> picker;
    QHash<QString, Answer> answers;
};

} // namespace entry_photos_test
} // namespace

using EntryPhotosTest = entry_photos_test::Fixture;

TEST_F(EntryPhotosTest, UploadsOfOnePickEndInPickOrderWhateverOrderTheyFinish)
{
    auto *p = page();
    // The uploads finish as b (10 ms), c (30 ms), a (60 ms), so a list built in order of
    // completion would read b, c, a.
    answers = {{u"a.png"_s, {60}}, {u"b.png"_s, {10}}, {u"c.png"_s, {30}}};
    picker->files = {png(u"a.png"_s), png(u"b.png"_s), png(u"c.png"_s)};
    runTask(EntryPhotos::addImages(p, EntryPhotos::List::entry));
    EXPECT_EQ(picker->asked, QList<int>({6}));
    EXPECT_EQ(p->state().entryImages, QStringList({cdn(u"a.png"_s), cdn(u"b.png"_s), cdn(u"c.png"_s)}));
    EXPECT_TRUE(p->state().uploadingEntryImages.empty());

    // The first fails; once retried it takes its own place again.
    auto *q = page();
    // Only the kind changes; the 60 ms delay stays, so b and c have their answers before a is
    // refused.
    answers[u"a.png"_s].kind = entry_photos_test::Answer::refused;
    picker->files = {png(u"a.png"_s), png(u"b.png"_s), png(u"c.png"_s)};
    runTask(EntryPhotos::addImages(q, EntryPhotos::List::entry));
    EXPECT_EQ(q->state().entryImages, QStringList({cdn(u"b.png"_s), cdn(u"c.png"_s)}));
    EXPECT_EQ(q->state().inlineMessage, "图片太大");
    ASSERT_EQ(q->state().uploadingEntryImages.size(), 1u);
    EXPECT_EQ(valueText(member(q->state().uploadingEntryImages[0], "status")), "failed");
    answers[u"a.png"_s].kind = entry_photos_test::Answer::url;
    // The 0 indexes the list of upload records, where only the failed a is left. Its place in
    // front of b and c has to come from the record, because the image list no longer shows it.
    runTask(EntryPhotos::retryUpload(q, EntryPhotos::List::entry, 0));
    EXPECT_EQ(q->state().entryImages, QStringList({cdn(u"a.png"_s), cdn(u"b.png"_s), cdn(u"c.png"_s)}));
}

TEST_F(EntryPhotosTest, ADeletedUploadingTileNeverComesBack)
{
    auto *p = page();
    p->state().entryImages = {u"https://x/A"_s, u"https://x/B"_s, u"https://x/C"_s};
    answers = {{u"d.png"_s, {40}}};
    picker->files = {png(u"d.png"_s)};
    bool finished = false;
    // Started without runTask, so the test gets control back while the upload is still waiting for
    // its 40 ms answer.
    QCoro::Task<void> adding = entry_photos_test::addThenMark(p, &finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p->state().uploadingEntryImages.empty(); }, 20000));
    // Three photos are already in the list, so the picker is offered 6 - 3 = 3.
    EXPECT_EQ(picker->asked, QList<int>({3}));
    EntryPhotos::deleteUpload(*p, EntryPhotos::List::entry, 0);
    // Waits for the late answer too; checking right after the delete would not show that its URL
    // is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    EXPECT_EQ(p->state().entryImages, QStringList({"https://x/A", "https://x/B", "https://x/C"}));

    // A photo whose slot moved because an earlier photo was deleted lands at the end of the shorter list.
    answers[u"e.png"_s] = {40};
    picker->files = {png(u"e.png"_s)};
    finished = false;
    QCoro::Task<void> again = entry_photos_test::addThenMark(p, &finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p->state().uploadingEntryImages.empty(); }, 20000));
    // The upload started with three photos, so its slot is 3. After this delete only two remain,
    // and the photo must land at index 2, not past the end.
    EntryPhotos::deleteImage(*p, EntryPhotos::List::entry, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    EXPECT_EQ(p->state().entryImages, QStringList({"https://x/B", "https://x/C", cdn(u"e.png"_s)}));
}

TEST_F(EntryPhotosTest, TheLimitCountsFailedRecordsAndTheGridSaysSo)
{
    auto *p = page();
    InventoryOperationState &s = p->state();
    // The grid shows its tiles' pictures: they come from the test backend, never from a host outside.
    for (const char *name : {"1", "2", "3", "4", "5"})
        s.entryImages << backend.baseUrl() + u'/' + QLatin1String(name);
    // Five photos and this failed record make six. The count line below includes the record both
    // in the 6/6 and in the uploading figure, although it has failed.
    s.uploadingEntryImages.emplace_back(json::object{{"id", "1_f.png"}, {"path", ""}, {"status", "failed"},
                                                     {"name", "f.png"}, {"sourceType", "album"}, {"slotIndex", 5}});
    QWidget *grid = EntryPhotoGrid::entrySection(*p, false);
    grid->setParent(window.get());
    EXPECT_EQ(grid->findChild<QLabel *>(u"entryPhotoCount"_s)->text(), "已选择 6/6 张，上传中 1 张");
    EXPECT_EQ(grid->findChild<QPushButton *>(u"entryPhotoAdd"_s), nullptr);
    EXPECT_EQ(grid->findChildren<QWidget *>(u"entryPhotoTile"_s).size(), 5);
    EXPECT_NE(grid->findChild<QPushButton *>(u"entryUploadRetry"_s), nullptr);
    grid->resize(420, 320);
    grid->show();
    settleEvents();
    test_shots::keep(grid, u"entry_photos_full_grid"_s);
    // A file is ready, so the untouched picker below shows that the limit stopped the add before
    // the gallery was opened.
    picker->files = {png(u"g.png"_s)};
    runTask(EntryPhotos::addImages(p, EntryPhotos::List::entry));
    EXPECT_EQ(s.inlineMessage, "最多上传6张图片");
    EXPECT_TRUE(picker->asked.isEmpty());
}

TEST_F(EntryPhotosTest, FailedUploadsSayWhyAndLeaveARetryTile)
{
    using Kind = entry_photos_test::Answer::Kind;
    const std::pair<Kind, const char *> cases[] = {
        {Kind::successWithoutUrl, "服务器未返回图片地址，请重试"},
        {Kind::refused, "图片太大"},
        {Kind::thrown, "图片上传失败：上传通道不可用"},
    };
    for (const auto &[kind, message] : cases) {
        // A new page for each case, so that records and messages of the case before cannot satisfy
        // the checks.
        auto *p = page();
        answers = {{u"h.png"_s, {0, kind}}};
        picker->files = {png(u"h.png"_s)};
        runTask(EntryPhotos::addImages(p, EntryPhotos::List::entry));
        EXPECT_EQ(p->state().inlineMessage, QString::fromUtf8(message));
        EXPECT_TRUE(p->state().entryImages.isEmpty());
        ASSERT_EQ(p->state().uploadingEntryImages.size(), 1u);
        EXPECT_EQ(valueText(member(p->state().uploadingEntryImages[0], "status")), "failed");
    }

    // Without a session nothing is uploaded.
    runTask(AppStorage::clearAuth());
    auto *p = page();
    // The table still holds the thrown answer for h.png. The message about the login, not the one
    // about the upload channel, shows that the session check comes first.
    EXPECT_EQ(runTask(EntryPhotos::uploadSingleImageFile(p, u"h.png"_s, png(u"h.png"_s).path, AppImageSourceType::gallery)),
              std::nullopt);
    EXPECT_EQ(p->state().inlineMessage, "登录信息失效，请重新登录后再试");
}

TEST_F(EntryPhotosTest, TheEditListStaysInertUntilTheProductsPhotosWereTakenOver)
{
    auto *p = page("/pages/product-edit/product-edit");
    InventoryOperationState &s = p->state();
    s.editImages = {u"https://x/route-preview"_s}; // what the route preview showed before the record came
    // This file is not consumed by the blocked add; it is the one picked up by the second add
    // further down.
    picker->files = {png(u"n.png"_s)};
    runTask(EntryPhotos::addImages(p, EntryPhotos::List::edit));
    EntryPhotos::deleteImage(*p, EntryPhotos::List::edit, 0);
    EXPECT_FALSE(EntryPhotos::moveEditImageToTarget(*p, u"https://x/route-preview"_s, 0));
    EXPECT_TRUE(picker->asked.isEmpty());
    EXPECT_FALSE(s.editImagesModified);
    EXPECT_EQ(s.editImages, QStringList({"https://x/route-preview"}));

    // The detail load took the product's photos over: now every change counts.
    s.editImages = {u"https://x/1"_s, u"https://x/2"_s, u"https://x/3"_s};
    // This flag opens the list for changes; filling editImages alone does not.
    s.editImagesReady = true;
    // The photo at index 0 is already the primary one, so nothing moves and the list must not be
    // marked as modified.
    EntryPhotos::moveEditImageToPrimary(*p, 0);
    EXPECT_FALSE(s.editImagesModified);
    EntryPhotos::moveEditImageToPrimary(*p, 2);
    EXPECT_EQ(s.editImages, QStringList({"https://x/3", "https://x/1", "https://x/2"}));
    EXPECT_TRUE(s.editImagesModified);
    runTask(EntryPhotos::addImages(p, EntryPhotos::List::edit));
    EXPECT_EQ(s.editImages.last(), cdn(u"n.png"_s));
    EXPECT_EQ(EntryPhotos::countLine(*p, EntryPhotos::List::edit), "已上传 4/6 张");
}

TEST_F(EntryPhotosTest, EditGridDropTargets)
{
    // Tile 100 wide (a 316 wide grid), four photos in two rows.
    const ProductEditImageGridLayout layout = ProductEditImageGridLayout::forWidth(316, 4);
    // Three columns with gaps of 8 fill the width: 3 * 100 + 2 * 8 = 316. A new column or row
    // therefore starts every 108.
    ASSERT_DOUBLE_EQ(layout.tileSize, 100);
    // The border between two tiles is the middle of the gap, at 100 + 4 = 104. Points outside are
    // pulled to the nearest cell, and cells behind the last photo give the last index: {216, 108}
    // is row 1, column 2, cell 5, which becomes 3.
    const std::pair<QPointF, int> drops[] = {
        {{103.9, 0}, 0}, {{104, 0}, 1}, {{-50, -50}, 0}, {{216, 0}, 2}, {{216, 108}, 3}, {{0, 900}, 3}, {{108, 108}, 3},
    };
    for (const auto &[point, index] : drops)
        EXPECT_EQ(layout.targetIndexFor(point), index) << point.x() << "," << point.y();
    // Without photos there is no target, and -1 says so.
    EXPECT_EQ(ProductEditImageGridLayout::forWidth(316, 0).targetIndexFor({0, 0}), -1);
    // Three columns in 200 would leave tiles of about 61, yet 80 is expected: tiles do not shrink
    // that far. The next check shows that the grid's own width still wins, with a tile of 60 in a
    // grid of 60.
    EXPECT_DOUBLE_EQ(ProductEditImageGridLayout::forWidth(200, 1).tileSize, 80);
    EXPECT_DOUBLE_EQ(ProductEditImageGridLayout::forWidth(60, 1).tileSize, 60);
}

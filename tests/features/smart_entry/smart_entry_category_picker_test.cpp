// The smart stock-in category picker's edit mode and add tiles against the sample shop: brands and models added,
// renamed and deleted through the shop's category writes, the panes following without a reload.
#include "features/smart_entry/presentation/smart_entry_page.h"

#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "features/smart_entry/presentation/smart_entry_category_picker.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_category_picker_test {

// One call of the name hook, kept so that a test can check what the dialog was asked to show. The
// hook fills it by position with three strings, so the field order has to stay initial, title,
// brand; a swap would still compile.
struct Asked {
    QString initial;
    QString title;
    QString brand;
};

// Runs the page on its default services against the sample shop and replaces just the two dialogs.
// Names come from a queue and deletions from a flag, so a click on an edit action runs through to
// the shop without a dialog to operate. The helpers read the panes as the user sees them, by
// visible widgets.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The shop's routes and the sign-in are put in place before a test can open a page,
        // because openPage() takes the default services instead of scripted ones.
        WidgetFixture::SetUp();
        installSampleShop(shop, backend);
        runTask(AppStorage::saveAuth(u"sample-shop-session-10001"_s, jsonObj(R"({"id":10001})"), u"boss"_s));
    }

    // Opens the page and then the category picker through the page's own row. The window is the
    // page's parent and so owns it. The result of the picker lookup goes into `picker`, which the
    // tests check for null before they use a helper.
    SmartEntryPage *openPage()
    {
        SmartEntryPageHooks hooks;
        hooks.askCategoryName = [this](QWidget *, QString initial, QString title,
                                       QString brand) -> QCoro::Task<std::optional<QString>> {
            // Recorded before an answer is chosen, so a question that ends without a name is
            // logged too.
            asked.append({initial, title, brand});
            // An empty queue answers like a cancelled dialog. The check also keeps takeFirst()
            // from running on an empty list, which Qt does not allow.
            if (names.isEmpty())
                co_return std::nullopt;
            // A queued name serves one question, so a test queues it right before the click that
            // asks.
            co_return names.takeFirst();
        };
        hooks.confirmCategoryDelete = [this](QWidget *, QString question) -> QCoro::Task<bool> {
            // Recorded before the answer, which lets a test wait for a refused deletion by the
            // number of questions.
            questions.append(question);
            co_return confirm;
        };
        auto *page = new SmartEntryPage(false, {}, window.get(), SmartEntryServices::defaults(), hooks);
        page->setGeometry(window->rect());
        page->show();
        // The row is clicked after the options have loaded, so that the picker opens on the shop's
        // tree.
        EXPECT_TRUE(waitUntil([page] { return page->optionsLoaded(); }));
        page->findChild<QPushButton *>(u"smart-entry-category-row"_s)->click();
        picker = waitFor<QWidget>(u"smart-entry-category-picker"_s);
        return page;
    }

    // The names on the rows of one kind, in order.
    QStringList rows(const QString &name) const
    {
        QApplication::processEvents(); // rows added to the shown sheet appear from the event loop
        QStringList out;
        for (QWidget *row : picker->findChildren<QWidget *>(name)) {
            // findChildren also returns hidden widgets. Skipping them is what lets a test say that
            // one mode's rows are gone while the other's are shown.
            if (!row->isVisible())
                continue;
            // A row that is a button carries its name in its text: the first line, cut at the
            // first double space. "A 6\n3" and "A 6  3" both give "A 6", as a single space stays
            // part of the name. Other rows give their categoryName property.
            if (auto *button = qobject_cast<QPushButton *>(row))
                out.append(button->text().section(u'\n', 0, 0).section(u"  "_s, 0, 0));
            else
                out.append(row->property("categoryName").toString());
        }
        return out;
    }

    // Takes the first visible button of that name, or null when none is shown, which the first
    // test uses to check that the add tile is there.
    QPushButton *button(const QString &name) const
    {
        QApplication::processEvents();
        for (QPushButton *candidate : picker->findChildren<QPushButton *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // The action of the edit-mode row showing `text`.
    QPushButton *rowAction(const QString &rowName, const QString &text, const QString &action) const
    {
        // The whole name has to match, so a row whose name merely starts with `text` is passed
        // over. No events are processed here; callers first wait with rows() until the row is on
        // screen.
        for (QWidget *row : picker->findChildren<QWidget *>(rowName))
            if (row->isVisible() && row->property("categoryName").toString() == text)
                return row->findChild<QPushButton *>(action);
        return nullptr;
    }

    // Reads whichever label findChild picks in the content of the models pane, so the header has
    // to remain that label. An empty string means that the pane has no label.
    QString modelHeader() const
    {
        QLabel *header = picker->findChild<QScrollArea *>(u"smart-entry-picker-models"_s)->widget()->findChild<QLabel *>();
        return header ? header->text() : QString();
    }

    // Pending events run first so that the picture shows the result of the last click. It takes
    // the window around the picker, not the picker alone.
    void shoot(const QString &file)
    {
        QApplication::processEvents();
        test_shots::keep(picker->window(), file);
    }

    // Read back at the end of the first test, to tell a change in the shop itself from one in the
    // page's own tree.
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    // Null until openPage() has run; the helpers dereference it without a check.
    QWidget *picker = nullptr;
    QStringList names;
    QList<Asked> asked;
    QStringList questions;
    bool confirm = true;
};

} // namespace smart_entry_category_picker_test
} // namespace

using SmartEntryCategoryPickerTest = smart_entry_category_picker_test::Fixture;

// The steps build on one another: the new brand becomes the parent of the new model, which is
// renamed and deleted before the brand goes. The picker stays open from start to end, so each wait
// also shows that the panes follow a write.
TEST_F(SmartEntryCategoryPickerTest, EditModeAddsRenamesAndDeletesBrandsAndModels)
{
    SmartEntryPage *page = openPage();
    ASSERT_NE(picker, nullptr);
    SmartEntryController *state = page->state();
    // Taken outside edit mode and used as the reference for the edit rows, in content and in
    // order.
    const QStringList brandsBefore = rows(u"smart-entry-picker-brand"_s);
    // Two brands are needed: the second is pressed below, and the first has to be highlighted
    // again at the end.
    ASSERT_GE(brandsBefore.size(), 2);
    ASSERT_TRUE(button(u"smart-entry-picker-add-brand"_s));

    // Edit mode: the notice, grips and actions; model rows are no longer choices.
    button(u"smart-entry-picker-edit"_s)->click();
    EXPECT_EQ(button(u"smart-entry-picker-edit"_s)->text(), u"完成"_s);
    EXPECT_TRUE(picker->findChild<QLabel *>(u"smart-entry-picker-edit-notice"_s)->isVisible());
    EXPECT_EQ(rows(u"smart-entry-picker-brand-edit"_s), brandsBefore);
    EXPECT_TRUE(rows(u"smart-entry-picker-model"_s).isEmpty());
    EXPECT_FALSE(rows(u"smart-entry-picker-model-edit"_s).isEmpty());
    // A press on a brand row still highlights it.
    QWidget *second = picker->findChildren<QWidget *>(u"smart-entry-picker-brand-edit"_s).at(1);
    // The press goes to the button inside the row, since the row itself is a plain container that
    // also holds the edit and delete actions.
    QTest::mouseClick(second->findChild<QPushButton *>(u"smart-entry-picker-brand-pick"_s), Qt::LeftButton);
    EXPECT_TRUE(modelHeader().startsWith(brandsBefore.at(1))) << modelHeader().toStdString();
    shoot(u"smart-entry-picker-edit-zh.png"_s);

    // A new brand goes last and is highlighted, standing as its own only model.
    names = {u"荣耀测试"_s};
    button(u"smart-entry-picker-add-brand"_s)->click();
    // The write to the shop finishes on the event loop, so the test waits for the row before it
    // looks at the order, the header and the models.
    ASSERT_TRUE(waitUntil([&] { return rows(u"smart-entry-picker-brand-edit"_s).contains(u"荣耀测试"_s); }));
    EXPECT_EQ(asked.last().title, u"添加品牌"_s);
    EXPECT_EQ(rows(u"smart-entry-picker-brand-edit"_s).last(), u"荣耀测试"_s);
    EXPECT_EQ(modelHeader(), u"荣耀测试 型号"_s);
    EXPECT_EQ(rows(u"smart-entry-picker-model-edit"_s), QStringList{u"荣耀测试"_s});

    // A model under it: the dialog names the brand; the pane shows the model.
    names = {u"Magic 6"_s};
    button(u"smart-entry-picker-add-model"_s)->click();
    // Compared as a whole list: the brand's own entry, shown while it had no model, has to make
    // way for the first real one. It comes back below once that model is deleted.
    ASSERT_TRUE(waitUntil([&] { return rows(u"smart-entry-picker-model-edit"_s) == QStringList{u"Magic 6"_s}; }));
    EXPECT_EQ(asked.last().brand, u"荣耀测试"_s);

    // Renamed, then deleted after the question; a "no" changes nothing.
    names = {u"Magic 6 Pro"_s};
    rowAction(u"smart-entry-picker-model-edit"_s, u"Magic 6"_s, u"smart-entry-picker-edit-model"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return rows(u"smart-entry-picker-model-edit"_s) == QStringList{u"Magic 6 Pro"_s}; }));
    EXPECT_EQ(asked.last().initial, u"Magic 6"_s);
    confirm = false;
    // From here on this count hides the fixture's list of the same name, so the checks on the
    // recorded name questions come before it.
    const qsizetype asked = questions.size();
    rowAction(u"smart-entry-picker-model-edit"_s, u"Magic 6 Pro"_s, u"smart-entry-picker-delete-model"_s)->click();
    // A refused deletion leaves nothing on screen to wait for. The test waits for the question,
    // then lets the events settle, and only then checks that the row still stands.
    ASSERT_TRUE(waitUntil([&] { return questions.size() > asked; }));
    settleEvents();
    EXPECT_EQ(questions.last(), u"确定要删除型号\"Magic 6 Pro\"吗？"_s);
    EXPECT_EQ(rows(u"smart-entry-picker-model-edit"_s), QStringList{u"Magic 6 Pro"_s});
    confirm = true;
    rowAction(u"smart-entry-picker-model-edit"_s, u"Magic 6 Pro"_s, u"smart-entry-picker-delete-model"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return rows(u"smart-entry-picker-model-edit"_s) == QStringList{u"荣耀测试"_s}; }));

    // The brand goes; the first brand is highlighted again. The shop's tree changed too.
    rowAction(u"smart-entry-picker-brand-edit"_s, u"荣耀测试"_s, u"smart-entry-picker-delete-brand"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !rows(u"smart-entry-picker-brand-edit"_s).contains(u"荣耀测试"_s); }));
    EXPECT_TRUE(questions.last().endsWith(u"吗？删除后其下的所有型号也会被删除。"_s));
    EXPECT_TRUE(modelHeader().startsWith(brandsBefore.first()));
    // Two trees are checked: first the controller's, which feeds the page, then the shop's, which
    // shows that the deletion reached the backend side.
    for (const json::value &brand : state->categories())
        EXPECT_NE(valueText(brand.as_object().if_contains("name")), u"荣耀测试"_s);
    bool inShop = false;
    for (const json::value &brand : shop.categories())
        inShop = inShop || valueText(brand.as_object().if_contains("name")) == u"荣耀测试"_s;
    EXPECT_FALSE(inShop);

    // "完成" leaves edit mode: model rows are choices again.
    button(u"smart-entry-picker-edit"_s)->click();
    EXPECT_FALSE(rows(u"smart-entry-picker-model"_s).isEmpty());
}

// With no match there is no highlighted brand, hence nothing to put a model under, while a new
// brand needs no parent. The test goes on to show that edit mode can be entered with empty panes.
TEST_F(SmartEntryCategoryPickerTest, AKeywordMatchingNothingLeavesOnlyTheBrandTileEnabled)
{
    openPage();
    ASSERT_NE(picker, nullptr);
    auto *search = picker->findChild<QLineEdit *>(u"smart-entry-picker-search"_s);
    search->setText(u"zzzz"_s);
    ASSERT_TRUE(waitUntil([&] { return picker->findChild<QLabel *>(u"smart-entry-picker-no-brand"_s) != nullptr; }));
    EXPECT_TRUE(button(u"smart-entry-picker-add-brand"_s)->isEnabled());
    EXPECT_FALSE(button(u"smart-entry-picker-add-model"_s)->isEnabled());
    button(u"smart-entry-picker-edit"_s)->click();
    shoot(u"smart-entry-picker-empty-zh.png"_s);
    // The language changes while the picker is open, so its buttons have to take their new texts
    // in place.
    runTask(languages->setLanguage(u"en"_s));
    QApplication::processEvents();
    EXPECT_EQ(button(u"smart-entry-picker-edit"_s)->text(), u"Done"_s);
    EXPECT_EQ(button(u"smart-entry-picker-add-brand"_s)->text(), u"Add Brand"_s);
    search->clear();
    // The edit rows come back, not the plain ones: clearing the keyword restores the brands
    // without leaving edit mode.
    ASSERT_TRUE(waitUntil([&] { return !rows(u"smart-entry-picker-brand-edit"_s).isEmpty(); }));
    shoot(u"smart-entry-picker-edit-en.png"_s);
}

// Shows the real name dialog directly over the window; openPage() and its hooks play no part here.
TEST_F(SmartEntryCategoryPickerTest, TheNameDialogTakesTwentyCharactersAndNamesTheBrand)
{
    // Two levels of optional: the outer one is set once the dialog has ended, the inner one holds
    // a name if it gave one. A cancelled dialog is therefore a set outer value with an empty inner
    // one.
    std::optional<std::optional<QString>> result;
    // The coroutine gets its data as parameters, which are copied into its frame. Captures would
    // stay in the lambda object instead.
    auto run = [](QWidget *over, std::optional<std::optional<QString>> *out) -> QCoro::Task<void> {
        *out = co_await showSmartEntryCategoryNameInput(over, u"Mate"_s, u"编辑型号"_s, u"华为"_s);
    };
    // Started detached because the dialog ends by the input that follows; waiting for it here
    // would never reach that input.
    startDetached(run(window.get(), &result));
    auto *field = waitFor<QLineEdit>(u"smart-entry-category-name-field"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), u"Mate"_s);
    EXPECT_EQ(child<QLabel>(u"smart-entry-category-name-brand"_s)->text(), u"所属品牌：华为"_s);
    field->clear();
    // Two spaces and 21 digits make 23 characters, of which the field keeps the first 20: the
    // spaces and 18 digits. The counter includes the spaces, and saving trims them, which leaves
    // the 18 digits checked below.
    QTest::keyClicks(field, u"  123456789012345678901"_s);
    EXPECT_EQ(field->text().size(), 20);
    EXPECT_EQ(child<QLabel>(u"smart-entry-category-name-counter"_s)->text(), u"20/20"_s);
    child<QPushButton>(u"smart-entry-category-name-save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->value_or(QString()), u"123456789012345678"_s) << "trimmed";

    // Cancelled, or saved blank: no name.
    result.reset();
    // The result was emptied beforehand, as the wait below would otherwise end at once on the
    // first dialog's name.
    startDetached(run(window.get(), &result));
    field = waitFor<QLineEdit>(u"smart-entry-category-name-field"_s);
    ASSERT_NE(field, nullptr);
    field->setText(u"   "_s);
    // Return saves like the button does, and a name that is blank after trimming counts as no
    // name.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

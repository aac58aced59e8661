// Category maintenance against the test backend: the guard for a model without a brand, the add bodies of the
// three stock-in routes, the focus after a new brand, and the two prompts' own dialogs.
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "core/utils/fire_and_forget.h"
#include "support/async_test.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string_view>

namespace {
namespace entry_category_maintenance_test {

// Replaces both prompts with coroutines that answer at once, so a test can run a whole add without
// a dialog. It notes the title of each text prompt, which also lets a test prove that none was
// asked.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The cache is shared by the whole process, so options loaded by an earlier test would
        // otherwise still be there for this one.
        EntryOptionCache::instance().clearForTesting();
        storeBoss();
        EntryCategoryMaintenance::setPromptsForTesting(
            [this](QPointer<InventoryOperationPage>, EntryTextPrompt prompt) -> QCoro::Task<std::optional<QString>> {
                // Noted before the answer is given, so a prompt shows up here even when its answer
                // is none.
                prompts.push_back(prompt.title);
                // A copy: QCoro's co_return moves from a non-const lvalue, and the answer serves every prompt.
                const std::optional<QString> given = answer;
                co_return given;
            },
            [](QPointer<InventoryOperationPage>, QString) -> QCoro::Task<bool> { co_return true; });
        // A successful but empty facet list, registered for every test of this fixture. A test
        // adds only the routes it is about.
        backend.on("GET", "/api/get-inventory-category-facets.php", TestBackend::json(R"({"success":true,"data":[]})"));
    }
    void TearDown() override
    {
        // The stored callback holds this fixture's address, so it has to go before the fixture
        // does. Empty functions bring the real dialogs back.
        EntryCategoryMaintenance::setPromptsForTesting({}, {});
        WidgetFixture::TearDown();
    }

    // The window is the page's parent and deletes it, so the tests never delete a page themselves.
    InventoryOperationPage *open(const char *path, RouteQuery query = {})
    {
        return new InventoryOperationPage(QString::fromUtf8(path), std::move(query), window.get());
    }

    // Later requests overwrite earlier ones, so this is the newest body sent to the path. It is an
    // empty object when nothing was sent there; at() then throws, while contains() just answers
    // false.
    json::object lastBody(const std::string &path) const
    {
        json::object body;
        for (const TestBackend::Request &request : backend.requests())
            if (request.path == path)
                body = parseJson(request.body)->as_object();
        return body;
    }

    std::vector<QString> prompts;
    // Given to every text prompt until a test changes it. An empty optional would stand for a
    // cancelled prompt, as Escape gives in the real dialog.
    std::optional<QString> answer = QStringLiteral("新型号");
};

} // namespace entry_category_maintenance_test
} // namespace

using EntryCategoryMaintenanceTest = entry_category_maintenance_test::Fixture;

TEST_F(EntryCategoryMaintenanceTest, AModelNeedsABrandOnTheUsedRoute)
{
    InventoryOperationPage *page = open("/pages/inventory-entry/inventory-entry", {{"type", "used"}});
    // The second argument chooses what is added: false for a model, true for a brand. No brand has
    // been selected on this new page.
    runTask(EntryCategoryMaintenance::showCategoryDialog(page, false));
    EXPECT_EQ(page->state().inlineMessage, "请先选择品牌");
    // The guard has to come before the prompt, or the user would type a name that cannot be saved.
    EXPECT_TRUE(prompts.empty());
}

// The same call is made from the batch and the accessory page. The flags in the request must come
// from the page's route, since the typed name is the same on both.
TEST_F(EntryCategoryMaintenanceTest, NewModelBodiesFollowTheRoute)
{
    backend.on("POST", "/api/add-category.php", TestBackend::json(R"({"success":true,"data":{"id":501}})"));
    // Both brands used below are in this list, so the selected brand still exists when the
    // categories are loaded again.
    backend.on("GET", "/api/get-categories.php",
               TestBackend::json(R"({"success":true,"data":[{"id":7,"name":"苹果","for_new_phone":1,"children":[]},
                                                         {"id":9,"name":"手机配件","is_accessory":1,"children":[]}]})"));
    InventoryOperationPage *batch = open("/pages/batch-entry/batch-entry");
    // The brand is put straight into the state, so the test does not depend on the page having
    // loaded or shown its brands.
    batch->state().selectedBrandId = QStringLiteral("7");
    batch->state().selectedBrandName = QStringLiteral("苹果");
    runTask(EntryCategoryMaintenance::showCategoryDialog(batch, false));
    json::object body = lastBody("/api/add-category.php");
    // as_string throws on a number, so the parent id must be sent as text. The flags go through
    // valueText, which leaves open how they are written.
    EXPECT_EQ(body.at("parent_id").as_string(), "7");
    EXPECT_EQ(valueText(body.at("for_new_phone")), "1");
    // The batch route leaves the accessory key out altogether and does not send it as 0.
    EXPECT_FALSE(body.contains("is_accessory"));
    EXPECT_EQ(prompts.back(), "添加型号");

    InventoryOperationPage *accessory = open("/pages/accessory-entry/accessory-entry");
    accessory->state().selectedBrandId = QStringLiteral("9");
    runTask(EntryCategoryMaintenance::showCategoryDialog(accessory, false));
    // Both pages post to the same path, so this reads the second request and drops the first body.
    body = lastBody("/api/add-category.php");
    EXPECT_EQ(valueText(body.at("for_new_phone")), "0");
    EXPECT_EQ(valueText(body.at("is_accessory")), "1");
    EXPECT_EQ(body.at("entry_type").as_string(), "accessory");
    EXPECT_EQ(body.at("name").as_string(), "新型号");
}

TEST_F(EntryCategoryMaintenanceTest, ANewBrandBecomesActiveAndClearsTheSearch)
{
    // The new id lies one level deeper here, in data.data.id, while the test above has it in
    // data.id.
    backend.on("POST", "/api/add-category.php", TestBackend::json(R"({"success":true,"data":{"data":{"id":88}}})"));
    backend.on("GET", "/api/get-categories.php",
               TestBackend::json(R"({"success":true,"data":[{"id":1,"name":"苹果","children":[]},{"id":88,"name":"新牌子","children":[]}]})"));
    InventoryOperationPage *page = open("/pages/inventory-entry/inventory-entry", {{"type", "used"}});
    InventoryOperationState &s = page->state();
    // The keyword is kept twice, in the state and in the search field, and both must be cleared. A
    // leftover 苹 does not match 新牌子, so the new brand would be active but filtered out of view.
    s.categoryKeyword = QStringLiteral("苹");
    s.categorySearch->setText(QStringLiteral("苹"));
    answer = QStringLiteral("新牌子");
    runTask(EntryCategoryMaintenance::showCategoryDialog(page, true));
    // A brand is a top category, so its request must not name a parent, not even an empty one.
    EXPECT_FALSE(lastBody("/api/add-category.php").contains("parent_id"));
    // Id 88 is in the list that is loaded after the save, so the selection points to a row that
    // exists.
    EXPECT_EQ(s.selectedBrandId, "88");
    EXPECT_EQ(s.selectedBrandName, "新牌子");
    EXPECT_TRUE(s.categoryKeyword.isEmpty());
    EXPECT_TRUE(s.categorySearch->text().isEmpty());
    EXPECT_EQ(s.inlineMessage, "分类保存成功");
}

// Without replaced prompts the two dialogs open over the page and the caller awaits them (the call returns while
// they are open): the text dialog starts from the initial text, confirms only a text that is not blank, and Return
// answers it trimmed; Escape answers none. The delete question answers true only for "删除".
TEST_F(EntryCategoryMaintenanceTest, ThePromptDialogsAreAwaitedAndAnswerAsTheirButtons)
{
    // Takes back the replacements made in SetUp, so that the real dialogs open in this test.
    EntryCategoryMaintenance::setPromptsForTesting({}, {});
    QPointer<InventoryOperationPage> page = open("/pages/inventory-entry/inventory-entry", {{"type", "used"}});
    page->show();
    EntryTextPrompt prompt;
    prompt.title = QStringLiteral("编辑品牌");
    prompt.hint = QStringLiteral("请输入品牌名称");
    prompt.confirmLabel = QStringLiteral("更新");
    prompt.initialText = QStringLiteral("苹");
    // The two optionals answer different questions. The outer one is empty until the dialog has
    // been answered; the inner one is empty when it was cancelled.
    const auto openText = [&](std::optional<std::optional<QString>> &answered) {
        // The lambda captures nothing because it is a coroutine: parameters are copied into its
        // frame, but captures would vanish with the temporary lambda. The pointer it writes
        // through must stay valid until the answer comes.
        startDetached([](QPointer<InventoryOperationPage> on, EntryTextPrompt asked,
                         std::optional<std::optional<QString>> *into) -> QCoro::Task<void> {
            const std::optional<QString> given = co_await EntryCategoryMaintenance::askText(on, asked);
            *into = given;
        }(page, prompt, &answered));
        // The search follows the call directly, so the dialog has to be created before the
        // coroutine first waits.
        return page->findChild<QDialog *>(QStringLiteral("entryTextDialog"));
    };

    std::optional<std::optional<QString>> answered;
    QDialog *dialog = openText(answered);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_FALSE(answered);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("entryTextDialogField"));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("entryTextDialogConfirm"));
    ASSERT_TRUE(field && confirm);
    EXPECT_EQ(field->text(), "苹");
    field->setText(QStringLiteral("   "));
    EXPECT_FALSE(confirm->isEnabled());
    // Return is sent straight to the field, so it does not pass through the disabled button. The
    // blank text has to be refused on this way too.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(answered);
    field->setText(QStringLiteral("  苹果 "));
    EXPECT_TRUE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, std::optional<QString>(QStringLiteral("苹果")));

    answered.reset();
    // A QPointer turns null when the dialog is deleted, which lets the wait below watch for its
    // end.
    QPointer<QDialog> second = openText(answered);
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitUntil([&] { return second && second->isVisible(); }));
    QTest::keyClick(second, Qt::Key_Escape);
    // Waits for the deletion as well as the answer, so that a later search by the same object name
    // cannot find this dialog.
    ASSERT_TRUE(waitUntil([&] { return answered.has_value() && !second; }));
    EXPECT_EQ(*answered, std::nullopt);

    for (const auto &[button, expected] : {std::pair{"appDialogConfirm", true}, std::pair{"appDialogCancel", false}}) {
        std::optional<bool> confirmed;
        startDetached([](QPointer<InventoryOperationPage> on, std::optional<bool> *into) -> QCoro::Task<void> {
            const bool given = co_await EntryCategoryMaintenance::confirm(on,
                                                                          QStringLiteral("确定要删除主分类“苹果”吗？"));
            *into = given;
        }(page, &confirmed));
        QPushButton *press = nullptr;
        // The button is searched for again on each try, because it may not exist or be visible yet
        // right after the call.
        ASSERT_TRUE(waitUntil([&] {
            press = page->findChild<QPushButton *>(QString::fromLatin1(button));
            return press && press->isVisible();
        }));
        EXPECT_FALSE(confirmed);
        QTest::mouseClick(press, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return confirmed.has_value(); })) << button;
        EXPECT_EQ(*confirmed, expected) << button;
        // Both rounds open a dialog with the same button names. The first must be gone, or the
        // second round could press a button of the old one.
        ASSERT_TRUE(waitUntil([&] { return !page->findChild<QPushButton *>(QString::fromLatin1(button)); }));
    }

    // Its picture in each language, mirrored in Uyghur; Escape leaves it.
    for (const char *language : {"zh", "en", "ug"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        // The direction is set here by hand on the window, for ug only. Comparing with a
        // string_view compares the characters and not the two pointers.
        window->setLayoutDirection(language == std::string_view("ug") ? Qt::RightToLeft : Qt::LeftToRight);
        answered.reset();
        QPointer<QDialog> shown = openText(answered);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(waitUntil([&] { return shown && shown->isVisible(); }));
        test_shots::keep(test_shots::screenOf(window.get()), QStringLiteral("entry_text_dialog_%1").arg(language));
        QTest::keyClick(shown, Qt::Key_Escape);
        // The dialog must be closed and deleted before the next language is set, since each
        // picture is taken of a newly opened one.
        ASSERT_TRUE(waitUntil([&] { return answered.has_value() && !shown; })) << language;
    }
}

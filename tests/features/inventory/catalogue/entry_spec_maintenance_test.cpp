// Attribute maintenance of the stock-in forms: renaming and deleting attributes (and the rows only the form holds),
// the hints, which rows each form lets the user change, and the rows' chip and typing modes.
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_spec_maintenance.h"
#include "features/inventory/entry/entry_spec_block.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
namespace entry_spec_maintenance_test {

// Runs attribute renames and deletes on a real stock-in page against a stubbed backend, then
// compares the page state, the posted bodies and the widgets built from that state. The fixture
// opens a page for a form kind, replaces the edit and confirm dialogs with scripted answers and
// collects what was posted to a path. The tests fill specRows and the per-row controllers by hand,
// run a task to its end with runTask and read the same state object again. Rows are matched by the
// text of their id, so the number 7 and the string "actual_9" are looked up alike.
QStringList names(const json::array &rows)
{
    QStringList out;
    for (const json::value &row : rows)
        out << valueText(row.as_object().if_contains("name"));
    return out;
}

class Fixture : public WidgetFixture
{
protected:
    // The prompt hooks capture this fixture and are stored outside it, so they are emptied before
    // the base teardown. Left set, they would point at a destroyed object in the next test.
    void TearDown() override
    {
        EntryCategoryMaintenance::setPromptsForTesting({}, {});
        WidgetFixture::TearDown();
    }

    // "used", "accessory" or "batch".
    InventoryOperationPage *entry(const QString &kind)
    {
        if (kind == QLatin1String("accessory"))
            return new InventoryOperationPage(QStringLiteral("/pages/accessory-entry/accessory-entry"), {}, window.get());
        if (kind == QLatin1String("batch"))
            return new InventoryOperationPage(QStringLiteral("/pages/batch-entry/batch-entry"),
                                              RouteQuery{{QStringLiteral("type"), QStringLiteral("new")}}, window.get());
        // Any kind other than the two above opens the used form.
        return new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"),
                                          RouteQuery{{QStringLiteral("type"), QStringLiteral("used")}}, window.get());
    }

    // Prompts answering `answer` and `confirm`, recording what they were asked.
    void answerPrompts(std::optional<QString> answer, bool confirm)
    {
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame,
        // so a hook must stay stored until its prompt task has finished. The tests replace the
        // hooks only between finished runTask calls.
        EntryCategoryMaintenance::setPromptsForTesting(
            [this, answer](QPointer<InventoryOperationPage>, EntryTextPrompt prompt) -> QCoro::Task<std::optional<QString>> {
                // A text prompt is recorded as title, bar and initial text, while a confirmation
                // is recorded as the bare question. Both go into the same list.
                prompts << prompt.title + QLatin1Char('|') + prompt.initialText;
                co_return answer;
            },
            [this, confirm](QPointer<InventoryOperationPage>, QString question) -> QCoro::Task<bool> {
                prompts << question;
                co_return confirm;
            });
    }

    // Returns a copy, so the row handed to a task stays valid while that task rewrites specRows.
    // An id that no row has gives an empty object instead of a failure.
    static json::object rowWithId(const InventoryOperationState &s, const QString &id)
    {
        for (const json::value &row : s.specRows)
            if (valueText(row.as_object().if_contains("id")) == id)
                return row.as_object();
        return {};
    }

    // Collects by path alone, whatever the method, in the order of the backend's list: front() is
    // the first request and back() the latest. The parse result is dereferenced without a check,
    // so use it only for paths whose bodies are JSON objects.
    std::vector<json::object> bodies(const std::string &path) const
    {
        std::vector<json::object> out;
        for (const TestBackend::Request &request : backend.requests())
            if (request.path == path)
                out.push_back(parseJson(request.body)->as_object());
        return out;
    }

    // Grows over the whole test and is not cleared by answerPrompts, so last() is the newest
    // question.
    QStringList prompts;
};

} // namespace entry_spec_maintenance_test
} // namespace

using EntrySpecMaintenanceTest = entry_spec_maintenance_test::Fixture;

// The 型号 row keeps its fixed 如15 although it brings a placeholder "x" of its own. For 颜色 the row's
// own hint 选一个 replaces the usual 如黑色. 屏幕尺寸 has neither, so its hint is 请输入 followed by the name.
TEST(EntrySpecMaintenance, HintsByFieldThenOwnThenName)
{
    const struct {
        const char *row;
        const char *hint;
    } cases[] = {
        {R"({"name": "型号", "placeholder": "x"})", "如15"},
        {R"({"name": "维修状态"})", "如无拆无修"},
        {R"({"name": "颜色", "hint": "选一个"})", "选一个"},
        {R"({"name": "颜色"})", "如黑色"},
        {R"({"name": "网络"})", "如全网通"},
        {R"({"name": "屏幕尺寸"})", "请输入屏幕尺寸"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EntrySpecMaintenance::hintText(parseJson(std::string_view(c.row))->as_object()), c.hint) << c.row;
    // placeholderFor gets just a name and may answer with an empty string, as for 备注.
    EXPECT_EQ(EntrySpecMaintenance::placeholderFor(QStringLiteral("电池")), "如100%");
    EXPECT_EQ(EntrySpecMaintenance::placeholderFor(QStringLiteral("备注")), "");
}

// The rows carry nothing but a name, so the name and the form decide. 品牌 can be changed on the
// used form but not on the accessory form. 颜色 can be changed on both of these but not on the batch
// form, which still allows the custom 屏幕尺寸.
TEST_F(EntrySpecMaintenanceTest, EachFormLetsOtherRowsBeChanged)
{
    const json::object model = parseJson(std::string_view(R"({"name": "型号"})"))->as_object();
    const json::object brand = parseJson(std::string_view(R"({"name": "品牌"})"))->as_object();
    const json::object color = parseJson(std::string_view(R"({"name": "颜色"})"))->as_object();
    const json::object custom = parseJson(std::string_view(R"({"name": "屏幕尺寸"})"))->as_object();
    InventoryOperationPage *used = entry("used");
    EXPECT_FALSE(EntrySpecMaintenance::canEdit(*used, model));
    EXPECT_TRUE(EntrySpecMaintenance::canEdit(*used, brand));
    EXPECT_TRUE(EntrySpecMaintenance::canEdit(*used, color));
    InventoryOperationPage *accessory = entry("accessory");
    EXPECT_FALSE(EntrySpecMaintenance::canEdit(*accessory, brand));
    EXPECT_TRUE(EntrySpecMaintenance::canEdit(*accessory, color));
    InventoryOperationPage *batch = entry("batch");
    EXPECT_FALSE(EntrySpecMaintenance::canEdit(*batch, color));
    EXPECT_TRUE(EntrySpecMaintenance::canEdit(*batch, custom));
}

TEST_F(EntrySpecMaintenanceTest, RenameSendsToTheRowsCategoryAndKeepsTheValue)
{
    storeBoss();
    InventoryOperationPage *page = entry("used");
    InventoryOperationState &s = page->state();
    // Different brand and model ids let the request show where its category came from: 2011 for
    // row 7, which names that category, and 201 for row 8, which names none.
    s.selectedBrandId = QStringLiteral("201");
    s.selectedCategoryId = QStringLiteral("2011");
    // The numeric ids 7 and 8 belong to rows the backend knows. The "actual_" id marks a row that
    // exists in the form alone, and that difference decides whether a request is sent.
    s.specRows = parseJson(std::string_view(R"([{"id": 7, "name": "颜色", "sourceCategoryId": "2011"},
        {"id": "actual_9", "name": "尺寸"}, {"id": 8, "name": "网络"}])"))->as_array();
    s.specControllerFor(QStringLiteral("8"))->setText(QStringLiteral("全网通"));
    backend.on("POST", "/api/update-spec.php", TestBackend::json(R"({"success":true})"));

    // Another row's name is taken; its own name is not.
    runTask(EntrySpecMaintenance::renameSpec(page, rowWithId(s, "8"), QStringLiteral("颜色")));
    EXPECT_EQ(s.inlineMessage, "规格已存在");
    // The taken name is refused before anything is sent, so the count of bodies below starts from
    // zero.
    EXPECT_TRUE(bodies("/api/update-spec.php").empty());

    runTask(EntrySpecMaintenance::renameSpec(page, rowWithId(s, "7"), QStringLiteral("机身颜色")));
    ASSERT_EQ(bodies("/api/update-spec.php").size(), 1u);
    const json::object body = bodies("/api/update-spec.php").front();
    // The keys are compared as a list, so their order in the body matters as well as their names.
    QStringList keys;
    for (const auto &entry : body)
        keys << QString::fromStdString(std::string(entry.key()));
    EXPECT_EQ(keys, QStringList({"id", "category_id", "store_id", "name", "description"}));
    EXPECT_TRUE(body.at("id").is_int64()) << "the id goes back as the backend gave it";
    EXPECT_EQ(body.at("category_id").as_string(), "2011") << "the row's own category, not the brand";
    EXPECT_EQ(body.at("description").as_string(), "机身颜色");
    EXPECT_TRUE(entry_spec_maintenance_test::names(s.specRows).contains("机身颜色"));
    EXPECT_EQ(s.inlineMessage, "规格保存成功");

    // A row without its category goes to the brand; the typed value stays with the row.
    runTask(EntrySpecMaintenance::renameSpec(page, rowWithId(s, "8"), QStringLiteral("网络制式")));
    EXPECT_EQ(bodies("/api/update-spec.php").back().at("category_id").as_string(), "201");
    // The controller is found by row id, which a rename leaves alone, so the text typed under 网络
    // is still there under 网络制式.
    EXPECT_EQ(s.specControllerFor(QStringLiteral("8"))->text(), "全网通");

    // A row only the form holds: no request.
    runTask(EntrySpecMaintenance::renameSpec(page, rowWithId(s, "actual_9"), QStringLiteral("屏幕")));
    // Still two, one for row 7 and one for row 8. Neither the refused name nor this row added a
    // request.
    EXPECT_EQ(bodies("/api/update-spec.php").size(), 2u);
    EXPECT_TRUE(entry_spec_maintenance_test::names(s.specRows).contains("屏幕"));
}

// Four attempts on whichever row is first: declined, refused by the backend, accepted, and
// form-only. Since specRows[0] is read anew each time, the last attempt gets "actual_9" once row 7
// is gone.
TEST_F(EntrySpecMaintenanceTest, DeleteAsksThenDropsTheRowAndItsValue)
{
    storeBoss();
    InventoryOperationPage *page = entry("used");
    InventoryOperationState &s = page->state();
    s.specRows = parseJson(std::string_view(R"([{"id": 7, "name": "颜色"}, {"id": "actual_9", "name": "尺寸"}])"))->as_array();
    s.specControllerFor(QStringLiteral("7"))->setText(QStringLiteral("黑色"));

    // The false declines the confirmation. The text answer is left empty because the outcome here
    // hangs on the yes or no.
    answerPrompts(std::nullopt, false);
    runTask(EntrySpecMaintenance::confirmDelete(page, s.specRows[0].as_object()));
    EXPECT_EQ(prompts.last(), "确定要删除规格“颜色”吗？");
    EXPECT_EQ(s.specRows.size(), 2u);

    answerPrompts(std::nullopt, true);
    backend.on("POST", "/api/delete-spec.php", TestBackend::json(R"({"success":false,"message":"规格使用中"})"));
    runTask(EntrySpecMaintenance::confirmDelete(page, s.specRows[0].as_object()));
    EXPECT_EQ(s.inlineMessage, "规格删除失败：规格使用中");
    // A refused delete must leave the row in the form, since the backend still has it.
    EXPECT_EQ(s.specRows.size(), 2u);

    // Registering the path again replaces the failing reply, so the same row can be tried a second
    // time.
    backend.on("POST", "/api/delete-spec.php", TestBackend::json(R"({"success":true})"));
    runTask(EntrySpecMaintenance::confirmDelete(page, s.specRows[0].as_object()));
    const json::object body = bodies("/api/delete-spec.php").back();
    EXPECT_EQ(body.at("id").as_int64(), 7);
    EXPECT_EQ(body.at("store_id").as_string(), "store_user_12");
    EXPECT_EQ(entry_spec_maintenance_test::names(s.specRows), QStringList({"尺寸"}));
    // The controller has to go with its row. Kept, it would hand 黑色 to a later row with the id 7,
    // because typed values are found by id.
    EXPECT_FALSE(s.specControllers.contains(QStringLiteral("7")));
    EXPECT_EQ(s.inlineMessage, "规格删除成功");

    runTask(EntrySpecMaintenance::confirmDelete(page, s.specRows[0].as_object()));
    EXPECT_TRUE(s.specRows.empty());
    // The two bodies are the refused and the accepted delete. The declined one sent nothing
    // either.
    EXPECT_EQ(bodies("/api/delete-spec.php").size(), 2u) << "a row only the form holds sends nothing";
}

// The rows are checked in chip mode, typing mode and maintenance mode. The mode lives in the page
// state (manualSpecIds and specEditMode), so each stage changes the state, deletes the old block
// and builds a new one to read.
TEST_F(EntrySpecMaintenanceTest, ChipRowsTurnToTypingWithCustomAndEditModeOffersTheActions)
{
    storeBoss();
    InventoryOperationPage *page = entry("used");
    InventoryOperationState &s = page->state();
    s.selectedCategoryId = QStringLiteral("2011");
    s.specRows = parseJson(std::string_view(R"([{"id": "m", "name": "型号"}, {"id": "c", "name": "颜色"},
        {"id": "x", "name": "屏幕尺寸"}])"))->as_array();
    const auto build = [&] {
        QWidget *block = EntrySpecBlock::buildRows(*page, window.get());
        block->show();
        return block;
    };
    // Fields share one object name and are told apart by their rowId property. A null result means
    // the row has no typed field, which is how chip mode is recognised below.
    const auto fieldOf = [](QWidget *block, const QString &rowId) -> QLineEdit * {
        for (QLineEdit *edit : block->findChildren<QLineEdit *>(QStringLiteral("entrySpecValue")))
            if (edit->property("rowId").toString() == rowId)
                return edit;
        return nullptr;
    };
    QWidget *block = build();
    // Colour offers chips and "自定义" in place of a field; the custom attribute without values is typed.
    EXPECT_EQ(fieldOf(block, "c"), nullptr);
    EXPECT_NE(fieldOf(block, "x"), nullptr);
    EXPECT_EQ(fieldOf(block, "x")->placeholderText(), "请输入屏幕尺寸");
    QPushButton *custom = nullptr;
    // Keeps the last match. The check on manualSpecIds after the click proves that it belonged to
    // the 颜色 row.
    for (QPushButton *chip : block->findChildren<QPushButton *>(QStringLiteral("entrySuggestionCustom")))
        custom = chip;
    ASSERT_NE(custom, nullptr);
    custom->click();
    EXPECT_TRUE(s.manualSpecIds.contains("c"));
    delete block;
    block = build();
    ASSERT_NE(fieldOf(block, "c"), nullptr);
    EXPECT_NE(block->findChild<QWidget *>(QStringLiteral("entrySuggestionChipsUnder")), nullptr)
        << "the chips stay under a row typed by hand";
    // A chip brings the row back to its chips.
    block->findChild<QWidget *>(QStringLiteral("entrySuggestionChipsUnder"))
        ->findChild<QPushButton *>(QStringLiteral("entrySuggestionChip"))
        ->click();
    EXPECT_FALSE(s.manualSpecIds.contains("c"));
    // Clicking the chip also fills the row's controller. Which suggestion comes first is not fixed
    // here, so the text only has to be non-empty.
    EXPECT_FALSE(s.specControllerFor(QStringLiteral("c"))->text().isEmpty());
    delete block;

    // Maintenance: every field read-only; the model row has no actions on the used form.
    s.specEditMode = true;
    block = build();
    int rowsWithActions = 0;
    for (QWidget *row : block->findChildren<QWidget *>(QStringLiteral("entrySpecRow")))
        rowsWithActions += row->findChild<QToolButton *>(QStringLiteral("entrySpecEdit")) ? 1 : 0;
    // Of the three rows, 颜色 and 屏幕尺寸 have the edit button. 型号 has none, in line with canEdit
    // refusing it on this form.
    EXPECT_EQ(rowsWithActions, 2);
    for (QLineEdit *edit : block->findChildren<QLineEdit *>(QStringLiteral("entrySpecValue")))
        EXPECT_TRUE(edit->isReadOnly());
    // The block gets a fixed width and its preferred height, and the pending layout events must
    // run before the picture is taken.
    block->resize(640, block->sizeHint().height());
    QApplication::processEvents();
    test_shots::keep(block, QStringLiteral("entry-attribute-maintenance-zh"));
    delete block;
    // The switch runs to its end before the next build, so the second picture is made from widgets
    // created in English.
    runTask(languages->setLanguage(QStringLiteral("en")));
    block = build();
    block->resize(640, block->sizeHint().height());
    QApplication::processEvents();
    test_shots::keep(block, QStringLiteral("entry-attribute-maintenance-en"));
    delete block;
}

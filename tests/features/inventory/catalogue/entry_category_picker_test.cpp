// The category picker sheet: the brand it opens on, the maintenance round trip (dialog, then the sheet again on the
// brand acted on), a choice on product edit and on a stock-in route, the flat-list fallback, and the sheet's own
// widgets (selection, edit mode, answers).
#include "core/utils/fire_and_forget.h"
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_category_picker.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/entry/entry_supplier_picker.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QPushButton>
#include <QToolButton>

#include <deque>

namespace {
namespace entry_category_picker_test {

// Two used-phone brands and one new-phone brand.
constexpr const char *catalogue = R"({"success":true,"data":[
    {"id":1,"name":"苹果","children":[{"id":11,"name":"iPhone 15"},{"id":12,"name":"iPhone 15 Pro"}]},
    {"id":2,"name":"华为","children":[{"id":21,"name":"Mate 60"}]},
    {"id":3,"name":"新机苹果","for_new_phone":1,"children":[{"id":31,"name":"iPhone 16","for_new_phone":1}]}]})";

struct Opening {
    QStringList groupNames;
    int initialIndex = -2;
    QString selectedCategoryId;
};

// Replaces the sheet and the maintenance dialogs with coroutines that record their arguments and
// answer at once, so a whole picker round trip runs without widgets. The requests still go through
// the test backend, which lets a test check both what was shown and what was sent.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The option cache is a process-wide singleton; rows left by an earlier test would
        // otherwise be served instead of the catalogue stubbed below.
        EntryOptionCache::instance().clearForTesting();
        storeBoss();
        backend.on("GET", "/api/get-categories.php", TestBackend::json(catalogue));
        backend.on("GET", "/api/get-inventory-category-facets.php", TestBackend::json(R"({"success":true,"data":[]})"));
        backend.on("GET", "/api/get-specs.php", TestBackend::json(R"({"success":true,"data":[]})"));
        // The sheet answers from a queue (none when it runs dry) and notes how it was opened.
        EntryCategoryPicker::setSheetForTesting(
            [this](InventoryOperationPage &, json::array groups, int initial, QString selectedId)
                -> QCoro::Task<std::optional<EntryCategoryPickerAnswer>> {
                Opening opening;
                for (const json::value &group : groups)
                    opening.groupNames << valueText(group.as_object().if_contains("name"));
                // The index and the id are stored as the picker passed them, so the tests can
                // check its choice of brand on each round.
                opening.initialIndex = initial;
                opening.selectedCategoryId = selectedId;
                openings.push_back(opening);
                std::optional<EntryCategoryPickerAnswer> answer;
                // An empty queue yields no answer, which is how a closed sheet looks to the
                // picker. This ends its loop, so a test queues one answer fewer than the openings
                // it expects.
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.pop_front();
                }
                co_return answer;
            });
        EntryCategoryMaintenance::setPromptsForTesting(
            [this](QPointer<InventoryOperationPage>, EntryTextPrompt prompt) -> QCoro::Task<std::optional<QString>> {
                // Title and initial text are joined with a bar, so a prompt that starts empty is
                // recorded with a trailing bar, as in "添加型号|".
                prompts << prompt.title + QLatin1Char('|') + prompt.initialText;
                // No text means the dialog was cancelled, so the action stops before it sends
                // anything.
                co_return std::nullopt;
            },
            [this](QPointer<InventoryOperationPage>, QString question) -> QCoro::Task<bool> {
                // Confirmations go into the same list as text prompts, which keeps the order of
                // both kinds of dialog. Answering false below declines the deletion.
                prompts << question;
                co_return false;
            });
    }
    void TearDown() override
    {
        // The installed hooks capture this fixture, so they have to go before it is destroyed; a
        // later test that ran them would reach a dead object.
        EntryCategoryPicker::resetForTesting();
        EntrySupplierPicker::resetForTesting();
        EntryCategoryMaintenance::setPromptsForTesting({}, {});
        WidgetFixture::TearDown();
    }

    // The page is handed the fixture's window, and the tests use the returned pointer without
    // deleting it.
    InventoryOperationPage *open(const char *path, RouteQuery query = {})
    {
        return new InventoryOperationPage(QString::fromUtf8(path), std::move(query), window.get());
    }

    // The id goes into the JSON text as it stands: "2" becomes the number 2, while an id passed
    // with its own quotes becomes a string. The children must be a JSON array in text form. The
    // three-argument form of arg() fills the markers in one pass, so a percent sign in a name
    // can't disturb the others.
    static json::object group(const char *id, const char *name, const char *children = "[]")
    {
        return jsonObj(QStringLiteral(R"({"id":%1,"name":"%2","children":%3})")
                           .arg(QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(children))
                           .toStdString());
    }

    std::vector<Opening> openings;
    std::deque<EntryCategoryPickerAnswer> answers;
    QStringList prompts;
};

} // namespace entry_category_picker_test
} // namespace

using EntryCategoryPickerTest = entry_category_picker_test::Fixture;

// The order of precedence is brand, then model, then index 0. Ids are compared as trimmed text, so
// the number 3 matches "3" and the string "2" matches " 2 ".
TEST(EntryCategoryPickerRules, OpensOnTheActiveBrandElseTheOneHoldingTheModelElseTheFirst)
{
    const json::array groups = parseJson(std::string_view(R"([
        {"id": 1, "name": "A", "children": [{"id": 11}]},
        {"id": "2", "name": "B", "children": [{"id": 21}, {"id": 22}]},
        {"id": 3, "name": "C"}])"))->as_array();
    struct Case {
        const char *brand;
        const char *category;
        int expected;
    };
    // In the first case brand 3 wins with index 2 although model 21 sits in group 1. In the third,
    // brand 9 is unknown, so model 22 decides and gives 1. Model 99 is in no group, which leaves
    // the first.
    for (const Case &c : {Case{"3", "21", 2}, Case{" 2 ", "", 1}, Case{"9", "22", 1}, Case{"", " 11 ", 0},
                          Case{"", "99", 0}, Case{"", "", 0}})
        EXPECT_EQ(EntryCategoryPicker::initialGroupIndex(groups, QString::fromUtf8(c.brand), QString::fromUtf8(c.category)),
                  c.expected)
            << c.brand << " / " << c.category;
    // With no groups there is no valid index, so a caller has to handle -1 before it uses the
    // result as a position.
    EXPECT_EQ(EntryCategoryPicker::initialGroupIndex(json::array(), QStringLiteral("1"), QStringLiteral("11")), -1);
}

TEST_F(EntryCategoryPickerTest, AnActionRunsItsDialogAndTheSheetOpensAgainOnThatBrand)
{
    InventoryOperationPage *page = open("/pages/product-edit/product-edit");
    InventoryOperationState &s = page->state();
    // Model 11 is a child of brand 1. It stays selected for the whole test, so any change of the
    // opening index must come from the brand acted on.
    s.selectedCategoryId = QStringLiteral("11");
    // Three answers for four openings: the last opening finds the queue empty and ends the picker.
    // The middle action works on a model and so carries a category; the two others need just the
    // brand.
    answers = {{QStringLiteral("editMain"), group("2", "华为"), {}},
               {QStringLiteral("deleteSub"), group("1", "苹果"), jsonObj(R"({"id":12,"name":"iPhone 15 Pro"})")},
               {QStringLiteral("addSub"), group("2", "华为"), {}}};
    runTask(EntryCategoryPicker::showCategoryPicker(page));

    // The catalogue was loaded for the picker; each cancelled dialog brings the sheet back on the brand acted on,
    // and closing the sheet ends it all.
    ASSERT_EQ(openings.size(), 4u);
    // The catalogue also holds a new-phone brand, which is filtered out here because the edited
    // product has no new-phone type.
    EXPECT_EQ(openings[0].groupNames, QStringList({"苹果", "华为"}));
    EXPECT_EQ(openings[0].initialIndex, 0) << "the brand holding the selected model";
    EXPECT_EQ(openings[0].selectedCategoryId, "11");
    // Model 11 still belongs to brand 0, yet the sheet opens on 1: the brand of the last action
    // outranks the brand of the selected model.
    EXPECT_EQ(openings[1].initialIndex, 1);
    EXPECT_EQ(openings[2].initialIndex, 0);
    EXPECT_EQ(openings[3].initialIndex, 1);
    // The edit prompt is filled with the current brand name, the deletion question names the
    // model, and the add prompt starts blank.
    EXPECT_EQ(prompts, QStringList({"编辑品牌|华为", "确定要删除子分类“iPhone 15 Pro”吗？", "添加型号|"}));
    // The brand acted on stays the active one after the sheet closes, while the model selection is
    // left alone. The two can therefore belong to different brands at this point.
    EXPECT_EQ(s.selectedBrandName, "华为");
    EXPECT_EQ(s.selectedCategoryId, "11") << "no choice was made";
    // Maintenance writes go out as POST, so their absence shows that cancelling stops each action
    // before the server is changed.
    for (const TestBackend::Request &request : backend.requests())
        EXPECT_NE(request.method, "POST") << request.path;
}

TEST_F(EntryCategoryPickerTest, ProductEditOffersTheBrandsOfTheEditedProductsType)
{
    InventoryOperationPage *page = open("/pages/product-edit/product-edit");
    // The first run has no queued answer, so it just records the brands offered while the product
    // type is still unset.
    runTask(EntryCategoryPicker::showCategoryPicker(page));
    // The detail names a new phone after the catalogue was loaded for a used one.
    page->state().editProductType = QStringLiteral("new");
    runTask(EntryCategoryPicker::showCategoryPicker(page));
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[0].groupNames, QStringList({"苹果", "华为"}));
    // The same page now offers the other part of the same catalogue, so the filter must follow the
    // type at each opening and not the type at the time of loading.
    EXPECT_EQ(openings[1].groupNames, QStringList({"新机苹果"}));
    // Opening the picker must not write a type back, or the next opening would show the wrong
    // brands.
    EXPECT_EQ(page->state().editProductType, "new");
}

// Runs the same choice on two routes that differ in one point: editing a product keeps the typed
// device number, whereas choosing another model during stock-in clears it.
TEST_F(EntryCategoryPickerTest, AChoiceSelectsTheModelWithoutMovingToAnotherStep)
{
    struct Case {
        const char *path;
        const char *type;
        bool keepsTypedValues;
    };
    for (const Case &c : {Case{"/pages/product-edit/product-edit", "", true},
                          Case{"/pages/inventory-entry/inventory-entry", "used", false}}) {
        InventoryOperationPage *page = open(c.path, {{"type", QString::fromUtf8(c.type)}});
        InventoryOperationState &s = page->state();
        // The picker loads nothing while a load is running, so the page's own load has to finish
        // first. The step is read after this wait for the same reason: the comparison needs a
        // settled page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.categoriesLoading; }, 20000));
        const int step = s.entryStep;
        // Starting from model 11 makes the answer, model 21, a real change of model and not a
        // repeat of the current one.
        s.selectedCategoryId = QStringLiteral("11");
        s.imei->setText(QStringLiteral("356789012345678"));
        // An empty action marks a choice; a filled one would send the picker to a maintenance
        // dialog.
        answers = {{QString(), group("2", "华为"), jsonObj(R"({"id":21,"name":"Mate 60"})")}};
        runTask(EntryCategoryPicker::showCategoryPicker(page));
        EXPECT_EQ(s.selectedCategoryId, "21") << c.path;
        EXPECT_EQ(s.selectedCategoryName, "Mate 60") << c.path;
        EXPECT_EQ(s.selectedBrandId, "2") << c.path;
        EXPECT_EQ(s.entryStep, step) << c.path;
        // The field should be empty exactly when the route does not keep typed values, so one
        // comparison covers both routes.
        EXPECT_EQ(s.imei->text().isEmpty(), !c.keepsTypedValues) << c.path;
    }
}

TEST_F(EntryCategoryPickerTest, WithoutGroupsTheFlatListStandsIn)
{
    QStringList titles;
    // The first hook answers nothing. The second stands in for the flat list and takes the first
    // option, which requires a non-empty list.
    EntrySupplierPicker::setForTesting(
        [](InventoryOperationPage &) -> QCoro::Task<std::optional<json::object>> { co_return std::nullopt; },
        [&titles](InventoryOperationPage &, json::array options, QString, QString title)
            -> QCoro::Task<std::optional<json::object>> {
            titles << title;
            co_return options.front().as_object();
        });
    InventoryOperationPage *page = open("/pages/product-edit/product-edit");
    InventoryOperationState &s = page->state();
    s.categoriesLoading = true; // nothing is loaded for the picker while a load runs
    runTask(EntryCategoryPicker::showCategoryPicker(page));
    EXPECT_EQ(s.inlineMessage, "选择分类数据为空，请稍后再试");
    EXPECT_TRUE(titles.isEmpty());

    // An option no group holds brings its brand from its parent fields.
    s.categoryOptions = parseJson(std::string_view(
        R"([{"id": "41", "name": "Find X7", "parent_id": "4", "parent_name": "OPPO", "parent_for_new_phone": 0}])"))->as_array();
    runTask(EntryCategoryPicker::showCategoryPicker(page));
    EXPECT_EQ(titles, QStringList({"选择分类"}));
    // The flat list replaces the sheet completely; the recording sheet was not called in either
    // run.
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(s.selectedCategoryId, "41");
    EXPECT_EQ(s.selectedBrandId, "4");
    EXPECT_EQ(s.selectedBrandName, "OPPO");
}

TEST_F(EntryCategoryPickerTest, TheSheetSelectsBrandsInsideItselfAndAnswersChoicesAndEdits)
{
    EntryCategoryPicker::resetForTesting();
    InventoryOperationPage *page = open("/pages/product-edit/product-edit");
    page->setGeometry(window->rect());
    page->show();
    json::array groups;
    groups.push_back(group("1", "苹果", R"([{"id":11,"name":"iPhone 15"},{"id":12,"name":"iPhone 15 Pro"}])"));
    groups.push_back(group("2", "华为", R"([{"id":21,"name":"Mate 60"}])"));
    json::object root = group("\"category-root\"", "手机分类", R"([{"id":51,"name":"杂牌机"}])");
    // The virtual root is shown as a brand but can't be edited, which matters for the button count
    // in edit mode below.
    root["virtual_group"] = true;
    groups.push_back(root);
    // Two layers of optional: the outer one is empty while the sheet is still open, the inner one
    // is empty when it was closed without an answer. The shared pointer keeps the slot alive for
    // the detached coroutine.
    auto answer = std::make_shared<std::optional<std::optional<EntryCategoryPickerAnswer>>>();
    const auto openSheet = [&] {
        answer->reset();
        // Everything is passed as a parameter and nothing is captured. Parameters live in the
        // coroutine frame, whereas captures would die with the temporary lambda at the end of this
        // statement, before the sheet answers.
        startDetached([](InventoryOperationPage *p, json::array list,
                         std::shared_ptr<std::optional<std::optional<EntryCategoryPickerAnswer>>> out) -> QCoro::Task<void> {
            std::optional<EntryCategoryPickerAnswer> got = co_await EntryCategoryPicker::showSheet(*p, list, 0,
                                                                                                   QStringLiteral("12"));
            *out = std::move(got);
        }(page, groups, answer));
    };
    // findChildren also returns hidden buttons, so the visibility check is needed for the counts
    // and indexes below to mean what is on screen.
    const auto visible = [&](const char *name) {
        QList<QAbstractButton *> shown;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
            if (b->isVisible())
                shown << b;
        return shown;
    };
    // Waits for an exact number of visible buttons, for up to 20 seconds, since the sheet is
    // filled through the event loop. Indexing into visible() is valid only after such a wait has
    // succeeded.
    const auto settle = [&](const char *name, qsizetype count) {
        return QTest::qWaitFor([&] { return visible(name).size() == count; }, 20000);
    };

    openSheet();
    ASSERT_TRUE(settle("entryCategoryPickerBrand", 3));
    ASSERT_TRUE(settle("entryCategoryPickerModel", 2));
    QWidget *sheet = waitFor<QWidget>(QStringLiteral("entryCategoryPickerSheet"));
    ASSERT_NE(sheet, nullptr);
    // Sheet and window have different coordinate systems, so both bottom edges are mapped to the
    // screen. Waiting for a gap of at most one pixel lets the sheet come to rest before its height
    // is measured.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::abs(window->mapToGlobal(QPoint(0, window->height())).y()
                        - sheet->mapToGlobal(QPoint(0, sheet->height())).y()) <= 1;
    }, 20000)) << "settled at the bottom";
    // The sheet takes 82 percent of the window height: in a window 800 high that is 656, with 3
    // pixels allowed for rounding.
    EXPECT_NEAR(sheet->height(), window->height() * 0.82, 3);
    EXPECT_TRUE(visible("entryCategoryPickerBrand")[0]->property("selected").toBool());
    EXPECT_TRUE(visible("entryCategoryPickerModel")[1]->property("chosen").toBool()) << "the selected model";
    EXPECT_NE(waitFor<QWidget>(QStringLiteral("entryCategoryPickerCheck")), nullptr);
    test_shots::keep(sheet->window(), QStringLiteral("entry-category-picker-zh"));

    // Another brand is selected inside the sheet; its model answers as the choice.
    visible("entryCategoryPickerBrand")[1]->click();
    // The number of models drops from two to one once the second brand is shown, which proves the
    // list was rebuilt without closing the sheet.
    ASSERT_TRUE(settle("entryCategoryPickerModel", 1));
    EXPECT_TRUE(visible("entryCategoryPickerBrand")[1]->property("selected").toBool());
    visible("entryCategoryPickerModel")[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 20000));
    ASSERT_TRUE(answer->value().has_value());
    EXPECT_TRUE(answer->value()->action.isEmpty());
    EXPECT_EQ(valueText(answer->value()->group.at("id")), "2");
    EXPECT_EQ(valueText(answer->value()->category.at("id")), "21");

    // Edit mode: the pair on every real brand and every model, a press on a model chooses nothing, the pair
    // answers with the brand and the model.
    openSheet();
    ASSERT_TRUE(settle("entryCategoryPickerModel", 2));
    EXPECT_EQ(visible("entryCategoryPickerBrand")[0]->property("selected").toBool(), true) << "edit state starts afresh";
    visible("entryCategoryPickerEditToggle")[0]->click();
    // Four pairs: two real brands plus the two models of the selected brand. The virtual root gets
    // none, otherwise there would be five.
    ASSERT_TRUE(settle("entryCategoryPickerEdit", 4));
    EXPECT_EQ(visible("entryCategoryPickerEditToggle")[0]->text(), "完成");
    visible("entryCategoryPickerModel")[0]->click();
    // Pending events are run first; without this the check for a missing answer could pass simply
    // because the answer had not arrived yet.
    settleEvents();
    EXPECT_FALSE(answer->has_value());
    // The search starts at the first model's button, so the delete button found belongs to model
    // 11 and not to a brand or to the other model.
    visible("entryCategoryPickerModel")[0]->findChildren<QToolButton *>(QStringLiteral("entryCategoryPickerDelete"))[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 20000));
    ASSERT_TRUE(answer->value().has_value());
    EXPECT_EQ(answer->value()->action, "deleteSub");
    EXPECT_EQ(valueText(answer->value()->group.at("id")), "1");
    EXPECT_EQ(valueText(answer->value()->category.at("id")), "11");

    // The add rows, and the close icon answering nothing.
    openSheet();
    ASSERT_TRUE(settle("entryCategoryPickerAddModel", 1));
    visible("entryCategoryPickerAddModel")[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 20000));
    EXPECT_EQ(answer->value()->action, "addSub");
    // Adding a model needs no category, but the answer must name the brand currently shown, here
    // the first one.
    EXPECT_EQ(valueText(answer->value()->group.at("id")), "1");
    openSheet();
    ASSERT_TRUE(settle("entryCategoryPickerClose", 1));
    visible("entryCategoryPickerClose")[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 20000));
    // The outer optional is filled, so the sheet did finish; the empty inner one tells the caller
    // that nothing was chosen.
    EXPECT_FALSE(answer->value().has_value());
}

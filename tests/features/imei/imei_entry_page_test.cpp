// Stock-in by IMEI lookup: the value rules of the page, and the page over the sample shop (lookup, category
// creation and submission, attribute values, photos).
#include "features/imei/presentation/imei_entry_page.h"

#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "features/imei/presentation/imei_entry_photo_grid.h"
#include "features/shop/shop_sample_fixture.h"
#include "features/smart_entry/data/smart_entry_suggestion_history.h"
#include "support/test_shots.h"

#include <QDialog>
#include <qcoro/qcorotimer.h>
#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {
namespace imei_entry_page_test {

// Returned by value, because the parsed document is a temporary that ends with the statement.
json::array arrayOf(std::string_view text)
{
    return json::parse(text).as_array();
}

json::object objectOf(std::string_view text)
{
    return json::parse(text).as_object();
}

// Keeps the order of the list, so the tests compare the order of the categories and not just which
// ones are there.
QStringList namesOf(const json::array &list)
{
    QStringList out;
    for (const json::value &value : list)
        out << ImeiEntry::textOf(member(value.as_object(), "name"));
    return out;
}

// The index is the position of the main category in the tree, not its id. A position past the end
// throws and fails the test.
QStringList childNames(const json::array &tree, int index)
{
    QStringList out;
    for (const json::object &child : ImeiEntry::childrenOf(tree.at(std::size_t(index)).as_object()))
        out << ImeiEntry::textOf(member(child, "name"));
    return out;
}

// Hands out `count` picture files each time it is asked.
class FakePicker : public AppImagePicker
{
public:
    // Single picks are counted separately because the page asks for one picture through this call
    // and for several through the other, and a test checks which one it chose.
    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource, AppImagePickerOptions) override
    {
        ++singlePicks;
        co_return AppPickedFile{u"/tmp/one.jpg"_s, u"one.jpg"_s};
    }
    // The limit is recorded but not obeyed: `count` files come back even when fewer were allowed.
    // The page must therefore enforce its own maximum, which the photo test relies on.
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int limit, AppImagePickerOptions) override
    {
        lastLimit = limit;
        QList<AppPickedFile> out;
        // The number in the file name is what the upload stubs build their address from, so it
        // also shows the order of the uploads.
        for (int i = 0; i < count; ++i)
            out << AppPickedFile{u"/tmp/p%1.jpg"_s.arg(i), u"p%1.jpg"_s.arg(i)};
        co_return out;
    }
    int count = 3;
    // The limit passed by the latest multiple pick, which tells how many free places the page saw
    // at that moment.
    int lastLimit = 0;
    int singlePicks = 0;
};

// Opens the page over the sample shop with short timings and replaceable services. Tests look an
// identifier up, change the form through the page's calls and compare its state and the bodies
// sent to the backend.
class Fixture : public SampleShopWidgetFixture
{
protected:
    static void keepShot(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }
    ImeiEntryPage *openPage(ImeiEntryServices services = {})
    {
        // Unless the test brings its own scanner, a scan ends at once without a result, as if the
        // user had closed it.
        if (!services.scan)
            services.scan = [](QWidget *, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        ImeiEntryTimings timings;
        // The progress steps and the scan delay are cut to a few milliseconds, so the waits below
        // measure the page's work and not its animation.
        timings.progressStepMs = 20;
        timings.progressFinishMs = 20;
        timings.autoScanDelayMs = 10;
        auto *page = new ImeiEntryPage({}, window.get(), std::move(services), timings);
        page->resize(520, 1200);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->isBootstrapped(); }, 20000));
        return page;
    }
    // Waits for the lookup and for the attribute rows loaded after it; tests that read
    // categorySpecs() would otherwise see a half-filled form. The wait checks the flags at once,
    // so it relies on lookup() raising its flag before it first suspends.
    void lookUp(ImeiEntryPage *page, const QString &identifier)
    {
        page->setFieldText(u"identifier"_s, identifier);
        startDetached(page->lookup());
        // The shared brand and model matcher scores every category of the shop's catalogue; under the sanitizers
        // that alone takes seconds.
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->lookingUp() && !page->loadingSpecs(); }, 30000));
    }
    QString lastToast()
    {
        QString text;
        (void)QTest::qWaitFor([&] {
            const auto visible = AppToast::visible();
            text = visible ? visible->text : QString();
            return !text.isEmpty();
        }, 20000);
        // Removes the toast so that a later call cannot take it for the answer to the next action.
        AppToast::dismiss();
        return text;
    }
    static json::object bodyOf(const TestBackend::Request &request) { return json::parse(request.body).as_object(); }
};

} // namespace imei_entry_page_test
} // namespace

using imei_entry_page_test::arrayOf;
using imei_entry_page_test::childNames;
using imei_entry_page_test::namesOf;
using imei_entry_page_test::objectOf;
using ImeiEntryPageTest = imei_entry_page_test::Fixture;

TEST(ImeiEntryRules, LookupBrandCode)
{
    // Case, dashes and spaces do not count. Eight characters with letters are enough for the Apple
    // code and twelve fit too, but seven are too few and fifteen too many, even with letters.
    // Digits alone give the common code, as does an empty text.
    const std::pair<QString, QString> cases[] = {
        {u"C02XK1ABJG5H"_s, u"apple_model"_s},   {u"c02-xk1 abjg5h"_s, u"apple_model"_s}, {u"356789012345678"_s, u"common_model"_s},
        {u"ABC1234"_s, u"common_model"_s},       {u"ABCDEFGH12345X7"_s, u"common_model"_s}, {u"12345678"_s, u"common_model"_s},
        {u"ABCDEFGH"_s, u"apple_model"_s},       {u""_s, u"common_model"_s}};
    for (const auto &[identifier, code] : cases)
        EXPECT_EQ(ImeiEntry::lookupBrandCode(identifier), code) << identifier.toStdString();
}

TEST(ImeiEntryRules, TwoLevelTreeAndTypeFilter)
{
    // Flat rows under a main, nested children first, a repeated child once, "0"/"null" parents are mains.
    const json::array flat = arrayOf(R"([
        {"id": 10, "name": "华为", "children": [{"id": 11, "name": "Mate 50"}]},
        {"id": 11, "name": "Mate 50", "parent_id": 10},
        {"id": 12, "name": "P60", "parent_id": "10"},
        {"id": 20, "name": "小米", "parent_id": "0"},
        {"id": 21, "name": "小米 13", "parentId": 20},
        {"id": 30, "name": "OPPO", "parent_id": "null"},
        {"id": 99, "name": "第三层", "parent_id": 12}])");
    const json::array tree = ImeiEntry::normalizeCategoryTree(flat);
    // OPPO's parent is the text "null" and 小米's is "0", and both count as none. Row 99 hangs under
    // P60, which is itself a child, so it appears nowhere: the tree stops at two levels.
    EXPECT_EQ(namesOf(tree), (QStringList{u"华为"_s, u"小米"_s, u"OPPO"_s}));
    // Mate 50 comes nested and again as a flat row but is listed once. P60 names its parent as the
    // text "10" and still finds the numeric id 10.
    EXPECT_EQ(childNames(tree, 0), (QStringList{u"Mate 50"_s, u"P60"_s}));
    // The children are stored under both keys, so code that reads either one sees the same list.
    EXPECT_EQ(tree.at(0).as_object().at("subCategories"), tree.at(0).as_object().at("children"));

    const json::array shop = arrayOf(R"([
        {"id": 1, "name": "手机配件", "children": [{"id": 2, "name": "壳"}]},
        {"id": 3, "name": "苹果", "for_new_phone": "1", "children": [{"id": 4, "name": "iPhone 15"},
            {"id": 5, "name": "iPhone 12", "for_new_phone": 0}]},
        {"id": 6, "name": "华为", "is_accessory": true, "children": [{"id": 7, "name": "Mate 50", "for_new_phone": 1},
            {"id": 8, "name": "P60"}]},
        {"id": 9, "name": "小米", "children": [{"id": 13, "name": "小米 13"}]},
        {"id": 14, "name": "荣耀", "for_new_phone": 1}])");
    // For used phones a child flagged as new is left out, and a child without a flag takes its
    // main's. iPhone 15 inherits "1" and goes, while iPhone 12 has its own 0 and stays. 荣耀 has the
    // flag and no children, so it goes as a whole.
    const json::array used = ImeiEntry::processCategoriesForProductType(shop, u"used"_s);
    EXPECT_EQ(namesOf(used), (QStringList{u"苹果"_s, u"华为"_s, u"小米"_s})) << "a boolean is_accessory marks nothing";
    EXPECT_EQ(childNames(used, 0), QStringList{u"iPhone 12"_s}) << "the main's new-phone flag closes an unflagged child";
    EXPECT_EQ(childNames(used, 1), QStringList{u"P60"_s});

    const json::array fresh = ImeiEntry::processCategoriesForProductType(shop, u"new"_s);
    // As soon as some rows are tagged for new phones, an untagged main without tagged children,
    // such as 小米, is dropped.
    EXPECT_EQ(namesOf(fresh), (QStringList{u"苹果"_s, u"华为"_s, u"荣耀"_s})) << "a tagged main stays without children";
    // A tagged main brings all its children for new phones, even iPhone 12 with its own 0. An
    // untagged main such as 华为 brings just the children that are tagged themselves.
    EXPECT_EQ(childNames(fresh, 0), (QStringList{u"iPhone 15"_s, u"iPhone 12"_s}));
    EXPECT_EQ(childNames(fresh, 1), QStringList{u"Mate 50"_s});
    EXPECT_TRUE(childNames(fresh, 2).isEmpty());

    const json::array untagged = arrayOf(R"([{"id": 1, "name": "小米", "children": [{"id": 2, "name": "小米 13"}]},
        {"id": 3, "name": "维修工具", "children": [{"id": 4, "name": "螺丝刀"}]}, {"id": 5, "name": "空"}])");
    // With no tag in the whole shop the new-phone list cannot filter by tags and would be empty,
    // so ordinary mains are offered. The repair tools and the main without children are still left
    // out.
    EXPECT_EQ(namesOf(ImeiEntry::processCategoriesForProductType(untagged, u"new"_s)), QStringList{u"小米"_s});
}

TEST(ImeiEntryRules, OptionsAndBestMatch)
{
    // Commas of both widths, the slash and the bar all separate options, and the spaces around
    // each are trimmed.
    EXPECT_EQ(ImeiEntry::specOptions(objectOf(R"({"options": "黑色, 白色，蓝色/金色|银色"})")),
              (QStringList{u"黑色"_s, u"白色"_s, u"蓝色"_s, u"金色"_s, u"银色"_s}));
    EXPECT_TRUE(ImeiEntry::specOptions(objectOf(R"({"options": "  "})")).isEmpty());
    EXPECT_TRUE(ImeiEntry::specOptions(objectOf(R"({"options": 5, "values": ["x"]})")).isEmpty()) << "the first present key decides";
    // In a list the blank entries are dropped and a number becomes text, so " a ", "" and 3 give
    // "a" and "3".
    EXPECT_EQ(ImeiEntry::specOptions(objectOf(R"({"choices": [" a ", "", 3]})")), (QStringList{u"a"_s, u"3"_s}));

    // Two options contain 蓝, so the partial match shows that the first in the list wins. Case and
    // doubled spaces are ignored for "deep  purple", and a colour without a match comes back as it
    // was given.
    const json::object color = objectOf(R"({"name": "颜色", "options": ["Deep Purple", "远峰蓝", "远峰蓝色"]})");
    // The plain 256 fits two options, and the brand decides: 华为 takes the one with RAM, 8G+256G,
    // while Apple takes 256G. For Apple the RAM part of "6GB+256GB" is ignored. A blank value
    // gives an empty result.
    const json::object storage = objectOf(R"({"name": "内存", "options": ["8G+256G", "256G", "512G"]})");
    const struct {
        const json::object *row;
        QString value, brand, model, expected;
    } cases[] = {
        {&color, u"deep  purple"_s, {}, {}, u"Deep Purple"_s},
        {&color, u"蓝"_s, {}, {}, u"远峰蓝"_s},
        {&color, u"绿色"_s, {}, {}, u"绿色"_s},
        {&storage, u"256"_s, u"华为"_s, u"Mate 50"_s, u"8G+256G"_s},
        {&storage, u"256"_s, u"Apple"_s, u"iPhone 13"_s, u"256G"_s},
        {&storage, u"6GB+256GB"_s, u"Apple"_s, u"iPhone 13"_s, u"256G"_s},
        {&storage, u" "_s, {}, {}, u""_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImeiEntry::bestOptionMatch(*c.row, c.value, c.brand, c.model), c.expected) << c.value.toStdString();
}

TEST(ImeiEntryRules, RowsShownAndWhatASubmissionSends)
{
    // Rows may name themselves with spec_id and spec_name or with id and name. They come out in
    // one form and in the order given, with a placeholder built from the name.
    const json::array rows = ImeiEntry::mapCategorySpecs(
        {objectOf(R"({"spec_id": 5, "spec_name": "屏幕尺寸"})"), objectOf(R"({"id": 1, "name": "电池健康"})"),
         objectOf(R"({"id": 2, "name": "颜色", "is_required": 1})"), objectOf(R"({"id": 3, "name": "品牌"})"),
         objectOf(R"({"id": 4, "name": ""})"), objectOf(R"({"id": 6, "name": "成色"})"), objectOf(R"({"id": 7, "name": "内存"})")},
        u"50"_s, u"40"_s);
    ASSERT_EQ(rows.size(), 6u) << "a row without a name is dropped";
    const json::object &first = rows.at(0).as_object();
    EXPECT_EQ(valueText(first.at("id")), u"5"_s);
    EXPECT_EQ(valueText(first.at("placeholder")), u"请输入屏幕尺寸"_s);
    EXPECT_TRUE(first.at("isSharedSpec").as_bool());
    // Index 2 is the colour row. The flag stays the number 1 and does not become a boolean, so a
    // reader of "required" must accept both kinds.
    EXPECT_EQ(rows.at(2).as_object().at("required"), json::value(1)) << "is_required kept as sent";

    QStringList shown;
    for (const json::object &row : ImeiEntry::displayCategorySpecs(rows))
        shown << ImeiEntry::textOf(member(row, "name"));
    // Display has its own order: colour, storage, battery and condition first, then the others.
    // Brand is not shown as an attribute because the form has it elsewhere, so six rows give five.
    EXPECT_EQ(shown, (QStringList{u"颜色"_s, u"内存"_s, u"电池健康"_s, u"成色"_s, u"屏幕尺寸"_s}));

    // The values are keyed by row id. Storage, row 7, is left out on purpose, so its value has to
    // come from the form's storage field, and the condition is just a space, which must count as
    // not filled in.
    const QHash<QString, QString> values = {{u"2"_s, u"远峰蓝色"_s}, {u"1"_s, u"88%"_s}, {u"5"_s, u"6.1"_s}, {u"6"_s, u" "_s}};
    const ImeiEntry::SpecPass pass = ImeiEntry::specPass(rows, values, u"远峰蓝"_s, u"256G"_s, u"划痕"_s);
    EXPECT_EQ(pass.color, u"远峰蓝色"_s) << "the attribute wins over the colour field";
    EXPECT_EQ(pass.storage, u"256G"_s);
    EXPECT_EQ(pass.battery, std::optional(u"88%"_s));
    EXPECT_TRUE(pass.condition.isEmpty());
    // The storage taken from the form field is also written under its attribute name, and the
    // remark is added as 备注. The blank condition and the brand row without a value leave no entry.
    EXPECT_EQ(pass.customSpecs, objectOf(R"({"屏幕尺寸": "6.1", "电池健康": "88%", "颜色": "远峰蓝色", "内存": "256G", "备注": "划痕"})"));
}

TEST_F(ImeiEntryPageTest, SuggestionsMergeCatalogueHistoryAndDefaults)
{
    const json::object custom = objectOf(R"({"id": "9", "name": "Screen  Size"})");
    // An attribute the page has no fixed key for gets "custom" and its name in lower case with
    // runs of spaces reduced to one, so small differences in spelling share one history. The
    // product type in front keeps used and new phones apart.
    EXPECT_EQ(ImeiEntry::suggestionBucketKey(u"used"_s, custom), u"used:custom:screen size"_s);
    EXPECT_EQ(ImeiEntry::suggestionBucketKey(u"new"_s, objectOf(R"({"id": "1", "name": "颜色"})")), u"new:color"_s);
    // Without a name there is nothing to build a key from, and an empty key means no suggestions,
    // as the last check of this test shows.
    EXPECT_TRUE(ImeiEntry::suggestionBucketKey(u"used"_s, objectOf(R"({"id": "2"})")).isEmpty());
    EXPECT_FALSE(ImeiEntry::supportsSuggestions(objectOf(R"({"id": "3", "name": "序列号"})")));

    SmartEntrySuggestionHistory::save(u"used:color"_s, u"black"_s);
    SmartEntrySuggestionHistory::save(u"used:color"_s, u"Black "_s);
    // The two values differ in case and a trailing space and count as one. The later spelling,
    // trimmed, replaces the earlier.
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"used:color"_s), QStringList{u"Black"_s});

    SmartEntrySuggestionHistory::save(u"used:storage"_s, u"8GB+256GB"_s);
    SmartEntrySuggestionHistory::save(u"used:storage"_s, u"8/256G"_s);
    const QStringList android = ImeiEntry::loadSuggestions(u"used:storage"_s, u"storage"_s, u"杂牌"_s, u"X1"_s);
    ASSERT_GE(android.size(), 2);
    // The latest entry is first. For a phone that is not from Apple the stored "8GB+256GB" is
    // shown in the short form "8G+256G".
    EXPECT_EQ(android.mid(0, 2), (QStringList{u"8/256G"_s, u"8G+256G"_s}));
    EXPECT_EQ(android.size(), 12) << "history, then the generic list, cut at 12";
    const QStringList apple = ImeiEntry::loadSuggestions(u"used:storage"_s, u"storage"_s, u"Apple"_s, u"iPhone Z"_s);
    EXPECT_TRUE(apple.contains(u"8GB+256GB"_s)) << "an Apple device without catalogue values keeps the stored form";
    EXPECT_TRUE(ImeiEntry::loadSuggestions(u""_s, u"color"_s, {}, {}).isEmpty());
}

TEST_F(ImeiEntryPageTest, LookupSendsTheBrandCodeAndShowsFailures)
{
    ImeiEntryPage *page = openPage();
    page->setFieldText(u"identifier"_s, u"  "_s);
    // Awaited directly and not through lookUp(), because a blank identifier ends the call early
    // with a toast and sends nothing.
    runTask(page->lookup());
    EXPECT_EQ(lastToast(), u"请输入 IMEI 或序列号"_s);
    EXPECT_EQ(backend.countTo("/api/imei-entry-lookup.php"), 0);

    lookUp(page, u"C02XK1ABJG5H"_s);
    lookUp(page, u"356789012345678"_s);
    const auto sent = backend.requestsTo("/api/imei-entry-lookup.php");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(bodyOf(sent[0]).at("brand_code"), "apple_model");
    EXPECT_EQ(bodyOf(sent[1]).at("brand_code"), "common_model");
    EXPECT_EQ(bodyOf(sent[1]).at("identifier"), "356789012345678");

    // Leaves the form left by the successful lookup; hasRecognized() could otherwise still be true
    // from before and say nothing about the failure.
    page->resetRecognize();
    backend.on("POST", "/api/imei-entry-lookup.php", TestBackend::json("{}"));
    lookUp(page, u"123"_s);
    EXPECT_FALSE(page->hasRecognized());
    // A reply that states neither success nor a reason gives the plain failure text. Further down,
    // the backend's message is added to it after a colon.
    EXPECT_EQ(page->lookupError(), u"识别失败"_s);
    EXPECT_FALSE(page->showsRecognizeProgress());
    keepShot(page, u"imei_entry_lookup_zh"_s);
    setEnglish(true);
    settleEvents();
    keepShot(page, u"imei_entry_lookup_en"_s);
    setEnglish(false);
    backend.on("POST", "/api/imei-entry-lookup.php", TestBackend::json(R"({"success": false, "message": "查询次数已用完"})"));
    lookUp(page, u"123"_s);
    EXPECT_EQ(page->lookupError(), u"识别失败：查询次数已用完"_s);
}

TEST_F(ImeiEntryPageTest, AnEmptyPrefillStillOpensTheForm)
{
    // A success without any data. The user can still fill everything in by hand, so the form opens
    // all the same.
    backend.on("POST", "/api/imei-entry-lookup.php", TestBackend::json(R"({"success": true, "prefill": {}})"));
    ImeiEntryPage *page = openPage();
    lookUp(page, u" ABCD1234EF "_s);
    EXPECT_EQ(lastToast(), u"识别成功"_s);
    EXPECT_TRUE(page->hasRecognized());
    EXPECT_EQ(page->categoryDisplayText(), u"识别后自动匹配，点此选择"_s);
    EXPECT_EQ(page->categoryHint(), u"待选择"_s);
    // The IMEI field takes the identifier trimmed, while the lookup field keeps it as typed, which
    // the check after the reset confirms.
    EXPECT_EQ(page->fieldText(u"imei"_s), u"ABCD1234EF"_s);
    // Without brand and model nothing is sent.
    page->setFieldText(u"cost"_s, u"100"_s);
    // The cost is already filled in, so the refusal can come just from the brand and model.
    runTask(page->submit());
    EXPECT_EQ(lastToast(), u"请填写品牌或型号"_s);
    page->resetRecognize();
    EXPECT_FALSE(page->hasRecognized());
    EXPECT_EQ(page->fieldText(u"identifier"_s), u" ABCD1234EF "_s);
    EXPECT_TRUE(page->fieldText(u"imei"_s).isEmpty());
}

TEST_F(ImeiEntryPageTest, TheSystemBackActionLeavesTheFormLikeTheArrow)
{
    backend.on("POST", "/api/imei-entry-lookup.php", TestBackend::json(R"({"success": true, "prefill": {}})"));
    ImeiEntryPage *page = openPage();
    // The two keys go to the field being typed in and must travel up to the page; the mouse button
    // is pressed on the page itself.
    const std::function<void(QWidget *)> backs[] = {
        [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_Escape); },
        [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_Back); },
        [page](QWidget *) { QTest::mousePress(page, Qt::BackButton, {}, QPoint(10, 300)); },
    };
    int which = 0;
    for (const auto &back : backs) {
        // Each back action leaves the form, so every round needs a new lookup to have a form to
        // leave.
        lookUp(page, u"ABCD1234EF"_s);
        ASSERT_TRUE(page->hasRecognized()) << which;
        // Typed into a field of the form: the field leaves the key to the page.
        auto *field = page->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        back(field);
        EXPECT_FALSE(page->hasRecognized()) << "back input " << which;
        EXPECT_EQ(page->fieldText(u"identifier"_s), u"ABCD1234EF"_s) << "the lookup face keeps the identifier";
        ++which;
    }
}

TEST_F(ImeiEntryPageTest, SubmissionCreatesMissingCategoriesFirst)
{
    backend.on("POST", "/api/imei-entry-lookup.php",
               TestBackend::json(R"({"success": true, "prefill": {"brand": "Nothing", "model": "Phone 2a", "imei": "860000000000001"}})"));
    // Counts the calls to tell the main category from the model, since the main must exist before
    // the model can name it as parent. The two replies put the id in different places, inside data
    // and at the top level, and both have to be understood.
    int created = 0;
    backend.on("POST", "/api/add-category.php", [&created](const TestBackend::Request &) {
        ++created;
        return TestBackend::json(created == 1 ? R"({"success": true, "data": {"id": 700, "name": "Nothing"}})"
                                              : R"({"success": true, "id": 701})");
    });
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success": true, "data": {"id": 9}})"));
    ImeiEntryPage *page = openPage();
    lookUp(page, u"860000000000001"_s);
    ASSERT_TRUE(page->hasRecognized());
    EXPECT_EQ(page->categoryHint(), u"将新建分类"_s);

    // A cost of zero counts as not filled in. The category count further down covers the whole
    // test, so its 2 also shows that this refused attempt created none.
    page->setFieldText(u"cost"_s, u"0"_s);
    runTask(page->submit());
    EXPECT_EQ(lastToast(), u"请填写成本价"_s);
    EXPECT_EQ(backend.countTo("/api/add-inventory.php"), 0);

    bool stocked = false;
    // Connected before the submission that succeeds; a signal sent earlier than the connection
    // would be lost.
    QObject::connect(page, &ImeiEntryPage::stockedIn, [&stocked] { stocked = true; });
    page->setFieldText(u"cost"_s, u"1200"_s);
    page->setFieldText(u"retail"_s, u"1500.5"_s);
    runTask(page->submit());
    EXPECT_EQ(lastToast(), u"入库成功"_s);
    EXPECT_TRUE(stocked);
    const auto categories = backend.requestsTo("/api/add-category.php");
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_FALSE(bodyOf(categories[0]).contains("parent_id"));
    EXPECT_EQ(bodyOf(categories[0]).at("name"), "Nothing");
    // The main category has no parent and gets no parent_id key at all. The model carries the id
    // from the first reply, as the text "700" although it came as a number.
    EXPECT_EQ(bodyOf(categories[1]).at("parent_id"), "700");
    EXPECT_EQ(bodyOf(categories[1]).at("for_new_phone"), false);
    const json::object body = bodyOf(backend.requestsTo("/api/add-inventory.php").at(0));
    // The product goes under the model, 701, and not under the main category, 700.
    EXPECT_EQ(body.at("category_id"), json::value(701));
    EXPECT_EQ(body.at("quantity"), json::value(1));
    // A price left blank is sent as null, so it cannot be taken for a price of zero. No photos are
    // sent as an empty list.
    EXPECT_TRUE(body.at("wholesale_price").is_null());
    EXPECT_EQ(body.at("retail_price").to_number<double>(), 1500.5);
    EXPECT_EQ(body.at("cost_price").to_number<double>(), 1200);
    EXPECT_EQ(body.at("imei"), "860000000000001");
    EXPECT_EQ(body.at("photos"), json::array());
    // All three flags must be set, so that each page showing stock loads again when it is next
    // opened.
    for (const QLatin1StringView flag : {StorageKeys::needRefreshInventory, StorageKeys::needRefreshHome, StorageKeys::needRefreshProducts})
        EXPECT_EQ(AppStorage::getBool(flag), std::optional(true)) << flag.data();
    EXPECT_EQ(page->categoryHint(), u"已有分类"_s);
}

TEST_F(ImeiEntryPageTest, AMatchedAppleSerialFillsItsAttributesAndSubmits)
{
    auto picker = std::make_shared<imei_entry_page_test::FakePicker>();
    ImeiEntryServices services;
    services.picker = picker;
    services.upload = [](AppPickedImage picked) -> QCoro::Task<AppImageUploadResult> {
        // Takes the digit after "/tmp/p" and adds one: "/tmp/p0.jpg" becomes "products/p01.png".
        // The address depends on the file alone, so the list of addresses shows the order of the
        // picks.
        const QString url = u"products/p0%1.png"_s.arg(picked.file.path.mid(6, 1).toInt() + 1);
        co_return AppImageUploadResult(200, json::object{{"success", true}, {"data", {{"url", toJsonString(url)}}}});
    };
    ImeiEntryPage *page = openPage(std::move(services));
    lookUp(page, u"C02XK1ABJG5H"_s);
    ASSERT_TRUE(page->hasRecognized());
    EXPECT_EQ(page->categoryHint(), u"已有分类"_s);
    EXPECT_EQ(page->fieldText(u"imei"_s), u"C02XK1ABJG5H"_s) << "no IMEI in the reply: the serial goes in";
    EXPECT_EQ(page->fieldText(u"storage"_s), u"256GB"_s) << "an Apple RAM+ROM keeps the storage";
    QString colorId;
    QString storageId;
    // The row ids belong to the sample shop, so they are found by name. An empty colour id would
    // make the calls below meaningless, hence the ASSERT after the loop.
    for (const json::value &row : page->categorySpecs()) {
        const QString name = ImeiEntry::textOf(member(row.as_object(), "name"));
        if (name == u"颜色"_s)
            colorId = ImeiEntry::textOf(member(row.as_object(), "id"));
        if (name == u"内存"_s)
            storageId = ImeiEntry::textOf(member(row.as_object(), "id"));
    }
    ASSERT_FALSE(colorId.isEmpty());
    // The form field keeps "256GB" while the attribute row takes "256G", the spelling among its
    // options. The submission below sends the latter.
    EXPECT_EQ(page->specValues().value(storageId), u"256G"_s) << "the storage takes its option";

    // The chips of the colour row, then a typed value mirrored into the colour field.
    page->openSpecSuggestions(colorId);
    EXPECT_EQ(page->suggestionSpecId(), colorId);
    EXPECT_FALSE(page->visibleSuggestions().isEmpty());
    page->onSpecValueChanged(colorId, u"远峰蓝色"_s);
    EXPECT_EQ(page->fieldText(u"color"_s), u"远峰蓝色"_s);
    EXPECT_LE(page->visibleSuggestions().size(), 12);
    runTask(page->pickImages());
    EXPECT_EQ(page->imageUrls(), (QStringList{u"products/p01.png"_s, u"products/p02.png"_s, u"products/p03.png"_s}));
    // Pictures load after the addresses are set, and a shot taken earlier would show empty tiles.
    test_shots::waitForPictures(page);
    keepShot(page, u"imei_entry_chips_zh"_s);
    page->clearSuggestions();
    EXPECT_TRUE(page->visibleSuggestions().isEmpty());
    keepShot(page, u"imei_entry_form_zh"_s);
    setEnglish(true);
    settleEvents();
    keepShot(page, u"imei_entry_form_en"_s);
    setEnglish(false);

    page->setFieldText(u"cost"_s, u"3000"_s);
    runTask(page->submit());
    EXPECT_EQ(lastToast(), u"入库成功"_s);
    const json::object body = bodyOf(backend.requestsTo("/api/add-inventory.php").at(0));
    EXPECT_EQ(body.at("color"), "远峰蓝色");
    EXPECT_EQ(body.at("custom_specs").as_object().at("颜色"), "远峰蓝色");
    EXPECT_EQ(body.at("storage"), "256G");
    // The first photo in the grid is marked as the main one and the following ones are not, so the
    // order in the grid matters to the backend.
    EXPECT_EQ(body.at("photos").as_array().at(0), json::parse(R"({"url": "products/p01.png", "isMain": true})"));
    EXPECT_EQ(body.at("photos").as_array().at(1).at("isMain"), false);
    EXPECT_EQ(body.at("product_type"), "used");
    // The lookup matched an existing category, so nothing had to be created.
    EXPECT_EQ(backend.countTo("/api/add-category.php"), 0);
}

TEST_F(ImeiEntryPageTest, PhotosUploadInOrderAndNeverPassSix)
{
    auto picker = std::make_shared<imei_entry_page_test::FakePicker>();
    int uploads = 0;
    ImeiEntryServices services;
    services.picker = picker;
    // The grid shows the uploaded photos: they live on the test backend, never on a host outside this machine.
    const QString photos = backend.baseUrl();
    services.upload = [&uploads, photos](AppPickedImage picked) -> QCoro::Task<AppImageUploadResult> {
        ++uploads;
        // The delay keeps uploads under way long enough for the second pick to start before the
        // first has filled the grid.
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (picked.file.path.endsWith(u"fail.jpg"_s))
            co_return AppImageUploadResult(200, json::object{{"success", false}});
        co_return AppImageUploadResult(200, json::object{{"success", true}, {"data", {{"url", toJsonString(photos + picked.file.path)}}}});
    };
    ImeiEntryPage *page = openPage(std::move(services));
    picker->count = 4;
    // Two picks started together: the second one sees an empty grid, yet the grid stops at six.
    startDetached(page->pickImages());
    startDetached(page->pickImages());
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->imageUrls().size() == 6; }, 20000));
    // Reaching six is not enough: a seventh photo could follow. Pending events are run first and
    // the size is then compared again.
    settleEvents();
    EXPECT_EQ(page->imageUrls().size(), 6);
    // The later of the two picks still saw an empty grid and asked for six.
    EXPECT_EQ(picker->lastLimit, 6);
    runTask(page->pickImages());
    EXPECT_EQ(lastToast(), u"最多上传 6 张图片"_s);

    page->removeImage(0);
    const QStringList before = page->imageUrls();
    page->moveImageToTarget(before.at(0), before.at(3));
    // The dragged photo takes the place of its target at index 3, the ones between move up by one,
    // and the last stays.
    EXPECT_EQ(page->imageUrls(), (QStringList{before[1], before[2], before[3], before[0], before[4]}));
    // With five photos one more is picked alone.
    runTask(page->pickImages());
    // The picks made with more room went through the multiple call, so the count is exactly 1.
    EXPECT_EQ(picker->singlePicks, 1);
    EXPECT_EQ(page->imageUrls().size(), 6);
}

TEST_F(ImeiEntryPageTest, TheGridReordersUnderTheDraggedCorner)
{
    QStringList moves;
    ImeiEntryPhotoGridHooks hooks;
    hooks.move = [&moves](const QString &dragged, const QString &target) { moves << dragged + u"->"_s + target; };
    ImeiEntryPhotoGrid grid(std::move(hooks));
    grid.resize(320, 300);
    grid.setImages({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    const PhotoGridLayout layout = grid.layoutRecord();
    // Three tiles of 100 and two gaps of 10 fill the width of 320. Four photos and the add tile
    // are five, hence two rows and a height of 100 + 10 + 100 = 210.
    EXPECT_EQ(layout.tileWidth, 100);
    EXPECT_EQ(layout.rowCount, 2);
    EXPECT_EQ(grid.heightForWidth(320), 210) << "four photos and the add tile fill two rows";
    grid.previewReorder(u"a"_s, QPointF(115, 0)); // past the middle of the first gap
    grid.previewReorder(u"a"_s, QPointF(900, 900)); // beyond the last photo
    grid.previewReorder(u"a"_s, QPointF(0, 0));     // its own slot: nothing
    // The grid only reports the move and leaves its own order alone until setImages() is called.
    // The second preview therefore starts again from "a" in the first slot.
    EXPECT_EQ(moves, (QStringList{u"a->b"_s, u"a->d"_s}));
}

TEST_F(ImeiEntryPageTest, ATileSlidesToItsNewPlace)
{
    ImeiEntryPhotoGrid grid{ImeiEntryPhotoGridHooks{}, window.get()};
    grid.resize(320, 300);
    grid.show();
    grid.setImages({u"a"_s, u"b"_s, u"c"_s});
    // Finds a tile by the address it shows, since its place in the child list says nothing about
    // its place in the grid.
    const auto tileOf = [&grid](const QString &url) {
        for (QWidget *tile : grid.findChildren<QWidget *>(u"imeiEntryImageTile"_s))
            if (tile->property("imageUrl").toString() == url)
                return tile;
        return static_cast<QWidget *>(nullptr);
    };
    QWidget *a = tileOf(u"a"_s);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pos(), QPoint(0, 0)) << "a new tile is placed at once";
    grid.setImages({u"b"_s, u"a"_s, u"c"_s});
    EXPECT_LT(a->pos().x(), 110) << "the move starts from the old place";
    // One tile of 100 and a gap of 10 put the second place at x = 110. The same pointer is used
    // throughout, so the tile must be moved and not built anew.
    EXPECT_TRUE(QTest::qWaitFor([a] { return a->pos() == QPoint(110, 0); }, 20000));

    grid.setSlideDuration(0);
    grid.setImages({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_EQ(a->pos(), QPoint(0, 0)) << "without a slide the tile is placed at once";
}

TEST_F(ImeiEntryPageTest, TypeSwitchAndManualCategory)
{
    ImeiEntryPage *page = openPage();
    lookUp(page, u"356789012345678"_s);
    ASSERT_TRUE(page->hasRecognized());
    EXPECT_EQ(page->fieldText(u"storage"_s), u"8GB+256GB"_s) << "other phones keep RAM and ROM";

    // Forgets the lookup's own attribute requests for a used phone; the last loop of this test
    // must see just those made for a new one.
    backend.clearRequests();
    runTask(page->changeEntryType(u"new"_s));
    QStringList mains;
    for (const json::value &main : page->categories())
        mains << ImeiEntry::textOf(member(main.as_object(), "name"));
    EXPECT_TRUE(mains.contains(u"华为"_s));
    EXPECT_FALSE(mains.contains(u"华为二手"_s));
    // Changing the type swaps the category list, so the match found before no longer holds and its
    // attribute rows have to go with it.
    EXPECT_NE(page->categoryHint(), u"已有分类"_s) << "no Mate 50 among the new phones";
    EXPECT_TRUE(page->categorySpecs().empty());

    // The picker: another main first, then one of its models.
    startDetached(page->showCategoryPicker());
    QDialog *sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = page->findChild<QDialog *>(u"imeiEntryCategoryPicker"_s)) && sheet->isVisible(); }, 20000));
    auto *mainsList = sheet->findChild<QListWidget *>(u"imeiEntryPickerMains"_s);
    auto *subs = sheet->findChild<QListWidget *>(u"imeiEntryPickerSubs"_s);
    const auto huawei = mainsList->findItems(u"华为"_s, Qt::MatchExactly);
    ASSERT_EQ(huawei.size(), 1);
    // A list takes mouse clicks on its viewport, and the item's rectangle is given in the
    // viewport's coordinates. Choosing a main fills the second list, which is read next.
    QTest::mouseClick(mainsList->viewport(), Qt::LeftButton, {}, mainsList->visualItemRect(huawei.first()).center());
    ASSERT_GE(subs->count(), 2);
    EXPECT_EQ(subs->item(0)->text(), u"Mate 60"_s);
    keepShot(sheet, u"imei_entry_picker_zh"_s);
    QTest::mouseClick(subs->viewport(), Qt::LeftButton, {}, subs->visualItemRect(subs->item(0)).center());
    // The hint can change before the attributes have arrived, so both conditions are awaited.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->categoryHint() == u"已有分类"_s && !page->loadingSpecs(); }, 20000));
    EXPECT_EQ(page->categoryDisplayText(), u"华为 > Mate 60"_s);
    // A choice by hand replaces the brand and model the lookup had recognised, so the submission
    // matches the category shown.
    EXPECT_EQ(page->recognizedBrand(), u"华为"_s);
    EXPECT_EQ(page->recognizedModel(), u"Mate 60"_s);
    EXPECT_FALSE(page->categorySpecs().empty());
    for (const TestBackend::Request &request : backend.requestsTo("/api/get-specs.php"))
        EXPECT_EQ(request.query.count("include_parent"), 0u) << "a new phone asks for its own rows only";
}

TEST_F(ImeiEntryPageTest, OnlyTheLastAttributeLoadStartedFillsTheForm)
{
    // Category 8001 answers after 600 ms and 8002 after 50 ms, so the load started first comes
    // back last. Each reply has one row of its own by which the test can tell whose answer filled
    // the form.
    backend.on("GET", "/api/get-specs.php", [](const TestBackend::Request &request) {
        const auto found = request.query.find("category_id");
        const bool slow = found != request.query.end() && found->second == "8001";
        TestBackend::Response response = TestBackend::json(
            slow ? R"({"success": true, "data": [{"id": 1, "name": "旧的"}, {"id": 2, "name": "颜色"}, {"id": 3, "name": "内存"}]})"
                 : R"({"success": true, "data": [{"id": 4, "name": "新的"}, {"id": 5, "name": "颜色"}, {"id": 6, "name": "内存"}]})");
        response.delayMs = slow ? 600 : 50;
        return response;
    });
    ImeiEntryPage *page = openPage();
    const json::object main = objectOf(R"({"id": 800, "name": "测试"})");
    startDetached(page->applyManualCategory(main, objectOf(R"({"id": 8001, "name": "甲"})")));
    // The second choice waits until the first request has reached the backend. Otherwise the first
    // load might not have been out yet, and no late answer would follow.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-specs.php") >= 1; }));
    startDetached(page->applyManualCategory(main, objectOf(R"({"id": 8002, "name": "乙"})")));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->categorySpecs().empty() && !page->loadingSpecs(); }, 30000));
    // The older, slower answer has come meanwhile.
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
    settleEvents();
    QStringList names;
    for (const json::value &row : page->categorySpecs())
        names << ImeiEntry::textOf(member(row.as_object(), "name"));
    EXPECT_TRUE(names.contains(u"新的"_s));
    EXPECT_FALSE(names.contains(u"旧的"_s));
    // The title must belong to the same choice as the rows, the second one.
    EXPECT_EQ(page->categoryDisplayText(), u"测试 > 乙"_s);
}

// The inventory import and export page's rules without its screen: figures, filters, summary, preview data,
// category tree and file names.
#include "core/utils/date_text.h"
#include "desktop/inventory_io/inventory_io_category_tree.h"
#include "desktop/inventory_io/inventory_io_export_preview_data.h"
#include "desktop/inventory_io/inventory_io_rules.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {
namespace inventory_io_rules_test {

// Precondition: the text is valid JSON with an object at its root, because the parse result is
// dereferenced without a check. The object comes back by value, so it outlives the temporary parse
// result.
json::object objectOf(const char *text)
{
    return parseJson(std::string_view(text))->as_object();
}

} // namespace inventory_io_rules_test
} // namespace

using inventory_io_rules_test::objectOf;

TEST(InventoryIoFigures, MoneyAndQuantityTexts)
{
    // Both formatters read the same values and differ in the ¥ put before numbers. Whole amounts
    // drop the decimals and others get two. 11.999999 must give 12 and not 12.00, so a value a
    // hair off a whole number counts as whole. Text that is no number passes through without the
    // sign.
    const struct {
        json::value value;
        const char *money;
        const char *quantity;
    } cases[] = {
        {12, "¥12", "12"},
        {"12.5", "¥12.50", "12.50"},
        {11.999999, "¥12", "12"},
        {3.0, "¥3", "3"},
        {2.5, "¥2.50", "2.50"},
        {"面议", "面议", "面议"},
        {"", "—", "—"},
        {nullptr, "—", "—"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(inventory_io::formatMoney(&c.value), QString::fromUtf8(c.money)) << valueText(c.value).toStdString();
        EXPECT_EQ(inventory_io::formatQuantity(&c.value), QString::fromUtf8(c.quantity)) << valueText(c.value).toStdString();
    }
    // A null pointer stands for an absent value, unlike the JSON null in the table, and gives the
    // same dash.
    EXPECT_EQ(inventory_io::formatMoney(nullptr), "—");
    // The year is padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(dayText(QDate(987, 3, 4)), "0987-03-04");
}

TEST(InventoryIoAccess, OwnersOnlyAndTheStoreId)
{
    // The token is trimmed before the test: spaces around it do no harm, but spaces alone do not
    // sign anyone in.
    EXPECT_TRUE(inventory_io::isSignedIn(QStringLiteral(" tok "), std::nullopt));
    EXPECT_FALSE(inventory_io::isSignedIn(QStringLiteral("  "), std::nullopt));
    // An id of 0 still counts as present. A zero check in place of a presence check would break
    // this case.
    EXPECT_TRUE(inventory_io::isSignedIn(std::nullopt, objectOf(R"({"user_id": 0})")));
    EXPECT_FALSE(inventory_io::isSignedIn(std::nullopt, objectOf(R"({"id": null, "phone": " "})")));
    EXPECT_TRUE(inventory_io::isSignedIn(std::nullopt, objectOf(R"({"phone": "13800000000"})")));

    // The user record is compared trimmed and without regard to case, and it outweighs the role in
    // the second argument, here boss. That role decides when there is no record, as two lines
    // below.
    EXPECT_TRUE(inventory_io::isStaffUser(objectOf(R"({"user_type": " Employee "})"), QStringLiteral("boss")));
    EXPECT_TRUE(inventory_io::isStaffUser(objectOf(R"({"type": "staff"})"), QStringLiteral("boss")));
    EXPECT_TRUE(inventory_io::isStaffUser(std::nullopt, QStringLiteral("staff")));
    EXPECT_FALSE(inventory_io::isStaffUser(objectOf(R"({"user_type": "boss"})"), QStringLiteral("boss")));

    EXPECT_EQ(inventory_io::storeIdOf(QStringLiteral(" 9 "), objectOf(R"({"store_id": 3})")), "9");
    // A blank store_id does not end the search: shop_id is read next, and its number 4 comes back
    // as text.
    EXPECT_EQ(inventory_io::storeIdOf(QString(), objectOf(R"({"store_id": " ", "shop_id": 4})")), "4");
    EXPECT_EQ(inventory_io::storeIdOf(QString(), std::nullopt), "");
}

TEST(InventoryIoFilters, BodyCustomRangeAndCategory)
{
    inventory_io::ExportFilters filters;
    filters.keyword = QStringLiteral("  iPhone ");
    // Fields passed in are merged over the filter's own. Comparing the whole text also fixes the
    // key order: limit keeps its place between q and category_id, while summary_only, though
    // passed first, goes to the end.
    const json::object plain = filters.body(objectOf(R"({"summary_only": 1, "limit": 5})"));
    EXPECT_EQ(toJsonText(plain),
              R"({"status":"in_stock","product_type":"all","sort":"time","time_range":"all","q":"iPhone",)"
              R"("limit":5,"category_id":0,"category_ids":"","summary_only":1})");

    filters.timeRange = QStringLiteral("custom");
    filters.customFrom = QDate(2026, 1, 5);
    EXPECT_TRUE(filters.customRangeIncomplete());
    // A body can be built while the range is still incomplete. The missing end date reads as empty
    // text, so callers have to ask customRangeIncomplete() themselves.
    const json::object custom = filters.body();
    EXPECT_EQ(valueText(custom.at("date_from")), "2026-01-05");
    EXPECT_EQ(valueText(custom.at("date_to")), "");
    filters.customTo = QDate(2026, 2, 1);
    EXPECT_FALSE(filters.customRangeIncomplete());

    // The selection carries its id as text, and the filter stores it as the number 7.
    filters.applyCategorySelection(objectOf(R"({"category_id": "7", "category_ids": "7", "label": "iPhone 15", "path": "苹果"})"));
    EXPECT_EQ(filters.categoryId, 7);
    EXPECT_EQ(filters.categoryLabel, "iPhone 15");
    // An empty selection must reset id, label and path together, otherwise parts of the earlier
    // iPhone 15 choice would linger.
    filters.applyCategorySelection(objectOf(R"({})"));
    EXPECT_EQ(filters.categoryId, 0);
    EXPECT_EQ(filters.categoryLabel, "全部分类");
    EXPECT_EQ(filters.categoryPath, "");

    // The status is still the default in_stock here. For the facets both in_stock and all turn
    // into available, while sold passes through unchanged.
    EXPECT_EQ(filters.facetStatus(), "available");
    filters.status = QStringLiteral("all");
    EXPECT_EQ(filters.facetStatus(), "available");
    filters.status = QStringLiteral("sold");
    EXPECT_EQ(filters.facetStatus(), "sold");
}

TEST(InventoryIoSummary, DisplayTextsOnlyFromASummaryReplyAndOnlyIncludedTotals)
{
    const json::object data = objectOf(R"({"count": "12", "truncated": "true",
        "summary": {"total_quantity": 3.0, "total_retail": "12.5", "total_sale": 9, "total_cost": 7, "includes_sale_price": true},
        "display": {"qty_text": "3 台", "retail_text": "¥12.50", "sale_text": "¥9.00"}})");
    // The same data is read twice, once per source. As a summary reply its ready display texts
    // win, so the sale reads ¥9.00.
    const auto summary = inventory_io::ExportSummary::fromReply(data, inventory_io::ExportSummary::Source::summaryReply);
    EXPECT_TRUE(summary.loaded);
    EXPECT_EQ(summary.count, 12);
    EXPECT_FALSE(summary.truncated);   // only the boolean true counts
    EXPECT_EQ(summary.quantityText, "3 台");
    EXPECT_EQ(summary.saleText, "¥9.00");
    EXPECT_TRUE(summary.showSale);
    EXPECT_FALSE(summary.showCost);   // no includes_cost: the cost stays hidden
    // The reply does hold a total_cost of 7, yet the text stays a dash, so the figure does not
    // show even where showCost is ignored.
    EXPECT_EQ(summary.costText, "—");

    // As an export reply the display block is ignored and the raw totals are formatted instead:
    // 3.0 gives 3 and 9 gives ¥9.
    const auto exported = inventory_io::ExportSummary::fromReply(data, inventory_io::ExportSummary::Source::exportReply);
    EXPECT_EQ(exported.quantityText, "3");
    EXPECT_EQ(exported.saleText, "¥9");

    // A total beyond 64 bits shows the largest whole number, never a negative one.
    const auto huge = inventory_io::ExportSummary::fromReply(objectOf(R"({"summary":{"total_quantity":1e20}})"),
                                                             inventory_io::ExportSummary::Source::exportReply);
    // 1e20 lies above 2^63 - 1, the number expected here. Converting such a double to a 64-bit
    // integer is undefined in C++, so the range has to be checked before the conversion.
    EXPECT_EQ(huge.quantityText, "9223372036854775807");

    // limit wins over export_limit, and 3000 applies when the reply has neither.
    EXPECT_EQ(inventory_io::exportLimitOf(objectOf(R"({"export_limit": 2000})")), 2000);
    EXPECT_EQ(inventory_io::exportLimitOf(objectOf(R"({"limit": 500, "export_limit": 2000})")), 500);
    EXPECT_EQ(inventory_io::exportLimitOf(objectOf(R"({})")), 3000);
}

TEST(InventoryIoPreviewData, ReadsEveryKeyTolerantly)
{
    const ExportPreviewData data(objectOf(R"({"count": "12", "truncated": 1, "columns": ["型号", "IMEI"],
        "rows": [["iPhone", null], "broken", ["a", "b", "c"]], "footer_lines": [],
        "filename": "库存.2026.xlsx", "content_base64": "UEsDBA=="})"));
    EXPECT_EQ(data.count(), 12);
    // The number 1 is not the boolean true, so the data does not count as truncated and no banner
    // appears.
    EXPECT_FALSE(data.truncated());
    EXPECT_TRUE(data.truncationBanner().isEmpty());
    // The reply gives no preview count, so the result matches the three entries in rows, the
    // malformed one included.
    EXPECT_EQ(data.previewCount(), 3);
    EXPECT_TRUE(data.previewNote().isEmpty());
    EXPECT_EQ(data.headers(), QStringList({"型号", "IMEI"}));
    ASSERT_EQ(data.rows().size(), 3);
    EXPECT_EQ(data.rows().at(0), QStringList({"iPhone", ""}));
    // An entry that is not an array stays as an empty row, which keeps the later rows at their
    // positions.
    EXPECT_TRUE(data.rows().at(1).isEmpty());
    EXPECT_EQ(data.footerLines().size(), 2);
    EXPECT_EQ(data.footerLines().at(1), "导出文件由Quindaroz生成，仅供门店内部使用");
    // Just the last suffix is replaced, so the inner .2026 survives in the image name. The title
    // checked below drops it.
    EXPECT_EQ(data.imageFileName(), "库存.2026_表格.png");
    ASSERT_TRUE(data.bytes().has_value());
    EXPECT_EQ(*data.bytes(), QByteArray("PK\x03\x04"));
    EXPECT_EQ(data.title(), "门店 · 库存明细");

    const ExportPreviewData empty(objectOf(R"({"content_base64": "not base64!", "filename": "记账本"})"));
    // Content that is not valid base64 yields no value at all, so callers must test bytes() before
    // dereferencing it.
    EXPECT_FALSE(empty.bytes().has_value());
    EXPECT_EQ(empty.title(), "门店 · 记账本明细");
    EXPECT_EQ(empty.imageFileName(), "记账本_表格.png");
    EXPECT_EQ(ExportPreviewData().fileName(), "inventory_export.xlsx");
    EXPECT_FALSE(ExportPreviewData(objectOf(R"({"content_base64": ""})")).bytes().has_value());
}

TEST(InventoryIoPreviewData, FooterLinesDefaultOnlyWhenTheListIsMissingOrEmpty)
{
    const QString byDefault = QStringLiteral("导出文件由Quindaroz生成，仅供门店内部使用");
    // A null last means the default closing line. A missing key, a wrong type and an empty list
    // bring the two default lines. A list holding nothing but blanks is not empty, so its blanks
    // are dropped and no defaults step in.
    const struct {
        const char *json;
        int lines;
        const char *last;
    } cases[] = {
        {R"({})", 2, nullptr},
        {R"({"footer_lines": "页脚"})", 2, nullptr},
        {R"({"footer_lines": []})", 2, nullptr},
        {R"({"footer_lines": ["", "  ", null]})", 0, nullptr},
        {R"({"footer_lines": ["", "门店自用"]})", 1, "门店自用"},
    };
    for (const auto &c : cases) {
        const QStringList lines = ExportPreviewData(objectOf(c.json)).footerLines();
        // The size is asserted first because last() must not be called on an empty list, which is
        // also why the case with zero lines skips it.
        ASSERT_EQ(lines.size(), c.lines) << c.json;
        if (c.lines > 0) {
            EXPECT_EQ(lines.last(), c.last ? QString::fromUtf8(c.last) : byDefault) << c.json;
        }
    }
}

TEST(InventoryIoPreviewData, TheBannerNamesTheLimitTheExportToastNamed)
{
    const ExportPreviewData data(objectOf(R"({"count": 2000, "truncated": true, "export_limit": 2000})"));
    EXPECT_EQ(data.truncationBanner(), "已截断至前 2000 条（上限 2000），完整数据请缩小筛选分批导出");
    // Without a limit in the reply the text falls back to 3000, the same default exportLimitOf()
    // gives.
    EXPECT_EQ(ExportPreviewData(objectOf(R"({"truncated": true})")).limitText(), "3000");
}

TEST(InventoryIoPreviewData, TheScopeLineEndsInTheConcreteTimePhrase)
{
    // extra is a piece of JSON members without braces, spliced into the object below. A known
    // range appends its phrase, and custom needs both dates, so with one date the line stays as it
    // was. For all, the label replaces 按时间.
    const struct {
        const char *extra;
        const char *expected;
    } cases[] = {
        {R"("time_range": "month")", "导出范围：在库 · 按时间：本月至今"},
        {R"("time_range": "custom", "date_from": "2026-01-01", "date_to": "2026-02-01")",
         "导出范围：在库 · 按时间：2026-01-01 ~ 2026-02-01"},
        {R"("time_range": "custom", "date_from": "2026-01-01")", "导出范围：在库 · 按时间"},
        {R"("time_range": "all", "time_range_label": "近一周")", "导出范围：在库 · 近一周"},
        {R"("time_range": "year")", "导出范围：在库 · 按时间：今年至今"},
    };
    for (const auto &c : cases) {
        // The third meta line also ends in 按时间, so a replacement that looked at the ending alone
        // would wrongly change it. The blank second line is dropped, which leaves two of three.
        const QString json = QStringLiteral(R"({"meta_lines": ["导出范围：在库 · 按时间", "", "合计：3 台 按时间"], %1})")
                                 .arg(QString::fromUtf8(c.extra));
        const ExportPreviewData data(parseJson(json)->as_object());
        const QStringList lines = data.metaLines();
        ASSERT_EQ(lines.size(), 2) << c.extra;
        EXPECT_EQ(lines.at(0), QString::fromUtf8(c.expected)) << c.extra;
        EXPECT_EQ(lines.at(1), "合计：3 台 按时间");   // not a scope line
    }
}

TEST(InventoryIoPreviewData, DialogSizeFollowsTheScreen)
{
    // On a small screen the dialog leaves a margin: 1000 - 36 = 964 and 700 - 32 = 668. On a large
    // one it stops at 1080 by 820.
    EXPECT_EQ(exportPreviewDialogSize(QSize(1000, 700)), QSize(964, 668));
    EXPECT_EQ(exportPreviewDialogSize(QSize(1920, 1080)), QSize(1080, 820));
}

TEST(InventoryIoCategoryTree, FacetsMergeByIdAndVirtualNodesByNameAndType)
{
    // The id 7 matches as number and as text, so the first two records become one node. The P60
    // records have no id and differ in type, so they stay two nodes. 数据线 has no brand and falls
    // under 其他. The last record has a brand but no name and creates neither node nor group.
    const json::array items = parseJson(std::string_view(R"([
        {"category_id": 7, "category_name": "iPhone 15", "brand": "苹果", "stock_quantity": 2, "product_type": "used"},
        {"category_id": "7", "model": "iPhone 15", "brand": "苹果", "quantity": "3", "product_type": "used"},
        {"model": "P60", "parent_category_name": "", "brand": "华为", "count": 1, "product_type": "Used"},
        {"model": "P60", "brand": "华为", "count": 1, "product_type": "new"},
        {"name": "数据线", "count": "1.00005"},
        {"brand": "小米"}
    ])"))->as_array();
    const inventory_io::CategoryTree tree = inventory_io::buildCategoryTree(items);
    ASSERT_EQ(tree.size(), 3);
    // The groups follow neither the input, where 苹果 comes first, nor the stock, where it leads
    // with 5.
    EXPECT_EQ(tree.at(0).mainName, "其他");
    EXPECT_EQ(tree.at(1).mainName, "华为");
    EXPECT_EQ(tree.at(2).mainName, "苹果");
    ASSERT_EQ(tree.at(1).nodes.size(), 2);
    EXPECT_TRUE(tree.at(1).nodes.at(0).isVirtual());
    // A virtual key joins main name, node name and type. The type is lowercased, so Used and used
    // would meet in one node.
    EXPECT_EQ(tree.at(1).nodes.at(0).key, "v:华为|P60|used");
    ASSERT_EQ(tree.at(2).nodes.size(), 1);
    EXPECT_EQ(tree.at(2).nodes.at(0).key, "id:7");
    // 2 + 3 = 5, read from stock_quantity in one record and from quantity, given as text, in the
    // other.
    EXPECT_DOUBLE_EQ(tree.at(2).nodes.at(0).stockCount, 5);
    // The stock is 1.00005 here: tiny remainders vanish from the text, while 2.5 keeps its decimal
    // and zero shows nothing.
    EXPECT_EQ(inventory_io::stockText(tree.at(0).nodes.at(0).stockCount), "1台");
    EXPECT_EQ(inventory_io::stockText(2.5), "2.5台");
    EXPECT_EQ(inventory_io::stockText(0), "");
    EXPECT_EQ(inventory_io::mainsByStock(tree).at(0).mainName, "苹果");

    // A virtual node has no id to send, so just the label and path tell which one was chosen.
    EXPECT_EQ(toJsonText(inventory_io::selectCategory(tree.at(1).nodes.at(0))),
              R"({"category_id":0,"category_ids":"","label":"P60","path":"华为"})");
    // With a single real id in the group, that id fills both category_id and category_ids. The
    // next test covers several ids.
    EXPECT_EQ(toJsonText(inventory_io::selectMainCategory(tree.at(2))),
              R"({"category_id":7,"category_ids":"7","label":"全部苹果","path":"苹果"})");
}

TEST(InventoryIoCategoryTree, AMainWithSeveralIdsSelectsNoSingleId)
{
    inventory_io::CategoryGroup group{QStringLiteral("苹果"), {}};
    // The 0 makes the last node virtual. It must stay out of category_ids, and with three real ids
    // left category_id becomes 0.
    for (qint64 id : {1, 2, 3, 0})
        group.nodes.append({QString(), id, QStringLiteral("m%1").arg(id), QStringLiteral("苹果"), QString(), 1});
    EXPECT_EQ(toJsonText(inventory_io::selectMainCategory(group)),
              R"({"category_id":0,"category_ids":"1,2,3","label":"全部苹果","path":"苹果"})");
    // These are the same values an empty selection leaves in ExportFilters: id 0, 全部分类 and an
    // empty path.
    EXPECT_EQ(toJsonText(inventory_io::selectAllCategories()),
              R"({"category_id":0,"category_ids":"","label":"全部分类","path":""})");
}

TEST(InventoryIoCategoryTree, PlainCategoriesAndReplies)
{
    // A plain category list read by the first pass: every named record is a node under its own parent_name, else
    // "其他" (the parent_id pass only serves records that have no name under any of the name keys).
    const json::array plain = parseJson(std::string_view(R"([
        {"id": 1, "parent_id": 0, "name": "苹果"},
        {"id": 2, "parent_id": 1, "name": "iPhone 15", "count": 4},
        {"id": 3, "parent_id": 9, "name": "Mate 60", "parent_name": "华为"}
    ])"))->as_array();
    const inventory_io::CategoryTree tree = inventory_io::buildCategoryTree(plain);
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree.at(0).mainName, "其他");
    // 苹果 and iPhone 15 land side by side although parent_id links them, since neither has a
    // parent_name.
    ASSERT_EQ(tree.at(0).nodes.size(), 2);
    EXPECT_EQ(tree.at(0).nodes.at(0).name, "iPhone 15");
    EXPECT_DOUBLE_EQ(tree.at(0).nodes.at(0).stockCount, 4);
    EXPECT_EQ(tree.at(1).mainName, "华为");

    // The list is found inside data, and the entry 3 is dropped because it is not an object.
    const json::object reply = objectOf(R"({"success": true, "data": {"categories": [{"id": 5}, 3]}})");
    EXPECT_EQ(inventory_io::fallbackCategoriesOf(reply).size(), 1);
    const json::object facets = objectOf(R"({"products": [{"model": "A"}, {"model": "B", "product_type": "new"}]})");
    // The type that was asked for fills in where a product has none, and an existing type is kept.
    // This matters because buildCategoryTree() uses the type to tell virtual nodes apart.
    const json::array products = inventory_io::facetProductsOf(facets, QStringLiteral("used"));
    ASSERT_EQ(products.size(), 2);
    EXPECT_EQ(valueText(products.at(0).at("product_type")), "used");
    EXPECT_EQ(valueText(products.at(1).at("product_type")), "new");
    EXPECT_EQ(inventory_io::facetTypesFor(QStringLiteral("all")).size(), 3);
}

TEST(InventoryIoFiles, NamesNeverLeaveTheTemporaryFolder)
{
    // Separators and colons become underscores, control characters vanish and leading dots go. So
    // ../../etc/passwd turns into .._.._etc_passwd and then _.._etc_passwd. The name .. has
    // nothing left after that and gets the fallback name.
    const struct {
        const char *name;
        const char *safe;
    } cases[] = {
        {"a:b/c.xlsx", "a_b_c.xlsx"},
        {"..", "inventory_export.xlsx"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {".hidden.csv", "hidden.csv"},
        {"re\x01port\n.xlsx", "report.xlsx"},
        {"", "inventory_export.xlsx"},
        {"库存 导出.xlsx", "库存 导出.xlsx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inventory_io::safeFileName(QString::fromUtf8(c.name), QStringLiteral("inventory_export.xlsx")),
                  QString::fromUtf8(c.safe))
            << c.name;

    // The second name just lends its extension. A path that already ends in it, even in capitals,
    // is left as it is.
    EXPECT_EQ(inventory_io::withNameExtension(QStringLiteral("/home/a/report"), QStringLiteral("x.xlsx")),
              "/home/a/report.xlsx");
    EXPECT_EQ(inventory_io::withNameExtension(QStringLiteral("/home/a/report.XLSX"), QStringLiteral("x.xlsx")),
              "/home/a/report.XLSX");
    // A known extension limits the choice to itself. A name without one offers both formats, xlsx
    // first.
    EXPECT_EQ(inventory_io::saveExtensionsFor(QStringLiteral("t.csv")), QStringList({"csv"}));
    EXPECT_EQ(inventory_io::saveExtensionsFor(QStringLiteral("t")), QStringList({"xlsx", "csv"}));
}

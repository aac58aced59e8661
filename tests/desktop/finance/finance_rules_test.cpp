// The record rules of the bookkeeping workbench and the partner screens.
#include "core/routing/desktop_module_request.h"
#include "desktop/finance/debt_editor_dialog.h"
#include "desktop/finance/desktop_customer_picker.h"
#include "desktop/finance/desktop_supplier_picker.h"
#include "desktop/finance/finance_rules.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {
namespace finance_rules_test {

// Parses a JSON literal and returns its root object. The text must be valid JSON with an object at
// its root, because the parse result is dereferenced without a check.
json::object obj(std::string_view text)
{
    return parseJson(text)->as_object();
}

// Builds day groups that share one date and hold one record each, with the index as its id:
// groups(30) gives ids 0 to 29. The paging cases vary only the number of groups.
json::array groups(int count)
{
    json::array days;
    for (int i = 0; i < count; ++i)
        days.push_back(json::object{{"date", "2024-02-01"}, {"records", json::array{json::object{{"id", i}, {"amount", 1}}}}});
    return days;
}

} // namespace finance_rules_test
} // namespace

using finance_rules_test::obj;

TEST(FinanceRules, TakesOverAFinanceQuery)
{
    // A fixed date, so that rows without a year or month can expect 2026 and 5.
    const QDate today(2026, 5, 20);
    // A month out of range is clamped: 13 becomes 12 and 0 becomes 1. A year with a month selects
    // that month unless the period says "year", a year alone selects the year, and the period
    // "year" without a year stays at "all". A category with a type and no dates means the current
    // month. The type "debt" is no ledger type and counts as "all", and a year or month that is no
    // number is ignored.
    struct Case {
        FinanceQuery query;
        QString mode;
        int year;
        int month;
        QString type;
    } cases[] = {
        {{}, "all", 2026, 5, "all"},
        {{{"year", "2025"}, {"month", "13"}}, "month", 2025, 12, "all"},
        {{{"year", "2025"}, {"month", "0"}}, "month", 2025, 1, "all"},
        {{{"year", "2025"}}, "year", 2025, 5, "all"},
        {{{"year", "2025"}, {"month", "3"}, {"period", "year"}}, "year", 2025, 3, "all"},
        {{{"period", "year"}}, "all", 2026, 5, "all"},
        {{{"category", "other_expense"}, {"type", "expense"}}, "month", 2026, 5, "expense"},
        {{{"type", "debt"}, {"year", "x"}, {"month", "y"}}, "all", 2026, 5, "all"},
    };
    for (const Case &c : cases) {
        const finance::LedgerFilters filters = finance::filtersFromQuery(c.query, today);
        EXPECT_EQ(filters.period.mode, c.mode);
        EXPECT_EQ(filters.period.year, c.year);
        EXPECT_EQ(filters.period.month, c.month);
        EXPECT_EQ(filters.type, c.type);
    }
    // With no category_name in the query, the trimmed code also serves as the name.
    const auto other = finance::filtersFromQuery({{"category", " other_expense "}}, today);
    EXPECT_EQ(other.category, "other_expense");
    EXPECT_EQ(other.categoryName, "other_expense");
    // A category_name that is present is taken as it stands, so the code does not replace it here.
    EXPECT_EQ(finance::filtersFromQuery({{"category", "rent"}, {"category_name", ""}}, today).categoryName, "");
}

TEST(FinanceRules, PeriodRangesLabelsAndSteps)
{
    // Stands in for the translator and hands the Chinese source text back, so the expected labels
    // do not depend on a language.
    auto same = [](const QString &text) { return text; };
    // 2024 is a leap year, so the month has to end on the 29th.
    finance::Period feb{.mode = "month", .year = 2024, .month = 2};
    EXPECT_EQ(finance::dateRange(feb), std::pair(QString("2024-02-01"), QString("2024-02-29")));
    EXPECT_EQ(finance::periodLabel(feb, same), "2024年02月");
    // Steps across the year's end: December 2024 plus 1 is January 2025, and minus 1 leads back
    // again.
    finance::Period dec{.mode = "month", .year = 2024, .month = 12};
    const finance::Period jan = finance::shiftPeriod(dec, 1);
    EXPECT_EQ(std::pair(jan.year, jan.month), std::pair(2025, 1));
    const finance::Period back = finance::shiftPeriod(jan, -1);
    EXPECT_EQ(std::pair(back.year, back.month), std::pair(2024, 12));
    EXPECT_EQ(finance::dateRange({.mode = "year", .year = 2023}), std::pair(QString("2023-01-01"), QString("2023-12-31")));
    // No range means no date limit. A custom period with only one of its two dates gives none
    // either; it is not read as open-ended.
    EXPECT_EQ(finance::dateRange({.mode = "all"}), std::nullopt);
    EXPECT_EQ(finance::dateRange({.mode = "custom", .customStart = QDate(2024, 1, 5)}), std::nullopt);
    EXPECT_EQ(finance::periodLabel({.mode = "custom"}, same), "自定义");
    // A reversed custom range counts a span of 0 and slides by one day.
    finance::Period custom{.mode = "custom", .customStart = QDate(2024, 3, 10), .customEnd = QDate(2024, 3, 1)};
    custom = finance::shiftPeriod(custom, 1);
    EXPECT_EQ(custom.customStart, QDate(2024, 3, 11));
    // Both ends count, so this range is 7 days long and one step back moves its start from 1 March
    // to 23 February, over the leap day.
    finance::Period week{.mode = "custom", .customStart = QDate(2024, 3, 1), .customEnd = QDate(2024, 3, 7)};
    EXPECT_EQ(finance::shiftPeriod(week, -1).customStart, QDate(2024, 2, 23));
}

TEST(FinanceRules, ReadsLedgerPagesInDayGroups)
{
    // Puts the groups and any extra members into the data of a successful reply and reads it as
    // page 2. The page number matters where total_days is given.
    auto page = [](json::array days, json::object extra = {}) {
        json::object data{{"days", std::move(days)}};
        for (const auto &member : extra)
            data[member.key()] = member.value();
        return finance::readLedgerPage(json::object{{"success", true}, {"data", data}}, 2);
    };
    // Without paging members the size of the page decides: 30 groups suggest a further page, 29
    // end the list.
    EXPECT_TRUE(page(finance_rules_test::groups(30)).hasMore);
    EXPECT_FALSE(page(finance_rules_test::groups(29)).hasMore);
    // Totals win over a full page: 60 days at 30 a page end with page 2, while the 61st day needs
    // a page 3.
    EXPECT_FALSE(page(finance_rules_test::groups(30), obj(R"({"total_days":60,"days_per_page":30})")).hasMore);
    EXPECT_TRUE(page(finance_rules_test::groups(30), obj(R"({"total_days":61,"days_per_page":30})")).hasMore);
    // An explicit has_more also wins over the full page.
    EXPECT_FALSE(page(finance_rules_test::groups(30), obj(R"({"has_more":false})")).hasMore);

    // The list mixes day groups with bare records. A record takes its day from its group or, where
    // the group has no date, from its own record_date.
    const finance::LedgerPage read = finance::readLedgerPage(obj(R"({"data":{"list":[
        {"date":"2024-02-03","records":[{"id":1,"type":"income","amount":"1,000"},{"id":2,"type":"expense","amount":30}]},
        {"records":[{"id":3,"type":"收入","amount":5,"record_date":"2024-02-02"}]},
        {"id":4,"amount":"","category":"","title":""},
        {"id":5,"type":"expense","money":7,"title":"flat"}],
        "total_income":0,"total_expense":"99","total":"12"}})"),
                                                             1);
    // Five records go in and four remain: id 4 is dropped, since its amount, category and title
    // are all blank. Id 5 stays with its amount under "money".
    ASSERT_EQ(read.records.size(), 4u);
    EXPECT_EQ(valueText(read.records[0].as_object().at("day")), "2024-02-03");
    EXPECT_EQ(valueText(read.records[2].as_object().at("day")), "2024-02-02");
    EXPECT_DOUBLE_EQ(read.income, 1005); // the backend's 0 keeps the page's sum
    // The page's own expenses add up to 30 + 7 = 37, but a total from the backend that is not 0
    // replaces the sum.
    EXPECT_DOUBLE_EQ(read.expense, 99);
    EXPECT_EQ(read.totalCount, 12);

    // Ids are compared as text, so the number 2 matches the stored "2". The second id 3 is dropped
    // as well, while rows without an id cannot be compared and all stay: 2 old rows, id 3 and two
    // "x" rows make 5.
    const json::array merged = finance::appendNewById(
        json::array{obj(R"({"id":1})"), obj(R"({"id":"2"})")},
        json::array{obj(R"({"id":2})"), obj(R"({"id":3})"), obj(R"({"id":3})"), obj(R"({"x":1})"), obj(R"({"x":2})")});
    EXPECT_EQ(merged.size(), 5u);
}

TEST(FinanceRules, NumbersAmountsAndStatistics)
{
    const json::value comma = json::string("1,200.50");
    const json::value yen = json::string("¥300");
    EXPECT_DOUBLE_EQ(finance::toDouble(&comma), 1200.5);
    EXPECT_DOUBLE_EQ(finance::toDouble(&yen), 0);
    EXPECT_DOUBLE_EQ(finance::moneyToDouble(&yen), 300);
    // Whole amounts show no decimals, others exactly two.
    EXPECT_EQ(finance::formatAmountPlain(300), "300");
    EXPECT_EQ(finance::formatAmountPlain(12.5), "12.50");
    EXPECT_EQ(finance::formatAmountPlain(0.1), "0.10");

    const auto stats = finance::readStatsTotals(obj(R"({"data":{"total_income":"1,200.50","total_expense":0}})"));
    EXPECT_EQ(stats, std::pair(1200.5, 0.0));
    // An empty data object still means totals of 0, whereas a reply without data gives no value,
    // so a caller can tell zero from unknown.
    EXPECT_EQ(finance::readStatsTotals(obj(R"({"success":true,"data":{}})")), std::pair(0.0, 0.0));
    EXPECT_EQ(finance::readStatsTotals(json::object()), std::nullopt);

    // The search sees the money text of the amount.
    EXPECT_TRUE(finance::searchTextOf(obj(R"({"amount":12.5,"category_name":"Rent"})")).contains("12.50"));
    // "Rent" has to be found by its lower-case form.
    EXPECT_TRUE(finance::searchTextOf(obj(R"({"amount":12.5,"category_name":"Rent"})")).contains("rent"));
}

TEST(FinanceRules, CategoryIconsAndLists)
{
    // An icon reference is cut down to its bare name: folder, extension, query and fragment go, an
    // underscore becomes a hyphen, and a name without the "icon-" prefix gets it.
    EXPECT_EQ(finance::normalizeCategoryIcon("icon_sale.svg", ""), "icon-sale");
    EXPECT_EQ(finance::normalizeCategoryIcon("/static/finance/icon-rent.png#a", ""), "icon-rent");
    // Without an icon the category code decides. This code holds two known words, and "parts" has
    // to win over "repair".
    EXPECT_EQ(finance::normalizeCategoryIcon("", "repair_parts"), "icon-parts");
    EXPECT_EQ(finance::normalizeCategoryIcon("rent", ""), "icon-rent");
    EXPECT_EQ(finance::normalizeCategoryIcon("https://x/icon_repair.png?v=2", ""), "icon-repair");
    // An icon name that is not known falls back to the category code too.
    EXPECT_EQ(finance::normalizeCategoryIcon("wallet", "salary"), "icon-salary");

    // None of the three entries is usable: one has no code, one a blank id, and one is no object.
    // The type's built-in list then takes their place.
    const json::value broken = parseJson(std::string_view(R"([{"name":"x"},{"id":" ","name":"n"},3])")).value();
    const json::array fallback = finance::parseFinanceCategories(&broken, "income");
    ASSERT_EQ(fallback.size(), 3u);
    EXPECT_EQ(valueText(fallback[0].as_object().at("code")), "sale_profit");
    // "category" and "category_name" stand in for code and name, the icon is derived from the
    // code, and members the parser does not know are kept.
    const json::value aliases = parseJson(std::string_view(R"([{"category":"rent","category_name":"房租","extra":1}])")).value();
    const json::array parsed = finance::parseFinanceCategories(&aliases, "expense");
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(valueText(parsed[0].as_object().at("icon")), "icon-rent");
    EXPECT_TRUE(parsed[0].as_object().contains("extra"));
}

TEST(FinanceRules, ExportBodyCarriesOnlyTheFiltersInForce)
{
    const json::object plain = finance::exportBody("all", "", {.mode = "all"}, "  ");
    std::vector<std::string> keys;
    for (const auto &member : plain)
        keys.emplace_back(member.key());
    // The keys are compared as a list, so their order counts as well as the absence of category,
    // dates and search text.
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "format", "as_json", "limit", "preview_limit"}));
    // The month is sent as a date range and the search text is trimmed.
    const json::object filtered = finance::exportBody("income", "rent", {.mode = "month", .year = 2024, .month = 2}, " x ");
    EXPECT_EQ(valueText(filtered.at("end_date")), "2024-02-29");
    EXPECT_EQ(valueText(filtered.at("q")), "x");
    EXPECT_EQ(valueText(filtered.at("category")), "rent");
}

TEST(FinanceRules, DebtListsCountTheirStatusesAndOwedSum)
{
    // The status is trimmed but compared with its case: " paid " is paid, "PAID" is not, and a
    // debt without a status is unpaid. The owed sum is 300 + 1000.5; id 4 adds nothing, because
    // its blank amount is not replaced by "money".
    const finance::DebtList all = finance::readDebts(obj(R"({"data":{"records":[
        {"id":1,"status":" paid ","amount":10},
        {"id":2,"status":"PAID","amount":"¥300"},
        {"id":3,"status":"pending","remain":"1,000.5"},
        {"id":4,"amount":"","money":50}]}})"),
                                                     "all");
    EXPECT_EQ(all.paidCount, 1);
    EXPECT_EQ(all.unpaidCount, 3);
    // "¥300" counts 300, as its cell shows it.
    EXPECT_EQ(all.unpaidAmount, "1300.50");
    // The reader itself drops rows that do not fit the status asked for.
    EXPECT_EQ(finance::readDebts(obj(R"({"data":{"records":[{"status":"paid"},{"status":"x"}]}})"), "paid").rows.size(), 1u);
    EXPECT_EQ(finance::readDebts(json::object(), "all").unpaidAmount, "0.00");

    EXPECT_TRUE(finance::isPaidDebt(obj(R"({"status":"已结清"})")));
    EXPECT_FALSE(finance::isPaidDebt(obj(R"({"status":"pending"})")));
    EXPECT_EQ(finance::debtIdOf(obj(R"({"debt_id":7})")), "7");
}

TEST(FinanceRules, DebtPhotosInEveryStoredForm)
{
    auto photos = [](std::string_view text) {
        const json::value value = parseJson(text).value();
        return finance::parseDebtImages(&value);
    };
    // Addresses with http or without a scheme become https, and the repeated one is listed once.
    EXPECT_EQ(photos(R"(["http://a/1.png","//b/2.png","http://a/1.png"])"),
              (QStringList{"https://a/1.png", "https://b/2.png"}));
    // A string that holds a JSON array is parsed a second time.
    EXPECT_EQ(photos(R"("[\"https://a/1.png\"]")"), QStringList{"https://a/1.png"});
    EXPECT_EQ(photos(R"("https://a/1.png, https://a/2.png")"), (QStringList{"https://a/1.png", "https://a/2.png"}));
    // Text that starts like an array but does not parse is kept as a single entry.
    EXPECT_EQ(photos(R"("[broken")"), QStringList{"[broken"});
    EXPECT_TRUE(photos(R"("null")").isEmpty());
    EXPECT_TRUE(photos(R"("[]")").isEmpty());
    // This is a JSON null, unlike the text "null" above; both mean no photos.
    EXPECT_TRUE(photos("null").isEmpty());

    // The arguments are the uploaded and the failed count; a mixed result, a full success and a
    // full failure each have their own text.
    EXPECT_EQ(debtUploadMessage(1, 1), "已上传1张，失败1张");
    EXPECT_EQ(debtUploadMessage(1, 0), "已上传1张图片");
    EXPECT_EQ(debtUploadMessage(0, 2), "图片上传失败，请重试");
}

TEST(FinanceRules, PastedContactsAndMobileNumbers)
{
    // The number splits the text, with or without blanks around it. A short word before it is the
    // name; the word of 11 characters in the last row is too long for one and joins the address,
    // with the run of blanks cut to one.
    struct Case {
        QString text;
        QString name;
        QString phone;
        QString address;
    } cases[] = {
        {"张三 13812345678 朝阳区", "张三", "13812345678", "朝阳区"},
        {"13812345678", "", "13812345678", ""},
        {"张", "", "", "张"}, // one character is no name: the paste handler fills nothing
        {"张三13812345678", "张三", "13812345678", ""},
        {"一二三四五六七八九十一  13812345678   东城", "", "13812345678", "一二三四五六七八九十一 东城"},
    };
    for (const Case &c : cases) {
        const finance::Contact contact = finance::parseCustomerContact(c.text);
        EXPECT_EQ(contact.name, c.name) << c.text.toStdString();
        EXPECT_EQ(contact.phone, c.phone) << c.text.toStdString();
        EXPECT_EQ(contact.address, c.address) << c.text.toStdString();
    }
    // Blanks around the number are ignored; a number starting with 12 or having ten digits is
    // refused.
    EXPECT_TRUE(finance::isValidMobile(" 13912345678 "));
    EXPECT_TRUE(finance::isValidMobile("19912345678"));
    EXPECT_FALSE(finance::isValidMobile("12912345678"));
    EXPECT_FALSE(finance::isValidMobile("1391234567"));
}

TEST(FinanceRules, PickerResultsCarryTheAliasKeys)
{
    // The picked row keeps its own keys and gains id, name and phone, so callers that use either
    // set of names find their value.
    const json::object customer = customerPickerResult(obj(R"({"customer_id":"3","customer_name":"张三","mobile":"139"})"));
    EXPECT_EQ(valueText(customer.at("id")), "3");
    EXPECT_EQ(valueText(customer.at("name")), "张三");
    EXPECT_EQ(valueText(customer.at("phone")), "139");
    EXPECT_EQ(valueText(customer.at("customer_id")), "3");

    const json::object supplier = supplierPickerResult(obj(R"({"supplier_id":9,"supplier_name":"华强北"})"), " smart-entry ");
    EXPECT_EQ(valueText(supplier.at("from")), "smart-entry");
    EXPECT_EQ(valueText(supplier.at("id")), "9");
    EXPECT_EQ(valueText(supplier.at("name")), "华强北");
    EXPECT_EQ(valueText(supplier.at("supplier_name")), "华强北");
    // Values that are not known are left out of the result instead of being sent blank.
    const json::object noId = supplierPickerResult(obj(R"({"name":"x"})"), "");
    EXPECT_FALSE(noId.contains("id"));
    EXPECT_FALSE(noId.contains("from"));

    // Counts may be numbers, text or absent; the highest comes first, so the text "5" beats the
    // number 2.
    json::array rows{obj(R"({"id":1,"purchase_count":2})"), obj(R"({"id":2,"purchase_count":"5"})"), obj(R"({"id":3})")};
    sortCustomersByPurchaseCount(rows);
    EXPECT_EQ(valueText(rows[0].as_object().at("id")), "2");
}

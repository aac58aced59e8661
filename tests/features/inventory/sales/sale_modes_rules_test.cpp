// The text rules of the sale detail, sale success and add-sale modes: money and quantity texts, the gross profit
// and profit preview, which figures and rows are shown, the stock-in time, and the receipt's defaults.
#include "core/auth/session_fixture.h"
#include "core/utils/json_value.h"
#include "features/inventory/sales/add_sale_form.h"
#include "features/inventory/sales/sale_detail_view.h"
#include "features/inventory/sales/sale_success_view.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace sale_modes_rules_test {

// The Chinese fallback of every key, as a Chinese dictionary would answer.
QString chinese(const QString &, const QString &fallback)
{
    // Ignoring the key lets the rules run without a loaded dictionary; the expected texts are the
    // fallbacks written in the views.
    return fallback;
}

// Folds each figure into "label=value", so one list comparison checks label, value, order and the
// absence of further figures.
QStringList labelsOf(const QList<sale_detail::Figure> &figures)
{
    QStringList labels;
    for (const sale_detail::Figure &figure : figures)
        labels << figure.label + u'=' + figure.value;
    return labels;
}

QStringList joined(const QList<QPair<QString, QString>> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.first + u'=' + row.second;
    return out;
}

} // namespace sale_modes_rules_test
} // namespace

using namespace sale_modes_rules_test;

TEST(SaleDetailRules, MoneyAndQuantityTexts)
{
    struct Case {
        const char *text;
        bool allowZero;
        const char *expected;
    };
    // Readable amounts lose their grouping comma and get two decimals. Zero gives an empty text
    // unless it is allowed, and "null" or blank text is always empty. Text that is no number is
    // kept, with a single yen sign even if it already has one.
    for (const Case &c : {Case{"900", false, "¥900.00"}, Case{"1,299.5", true, "¥1299.50"}, Case{"0", false, ""},
                          Case{"0.00", true, "¥0.00"}, Case{" null ", true, ""}, Case{"", true, ""},
                          Case{"面议", true, "¥面议"}, Case{"¥面议", true, "¥面议"}}) {
        EXPECT_EQ(sale_detail::moneyText(QString::fromUtf8(c.text), c.allowZero), QString::fromUtf8(c.expected)) << c.text;
    }
    EXPECT_EQ(sale_detail::quantityText(jsonObj(R"({"quantity":2})"), u"台"_s), u"2台"_s);
    // The sold quantity stands in for a missing quantity, and trailing zeros go: "1.50" becomes
    // "1.5".
    EXPECT_EQ(sale_detail::quantityText(jsonObj(R"({"sold_quantity":"1.50"})"), u"台"_s), u"1.5台"_s);
    // A quantity that already carries its unit does not get a second one.
    EXPECT_EQ(sale_detail::quantityText(jsonObj(R"({"quantity":"3台"})"), u"台"_s), u"3台"_s);
    EXPECT_EQ(sale_detail::quantityText(jsonObj(R"({})"), u"台"_s), QString());
    // Whole numbers past the 64-bit range, as a reply may send them.
    EXPECT_EQ(sale_detail::quantityText(jsonObj(R"({"quantity":1e20})"), u"台"_s), u"100000000000000000000台"_s);
    // The same size as a string and with a minus sign; neither may turn into exponent notation or
    // be cut to the integer range.
    EXPECT_EQ(sale_detail::quantityText(jsonObj(R"({"quantity":"-1e20"})"), u"台"_s), u"-100000000000000000000台"_s);
    const QString huge = sale_detail::quantityText(
        jsonObj(R"({"sale_price":"900","quantity":8888888888888888888888888888888888881})"), u"台"_s);
    // A double holds only about 15 to 17 significant digits, so just the first 14 are fixed. The
    // other 23 may differ, but the length must stay 37 digits.
    EXPECT_TRUE(QRegularExpression(u"^88888888888888\\d{23}台$"_s).match(huge).hasMatch()) << huge.toStdString();
}

TEST(SaleDetailRules, GrossProfitFollowsQuantityAndExtraCostAndNeedsTheCostRight)
{
    const json::object product = jsonObj(R"({"cost_price":"600"})");
    // The sale price covers the whole sale and the cost counts per piece: 900 - 600 - 20 = 280
    // here, and 900 - 2 × 600 - 20 = -320 with two pieces.
    EXPECT_EQ(sale_detail::grossProfitText(jsonObj(R"({"sale_price":"900","quantity":1,"extra_cost":"20"})"), product),
              u"¥280.00"_s);
    EXPECT_EQ(sale_detail::grossProfitText(jsonObj(R"({"sale_price":"900","quantity":2,"extra_cost":"20"})"), product),
              u"¥-320.00"_s);
    // No quantity counts as one; the total stands in for a missing sale price.
    EXPECT_EQ(sale_detail::grossProfitText(jsonObj(R"({"total_amount":"700"})"), jsonObj(R"({"cost":"650"})")), u"¥50.00"_s);

    const json::object sale = jsonObj(R"({"sale_price":"900","quantity":1,"extra_cost":"20"})");
    // The third argument is the cost right. With it gross profit and purchase price join the
    // figures; without it quantity, sale price and extra fee remain, in the same order.
    EXPECT_EQ(labelsOf(sale_detail::summaryFigures(sale, product, true, chinese)),
              (QStringList{u"数量=1台"_s, u"毛利=¥280.00"_s, u"销售价=¥900.00"_s, u"进货价=¥600.00"_s, u"额外费用=¥20.00"_s}));
    EXPECT_EQ(labelsOf(sale_detail::summaryFigures(sale, jsonObj("{}"), false, chinese)),
              (QStringList{u"数量=1台"_s, u"销售价=¥900.00"_s, u"额外费用=¥20.00"_s}));
}

TEST(SaleDetailRules, SummaryRowsHideTheZeroFeeTheWalkInAndTheUnrecordedSeller)
{
    const json::object sale = jsonObj(
        R"({"sale_price":"900","extra_cost":"0","extra_cost_description":"贴膜","customer_name":"散客",
            "sale_date":"2026-03-17 17:31:00","sale_remark":"老客户"})");
    // The zero fee is dropped. The missing quantity gives no figure either, although the gross
    // profit counts it as one.
    EXPECT_EQ(labelsOf(sale_detail::summaryFigures(sale, jsonObj("{}"), false, chinese)), QStringList{u"销售价=¥900.00"_s});
    // The note on the extra cost stays even though the fee is zero. The walk-in name gives no
    // customer row, and without an operator there is no seller row.
    EXPECT_EQ(joined(sale_detail::summaryRows(sale, chinese)),
              (QStringList{u"额外成本说明=贴膜"_s, u"销售备注=老客户"_s, u"销售时间=2026-03-17 17:31:00"_s}));
    EXPECT_EQ(joined(sale_detail::summaryRows(jsonObj(R"({"operator_name":"小王","customer_name":"李先生"})"), chinese)),
              (QStringList{u"销售员=小王"_s, u"客户=李先生"_s}));
}

TEST(SaleDetailRules, InboundTimeIsReformattedUnlessItIsTheSaleItself)
{
    const json::object sale = jsonObj(R"({"sale_date":"2026/03/17 17:31:00"})");
    // The product's creation time equal to the sale time (slashes, "T", "Z" apart) is the sale's, not a stock-in.
    EXPECT_EQ(sale_detail::inboundTimeText(sale, jsonObj(R"({"created_at":"2026-03-17T17:31:00.000Z"})")), QString());
    EXPECT_EQ(sale_detail::inboundTimeText(sale, jsonObj(R"({"created_at":"2026/03/01 09:05"})")), u"2026-03-01 09:05"_s);
    // An inventory date in the sale record wins over the creation time of the product.
    EXPECT_EQ(sale_detail::inboundTimeText(jsonObj(R"({"inventory_date":"2026-02-03"})"),
                                           jsonObj(R"({"created_at":"2026-03-17 17:31:00"})")),
              u"2026-02-03"_s);
    struct Case {
        const char *text;
        const char *expected;
    };
    // Slashes and "T" are replaced and single digits padded, so "2026/3/1" becomes "2026-03-01".
    // Seconds appear only if they were given, unreadable text is passed through, and "null" gives
    // nothing.
    for (const Case &c : {Case{"2026-03-01 09:05:07", "2026-03-01 09:05:07"}, Case{"2026/3/1", "2026-03-01"},
                          Case{"2026/03/01 09:05:07", "2026-03-01 09:05:07"}, Case{"2026-03-01T09:05", "2026-03-01 09:05"},
                          Case{"上周", "上周"}, Case{"null", ""}}) {
        EXPECT_EQ(sale_detail::formatInboundTime(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(SaleDetailRules, ProductRowsTranslateTheTypeSkipPicturesAndPreferTheSupplierMap)
{
    // The images value is itself a string holding a JSON array. Both supplier_name and the
    // supplier map given below name a supplier, so the test can tell which one is used.
    const json::object product = jsonObj(
        R"({"product_name":"iPhone 15","model":"iPhone 15","custom_specs":{"product_type":"NEW"},"images_json":"[\"a.jpg\"]",
            "imei":"356789012345678","supplier_name":"旧名","operator_name":"小李","battery_health":"90"})");
    const QStringList rows = joined(sale_detail::productRows(jsonObj("{}"), product, jsonObj(R"({"name":"华强北"})"), chinese));
    EXPECT_TRUE(rows.contains(u"型号=iPhone 15"_s)) << rows.join(u';').toStdString();
    EXPECT_TRUE(rows.contains(u"IMEI=356789012345678"_s));
    EXPECT_TRUE(rows.contains(u"供应商=华强北"_s));
    EXPECT_TRUE(rows.contains(u"入库员=小李"_s));
    EXPECT_TRUE(rows.contains(u"电池健康=90%"_s));
    // Looks only at the value, because the label of the type row does not matter here.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QString &r) { return r.endsWith(u"=全新"_s); }));
    EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), [](const QString &r) { return r.contains(u"a.jpg"_s); }));
    // filter() matches substrings, so this also catches a second IMEI row under a longer label.
    EXPECT_EQ(rows.filter(u"IMEI"_s).size(), 1);

    // Without a category the general word takes its place before the model; with a category but no
    // model there is no separator.
    EXPECT_EQ(sale_detail::subtitle(jsonObj(R"({"model":"Mate 60"})"), chinese), u"分类 / Mate 60"_s);
    EXPECT_EQ(sale_detail::subtitle(jsonObj(R"({"category_name":"手机"})"), chinese), u"手机"_s);
}

TEST(SaleSuccessRules, DefaultsOnlyForAbsentKeys)
{
    // The time is passed in, so the default sale time is a fixed text. The single-digit values
    // show the padding.
    const QDateTime now(QDate(2025, 1, 5), QTime(9, 7, 3));
    const SaleSuccessTexts empty = SaleSuccessTexts::read({}, {}, {}, now);
    EXPECT_EQ(empty.orderNumber, u"-"_s);
    EXPECT_EQ(empty.productName, u"未知商品"_s);
    EXPECT_EQ(empty.storeName, u"我的手机店"_s);
    EXPECT_EQ(empty.seller, u"老板"_s);
    EXPECT_EQ(empty.customer, u"散客"_s);
    EXPECT_EQ(empty.total, u"0"_s);
    EXPECT_EQ(empty.unitPrice, u"0"_s);
    EXPECT_EQ(empty.quantity, u"1"_s);
    EXPECT_EQ(empty.time, u"2025-01-05 09:07:03"_s);

    // The empty customer name must not fall back to the walk-in name as a missing key does. The
    // numeric id becomes text, and a sale time that is no date is shown as it came.
    const SaleSuccessTexts given = SaleSuccessTexts::read(
        jsonObj(R"({"id":42,"sale_price":1999.5,"customer_name":"","sale_time":"昨天"})"), jsonObj(R"({"name":"小米 14"})"),
        u"演示店"_s, now);
    EXPECT_EQ(given.orderNumber, u"42"_s);
    EXPECT_EQ(given.total, u"1999.5"_s); // the sale price stands in for the total
    EXPECT_EQ(given.customer, QString()); // present but empty stays empty
    EXPECT_EQ(given.time, u"昨天"_s);
    EXPECT_EQ(given.productName, u"小米 14"_s);
    EXPECT_EQ(given.storeName, u"演示店"_s);
}

TEST(AddSaleRules, AttributeRowsLeaveOutWhatTheFormShowsItself)
{
    const json::object detail = jsonObj(
        R"({"product_name":"iPhone 15","model":"iPhone 15","brand":"苹果","color":"黑色","storage":"256G",
            "imei":"356789012345678","remark":"无划痕","supplier_name":"华强北","operator_name":"小李",
            "created_at":"2026-03-01 09:00:00","quantity":3})");
    const QStringList rows = joined(add_sale::gridEntries(detail));
    for (const QString &row : rows) {
        // Searches the whole row for the values, so a value that slips through under any label is
        // found.
        for (const QString &word : {u"iPhone 15"_s, u"苹果"_s, u"356789012345678"_s, u"无划痕"_s, u"华强北"_s, u"小李"_s,
                                    u"2026-03-01"_s})
            EXPECT_FALSE(row.contains(word)) << row.toStdString();
    }
    // A count of exactly 1 means the attribute is shown and is not repeated.
    EXPECT_TRUE(rows.filter(u"黑色"_s).size() == 1) << rows.join(u';').toStdString();
    EXPECT_TRUE(rows.filter(u"256G"_s).size() == 1);
}

TEST(AddSaleRules, ProfitPreviewAndPriceRows)
{
    // The arguments are price, unit cost, quantity and extra cost: 1000 - 2 × 800 - 50 = -650.
    const add_sale::ProfitPreview loss = add_sale::profitPreview(1000, 800, 2, 50);
    EXPECT_EQ(loss.text, u"¥-650.00"_s);
    EXPECT_FALSE(loss.gain);
    const add_sale::ProfitPreview gain = add_sale::profitPreview(1000, 800, 1, 0);
    EXPECT_EQ(gain.text, u"+¥200.00"_s);
    EXPECT_TRUE(gain.gain);
    // Breaking even is written like a gain, with a plus sign.
    EXPECT_EQ(add_sale::profitPreview(800, 800, 1, 0).text, u"+¥0.00"_s);

    // A price row is hidden for zero in any notation, for blank text and for text that is no
    // number.
    for (const char *hidden : {"0", "", "0.00", "abc", " 0 "})
        EXPECT_FALSE(add_sale::priceShown(QString::fromUtf8(hidden))) << hidden;
    EXPECT_TRUE(add_sale::priceShown(u"1,200"_s));
    // Unreadable text counts as one piece, the same rule the stepper on the page follows.
    EXPECT_EQ(add_sale::quantityOf(u"abc"_s), 1);
    EXPECT_EQ(add_sale::quantityOf(u" 3 "_s), 3);

    // A null cost_price counts as missing, so "cost" takes over, and the transfer price fills the
    // peer price. The missing retail price reads "0", which priceShown() then hides.
    const add_sale::ProductFacts facts = add_sale::ProductFacts::read(
        jsonObj(R"({"cost_price":null,"cost":"800","transfer_price":"900","stock_quantity":"5"})"), jsonObj(R"({"name":"华强北"})"));
    EXPECT_EQ(facts.costText, u"800"_s);
    EXPECT_DOUBLE_EQ(facts.costValue, 800);
    EXPECT_EQ(facts.peerText, u"900"_s);
    EXPECT_EQ(facts.retailText, u"0"_s);
    EXPECT_EQ(facts.stock, u"5"_s);
    EXPECT_EQ(facts.supplier, u"华强北"_s);
}

// Where a negative amount's minus goes. Screens whose own rule writes "¥-3386" (the desktop kit's money, the
// statistics figures, the product and sale dialogs) keep it; the home page writes "-¥3,386.00", and every other
// money text writes its minus before the "¥" as the home page does. One table over the formatters, with a loss,
// zero, an ordinary price and a large amount, and a negative that rounds to zero.
#include "core/utils/money_text.h"
#include "desktop/dashboard/dashboard_home_rules.h"
#include "desktop/dashboard/statistics_rules.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/inventory/desktop_sale_detail_dialog.h"
#include "desktop/inventory/inventory_table_columns.h"
#include "desktop/inventory_io/inventory_io_rules.h"
#include "desktop/widgets/desktop_format.h"
#include "features/shop/data/peer_wall_records.h"

#include <gtest/gtest.h>

#include <functional>

namespace json = boost::json;

TEST(MoneySign, YuanTextPutsTheMinusBeforeTheSign)
{
    const struct {
        const char *amount;
        const char *expected;
    } cases[] = {
        {"-3386", "-¥3386"},
        {"-3,386.00", "-¥3,386.00"},
        {"\u22125.50", "-¥5.50"}, // a typographic minus
        {"-.5", "-¥.5"},
        {"0", "¥0"},
        {"-0", "¥0"},
        {"-0.00", "¥0.00"},
        {"1299.50", "¥1299.50"},
        {"123456789012", "¥123456789012"},
        {"", "¥"},
        {"-", "¥-"},       // a dash standing for no price
        {"-abc", "¥-abc"}, // no number: only the sign in front
        {"1200-1500", "¥1200-1500"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yuanText(QString::fromUtf8(c.amount)), QString::fromUtf8(c.expected)) << c.amount;
}

TEST(MoneySign, EveryFormatterWritesANegativeAmountItsOwnScreensWay)
{
    using Format = std::function<QString(const QString &)>;
    const auto asText = [](const QString &text) { return json::value(json::string(text.toStdString())); };
    const struct {
        const char *formatter;
        Format format;
        const char *loss;      // -3386
        const char *zero;      // 0
        const char *price;     // 1299.5
        const char *large;     // 123456789012
        const char *tinyLoss;  // -0.001
    } rows[] = {
        // Rules that write the minus after the "¥".
        {"desktopMoney", [&](const QString &t) { return desktopMoney(asText(t)); }, "¥-3386", "¥0", "¥1299.50",
         "¥123456789012", "¥0.00"},
        {"statistics money", [&](const QString &t) { const json::value v = asText(t); return statistics_rules::money(&v); },
         "¥-3386", "¥0", "¥1299.50", "¥123456789012", "¥0.00"},
        {"product dialog money", [&](const QString &t) { const json::value v = asText(t); return ProductDialogKit::money(&v); },
         "¥-3386", "¥0", "¥1299.50", "¥123456789012", "¥0.00"},
        {"sale detail money", [](const QString &t) { return SaleDetailText::money(t, true); }, "¥-3386", "¥0",
         "¥1299.50", "¥123456789012", "¥0.00"},
        // The home page's rule: the minus first, thousands grouped, two decimals.
        {"home formatMoney", [](const QString &t) { return dashboard_home::formatMoney(t.toDouble()); }, "-¥3,386.00",
         "¥0.00", "¥1,299.50", "¥123,456,789,012.00", "¥0.00"},
        // Every other money text: the minus before the "¥".
        {"desktopSignedMoney", [&](const QString &t) { return desktopSignedMoney(asText(t)); }, "-¥3386", "¥0",
         "¥1299.50", "¥123456789012", "¥0.00"},
        {"inventory money", [](const QString &t) { return inventoryMoneyText(t); }, "-¥3386", "¥0", "¥1299.50",
         "¥123456789012", "¥0.00"},
        {"home recent money",
         [&](const QString &t) {
             json::object row;
             row["price"] = asText(t);
             return dashboard_home::recentMoneyOf(row, {"price"});
         },
         "-¥3386", "¥0", "¥1299.50", "¥123456789012", "¥0.00"},
        {"export summary money", [&](const QString &t) { const json::value v = asText(t); return inventory_io::formatMoney(&v); },
         "-¥3386", "¥0", "¥1299.50", "¥123456789012", "¥0.00"},
        {"peer wall money", [](const QString &t) { return peer_wall::money(t); }, "-¥3386", "¥0", "¥1299.50",
         "¥123456789012", "¥0.00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.formatter);
        EXPECT_EQ(row.format(QStringLiteral("-3386")), QString::fromUtf8(row.loss));
        EXPECT_EQ(row.format(QStringLiteral("0")), QString::fromUtf8(row.zero));
        EXPECT_EQ(row.format(QStringLiteral("1299.5")), QString::fromUtf8(row.price));
        EXPECT_EQ(row.format(QStringLiteral("123456789012")), QString::fromUtf8(row.large));
        EXPECT_EQ(row.format(QStringLiteral("-0.001")), QString::fromUtf8(row.tinyLoss));
    }
}

TEST(MoneySign, FixedAmountDropsTheMinusOfAZero)
{
    EXPECT_EQ(fixedAmount(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(fixedAmount(-0.0, 0), QStringLiteral("0"));
    EXPECT_EQ(fixedAmount(-0.005001, 2), QStringLiteral("-0.01"));
    EXPECT_EQ(fixedAmount(-3386, 0), QStringLiteral("-3386"));
}

TEST(MoneySign, ATextThatCameWithItsOwnSignStaysAsItCame)
{
    EXPECT_EQ(desktopSignedMoney(json::value("¥-5")), QStringLiteral("¥-5"));
    EXPECT_EQ(inventoryMoneyText(QStringLiteral("￥-5")), QStringLiteral("￥-5"));
    EXPECT_EQ(inventoryMoneyText(QStringLiteral("--")), QStringLiteral("--"));
    EXPECT_EQ(inventoryMoneyText(QStringLiteral("面议")), QStringLiteral("面议"));
    EXPECT_EQ(desktopSignedMoney(json::value(-35)), QStringLiteral("-¥35"));
}

/*
 * Builds the inventory side panel directly from a row and its callbacks, without a workbench, and
 * checks the facts, buttons and captions it shows. The stored user decides which rights apply, so
 * it is set before the panel is built. The language is read in the same way, and each language
 * gets a fresh panel. Labels are read back through two small helpers, and each test deletes its
 * panels itself.
 */
#include "desktop/inventory/inventory_side_panel.h"
#include "support/cut_labels.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace {
namespace inventory_side_panel_test {

// The prefix covers both the row actions ("inventoryPanel_edit") and the button that opens the
// detail ("inventoryPanelOpen"). An empty list therefore means that the panel offers none of them.
QStringList buttonNames(const QWidget *panel)
{
    QStringList names;
    for (const QPushButton *button : panel->findChildren<QPushButton *>())
        if (button->objectName().startsWith(QLatin1String("inventoryPanel")))
            names << button->objectName();
    return names;
}

// The text shown beside a fact's label, or "" when the label is absent.
QString factOf(const QWidget *panel, const QString &label)
{
    // Relies on each value label being created right after its caption, since findChildren then
    // lists them side by side. A label put between the two would be returned as the value.
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    // Stops one short of the end, so a caption in last place has no value and gives "". An empty
    // value gives "" as well, so callers can't tell the two apart.
    for (qsizetype i = 0; i + 1 < labels.size(); ++i)
        if (labels[i]->text() == label)
            return labels[i + 1]->text();
    return QString();
}

} // namespace inventory_side_panel_test
} // namespace

using InventorySidePanel = WidgetFixture;

// A sale on credit seen by the boss: its facts (cost and profit included) as plain text, its five buttons, each
// running its action with the row; without a selection only the hint and no button.
TEST_F(InventorySidePanel, ASaleShowsItsFactsAsPlainTextAndItsButtonsRunTheirActions)
{
    using namespace inventory_side_panel_test;
    storeBoss();
    // The name and the remark hold markup on purpose: a label that guessed its format would draw
    // bold or italic text and hide the tags.
    const json::object sale = jsonObj(R"({"sale_record_id": "S9", "name": "<b>iPhone 13</b>", "product_type": "used",
        "sale_price": "1500", "cost_price": "900", "profit": "600", "payment_method": "credit", "credit_amount": 300,
        "remark": "<i>scratch</i>"})");
    // Both callbacks write to these locals by reference, so the locals have to outlive the panel.
    QStringList ran;
    bool opened = false;
    InventorySidePanelArgs args;
    args.row = sale;
    args.sold = true;
    args.openDetail = [&] { opened = true; };
    args.runAction = [&](const json::object &row, const QString &id) {
        EXPECT_EQ(row, sale);
        ran << id;
    };
    // The arguments are moved into the panel. The row the callback compares with is therefore the
    // separate "sale" above, not args.row.
    QWidget *panel = buildInventorySidePanel(window.get(), std::move(args), window.get());
    panel->show();
    EXPECT_EQ(panel->objectName(), QStringLiteral("inventoryDetailPanel"));

    auto *title = panel->findChild<QLabel *>(QStringLiteral("inventoryPanelTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<b>iPhone 13</b>"));
    EXPECT_EQ(factOf(panel, QStringLiteral("备注")), QStringLiteral("<i>scratch</i>"));
    // These three are checked only for being there, not for how the amount is written.
    EXPECT_FALSE(factOf(panel, QStringLiteral("进货价")).isEmpty());
    EXPECT_FALSE(factOf(panel, QStringLiteral("毛利")).isEmpty());
    EXPECT_FALSE(factOf(panel, QStringLiteral("赊账金额")).isEmpty());
    // The row has no quantity, and the panel counts it as one.
    EXPECT_EQ(factOf(panel, QStringLiteral("数量")), QStringLiteral("1"));

    const QStringList expected{QStringLiteral("inventoryPanel_edit"), QStringLiteral("inventoryPanel_saleDetail"),
                               QStringLiteral("inventoryPanel_printReceipt"), QStringLiteral("inventoryPanel_return"),
                               QStringLiteral("inventoryPanel_settle")};
    const QStringList names = buttonNames(panel);
    // Checked before any click, because the loop below passes each button it finds straight to
    // mouseClick.
    for (const QString &name : expected)
        ASSERT_TRUE(names.contains(name)) << name.toStdString();
    for (const QString &name : expected)
        QTest::mouseClick(panel->findChild<QPushButton *>(name), Qt::LeftButton);
    // The ids must arrive in the order of the clicks, once each, which also shows that no button
    // runs another one's action.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("edit"), QStringLiteral("saleDetail"), QStringLiteral("printReceipt"),
                                QStringLiteral("return"), QStringLiteral("settle")}));
    ASSERT_TRUE(names.contains(QStringLiteral("inventoryPanelOpen")));
    // This button uses its own callback, openDetail, and not runAction.
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("inventoryPanelOpen")), Qt::LeftButton);
    EXPECT_TRUE(opened);
    delete panel;

    // Default arguments hold an empty row, which stands for no selection.
    QWidget *empty = buildInventorySidePanel(window.get(), InventorySidePanelArgs{}, window.get());
    EXPECT_TRUE(buttonNames(empty).isEmpty());
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("inventoryPanelTitle")), nullptr);
    delete empty;
}

// A staff member without the cost right sees no cost or profit, and without the edit right no edit button; a
// paid sale has nothing to settle.
TEST_F(InventorySidePanel, RightsAndAPaidSaleHideTheirFactsAndButtons)
{
    using namespace inventory_side_panel_test;
    storeStaff();
    InventorySidePanelArgs args;
    // The row does carry a cost and a profit, so their absence from the panel comes from the
    // missing right and not from missing data.
    args.row = jsonObj(R"({"sale_record_id": "S1", "name": "X", "sale_price": "100", "cost_price": "60", "profit": "40",
        "payment_method": "cash"})");
    args.sold = true;
    QWidget *panel = buildInventorySidePanel(window.get(), std::move(args), window.get());
    EXPECT_TRUE(factOf(panel, QStringLiteral("进货价")).isEmpty());
    EXPECT_TRUE(factOf(panel, QStringLiteral("毛利")).isEmpty());
    const QStringList names = buttonNames(panel);
    EXPECT_FALSE(names.contains(QStringLiteral("inventoryPanel_edit")));
    EXPECT_FALSE(names.contains(QStringLiteral("inventoryPanel_settle")));
    // The return button stays, so the two checks above don't pass merely because the panel has no
    // buttons.
    EXPECT_TRUE(names.contains(QStringLiteral("inventoryPanel_return")));
    delete panel;
}

// Every caption of the panel whole in every language ("IMEI/barcode", "Payment method" in English): the captions'
// column takes the width of the longest one.
TEST_F(InventorySidePanel, NoCaptionIsCutInAnyLanguage)
{
    storeBoss();
    // A credit sale with many fields filled, so that the captions tied to credit, customer,
    // operator and remark are measured too.
    const json::object sale = jsonObj(R"({"sale_record_id": "770008", "name": "苹果二手 iPhone 13 Pro 128G",
        "product_type": "used", "imei": "353596425625951", "sale_price": "2399", "cost_price": "1900", "profit": "499",
        "payment_method": "credit", "credit_amount": 1099, "customer_name": "刘先生", "operator_name": "演示店员",
        "remark": "展柜样机", "sale_time": "2026-03-17 17:31:00"})");
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        InventorySidePanelArgs args;
        args.row = sale;
        args.sold = true;
        QWidget *panel = buildInventorySidePanel(window.get(), std::move(args), window.get());
        // Puts the panel at the window's right edge and full height, keeping its own width: in a
        // window 1000 wide, a panel of 300 starts at 700. Changing the width here would defeat the
        // check for cut captions.
        panel->setGeometry(window->width() - panel->width(), 0, panel->width(), window->height());
        panel->show();
        // Lets the layout settle, as label widths mean nothing before it.
        pumpEvents(50);
        test_shots::keep(panel, QStringLiteral("inventory_side_panel_") + language);
        // Comparing with an empty list makes a failure print the labels that were cut.
        EXPECT_EQ(cutLabels(panel), QStringList());
        delete panel;
    }
}

// A picture of a workbench built from the kit: it proves the layout holds together (cards, metric tiles, the
// table's heading, rows with their picture boxes and painted chips) and is written to the build folder for a look.
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "support/async_test.h"
#include "support/test_shots.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(DesktopKitScreenshot, WorkspaceWithPanelMetricsAndTable)
{
    // The stock list as the backend sends it; the cells are read from the records. No record names a picture
    // (this test has no image host), so every row shows the empty picture box.
    const auto parsed = parseJson(std::string_view(R"([
        {"id":1,"name":"iPhone 15 Pro 256G 原色钛金属","imei":"358812345678900","retail_price":"6899","status":"在库"},
        {"id":2,"name":"华为 Mate 60 Pro 12+512G 雅丹黑","imei":"358812345686819","retail_price":5450.5,"status":"在库"},
        {"id":3,"name":"小米 14 16+1T 白色","imei":"358812345694738","retail_price":3999,"status":"已售"},
        {"id":4,"name":"OPPO Find X7 Ultra 16+512G","imei":"358812345702657","retail_price":"5299","status":"在库"},
        {"id":5,"name":"vivo X100 Pro 16+512G 星迹蓝","imei":"358812345710576","retail_price":4100,"status":"维修中"},
        {"id":6,"name":"荣耀 Magic6 Pro 12+256G","imei":"358812345718495","retail_price":"面议","status":"在库"}])"));
    // Stops here on a malformed literal, since the rows below are read from the parsed array
    // without another check.
    ASSERT_TRUE(parsed && parsed->is_array());
    // Makes a column reader for one key. The reader keeps only the pointer to the key, which is
    // fine for string literals, as they live as long as the program.
    const auto field = [](const char *key) {
        return [key](const json::object &record) { return firstNonEmptyText(record, {key}); };
    };
    // The list is copied into the column's function below, so each record gets the same three
    // chips.
    const auto chips = QList<DesktopChipSpec>{DesktopChipSpec::details("details", "详情"),
                                              DesktopChipSpec::edit("edit", "编辑"),
                                              DesktopChipSpec::remove("delete", "删除")};
    // The flex values add up to 13, so the product column takes 4/13 of the width and the status
    // column 1/13.
    auto *model = new DesktopRecordTableModel({
        {.title = QStringLiteral("商品"), .text = field("name"), .flex = 4, .thumbnail = field("images")},
        {.title = QStringLiteral("IMEI"), .text = field("imei"), .flex = 3},
        {.title = QStringLiteral("售价"),
         .text = [](const json::object &record) {
             // A record without the key shows an empty cell, whereas desktopMoney would turn a
             // null into "--". The prices are mixed on purpose: "6899" becomes ¥6899, 5450.5
             // becomes ¥5450.50 and "面议" stays as it is.
             const auto price = record.find("retail_price");
             return price == record.end() ? QString() : desktopMoney(price->value());
         },
         .flex = 2,
         .alignment = Qt::AlignRight},
        {.title = QStringLiteral("状态"), .text = field("status"), .flex = 1},
        {.title = QStringLiteral("操作"), .flex = 3, .alignment = Qt::AlignRight,
         .chips = [chips](const json::object &) { return chips; }},
    });
    model->setRows(parsed->as_array());
    // The headings come from the same model that fills the rows, so column order and flex are
    // stated in one place.
    auto *table = new DesktopDataTable(model->tableColumns());
    table->setModel(model);
    // The model was created without a parent; this makes the table its owner, so both are deleted
    // together.
    model->setParent(table);
    // Keeps the table tall enough for the colour check near its lower edge.
    table->setMinimumHeight(360);

    auto *metrics = new QWidget;
    auto *metricRow = new QHBoxLayout(metrics);
    metricRow->setContentsMargins(0, 0, 0, 0);
    metricRow->setSpacing(12);
    metricRow->addWidget(new DesktopMetricCard(QStringLiteral("在库数量"), QStringLiteral("1,286"),
                                               QStringLiteral("含配件 312 件"), desktopIcon(DesktopIcon::search, Qt::black),
                                               QColor(0x3B82F6), 84));
    auto *profit = new DesktopMetricCard(QStringLiteral("今日利润"), QStringLiteral("¥3260"), QString(),
                                         desktopIcon(DesktopIcon::add, Qt::black), QColor(0x10B981), 84);
    // Only the profit card gets the eye, so the picture shows cards with and without it side by
    // side.
    profit->setVisibilityToggleShown(true);
    metricRow->addWidget(profit);
    metricRow->addWidget(new DesktopMetricCard(QStringLiteral("本月销售"), QStringLiteral("¥182400"), QString(),
                                               desktopIcon(DesktopIcon::eye, Qt::black), QColor(0xF59E0B), 84));

    auto *toolbarContent = new QWidget;
    auto *toolbarRow = new QHBoxLayout(toolbarContent);
    toolbarRow->setContentsMargins(0, 0, 0, 0);
    toolbarRow->setSpacing(8);
    toolbarRow->addWidget(new DesktopSearchField(QStringLiteral("搜索型号 / IMEI"), 280));
    toolbarRow->addWidget(new DesktopMetricPill(QStringLiteral("在库"), QStringLiteral("974")));
    toolbarRow->addWidget(new DesktopMetricPill(QStringLiteral("已售"), QStringLiteral("312")));
    // The stretch takes the free width, which keeps the search field and pills at the left and the
    // export button at the right.
    toolbarRow->addStretch(1);
    toolbarRow->addWidget(new DesktopSecondaryButton(QStringLiteral("导出")));

    auto *panelBody = new QWidget;
    auto *panelColumn = new QVBoxLayout(panelBody);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(10);
    panelColumn->addWidget(new DesktopToolbarCard(toolbarContent));
    // With a stretch of 1 against none for the toolbar, the table takes the height that is left
    // over.
    panelColumn->addWidget(table, 1);
    auto *panel = new DesktopPanel(QStringLiteral("库存列表"), QStringLiteral("按入库时间排序"),
                                   {new DesktopGhostButton(QStringLiteral("刷新"), desktopIcon(DesktopIcon::back, QColor(0x1F2937)))},
                                   panelBody, QMargins(14, 0, 14, 14), true);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    bodyColumn->addWidget(metrics);
    // The panel grows in the same way, while the metric cards keep their own height.
    bodyColumn->addWidget(panel, 1);

    // The page stands on the stack and receives the widgets built above as plain pointers. Its
    // content is limited to 1200 in a page 1280 wide, which leaves (1280 - 1200) / 2 = 40 pixels
    // of background on each side.
    DesktopWorkspaceScaffold page({.title = QStringLiteral("库存管理"),
                                   .subtitle = QStringLiteral("管理门店的手机与配件库存"),
                                   .actions = {new DesktopSecondaryButton(QStringLiteral("批量入库")),
                                               new DesktopPrimaryButton(QStringLiteral("添加商品"),
                                                                        desktopIcon(DesktopIcon::add, Qt::black))},
                                   .body = body,
                                   .maxWidth = 1200});
    page.resize(1280, 820);
    page.show();
    // Lets the nested layouts settle before the picture is taken and positions are read.
    pumpEvents(50);

    const QImage shot = page.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Stored before the colour checks, so there is a picture to look at even when one of them
    // fails.
    test_shots::keep(shot, QStringLiteral("desktop_kit_workspace"));
    // The page background shows on both sides of the centred content, and the table card is white.
    EXPECT_EQ(shot.pixelColor(10, 400), QColor(0xF3F5F9));
    // The middle of the table, 20 pixels above its lower edge, is converted to page coordinates
    // because the picture was taken of the whole page.
    const QPoint inTable = table->mapTo(&page, QPoint(table->width() / 2, table->height() - 20));
    EXPECT_EQ(shot.pixelColor(inTable), QColor(Qt::white));
    // Makes sure that the white found above belongs to a table showing rows, not to its empty or
    // loading state.
    EXPECT_EQ(table->bodyState(), DesktopDataTable::BodyState::rows);
}

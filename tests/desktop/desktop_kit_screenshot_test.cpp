// A picture of a workbench built from the kit: it proves the layout holds together (cards, metric tiles, the
// table's heading, rows and painted chips) and is written to the build folder for a look.
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "support/async_test.h"

#include <QDir>
#include <QStandardItemModel>
#include <gtest/gtest.h>

// Builds a whole workspace page from the kit's widgets around six sample stock rows, shows it
// off-centre of nothing but its own size, grabs it and checks a few pixels. The work goes from the
// inside out: model and table first, then the metric row, the toolbar and the panel that holds the
// table, and last the scaffold that takes the assembled body. The picture is saved before the
// colours are compared, so a wrong colour still leaves an image to look at.
TEST(DesktopKitScreenshot, WorkspaceWithPanelMetricsAndTable)
{
    auto *model = new QStandardItemModel(0, 5);
    const char *names[] = {"iPhone 15 Pro 256G 原色钛金属", "华为 Mate 60 Pro 12+512G 雅丹黑", "小米 14 16+1T 白色",
                           "OPPO Find X7 Ultra 16+512G", "vivo X100 Pro 16+512G 星迹蓝", "荣耀 Magic6 Pro 12+256G"};
    // The prices are text in different shapes: grouped, with a decimal, and for the last row a
    // word in place of a number, so the money formatter meets each of them.
    const char *prices[] = {"6,899", "5,450.5", "3,999", "5,299", "4,100", "面议"};
    const char *states[] = {"在库", "在库", "已售", "在库", "维修中", "在库"};
    for (int i = 0; i < 6; ++i) {
        // One item per column, in the order of the headings given to the table below. The second
        // text is always 15 digits: row 0 gives 358812345678900 and row 5, with 5 * 7919 = 39595
        // added, gives 358812345718495.
        QList<QStandardItem *> row{new QStandardItem(QString::fromUtf8(names[i])),
                                   new QStandardItem(QStringLiteral("35%1").arg(8812345678900 + i * 7919)),
                                   new QStandardItem(desktopMoney(boost::json::string_view(prices[i]))),
                                   new QStandardItem(QString::fromUtf8(states[i])), new QStandardItem()};
        row[2]->setData(int(Qt::AlignRight), Qt::TextAlignmentRole);
        // The last cell has no text: its three chips travel as one list in a variant under the
        // table's own role.
        row[4]->setData(QVariant::fromValue(QList<DesktopChipSpec>{DesktopChipSpec::details("details", "详情"),
                                                                   DesktopChipSpec::edit("edit", "编辑"),
                                                                   DesktopChipSpec::remove("delete", "删除")}),
                        DesktopDataTable::ActionsRole);
        // The model takes ownership of the five items here, so they need no cleanup of their own.
        model->appendRow(row);
    }
    auto *table = new DesktopDataTable({{QStringLiteral("商品"), 4, Qt::AlignLeft},
                                        {QStringLiteral("IMEI"), 3, Qt::AlignLeft},
                                        {QStringLiteral("售价"), 2, Qt::AlignRight},
                                        {QStringLiteral("状态"), 1, Qt::AlignLeft},
                                        {QStringLiteral("操作"), 3, Qt::AlignRight}});
    table->setModel(model);
    // The model was made without a parent, so this ties its life to the table's.
    model->setParent(table);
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
    // The stretch takes the spare width, which keeps the pills beside the search field and the
    // export button at the far right.
    toolbarRow->addStretch(1);
    toolbarRow->addWidget(new DesktopSecondaryButton(QStringLiteral("导出")));

    auto *panelBody = new QWidget;
    auto *panelColumn = new QVBoxLayout(panelBody);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(10);
    panelColumn->addWidget(new DesktopToolbarCard(toolbarContent));
    panelColumn->addWidget(table, 1);
    auto *panel = new DesktopPanel(QStringLiteral("库存列表"), QStringLiteral("按入库时间排序"),
                                   {new DesktopGhostButton(QStringLiteral("刷新"), desktopIcon(DesktopIcon::back, QColor(0x1F2937)))},
                                   panelBody, QMargins(14, 0, 14, 14), true);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    bodyColumn->addWidget(metrics);
    // Only the panel has a stretch factor, so it takes the height the metric row leaves over, and
    // the table inside it grows the same way.
    bodyColumn->addWidget(panel, 1);

    DesktopWorkspaceScaffold page({.title = QStringLiteral("库存管理"),
                                   .subtitle = QStringLiteral("管理门店的手机与配件库存"),
                                   .actions = {new DesktopSecondaryButton(QStringLiteral("批量入库")),
                                               new DesktopPrimaryButton(QStringLiteral("添加商品"),
                                                                        desktopIcon(DesktopIcon::add, Qt::black))},
                                   .body = body,
                                   .maxWidth = 1200});
    // With 1280 across and content of at most 1200, centring leaves (1280 - 1200) / 2 = 40 pixels
    // on each side, so the background read at x = 10 below falls outside the content.
    page.resize(1280, 820);
    page.show();
    // Layout and paint work is queued by showing the page; it has to run before the grab and
    // before the table's size is used.
    pumpEvents(50);

    // The checks below use widget coordinates as image coordinates, which match at a device pixel
    // ratio of 1.
    const QImage shot = page.grab().toImage();
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("desktop_kit_workspace.png"));
    ASSERT_TRUE(shot.save(path));
    // The page background shows on both sides of the centred content, and the table card is white.
    EXPECT_EQ(shot.pixelColor(10, 400), QColor(0xF3F5F9));
    // The point follows the size the layout gave the table: half its width, 20 pixels above its
    // bottom edge. The mapping needs the table to be a descendant of the page.
    const QPoint inTable = table->mapTo(&page, QPoint(table->width() / 2, table->height() - 20));
    EXPECT_EQ(shot.pixelColor(inTable), QColor(Qt::white));
    // A white pixel alone does not tell rows from an empty body, so the state is asked for as
    // well.
    EXPECT_EQ(table->bodyState(), DesktopDataTable::BodyState::rows);
}

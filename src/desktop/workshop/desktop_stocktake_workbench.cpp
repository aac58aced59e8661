/*
 * Builds a fixed page that sends no requests and keeps no state: an empty state with a title and a
 * description line is made first, then passed with the titles and the close callback to the shared
 * tool frame.
 */
#include "desktop/workshop/desktop_stocktake_workbench.h"

#include "desktop/workshop/workshop_tools_overlay.h"

DesktopStocktakeWorkbench::DesktopStocktakeWorkbench(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopStocktakeWorkbench"));
    QWidget *empty = workshopToolEmptyState(QStringLiteral("inventory"), QStringLiteral("stocktakePage.empty.title"),
                                            QStringLiteral("暂无盘点商品"), QStringLiteral("stocktakePage.empty.desc"),
                                            QStringLiteral("扫描串码或条码开始盘点"), nullptr);
    workshopToolFrame(this, QStringLiteral("库存盘点"), QStringLiteral("核对账面库存与实物"), std::move(onClose), empty);
}

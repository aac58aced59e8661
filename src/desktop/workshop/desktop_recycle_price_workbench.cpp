/*
 * Builds a fixed page that sends no requests and keeps no state: the empty-state widget is made
 * first, then passed with the titles and the close callback to the shared tool frame.
 */
#include "desktop/workshop/desktop_recycle_price_workbench.h"

#include "desktop/workshop/workshop_tools_overlay.h"

DesktopRecyclePriceWorkbench::DesktopRecyclePriceWorkbench(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopRecyclePriceWorkbench"));
    QWidget *empty = workshopToolEmptyState(QStringLiteral("recycle"), QStringLiteral("recyclePricePage.noData"),
                                            QStringLiteral("暂无报价"), QString(), QString(), nullptr);
    workshopToolFrame(this, QStringLiteral("回收报价"), QStringLiteral("门店回收机型的参考报价"), std::move(onClose), empty);
}

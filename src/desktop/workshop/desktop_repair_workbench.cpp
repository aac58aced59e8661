/*
 * Supplies the repair table with its captions, columns and rows, and adds two actions to what
 * WorkshopListWorkbench does. A row's print action becomes a route that goes either to the test
 * hook or to the navigator above the widget. Adding an order awaits the dialog in a detached
 * coroutine and then forces a load, so the new order is fetched and not served from the cache.
 */
#include "desktop/workshop/desktop_repair_workbench.h"

#include "core/network/api_client.h"
#include "core/network/api_reply.h"
#include "core/routing/app_navigator.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/workshop/desktop_add_repair_dialog.h"
#include "desktop/workshop/workshop_columns.h"

#include <QPointer>
#include <QUrl>

using namespace std::chrono_literals;

DesktopRepairWorkbench::DesktopRepairWorkbench(int refreshToken, bool isActive, QWidget *parent, bool waitForArgs)
    : WorkshopListWorkbench(WorkshopListSpec{.objectPrefix = QStringLiteral("repair"),
                                             .title = QStringLiteral("维修管理"),
                                             .subtitle = QStringLiteral("维修单工作台"),
                                             .countLabel = QStringLiteral("维修单"),
                                             .empty = QStringLiteral("暂无维修单"),
                                             .addCaption = QStringLiteral("添加维修"),
                                             .addIcon = QStringLiteral("repairs"),
                                             .loadAction = QStringLiteral("加载维修单")},
                            workshop::repairColumns(), refreshToken, isActive, parent)
{
    begin(waitForArgs);
}

QString DesktopRepairWorkbench::printRouteOf(const json::object &repair)
{
    // The id is percent-encoded so that it stays one query value: "A&1" becomes "A%261". The
    // encoded bytes are plain ASCII, so fromLatin1 loses nothing. An order without an id gives a
    // route that ends in "id=".
    return QStringLiteral("/pkg-repair/repair-print/repair-print?id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(workshop::repairIdOf(repair)));
}

QCoro::Task<WorkshopRows> DesktopRepairWorkbench::fetchRows(bool forceRefresh)
{
    ApiGetOptions options;
    options.owner = this;
    options.cacheTtl = forceRefresh ? 0ms : 12000ms;
    options.dedupe = !forceRefresh;
    json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-repairs.php"), options);
    // Taken before the reply is moved into repairRowsOf, which leaves nothing dependable to read.
    std::optional<QString> copyReason = ApiReply::earlierCopyReason(reply);
    co_return WorkshopRows{workshop::repairRowsOf(std::move(reply)), std::move(copyReason)};
}

void DesktopRepairWorkbench::rowAction(const json::object &record, const QString &actionId)
{
    // The id has to match the one the action column in workshop::repairColumns gives its chip;
    // other ids are ignored.
    if (actionId != QLatin1String("print"))
        return;
    const QString route = printRouteOf(record);
    // The hook wins over the navigator when set. With neither one present the action does nothing.
    if (m_pushRoute) {
        m_pushRoute(route);
    } else if (AppNavigator *navigator = AppNavigator::of(this)) {
        // The lambda captures nothing and takes its values as parameters on purpose. Parameters
        // are copied into the coroutine frame, while captures would live in the temporary lambda
        // object, which is gone once this statement ends, though push may still be running.
        startDetached([](AppNavigator *nav, QString target) -> QCoro::Task<void> {
            co_await nav->push(target);
        }(navigator, route), QStringLiteral("repair print"));
    }
}

void DesktopRepairWorkbench::addRequested()
{
    startDetached(addRepair(), QStringLiteral("add repair"));
}

QCoro::Task<void> DesktopRepairWorkbench::addRepair()
{
    QPointer<DesktopRepairWorkbench> self(this);
    const bool saved = co_await showDesktopAddRepairDialog(this);
    // Self comes first: if the workbench was destroyed while the dialog was open, neither the
    // toast nor the load may touch it.
    if (!self || !saved)
        co_return;
    AppToast::show(this, literal(QStringLiteral("新增成功")));
    co_await load(true);
}

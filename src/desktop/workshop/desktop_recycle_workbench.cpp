/*
 * Supplies the trade-in table with its captions, columns and rows, and leaves the list handling to
 * WorkshopListWorkbench. Rows come from fetchRows, which turns one reply into records plus an
 * optional reason. Adding a record runs as a detached coroutine that ends in a forced load.
 */
#include "desktop/workshop/desktop_recycle_workbench.h"

#include "core/network/api_client.h"
#include "core/network/api_reply.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/workshop/desktop_add_recycle_dialog.h"
#include "desktop/workshop/workshop_columns.h"

#include <QPointer>

using namespace std::chrono_literals;

DesktopRecycleWorkbench::DesktopRecycleWorkbench(int refreshToken, bool isActive, QWidget *parent, bool waitForArgs)
    : WorkshopListWorkbench(WorkshopListSpec{.objectPrefix = QStringLiteral("recycle"),
                                             .title = QStringLiteral("回收登记"),
                                             .subtitle = QStringLiteral("回收记录工作台"),
                                             .countLabel = QStringLiteral("回收记录"),
                                             .empty = QStringLiteral("暂无回收记录"),
                                             .addCaption = QStringLiteral("入库回收"),
                                             .addIcon = QStringLiteral("recycle"),
                                             .loadAction = QStringLiteral("加载回收记录")},
                            workshop::recycleColumns(), refreshToken, isActive, parent)
{
    // Called from this constructor's body because a virtual call made in the base constructor
    // would not yet reach this class's fetchRows.
    begin(waitForArgs);
}

QCoro::Task<WorkshopRows> DesktopRecycleWorkbench::fetchRows(bool forceRefresh)
{
    ApiGetOptions options;
    options.owner = this;
    // A forced load accepts no cached reply and shares no running request, so a record saved a
    // moment ago is not missed; other loads accept a reply up to 12 seconds old.
    options.cacheTtl = forceRefresh ? 0ms : 12000ms;
    options.dedupe = !forceRefresh;
    json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-recycles.php"), options);
    // Must be read before the next statement moves the reply away.
    std::optional<QString> copyReason = ApiReply::earlierCopyReason(reply);
    co_return WorkshopRows{workshop::recycleRowsOf(std::move(reply)), std::move(copyReason)};
}

void DesktopRecycleWorkbench::addRequested()
{
    startDetached(addRecycle(), QStringLiteral("add trade-in"));
}

QCoro::Task<void> DesktopRecycleWorkbench::addRecycle()
{
    QPointer<DesktopRecycleWorkbench> self(this);
    const std::optional<bool> saved = co_await showDesktopAddRecycleDialog(this);
    // The workbench may be destroyed while the dialog is awaited, so self is tested before any
    // member is used. An empty optional and false both differ from true, and both end here without
    // a toast or a load.
    if (!self || saved != true)
        co_return;
    AppToast::show(this, literal(QStringLiteral("保存成功")));
    co_await load(true);
}

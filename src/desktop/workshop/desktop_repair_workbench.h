// The repairs module of the desktop main window ("维修管理"): the store's repair orders in one table, a new order
// through the add-repair dialog, and each row's "打印", which opens the repair label page for that order.
#pragma once

#include "desktop/workshop/workshop_list_workbench.h"

#include <functional>

class DesktopRepairWorkbench : public WorkshopListWorkbench
{
    Q_OBJECT
public:
    // `waitForArgs`: built by the main window, which hands the real arguments right after.
    DesktopRepairWorkbench(int refreshToken, bool isActive, QWidget *parent = nullptr, bool waitForArgs = false);

    // The repair label route of an order.
    static QString printRouteOf(const json::object &repair);

    // Tests: where routes go instead of the navigator above the workbench.
    void setRoutePusherForTesting(std::function<void(QString)> push) { m_pushRoute = std::move(push); }

protected:
    QCoro::Task<WorkshopRows> fetchRows(bool forceRefresh) override;
    void rowAction(const json::object &record, const QString &actionId) override;
    void addRequested() override;

private:
    QCoro::Task<void> addRepair();

    std::function<void(QString)> m_pushRoute;
};

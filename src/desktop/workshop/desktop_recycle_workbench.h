// The trade-ins module of the desktop main window ("回收登记"): the store's trade-in records in one table and a
// new record through the add trade-in dialog.
#pragma once

#include "desktop/workshop/workshop_list_workbench.h"

class DesktopRecycleWorkbench : public WorkshopListWorkbench
{
    Q_OBJECT
public:
    // `waitForArgs`: built by the main window, which hands the real arguments right after.
    DesktopRecycleWorkbench(int refreshToken, bool isActive, QWidget *parent = nullptr, bool waitForArgs = false);

protected:
    QCoro::Task<WorkshopRows> fetchRows(bool forceRefresh) override;
    void addRequested() override;

private:
    QCoro::Task<void> addRecycle();
};

// The staff module of the desktop main window ("店员管理"): the owner and the staff members of the store. The
// list comes from the list with the owner; when that one is empty (or fails), from the plain staff list.
#pragma once

#include "desktop/workshop/workshop_list_workbench.h"

class DesktopStaffWorkbench : public WorkshopListWorkbench
{
    Q_OBJECT
public:
    // `waitForArgs`: built by the main window, which hands the real arguments right after.
    DesktopStaffWorkbench(int refreshToken, bool isActive, QWidget *parent = nullptr, bool waitForArgs = false);

protected:
    QCoro::Task<WorkshopRows> fetchRows(bool forceRefresh) override;
};

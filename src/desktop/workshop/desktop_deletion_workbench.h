// The recently-deleted module of the desktop main window ("最近删除"): the deletion logs page, embedded in the
// module frame. The page loads when it is built; it loads its first page again whenever the module becomes
// current, and when a new token arrives while it is current.
#pragma once

#include "desktop/shell/desktop_root_shell.h"

#include <QWidget>

class DeletionLogsPage;

class DesktopDeletionWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    // `waitForArgs`: built by the main window, which hands the real arguments right after; those first
    // arguments do not load again what the page's own first load is already asking for.
    DesktopDeletionWorkbench(int refreshToken, bool isActive, QWidget *parent = nullptr, bool waitForArgs = false);

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    DeletionLogsPage *page() const { return m_page; }

private:
    DesktopModuleArgs m_args;
    bool m_waitingForArgs = false;
    DeletionLogsPage *m_page = nullptr;
};

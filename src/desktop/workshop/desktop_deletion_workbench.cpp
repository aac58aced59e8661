/*
 * Hosts the embedded deletion logs page in a module frame and decides which argument changes call
 * for a reload. Each updateModuleArgs call compares the incoming arguments with the stored ones,
 * so they are replaced on every call, reload or not.
 */
#include "desktop/workshop/desktop_deletion_workbench.h"

#include "desktop/widgets/desktop_scaffold.h"
#include "features/account/presentation/deletion_logs_page.h"

#include <QVBoxLayout>

DesktopDeletionWorkbench::DesktopDeletionWorkbench(int refreshToken, bool isActive, QWidget *parent, bool waitForArgs)
    : QWidget(parent)
    , m_waitingForArgs(waitForArgs)
{
    setObjectName(QStringLiteral("deletionWorkbench"));
    m_args.refreshToken = refreshToken;
    m_args.isActive = isActive;
    DeletionLogsPage::Options options;
    options.embedded = true;
    m_page = new DeletionLogsPage(options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DesktopModuleScaffold(QStringLiteral("最近删除"), QStringLiteral("删除记录工作台"), nullptr,
                                                m_page, this));
}

void DesktopDeletionWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    const DesktopModuleArgs previous = m_args;
    m_args = args;
    // The skipped first arguments are already stored above, so the next call compares with them
    // and not with the constructor's values.
    if (m_waitingForArgs) {
        m_waitingForArgs = false;
        return;
    }
    // A token that changes while the module is inactive is only stored; the later activation
    // reloads whatever the token is.
    const bool becameActive = args.isActive && !previous.isActive;
    const bool newToken = args.isActive && args.refreshToken != previous.refreshToken;
    if (becameActive || newToken)
        m_page->reload();
}

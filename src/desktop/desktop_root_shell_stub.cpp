/*
 * Shows the id of the current module in a label and replaces it whenever a module request arrives.
 * The start module comes from a numeric tab index; later ones are taken from the request channel,
 * either on its signal or once from the event loop after construction.
 */
#include "desktop/desktop_root_shell_stub.h"

#include "desktop/desktop_module_request.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Index 2 gives "statistics"; 0, negative and unknown indexes fall to "dashboard".
QString moduleIdFromLegacyTab(int index)
{
    switch (index) {
    case 1:
        return QStringLiteral("inventory");
    case 2:
        return QStringLiteral("statistics");
    case 3:
        return QStringLiteral("profile");
    default:
        return QStringLiteral("dashboard");
    }
}

} // namespace

DesktopRootShell::DesktopRootShell(int initialIndex, QWidget *parent)
    : QWidget(parent)
    , m_moduleId(moduleIdFromLegacyTab(initialIndex))
{
    setObjectName(QStringLiteral("desktopRootShell"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Quindaroz"), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    layout->addWidget(title);
    m_moduleLabel = new QLabel(m_moduleId, this);
    m_moduleLabel->setObjectName(QStringLiteral("desktopShellModule"));
    m_moduleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_moduleLabel);
    layout->addStretch(1);

    connect(DesktopModuleRequest::slot(), &DesktopModuleRequestSlot::pendingModuleChanged, this,
            [this](const QString &id) {
                if (!id.isNull())
                    takePendingRequest();
            });
    // A request made before the window existed is taken once it is on screen.
    QTimer::singleShot(0, this, [this] { takePendingRequest(); });
}

// Taking empties the slot, which signals a null id back to this widget; the listener above skips
// it. With nothing pending the current module stays.
void DesktopRootShell::takePendingRequest()
{
    const QString id = DesktopModuleRequest::take();
    if (id.isEmpty())
        return;
    m_moduleId = id;
    m_moduleLabel->setText(id);
}

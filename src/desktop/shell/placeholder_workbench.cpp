#include "desktop/shell/placeholder_workbench.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPlaceholderWorkbench, "qnz.desktop.workbench")

PlaceholderWorkbench::PlaceholderWorkbench(const QString &moduleId, const QString &title, bool hasActiveFlag,
                                           QWidget *parent)
    : QWidget(parent)
    , m_moduleId(moduleId)
    , m_hasActiveFlag(hasActiveFlag)
{
    setObjectName(QStringLiteral("desktopWorkbench_") + moduleId);
    // A QWidget subclass does not paint a style sheet background without this attribute. The id
    // selector below keeps the colour from spreading to child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#desktopWorkbench_%1 { background: #EFF2F7; }").arg(moduleId));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("placeholderCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#placeholderCard { background: white; border-radius: 16px; }"));
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(24, 20, 24, 20);
    auto *heading = new Text(title, card);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #111827;"));
    m_status = new Text(card);
    m_status->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    inner->addWidget(heading);
    inner->addWidget(m_status);
    inner->addStretch(1);
    column->addWidget(card, 1);
}

// The first call loads even when inactive. Later calls load only if the token changed and the
// module is active or has no active flag. The token is compared with the last call's, whether or
// not that one loaded: 3 to 4 while inactive loads nothing, and a further call with 4 loads
// nothing either.
void PlaceholderWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    const DesktopModuleArgs previous = m_args;
    // Must come before load(), which reports the token from m_args.
    m_args = args;
    qCInfo(lcPlaceholderWorkbench) << m_moduleId << "refreshToken" << args.refreshToken << "isActive" << args.isActive
                                   << "openAdd" << args.openAdd;
    bool openAdd = false;
    if (!m_initialised) {
        m_initialised = true;
        load();
        openAdd = args.openAdd;
    } else if (args.refreshToken != previous.refreshToken && (args.isActive || !m_hasActiveFlag)) {
        load();
        openAdd = args.openAdd;
    }
    // openAdd counts only in a call that loads, so repeating the same arguments does not ask for
    // the dialog twice. The request follows the loaded signal.
    if (openAdd) {
        ++m_addDialogCount;
        Q_EMIT addDialogRequested();
    }
    m_status->setText(QStringLiteral("refreshToken %1 · %2").arg(args.refreshToken).arg(args.isActive ? "active" : "inactive"));
}

void PlaceholderWorkbench::load()
{
    ++m_loadCount;
    qCInfo(lcPlaceholderWorkbench) << m_moduleId << "loads, token" << m_args.refreshToken;
    Q_EMIT loaded(m_args.refreshToken);
}

PlaceholderToolOverlay::PlaceholderToolOverlay(const QString &toolId, const QString &title,
                                               std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_toolId(toolId)
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("desktopTool_") + toolId);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#desktopTool_%1 { background: #EFF2F7; }").arg(toolId));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    auto *heading = new Text(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #111827;"));
    auto *close = new QPushButton(appIcon(QStringLiteral("close")), QString(), this);
    close->setObjectName(QStringLiteral("desktopToolClose"));
    close->setFixedSize(36, 36);
    connect(close, &QPushButton::clicked, this, &PlaceholderToolOverlay::requestClose);
    auto *row = new QHBoxLayout;
    row->addWidget(heading, 1);
    row->addWidget(close);
    column->addLayout(row);
    column->addStretch(1);
}

// The overlay neither hides nor deletes itself: closing is left to the callback, and with an empty
// one nothing happens.
void PlaceholderToolOverlay::requestClose()
{
    if (m_onClose)
        m_onClose();
}

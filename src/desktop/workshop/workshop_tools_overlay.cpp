#include "desktop/workshop/workshop_tools_overlay.h"

#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/widgets/app_icon.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_tool_back_leading.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void workshopToolFrame(QWidget *host, const QString &title, const QString &subtitle, std::function<void()> onClose,
                       QWidget *body)
{
    DesktopWorkspaceOptions options;
    options.title = title;
    options.subtitle = subtitle;
    options.leading = desktopToolBackLeading(std::move(onClose));
    options.leading->setObjectName(QStringLiteral("workshopToolBack"));
    options.body = body;
    auto *frame = new DesktopWorkspaceScaffold(options, host);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

QWidget *workshopToolEmptyState(const QString &icon, const QString &titleKey, const QString &titleZh,
                                const QString &descKey, const QString &descZh, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("workshopToolEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 60, 24, 60);
    column->setSpacing(10);
    column->addStretch(1);
    auto *picture = new QLabel(box);
    picture->setPixmap(appIcon(icon, QColor(0xC0, 0xC4, 0xCC)).pixmap(56, 56));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto *title = new QLabel(box);
    title->setObjectName(QStringLiteral("workshopToolEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #374151;"));
    column->addWidget(title);
    QLabel *desc = nullptr;
    if (!descKey.isEmpty()) {
        desc = new QLabel(box);
        desc->setObjectName(QStringLiteral("workshopToolEmptyDesc"));
        desc->setAlignment(Qt::AlignCenter);
        desc->setWordWrap(true);
        desc->setStyleSheet(QStringLiteral("font-size: 13px; color: #9CA3AF;"));
        column->addWidget(desc);
    }
    column->addStretch(1);
    const auto translate = [box, title, desc, titleKey, titleZh, descKey, descZh] {
        title->setText(AppScope::t(box, titleKey, titleZh));
        if (desc)
            desc->setText(AppScope::t(box, descKey, descZh));
    };
    translate();
    new AppScopeBinding(box, translate);
    return box;
}

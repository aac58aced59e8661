/*
 * Shows the user agreement or the privacy policy in a barrier dialog and suspends the calling
 * coroutine until that dialog has ended. The public size function also serves the dialog as its
 * size rule, through a small adapter.
 */
#include "desktop/settings/desktop_legal_dialog.h"

#include "desktop/shell/desktop_barrier_dialog.h"
#include "core/widgets/dialog_finished.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

QSize desktopLegalDialogSize(const QSize &windowSize)
{
    // Width and height are chosen apart: an 800 x 700 window gives 760 x 664, and so does one of
    // 1000 x 700.
    const int width = windowSize.width() >= 900 ? 760 : windowSize.width() - 40;
    const int height = windowSize.height() >= 820 ? 720 : windowSize.height() - 36;
    return {width, height};
}

namespace {

QSize legalSizeRule(const QSize &windowSize, int)
{
    return desktopLegalDialogSize(windowSize);
}

} // namespace

QCoro::Task<void> showDesktopLegalDialog(QWidget *parent, LegalDocumentType type)
{
    const bool privacy = type == LegalDocumentType::privacyPolicy;
    // A QPointer, as the parent may destroy the dialog while the coroutine waits; it then reads
    // null and deleteLater() is skipped.
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(
        parent, privacy ? QStringLiteral("隐私政策") : QStringLiteral("用户协议"),
        privacy ? QStringLiteral("个人信息收集、使用与保护说明") : QStringLiteral("服务条款与使用约定"), &legalSizeRule);
    dialog->setObjectName(QStringLiteral("desktopLegalDialog"));

    auto *scroll = new QScrollArea(dialog->card());
    scroll->setObjectName(QStringLiteral("desktopLegalScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(new LegalDocumentContent(type, QMargins(18, 16, 18, 20), true));
    dialog->bodyLayout()->addWidget(scroll);

    dialog->open();
    // Ends also when the dialog goes with its page (a route closed, a sign-out) without finishing.
    DialogFinished finished(dialog.data());
    co_await finished;
    if (dialog)
        dialog->deleteLater();
}

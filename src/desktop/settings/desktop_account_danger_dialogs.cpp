/*
 * Shows the account maintenance tasks as pages inside one shared dialog frame. Each entry point
 * picks a title, subtitle, size and page factory and awaits showAccountToolDialog, which builds
 * the frame, restyles its header, asks the factory for the page and then waits until the dialog
 * has finished. The page and the frame meet in one callback, closeHost, which rejects the dialog
 * and so ends the wait. The size rule is handed to the dialog, which supplies the window size to
 * fit.
 */
#include "desktop/settings/desktop_account_danger_dialogs.h"

#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory_io/inventory_io_page.h"
#include "desktop/settings/settings_dialog_support.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "features/account/presentation/clear_data_page.h"
#include "features/account/presentation/delete_account_page.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace desktop_account_danger_dialogs {

// Stands in for the maintenance page until it is built: the page's title, centred.
AccountToolPageFactory placeholderPage(const QString &pageTitle)
{
    return [pageTitle](const std::function<void()> &) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("accountToolPage"));
        auto *layout = new QVBoxLayout(page);
        auto *title = new Text(pageTitle, page);
        title->setObjectName(QStringLiteral("accountToolPageTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #5E6673;"));
        layout->addWidget(title, 1);
        return page;
    };
}

// The tool frame's title bar is tighter than the shared frame's: a smaller title over a dimmed black
// explanation, and corners that follow the box's larger rounding.
void restyleHeader(DesktopBarrierDialog *dialog)
{
    // The header parts are found by object name, so this must run after the dialog's constructor
    // has built them. A part that isn't found keeps the shared look. The 18px top corners match
    // the card radius set in showAccountToolDialog; change the two together, or the yellow bar no
    // longer follows the card's outline.
    if (auto *header = dialog->findChild<QWidget *>(QStringLiteral("desktopDialogHeader"))) {
        header->setStyleSheet(QStringLiteral("#desktopDialogHeader { background: #FFE34D; border-top-left-radius: 18px;"
                                             " border-top-right-radius: 18px; }"));
        if (header->layout())
            header->layout()->setContentsMargins(18, 12, 8, 12);
    }
    if (auto *title = dialog->findChild<Text *>(QStringLiteral("desktopDialogTitle")))
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: #000000;"));
    if (auto *caption = dialog->findChild<Text *>(QStringLiteral("desktopDialogCaption")))
        caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 500; color: rgba(0, 0, 0, 158);"));
}

} // namespace desktop_account_danger_dialogs

QCoro::Task<void> showAccountToolDialog(QWidget *parent, QString title, QString subtitle, QSize requested,
                                        const AccountToolPageFactory &pageFactory)
{
    using namespace desktop_account_danger_dialogs;
    // Takes the requested size by value, so the rule doesn't depend on this coroutine's
    // parameters.
    const auto sizeRule = [requested](const QSize &windowSize, int) {
        return desktopAccountToolDialogSize(windowSize, requested);
    };
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(parent, title, subtitle, sizeRule);
    dialog->setObjectName(QStringLiteral("desktopAccountToolDialog"));
    dialog->card()->setStyleSheet(QStringLiteral("#desktopDialogCard { background: #F5F6F8; border-radius: 18px; }"));
    restyleHeader(dialog);
    dialog->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    // Holds a QPointer rather than the bare dialog, so a page that calls this after the dialog has
    // gone does nothing.
    const std::function<void()> closeHost = [target = dialog] {
        if (target)
            target->reject();
    };
    // An empty factory, or one that returns null, leaves the body empty; the frame still opens and
    // can be closed.
    if (QWidget *page = pageFactory ? pageFactory(closeHost) : nullptr)
        dialog->bodyLayout()->addWidget(page);
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    if (dialog)
        dialog->deleteLater();
}

QSize desktopAccountToolDialogSize(const QSize &windowSize, const QSize &requested)
{
    // Width and height are decided separately. With 820 x 760 requested in an 850 x 900 window,
    // 850 is below 868, so the width becomes 810, while 900 is not below 808, so the height stays
    // 760.
    const int width = windowSize.width() < requested.width() + 48 ? windowSize.width() - 40 : requested.width();
    const int height = windowSize.height() < requested.height() + 48 ? windowSize.height() - 36 : requested.height();
    return {width, height};
}

// The tasks' pages and sizes are named before each wait (GCC 12 and temporaries of a co_await expression).
QCoro::Task<void> showDesktopClearDataDialog(QWidget *parent, QString initialMode)
{
    // Only the exact text "factory" selects the reset wording; other modes get the cleaning title.
    // The page receives the mode string unchanged either way.
    const bool factory = initialMode == QLatin1String("factory");
    const QString title = factory ? QStringLiteral("恢复初始") : QStringLiteral("数据清理");
    const QString subtitle = factory ? QStringLiteral("清空经营数据并恢复到刚注册状态（账号本身会保留）")
                                     : QStringLiteral("选择模块清理经营数据，操作前需短信验证");
    const QSize size(820, 760);
    AccountToolPageFactory page = [initialMode](const std::function<void()> &closeHost) -> QWidget * {
        return new ClearDataTargetPage(initialMode, true, closeHost);
    };
    co_await showAccountToolDialog(parent, title, subtitle, size, page);
}

QCoro::Task<void> showDesktopDeleteAccountDialog(QWidget *parent)
{
    const QSize size(720, 720);
    AccountToolPageFactory page = [](const std::function<void()> &closeHost) -> QWidget * {
        return new DeleteAccountPage(true, closeHost);
    };
    co_await showAccountToolDialog(parent, QStringLiteral("注销账号"),
                                   QStringLiteral("永久删除账号与数据，需短信验证，操作不可恢复"), size, page);
}

QCoro::Task<void> showDesktopInventoryIoDialog(QWidget *parent)
{
    const QSize size(1080, 820);
    // This page ignores closeHost, so unlike the other two tasks it cannot end the dialog itself.
    const AccountToolPageFactory page = [](const std::function<void()> &) { return new InventoryIoPage; };
    co_await showAccountToolDialog(parent, QStringLiteral("库存导入导出"),
                                   QStringLiteral("Excel / CSV 导出与批量导入（只新增，不覆盖已有 IMEI）· 仅店主"),
                                   size, page);
}

/*
 * Three openers each pick a tool with its texts and pass them to one coroutine, which builds the
 * frame, restyles it, inserts the page and waits until the dialog has closed. The tool travels
 * through the frame as a plain int and returns in the size rule, where it is turned back into a
 * requested size and fitted to the window.
 */
#include "desktop/desktop_account_danger_dialogs.h"

#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/desktop_barrier_dialog.h"
#include "desktop/settings/settings_dialog_support.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The tools, in the order of the size table below; the frame's size rule is told which one by its index.
enum class AccountTool { clearData, factoryReset, deleteAccount, inventoryIo };

QSize requestedSize(AccountTool tool)
{
    switch (tool) {
    case AccountTool::clearData:
    case AccountTool::factoryReset:
        return {820, 760};
    case AccountTool::deleteAccount:
        return {720, 720};
    case AccountTool::inventoryIo:
        return {1080, 820};
    }
    // Reached only by a value outside the enumerators, which the cast from int in
    // accountToolSizeRule could produce. Leaving out a default case lets compilers warn when a new
    // tool has no size.
    return {820, 760};
}

// The frame takes a plain function pointer, which cannot capture the tool, so `variant` must carry
// the int value of an AccountTool.
QSize accountToolSizeRule(const QSize &windowSize, int variant)
{
    return desktopAccountToolDialogSize(windowSize, requestedSize(static_cast<AccountTool>(variant)));
}

// Stands in for the maintenance page until it is built: the page's title, centred.
QWidget *placeholderPage(const QString &pageTitle, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("accountToolPage"));
    auto *layout = new QVBoxLayout(page);
    auto *title = new Text(pageTitle, page);
    title->setObjectName(QStringLiteral("accountToolPageTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #5E6673;"));
    layout->addWidget(title, 1);
    return page;
}

// The tool frame's title bar is tighter than the shared frame's: a smaller title over a dimmed black
// explanation, and corners that follow the box's larger rounding.
void restyleHeader(DesktopBarrierDialog *dialog)
{
    // The parts are looked up by object name, so one that is missing or renamed in the frame is
    // skipped silently and keeps the frame's own style.
    if (auto *header = dialog->findChild<QWidget *>(QStringLiteral("desktopDialogHeader"))) {
        // The id selector keeps the background off the header's children. The 18px corners must
        // match the card radius set in showAccountToolDialog.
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

// The texts are taken by value so that the coroutine holds its own copies while it is suspended.
QCoro::Task<void> showAccountToolDialog(QWidget *parent, AccountTool tool, QString pageTitle, QString title,
                                        QString subtitle)
{
    // Becomes null if the dialog is destroyed during the wait, for instance together with its
    // parent.
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(parent, title, subtitle, &accountToolSizeRule, static_cast<int>(tool));
    dialog->setObjectName(QStringLiteral("desktopAccountToolDialog"));
    dialog->card()->setStyleSheet(QStringLiteral("#desktopDialogCard { background: #F5F6F8; border-radius: 18px; }"));
    restyleHeader(dialog);
    dialog->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    dialog->bodyLayout()->addWidget(placeholderPage(pageTitle, dialog->card()));
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // By default closing a QDialog only hides it, so it is deleted here; deleteLater leaves that
    // to the event loop, after any handler still running.
    if (dialog)
        dialog->deleteLater();
}

} // namespace

// Width and height are decided separately. For 820 x 760 in a 1000 x 700 window, 1000 is not below
// 868, so the width stays 820, while 700 is below 808, so the height becomes 700 - 36 = 664.
QSize desktopAccountToolDialogSize(const QSize &windowSize, const QSize &requested)
{
    const int width = windowSize.width() < requested.width() + 48 ? windowSize.width() - 40 : requested.width();
    const int height = windowSize.height() < requested.height() + 48 ? windowSize.height() - 36 : requested.height();
    return {width, height};
}

QCoro::Task<void> showDesktopClearDataDialog(QWidget *parent, QString initialMode)
{
    // Only the exact, case-sensitive text "factory" opens the reset; any other mode, including the
    // default "partial", opens the module clearing.
    if (initialMode == QLatin1String("factory"))
        co_await showAccountToolDialog(parent, AccountTool::factoryReset, QStringLiteral("恢复初始"),
                                       QStringLiteral("恢复初始"),
                                       QStringLiteral("清空经营数据并恢复到刚注册状态（账号本身会保留）"));
    else
        co_await showAccountToolDialog(parent, AccountTool::clearData, QStringLiteral("数据清理"),
                                       QStringLiteral("数据清理"),
                                       QStringLiteral("选择模块清理经营数据，操作前需短信验证"));
}

QCoro::Task<void> showDesktopDeleteAccountDialog(QWidget *parent)
{
    co_await showAccountToolDialog(parent, AccountTool::deleteAccount, QStringLiteral("注销账号"),
                                   QStringLiteral("注销账号"),
                                   QStringLiteral("永久删除账号与数据，需短信验证，操作不可恢复"));
}

QCoro::Task<void> showDesktopInventoryIoDialog(QWidget *parent)
{
    // The largest request, 1080 x 820: it is granted in full only from a window of 1128 x 868.
    co_await showAccountToolDialog(parent, AccountTool::inventoryIo, QStringLiteral("库存导入导出"),
                                   QStringLiteral("库存导入导出"),
                                   QStringLiteral("Excel / CSV 导出与批量导入（只新增，不覆盖已有 IMEI）· 仅店主"));
}

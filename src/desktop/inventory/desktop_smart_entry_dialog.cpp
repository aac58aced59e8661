/*
 * Runs the stock-in page inside a dialog and waits for it as a coroutine. The requested product
 * type is narrowed to a known one, the page is built with it on the dialog's card, and the
 * dialog's result code becomes the bool the caller awaits.
 */
#include "desktop/inventory/desktop_smart_entry_dialog.h"

#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "features/smart_entry/presentation/smart_entry_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace desktop_smart_entry_dialog {

QSize dialogSize(const QSize &window, int)
{
    return desktopSmartEntryDialogSize(window);
}

// The page the dialog hosts; the one place that names it. After a stock-in the embedded page finishes the dialog
// it sits in with true (its leave-after-entry step).
QWidget *buildSmartEntryPage(const QString &productType, QWidget *parent)
{
    return new SmartEntryPage(true, productType, parent);
}

// Trims and lowercases before comparing, so " Used " gives "used"; an unknown type such as "phone"
// gives an empty string, which the page receives in its place.
QString acceptedType(const QString &type)
{
    const QString t = type.trimmed().toLower();
    return t == QLatin1String("new") || t == QLatin1String("used") || t == QLatin1String("accessory") ? t : QString();
}

} // namespace desktop_smart_entry_dialog
} // namespace

// The products are cut to whole pixels before clamping: a 1280 x 720 window gives 921 x 620, since
// 619 falls below the lower bound.
QSize desktopSmartEntryDialogSize(const QSize &windowSize)
{
    return QSize(std::clamp(int(windowSize.width() * 0.72), 820, 980), std::clamp(int(windowSize.height() * 0.86), 620, 780));
}

QCoro::Task<bool> showDesktopSmartEntryDialog(QWidget *parent, QString initialProductType)
{
    auto *dialog = new DesktopBarrierDialog(parent, QStringLiteral("智能入库"), QStringLiteral("图片识别 + 表单入库，门店柜台一屏完成"),
                                            &desktop_smart_entry_dialog::dialogSize);
    dialog->setObjectName(QStringLiteral("desktopSmartEntryDialog"));
    // The dialog deletes itself once closed, so the result is taken from the awaited value below
    // and not read back from the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setBarrierDismissible(false);
    QWidget *page =
        desktop_smart_entry_dialog::buildSmartEntryPage(desktop_smart_entry_dialog::acceptedType(initialProductType), dialog->card());
    page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("smartEntryPage") : page->objectName());
    page->setStyleSheet(QStringLiteral("background: #F5F6F8;"));
    dialog->bodyLayout()->addWidget(page, 1);
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

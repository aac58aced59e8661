#include "desktop/desktop_dialogs_stub.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace {

QCoro::Task<void> showPlaceholderDialog(QWidget *parent, QString title)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("placeholderDialog"));
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("placeholderDialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto *close = new QPushButton(QStringLiteral("关闭"), dialog);
    close->setObjectName(QStringLiteral("placeholderDialogClose"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(close);
    dialog->open();
    // QCoro delivers the signal queued, so the dialog is deleted only after it has been seen.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

} // namespace

QCoro::Task<void> showDesktopAboutDialog(QWidget *parent)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("关于我们"));
}

QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("AI助手"));
}

QCoro::Task<void> showDesktopDeleteAccountDialog(QWidget *parent)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("注销账号"));
}

QCoro::Task<void> showDesktopInventoryIoDialog(QWidget *parent)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("库存导入导出"));
}

QCoro::Task<void> showDesktopClearDataDialog(QWidget *parent, QString initialMode)
{
    co_await showPlaceholderDialog(parent, initialMode == QLatin1String("factory") ? QStringLiteral("恢复初始")
                                                                                    : QStringLiteral("数据清理"));
}

QCoro::Task<void> showDesktopLegalDialog(QWidget *parent, LegalDocumentType type)
{
    co_await showPlaceholderDialog(parent, type == LegalDocumentType::privacyPolicy ? QStringLiteral("隐私政策")
                                                                                     : QStringLiteral("用户协议"));
}

QCoro::Task<void> showDesktopChannelIntroDialog(QWidget *parent, DesktopChannelIntroKind kind)
{
    QString title = QStringLiteral("联系客服");
    if (kind == DesktopChannelIntroKind::web)
        title = QStringLiteral("网页版");
    else if (kind == DesktopChannelIntroKind::miniProgram)
        title = QStringLiteral("小程序版");
    co_await showPlaceholderDialog(parent, title);
}

QCoro::Task<void> showDesktopReceiptPrintDialog(QWidget *parent, RouteQuery arguments)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("打印销售票"));
}

QCoro::Task<std::optional<boost::json::object>> showDesktopSupplierPickerDialog(QWidget *parent, QString from)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("选择供应商"));
    co_return std::nullopt;
}

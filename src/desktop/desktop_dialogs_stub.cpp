/*
 * One coroutine builds a small modal dialog and waits for it to close; the three openers differ in
 * the title they pass, and the supplier picker then returns nullopt.
 */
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
    // Guards the wait: the parent may delete the dialog before the coroutine resumes.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("placeholderDialog"));
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("placeholderDialogTitle"));
    // Without this QLabel would guess the format and could render a title containing tags as rich
    // text.
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto *close = new QPushButton(QStringLiteral("关闭"), dialog);
    close->setObjectName(QStringLiteral("placeholderDialogClose"));
    // reject() closes the dialog and emits finished, the signal that resumes the coroutine below.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(close);
    // open() returns at once instead of running a nested event loop as exec() would.
    dialog->open();
    // QCoro delivers the signal queued, so the dialog is deleted only after it has been seen.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

} // namespace

QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("AI助手"));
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

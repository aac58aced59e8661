/*
 * Shows a modal dialog with a heading and a close button, suspends until it finishes, then deletes
 * it.
 */
#include "desktop/shell/placeholder_dialog.h"

#include "core/scope/app_scope.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

QCoro::Task<void> showPlaceholderDialog(QWidget *parent, QString title)
{
    // The parent owns the dialog and may destroy it during the wait; the QPointer then reads null
    // and the deletion below is skipped.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("placeholderDialog"));
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("placeholderDialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto *close = new QPushButton(AppScope::literal(parent, QStringLiteral("关闭")), dialog);
    close->setObjectName(QStringLiteral("placeholderDialogClose"));
    // reject() emits finished, as do Escape and the window's own close control, so each of them
    // ends the wait.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(close);
    dialog->open();
    // QCoro delivers the signal queued, so the dialog is deleted only after it has been seen.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

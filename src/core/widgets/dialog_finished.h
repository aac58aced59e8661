// Awaiting a dialog's finished() without a nested event loop: `int result = co_await DialogFinished(dialog);`
//
// The wake-up is queued on the application object, not on the dialog: a dialog deletes itself on close (or dies
// with its window), and a call queued on a deleted object would be dropped, leaving the caller suspended for
// ever. A dialog that is already gone answers Rejected at once; dialogs that may be destroyed while open should
// emit finished() from their destructor.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>

class DialogFinished
{
public:
    explicit DialogFinished(QDialog *dialog)
        : m_dialog(dialog)
    {
    }
    ~DialogFinished() { QObject::disconnect(m_connection); }

    bool await_ready() const noexcept { return m_dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection = QObject::connect(
            m_dialog, &QDialog::finished, QCoreApplication::instance(),
            [this, waiting](int result) {
                QObject::disconnect(m_connection);
                m_result = result;
                waiting.resume();
            },
            Qt::QueuedConnection);
    }
    int await_resume() const noexcept { return m_result; }

private:
    QPointer<QDialog> m_dialog;
    QMetaObject::Connection m_connection;
    int m_result = QDialog::Rejected;
};

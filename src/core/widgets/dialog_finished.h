// Awaiting a dialog without a nested event loop:
//
//     DialogFinished finished(dialog); // named first (GCC 12 and temporaries of a co_await expression)
//     const int result = co_await finished;
//
// The one dialog awaiter. It answers the dialog's finished() result, or Rejected when the dialog is destroyed
// without finishing (it died with its window, or deleted itself); a dialog that is already gone answers Rejected
// at once.
//
// The wake-up is queued on the application object, not on the dialog: a dialog deletes itself on close, and a
// call queued on a deleted object would be dropped, leaving the caller suspended for ever. Only the first of
// finished() and destroyed() resumes the caller; a second finished() (done() called twice), a late destroyed()
// and any call still queued after the waiting coroutine is gone do nothing.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

class DialogFinished
{
public:
    explicit DialogFinished(QDialog *dialog)
        : m_dialog(dialog)
    {
    }
    ~DialogFinished()
    {
        // Calls already queued hold the state: they must find the wait over.
        if (m_state)
            m_state->settled = true;
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
    }

    bool await_ready() const noexcept { return m_dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Made per wait: the coroutine machinery may copy the awaiter before it suspends on it.
        m_state = std::make_shared<State>();
        m_state->waiting = waiting;
        const auto settle = [state = m_state](int result) {
            if (state->settled)
                return;
            state->settled = true;
            state->result = result;
            state->waiting.resume();
        };
        m_finished = QObject::connect(m_dialog, &QDialog::finished, QCoreApplication::instance(), settle,
                                      Qt::QueuedConnection);
        m_destroyed = QObject::connect(
            m_dialog, &QObject::destroyed, QCoreApplication::instance(), [settle] { settle(QDialog::Rejected); },
            Qt::QueuedConnection);
    }
    int await_resume() const noexcept { return m_state ? m_state->result : int(QDialog::Rejected); }

private:
    struct State {
        std::coroutine_handle<> waiting;
        int result = QDialog::Rejected;
        bool settled = false;
    };

    QPointer<QDialog> m_dialog;
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};

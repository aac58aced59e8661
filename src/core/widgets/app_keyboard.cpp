/*
 * Takes the focus away from text fields and hides the input method. An application-wide filter
 * watches presses; when one lands outside the focused field, it waits through afterSettling() and
 * dismisses only if that field still has the focus. The press itself is passed on. dismissIfIdle()
 * waits in similar steps but gives up as soon as an editable field has the focus.
 */
#include "core/widgets/app_keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace {

bool isEditable(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// The search starts at the widget itself and ends at its window, so a field that owns a separate
// dialog does not count for widgets inside the dialog.
const QWidget *editableAncestor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (isEditable(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// Runs `step` after two rounds of pending events and the settle time: long enough for a press that moves the
// focus to another field to have done so.
void afterSettling(QObject *context, std::function<void()> step)
{
    QTimer::singleShot(0, context, [context, step = std::move(step)] {
        QTimer::singleShot(0, context, [context, step] { QTimer::singleShot(AppKeyboard::settleMs, context, step); });
    });
}

class PointerDismissal : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::TouchBegin)
            return false;
        // The application filter also sees the press on its way through window objects that are
        // not widgets.
        if (!qobject_cast<QWidget *>(watched))
            return false;
        // An ignored press travels on to the parents as the same event: handle it once.
        const auto *input = static_cast<QInputEvent *>(event);
        // The address alone is not enough, because a later event can reuse it; the timestamp tells
        // them apart.
        if (event == m_lastEvent && input->timestamp() == m_lastTimestamp)
            return false;
        m_lastEvent = event;
        m_lastTimestamp = input->timestamp();
        QWidget *focus = QApplication::focusWidget();
        if (!AppKeyboard::isEditableFocus(focus))
            return false;
        const QWidget *field = editableAncestor(focus);
        bool inside = false;
        if (field && field->isVisible() && !field->size().isEmpty()) {
            QPointF global;
            if (event->type() == QEvent::MouseButtonPress)
                global = static_cast<QMouseEvent *>(event)->globalPosition();
            const QRect rect(field->mapToGlobal(QPoint(0, 0)), field->size());
            inside = event->type() == QEvent::MouseButtonPress && rect.contains(global.toPoint());
        }
        if (inside)
            return false;
        // The field may be deleted during the wait. If the focus has moved to another field, that
        // field keeps it.
        QPointer<QWidget> remembered = focus;
        afterSettling(this, [remembered] {
            if (remembered && QApplication::focusWidget() == remembered)
                AppKeyboard::dismissNow();
        });
        return false;
    }

private:
    const QEvent *m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
};

} // namespace

// A null widget stands for the one that has the focus now.
bool AppKeyboard::isEditableFocus(const QWidget *widget)
{
    const QWidget *w = widget ? widget : QApplication::focusWidget();
    return w && editableAncestor(w);
}

void AppKeyboard::dismissNow(QWidget *context)
{
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // A window remembers its own focus widget even while it is inactive, and clearing only the
    // application's focus would leave that one to regain it.
    if (context) {
        if (QWidget *inside = context->window()->focusWidget())
            inside->clearFocus();
    }
    QGuiApplication::inputMethod()->hide();
}

void AppKeyboard::installPointerDismissal()
{
    // The static initialiser runs once, so repeated calls add no second filter. The application
    // object must exist by the first call and owns the filter.
    static PointerDismissal *filter = [] {
        auto *f = new PointerDismissal(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    Q_UNUSED(filter);
}

void AppKeyboard::dismissIfIdle()
{
    QObject *app = QCoreApplication::instance();
    // Each stage checks again, so a field that gains the focus during the wait keeps it. The input
    // method is hidden one round after the focus is cleared, following a last check.
    QTimer::singleShot(0, app, [app] {
        if (isEditableFocus())
            return;
        QTimer::singleShot(0, app, [app] {
            if (isEditableFocus())
                return;
            QTimer::singleShot(settleMs, app, [app] {
                if (isEditableFocus())
                    return;
                if (QWidget *focus = QApplication::focusWidget())
                    focus->clearFocus();
                QTimer::singleShot(0, app, [] {
                    if (!isEditableFocus())
                        QGuiApplication::inputMethod()->hide();
                });
            });
        });
    });
}

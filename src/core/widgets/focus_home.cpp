#include "core/widgets/focus_home.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

FocusHome::FocusHome(QWidget *home)
    : QObject(home)
    , m_home(home)
{
    home->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now)
            claimSoon(false);
    });
    // A window that becomes active again gives the focus back to the widget it last held, if that still exists.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { claimSoon(false); });
}

bool FocusHome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_home && event->type() == QEvent::Show)
        claimSoon(true);
    return QObject::eventFilter(watched, event);
}

void FocusHome::claimSoon(bool whenOutside)
{
    QTimer::singleShot(0, this, [this, whenOutside] {
        QWidget *home = m_home.data();
        if (!home || !home->isVisible())
            return;
        QWidget *focus = QApplication::focusWidget();
        if (whenOutside) {
            // Coming on screen: a focus left on the screen below (now hidden), elsewhere or nowhere moves in.
            if (focus && (focus == home || home->isAncestorOf(focus)))
                return;
        } else if (focus || QApplication::activeWindow() != home->window()) {
            // Fallen to nothing. Not when another window, or another application, is active: when it comes back,
            // the window restores the widget it had, and taking the focus now would lose the user's field.
            return;
        }
        home->setFocus(Qt::OtherFocusReason);
    });
}

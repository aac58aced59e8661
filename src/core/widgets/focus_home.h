// Where the keyboard goes when nothing else has it. A screen that is left with Escape (a pushed page, a tool
// overlay) hears the key only while the focus is inside it: keys typed with no focus go to the window itself and
// nowhere further. The focus falls to nothing whenever the focused widget is deleted, which every screen that
// rebuilds its body after a load does. A FocusHome takes the focus for its widget then, and when the widget comes
// on screen with the focus outside it, as long as the widget is shown in the active window; a focus the user
// placed stays where it is.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class FocusHome : public QObject
{
    Q_OBJECT
public:
    // Lives as long as `home`.
    explicit FocusHome(QWidget *home);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // After the event loop's turn: the focus `home` should have now, if any.
    void claimSoon(bool whenOutside);

    QPointer<QWidget> m_home;
};

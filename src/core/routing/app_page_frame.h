// The frame the navigator puts around a full page pushed above another screen: the way back of
// app_page_back.h. It holds the page under a title bar (`AuthPageNavBar`, named "appPageNavBar", the title
// "appPageNavTitle") unless the page has a back control of its own, and turns Escape and Alt+Left that nothing
// inside the page took, and the mouse's back button pressed anywhere on it, into one back request.
#pragma once

#include <QPointer>
#include <QWidget>

class AppRoute;
class AuthPageNavBar;

class AppPageFrame : public QWidget
{
    Q_OBJECT
public:
    AppPageFrame(AppRoute *route, QWidget *page, QWidget *parent = nullptr);
    ~AppPageFrame() override;

    QWidget *page() const { return m_page; }
    // Null when the page has a back control of its own.
    AuthPageNavBar *navBar() const { return m_bar; }

    // What the bar's back, Escape, the mouse's back button and Alt+Left do: nothing while the page is busy or
    // another route lies above it; the page's own back control when it has one; else the route closes with a
    // null result.
    void requestBack();

    // Whether `event` asks to go back (Escape, the Back key, Alt+Left).
    static bool isBackKey(const class QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<AppRoute> m_route;
    QPointer<QWidget> m_page;
    AuthPageNavBar *m_bar = nullptr;
};

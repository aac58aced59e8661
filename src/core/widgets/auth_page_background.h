// The warm background and the top bar of the account pages (profile editing and registration).
#pragma once

#include <QWidget>

class QToolButton;

// A cream page with two soft yellow glows, one off the top-right corner and one off the bottom-left corner,
// and the child on top, filling the page.
class AuthPageBackground : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of `child`.
    explicit AuthPageBackground(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    static QColor pageColor();
    // The two glows' circles for a page of `size`: top-right first.
    static QRect topGlowRect(const QSize &size);
    static QRect bottomGlowRect(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
};

// The top bar: the title centred, a back button at the start edge (the right-hand edge in a right-to-left
// layout). Its height is 56 px below the top safe-area inset. The back button is the page's back control for
// the navigator (app_page_back.h); a title whose text changes is centred again.
class AuthPageNavBar : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of `title`.
    explicit AuthPageNavBar(QWidget *title, QWidget *parent = nullptr);

    static constexpr int barHeight = 56;

    QWidget *title() const { return m_title; }
    QToolButton *backButton() const { return m_back; }
    void setSafeAreaTop(int pixels);

    QSize sizeHint() const override;

Q_SIGNALS:
    void backRequested(); // onBack

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();
    void updateArrow();

    QWidget *m_title;
    QToolButton *m_back;
    int m_safeAreaTop = 0;
};

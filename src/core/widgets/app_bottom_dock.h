// The bar under a form that holds its main buttons. It keeps clear of the system's bottom inset (a home indicator
// or navigation area) and, when asked to, of an on-screen keyboard, so the buttons sit right above it. A change
// of the bottom space slides the content over 180 ms instead of jumping.
#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QWidget>

class QVariantAnimation;

struct AppBoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
};

// A line of one colour along the sides whose width is above 0, drawn inside the box.
struct AppBorder {
    QColor color;
    QMargins widths;
};

class AppBottomDock : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        QMargins padding;
        QColor background = Qt::white;
        QList<AppBoxShadow> shadows;
        AppBorder border;
        bool liftWithKeyboard = false;
    };

    // Takes ownership of `child`. The keyboard inset follows the platform's input method until set by hand.
    AppBottomDock(QWidget *child, Options options, QWidget *parent = nullptr);

    static constexpr int animationMs = 180;

    QWidget *child() const { return m_child; }
    bool liftWithKeyboard() const { return m_options.liftWithKeyboard; }

    // What the system covers at the bottom of the screen: the safe-area inset (0 on a desktop) and an
    // on-screen keyboard's height (0 while none is open).
    void setSafeAreaBottom(int pixels);
    void setKeyboardInset(int pixels);
    void setPadding(const QMargins &padding);

    // The bottom padding the content is heading for: the own padding plus the keyboard inset (when lifting
    // and a keyboard is open) or the safe-area inset.
    int targetBottomPadding() const;
    // The bottom padding shown now (between the old and the new target while it animates).
    int currentBottomPadding() const { return m_currentBottom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retarget();
    void applyBottom(int bottom);
    void followInputMethod();

    QWidget *m_child;
    Options m_options;
    int m_safeAreaBottom = 0;
    int m_keyboardInset = 0;
    bool m_keyboardSetByHand = false;
    int m_currentBottom = 0;
    QVariantAnimation *m_animation;
};

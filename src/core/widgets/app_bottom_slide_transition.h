// The slide of a bottom drawer or panel: the child moves down out of its place when hidden and up into it when
// shown. A switch in mid-slide turns back from where the child is. While hidden (and while sliding out) the
// child takes no pointer input.
#pragma once

#include <QEasingCurve>
#include <QWidget>

class QVariantAnimation;

class AppBottomSlideTransition : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of `child`. Created visible, the child slides in at its first appearance; created hidden,
    // it starts out of place without moving.
    explicit AppBottomSlideTransition(QWidget *child, bool visible = false, QWidget *parent = nullptr);

    struct Motion {
        int durationMs;
        QEasingCurve curve;
    };
    // The timing of a slide in (`showing`) or out; Android devices use their own snappier curves.
    static Motion motion(bool showing, bool android);

    QWidget *child() const { return m_child; }
    bool isShown() const { return m_visible; }
    void setShown(bool visible);

    // 0: entirely below its place, 1: in place.
    double position() const { return m_position; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void positionChanged(double position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void animateTo(double target);
    void setPosition(double position);
    void placeChild();

    QWidget *m_child;
    bool m_visible;
    bool m_appeared = false;
    double m_position = 0;
    QVariantAnimation *m_animation;
};

/*
 * Keeps a bottom padding under one child widget and slides it when the covered space changes. A
 * new padding, safe-area inset or keyboard inset is stored first and then goes through retarget(),
 * which compares the resulting target with where the content is or is heading and starts the
 * animation if they differ. Each animated value reaches the layout through applyBottom(), which
 * also records it as the next starting point.
 */
#include "core/widgets/app_bottom_dock.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace {

// The standard "ease out" motion curve: cubic-bezier(0.0, 0.0, 0.58, 1.0).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

AppBottomDock::AppBottomDock(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_options(std::move(options))
    , m_animation(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);

    // Qt draws one shadow per widget: the first (main) one of the list is used.
    if (!m_options.shadows.isEmpty()) {
        const AppBoxShadow &shadow = m_options.shadows.first();
        auto *effect = new QGraphicsDropShadowEffect(this);
        effect->setColor(shadow.color);
        effect->setOffset(shadow.offset);
        effect->setBlurRadius(shadow.blurRadius);
        setGraphicsEffect(effect);
    }

    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyBottom(qRound(value.toDouble())); });

    if (QInputMethod *im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &AppBottomDock::followInputMethod);
        connect(im, &QInputMethod::visibleChanged, this, &AppBottomDock::followInputMethod);
        // The signals report changes only, so a keyboard already open at construction has to be
        // read here.
        if (im->isVisible())
            m_keyboardInset = qMax(0, qRound(im->keyboardRectangle().height()));
    }
    // The first layout shows the padding at once; only later changes animate.
    applyBottom(targetBottomPadding());
}

void AppBottomDock::followInputMethod()
{
    if (m_keyboardSetByHand)
        return;
    const QInputMethod *im = QGuiApplication::inputMethod();
    const int inset = im && im->isVisible() ? qMax(0, qRound(im->keyboardRectangle().height())) : 0;
    // Both input method signals lead here, so a second one for the same change finds the inset
    // already stored and stops.
    if (inset == m_keyboardInset)
        return;
    m_keyboardInset = inset;
    retarget();
}

void AppBottomDock::setSafeAreaBottom(int pixels)
{
    m_safeAreaBottom = qMax(0, pixels);
    retarget();
}

void AppBottomDock::setKeyboardInset(int pixels)
{
    // From here on followInputMethod() returns early, even when the value set is 0; nothing in the
    // class clears this flag.
    m_keyboardSetByHand = true;
    m_keyboardInset = qMax(0, pixels);
    retarget();
}

void AppBottomDock::setPadding(const QMargins &padding)
{
    m_options.padding = padding;
    retarget();
}

int AppBottomDock::targetBottomPadding() const
{
    // The keyboard inset replaces the safe area rather than adding to it: with padding 12, safe
    // area 20 and keyboard 300 the result is 312 when lifting, otherwise 32.
    const int extra = m_options.liftWithKeyboard && m_keyboardInset > 0 ? m_keyboardInset : m_safeAreaBottom;
    return m_options.padding.bottom() + extra;
}

void AppBottomDock::retarget()
{
    const int target = targetBottomPadding();
    const bool running = m_animation->state() == QAbstractAnimation::Running;
    // A running animation is judged by its end value, since m_currentBottom is only a midway point
    // then; a repeated call with the same target thus lets the slide go on instead of restarting
    // its 180 ms.
    if (target == (running ? qRound(m_animation->endValue().toDouble()) : m_currentBottom)) {
        applyBottom(m_currentBottom); // the sides or top may have changed
        return;
    }
    // From where the content is now, so a change in mid-slide turns back without a jump.
    m_animation->stop();
    {
        // The stopped animation reports a value for each end changed at the time it stopped: no padding of ours.
        const QSignalBlocker quiet(m_animation);
        m_animation->setStartValue(double(m_currentBottom));
        m_animation->setEndValue(double(target));
    }
    m_animation->start();
}

void AppBottomDock::applyBottom(int bottom)
{
    m_currentBottom = bottom;
    const QMargins &p = m_options.padding;
    layout()->setContentsMargins(p.left(), p.top(), p.right(), bottom);
}

void AppBottomDock::paintEvent(QPaintEvent *)
{
    // The background goes first because the border strips are drawn on top of it, inside the same
    // rectangle.
    QPainter painter(this);
    painter.fillRect(rect(), m_options.background);
    const AppBorder &border = m_options.border;
    if (!border.color.isValid())
        return;
    const QMargins &w = border.widths;
    if (w.top() > 0)
        painter.fillRect(QRect(0, 0, width(), w.top()), border.color);
    if (w.bottom() > 0)
        painter.fillRect(QRect(0, height() - w.bottom(), width(), w.bottom()), border.color);
    if (w.left() > 0)
        painter.fillRect(QRect(0, 0, w.left(), height()), border.color);
    if (w.right() > 0)
        painter.fillRect(QRect(width() - w.right(), 0, w.right(), height()), border.color);
}

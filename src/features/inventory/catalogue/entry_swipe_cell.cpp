/*
 * Turns a horizontal mouse drag on a tile into an offset that bares the buttons lying behind it.
 * The tile's mouse events arrive through the event filter, pass through the drag tracker and end
 * in placeTile, which moves the tile and shows or hides the buttons. On release settlesOpen picks
 * the resting offset, the tile glides there and openChanged is emitted. Offsets are negative in
 * left-to-right text and positive in right-to-left text.
 */
#include "features/inventory/catalogue/entry_swipe_cell.h"

#include "core/widgets/press_drag.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>

#include <algorithm>
#include <cmath>

EntrySwipeCell::EntrySwipeCell(QWidget *tile, bool isOpen, const QList<EntrySwipeAction> &actions, QWidget *parent)
    : QWidget(parent), m_tile(tile), m_open(isOpen)
{
    setObjectName(QStringLiteral("entrySwipeCell"));
    for (const EntrySwipeAction &action : actions) {
        auto *button = new QPushButton(action.label, this);
        button->setObjectName(QStringLiteral("entrySwipeAction"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; font-size: 13px; font-weight: 700; }")
                                  .arg(action.background.name(), action.foreground.name()));
        const std::function<void()> onTap = action.onTap;
        // The callback is copied because `action` refers into the caller's list, which may be gone
        // by the time of a click. An empty one is skipped, since calling it would throw.
        connect(button, &QPushButton::clicked, this, [onTap] {
            if (onTap)
                onTap();
        });
        m_buttons << button;
    }
    m_tile->setParent(this);
    m_tile->installEventFilter(this);
    m_tile->raise();
    m_animation = new QPropertyAnimation(m_tile, "pos", this);
    m_animation->setDuration(180);
    // placeTile keeps the buttons shown during a glide back to 0, so they can be hidden only once
    // it ends.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        for (QWidget *button : m_buttons)
            button->setVisible(m_tile->x() != 0);
    });
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Needs the finished button list, because openedOffset() counts it. The tile itself is first
    // moved in resizeEvent.
    m_dragOffset = m_open ? openedOffset() : 0;
}

double EntrySwipeCell::clampOffset(double offset, double maxReveal, bool rightToLeft)
{
    // Two buttons give a reveal of 144: in left-to-right text -200 becomes -144 and 30 becomes 0.
    return rightToLeft ? std::clamp(offset, 0.0, maxReveal) : std::clamp(offset, -maxReveal, 0.0);
}

bool EntrySwipeCell::settlesOpen(double offset, double velocity, double maxReveal, bool rightToLeft)
{
    // The buttons open towards the text's end: leftwards (negative) in left-to-right text.
    return rightToLeft ? dragSettlesPast(offset, velocity, maxReveal) : dragSettlesPast(-offset, -velocity, maxReveal);
}

double EntrySwipeCell::maxReveal() const
{
    return double(m_buttons.size() * actionWidth);
}

double EntrySwipeCell::openedOffset() const
{
    return layoutDirection() == Qt::RightToLeft ? maxReveal() : -maxReveal();
}

double EntrySwipeCell::tileOffset() const
{
    return m_tile->x();
}

QSize EntrySwipeCell::sizeHint() const
{
    return m_tile->sizeHint();
}

QSize EntrySwipeCell::minimumSizeHint() const
{
    return QSize(0, std::max(m_tile->minimumHeight(), m_tile->minimumSizeHint().height()));
}

void EntrySwipeCell::resizeEvent(QResizeEvent *)
{
    m_tile->resize(size());
    placeActions();
    // A resize during a drag keeps the dragged offset; otherwise the tile jumps to its resting
    // place, ending a running glide.
    placeTile(m_dragging ? m_dragOffset : (m_open ? openedOffset() : 0), false);
}

// In a cell 400 wide, two buttons sit at 256 and 328 and end flush at 400; in right-to-left text
// they sit at 0 and 72.
void EntrySwipeCell::placeActions()
{
    // Always left to right; against the right edge, or the left one in right-to-left text.
    int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - int(maxReveal());
    for (QWidget *button : m_buttons) {
        button->setGeometry(x, 0, actionWidth, height());
        x += actionWidth;
    }
}

void EntrySwipeCell::placeTile(double offset, bool animated)
{
    const QPoint target(int(std::lround(offset)), 0);
    // A glide still running would go on moving the tile away from the new target.
    m_animation->stop();
    // The buttons show only while the tile has moved: a see-through tile never reveals them at rest.
    for (QWidget *button : m_buttons)
        button->setVisible(target.x() != 0 || m_tile->x() != 0);
    if (!animated) {
        m_tile->move(target);
        for (QWidget *button : m_buttons)
            button->setVisible(target.x() != 0);
        return;
    }
    m_animation->setStartValue(m_tile->pos());
    m_animation->setEndValue(target);
    m_animation->start();
}

bool EntrySwipeCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_tile || m_buttons.isEmpty())
        return QWidget::eventFilter(watched, event);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Screen points from the tile's own mapping: the tile moves under the cursor while dragging.
            m_drag.press(m_tile->mapToGlobal(mouse->position()));
            // Travel is added to the resting offset: an open cell with two buttons starts at -144,
            // so 50 to the right gives -94.
            m_startOffset = m_open ? openedOffset() : 0;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Read before move(), which may itself start the drag, so that interactionStarted is
        // emitted once per drag.
        const bool wasDragging = m_drag.isDragging();
        if (!m_drag.move(m_tile->mapToGlobal(mouse->position())))
            break;
        if (!wasDragging)
            Q_EMIT interactionStarted();
        m_dragging = true;
        m_dragOffset = clampOffset(m_startOffset + m_drag.travel(), maxReveal(), rightToLeft);
        placeTile(m_dragOffset, false);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Without a drag the release goes on to the tile, which can treat it as a click.
        if (!m_drag.release())
            break;
        m_dragging = false;
        m_open = settlesOpen(m_dragOffset, m_drag.velocity(), maxReveal(), rightToLeft);
        m_dragOffset = m_open ? openedOffset() : 0;
        placeTile(m_dragOffset, true);
        Q_EMIT openChanged(m_open);
        return true; // the drag is no tap on the tile
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

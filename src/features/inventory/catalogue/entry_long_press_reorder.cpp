/*
 * Turns mouse events on the registered items into one reorder report. An event filter records the
 * press and starts a single-shot timer; its timeout begins the drag, later moves place the
 * indicator line, and the release ends the drag and calls the drop callback. m_pressIndex holds
 * the candidate item and m_dragIndex tells whether a drag runs, so events reach the widgets
 * untouched until the timeout and are swallowed after it.
 */
#include "features/inventory/catalogue/entry_long_press_reorder.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {
namespace entry_long_press_reorder {

// A press that travels further than this before the hold ends is a tap or a swipe, not a drag.
constexpr int slop = 8;

} // namespace entry_long_press_reorder
} // namespace

EntryLongPressReorder::EntryLongPressReorder(QWidget *container, std::function<void(int, int)> onDrop,
                                             std::chrono::milliseconds hold)
    : QObject(container), m_container(container), m_onDrop(std::move(onDrop)), m_hold(new QTimer(this))
{
    m_hold->setSingleShot(true);
    m_hold->setInterval(hold);
    connect(m_hold, &QTimer::timeout, this, [this] { startDrag(); });
}

void EntryLongPressReorder::addItem(QWidget *item)
{
    const int index = int(m_items.size());
    m_items.append(item);
    item->setProperty("reorderIndex", index);
    watch(item, index);
    // A press is delivered to the innermost widget, so the children carry their item's index too.
    // Only children that exist at this moment are watched.
    for (QWidget *inner : item->findChildren<QWidget *>())
        watch(inner, index);
}

void EntryLongPressReorder::watch(QWidget *widget, int index)
{
    widget->setProperty("reorderIndex", index);
    widget->installEventFilter(this);
}

// With middles 20, 60 and 100, y = 70 gives slot 2. A point exactly on a middle does not count
// that item: y = 60 gives 1.
int EntryLongPressReorder::dropSlot(const QList<int> &itemMiddles, int y)
{
    int slot = 0;
    for (const int middle : itemMiddles) {
        if (middle < y)
            ++slot;
    }
    return slot;
}

int EntryLongPressReorder::slotAt(int globalY) const
{
    QList<int> middles;
    for (const QPointer<QWidget> &item : m_items) {
        if (!item)
            continue;
        middles.append(item->mapToGlobal(QPoint(0, item->height() / 2)).y());
    }
    return dropSlot(middles, globalY);
}

bool EntryLongPressReorder::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress) {
        // During a drag any further press is swallowed; without one, a press of another button
        // passes on and starts no hold.
        if (mouse->button() != Qt::LeftButton || dragging())
            return dragging();
        m_pressIndex = watched->property("reorderIndex").toInt();
        m_pressGlobal = global;
        m_pressed = qobject_cast<QWidget *>(watched);
        m_hold->start();
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (dragging()) {
            moveIndicator(global.y());
            return true;
        }
        // A move of 5 across and 4 down has length 9 and ends the hold; a length of exactly 8
        // keeps it.
        if (m_hold->isActive() && (global - m_pressGlobal).manhattanLength() > entry_long_press_reorder::slop)
            m_hold->stop();
        return false;
    }
    // Release.
    m_hold->stop();
    if (!dragging())
        return false;
    finish(true, global.y());
    return true;
}

void EntryLongPressReorder::startDrag()
{
    // The item or the container may have been destroyed during the hold; the QPointers are null
    // then.
    if (m_pressIndex < 0 || m_pressIndex >= m_items.size() || !m_items.at(m_pressIndex) || !m_container)
        return;
    if (m_onStart)
        m_onStart();
    m_dragIndex = m_pressIndex;
    QWidget *item = m_items.at(m_dragIndex);
    // The lifted item fades; a line shows where it would land.
    auto *fade = new QGraphicsOpacityEffect(item);
    fade->setOpacity(0.55);
    item->setGraphicsEffect(fade);
    // The button received the press but the filter will swallow its release, so without this it
    // would stay drawn as pressed.
    if (auto *button = qobject_cast<QAbstractButton *>(m_pressed.data()))
        button->setDown(false);
    m_indicator = new QFrame(m_container);
    m_indicator->setObjectName(QStringLiteral("entryReorderIndicator"));
    m_indicator->setStyleSheet(QStringLiteral("background: #1890FF; border: none;"));
    m_indicator->setFixedHeight(2);
    moveIndicator(m_pressGlobal.y());
    m_indicator->show();
    m_indicator->raise();
}

void EntryLongPressReorder::moveIndicator(int globalY)
{
    if (!m_indicator || !m_container)
        return;
    const int slot = slotAt(globalY);
    int y = 0;
    QWidget *anchor = nullptr;
    bool below = false;
    if (slot < m_items.size()) {
        anchor = m_items.at(slot);
    } else if (!m_items.isEmpty()) {
        anchor = m_items.last();
        below = true;
    }
    QRect rect(0, 0, m_container->width(), 0);
    if (anchor) {
        const QPoint topLeft = anchor->mapTo(m_container, QPoint(0, below ? anchor->height() : 0));
        // The line lies in the gap, not on the item: an item whose top is at 40 gets it at 38, and
        // a last item ending at 120 gets it at 121.
        y = topLeft.y() + (below ? 1 : -2);
        rect = QRect(topLeft.x(), y, anchor->width(), 2);
    }
    m_indicator->setGeometry(rect);
}

// The slot still counts the dragged item, so item 2 released at slot 2 or 3 stays in place and
// reports nothing, while slot 4 reports (2, 4).
void EntryLongPressReorder::finish(bool drop, int globalY)
{
    const int from = m_dragIndex;
    const int slot = slotAt(globalY);
    // Both indexes are reset before m_onDrop runs, so the callback already sees dragging() as
    // false.
    m_dragIndex = -1;
    m_pressIndex = -1;
    if (from >= 0 && from < m_items.size() && m_items.at(from))
        m_items.at(from)->setGraphicsEffect(nullptr);
    if (m_indicator) {
        m_indicator->deleteLater();
        m_indicator = nullptr;
    }
    // A drop beside itself changes nothing.
    if (drop && m_onDrop && slot != from && slot != from + 1)
        m_onDrop(from, slot);
}

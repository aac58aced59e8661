// Long-press reordering of one list of the category step (the brands, a brand's models, a brand's series). A press
// held still for 500 ms lifts the item; moving then shows where it would land, and the release drops it there. A
// press that moves first is left to the item itself (a tap, or the swipe of its cell). The list does not change
// itself: the drop is reported as (old index, drop slot), the slot counted before the item is taken out.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class QFrame;
class QTimer;
class QWidget;

class EntryLongPressReorder : public QObject
{
public:
    // `container` holds the items (the indicator is drawn on it); `onDrop` gets (old index, drop slot).
    EntryLongPressReorder(QWidget *container, std::function<void(int, int)> onDrop,
                          std::chrono::milliseconds hold = std::chrono::milliseconds(500));

    // Items in list order; presses anywhere on an item (or inside it) count.
    void addItem(QWidget *item);
    // Called when a drag starts, before anything moves.
    void setOnDragStart(std::function<void()> onStart) { m_onStart = std::move(onStart); }
    bool dragging() const { return m_dragIndex >= 0; }

    // The slot a point at `y` falls into: how many items have their middle above it (0..count).
    static int dropSlot(const QList<int> &itemMiddles, int y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget, int index);
    void startDrag();
    void moveIndicator(int globalY);
    void finish(bool drop, int globalY);
    int slotAt(int globalY) const;

    QPointer<QWidget> m_container;
    std::function<void(int, int)> m_onDrop;
    std::function<void()> m_onStart;
    QList<QPointer<QWidget>> m_items;
    QTimer *m_hold;
    QFrame *m_indicator = nullptr;
    int m_pressIndex = -1;
    int m_dragIndex = -1;
    QPoint m_pressGlobal;
    QPointer<QWidget> m_pressed;
};

// A list tile that a sideways drag slides away to uncover a row of action buttons behind it. A quick fling or a
// drag past 42 % of the buttons' width leaves the row open; anything less springs back. The cell does not keep its
// own open state: the parent passes it in and hears every settled change, so at most one cell of a list is open.
#pragma once

#include "core/widgets/press_drag.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

struct EntrySwipeAction {
    QString label;
    QColor background;
    QColor foreground;
    std::function<void()> onTap;
};

class EntrySwipeCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int actionWidth = 72;

    EntrySwipeCell(QWidget *tile, bool isOpen, const QList<EntrySwipeAction> &actions, QWidget *parent = nullptr);

    // The drag offset kept within the buttons' width on the side they sit (left-to-right: [-width, 0]).
    static double clampOffset(double offset, double maxReveal, bool rightToLeft);
    // Whether a drag that ends at `offset` with `velocity` (px/s, signed) leaves the cell open.
    static bool settlesOpen(double offset, double velocity, double maxReveal, bool rightToLeft);

    double tileOffset() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void openChanged(bool open);
    void interactionStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double maxReveal() const;
    double openedOffset() const;
    void placeTile(double offset, bool animated);
    void placeActions();

    QWidget *m_tile;
    QList<QWidget *> m_buttons;
    QPropertyAnimation *m_animation;
    bool m_open;
    PressDragTracker m_drag{Qt::Horizontal};
    bool m_dragging = false;
    double m_startOffset = 0;
    double m_dragOffset = 0;
};

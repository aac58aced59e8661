// Equally sized pages shown one at a time in a row. A sideways press-drag carries the row with the pointer and,
// let go, settles on the neighbouring page (a fling, or past 42 % of the width) or springs back; the row never
// wraps round. A press that never becomes a drag is a tap on the page shown. The pages take no mouse input
// themselves: controls over the pager are its siblings.
#pragma once

#include "core/widgets/press_drag.h"

#include <QList>
#include <QWidget>

class QPropertyAnimation;

class SwipePager : public QWidget
{
    Q_OBJECT
public:
    explicit SwipePager(QWidget *parent = nullptr);

    // Takes the page over.
    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_index; }
    // Kept within the pages; emits currentChanged when the page changes.
    void setCurrentIndex(int index, bool animated = true);
    // Where the row of pages stands at this moment (0 on the first page, minus the width on the second).
    int rowOffset() const;

    // The page a drag from `current` settles on: `travel` and `velocity` (px/s) are negative leftwards, towards
    // the next page. Always one of the pages; `current` when there are none.
    static int pageAfterSwipe(int current, int count, double travel, double velocity, double pageWidth);

Q_SIGNALS:
    void currentChanged(int index);
    void tapped(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeRow(double offset, bool animated);
    double restingOffset() const;

    QWidget *m_row;
    QList<QWidget *> m_pages;
    QPropertyAnimation *m_animation;
    PressDragTracker m_drag{Qt::Horizontal};
    int m_index = 0;
};

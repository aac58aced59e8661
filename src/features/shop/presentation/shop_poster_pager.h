// The poster designs' pager and its page dots. The pager lays its pages side by side, each a fraction of its
// width (84 %) and the current one centred, so that the neighbours show at the sides. It starts on page 0 and
// keeps its page when resized. A mouse drag, a wheel turn (sideways, or up and down when the page under the
// pointer cannot scroll any more) and goTo all page; paging is animated with an ease-out curve.
// Durations are constructor arguments so that tests can shorten them.
#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>

class QVariantAnimation;

class ShopPosterPager : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal pageFraction = 0.84;

    explicit ShopPosterPager(int pageMs = 240, QWidget *parent = nullptr);

    // The pager takes `page` as its child; the page is complete (its widgets are watched for drags now).
    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const { return m_pages.value(index); }
    // The page nearest the middle.
    int currentIndex() const { return m_reported; }
    // Where the pager stands, in pages (fractions while it moves).
    qreal position() const { return m_position; }
    int pageWidth() const;
    bool isMoving() const;
    // Room for the largest page at the page fraction of the width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Animates to `index` (clamped); jumpTo goes at once.
    void animateTo(int index);
    void jumpTo(int index);
    // Buttons laid over the left and right edges, vertically centred (taken as children).
    void setEdgeButtons(QWidget *previous, QWidget *next);

Q_SIGNALS:
    // The page nearest the middle changed (also while an animation or a drag passes half-way).
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPosition(qreal position);
    void layoutPages();
    void watch(QWidget *widget);
    // Mouse handling shared by the pager and its pages; true when the event was taken as part of a drag.
    bool pressAt(const QPointF &global);
    bool moveTo(const QPointF &global);
    bool releaseAt();

    QList<QWidget *> m_pages;
    QVariantAnimation *m_animation;
    qreal m_position = 0;
    int m_reported = 0;
    QWidget *m_previous = nullptr;
    QWidget *m_next = nullptr;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    qreal m_pressPosition = 0;
    int m_wheelTurn = 0;
};

// Three (or `count`) dots in a centred row; the current one is a yellow bar three times as wide as the grey
// others, the change animated. A click on a dot asks for its page.
class ShopPosterDots : public QWidget
{
    Q_OBJECT
public:
    explicit ShopPosterDots(int count, int changeMs = 180, QWidget *parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int index);
    // The width of dot `index` as drawn now.
    qreal dotWidth(int index) const;
    QRectF dotRect(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void dotClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_count;
    int m_current = 0;
    qreal m_shown = 0;
    QVariantAnimation *m_animation;
};

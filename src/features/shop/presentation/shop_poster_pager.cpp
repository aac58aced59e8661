/*
 * Lays pages side by side at a fractional position and moves between them by animation, drag or
 * wheel; a second widget draws the dots for the current page. Changes of position go through
 * setPosition, which places the pages and emits currentChanged when the nearest page changes.
 * Mouse input comes from the pager's own events and from an event filter on the pages, and both
 * feed pressAt, moveTo and releaseAt in that order. The dots have no link to the pager: their
 * owner passes on dotClicked and calls setCurrent.
 */
#include "features/shop/presentation/shop_poster_pager.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
namespace shop_poster_pager {

// How far the pointer moves sideways before a press becomes a drag.
constexpr qreal dragSlop = 8;
// How much of a page a drag must cover to turn it.
constexpr qreal turnShare = 0.15;

constexpr qreal dotSize = 6;
constexpr qreal dotGap = 6;

} // namespace shop_poster_pager
} // namespace

ShopPosterPager::ShopPosterPager(int pageMs, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(pageMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toReal()); });
}

void ShopPosterPager::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages.append(page);
    watch(page);
    page->show();
    layoutPages();
    updateGeometry();
    // A page added later lies above its older siblings, so the buttons are raised again.
    if (m_previous)
        m_previous->raise();
    if (m_next)
        m_next->raise();
}

int ShopPosterPager::pageWidth() const
{
    // At least 1, because moveTo divides by it.
    return std::max(1, qRound(pageFraction * width()));
}

QSize ShopPosterPager::sizeHint() const
{
    QSize largest(0, 0);
    for (const QWidget *page : m_pages)
        largest = largest.expandedTo(page->sizeHint());
    // A page gets only pageFraction of the pager's width, so the widest hint is divided by it, and
    // rounded up lest the page come out too narrow.
    return {qCeil(largest.width() / pageFraction), largest.height()};
}

QSize ShopPosterPager::minimumSizeHint() const
{
    QSize largest(0, 0);
    for (const QWidget *page : m_pages)
        largest = largest.expandedTo(page->minimumSizeHint());
    return {qCeil(largest.width() / pageFraction), largest.height()};
}

bool ShopPosterPager::isMoving() const
{
    return m_animation->state() == QAbstractAnimation::Running || m_dragging;
}

void ShopPosterPager::animateTo(int index)
{
    if (m_pages.isEmpty())
        return;
    const int target = std::clamp(index, 0, int(m_pages.size()) - 1);
    m_animation->stop();
    // Both sides are shifted by 1 because qFuzzyCompare does not work against 0, the first page's
    // position.
    if (qFuzzyCompare(1 + m_position, 1 + qreal(target)))
        return;
    // Starts from the present position, so a move that interrupts another goes on without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(qreal(target));
    m_animation->start();
}

void ShopPosterPager::jumpTo(int index)
{
    m_animation->stop();
    setPosition(m_pages.isEmpty() ? 0 : std::clamp(index, 0, int(m_pages.size()) - 1));
}

void ShopPosterPager::setEdgeButtons(QWidget *previous, QWidget *next)
{
    m_previous = previous;
    m_next = next;
    for (QWidget *button : {previous, next}) {
        if (!button)
            continue;
        button->setParent(this);
        button->show();
        button->raise();
    }
    layoutPages();
}

void ShopPosterPager::setPosition(qreal position)
{
    m_position = position;
    layoutPages();
    // Rounding switches at the middle: 0.4 still counts as page 0, 0.5 as page 1. The pages are
    // placed before the signal, and m_reported keeps it to one signal per change.
    const int nearest = qRound(position);
    if (nearest != m_reported) {
        m_reported = nearest;
        Q_EMIT currentChanged(nearest);
    }
}

void ShopPosterPager::layoutPages()
{
    const int page = pageWidth();
    // The current page is centred. In a pager 1000 wide with pages of 900, position 0 puts page 0
    // at 50 and page 1 at 950; position 1 puts them at -850 and 50.
    const qreal first = (width() - page) / 2.0;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setGeometry(qRound(first + (i - m_position) * page), 0, page, height());
    if (m_previous)
        m_previous->move(4, (height() - m_previous->height()) / 2);
    if (m_next)
        m_next->move(width() - m_next->width() - 4, (height() - m_next->height()) / 2);
}

void ShopPosterPager::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    // Only the children present now are watched, so a page must be complete when it is added.
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void ShopPosterPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps its page: a resize in the middle of a move lands on the page it was heading for.
    if (m_animation->state() == QAbstractAnimation::Running) {
        const int target = m_animation->endValue().toInt();
        m_animation->stop();
        setPosition(target);
    }
    layoutPages();
}

void ShopPosterPager::wheelEvent(QWheelEvent *event)
{
    // Reached here, a wheel turn was not used by the page below (a poster that fits, or its end reached).
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    event->accept();
    // Turns during a move are dropped, so a long spin does not queue up further pages.
    if (m_animation->state() == QAbstractAnimation::Running || delta == 0)
        return;
    // One notch (120) turns one page; finer wheels add up to it.
    m_wheelTurn += delta;
    if (std::abs(m_wheelTurn) < 120)
        return;
    // Three turns of -40 add up to -120 and go one page on. The sum restarts at 0 without carrying
    // a rest, so a single -240 also turns just one page.
    const int step = m_wheelTurn < 0 ? 1 : -1;
    m_wheelTurn = 0;
    animateTo(qRound(m_position) + step);
}

void ShopPosterPager::mousePressEvent(QMouseEvent *event)
{
    // Only the left button drags; the others (the mouse's back button) go on to the page.
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    pressAt(event->globalPosition());
    event->accept();
}

void ShopPosterPager::mouseMoveEvent(QMouseEvent *event)
{
    moveTo(event->globalPosition());
    event->accept();
}

void ShopPosterPager::mouseReleaseEvent(QMouseEvent *event)
{
    releaseAt();
    event->accept();
}

bool ShopPosterPager::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget == m_previous || widget == m_next)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt offers an ignored press to the parent widget too, so one press can come here several
        // times; pressAt then stores the same values again.
        if (mouse->button() == Qt::LeftButton)
            pressAt(mouse->globalPosition());
        break; // the page still gets its press (a tap on the QR box retries)
    }
    case QEvent::MouseMove:
        // Once a drag runs, its moves and its release stop here; before that the page gets them as
        // usual.
        if (moveTo(static_cast<QMouseEvent *>(event)->globalPosition()))
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (releaseAt())
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ShopPosterPager::pressAt(const QPointF &global)
{
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = global;
    // Halts a running move where it is, so m_pressPosition may be a fraction and a drag goes on
    // from there.
    m_animation->stop();
    m_pressPosition = m_position;
    return false;
}

bool ShopPosterPager::moveTo(const QPointF &global)
{
    if (!m_pressed || m_pages.isEmpty())
        return false;
    const QPointF moved = global - m_pressPoint;
    if (!m_dragging) {
        // Mainly vertical movement is left to the poster's scrolling: 10 across and 20 down is no
        // drag, 10 across and 5 down is one.
        if (std::abs(moved.x()) < shop_poster_pager::dragSlop || std::abs(moved.x()) < std::abs(moved.y()))
            return false;
        m_dragging = true;
    }
    // Moving left raises the position: 60 to the left on a page 300 wide adds 0.2. The clamp stops
    // the drag at the first and last page.
    setPosition(std::clamp(m_pressPosition - moved.x() / pageWidth(), 0.0, qreal(m_pages.size() - 1)));
    return true;
}

bool ShopPosterPager::releaseAt()
{
    const bool dragged = m_dragging;
    m_pressed = false;
    m_dragging = false;
    if (!dragged) {
        // A press that stopped a move half-way lands on the nearest page.
        if (!qFuzzyCompare(1 + m_position, 1 + qreal(qRound(m_position))))
            animateTo(qRound(m_position));
        return false;
    }
    const int start = qRound(m_pressPosition);
    const qreal covered = m_position - m_pressPosition;
    int target = qRound(m_position);
    // From page 1, a release at 1.2 rounds back to 1 but has covered more than 0.15, so it goes on
    // to 2; a release at 1.1 returns to 1.
    if (target == start && std::abs(covered) > shop_poster_pager::turnShare)
        target += covered > 0 ? 1 : -1;
    animateTo(target);
    return true;
}

ShopPosterDots::ShopPosterDots(int count, int changeMs, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(changeMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toReal();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShopPosterDots::setCurrent(int index)
{
    // The inner max keeps the upper bound from falling below 0 when there are no dots, which
    // std::clamp does not allow.
    index = std::clamp(index, 0, std::max(0, m_count - 1));
    if (index == m_current)
        return;
    m_current = index;
    m_animation->stop();
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(qreal(index));
    m_animation->start();
}

qreal ShopPosterDots::dotWidth(int index) const
{
    // The bar grows as the shown place nears the dot: 1x far away, 3x on it.
    const qreal nearness = std::max<qreal>(0, 1 - std::abs(m_shown - index));
    // Half-way between two dots both are 12 wide, the same sum as 18 and 6 at rest, so the row
    // keeps its total width during a move.
    return shop_poster_pager::dotSize * (1 + 2 * nearness);
}

QRectF ShopPosterDots::dotRect(int index) const
{
    using namespace shop_poster_pager;
    // The row is centred as a whole: three dots take 18 + 6 + 6 and two gaps of 6, 42 in all.
    qreal total = dotGap * (m_count - 1);
    for (int i = 0; i < m_count; ++i)
        total += dotWidth(i);
    qreal x = (width() - total) / 2;
    for (int i = 0; i < index; ++i)
        x += dotWidth(i) + dotGap;
    return {x, (height() - dotSize) / 2, dotWidth(index), dotSize};
}

QSize ShopPosterDots::sizeHint() const
{
    return {int(shop_poster_pager::dotSize * (m_count + 2) + shop_poster_pager::dotGap * m_count), 14};
}

void ShopPosterDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        const qreal nearness = std::max<qreal>(0, 1 - std::abs(m_shown - i));
        const QColor grey(0xD1, 0xD5, 0xDB);
        const QColor yellow(0xFF, 0xDF, 0x18);
        painter.setBrush(QColor::fromRgbF(grey.redF() + (yellow.redF() - grey.redF()) * nearness,
                                          grey.greenF() + (yellow.greenF() - grey.greenF()) * nearness,
                                          grey.blueF() + (yellow.blueF() - grey.blueF()) * nearness));
        painter.drawRoundedRect(dotRect(i), shop_poster_pager::dotSize / 2, shop_poster_pager::dotSize / 2);
    }
}

void ShopPosterDots::mousePressEvent(QMouseEvent *event)
{
    // The tap area adds 3 on each side, half the gap, so neighbouring areas meet; on the shared
    // edge the first dot wins. Only the signal is sent here: the bar moves once setCurrent is
    // called.
    for (int i = 0; i < m_count; ++i)
        if (dotRect(i).adjusted(-3, -4, 3, 4).contains(event->position())) {
            Q_EMIT dotClicked(i);
            break;
        }
    event->accept();
}

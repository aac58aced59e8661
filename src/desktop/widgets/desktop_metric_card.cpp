/*
 * Draws a rounded figure tile under ordinary child labels, and a small capsule with a label and
 * its value. The tile's height drives its geometry: a resize that crosses m_height flips
 * m_compact, and applyMeasures then resets margins, icon and gap and has fitValue choose the
 * value's type size again. fitValue also runs when the text changes and, through an event filter,
 * when the value label is resized, so the type follows the width the layout really gave. Pointer
 * handlers set flags that paintEvent turns into a tint, and a completed press emits clicked.
 */
#include "desktop/widgets/desktop_metric_card.h"

#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace desktop_metric_card {

// Room between the widget's edge and the white card, where the shadow falls; deepest below because
// the shadow is shifted down. Painting, margins and the size methods all use it and must agree.
const QMargins kShadowRoom(3, 1, 3, 6);

// SourceIn keeps each pixel's alpha and replaces its colour, so only the icon's shape matters, not
// the colours it was drawn in. A null pixmap goes back untouched because a painter cannot open on
// it.
QPixmap tinted(const QIcon &icon, int size, const QColor &color, qreal dpr)
{
    QPixmap pix = icon.pixmap(QSize(size, size), dpr);
    if (pix.isNull())
        return pix;
    QPainter painter(&pix);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pix.rect(), color);
    return pix;
}

} // namespace desktop_metric_card
} // namespace

DesktopMetricCard::DesktopMetricCard(const QString &label, const QString &value, const QString &hint,
                                     const QIcon &icon, const QColor &accent, int height, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_icon(icon)
    , m_accent(accent)
    , m_height(height)
{
    setObjectName(QStringLiteral("desktopMetricCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *row = new QHBoxLayout(this);
    row->setSpacing(16);

    m_iconBox = new QLabel(this);
    m_iconBox->setObjectName(QStringLiteral("desktopMetricIcon"));
    m_iconBox->setAlignment(Qt::AlignCenter);
    m_iconBox->setStyleSheet(QStringLiteral("background: #F3F4F6; border-radius: 14px;"));
    row->addWidget(m_iconBox, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    // This stretch and the one at the end of the column share the spare height, which keeps the
    // texts centred vertically.
    column->addStretch(1);
    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(6);
    m_valueLabel = new Text(value, this);
    m_valueLabel->setObjectName(QStringLiteral("desktopMetricValue"));
    // Ignored takes the text's own width out of the layout's sums: a long value cannot widen the
    // card, and fitValue shrinks the type to the room left.
    m_valueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's width can change while the card's does not, for example when the eye button
    // appears, so the label's own resizes are watched.
    m_valueLabel->installEventFilter(this);
    valueRow->addWidget(m_valueLabel, 1);
    m_eye = new QToolButton(this);
    m_eye->setObjectName(QStringLiteral("desktopMetricEye"));
    m_eye->setAutoRaise(true);
    m_eye->setIconSize(QSize(18, 18));
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_eye->hide();
    connect(m_eye, &QToolButton::clicked, this, &DesktopMetricCard::toggleVisibilityRequested);
    valueRow->addWidget(m_eye);
    column->addLayout(valueRow);
    // A widget rather than layout spacing, so that applyMeasures can change its height later.
    m_valueGap = new QWidget(this);
    column->addWidget(m_valueGap);

    auto *labelText = new Text(label, this);
    labelText->setObjectName(QStringLiteral("desktopMetricLabel"));
    labelText->setStyleSheet(desktopTextCss(QColor(0x9CA3AF), 14, 500));
    labelText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A caption longer than its card in a long language ("Stocked In This Month") takes a second line, so the
    // cards of a strip stand as many a row as in Chinese.
    labelText->setWordWrap(true);
    column->addWidget(labelText);
    if (!hint.trimmed().isEmpty()) {
        column->addSpacing(2);
        auto *hintText = new Text(hint.trimmed(), this);
        hintText->setObjectName(QStringLiteral("desktopMetricHint"));
        hintText->setStyleSheet(desktopTextCss(QColor(0xB0B7C3), 11.5, 500));
        hintText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        hintText->setWordWrap(true);
        column->addWidget(hintText);
    }
    column->addStretch(1);
    row->addLayout(column, 1);

    updateEye();
    // Has to come after all the parts are built: it reaches into the layout, the icon box, the
    // value label and the gap.
    applyMeasures();
}

void DesktopMetricCard::setValue(const QString &value)
{
    m_value = value;
    m_valueLabel->setText(value);
    // Runs after setText because it measures the text the label holds, not m_value.
    fitValue();
}

void DesktopMetricCard::setVisibilityToggleShown(bool shown) { m_eye->setVisible(shown); }

// Changes only which eye is drawn; the value's text stays as it was last set.
void DesktopMetricCard::setValueVisible(bool visible)
{
    m_valueVisible = visible;
    updateEye();
}

// m_hovered is tracked on an inert tile too, so a tile made clickable under the pointer shows its
// tint at once, and one made inert loses it because paintEvent tests m_clickable first.
void DesktopMetricCard::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, clickable);
    update();
}

void DesktopMetricCard::updateEye()
{
    m_eye->setIcon(desktopIcon(m_valueVisible ? DesktopIcon::eye : DesktopIcon::eyeOff, QColor(0x9CA3AF)));
}

void DesktopMetricCard::applyMeasures()
{
    const int iconBox = m_compact ? 44 : 54;
    const int iconSize = m_compact ? 24 : 28;
    const int vertical = m_compact ? 12 : 18;
    layout()->setContentsMargins(desktop_metric_card::kShadowRoom.left() + 18, desktop_metric_card::kShadowRoom.top() + vertical, desktop_metric_card::kShadowRoom.right() + 16,
                                 desktop_metric_card::kShadowRoom.bottom() + vertical);
    m_iconBox->setFixedSize(iconBox, iconBox);
    m_iconBox->setPixmap(desktop_metric_card::tinted(m_icon, iconSize, m_accent, devicePixelRatioF()));
    // Zero equals no size fitValue can choose, so the style sheet is written again even when the
    // size comes out the same.
    m_valueSize = 0;
    fitValue();
    m_valueGap->setFixedHeight(m_compact ? 2 : 4);
}

// Steps down from 26 (22 when compact) one pixel at a time until the text fits. If a text is 130
// wide at 26 and scales evenly, a room of 100 rejects 21 (105) and takes 20 (100). At 12 the loop
// stops without measuring, so a very long value can still be wider than its room. Before the label
// has any width the full size is used.
void DesktopMetricCard::fitValue()
{
    const int full = m_compact ? 22 : 26;
    const int room = m_valueLabel->contentsRect().width();
    int size = full;
    if (room > 0) {
        QFont font = m_valueLabel->font();
        // Measured in the weight the style sheet sets (800), since a lighter face would seem to
        // fit when the drawn one does not.
        font.setWeight(QFont::ExtraBold);
        const QString shown = m_valueLabel->text();
        for (; size > 12; --size) {
            font.setPixelSize(size);
            if (QFontMetrics(font).horizontalAdvance(shown) <= room)
                break;
        }
    }
    // A new style sheet can lead to another layout pass and so back here; stopping on an unchanged
    // size ends that round and spares needless restyling.
    if (size == m_valueSize)
        return;
    m_valueSize = size;
    m_valueLabel->setStyleSheet(desktopTextCss(QColor(0x1F2937), size, 800));
}

int DesktopMetricCard::widthForWholeTexts(qreal valuePixelSize) const
{
    QFont font = m_valueLabel->font();
    font.setWeight(QFont::ExtraBold);
    // setPixelSize needs a positive size, hence the floor of 1.
    font.setPixelSize(std::max(1, qRound(valuePixelSize)));
    const int value = QFontMetrics(font).horizontalAdvance(m_valueLabel->text()) + 2;
    // The 6 is the value row's spacing. isVisibleTo asks whether the eye would show with the card,
    // so the answer holds before the card itself is on screen.
    const int eye = m_eye->isVisibleTo(this) ? 6 + m_eye->sizeHint().width() : 0;
    // The label and the hint wrap: each of their words whole, in the language shown.
    int texts = value + eye;
    // The lines are found by the object names given in the constructor; a card without a hint
    // simply has one fewer. A text without spaces counts as a single word and asks for its full
    // width.
    for (const char *name : {"desktopMetricLabel", "desktopMetricHint"})
        if (const auto *line = findChild<QLabel *>(QString::fromLatin1(name))) {
            line->ensurePolished(); // its type size comes from its style sheet
            for (const QString &word : line->text().split(u' ', Qt::SkipEmptyParts))
                texts = std::max(texts, line->fontMetrics().horizontalAdvance(word) + 2);
        }
    const QMargins shadow = desktop_metric_card::kShadowRoom;
    // Repeats the full measures: side margins 18 and 16, icon box 54 and row spacing 16, with 3 of
    // shadow room on each side, 110 in all. A value 120 wide with no eye and no longer word gives
    // 110 + 122 = 232. Changing applyMeasures or the row spacing means changing this sum.
    return shadow.left() + 18 + 54 + 16 + texts + 16 + shadow.right();
}

bool DesktopMetricCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_valueLabel && event->type() == QEvent::Resize)
        fitValue();
    return QWidget::eventFilter(watched, event);
}

QSize DesktopMetricCard::sizeHint() const
{
    return QSize(std::max(220, QWidget::sizeHint().width()), std::max(m_height, QWidget::sizeHint().height()));
}

// Comes to 44 + 24 + 1 + 6 = 75, below the default height of 84, so a layout short of room can
// push the card into its compact form.
QSize DesktopMetricCard::minimumSizeHint() const
{
    // Compact measures: 12 above and below the icon box of 44.
    return QSize(160, 44 + 24 + desktop_metric_card::kShadowRoom.top() + desktop_metric_card::kShadowRoom.bottom());
}

void DesktopMetricCard::resizeEvent(QResizeEvent *event)
{
    // Strictly less: with a height of 84, a card 83 tall is compact and one 84 tall is not.
    // Measures are reapplied only when the answer flips, not on every resize.
    const bool compact = height() < m_height;
    if (compact != m_compact) {
        m_compact = compact;
        applyMeasures();
    }
    QWidget::resizeEvent(event);
}

void DesktopMetricCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect().marginsRemoved(desktop_metric_card::kShadowRoom));
    paintDesktopShadow(painter, card, 14, 4, 6, QColor(0x0F, 0x17, 0x2A, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 14, 14);
    // Pressed wins over hovered and gives the darker tint; both lie over the white card and leave
    // the shadow alone.
    if (m_clickable && (m_hovered || m_pressed)) {
        painter.setBrush(QColor(0, 0, 0, m_pressed ? 13 : 6));
        painter.drawRoundedRect(card, 14, 14);
    }
}

void DesktopMetricCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void DesktopMetricCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    // A press is dropped when the pointer leaves, so a release that follows emits no click.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void DesktopMetricCard::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from reaching the parent; on an inert tile the base class gets
    // the event and lets it pass on.
    if (m_clickable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DesktopMetricCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clickable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        // The press counts only if it ends inside the widget; the shadow's room counts as inside.
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

DesktopMetricPill::DesktopMetricPill(const QString &label, const QString &value, const QColor &valueColor,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopMetricPill"));
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    auto *labelText = new Text(label, this);
    labelText->setObjectName(QStringLiteral("desktopMetricPillLabel"));
    labelText->setStyleSheet(desktopTextCss(QColor(0x6B7280), 11.5, 600));
    row->addWidget(labelText);
    m_value = new Text(value, this);
    m_value->setObjectName(QStringLiteral("desktopMetricPillValue"));
    m_value->setStyleSheet(desktopTextCss(valueColor, 12.5, 800));
    row->addWidget(m_value);
}

void DesktopMetricPill::setValue(const QString &value) { m_value->setText(value); }

void DesktopMetricPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF3F5F9));
    // A radius of half the height makes the ends full semicircles: 16 at the fixed height of 32.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

/*
 * Builds the desktop's push buttons, action chips and the row that holds them. The three push
 * buttons share buildButtonContents, which lays child labels over an empty QPushButton; their
 * sizes therefore come from that layout and not from the button's own text. The chip has no
 * children: it translates, measures and paints its label itself, using the same font helper for
 * measuring and painting. The group lines up given widgets at the right, or takes no space when
 * there are none.
 */
#include "desktop/widgets/desktop_buttons.h"

#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// Fills a button with an optional icon, a gap and a translated label; returns the label.
Text *buildButtonContents(QPushButton *button, const QString &label, const QIcon &icon, int iconSize, int gap,
                          const QMargins &insets, const QString &labelCss)
{
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(insets);
    row->setSpacing(gap);
    // With a null icon no label is added, so the row has no empty square and no gap before the
    // text.
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(button);
        iconLabel->setObjectName(QStringLiteral("desktopButtonIcon"));
        iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
        iconLabel->setFixedSize(iconSize, iconSize);
        // Presses and hovering over the icon must reach the button beneath; the text label below
        // needs the same.
        iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        iconLabel->setStyleSheet(QStringLiteral("background: transparent;"));
        row->addWidget(iconLabel, 0, Qt::AlignVCenter);
    }
    auto *text = new Text(label, button);
    text->setObjectName(QStringLiteral("desktopButtonLabel"));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setStyleSheet(labelCss);
    text->setWordWrap(false);
    row->addWidget(text, 0, Qt::AlignVCenter);
    button->setCursor(Qt::PointingHandCursor);
    // With a fixed policy a layout gives the button exactly its sizeHint(), which is why each
    // class overrides that method.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return text;
}

// QPushButton works out its size hint from its own text and icon, both unset here, and ignores a
// layout placed on it. Hence the buttons ask the layout; without one the result is an invalid
// size.
QSize layoutSize(const QWidget *widget)
{
    return widget->layout() ? widget->layout()->sizeHint() : QSize();
}

// Outside an AppScope there is no translator, and the text comes back unchanged.
QString translated(const QWidget *context, const QString &text)
{
    if (const AppScope *scope = AppScope::maybeOf(context))
        return scope->i18n().literal(text);
    return text;
}

} // namespace

DesktopPrimaryButton::DesktopPrimaryButton(const QString &label, const QIcon &icon, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("desktopPrimaryButton"));
    // With an icon the width is 18 + 20 + 8 + label + 18, so a label 60 wide gives 124; without
    // one it is 18 + 60 + 18 = 96.
    m_text = buildButtonContents(this, label, icon, 20, 8, QMargins(18, 12, 18, 12),
                                 desktopTextCss(Qt::black, 15, 800));
    setStyleSheet(QStringLiteral("QPushButton { background: #FFEB3B; border: none; border-radius: 12px; }"
                                 "QPushButton:hover { background: #FDE434; }"
                                 "QPushButton:pressed { background: #F5D800; }"));
}

QSize DesktopPrimaryButton::sizeHint() const { return layoutSize(this); }

DesktopSecondaryButton::DesktopSecondaryButton(const QString &label, const QIcon &icon, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("desktopSecondaryButton"));
    // A label standing alone gets 2 pixels more on each side than one with an icon.
    const int side = icon.isNull() ? 14 : 12;
    // The label's style is left empty because applyLook() sets it at the end of the constructor,
    // according to the enabled state.
    m_text = buildButtonContents(this, label, icon, 16, 6, QMargins(side, 0, side, 0), QString());
    setFixedHeight(36);
    setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #D1D5DB; border-radius: 10px; }"
                                 "QPushButton:hover { background: #F9FAFB; }"
                                 "QPushButton:pressed { background: #F3F4F6; }"
                                 "QPushButton:disabled { background: #F9FAFB; border-color: #E5E7EB; }"));
    applyLook();
}

// Only the width follows the contents; the height repeats the fixed 36 set in the constructor.
QSize DesktopSecondaryButton::sizeHint() const { return QSize(layoutSize(this).width(), 36); }

// The :disabled rule restyles the button's frame but not the label, a widget with its own style
// sheet, so its colour is switched here. Qt also sends EnabledChange when a parent is disabled or
// enabled.
void DesktopSecondaryButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        applyLook();
    QPushButton::changeEvent(event);
}

// Needs m_text, so it may run only after buildButtonContents() has returned.
void DesktopSecondaryButton::applyLook()
{
    m_text->setStyleSheet(desktopTextCss(isEnabled() ? QColor(0x111827) : QColor(0x9CA3AF), 13, 700));
}

DesktopGhostButton::DesktopGhostButton(const QString &label, const QIcon &icon, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("desktopGhostButton"));
    m_text = buildButtonContents(this, label, icon, 18, 7, QMargins(14, 11, 14, 11),
                                 desktopTextCss(QColor(0x1F2937), 14.5, 700));
    setStyleSheet(QStringLiteral("QPushButton { background: #F3F5F9; border: none; border-radius: 12px; }"
                                 "QPushButton:hover { background: #EBEEF4; }"
                                 "QPushButton:pressed { background: #E2E6EE; }"));
}

QSize DesktopGhostButton::sizeHint() const { return layoutSize(this); }

// Pale purple behind strong purple text. QColor built from a six-digit number ignores the alpha
// byte and is opaque; the two presets below rely on this too.
DesktopChipSpec DesktopChipSpec::details(const QString &id, const QString &label)
{
    return {id, label, QColor(0xF3E8FF), QColor(0x7C3AED)};
}

// The blue pair, for editing.
DesktopChipSpec DesktopChipSpec::edit(const QString &id, const QString &label)
{
    return {id, label, QColor(0xE3F2FD), QColor(0x1976D2)};
}

// The red pair, for removal.
DesktopChipSpec DesktopChipSpec::remove(const QString &id, const QString &label)
{
    return {id, label, QColor(0xFFEBEE), QColor(0xD32F2F)};
}

DesktopActionChip::DesktopActionChip(const QString &label, const QColor &background, const QColor &textColor,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_background(background)
    , m_textColor(textColor)
{
    setObjectName(QStringLiteral("desktopActionChip"));
    // The label is translated when drawn: measure and paint again when the language changes.
    new AppScopeBinding(this, [this] {
        // A translated label can have another width, so the layout has to ask for the size again;
        // update() alone would repaint at the old size.
        updateGeometry();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button's own text stays untranslated; what is drawn comes from m_label through
    // shownText().
    setText(label);
}

QString DesktopActionChip::shownText() const { return translated(this, m_label); }

// Measuring and painting both go through this function, so the width asked for fits the text
// drawn.
QFont DesktopActionChip::chipFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12); // 11.5 in the design; pixel sizes are whole
    font.setWeight(QFont::Bold);
    return font;
}

// The 16 leaves 8 on each side of the centred label: a label 30 wide makes a chip of 46.
int DesktopActionChip::chipWidth(const QFontMetrics &metrics, const QString &shownLabel)
{
    return metrics.horizontalAdvance(shownLabel) + 16;
}

QSize DesktopActionChip::sizeHint() const
{
    return QSize(chipWidth(QFontMetrics(chipFont(font())), shownText()), chipHeight);
}

// Draws a chip into any given rectangle with the caller's painter; save and restore keep pen,
// brush, font and render hints as the caller had them.
void DesktopActionChip::paintChip(QPainter &painter, const QRectF &rect, const QString &shownLabel,
                                  const QColor &background, const QColor &textColor, const QFont &font, bool pressed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A factor of 108 divides the colour's brightness by 1.08, a slight darkening while the chip
    // is held down.
    painter.setBrush(pressed ? background.darker(108) : background);
    // Half the height rounds the ends fully: a rectangle 24 high gets a radius of 12.
    const qreal radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(rect, Qt::AlignCenter, shownLabel);
    painter.restore();
}

void DesktopActionChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChip(painter, QRectF(rect()), shownText(), m_background, m_textColor, chipFont(font()), isDown());
}

// Takes the widgets in the order given. Emptiness is settled here once, and m_empty does not
// follow widgets added later.
DesktopActionGroup::DesktopActionGroup(const QList<QWidget *> &children, int gap, QWidget *parent)
    : QWidget(parent)
    , m_empty(children.isEmpty())
{
    setObjectName(QStringLiteral("desktopActionGroup"));
    if (m_empty) {
        // An empty group gets no layout and a fixed zero size, so it takes no room of its own in a
        // row.
        setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    // The stretch in front takes up spare width and pushes the widgets to the right.
    row->addStretch(1);
    // Adding a widget to the layout makes it a child of this group, which then deletes it with
    // itself.
    for (QWidget *child : children)
        row->addWidget(child, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Without a layout QWidget reports an invalid size of -1 by -1, so the empty case answers zero
// itself; minimumSizeHint() does the same.
QSize DesktopActionGroup::sizeHint() const { return m_empty ? QSize(0, 0) : QWidget::sizeHint(); }

QSize DesktopActionGroup::minimumSizeHint() const { return m_empty ? QSize(0, 0) : QWidget::minimumSizeHint(); }

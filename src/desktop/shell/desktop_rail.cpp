/*
 * Builds and paints a dark navigation strip from the state its owner passes in. setState returns
 * early when nothing differs from what it stored; otherwise it replaces the entries and the
 * settings button, and the brand block as well when the width class changed or a redraw was
 * forced. The entries and the button paint from values fixed at construction, so a new look means
 * a new widget. A click goes out as moduleChosen or settingsChosen and changes nothing here: the
 * highlight moves when the owner calls setState again.
 */
#include "desktop/shell/desktop_rail.h"

#include "core/localization/app_i18n.h"
#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QColor railBackground(0x1A, 0x1F, 0x2B);

// Scales the size for the language first and then rounds it to whole pixels. The floor of 1 is
// there because QFont refuses a pixel size of zero or less.
QFont railFont(const QWidget *widget, qreal size, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(qMax(1, qRound(desktopLocaleFontSize(widget, size))));
    font.setBold(bold);
    return font;
}

// The settings button at the rail's foot.
class RailSettingsButton : public QAbstractButton
{
public:
    // The width class and the selection hold for the button's whole life. It needs no Q_OBJECT,
    // since it adds no signal of its own and the rail listens to the inherited clicked.
    RailSettingsButton(DesktopWidthClass widthClass, bool selected, QWidget *parent)
        : QAbstractButton(parent)
        , m_widthClass(widthClass)
        , m_selected(selected)
    {
        setObjectName(QStringLiteral("desktopRailSettings"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        setToolTip(desktopLiteral(this, QStringLiteral("系统设置")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the smoothed edge inside the widget: a button 200 wide and 44
        // high gets a shape from 0.5 to 199.5 and from 0.5 to 43.5.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, m_selected ? QColor(0x3B, 0x45, 0x5C) : QColor(0x26, 0x2C, 0x3B));
        const QColor iconColor = m_selected ? QColor(0xFF, 0xF5, 0x9D) : QColor(0xC5, 0xCC, 0xDA);
        const QColor textColor = m_selected ? QColor(0xFF, 0xFD, 0xE7) : QColor(0xE8, 0xEC, 0xF4);
        // The compact rail has no room for words, so the button is the icon alone and the tooltip
        // carries the name.
        if (m_widthClass == DesktopWidthClass::compact) {
            paintAppIcon(painter, rect(), QStringLiteral("settings"), iconColor, 20);
            return;
        }
        const QString label = m_widthClass == DesktopWidthClass::medium ? QStringLiteral("设置") : QStringLiteral("系统设置");
        paintAppIcon(painter, QRect(12, 0, 22, height()), QStringLiteral("settings"), iconColor, 18);
        painter.setFont(railFont(this, m_widthClass == DesktopWidthClass::medium ? 12.5 : 13, true));
        painter.setPen(textColor);
        // The 50 taken off for eliding is the 42 on the icon side plus the 8 at the far end; at a
        // width of 200 both give 150. Change them together, or the text is cut too early or runs
        // out of its box.
        painter.drawText(rect().adjusted(42, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeading,
                         painter.fontMetrics().elidedText(desktopLiteral(this, label), Qt::ElideRight, width() - 50));
    }

private:
    DesktopWidthClass m_widthClass;
    bool m_selected;
};

// The brand: the application's mark, and beside it (medium and wide) its name and a subtitle.
class BrandLogo : public QWidget
{
public:
    BrandLogo(int size, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Corner and letter scale with the side: a logo of 38 gets a radius of 9.88 and a letter
        // of 21 pixels.
        shape.addRoundedRect(QRectF(rect()), width() * 0.26, width() * 0.26);
        painter.fillPath(shape, QColor(0xFF, 0xEB, 0x3B));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(qRound(width() * 0.55));
        painter.setFont(font);
        painter.setPen(QColor(0x1A, 0x1A, 0x1A));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Q"));
    }
};

} // namespace

DesktopRailEntry::DesktopRailEntry(const DesktopNavItem &item, DesktopWidthClass widthClass, bool selected,
                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_widthClass(widthClass)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("desktopRailEntry_") + item.id);
    setCursor(Qt::PointingHandCursor);
    // The compact height of 50 stacks the two parts drawn in paintEvent: the icon box from 4 to
    // 28, then the label box from 28 to 46, with 4 left below.
    setFixedHeight(widthClass == DesktopWidthClass::compact ? 50 : widthClass == DesktopWidthClass::medium ? 40 : 42);
    setToolTip(desktopLiteral(this, item.label));
}

// Returns the text before translation; paintEvent passes it through desktopLiteral. An item
// without a short label shows its full one in the compact rail too, elided if it does not fit.
QString DesktopRailEntry::shownLabel() const
{
    if (m_widthClass == DesktopWidthClass::compact && !m_item.shortLabel.isEmpty())
        return m_item.shortLabel;
    return m_item.label;
}

QSize DesktopRailEntry::sizeHint() const
{
    // The 16 is the rail layout's left and right margin of 8 each, and the height is the one fixed
    // in the constructor.
    return {desktopRailWidth(m_widthClass) - 16, height()};
}

void DesktopRailEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, QColor(0xFF, 0xEB, 0x3B));
    }
    const QColor iconColor = m_selected ? QColor(0x1A, 0x1A, 0x1A) : QColor(0xC5, 0xCC, 0xDA);
    const QColor textColor = m_selected ? QColor(0x1A, 0x1A, 0x1A) : QColor(0xE8, 0xEC, 0xF4);
    const QString label = desktopLiteral(this, shownLabel());
    if (m_widthClass == DesktopWidthClass::compact) {
        paintAppIcon(painter, QRect(0, 4, width(), 24), m_item.icon, iconColor, 20);
        painter.setFont(railFont(this, 10, m_selected));
        painter.setPen(textColor);
        painter.drawText(QRect(2, 28, width() - 4, 18), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(label, Qt::ElideRight, width() - 4));
        return;
    }
    const bool wide = m_widthClass == DesktopWidthClass::wide;
    // visualRect mirrors the box for right-to-left languages: in a row 200 wide the icon's left
    // edge moves from 10 to 166.
    const QRect iconRect = QStyle::visualRect(layoutDirection(), rect(), QRect(10, 0, 24, height()));
    paintAppIcon(painter, iconRect, m_item.icon, iconColor, wide ? 20 : 18);
    painter.setFont(railFont(this, wide ? 13.5 : 12.5, m_selected));
    painter.setPen(textColor);
    const QRect textRect = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(42, 0, -8, 0));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(label, Qt::ElideRight, textRect.width()));
}

// The scroll area is created here but joins m_layout in rebuildBrand, which the first setState
// calls, so that it lands below the brand.
DesktopRail::DesktopRail(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopRail"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(8, 12, 8, 12);
    m_layout->setSpacing(8);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the scroll area and the entry host could fill themselves with their own
    // background and hide the colour that paintEvent lays down.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_entryHost = new QWidget(m_scroll);
    m_entryLayout = new QVBoxLayout(m_entryHost);
    m_entryLayout->setContentsMargins(0, 0, 0, 0);
    m_entryLayout->setSpacing(4);
    // The scroll area owns the host from here on. The host already has its layout, which setWidget
    // needs to size it properly.
    m_scroll->setWidget(m_entryHost);
}

void DesktopRail::retranslate()
{
    if (!m_built)
        return;
    m_built = false; // the brand and every entry are drawn again in the new language and font size
    // The list and the id go in as references to the very members setState assigns to. Assigning a
    // QList or QString to itself leaves it intact, so setState can go on reading them.
    setState(m_items, m_selectedId, m_settingsSelected, m_widthClass);
}

void DesktopRail::setState(const QList<DesktopNavItem> &items, const QString &selectedId, bool settingsSelected,
                           DesktopWidthClass widthClass)
{
    // Tables count as equal when their ids match in order; a different label or icon under the
    // same id is not a change. The size test must come first, because this form of std::equal
    // reads as many elements from m_items as items has.
    const bool sameItems = m_built && items.size() == m_items.size()
        && std::equal(items.begin(), items.end(), m_items.begin(),
                      [](const DesktopNavItem &a, const DesktopNavItem &b) { return a.id == b.id; });
    if (sameItems && selectedId == m_selectedId && settingsSelected == m_settingsSelected && widthClass == m_widthClass)
        return;
    // Must be worked out before the members below are overwritten, or it would come out false each
    // time and the first brand would not be built.
    const bool widthChanged = !m_built || widthClass != m_widthClass;
    m_items = items;
    m_selectedId = selectedId;
    m_settingsSelected = settingsSelected;
    m_widthClass = widthClass;
    m_built = true;
    setFixedWidth(desktopRailWidth(widthClass));

    if (widthChanged)
        rebuildBrand();

    // A handful of light entries: rebuilding them is cheaper than tracking each one's state. The old ones go
    // later: the press that asked for this redraw may still be running inside one of them.
    for (DesktopRailEntry *entry : std::as_const(m_entries)) {
        // Until the event loop deletes it, the old entry is still a child of the host, so it is
        // hidden to keep it from showing beside its successor.
        entry->hide();
        entry->deleteLater();
    }
    m_entries.clear();
    // Frees the layout's items, not the widgets, and takes out the old stretch too; otherwise each
    // redraw would leave one more spacer behind.
    while (QLayoutItem *item = m_entryLayout->takeAt(0))
        delete item;
    for (const DesktopNavItem &item : items) {
        auto *entry = new DesktopRailEntry(item, widthClass, item.id == selectedId, m_entryHost);
        // The id is copied into the handler because item refers to the caller's list, which may be
        // gone when the click comes.
        connect(entry, &QAbstractButton::clicked, this, [this, id = item.id] { Q_EMIT moduleChosen(id); });
        m_entryLayout->addWidget(entry);
        m_entries << entry;
    }
    m_entryLayout->addStretch(1);

    // This call may come from the button's own click, hence the delayed deletion here as well. The
    // new button is appended after the brand and the scroll area, which puts it at the foot.
    if (m_settingsButton) {
        m_layout->removeWidget(m_settingsButton);
        m_settingsButton->hide();
        m_settingsButton->deleteLater();
    }
    m_settingsButton = new RailSettingsButton(widthClass, settingsSelected, this);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &DesktopRail::settingsChosen);
    m_layout->addWidget(m_settingsButton);
}

void DesktopRail::rebuildBrand()
{
    if (m_brand) {
        m_layout->removeWidget(m_brand);
        // Deleted at once, unlike the entries: the rail connects no handler to the brand, so none
        // can be running inside it.
        delete m_brand;
    }
    // Taken out so that it can go back in at position 1 with the spare height. On the first call
    // it is not in the layout yet and this does nothing.
    m_layout->removeWidget(m_scroll);
    m_brand = new QWidget(this);
    auto *row = new QHBoxLayout(m_brand);
    row->setContentsMargins(m_widthClass == DesktopWidthClass::compact ? 0 : 6, 4, 0, 8);
    row->setSpacing(10);
    if (m_widthClass == DesktopWidthClass::compact) {
        row->addStretch(1);
        row->addWidget(new BrandLogo(38, m_brand));
        row->addStretch(1);
    } else {
        const bool wide = m_widthClass == DesktopWidthClass::wide;
        row->addWidget(new BrandLogo(wide ? 38 : 34, m_brand));
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        const AppScope *scope = AppScope::maybeOf(this);
        auto *name = new QLabel(scope ? scope->i18n().t(QStringLiteral("app.name")) : QStringLiteral("Quindaroz"), m_brand);
        name->setObjectName(QStringLiteral("desktopBrandName"));
        name->setStyleSheet(QStringLiteral("color: white; font-weight: 700; font-size: %1px;")
                                .arg(desktopLocaleFontSize(this, wide ? 16 : 14.5)));
        auto *subtitle = new QLabel(desktopLiteral(this, wide ? QStringLiteral("电脑经营工作台") : QStringLiteral("工作台")), m_brand);
        subtitle->setObjectName(QStringLiteral("desktopBrandSubtitle"));
        subtitle->setStyleSheet(QStringLiteral("color: #9AA3B5; font-size: %1px;").arg(desktopLocaleFontSize(this, 11)));
        column->addWidget(name);
        column->addWidget(subtitle);
        row->addLayout(column, 1);
    }
    m_layout->insertWidget(0, m_brand);
    m_layout->insertWidget(1, m_scroll, 1);
}

void DesktopRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), railBackground);
}

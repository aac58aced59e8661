/*
 * Offers the user's quick actions as a grid of tiles on a sheet at the window's edge, over a
 * dimmed area. desktopQuickActions chooses the entries by permission, the panel builds a tile for
 * each, and a click leaves the panel as actionChosen with the action's id. The panel neither runs
 * an action nor closes itself: it only emits signals, and its owner has to act on them. The sheet
 * sits in no layout, so resizeEvent alone gives it its place and size.
 */
#include "desktop/shell/desktop_quick_action_panel.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_shell_rules.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The order of the calls is the order of the tiles. A user with every right who is not staff gets
// ten actions; a staff member who may neither add stock nor sell gets two, repair and customer.
QList<DesktopQuickAction> desktopQuickActions(bool canAddInventory, bool canSell, bool isStaff)
{
    QList<DesktopQuickAction> actions;
    // Colours are written 0xAARRGGBB and fromRgba honours the alpha, so the leading FF is needed:
    // without it the colour would be fully transparent. Ids and routes pass through fromLatin1 and
    // should stay plain ASCII.
    auto add = [&actions](const char *id, const QString &label, const QString &icon, QRgb color, const char *route) {
        actions.append({QString::fromLatin1(id), label, icon, QColor::fromRgba(color), QString::fromLatin1(route)});
    };
    if (canAddInventory) {
        add("smart", QStringLiteral("智能入库"), QStringLiteral("smart_entry"), 0xFF111827, "/pkg-tools/smart-entry/smart-entry");
        add("imei", QStringLiteral("IMEI入库"), QStringLiteral("barcode"), 0xFF2563EB, "/pkg-tools/imei-entry/imei-entry?autoScan=1");
        add("new", QStringLiteral("入库新机"), QStringLiteral("phone"), 0xFF52C41A, "/pages/batch-entry/batch-entry?type=new");
        add("used", QStringLiteral("入库二手机"), QStringLiteral("phone"), 0xFFE6A700, "/pages/inventory-entry/inventory-entry?type=used");
        add("accessory", QStringLiteral("入库配件"), QStringLiteral("headphones"), 0xFFFA8C16, "/pages/accessory-entry/accessory-entry");
    }
    if (canSell)
        add("scan-out", QStringLiteral("扫码出库"), QStringLiteral("qr_code"), 0xFF722ED1, "/pkg-tools/batch-sale/batch-sale");
    // Tests the same right as the first block, but separately, so that the trade-in entry comes
    // after scan-out.
    if (canAddInventory)
        add("recycle", QStringLiteral("入库回收"), QStringLiteral("recycle"), 0xFF389E0D, "/pkg-recycle/add-recycle/add-recycle");
    add("repair", QStringLiteral("添加维修"), QStringLiteral("repairs"), 0xFFF5222D, "/pkg-repair/add-repair/add-repair");
    if (!isStaff)
        add("finance", QStringLiteral("添加记账"), QStringLiteral("edit"), 0xFFFAAD14, "");
    add("customer", QStringLiteral("添加客户"), QStringLiteral("customers"), 0xFF13C2C2, "/pkg-customer/customer-list/customer-list?openAdd=1");
    return actions;
}

DesktopQuickActionTile::DesktopQuickActionTile(const DesktopQuickAction &action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(action)
{
    // Built from the id, so ids have to be unique for a tile to be found by name.
    setObjectName(QStringLiteral("desktopQuickAction_") + action.id);
    setCursor(Qt::PointingHandCursor);
    // The tooltip holds the whole label, which the painted text may cut short.
    setToolTip(desktopLiteral(this, action.label));
}

void DesktopQuickActionTile::enterEvent(QEnterEvent *event)
{
    // Hover is tracked by hand because paintEvent draws the tile entirely itself; update() is what
    // makes the change visible.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DesktopQuickActionTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Paints from back to front: shadow, card, border, icon box, icon, label. Every position derives
// from the card's rectangle, so the tile follows whatever size the panel sets.
void DesktopQuickActionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The insets leave room for the shadow. On hover it moves down 4 pixels, which still fits in
    // the 5 kept free at the bottom.
    const QRectF card = QRectF(rect()).adjusted(2, 1, -2, -5);
    QColor shadow = m_hovered ? m_action.color : QColor(Qt::black);
    shadow.setAlphaF(m_hovered ? 0.18 : 0.08);
    QPainterPath shadowPath;
    shadowPath.addRoundedRect(card.translated(0, m_hovered ? 4 : 2), 18, 18);
    painter.fillPath(shadowPath, shadow);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 18, 18);
    painter.fillPath(cardPath, Qt::white);
    QColor border = m_hovered ? m_action.color : QColor(0xE8, 0xEB, 0xF2);
    if (m_hovered)
        border.setAlphaF(0.45);
    painter.setPen(QPen(border, 1.2));
    painter.drawPath(cardPath);

    // Centred across, and raised above the middle to leave space for the label. In a 119x138 tile
    // the card is 115x132 from (2, 1), so the box covers y 23 to 71 and the label starts at 83.
    const QRectF box(card.center().x() - 24, card.top() + card.height() / 2 - 44, 48, 48);
    QColor from = m_action.color, to = m_action.color, boxBorder = m_action.color;
    from.setAlphaF(m_hovered ? 0.28 : 0.20);
    to.setAlphaF(m_hovered ? 0.14 : 0.08);
    boxBorder.setAlphaF(0.18);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 16, 16);
    painter.fillPath(boxPath, gradient);
    painter.setPen(QPen(boxBorder, 1));
    painter.drawPath(boxPath);
    paintAppIcon(painter, box.toAlignedRect(), m_action.icon, m_action.color, 24);

    QFont labelFont = font();
    labelFont.setBold(true);
    // A pixel size is a whole number, so these round to 12 for Uyghur and 13 otherwise.
    labelFont.setPixelSize(qRound(desktopIsUyghur(this) ? 11.5 : 12.5));
    painter.setFont(labelFont);
    painter.setPen(QColor(0x11, 0x18, 0x27));
    // The metrics come from the painter, so its font must be set before this line. The height
    // holds two lines plus 2 pixels.
    const QRectF labelRect(card.left() + 6, box.bottom() + 12, card.width() - 12, painter.fontMetrics().height() * 2 + 2);
    const QString label = desktopLiteral(this, m_action.label);
    // Two lines at most, the second cut with an ellipsis.
    QString shown = label;
    // The label is measured as one line against twice the width. With a width of 103, text over
    // 206 pixels is cut to 198; the 8 spared pixels allow for what word wrapping loses at the end
    // of the first line.
    if (painter.fontMetrics().horizontalAdvance(label) > labelRect.width() * 2)
        shown = painter.fontMetrics().elidedText(label, Qt::ElideRight, int(labelRect.width() * 2 - 8));
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
}

// Tiles are created here once, so a change of permissions needs a new panel.
DesktopQuickActionPanel::DesktopQuickActionPanel(const QList<DesktopQuickAction> &actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopQuickPanel"));
    setAttribute(Qt::WA_StyledBackground, false);

    m_sheet = new QWidget(this);
    m_sheet->setObjectName(QStringLiteral("desktopQuickPanelSheet"));
    m_sheet->setAttribute(Qt::WA_StyledBackground, true);
    m_sheet->setStyleSheet(QStringLiteral("#desktopQuickPanelSheet { background: #F6F7FB; border-top-left-radius: 24px;"
                                          " border-bottom-left-radius: 24px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_sheet);
    shadow->setBlurRadius(24);
    shadow->setOffset(-4, 0);
    shadow->setColor(QColor(0, 0, 0, 50));
    m_sheet->setGraphicsEffect(shadow);

    // Read once at construction: the title sizes keep to the language in force then, while the
    // tiles ask again on every paint.
    const bool uyghur = desktopIsUyghur(this);
    auto *column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 0);
    header->setSpacing(12);
    auto *bolt = new QLabel(m_sheet);
    bolt->setPixmap(appIcon(QStringLiteral("bolt"), QColor(0x11, 0x18, 0x27)).pixmap(22, 22));
    bolt->setAlignment(Qt::AlignCenter);
    bolt->setFixedSize(44, 44);
    bolt->setStyleSheet(QStringLiteral("background: #FFEB3B; border-radius: 12px;"));
    header->addWidget(bolt);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new Text(QStringLiteral("快捷业务"), m_sheet);
    title->setObjectName(QStringLiteral("desktopQuickPanelTitle"));
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 800; color: #111827;").arg(uyghur ? 18.4 : 20));
    auto *subtitle = new Text(QStringLiteral("一行直达 · 入库 / 出库 / 维修 / 记账 / 客户"), m_sheet);
    subtitle->setStyleSheet(QStringLiteral("font-size: %1px; color: #6B7280;").arg(uyghur ? 11.5 : 12.5));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x11, 0x18, 0x27)), QString(), m_sheet);
    close->setObjectName(QStringLiteral("desktopQuickPanelClose"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #E8EBF2; border-radius: 18px;"
                                        " color: #111827; font-size: 14px; } QPushButton:hover { background: #EEF0F5; }"));
    m_closeButton = close;
    connect(close, &QPushButton::clicked, this, &DesktopQuickActionPanel::closeRequested);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *scroll = new QScrollArea(m_sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *gridHost = new QWidget(scroll);
    auto *grid = new QGridLayout(gridHost);
    grid->setContentsMargins(20, 20, 20, 28);
    grid->setSpacing(14);
    // Four tiles a line; each tile's width is 0.86 of its height.
    const int tileWidth = (560 - 40 - 3 * 14) / 4;
    // The width is (560 - 40 - 42) / 4 = 119 in whole pixels, and the height 138.4, rounded to
    // 138. The 560 has to match resizeEvent's sheet width, the 40 the grid's side margins and the
    // 14 its spacing, or the fourth column no longer fits.
    const int tileHeight = qRound(tileWidth / 0.86);
    for (int i = 0; i < actions.size(); ++i) {
        auto *tile = new DesktopQuickActionTile(actions.at(i), gridHost);
        tile->setFixedSize(tileWidth, tileHeight);
        // The id is copied into the lambda because `actions` is the caller's list and may be gone
        // by the time of the click.
        connect(tile, &QAbstractButton::clicked, this, [this, id = actions.at(i).id] { Q_EMIT actionChosen(id); });
        // Index 5 goes to row 1, column 1.
        grid->addWidget(tile, i / 4, i % 4);
        m_tiles << tile;
    }
    // The empty row after the last takes the spare height and keeps the tiles at the top: ten
    // tiles fill rows 0 to 2 and row 3 stretches.
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(gridHost);
    column->addWidget(scroll, 1);
}

// A panel 1280 wide puts the sheet at x = 720, or at 0 in a right-to-left layout. At 560 or less
// the sheet covers the whole panel, no dimmed area is left to press, and the close button is what
// remains for leaving.
void DesktopQuickActionPanel::resizeEvent(QResizeEvent *)
{
    const int sheetWidth = qMin(560, width());
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - sheetWidth;
    m_sheet->setGeometry(x, 0, sheetWidth, height());
}

void DesktopQuickActionPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 0x66 is 102 of 255, a 40 % dim.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void DesktopQuickActionPanel::mousePressEvent(QMouseEvent *event)
{
    // Only presses on the dimmed area reach the panel itself: the sheet takes its own.
    if (!m_sheet->geometry().contains(event->position().toPoint()))
        Q_EMIT closeRequested();
    // Accepted wherever it landed, since an ignored press would be passed on to the parent widget.
    event->accept();
}

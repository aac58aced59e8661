/*
 * Draws the dark bar above the content and runs its account menu. DesktopTopBar::setState is the
 * one entry for data: it keeps the state, fills the title and subtitle, and passes the whole state
 * on to the account button, which sizes and paints itself from its own copy. A click on the button
 * leads to openUserMenu, which builds a new menu from the bar's stored state, so a menu already
 * open does not follow later state changes. A chosen row leaves the bar only as the
 * userMenuActionChosen signal; nothing here carries the action out.
 */
#include "desktop/shell/desktop_top_bar.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_avatar.h"
#include "desktop/shell/desktop_shell_rules.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

const QColor dangerColor(0xDC, 0x26, 0x26);

// Builds the style sheet text for a label; 14, true and #111827 give "font-size: 14px;
// font-weight: 700; color: #111827;". QColor::name() writes only red, green and blue, so an alpha
// value would be lost.
QString pixelFont(qreal size, bool bold, const QColor &color)
{
    return QStringLiteral("font-size: %1px; font-weight: %2; color: %3;")
        .arg(size)
        .arg(bold ? 700 : 400)
        .arg(color.name());
}

} // namespace

DesktopUserMenuButton::DesktopUserMenuButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // The avatar is placed by hand, as the button has no layout: 6 + 28 + 6 fills the height of
    // 40. The same 6 and 28 return in sizeHint and paintEvent, so the three must change together.
    setObjectName(QStringLiteral("desktopUserMenuButton"));
    markShopText(this); // draws the user's name among its own captions
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    m_avatar = new DesktopAvatar(28, this);
    m_avatar->move(6, 6);
    // Without this the child would take the presses that land on the picture, and the button would
    // not be clicked there.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The user's name as they set it; the client's "未登录" when nobody is signed in.
QString DesktopUserMenuButton::shownName() const
{
    // Only the signed-out name goes through translation; a real name must appear exactly as
    // entered.
    return m_state.userName == QStringLiteral("未登录") ? desktopLiteral(this, m_state.userName) : m_state.userName;
}

void DesktopUserMenuButton::setState(const DesktopTopBarState &state)
{
    // Stored first, because shownName() and sizeHint() below read m_state and not the argument.
    m_state = state;
    // The name and the second line are cut beyond the chip's widest: whole in the tooltip.
    QStringList tip{desktopLiteral(this, QStringLiteral("账户菜单")), shownName()};
    if (!state.narrow)
        tip << desktopLiteral(this, state.secondLine);
    // An empty name or second line would otherwise leave a blank line in the tooltip.
    tip.removeAll(QString());
    setToolTip(tip.join(u'\n'));
    m_avatar->setAvatar(state.avatarSource, state.avatarName);
    // The width is fixed to the new texts here, so a longer name or a switch between narrow and
    // full takes effect through this call and not through the layout.
    setFixedWidth(sizeHint().width());
    update();
}

QSize DesktopUserMenuButton::sizeHint() const
{
    // Avatar, up to 72 (narrow) or 140 (full) for the texts, and the arrow; the name measured bold, as drawn.
    QFont nameFont = font();
    nameFont.setBold(true);
    nameFont.setPixelSize(qRound(desktopLocaleFontSize(this, m_state.narrow ? 12 : 12.5)));
    int texts = QFontMetrics(nameFont).horizontalAdvance(desktopLiteral(this, m_state.userName));
    if (!m_state.narrow) {
        QFont lineFont = font();
        lineFont.setPixelSize(qRound(desktopLocaleFontSize(this, 10.5)));
        texts = std::max(texts, QFontMetrics(lineFont).horizontalAdvance(desktopLiteral(this, m_state.secondLine)));
    }
    // The 4 is slack so that a text that just fits is not elided. A text 50 wide gives 54 and a
    // chip of 6 + 28 + 8 + 54 + 26 = 122; a text 200 wide is held to 140, a chip of 208, or to 72
    // when narrow, a chip of 140.
    const int textWidth = qMin(m_state.narrow ? 72 : 140, texts + 4);
    return {6 + 28 + 8 + textWidth + 26, 40};
}

// Paints the pill, the texts and the arrow; the avatar is a child widget and paints itself on top.
// Fonts and margins repeat those of sizeHint(), so a change in one needs the same change in the
// other.
void DesktopUserMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(pill, QColor(0x2C, 0x33, 0x42));
    const int textLeft = 6 + 28 + 8;
    // The reverse of the sum in sizeHint(): a chip 122 wide leaves 122 - 42 - 26 = 54 for the
    // texts.
    const int textWidth = width() - textLeft - 26;
    QFont nameFont = font();
    nameFont.setBold(true);
    nameFont.setPixelSize(qRound(desktopLocaleFontSize(this, m_state.narrow ? 12 : 12.5)));
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // The painter's metrics follow its current font, so the font has to be set before the text is
    // cut.
    const QString name = painter.fontMetrics().elidedText(shownName(), Qt::ElideRight, textWidth);
    if (m_state.narrow) {
        painter.drawText(QRect(textLeft, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
        painter.drawText(QRect(textLeft, 4, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeft, name);
        QFont lineFont = font();
        lineFont.setPixelSize(qRound(desktopLocaleFontSize(this, 10.5)));
        painter.setFont(lineFont);
        painter.setPen(QColor(0x9A, 0xA3, 0xB5));
        painter.drawText(QRect(textLeft, 21, textWidth, 15), Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(desktopLiteral(this, m_state.secondLine), Qt::ElideRight, textWidth));
    }
    paintAppIcon(painter, QRect(width() - 24, 0, 18, height()), QStringLiteral("chevron_down"), QColor(0xC5, 0xCC, 0xDA),
                 12);
}

DesktopTopBar::DesktopTopBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopTopBar"));
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 6, 14, 6);
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    m_title = new Text(this);
    m_title->setObjectName(QStringLiteral("desktopTopBarTitle"));
    m_subtitle = new Text(this);
    m_subtitle->setObjectName(QStringLiteral("desktopTopBarSubtitle"));
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    // The stretch gives the titles all spare width and keeps the button, whose width is fixed, at
    // the right edge.
    row->addLayout(column, 1);
    m_userButton = new DesktopUserMenuButton(this);
    row->addWidget(m_userButton, 0, Qt::AlignVCenter);
    connect(m_userButton, &QAbstractButton::clicked, this, &DesktopTopBar::openUserMenu);
}

void DesktopTopBar::setState(const DesktopTopBarState &state)
{
    // Kept because openUserMenu() reads it later, when the button is clicked.
    m_state = state;
    m_title->setText(state.title);
    m_title->setStyleSheet(pixelFont(desktopLocaleFontSize(this, state.narrow ? 14.5 : 15.5), true, Qt::white));
    // The store name is the user's own text: shown as it is, only the separator and date around it. A store
    // without a name reads the client's "我的店铺" in the user's language.
    if (state.storeName.isEmpty()) {
        TextSpan line;
        line.children = {TextSpan{.text = QStringLiteral("我的店铺")},
                         TextSpan{.text = QStringLiteral("  ·  ") + state.date, .shop = true}};
        m_subtitle->setSpan(line);
    } else {
        m_subtitle->setShopText(state.storeName + QStringLiteral("  ·  ") + state.date);
    }
    m_subtitle->setStyleSheet(pixelFont(desktopLocaleFontSize(this, 11), false, QColor(0x9A, 0xA3, 0xB5)));
    m_userButton->setState(state);
}

// Builds the menu anew on each call, so its rows and texts match the current login state and
// language.
void DesktopTopBar::openUserMenu()
{
    // m_menu is a QPointer and becomes null once a closed menu has been deleted, so this test
    // cannot meet a dangling pointer.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    m_menu = menu;
    menu->setObjectName(QStringLiteral("desktopUserMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: white; border-radius: 12px; padding: 6px 0; }"
        "QMenu::item { min-height: 48px; padding: 0 18px; color: #111827; font-size: 13.5px; font-weight: 600; }"
        "QMenu::item:selected { background: #F3F4F6; }"
        "QMenu::separator { height: 1px; background: #E5E7EB; margin: 4px 0; }"));

    // The header: avatar, name and second line; not selectable.
    auto *header = new QWidget(menu);
    header->setFixedHeight(64);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    auto *avatar = new DesktopAvatar(36, header);
    avatar->setAvatar(m_state.avatarSource, m_state.avatarName);
    headerRow->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    auto *name = new Text(m_state.userName, header);
    // The constructor's text stays for the signed-out name; a real user's name is set again as
    // shop text, to be shown as it is.
    if (m_state.loggedIn)
        name->setShopText(m_state.userName);
    name->setStyleSheet(pixelFont(14, true, QColor(0x11, 0x18, 0x27)));
    auto *line = new Text(m_state.secondLine, header);
    line->setStyleSheet(pixelFont(12, false, QColor(0x6B, 0x72, 0x80)));
    texts->addWidget(name);
    texts->addWidget(line);
    headerRow->addLayout(texts, 1);
    auto *headerAction = new QWidgetAction(menu);
    // The action takes ownership of the header and deletes it with itself.
    headerAction->setDefaultWidget(header);
    headerAction->setEnabled(false);
    menu->addAction(headerAction);
    menu->addSeparator();

    // Adds one row and ties it to its action. The lambda holds the action by value, since it runs
    // long after addRow has returned.
    auto addRow = [this, menu](const QString &icon, const QString &label, DesktopUserMenuAction action, bool danger) {
        // QMenu has no per-row text colour: the danger row's icon is red instead.
        QAction *entry = menu->addAction(appIcon(icon, danger ? dangerColor : QColor(0x23, 0x26, 0x29)),
                                         desktopLiteral(this, label));
        // The untranslated label serves as object name and data, so a row can be found by the same
        // key in any language.
        entry->setObjectName(label);
        entry->setData(label);
        connect(entry, &QAction::triggered, this, [this, action] { Q_EMIT userMenuActionChosen(action); });
        return entry;
    };
    if (m_state.loggedIn) {
        addRow(QStringLiteral("edit"), QStringLiteral("编辑资料"), DesktopUserMenuAction::editProfile, false);
        addRow(QStringLiteral("store"), QStringLiteral("门店设置"), DesktopUserMenuAction::storeSettings, false);
        addRow(QStringLiteral("profile"), QStringLiteral("我的"), DesktopUserMenuAction::profile, false);
        addRow(QStringLiteral("settings"), QStringLiteral("系统设置"), DesktopUserMenuAction::systemSettings, false);
        menu->addSeparator();
        addRow(QStringLiteral("logout"), QStringLiteral("退出登录"), DesktopUserMenuAction::logout, true);
    } else {
        addRow(QStringLiteral("settings"), QStringLiteral("系统设置"), DesktopUserMenuAction::systemSettings, false);
        addRow(QStringLiteral("arrow_forward"), QStringLiteral("去登录"), DesktopUserMenuAction::login, false);
    }
    // Lines up the right edges of a 240 wide menu and the button: for a button 208 wide, x is -32
    // and the menu ends at 208. The y of 44 leaves a gap of 4 below the button's 40.
    const QPoint anchor = m_userButton->mapToGlobal(QPoint(m_userButton->width() - 240, 44));
    menu->setMinimumWidth(240);
    // popup() returns at once, unlike exec(); the menu lives on after this method and is deleted
    // when it closes.
    menu->popup(anchor);
}

void DesktopTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1F, 0x24, 0x30));
    // A lighter line one pixel high along the bottom edge, drawn after the fill so that it stays
    // visible.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0x2C, 0x33, 0x42));
}

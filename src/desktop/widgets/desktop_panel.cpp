/*
 * Puts a child widget on one of two white cards. The panel stacks an optional header over a body
 * that holds the child, all inside a margin left for the shadow, and paintEvent draws shadow and
 * card by hand within that same margin. The toolbar card leaves its look to a style sheet instead.
 * Whether a panel has a header is settled once, in the constructor.
 */
#include "desktop/widgets/desktop_panel.h"

#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
namespace desktop_panel {

// Room around the card for its shadow (offset 6 down).
const QMargins kShadowRoom(4, 1, 4, 9);

} // namespace desktop_panel
} // namespace

// The plain form: no subtitle or actions, no growing, and no inset above the child.
DesktopPanel::DesktopPanel(const QString &title, QWidget *child, QWidget *parent)
    : DesktopPanel(title, QString(), {}, child, QMargins(14, 0, 14, 14), false, parent)
{
}

DesktopPanel::DesktopPanel(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                           QWidget *child, const QMargins &childInsets, bool expand, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("desktopPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(desktop_panel::kShadowRoom);
    column->setSpacing(0);

    // A title of spaces counts as blank, and then the subtitle is not shown either, as it lives in
    // the header.
    if (!title.trimmed().isEmpty()) {
        m_header = new QWidget(this);
        m_header->setObjectName(QStringLiteral("desktopPanelHeader"));
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(14, 10, 12, 8);
        row->setSpacing(8);
        auto *titleBlock = new QVBoxLayout;
        titleBlock->setSpacing(2);
        auto *titleText = new Text(title.trimmed(), m_header);
        titleText->setObjectName(QStringLiteral("desktopPanelTitle"));
        titleText->setStyleSheet(desktopTextCss(QColor(0x111827), 17, 800));
        // A title longer than the room its actions leave takes a second line rather than being cut.
        titleText->setWordWrap(true);
        titleBlock->addWidget(titleText);
        if (!subtitle.trimmed().isEmpty()) {
            auto *subtitleText = new Text(subtitle.trimmed(), m_header);
            subtitleText->setObjectName(QStringLiteral("desktopPanelSubtitle"));
            subtitleText->setStyleSheet(desktopTextCss(QColor(0x8A93A6), 12.5, 400));
            subtitleText->setWordWrap(true);
            titleBlock->addWidget(subtitleText);
        }
        row->addLayout(titleBlock, 1);
        // Adding an action to this row makes it a child of the header, which from then on deletes
        // it.
        for (QWidget *action : actions)
            row->addWidget(action, 0, Qt::AlignVCenter);
        column->addWidget(m_header);
    } else {
        // No header: the actions have nowhere to go; they are not shown.
        for (QWidget *action : actions)
            action->hide();
    }

    auto *body = new QVBoxLayout;
    body->setContentsMargins(childInsets);
    // A null child is allowed and leaves an empty body with its insets. The stretch is given here
    // and again to the body, so with expand the child takes the height the header does not need.
    if (child)
        body->addWidget(child, expand ? 1 : 0);
    column->addLayout(body, expand ? 1 : 0);

    // Maximum makes the size hint the upper limit, so a taller parent does not stretch a panel
    // that should only wrap its contents.
    setSizePolicy(QSizePolicy::Preferred, expand ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

// A widget of 200 x 100 has its card at (4, 1), 192 x 90 in size.
QRect DesktopPanel::cardRect() const { return rect().marginsRemoved(desktop_panel::kShadowRoom); }

void DesktopPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path: with the edge at 4.5 it fills the pixel from 4 to 5,
    // where an edge at 4 would smear over two.
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintDesktopShadow(painter, card, 16, 6, 8, QColor(0x0F, 0x17, 0x2A, 10));
    painter.setPen(QPen(QColor(0xE6EAF2), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 16, 16);
}

DesktopToolbarCard::DesktopToolbarCard(QWidget *child, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("desktopToolbarCard"));
    setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the background and border off the child widgets, which would
    // otherwise inherit an unqualified rule.
    setStyleSheet(QStringLiteral("#desktopToolbarCard { background: white; border: 1px solid #E6EAF2;"
                                 " border-radius: 12px; }"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(12, 10, 12, 10);
    if (child)
        box->addWidget(child);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

/*
 * Builds plain Qt widgets that the caller places in its own layout; nothing here keeps state
 * between calls. Each widget is created under the given parent, which then owns it. Cards and rows
 * can be nested, and either can be handed to the tap area as its content.
 */
#include "features/inventory/sales/sale_mode_widgets.h"

#include "core/widgets/i18n_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale_mode_widgets {

// `rows` is written without a check, so it must not be null. It receives the column that already
// holds the heading, which is why content added later lands below the title.
QWidget *titledCard(QWidget *parent, const QString &name, const QString &title, QVBoxLayout **rows)
{
    auto *card = new QWidget(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground, true);
    // `name` doubles as the style sheet id, so it must be a valid selector name. The id keeps the
    // white background and the radius off the child widgets.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    if (!title.isEmpty()) {
        auto *heading = new Text(title, card);
        heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #222222;"));
        column->addWidget(heading);
    }
    *rows = column;
    return card;
}

QWidget *labelValueRow(QWidget *parent, const QString &label, const QString &value, int labelWidth,
                       const QString &valueStyle, bool topRule)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("saleModeRow"));
    if (topRule) {
        row->setAttribute(Qt::WA_StyledBackground, true);
        row->setStyleSheet(QStringLiteral("#saleModeRow { border-top: 1px solid #F0F0F0; }"));
    }
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    auto *name = new Text(label, row);
    name->setObjectName(QStringLiteral("saleModeRowLabel"));
    name->setFixedWidth(labelWidth);
    name->setWordWrap(true); // longer labels of other languages take a second line instead of being cut
    name->setStyleSheet(QStringLiteral("font-size: 13px; color: #8A8F99;"));
    // Top alignment keeps the label beside the first line when the value wraps.
    line->addWidget(name, 0, Qt::AlignTop);
    auto *shown = new Text(value, row);
    shown->setObjectName(QStringLiteral("saleModeRowValue"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::NoTextInteraction);
    // `valueStyle` comes last so that it wins: passing "color: #DC2626;" overrides the #222222
    // before it.
    shown->setStyleSheet(QStringLiteral("font-size: 13px; color: #222222; %1").arg(valueStyle));
    line->addWidget(shown, 1);
    return row;
}

// Takes `content` over from its earlier parent. Widgets inside it stop receiving mouse events, so
// a nested button would not react; the whole area is one click target.
QWidget *tapArea(QWidget *parent, QWidget *content, const std::function<void()> &onTap, const QString &name)
{
    auto *button = new QPushButton(parent);
    if (!name.isEmpty())
        button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; background: transparent; }"));
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(button);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(content);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so without this the row could collapse. The height is measured once, so `content` must be
    // filled before the call.
    if (const int height = content->sizeHint().height(); height > 0)
        button->setMinimumHeight(height);
    // The callback is copied into the connection and may be empty; calling an empty std::function
    // would throw.
    QObject::connect(button, &QPushButton::clicked, button, [onTap] {
        if (onTap)
            onTap();
    });
    return button;
}

void copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace sale_mode_widgets

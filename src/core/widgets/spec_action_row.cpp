/*
 * Builds a white bar with two flat buttons, each a `QPushButton` without text of its own whose
 * layout holds a painted icon and a `Text` label. Clicks only come out as signals: the end button
 * does not change the mode itself, so the owner has to answer `toggleDeleteRequested()` with
 * `setDeleteMode()`. That method reaches the caption and icon through the button's children and
 * layout, and so depends on how `actionButton()` builds them.
 */
#include "core/widgets/spec_action_row.h"

#include "core/widgets/i18n_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

// A 17 px circle with a plus or minus in it: darker when the button is active.
class SpecActionIcon : public QWidget
{
public:
    SpecActionIcon(bool plus, QWidget *parent)
        : QWidget(parent)
        , m_plus(plus)
    {
        setFixedSize(17, 17);
        // Presses on the icon must land on the button beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setActive(bool active)
    {
        m_active = active;
        update();
    }
    bool active() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_active ? QColor(0xE5, 0xE7, 0xEB) : QColor(0xF3, 0xF4, 0xF6));
        p.drawEllipse(rect());
        p.setPen(QPen(m_active ? QColor(0x4B, 0x55, 0x63) : QColor(0x6B, 0x72, 0x80), 1.8, Qt::SolidLine, Qt::RoundCap));
        // Through `QRectF` the centre is (8.5, 8.5), and the strokes run from 4.5 to 12.5; the
        // integer centre of `QRect` would be (8, 8), off the middle.
        const QPointF c = QRectF(rect()).center();
        p.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
        if (m_plus)
            p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
    }

private:
    bool m_plus;
    bool m_active = false;
};

// The label starts empty, so the caller has to give it a text. It is named after the button, as in
// "spec-action-add-label".
QPushButton *actionButton(const QString &key, bool plus, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; border-radius: 9px; }"
                                         "QPushButton:pressed { background: rgba(0,0,0,15); }"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(5);
    // The button is as wide as its icon and label need, in every language, and keeps its height.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    row->addWidget(new SpecActionIcon(plus, button));
    auto *label = new Text(QString(), button);
    label->setObjectName(key + QStringLiteral("-label"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 500; color: #6B7280;"));
    row->addWidget(label);
    // In a horizontal row a strut sets the least height, here 42 px, however small the label is.
    row->addStrut(42);
    return button;
}

} // namespace

SpecActionRow::SpecActionRow(bool deleteMode, QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(46);
    setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(this);
    // The 1 px on top keeps the buttons off the line that `paintEvent()` draws there.
    layout->setContentsMargins(16, 1, 16, 0);
    m_add = actionButton(QStringLiteral("spec-action-add"), true, this);
    m_delete = actionButton(QStringLiteral("spec-action-delete"), false, this);
    m_add->findChild<Text *>()->setText(QStringLiteral("添加规格"));
    layout->addWidget(m_add);
    layout->addStretch(1);
    layout->addWidget(m_delete);
    connect(m_add, &QPushButton::clicked, this, &SpecActionRow::addRequested);
    connect(m_delete, &QPushButton::clicked, this, &SpecActionRow::toggleDeleteRequested);
    // Needs `m_delete` in place, and gives that button its first caption.
    setDeleteMode(deleteMode);
}

void SpecActionRow::setDeleteMode(bool deleteMode)
{
    m_deleteMode = deleteMode;
    m_delete->findChild<Text *>()->setText(deleteMode ? QStringLiteral("完成") : QStringLiteral("删除规格"));
    // The cast is unchecked: the icon must stay the first item `actionButton()` adds, or another
    // widget would be treated as one.
    static_cast<SpecActionIcon *>(m_delete->layout()->itemAt(0)->widget())->setActive(deleteMode);
}

void SpecActionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 1), QColor(0xEE, 0xF2, 0xF7)); // the line along the top edge
}

#include "support/cut_labels.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>

namespace {
namespace cut_labels {

// A pixel of rounding.
constexpr int slack = 1;

bool isViewport(const QWidget *widget)
{
    const auto *area = widget ? qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// The part of `widget`'s contents rect that its parents leave visible, in its own coordinates. What a scroll area
// scrolls away is not cut: the clipping stops at its viewport.
QRect visibleContents(const QWidget *widget)
{
    QRect visible = widget->contentsRect();
    QPoint offset(0, 0);
    for (const QWidget *w = widget; w && !w->isWindow() && !isViewport(w); w = w->parentWidget()) {
        offset += w->pos();
        if (const QWidget *parent = w->parentWidget(); parent && !isViewport(parent))
            visible &= parent->rect().translated(-offset);
    }
    return visible;
}

QString name(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// An elided text is whole in its tooltip.
bool hasWholeTextAsTooltip(const QWidget *widget)
{
    return !widget->toolTip().trimmed().isEmpty();
}

QString labelFault(const QLabel *label)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
        return {};
    const QRect room = visibleContents(label);
    const QFontMetrics metrics(label->font());
    const bool elided = text.endsWith(QChar(0x2026));
    if (elided && !hasWholeTextAsTooltip(label))
        return QStringLiteral("%1 \"%2\" is cut without its whole text as a tooltip").arg(name(label), text);
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width()) - label->contentsMargins().top() -
                           label->contentsMargins().bottom();
        if (needed > room.height() + slack && !elided)
            return QStringLiteral("%1 \"%2\" needs %3 px of height, has %4").arg(name(label), text).arg(needed).arg(room.height());
        // A word longer than the line is not broken: it runs past the label (Chinese breaks anywhere).
        static const QRegularExpression chinese(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FFEF}]"));
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (!word.contains(chinese) && metrics.horizontalAdvance(word) > room.width() + slack && !elided)
                return QStringLiteral("%1 \"%2\": \"%3\" needs %4 px, has %5").arg(name(label), text, word)
                    .arg(metrics.horizontalAdvance(word)).arg(room.width());
        return {};
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int height = metrics.height() * int(lines.size());
    if ((width + 2 * label->margin() > room.width() + slack || height > room.height() + slack) && !elided)
        return QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6").arg(name(label), text).arg(width).arg(height)
            .arg(room.width()).arg(room.height());
    return {};
}

QString placeholderFault(const QLineEdit *field)
{
    if (!field->text().isEmpty() || field->placeholderText().trimmed().isEmpty())
        return {};
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect textRect = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
                               .marginsRemoved(field->textMargins()) & visibleContents(field);
    const int needed = QFontMetrics(field->font()).horizontalAdvance(field->placeholderText()) + 4;
    if (needed > textRect.width() + slack && field->toolTip().isEmpty())
        return QStringLiteral("%1 placeholder \"%2\" needs %3 px, has %4")
            .arg(name(field), field->placeholderText()).arg(needed).arg(textRect.width());
    return {};
}

} // namespace cut_labels
} // namespace

QStringList cutLabels(const QWidget *root)
{
    using namespace cut_labels;
    QStringList cut;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || !widget->isVisible())
            continue;
        QString fault;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            fault = labelFault(label);
        else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            fault = placeholderFault(field);
        if (!fault.isEmpty())
            cut << fault;
    }
    return cut;
}

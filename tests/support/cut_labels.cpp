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

// The part of `area` (in `widget`'s coordinates) that its parents leave visible. What a scroll area scrolls away
// is not cut: the clipping stops at its viewport.
QRect visiblePart(const QWidget *widget, QRect visible)
{
    QPoint offset(0, 0);
    for (const QWidget *w = widget; w && !w->isWindow() && !isViewport(w); w = w->parentWidget()) {
        offset += w->pos();
        if (const QWidget *parent = w->parentWidget(); parent && !isViewport(parent))
            visible &= parent->rect().translated(-offset);
    }
    return visible;
}

QRect visibleContents(const QWidget *widget)
{
    return visiblePart(widget, widget->contentsRect());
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

// A text the widget paints itself. A text field's own text scrolls inside it and its placeholder is measured
// above; a label's text is measured as a label.
QString paintedFault(const ShownText &shown)
{
    const QWidget *widget = shown.widget;
    if (!widget || shown.source != ShownText::Source::painted || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QLabel *>(widget) || shown.text.trimmed().isEmpty())
        return {};
    if (shown.text.endsWith(QChar(0x2026)) && !hasWholeTextAsTooltip(widget))
        return QStringLiteral("%1 \"%2\" is cut without its whole text as a tooltip").arg(name(widget), shown.text);
    const QRect room = visiblePart(widget, widget->rect());
    const QRectF ink = shown.ink;
    if (shown.clipped || !QRectF(room).adjusted(-slack, -slack, slack, slack).contains(ink))
        return QStringLiteral("%1 \"%2\" is drawn at %3,%4 %5 x %6 (clipped %7), has %8,%9 %10 x %11")
            .arg(name(widget), shown.text)
            .arg(qRound(ink.x())).arg(qRound(ink.y())).arg(qRound(ink.width())).arg(qRound(ink.height()))
            .arg(shown.clipped ? QStringLiteral("by its rectangle") : QStringLiteral("by its parents"))
            .arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height());
    return {};
}

} // namespace cut_labels
} // namespace

QStringList cutLabels(QWidget *root)
{
    return cutLabels(root, shownTexts(root));
}

QStringList cutLabels(QWidget *root, const QList<ShownText> &shown)
{
    using namespace cut_labels;
    QStringList cut;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || !widget->isVisible() || widget->window() != root->window())
            continue;
        QString fault;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            fault = labelFault(label);
        else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            fault = placeholderFault(field);
        if (!fault.isEmpty())
            cut << fault;
    }
    for (const ShownText &text : shown)
        if (const QString fault = paintedFault(text); !fault.isEmpty())
            cut << fault;
    return cut;
}

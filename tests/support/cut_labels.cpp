#include "support/cut_labels.h"

#include "core/widgets/i18n_text.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>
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

// A widget of some size that its parents leave nothing of on screen (a folded drawer) shows nothing.
bool hiddenByParents(const QWidget *widget)
{
    return !widget->rect().isEmpty() && visiblePart(widget, widget->rect()).isEmpty();
}

// A text ending in "…" was cut to fit when it fills its room: one that leaves room for more ends so on purpose
// ("Exporting…").
bool elidedToFit(const QString &text, qreal width, const QFontMetricsF &metrics, int room)
{
    return text.endsWith(QChar(0x2026)) && width + metrics.horizontalAdvance(QStringLiteral("W…")) > room;
}

QString name(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// The text before the "…" and a tooltip hold the same characters in the same order, whatever the lines and the
// joiners a cut inside an Arabic-script word keeps its letters' shapes with.
bool tooltipHolds(const QString &tooltip, const QString &elided)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\\p{Cf}]+"));
    QString shown = elided;
    shown.chop(1);
    shown.remove(blanks);
    return !shown.isEmpty() && QString(tooltip).remove(blanks).contains(shown);
}

// An elided text is whole in its tooltip.
bool hasWholeTextAsTooltip(const QWidget *widget, const QString &elided)
{
    return tooltipHolds(widget->toolTip(), elided);
}

QString labelFault(const QLabel *label)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
        return {};
    if (hiddenByParents(label))
        return {};
    const QRect room = visibleContents(label);
    const QFontMetrics metrics(label->font());
    // A text of the client's own that ends in "…" ("导出中…") is whole.
    const auto *own = qobject_cast<const Text *>(label);
    const bool elided = text.endsWith(QChar(0x2026)) && !(own && own->sourceText().endsWith(QChar(0x2026)))
                        && (label->wordWrap()
                            || elidedToFit(text, metrics.horizontalAdvance(text), QFontMetricsF(label->font()), room.width()));
    if (elided && !hasWholeTextAsTooltip(label, text))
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
    // One line needs the height of its ink: a line box a little taller than its label loses nothing.
    const int height = lines.size() == 1 ? qCeil(QFontMetricsF(label->font()).tightBoundingRect(text).height())
                                         : metrics.height() * int(lines.size());
    if ((width + 2 * label->margin() > room.width() + slack || height > room.height() + slack) && !elided)
        return QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6").arg(name(label), text).arg(width).arg(height)
            .arg(room.width()).arg(room.height());
    return {};
}

QString placeholderFault(const QLineEdit *field)
{
    if (!field->text().isEmpty() || field->placeholderText().trimmed().isEmpty() || hiddenByParents(field))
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

// The previews of what the client prints or saves (receipts, labels, posters) show the picture as it comes out:
// its texts are laid into their boxes by the picture's own rule, which may cut them at their smallest size, and
// are checked against those boxes by tests/support/fitted_text_checks.
bool isPrintedPicture(const QWidget *widget)
{
    static const QStringList pictures{QStringLiteral("thermalTicketPreview"), QStringLiteral("invoiceTicketPreview"),
                                      QStringLiteral("barcodeLabelPreview"), QStringLiteral("shopPosterCanvas")};
    return std::any_of(pictures.cbegin(), pictures.cend(),
                       [&](const QString &picture) { return widget->objectName().startsWith(picture); });
}

// A list's or grid's item at `at` (in its viewport) has the whole text as a tooltip of its own.
bool itemHasTooltip(const QWidget *viewport, const QPointF &at, const QString &elided)
{
    const auto *view = isViewport(viewport) ? qobject_cast<const QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view && tooltipHolds(view->indexAt(at.toPoint()).data(Qt::ToolTipRole).toString(), elided);
}

QString rectText(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(qRound(rect.x())).arg(qRound(rect.y())).arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

// A text the widget paints itself. A text field's own text scrolls inside it and its placeholder is measured
// above; a label's text is measured as a label; what a scroll area's viewport paints scrolls (a list's rows, a
// grid of cards), so only its own clip can cut it. A widget with nothing of it on screen shows nothing.
QString paintedFault(const ShownText &shown)
{
    const QWidget *widget = shown.widget;
    if (!widget || shown.source != ShownText::Source::painted || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QLabel *>(widget) || shown.text.trimmed().isEmpty())
        return {};
    const QRect room = visiblePart(widget, widget->rect());
    if (room.isEmpty())
        return {};
    const QRectF ink = shown.ink;
    if (isPrintedPicture(widget))
        return {};
    // A list's or grid's items are cut to their cells: a text ending in "…" there is cut.
    const int roomForText = shown.clip.isNull() ? room.width() : qRound(shown.clip.width());
    const bool elided = isViewport(widget) ? shown.text.endsWith(QChar(0x2026))
                                           : elidedToFit(shown.text, ink.width(), QFontMetricsF(widget->font()), roomForText);
    if (elided && !hasWholeTextAsTooltip(widget, shown.text) && !itemHasTooltip(widget, ink.center(), shown.text))
        return QStringLiteral("%1 \"%2\" is cut without its whole text as a tooltip").arg(name(widget), shown.text);
    const auto holds = [&](const QRectF &area) { return area.adjusted(-slack, -slack, slack, slack).contains(ink); };
    if (!shown.clip.isNull() && !holds(shown.clip))
        return QStringLiteral("%1 \"%2\" is drawn at %3, clipped to %4").arg(name(widget), shown.text, rectText(ink),
                                                                           rectText(shown.clip));
    if (!isViewport(widget) && !holds(room))
        return QStringLiteral("%1 \"%2\" is drawn at %3, has %4 on screen").arg(name(widget), shown.text, rectText(ink),
                                                                              rectText(room));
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

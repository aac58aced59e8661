/*
 * Keeps the whole text in m_full and gives QLabel a copy already broken into lines. relayout()
 * makes that copy by having fitText() break m_full to the contents width, and it runs again on a
 * new text, a resize, or a font or style change. Size hints come from m_full and m_maxLines, not
 * from what is shown, so wrapping does not alter the size the label asks for.
 */
#include "core/widgets/wrapped_label.h"

#include "core/widgets/fitted_text.h"

#include <QEvent>

WrappedLabel::WrappedLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_full(text)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    // As wide as the layout gives it, down to nothing: it breaks its text to the width it gets.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    relayout();
}

void WrappedLabel::setFullText(const QString &text)
{
    m_full = text;
    relayout();
}

QSize WrappedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_full), minimumSizeHint().height()};
}

QSize WrappedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {0, fontMetrics().lineSpacing() * m_maxLines + margins.top() + margins.bottom()};
}

void WrappedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void WrappedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        relayout();
    }
}

void WrappedLabel::relayout()
{
    const int width = contentsRect().width();
    if (width <= 0 || m_full.isEmpty()) {
        QLabel::setText(m_full);
        return;
    }
    FittedTextStyle style;
    style.font = font();
    // pixelSize() is -1 for a font set in points, so points are converted at 96 dpi: 9 pt gives 12
    // px.
    style.px = font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF() * 96.0 / 72.0;
    style.maxLines = m_maxLines;
    // The line height is passed as a multiple of the font size: 18 px spacing at 12 px is 1.5.
    style.lineHeight = double(fontMetrics().lineSpacing()) / style.px;
    const FittedText fitted = fitText(m_full, QRectF(0, 0, width, 1e6), style);
    QStringList lines;
    for (const FittedTextLine &line : fitted.lines)
        lines << line.text;
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text())
        QLabel::setText(shown);
    setToolTip(fitted.elided ? m_full : QString());
}

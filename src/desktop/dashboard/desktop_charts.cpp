/*
 * Draws the desktop charts with QPainter and works out how much room they need. The functions in
 * desktop_chart_rules turn data into labels, indices, colours and sweeps; the paint events call
 * them afresh at each paint from the stored series or slices. Heights are computed apart from the
 * painting but with the same fonts, gaps and wrapping, so a change to a number on one side has to
 * be made on the other too. The distribution card paints only its frame and header and leaves the
 * body to a child ring chart and a child legend, which it places on each resize.
 */
#include "desktop/dashboard/desktop_charts.h"

#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/json_value.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
namespace desktop_charts {

const QColor gridColor(0xE5, 0xE7, 0xEB);
const QColor trackColor(0xF3, 0xF4, 0xF6);
const QColor greyText(0x9C, 0xA3, 0xAF);
const QColor darkText(0x11, 0x18, 0x27);
const QColor cardBorder(0xEE, 0xF0, 0xF4);

// The item height belongs to the line chart's wrapped legend, while the row constants belong to
// DesktopChartLegend, where a row takes 18 + 7 = 25 px.
constexpr int legendItemHeight = 16;
constexpr int legendRowHeight = 18;
constexpr int legendRowGap = 7;
constexpr int legendMaxRows = 8;

QFont sizedFont(QFont font, qreal pixelSize, int weight = QFont::Normal)
{
    // Pixel sizes are whole numbers, so the legend's 12.5 becomes 13 here.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QString roundedText(double value, int decimals)
{
    // Rounding before formatting fixes how ties fall: 0.25 with one decimal gives 2.5, then 3,
    // then "0.3".
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale; // halves away from zero
    return QString::number(rounded, 'f', decimals);
}

QString translated(const QWidget *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

// The legend line of the line chart, as rows of item indices (wrapped at `width`).
QList<QList<int>> legendLines(const QFontMetrics &metrics, const QStringList &names, int width)
{
    QList<QList<int>> lines;
    int used = 0;
    for (int i = 0; i < names.size(); ++i) {
        // An item is a 16 px swatch, a 6 px gap and the name. legendHeight() and the line chart's
        // paintEvent() repeat these widths and the 14 px between items.
        const int itemWidth = 16 + 6 + metrics.horizontalAdvance(names.at(i));
        // An item wider than the whole line still gets a row of its own instead of an empty row
        // before it. With a width of 100 and two items of 52 px, 52 + 14 + 52 = 118 does not fit,
        // so the second starts a new row.
        if (lines.isEmpty() || (used > 0 && used + 14 + itemWidth > width)) {
            lines.append(QList<int>());
            used = 0;
        }
        used += (used > 0 ? 14 : 0) + itemWidth;
        lines.last().append(i);
    }
    return lines;
}

} // namespace desktop_charts
} // namespace

namespace desktop_chart_rules {

QString defaultY(double value)
{
    // The limits test the unrounded value: 12500 gives "13k", but 9999.6 stays in the next branch
    // and prints "10000".
    if (value >= 10000)
        return desktop_charts::roundedText(value / 1000.0, 0) + QLatin1Char('k');
    if (value >= 1000)
        return desktop_charts::roundedText(value, 0);
    if (value == std::floor(value))
        return QString::number(int64OfNumber(value).value_or(0));
    return desktop_charts::roundedText(value, 1);
}

QList<int> markerIndices(int count)
{
    QList<int> indices;
    if (count <= 0)
        return indices;
    if (count <= 8) {
        for (int i = 0; i < count; ++i)
            indices << i;
        return indices;
    }
    // From 9 to 11 points the step is 1 and each point still has a marker. With 20 points the step
    // is 3: 0, 3, 6 and so on to 18, and then 19 as the last.
    const int step = std::max(count / 6, 1);
    for (int i = 0; i < count; ++i)
        if (i == 0 || i == count - 1 || i % step == 0)
            indices << i;
    return indices;
}

QList<int> xLabelIndices(int count)
{
    QList<int> indices;
    if (count <= 0)
        return indices;
    // The order is first, last, middle, not ascending: 7 labels give 0, 6, 3. The checks on count
    // keep one or two labels from being listed twice.
    indices << 0;
    if (count > 1 && !indices.contains(count - 1))
        indices << count - 1;
    if (count > 2 && !indices.contains(count / 2))
        indices << count / 2;
    return indices;
}

DesktopLineSeries visibleSeries(const DesktopLineSeries &series)
{
    // Colours go by position in this filtered list, so the legend and the plot both have to start
    // from it; an empty series uses up no colour.
    DesktopLineSeries kept;
    for (const auto &entry : series)
        if (!entry.second.isEmpty())
            kept.append(entry);
    return kept;
}

double lineMaxY(const DesktopLineSeries &series)
{
    // Starting at 0 keeps the axis based at zero, and the fallback of 1 keeps the result above 0,
    // so the plot can divide by it.
    double maxY = 0;
    for (const auto &entry : series)
        for (const DesktopLinePoint &point : entry.second)
            maxY = std::max(maxY, point.value);
    return maxY > 0 ? maxY : 1.0;
}

QColor lineColor(int position)
{
    static const QColor palette[] = {QColor(0x3B82F6), QColor(0x10B981), QColor(0xF59E0B), QColor(0x8B5CF6)};
    // The second modulo brings negative positions into range: -1 % 4 is -1 in C++, plus 4 is 3,
    // the last colour.
    return palette[((position % 4) + 4) % 4];
}

double sliceTotal(const QList<DesktopChartSlice> &slices)
{
    double total = 0;
    for (const DesktopChartSlice &slice : slices)
        total += slice.value;
    return total;
}

QList<Sweep> ringSweeps(const QList<DesktopChartSlice> &slices, double total)
{
    QList<Sweep> sweeps;
    // Written as a negation so that a NaN total also ends here, before the division below.
    if (slices.isEmpty() || !(total > 0))
        return sweeps;
    double start = 0;
    for (const DesktopChartSlice &slice : slices) {
        // A skipped slice does not move the start. Values 30, 0 and 10 with a total of 40 give two
        // sweeps, 0 to 270 and 270 to 360 degrees.
        if (!(slice.value > 0))
            continue;
        const double span = slice.value / total * 360.0;
        sweeps.append({start, span, slice.color});
        start += span;
    }
    return sweeps;
}

QString legendValue(double value)
{
    if (value == std::floor(value))
        return QString::number(int64OfNumber(value).value_or(0));
    return desktop_charts::roundedText(value, 1);
}

int legendShare(double value, double total)
{
    if (!(total > 0))
        return 0;
    // Each share is rounded on its own, so a column need not add up to 100: three equal slices
    // show 33% each.
    return intOfNumber(std::round(value / total * 100.0)).value_or(0);
}

} // namespace desktop_chart_rules

// Draws from the painter's current origin, so the caller translates first. The series are expected
// to have gone through visibleSeries(), since colours follow their position here.
void paintDesktopLineChartPlot(QPainter &painter, const QSizeF &size, const DesktopLineSeries &visible,
                               const QFont &font)
{
    using namespace desktop_chart_rules;
    const qreal w = size.width();
    const qreal h = size.height();
    // The margins hold the Y labels on the left and the X labels below. They add up to 56 across
    // and 36 down, the numbers used again below: a 600 x 230 plot has its grid from x 44 to 588
    // and from y 8 to 202.
    const qreal left = 44;
    const qreal top = 8;
    const qreal right = w - 12;
    const qreal bottom = h - 28;
    const double maxY = lineMaxY(visible);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont labelFont = desktop_charts::sizedFont(font, 11);
    painter.setFont(labelFont);
    const QFontMetricsF metrics(labelFont);

    // Grid and Y labels.
    for (int i = 0; i <= 4; ++i) {
        // Runs from the top line, the maximum, down to zero at the bottom: a maximum of 200 is
        // labelled 200, 150, 100, 50 and 0.
        const qreal y = top + (h - 36) * i / 4.0;
        painter.setPen(QPen(desktop_charts::gridColor, 1));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        // The labels get 38 px and the grid starts at 44, so a long one is shortened and keeps 6
        // px clear of the lines.
        const QString label = metrics.elidedText(defaultY((1.0 - i / 4.0) * maxY), Qt::ElideRight, 38);
        painter.setPen(desktop_charts::greyText);
        painter.drawText(QRectF(0, y - metrics.height() / 2, 38, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                         label);
    }

    // X labels from the first series.
    if (!visible.isEmpty()) {
        // The X labels are drawn with the grey pen left over from the last Y label, so this block
        // has to follow the grid loop.
        const QList<DesktopLinePoint> &first = visible.first().second;
        const int n = int(first.size());
        for (int index : xLabelIndices(n)) {
            // A single label is centred, which also avoids dividing by n - 1 = 0. With 5 labels in
            // a 600 px plot, index 2 falls at 44 + 2 * 544 / 4 = 316.
            const qreal x = n == 1 ? (left + right) / 2 : left + index * (w - 56) / (n - 1);
            const QString label = first.at(index).label;
            const qreal width = metrics.horizontalAdvance(label);
            painter.drawText(QRectF(x - width / 2, h - 20, width + 1, metrics.height()), Qt::AlignCenter, label);
        }
    }

    // Lines and markers; each series spreads its own points over the plot's width.
    auto pointOf = [&](int i, double value, int m) {
        // m is the point count of the series being drawn, so series of different lengths all reach
        // both edges, and only those as long as the first line up with the X labels.
        const qreal x = m <= 1 ? (left + right) / 2 : left + (right - left) * i / (m - 1);
        // Zero lies on the bottom line and maxY on the top one. With a height of 230 and a maximum
        // of 200, the value 50 is at 202 - 0.25 * 194 = 153.5.
        const qreal y = bottom - value / maxY * (bottom - top);
        return QPointF(x, y);
    };
    for (int s = 0; s < visible.size(); ++s) {
        const QColor color = lineColor(s);
        const QList<DesktopLinePoint> &points = visible.at(s).second;
        const int m = int(points.size());
        // A series with one point has only a moveTo in its path, so its marker is all that shows.
        QPainterPath path;
        for (int i = 0; i < m; ++i) {
            const QPointF p = pointOf(i, points.at(i).value, m);
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        // The markers of the previous series leave a solid brush behind; without this reset
        // drawPath() would fill the area under the next line.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        // Markers come after the line so that their white rim cuts them out of it.
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(color);
        for (int i : markerIndices(m))
            painter.drawEllipse(pointOf(i, points.at(i).value, m), 4.2, 4.2);
    }
    painter.restore();
}

// ---- DesktopLineChart ------------------------------------------------------------------------------------------

DesktopLineChart::DesktopLineChart(DesktopLineSeries series, int plotHeight, QWidget *parent)
    : QWidget(parent)
    , m_series(std::move(series))
    , m_plotHeight(plotHeight)
{
    new AppScopeBinding(this, [this] { update(); });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The legend wraps, so the height depends on the width, and a layout has to ask
    // heightForWidth() for it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(heightForWidth(400));
}

void DesktopLineChart::setSeries(DesktopLineSeries series)
{
    m_series = std::move(series);
    // Other names can wrap into a different number of legend rows, so the layout needs the new
    // height as well as the repaint.
    updateGeometry();
    update();
}

bool DesktopLineChart::isEmptyChart() const
{
    // A chart whose series all lack points counts as empty, even though m_series has entries.
    return desktop_chart_rules::visibleSeries(m_series).isEmpty();
}

int DesktopLineChart::legendHeight(int width) const
{
    // Filter, translated names and the 12 px font have to match paintEvent(), or the plot would
    // not start where the drawn legend ends. Two rows take 2 * 16 + 8 = 40 px.
    const DesktopLineSeries visible = desktop_chart_rules::visibleSeries(m_series);
    QStringList names;
    for (const auto &entry : visible)
        names << AppScope::literal(this, entry.first);
    const QFontMetrics metrics(desktop_charts::sizedFont(font(), 12));
    const int lines = int(desktop_charts::legendLines(metrics, names, width).size());
    return lines * desktop_charts::legendItemHeight + std::max(0, lines - 1) * 8;
}

int DesktopLineChart::heightForWidth(int width) const
{
    // Without data there is no legend; the message is centred in the plot height alone. Otherwise
    // one legend row and a plot of 230 need 16 + 10 + 230 = 256 px.
    if (isEmptyChart())
        return m_plotHeight;
    return legendHeight(width) + 10 + m_plotHeight;
}

QSize DesktopLineChart::sizeHint() const
{
    return {600, heightForWidth(600)};
}

void DesktopLineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const DesktopLineSeries visible = desktop_chart_rules::visibleSeries(m_series);
    if (visible.isEmpty()) {
        painter.setFont(desktop_charts::sizedFont(font(), 13));
        painter.setPen(desktop_charts::greyText);
        painter.drawText(QRect(0, 0, width(), m_plotHeight), Qt::AlignCenter,
                         desktop_charts::translated(this, QStringLiteral("暂无趋势数据")));
        return;
    }

    // Legend line: centred, wrapping.
    const QFont legendFont = desktop_charts::sizedFont(font(), 12);
    painter.setFont(legendFont);
    const QFontMetrics metrics(legendFont);
    QStringList names;
    for (const auto &entry : visible)
        names << AppScope::literal(this, entry.first);
    const auto lines = desktop_charts::legendLines(metrics, names, width());
    int y = 0;
    for (const QList<int> &line : lines) {
        // The row is measured in full first, because centring needs its width before the first
        // swatch is drawn.
        int lineWidth = 0;
        for (int i : line)
            lineWidth += (lineWidth > 0 ? 14 : 0) + 16 + 6 + metrics.horizontalAdvance(names.at(i));
        int x = (width() - lineWidth) / 2;
        for (int i : line) {
            // The index counts through all rows of the legend, so it equals the series' position
            // in the plot and picks the same colour.
            const QColor color = desktop_chart_rules::lineColor(i);
            QColor fill = color;
            fill.setAlphaF(0.18);
            painter.setPen(QPen(color, 1.4));
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(x, y + (desktop_charts::legendItemHeight - 8) / 2.0, 16, 8), 3, 3);
            x += 16 + 6;
            painter.setPen(QColor(0x37, 0x41, 0x51));
            const int textWidth = metrics.horizontalAdvance(names.at(i));
            painter.drawText(QRect(x, y, textWidth + 1, desktop_charts::legendItemHeight), Qt::AlignVCenter, names.at(i));
            x += textWidth + 14;
        }
        y += desktop_charts::legendItemHeight + 8;
    }
    // By now y includes a gap after the last row. The offset comes from legendHeight() instead, so
    // that it equals what heightForWidth() reserved.
    const int plotTop = legendHeight(width()) + 10;
    painter.translate(0, plotTop);
    paintDesktopLineChartPlot(painter, QSizeF(width(), m_plotHeight), visible, font());
}

// ---- DesktopRingChart --------------------------------------------------------------------------------------------

DesktopRingChart::DesktopRingChart(QList<DesktopChartSlice> slices, int size, bool pie, double thickness,
                                   QString centerLabel, QString centerValue, QWidget *parent)
    : QWidget(parent)
    , m_slices(std::move(slices))
    , m_pie(pie)
    , m_thickness(thickness)
    , m_centerLabel(std::move(centerLabel))
    , m_centerValue(std::move(centerValue))
{
    // The caption is stored untranslated and looked up while painting, and the size is fixed, so a
    // repaint is all the callback has to do.
    new AppScopeBinding(this, [this] { update(); });
    setFixedSize(size, size);
}

void DesktopRingChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Uses the current size, not the one given at construction, because the distribution card
    // changes the side when its layout switches.
    const qreal side = std::min(width(), height());
    const QPointF centre(side / 2, side / 2);
    const qreal r = side / 2;
    const double total = desktop_chart_rules::sliceTotal(m_slices);
    const QList<desktop_chart_rules::Sweep> sweeps = desktop_chart_rules::ringSweeps(m_slices, total);

    if (m_pie) {
        painter.setPen(Qt::NoPen);
        const QRectF disc(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // With nothing to show the pie is a plain grey disc. The pie branch returns before the
        // centre text, which only a donut has.
        if (sweeps.isEmpty()) {
            painter.setBrush(desktop_charts::gridColor);
            painter.drawEllipse(disc);
            return;
        }
        for (const auto &sweep : sweeps) {
            painter.setBrush(sweep.color);
            // Qt counts in sixteenths of a degree, counterclockwise from three o'clock. A sweep
            // starting at 90 with a span of 90 becomes start 0 and span -1440: from three o'clock
            // clockwise to six.
            painter.drawPie(disc, qRound((90.0 - sweep.startDegrees) * 16), -qRound(sweep.spanDegrees * 16));
        }
        return;
    }

    const qreal t = m_thickness * r;
    // The pen is centred on its path, so the path is moved in by half the thickness to keep the
    // ring inside the square. For side 148 and thickness 0.3, t is 22.2 and the radius 62.9, which
    // puts the outer edge at 74.
    const qreal ringRadius = r - t / 2;
    const QRectF ring(centre.x() - ringRadius, centre.y() - ringRadius, 2 * ringRadius, 2 * ringRadius);
    painter.setBrush(Qt::NoBrush);
    // The full track is drawn first and is what remains visible when there are no sweeps. Flat
    // caps end each arc at its angle; round or square ones would run into the neighbouring slice.
    painter.setPen(QPen(desktop_charts::trackColor, t, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    for (const auto &sweep : sweeps) {
        painter.setPen(QPen(sweep.color, t, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, qRound((90.0 - sweep.startDegrees) * 16), -qRound(sweep.spanDegrees * 16));
    }

    const QString label = m_centerLabel.isEmpty() ? QString() : AppScope::literal(this, m_centerLabel);
    if (m_centerValue.isEmpty() && label.isEmpty())
        return;
    const QFont valueFont = desktop_charts::sizedFont(font(), 18, QFont::Bold);
    const QFont labelFont = desktop_charts::sizedFont(font(), 11);
    const QFontMetrics valueMetrics(valueFont);
    const QFontMetrics labelMetrics(labelFont);
    // Leaves 18 px on both sides, so a ring of 148 has 112 px for its text.
    const int textWidth = std::max(0, int(side) - 36);
    const int valueHeight = m_centerValue.isEmpty() ? 0 : valueMetrics.height();
    const int labelHeight = label.isEmpty() ? 0 : labelMetrics.height();
    // The 2 px gap counts only when both lines are there, so a value or a caption alone is centred
    // by itself.
    const int columnHeight = valueHeight + labelHeight + (valueHeight && labelHeight ? 2 : 0);
    int y = int(centre.y()) - columnHeight / 2;
    if (valueHeight) {
        painter.setFont(valueFont);
        painter.setPen(desktop_charts::darkText);
        painter.drawText(QRect(18, y, textWidth, valueHeight), Qt::AlignCenter,
                         valueMetrics.elidedText(m_centerValue, Qt::ElideRight, textWidth));
        y += valueHeight + 2;
    }
    if (labelHeight) {
        painter.setFont(labelFont);
        painter.setPen(desktop_charts::greyText);
        painter.drawText(QRect(18, y, textWidth, labelHeight), Qt::AlignCenter,
                         labelMetrics.elidedText(label, Qt::ElideRight, textWidth));
    }
}

// ---- DesktopChartLegend ----------------------------------------------------------------------------------------

DesktopChartLegend::DesktopChartLegend(QList<DesktopChartSlice> slices, QWidget *parent)
    : QWidget(parent)
    , m_slices(std::move(slices))
{
    new AppScopeBinding(this, [this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One flag covers the whole widget, so a single slice with shop text sets it. It is read from
    // m_slices because the parameter has already been moved from.
    markShopText(this, std::any_of(m_slices.cbegin(), m_slices.cend(), [](const DesktopChartSlice &s) { return s.shopText; }));
}

int DesktopChartLegend::shownRows() const
{
    return std::min<int>(int(m_slices.size()), desktop_charts::legendMaxRows);
}

QSize DesktopChartLegend::sizeHint() const
{
    // Keeps one row of 25 px for the message when there are no slices. Three slices give 75 px,
    // and eight or more give 200.
    const int rows = std::max(1, shownRows());
    return {200, rows * (desktop_charts::legendRowHeight + desktop_charts::legendRowGap)};
}

QSize DesktopChartLegend::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void DesktopChartLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont labelFont = desktop_charts::sizedFont(font(), 12.5);
    const QFont valueFont = desktop_charts::sizedFont(font(), 12.5, QFont::Bold);
    if (m_slices.isEmpty()) {
        painter.setFont(labelFont);
        painter.setPen(desktop_charts::greyText);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, AppScope::literal(this, QStringLiteral("暂无数据")));
        return;
    }
    // The total includes slices past the eighth, which get no row, so the visible shares can add
    // up to less than 100%.
    const double total = desktop_chart_rules::sliceTotal(m_slices);
    const QFontMetrics labelMetrics(labelFont);
    const QFontMetrics valueMetrics(valueFont);
    int y = 0;
    for (int i = 0; i < shownRows(); ++i) {
        const DesktopChartSlice &slice = m_slices.at(i);
        const int rowHeight = desktop_charts::legendRowHeight;
        painter.setPen(Qt::NoPen);
        painter.setBrush(slice.color);
        painter.drawRoundedRect(QRectF(0, y + (rowHeight - 10) / 2.0, 10, 10), 3, 3);

        const QString value = desktop_chart_rules::legendValue(slice.value);
        const QString share = QString::number(desktop_chart_rules::legendShare(slice.value, total)) + QLatin1Char('%');
        const int valueWidth = valueMetrics.horizontalAdvance(value);
        // Columns are placed from the right and the label takes what is left. At a width of 200
        // with a 30 px value, the share starts at 158, the value at 120, and the label has 120 - 8
        // - 18 = 94 px.
        const int shareLeft = width() - 42;
        const int valueLeft = shareLeft - 8 - valueWidth;
        const int labelLeft = 18;
        const int labelWidth = std::max(0, valueLeft - 8 - labelLeft);

        // A shop's own label skips the translation lookup; the others go through it. Either is
        // shortened before it reaches the value.
        painter.setFont(labelFont);
        painter.setPen(QColor(0x37, 0x41, 0x51));
        painter.drawText(QRect(labelLeft, y, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         labelMetrics.elidedText(slice.shopText ? slice.label : AppScope::literal(this, slice.label),
                                                 Qt::ElideRight, labelWidth));
        painter.setFont(valueFont);
        painter.setPen(desktop_charts::darkText);
        painter.drawText(QRect(valueLeft, y, valueWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, value);
        painter.setFont(labelFont);
        painter.setPen(desktop_charts::greyText);
        painter.drawText(QRect(shareLeft, y, 42, rowHeight), Qt::AlignRight | Qt::AlignVCenter, share);
        y += rowHeight + desktop_charts::legendRowGap;
    }
}

// ---- DesktopDistributionCard -------------------------------------------------------------------------------------

DesktopDistributionCard::DesktopDistributionCard(QString title, QString subtitle, QList<DesktopChartSlice> slices,
                                                 bool donut, QString centerLabel, QString centerValue, int minHeight,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_slices(std::move(slices))
    , m_centerValue(centerValue)
    , m_minHeight(minHeight)
{
    new AppScopeBinding(this, [this] { update(); });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Chart and legend are created together or not at all, so the other methods test one pointer
    // and then use both. The card is their parent and so deletes them.
    if (!m_slices.isEmpty()) {
        // Built at the wide side; placeBody() sets the side for the width the card gets.
        if (donut)
            m_chart = new DesktopDonutChart(m_slices, 148, 0.3, std::move(centerLabel), std::move(centerValue), this);
        else
            m_chart = new DesktopPieChart(m_slices, 148, this);
        m_legend = new DesktopChartLegend(m_slices, this);
    }
    // Comes after the children are built, because heightForWidth() reads the legend's size hint.
    setMinimumHeight(heightForWidth(420));
}

int DesktopDistributionCard::headerHeight() const
{
    // Fonts and gaps repeat those of paintEvent(), so that the children placed below this height
    // clear the painted header. The last 14 px separate header and body.
    const QFontMetrics titleMetrics(desktop_charts::sizedFont(font(), 15, QFont::Bold));
    int height = titleMetrics.height();
    if (!m_subtitle.isEmpty())
        height += 2 + QFontMetrics(desktop_charts::sizedFont(font(), 12)).height();
    return height + 14;
}

int DesktopDistributionCard::chartSide() const
{
    return m_chart ? m_chart->width() : 0;
}

int DesktopDistributionCard::heightForWidth(int width) const
{
    // 32 is the 16 px margin on both sides. A width of 420 leaves 388, so chart and legend share a
    // row; a width of 350 leaves 318, and with three slices the stacked body is 132 + 14 + 75 =
    // 221 px.
    const int inner = width - 32;
    int body = 140;
    if (m_legend) {
        const int legendHeight = m_legend->sizeHint().height();
        body = inner < 360 ? 132 + 14 + legendHeight : std::max(148, legendHeight);
    }
    // headerHeight() already contains the gap above the body. The 14 is the bottom margin and the
    // 4 is the strip below the card that paintEvent() leaves for the shadow.
    return std::max(m_minHeight, 14 + headerHeight() + body + 14 + 4);
}

QSize DesktopDistributionCard::sizeHint() const
{
    return {420, heightForWidth(420)};
}

QSize DesktopDistributionCard::minimumSizeHint() const
{
    return {200, heightForWidth(200)};
}

void DesktopDistributionCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBody();
}

void DesktopDistributionCard::placeBody()
{
    const int inner = width() - 32;
    // Set before the early return so that isCompact() also holds for a card without slices. The
    // limit of 360 has to stay the same as in heightForWidth().
    m_compact = inner < 360;
    if (!m_chart)
        return;
    const int top = 14 + headerHeight();
    const int legendHeight = m_legend->sizeHint().height();
    if (m_compact) {
        m_chart->setFixedSize(132, 132);
        // Centres the chart between the margins: in a card 350 px wide, x is 16 + (318 - 132) / 2
        // = 109.
        m_chart->move(16 + (inner - 132) / 2, top);
        m_legend->setGeometry(16, top + 132 + 14, inner, legendHeight);
    } else {
        m_chart->setFixedSize(148, 148);
        m_chart->move(16, top);
        const int legendLeft = 16 + 148 + 16;
        // A legend lower than the chart is centred beside it: 75 px high, it starts 36 px down. A
        // higher one starts level with the chart, and heightForWidth() makes the body as high as
        // the legend.
        m_legend->setGeometry(legendLeft, top + std::max(0, (148 - legendHeight) / 2), inner - 148 - 16, legendHeight);
    }
}

void DesktopDistributionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The insets leave room for the border and, at the bottom, for the shadow, which is painted
    // first so that the white card covers its inner part.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -4);
    paintDesktopShadow(painter, card, 16, 2, 8, QColor(15, 23, 42, 14));
    painter.setPen(QPen(desktop_charts::cardBorder, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 16, 16);

    const QFont titleFont = desktop_charts::sizedFont(font(), 15, QFont::Bold);
    const QFont subtitleFont = desktop_charts::sizedFont(font(), 12);
    const QFontMetrics titleMetrics(titleFont);
    const int inner = width() - 32;
    int y = 14;
    painter.setFont(titleFont);
    painter.setPen(desktop_charts::darkText);
    painter.drawText(QRect(16, y, inner, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(AppScope::literal(this, m_title), Qt::ElideRight, inner));
    y += titleMetrics.height();
    if (!m_subtitle.isEmpty()) {
        const QFontMetrics subtitleMetrics(subtitleFont);
        y += 2;
        painter.setFont(subtitleFont);
        painter.setPen(desktop_charts::greyText);
        painter.drawText(QRect(16, y, inner, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         subtitleMetrics.elidedText(AppScope::literal(this, m_subtitle), Qt::ElideRight, inner));
        y += subtitleMetrics.height();
    }
    y += 14;
    // With slices the child widgets fill this area. Without them no legend exists to show the
    // message, so the card draws it in the 140 px that heightForWidth() allows for.
    if (m_slices.isEmpty()) {
        painter.setFont(desktop_charts::sizedFont(font(), 13));
        painter.setPen(desktop_charts::greyText);
        painter.drawText(QRect(16, y, inner, 140), Qt::AlignCenter, AppScope::literal(this, QStringLiteral("暂无数据")));
    }
}

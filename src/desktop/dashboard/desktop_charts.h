// The chart elements of the desktop client: a multi-series line chart, a pie, a donut with a centre caption, a
// legend with values and shares, and a card that puts a pie or donut beside its legend. They are plain display
// elements painted with QPainter: they draw exactly the data they are given, without input or animation.
// The layout rules (Y labels, which markers and X labels are drawn, the ring's sweeps) are pure functions in
// `desktop_chart_rules`, shared by the painters and the tests.
#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPainter;

struct DesktopChartSlice {
    QString label;
    double value = 0;
    QColor color;
    bool shopText = false; // the label is the shop's own (a brand it sent), shown as it stands
};

struct DesktopLinePoint {
    QString label;
    double value = 0;
};

// Series in display order: (name, points).
using DesktopLineSeries = QList<QPair<QString, QList<DesktopLinePoint>>>;

namespace desktop_chart_rules {

// The Y label of a value: from 10000 "12k" (thousands, rounded), from 1000 the whole number, below a whole
// value without decimals and any other with one decimal (halves away from zero).
QString defaultY(double value);
// The points of a series of `count` that carry a marker: all up to 8, else the first, the last and every
// multiple of max(count / 6, 1).
QList<int> markerIndices(int count);
// The X labels drawn for `count` labels: 0, the last, and the middle (each once).
QList<int> xLabelIndices(int count);
// The largest value of the non-empty series, 1 when that is not above 0.
double lineMaxY(const DesktopLineSeries &series);
// The series that have points, in order.
DesktopLineSeries visibleSeries(const DesktopLineSeries &series);
// The line colours by position among the non-empty series (repeating after four).
QColor lineColor(int position);

// One wedge or arc of a ring: angles in degrees, clockwise from twelve o'clock (0 = twelve o'clock).
struct Sweep {
    double startDegrees = 0;
    double spanDegrees = 0;
    QColor color;
};
// The sweeps of the slices above 0 against `total` (none when there are no slices or the total is not above 0).
QList<Sweep> ringSweeps(const QList<DesktopChartSlice> &slices, double total);
double sliceTotal(const QList<DesktopChartSlice> &slices);

// A legend value: whole without decimals, else one decimal (2.5, 3, 2.0 for 2.04).
QString legendValue(double value);
// A share in whole percent of `total`; 0 when the total is not above 0.
int legendShare(double value, double total);

} // namespace desktop_chart_rules

// Paints the line chart's plot (grid, Y and X labels, lines, markers) into `size`: the part below the
// legend line. Shared by the widget and the benchmark. `font` is the base of the axis labels.
void paintDesktopLineChartPlot(QPainter &painter, const QSizeF &size, const DesktopLineSeries &visible,
                               const QFont &font);

class DesktopLineChart : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopLineChart(DesktopLineSeries series = {}, int plotHeight = 230, QWidget *parent = nullptr);
    void setSeries(DesktopLineSeries series);
    const DesktopLineSeries &series() const { return m_series; }
    bool isEmptyChart() const;

    static QString defaultY(double value) { return desktop_chart_rules::defaultY(value); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int legendHeight(int width) const;

    DesktopLineSeries m_series;
    int m_plotHeight;
};

// A pie (`thickness` 1) or a donut ring (a share of the radius) in a `size` square, with an optional centre
// value and caption on the donut.
class DesktopRingChart : public QWidget
{
    Q_OBJECT
public:
    DesktopRingChart(QList<DesktopChartSlice> slices, int size, bool pie, double thickness = 0.3,
                     QString centerLabel = {}, QString centerValue = {}, QWidget *parent = nullptr);
    const QList<DesktopChartSlice> &slices() const { return m_slices; }
    bool isPie() const { return m_pie; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DesktopChartSlice> m_slices;
    bool m_pie;
    double m_thickness;
    QString m_centerLabel;
    QString m_centerValue;
};

class DesktopPieChart : public DesktopRingChart
{
    Q_OBJECT
public:
    DesktopPieChart(QList<DesktopChartSlice> slices, int size, QWidget *parent = nullptr)
        : DesktopRingChart(std::move(slices), size, true, 1.0, {}, {}, parent)
    {
    }
};

class DesktopDonutChart : public DesktopRingChart
{
    Q_OBJECT
public:
    DesktopDonutChart(QList<DesktopChartSlice> slices, int size, double thickness = 0.3, QString centerLabel = {},
                      QString centerValue = {}, QWidget *parent = nullptr)
        : DesktopRingChart(std::move(slices), size, false, thickness, std::move(centerLabel),
                           std::move(centerValue), parent)
    {
    }
};

// Up to eight rows: swatch, label, value and share of the sum of all slices; "暂无数据" without slices.
class DesktopChartLegend : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopChartLegend(QList<DesktopChartSlice> slices, QWidget *parent = nullptr);
    int shownRows() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DesktopChartSlice> m_slices;
};

// A white card: title, subtitle, and the chart beside its legend (from 360 px inside) or above it; "暂无数据"
// in a 140 px box without slices.
class DesktopDistributionCard : public QWidget
{
    Q_OBJECT
public:
    DesktopDistributionCard(QString title, QString subtitle, QList<DesktopChartSlice> slices, bool donut,
                            QString centerLabel = {}, QString centerValue = {}, int minHeight = 220,
                            QWidget *parent = nullptr);

    QString title() const { return m_title; }
    const QList<DesktopChartSlice> &slices() const { return m_slices; }
    QString centerValue() const { return m_centerValue; }
    // Whether the chart stands above the legend (the card is narrower than 360 px inside).
    bool isCompact() const { return m_compact; }
    // The side of the chart as laid out (0 without slices).
    int chartSide() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBody();
    int headerHeight() const;

    QString m_title;
    QString m_subtitle;
    QList<DesktopChartSlice> m_slices;
    QString m_centerValue;
    int m_minHeight;
    bool m_compact = false;
    DesktopRingChart *m_chart = nullptr;
    DesktopChartLegend *m_legend = nullptr;
};

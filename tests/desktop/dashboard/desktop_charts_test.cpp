// The chart elements: the layout rules as tables, and one picture of each element kept in the run's picture folder
// (desktop_chart_<name>.png) to look at.
#include "desktop/dashboard/desktop_charts.h"
#include "support/shown_texts.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QCoreApplication>
#include <QDir>

using namespace desktop_chart_rules;

// The labels run from top to bottom. With a maximum of 12345 the five values are 12345, 9258.75,
// 6172.5, 3086.25 and 0: the first is shortened to "12k", the others round to whole numbers. With
// a maximum of 1, 0.75 and 0.25 keep one decimal and become "0.8" and "0.3".
TEST(DesktopChartRules, YLabels)
{
    const struct {
        double maxY;
        QStringList labels;
    } cases[] = {{12345, {"12k", "9259", "6173", "3086", "0"}}, {1, {"1", "0.8", "0.5", "0.3", "0"}}};
    for (const auto &c : cases) {
        QStringList labels;
        for (int i = 0; i <= 4; ++i)
            labels << defaultY((1 - i / 4.0) * c.maxY);
        EXPECT_EQ(labels, c.labels);
    }
    // A series holding only zeros still gets an axis maximum of 1, so the scale never collapses to
    // 0.
    DesktopLineSeries zeros{{QStringLiteral("销售额"), {{"a", 0}, {"b", 0}}}};
    EXPECT_EQ(lineMaxY(zeros), 1);
}

TEST(DesktopChartRules, MarkersAndXLabels)
{
    // With 20 points every third one is marked, and the last (19) is added although 18 is right
    // beside it; 8 points are few enough to mark them all.
    EXPECT_EQ(markerIndices(20), (QList<int>{0, 3, 6, 9, 12, 15, 18, 19}));
    EXPECT_EQ(markerIndices(8), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The order counts in this comparison: first, last, then the middle. With one or two points
    // the positions coincide, and each index is listed once.
    EXPECT_EQ(xLabelIndices(30), (QList<int>{0, 29, 15}));
    EXPECT_EQ(xLabelIndices(1), (QList<int>{0}));
    EXPECT_EQ(xLabelIndices(2), (QList<int>{0, 1}));
}

TEST(DesktopChartRules, RingSweepsAndLegend)
{
    const QList<DesktopChartSlice> slices{{"a", 1, Qt::red}, {"b", 0, Qt::green}, {"c", 3, Qt::blue}};
    // The total is 4, so "a" spans 1/4 of 360 = 90 degrees and "c" the other 270. The zero slice
    // "b" yields no sweep, which puts "c" at index 1, starting where "a" ends.
    const auto sweeps = ringSweeps(slices, sliceTotal(slices));
    ASSERT_EQ(sweeps.size(), 2);
    EXPECT_DOUBLE_EQ(sweeps.at(0).spanDegrees, 90);
    EXPECT_DOUBLE_EQ(sweeps.at(1).startDegrees, 90);
    EXPECT_DOUBLE_EQ(sweeps.at(1).spanDegrees, 270);
    // A zero total gives no sweeps at all.
    EXPECT_TRUE(ringSweeps({{"a", 0, Qt::red}}, 0).isEmpty());
    EXPECT_EQ(legendValue(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(legendValue(3.0), QStringLiteral("3"));
    // 2.04 keeps its decimal although it rounds to "2.0"; only 3.0, a whole number, loses it.
    EXPECT_EQ(legendValue(2.04), QStringLiteral("2.0"));
    // 1 of 12 is 8.33 percent, shown as 8; a zero total gives a share of 0.
    EXPECT_EQ(legendShare(1, 12), 8);
    EXPECT_EQ(legendShare(1, 0), 0);
}

class DesktopChartsWidgetTest : public WidgetFixture
{
protected:
    static void keep(QWidget *widget, const QString &name)
    {
        // The widget takes its size hint before the picture is made; grab() also renders a widget
        // that was never shown.
        widget->adjustSize();
        const QImage picture = widget->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        test_shots::keep(picture, QStringLiteral("desktop_chart_%1").arg(name));
    }
};

TEST_F(DesktopChartsWidgetTest, DrawsEachElement)
{
    DesktopLineSeries series;
    QList<DesktopLinePoint> sales, profit;
    // The two lines differ in length, 30 points against 10, and the sales drop from 888 to 25 at i
    // = 25, where 925 wraps at 900.
    for (int i = 0; i < 30; ++i) {
        sales.append({QStringLiteral("12-%1").arg(i + 1, 2, 10, QLatin1Char('0')), double((i * 37) % 900)});
        if (i < 10)
            profit.append({QString(), double(i * 40)});
    }
    series.append({QStringLiteral("销售额"), sales});
    series.append({QStringLiteral("毛利"), profit});
    auto *line = new DesktopLineChart(series, 230, window.get());
    line->resize(1000, line->heightForWidth(1000));
    keep(line, QStringLiteral("line"));
    // Without any series the chart still keeps its given height of 230.
    auto *empty = new DesktopLineChart({}, 230, window.get());
    EXPECT_TRUE(empty->isEmptyChart());
    EXPECT_EQ(empty->heightForWidth(500), 230);

    const QList<DesktopChartSlice> slices{{QStringLiteral("Apple"), 12, QColor(0x3B82F6)},
                                          {QStringLiteral("OPPO"), 3, QColor(0x10B981)}};
    keep(new DesktopPieChart(slices, 148, window.get()), QStringLiteral("pie"));
    keep(new DesktopDonutChart(slices, 148, 0.3, QStringLiteral("品牌"), QStringLiteral("2"), window.get()),
         QStringLiteral("donut"));
    QList<DesktopChartSlice> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append({QStringLiteral("S%1").arg(i), 1, QColor(0x6B7280)});
    auto *legend = new DesktopChartLegend(twelve, window.get());
    // Twelve slices go in, but the legend shows no more than eight rows.
    EXPECT_EQ(legend->shownRows(), 8);
    legend->resize(300, legend->sizeHint().height());
    keep(legend, QStringLiteral("legend"));

    auto *card = new DesktopDistributionCard(QStringLiteral("品牌库存分布"), QStringLiteral("当前在库结构"), slices, true,
                                             QStringLiteral("品牌"), QStringLiteral("2"), 220, window.get());
    card->resize(300, card->heightForWidth(300));
    card->show();
    // Showing and resizing reach the layout through events, so these are processed before the
    // compact state and chart side are read.
    settleEvents();
    EXPECT_TRUE(card->isCompact());
    EXPECT_EQ(card->chartSide(), 132);
    card->resize(600, card->heightForWidth(600));
    settleEvents();
    EXPECT_FALSE(card->isCompact());
    keep(card, QStringLiteral("distribution"));
    // This card has no parent, so it is deleted by hand; without slices its chart side is 0.
    auto *none = new DesktopDistributionCard(QStringLiteral("库龄分析"), QStringLiteral("在库时长结构"), {}, false);
    EXPECT_EQ(none->chartSide(), 0);
    delete none;
}

// In English a legend shows the shop's brand as it sent it and its own slice names translated.
TEST_F(DesktopChartsWidgetTest, ALegendShowsTheShopsBrandsAsTheyStand)
{
    runTask(languages->setLanguage(QStringLiteral("en")));
    // The true flag marks the first name as the shop's own text, which must stay untranslated; the
    // second leaves the flag out and is translated.
    auto *legend = new DesktopChartLegend({{QStringLiteral("苹果"), 12, QColor(0x3B82F6), true},
                                           {QStringLiteral("30天内"), 5, QColor(0x10B981)}},
                                          window.get());
    legend->resize(300, legend->sizeHint().height());
    legend->show();
    settleEvents();
    QStringList texts;
    for (const ShownText &text : shownTexts(legend))
        texts << text.text;
    // Joining the texts lets one search cover the whole legend, and a failure prints all of them.
    const QString all = texts.join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("苹果"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Apple"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Within 30 days"))) << all.toStdString();
    EXPECT_TRUE(showsShopText(legend));
}

#include "core/images/widget_capture.h"
#include "support/async_test.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Red left half, blue right half, and a green child in the top-left corner.
class TwoColourView : public QWidget
{
public:
    explicit TwoColourView(QSize size, int paintDelayMs = 0)
        : m_paintDelayMs(paintDelayMs)
    {
        resize(size);
        auto *child = new QWidget(this);
        child->setGeometry(0, 0, 50, 50);
        child->setAutoFillBackground(true);
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, Qt::green);
        child->setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_paintDelayMs > 0)
            QThread::msleep(m_paintDelayMs);
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }

private:
    int m_paintDelayMs;
};

QImage decoded(const std::optional<QByteArray> &png)
{
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

} // namespace

TEST(WidgetCaptureRules, RatioKeepsWithinTheBudgetButNeverBelowOne)
{
    struct Case { QSizeF size; qint64 maxPixels; double preferred; double expected; };
    const Case cases[] = {
        {{1000, 1000}, 6'000'000, 3, std::sqrt(6.0)},
        {{300, 500}, 6'000'000, 3, 3},
        {{5000, 5000}, 6'000'000, 3, 1},
        {{375, 667}, 8'000'000, 1500.0 / 375, 1500.0 / 375},
        {{100, 100}, 6'000'000, 0.5, 1},          // a preferred ratio below 1 still renders at 1
        {{100, 100}, -1, 2, 2},                   // no usable budget: the preferred ratio
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(widgetCaptureRatio(c.size, c.maxPixels, c.preferred), c.expected)
            << c.size.width() << "x" << c.size.height() << " budget " << c.maxPixels;
}

TEST(WidgetCapture, SmallViewRendersAtThePreferredRatioWithItsChildren)
{
    TwoColourView view({300, 500});
    const QImage image = decoded(runTask(captureWidgetPngBytes(&view, 6'000'000, 2200ms, 3)));
    ASSERT_EQ(image.size(), QSize(900, 1500));
    EXPECT_EQ(QColor(image.pixel(75, 75)), QColor(Qt::green));     // the child, scaled by 3
    EXPECT_EQ(QColor(image.pixel(300, 700)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(800, 700)), QColor(Qt::blue));
}

TEST(WidgetCapture, LargeViewStaysWithinThePixelBudget)
{
    TwoColourView view({1000, 1000});
    const QImage image = decoded(runTask(captureWidgetPngBytes(&view, 6'000'000, 2200ms, 3)));
    ASSERT_FALSE(image.isNull());
    // √6 ≈ 2.449 per logical pixel: 2450 × 2450, about six million pixels.
    EXPECT_EQ(image.size(), QSize(2450, 2450));
}

TEST(WidgetCapture, NothingToCaptureAnswersNothing)
{
    // A view that is gone answers at once, without waiting for the event loop.
    auto *gone = new QWidget;
    QPointer<QWidget> guard(gone);
    delete gone;
    QCoro::Task<std::optional<QByteArray>> missing = captureWidgetPngBytes(guard, 6'000'000, 2200ms, 3);
    EXPECT_TRUE(missing.isReady());
    EXPECT_FALSE(runTask(std::move(missing)).has_value());

    QWidget empty;
    empty.resize(0, 40);
    EXPECT_FALSE(runTask(captureWidgetPngBytes(&empty, 6'000'000, 2200ms, 3)).has_value());

    // A view destroyed while the capture waits for the event loop.
    auto *leaving = new TwoColourView({100, 100});
    QCoro::Task<std::optional<QByteArray>> pending = captureWidgetPngBytes(leaving, 6'000'000, 2200ms, 3);
    delete leaving;
    EXPECT_FALSE(runTask(std::move(pending)).has_value());
}

TEST(WidgetCapture, RenderingBeyondTheTimeLimitAnswersNothing)
{
    // The limits as given, not the tests' longer ones.
    const std::chrono::milliseconds testFloor = setWidgetCaptureLimitFloorForTesting(0ms);
    TwoColourView slow({100, 100}, 80);
    EXPECT_FALSE(runTask(captureWidgetPngBytes(&slow, 6'000'000, 20ms, 2)).has_value());
    setWidgetCaptureLimitFloorForTesting(testFloor);
    // The same view with time to spare is captured.
    EXPECT_EQ(decoded(runTask(captureWidgetPngBytes(&slow, 6'000'000, 2000ms, 2))).size(), QSize(200, 200));
}

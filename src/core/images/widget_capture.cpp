#include "core/images/widget_capture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcWidgetCapture, "qnz.utils.capture")

namespace {

constexpr std::chrono::milliseconds kFrameWait{250};

std::chrono::milliseconds &limitFloor()
{
    static std::chrono::milliseconds floor{0};
    return floor;
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

double widgetCaptureRatio(QSizeF logicalSize, qint64 maxPixels, double pixelRatio)
{
    const double preferred = std::isfinite(pixelRatio) ? pixelRatio : 1.0;
    const double area = logicalSize.width() * logicalSize.height();
    double budget = std::sqrt(double(maxPixels) / area);
    if (!std::isfinite(budget))
        budget = preferred;
    return std::max(1.0, std::min(preferred, budget));
}

QCoro::Task<std::optional<QByteArray>> captureWidgetPngBytes(QWidget *widget, qint64 maxPixels,
                                                             std::chrono::milliseconds timeout, double pixelRatio)
{
    QPointer<QWidget> target(widget);
    if (!target)
        co_return std::nullopt;
    timeout = std::max(timeout, limitFloor());
    const std::chrono::milliseconds frameWait = std::max(kFrameWait, limitFloor());

    // Let the event loop come round once, so that pending layouts and paints of the view are done. A loop
    // that is busy for longer than the limit means the view is not ready.
    QElapsedTimer waited;
    waited.start();
    const std::chrono::milliseconds nextTurn{0};
    co_await QCoro::sleepFor(nextTurn);
    if (!target || waited.elapsed() > frameWait.count())
        co_return std::nullopt;

    const QSize size = target->size();
    if (size.isEmpty())
        co_return std::nullopt;
    const double ratio = widgetCaptureRatio(QSizeF(size), maxPixels, pixelRatio);

    // What QWidget::grab() does, at a ratio of our choosing, and into a QImage so that the encoding can run on
    // a worker thread. Rendering happens on this thread and cannot be cut short: its limit is checked after.
    QElapsedTimer rendering;
    rendering.start();
    QImage image(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        qCWarning(lcWidgetCapture) << "no memory for a capture of" << image.size();
        co_return std::nullopt;
    }
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    target->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (rendering.elapsed() > timeout.count()) {
        qCInfo(lcWidgetCapture) << "rendering a capture took" << rendering.elapsed() << "ms";
        co_return std::nullopt;
    }

    QFutureWatcher<QByteArray> watcher;
    // Connected before the future is set, so that its end cannot be missed.
    QCoro::Task<std::optional<std::tuple<>>> finished =
        qCoro(static_cast<QFutureWatcherBase *>(&watcher), &QFutureWatcherBase::finished, timeout);
    QFuture<QByteArray> encoding = QtConcurrent::run(encodePng, image);
    image = QImage(); // the worker holds the only copy now
    watcher.setFuture(encoding);
    const std::optional<std::tuple<>> done = co_await std::move(finished);
    if (!done && !encoding.isFinished()) {
        qCInfo(lcWidgetCapture) << "encoding a capture ran out of time";
        co_return std::nullopt;
    }
    const QByteArray bytes = encoding.result();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}

std::chrono::milliseconds setWidgetCaptureLimitFloorForTesting(std::chrono::milliseconds floor)
{
    return std::exchange(limitFloor(), floor);
}

// Capturing a part of the screen (the product share card, the warranty poster, the shop posters) as PNG bytes
// before it is saved or shared, within a pixel budget and a time limit.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QWidget;

// The image pixels per logical pixel for capturing a view of `logicalSize`: the preferred `pixelRatio`, lowered
// so that the whole image stays within `maxPixels`, and never below 1 (so a very large view may exceed the
// budget). A budget that gives no usable ratio leaves the preferred one.
double widgetCaptureRatio(QSizeF logicalSize, qint64 maxPixels, double pixelRatio);

// Renders `widget` with its children at widgetCaptureRatio() and encodes the image as PNG. Answers nothing when
// the widget is null or destroyed, when its size is empty, when the event loop does not come round to finish
// pending layouts and paints within 250 ms, or when the rendering or the encoding takes longer than `timeout`
// (each step has its own limit). Callers turn nothing into their own message. The PNG encoding runs on a worker
// thread.
QCoro::Task<std::optional<QByteArray>> captureWidgetPngBytes(QWidget *widget, qint64 maxPixels,
                                                             std::chrono::milliseconds timeout, double pixelRatio);

// Tests, whose machine may be busy: every limit of a capture (the loop's turn, the rendering, the encoding) is
// at least `floor`; zero (the default) keeps the limits as given. Answers the floor set before.
std::chrono::milliseconds setWidgetCaptureLimitFloorForTesting(std::chrono::milliseconds floor);

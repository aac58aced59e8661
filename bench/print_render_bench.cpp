// Printing's hot paths, each beside its baseline: rendering the standard thermal receipt to its 400 x 639 PNG
// (against encoding a blank picture of that size), and one 60 x 40 product label laid out, described and
// captured at 300 dpi (against capturing the empty preview frame at the same size).
#include "bench_app.h"
#include "core/images/widget_capture.h"
#include "features/printing/presentation/barcode_print_label_preview.h"
#include "features/printing/presentation/receipt_print_data.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {
namespace print_render_bench {

// Makes the asynchronous capture a blocking call, so that a benchmark loop can time it from start
// to finished bytes. The result stays an empty optional if the capture yields none.
std::optional<QByteArray> capture(QWidget *widget, double ratio)
{
    QEventLoop loop;
    std::optional<QByteArray> bytes;
    bool done = false;
    // Works on the locals by reference, which holds because the function does not return until the
    // coroutine has set done.
    auto runner = [&]() -> QCoro::Task<void> {
        // The cast comes before the shift because 1 << 40 does not fit a 32-bit int.
        bytes = co_await captureWidgetPngBytes(widget, qint64(1) << 40, std::chrono::milliseconds(5000), ratio);
        done = true;
        loop.quit();
    };
    auto running = runner();
    // A QCoro task starts running at the call, so it may already have finished here. Its quit()
    // would then have come before exec() and been lost, and the loop would wait forever.
    if (!done)
        loop.exec();
    return bytes;
}

ReceiptData standardReceipt()
{
    ReceiptData receipt;
    receipt.storeName = QStringLiteral("Quindaroz 演示店");
    receipt.productName = QStringLiteral("iPhone 15 Pro 256G");
    receipt.specText = QStringLiteral("黑色 / 256G / 95新");
    receipt.imei = receipt.scanCode = QStringLiteral("356789012345678");
    receipt.unitPrice = receipt.amount = QStringLiteral("5999.00");
    receipt.paymentLabel = QStringLiteral("已结清");
    receipt.customerName = QStringLiteral("刘先生");
    receipt.customerPhone = QStringLiteral("13855556666");
    receipt.operatorName = QStringLiteral("演示店员");
    receipt.saleTime = QStringLiteral("2026-03-17 17:31:00");
    receipt.orderNo = QStringLiteral("00770008");
    return receipt;
}

// Fixed inputs whose availableWidth of 336 is also the divisor of the capture ratio; change one
// and the other must follow.
BarcodeLabelInputs label()
{
    BarcodeLabelInputs in;
    in.title = QStringLiteral("iPhone 15 Pro Max");
    in.spec = QStringLiteral("颜色：黑色 内存：256GB 电池：95% 成色：99新");
    in.remark = QStringLiteral("屏幕无划痕");
    in.code = QStringLiteral("356789012345678");
    in.storeName = QStringLiteral("Quindaroz 演示店");
    in.labelSize = {QStringLiteral("60×40"), 60, 40};
    in.availableWidth = 336;
    return in;
}

} // namespace print_render_bench
} // namespace

void BM_RenderThermalReceiptPng(benchmark::State &state)
{
    benchApp();
    const ReceiptData receipt = print_render_bench::standardReceipt();
    // Hands each key back as its own text, so no translation lookup enters the timing.
    const auto zh = [](const QString &key) { return key; };
    // The layout is rebuilt inside the loop, so its cost counts along with painting and encoding.
    for (auto _ : state)
        benchmark::DoNotOptimize(renderThermalReceiptPng(thermalReceiptLayout(receipt, zh), {}, Qt::LeftToRight));
}
BENCHMARK(BM_RenderThermalReceiptPng)->Unit(benchmark::kMillisecond);

void BM_EncodeBlankReceiptPng(benchmark::State &state)
{
    benchApp();
    for (auto _ : state) {
        // Allocating and filling the picture are timed too, as the receipt's side also has to
        // produce its image.
        QImage image(400, 639, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeBlankReceiptPng)->Unit(benchmark::kMillisecond);

void BM_BarcodeLabel60x40LayoutAndCapture(benchmark::State &state)
{
    // Comes before the preview is built: Qt aborts when a QWidget is constructed without an
    // application object.
    benchApp();
    BarcodeLabelPreview preview;
    preview.show();
    // 60 / 25.4 * 300 = 708.7, rounded to 709 pixels; over 336 that gives a ratio of about 2.11.
    const double ratio = 709.0 / 336.0; // 60 mm at 300 dpi over the preview's width
    // Lives outside the loop so that the flipped flag carries over; the mean time therefore mixes
    // labels with and without a price.
    BarcodeLabelInputs inputs = print_render_bench::label();
    for (auto _ : state) {
        inputs.showPrice = !inputs.showPrice; // new inputs: the label is laid out again every time
        preview.setInputs(inputs);
        benchmark::DoNotOptimize(print_render_bench::capture(&preview, ratio));
    }
}
BENCHMARK(BM_BarcodeLabel60x40LayoutAndCapture)->Unit(benchmark::kMillisecond);

void BM_EmptyPreviewShellCapture(benchmark::State &state)
{
    benchApp();
    QWidget shell;
    // The label's 60:40 shape at the same width: 336 * 40 / 60 = 224.
    shell.setFixedSize(336, 224);
    shell.show();
    // Must equal the label benchmark's ratio, or the two captures differ in pixel count and no
    // longer compare.
    const double ratio = 709.0 / 336.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(print_render_bench::capture(&shell, ratio));
}
BENCHMARK(BM_EmptyPreviewShellCapture)->Unit(benchmark::kMillisecond);

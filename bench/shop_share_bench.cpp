// Sharing pictures: a shop poster painted and captured at 1500 x 2400 with its PNG, beside encoding a blank PNG
// of the same size (the poster must stay within 2x of it and under 400 ms); and a 12-megapixel photo brought
// under the card thumbnail's 32 KiB by the resize ladder, beside one QImage::scaled of the decoded photo
// (under 300 ms).
#include "core/images/barcode_images.h"
#include "core/share/wechat_share_service.h"
#include "features/shop/presentation/shop_poster_canvas.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {
namespace shop_share_bench {

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 4000 x 3000 camera-like JPEG: a gradient with noise.
const QByteArray &cameraJpeg()
{
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(20240501);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = int(random.bounded(48u)) - 24;
                line[x] = qRgb(std::clamp(x * 255 / image.width() + noise, 0, 255),
                               std::clamp(y * 255 / image.height() + noise, 0, 255), std::clamp(128 + noise, 0, 255));
            }
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return jpeg;
    }();
    return bytes;
}

} // namespace shop_share_bench
} // namespace

// What the capture does: the poster rendered at 1500 / W device pixels per logical pixel, then encoded.
void BM_ShopPosterCapturePng(benchmark::State &state)
{
    ShopPosterCanvas canvas(0);
    canvas.setPosterWidth(360);
    ShopPosterContent content;
    content.shopName = QStringLiteral("Quindaroz 演示店");
    content.ownerName = QStringLiteral("演示店主");
    content.phone = QStringLiteral("029-88886666");
    content.address = QStringLiteral("西安市雁塔区小寨东路 88 号 数码广场 1 层 A12");
    content.peer = true;
    content.qr = ShopPosterContent::Qr::ready;
    content.qrImage = BarcodeImages::qrCode(QStringLiteral("https://www.quindaroz.com/mini/shop?userId=10001"), 430);
    canvas.setContent(content);
    for (auto _ : state) {
        const double ratio = 1500.0 / 360;
        QImage image(QSize(1500, 2400), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        canvas.render(&image);
        benchmark::DoNotOptimize(shop_share_bench::pngOf(image));
    }
}
BENCHMARK(BM_ShopPosterCapturePng)->Unit(benchmark::kMillisecond);

void BM_BlankPng1500x2400(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image(QSize(1500, 2400), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        benchmark::DoNotOptimize(shop_share_bench::pngOf(image));
    }
}
BENCHMARK(BM_BlankPng1500x2400)->Unit(benchmark::kMillisecond);

void BM_ThumbnailLadder12MP(benchmark::State &state)
{
    const QByteArray &jpeg = shop_share_bench::cameraJpeg();
    for (auto _ : state) {
        const std::optional<QByteArray> thumb = WechatShareService::normalizeThumbData(jpeg);
        if (!thumb)
            state.SkipWithError("no thumbnail fitted");
        benchmark::DoNotOptimize(thumb);
    }
}
BENCHMARK(BM_ThumbnailLadder12MP)->Unit(benchmark::kMillisecond);

void BM_ScaledOnce12MP(benchmark::State &state)
{
    const QImage photo = QImage::fromData(shop_share_bench::cameraJpeg(), "JPEG");
    for (auto _ : state)
        benchmark::DoNotOptimize(photo.scaled(200, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
BENCHMARK(BM_ScaledOnce12MP)->Unit(benchmark::kMillisecond);

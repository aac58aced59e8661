// Preparing a camera photo for upload: a 12-megapixel JPEG decoded at the size limit the caller asks for (the
// decoder scales while it decodes) and written as a JPEG copy, as the "qnz/image_upload" handler does on a
// worker thread for every picked picture.
#include "platform/desktop_image_preparation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

namespace image_prepare_bench {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "quindaroz_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace image_prepare_bench

// One 4000 × 3000 JPEG for the whole run: a colour gradient with noise, so that the encoder has real detail to
// keep (a flat picture would compress to almost nothing and decode unrealistically fast).
class CameraPhoto
{
public:
    static const CameraPhoto &instance()
    {
        static const CameraPhoto photo;
        return photo;
    }

    QString path() const { return m_dir.filePath(QStringLiteral("camera.jpg")); }
    QString outputFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    bool isValid() const { return m_valid; }

private:
    CameraPhoto()
    {
        image_prepare_bench::ensureApplication();
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(20240501);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = int(random.bounded(48u)) - 24;
                line[x] = qRgb(std::clamp(x * 255 / image.width() + noise, 0, 255),
                               std::clamp(y * 255 / image.height() + noise, 0, 255),
                               std::clamp(128 + noise, 0, 255));
            }
        }
        m_valid = m_dir.isValid() && QDir().mkpath(outputFolder()) && image.save(path(), "jpeg", 90);
    }

    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Arguments: the longest side allowed, and whether the copy must be a JPEG (the avatar path asks 320 px).
void BM_PrepareCameraJpegForUpload(benchmark::State &state)
{
    const CameraPhoto &photo = CameraPhoto::instance();
    if (!photo.isValid()) {
        state.SkipWithError("could not write the 12 MP test photo");
        return;
    }
    ImagePreparationRequest request;
    request.path = photo.path();
    request.filename = QStringLiteral("camera.jpg");
    request.maxPixelSize = double(state.range(0));
    request.forceJpeg = state.range(1) != 0;
    request.jpegQuality = request.forceJpeg ? 88 : 90;
    request.outputFolder = photo.outputFolder();
    qint64 outputBytes = 0;
    for (auto _ : state) {
        const ImagePreparationResult result = prepareImageFile(request);
        if (!result.error.isEmpty() || !result.temporary) {
            state.SkipWithError("the photo was not prepared");
            break;
        }
        outputBytes = QFile(result.path).size();
        QFile::remove(result.path);
    }
    // The size check once, outside the timing: the copy really is within the limit.
    const ImagePreparationResult check = prepareImageFile(request);
    const QSize prepared = QImageReader(check.path).size();
    QFile::remove(check.path);
    if (std::max(prepared.width(), prepared.height()) != state.range(0))
        state.SkipWithError("the copy does not have the asked longest side");
    state.SetItemsProcessed(state.iterations());
    state.counters["output_KiB"] = double(outputBytes) / 1024.0;
}
BENCHMARK(BM_PrepareCameraJpegForUpload)
    ->Args({1600, 0})
    ->Args({320, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

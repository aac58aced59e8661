/*
 * Decides from an image's header whether the file can be uploaded as it is, and otherwise decodes,
 * shrinks, turns and flattens it into a new JPEG. The channel handler turns the loosely typed
 * arguments into a request, runs the preparation on a pool thread and awaits it. Failures travel
 * back as text in the result and become a PlatformException only in the handler. The preparation
 * keeps no state between calls, so several may run at once.
 */
#include "platform/desktop_image_preparation.h"

#include "core/channels/method_channel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcImagePreparation, "qnz.platform.image_preparation")

namespace {
namespace desktop_image_preparation {

const QString kChannel = QStringLiteral("qnz/image_upload");

// Expects a lower-case format name. With forceJpeg a PNG or GIF no longer passes and gets
// re-encoded.
bool isUploadFormat(const QByteArray &format, bool forceJpeg)
{
    if (format == "jpeg" || format == "jpg")
        return true;
    return !forceJpeg && (format == "png" || format == "gif");
}

// Replaces just the last extension: "trip.day1.heic" becomes "trip.day1.jpg". A name with nothing
// before its only dot, such as ".png", becomes "image.jpg".
QString jpegName(const QString &filename)
{
    QString name = filename.trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    if (name.isEmpty())
        name = QStringLiteral("image");
    return name + QStringLiteral(".jpg");
}

// Time and a random number together keep copies made in the same millisecond apart. The folder is
// not created here, so it has to exist.
QString copyPath(const QString &folder)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    return dir + QStringLiteral("/qnz_upload_") + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000, 36)
           + QLatin1Char('_') + QString::number(QRandomGenerator::system()->bounded(2147483647u), 36)
           + QStringLiteral(".jpg");
}

} // namespace desktop_image_preparation
} // namespace

ImagePreparationResult prepareImageFile(const ImagePreparationRequest &request)
{
    ImagePreparationResult result;
    QImageReader reader(request.path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        result.error = QStringLiteral("unreadable image: ") + reader.errorString();
        return result;
    }
    const QByteArray format = reader.format().toLower();
    // Read from the header without decoding. This is the size before the orientation is applied,
    // but a quarter turn only swaps the sides, so the longest one stays the same. An unknown size
    // counts as not too large.
    const QSize size = reader.size();
    const int longest = std::max(size.width(), size.height());
    const bool tooLarge = request.maxPixelSize && *request.maxPixelSize > 0 && size.isValid()
                          && longest > *request.maxPixelSize;
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;

    // The file is passed through only when nothing needs changing. The temporary flag stays false
    // here, which keeps the caller from deleting the user's own picture.
    if (!tooLarge && !turned && desktop_image_preparation::isUploadFormat(format, request.forceJpeg)) {
        result.path = request.path;
        result.filename = request.filename;
        return result;
    }

    if (tooLarge) {
        // Decoding straight at the target size lets the JPEG decoder skip most of the work.
        const int limit = std::max(1, int(std::floor(*request.maxPixelSize)));
        // The aspect ratio is kept: 4000 x 3000 with a limit of 1600 is decoded at 1600 x 1200.
        // The lower bound of 1 above covers limits such as 0.5, which would round down to an empty
        // size.
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = QStringLiteral("decoding failed: ") + reader.errorString();
        return result;
    }
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: transparent parts become white, not black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }

    const QString target = desktop_image_preparation::copyPath(request.outputFolder);
    QImageWriter writer(target, "jpeg");
    writer.setQuality(std::clamp(request.jpegQuality, 1, 100));
    writer.setOptimizedWrite(true);
    if (!writer.write(image)) {
        QFile::remove(target);
        result.error = QStringLiteral("encoding failed: ") + writer.errorString();
        return result;
    }
    result.path = target;
    result.filename = desktop_image_preparation::jpegName(request.filename);
    result.temporary = true;
    return result;
}

void registerDesktopImagePreparation()
{
    // The lambda captures nothing and takes its parameters by value, so the coroutine still owns
    // what it needs when it resumes after the wait.
    MethodChannelRegistry::setHandler(desktop_image_preparation::kChannel, [](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
        if (method != QLatin1String("prepareImageForUpload"))
            throw MissingPluginException(desktop_image_preparation::kChannel, method);
        ImagePreparationRequest request;
        request.path = arguments.value(QStringLiteral("path")).toString().trimmed();
        request.filename = arguments.value(QStringLiteral("filename")).toString().trimmed();
        const ChannelValue maxPixelSize = arguments.value(QStringLiteral("maxPixelSize"));
        // A missing or non-numeric limit leaves the field unset, and zero or a negative number has
        // the same effect in prepareImageFile(): the picture is not shrunk.
        if (maxPixelSize.isInt() || maxPixelSize.isDouble())
            request.maxPixelSize = maxPixelSize.toDouble();
        request.forceJpeg = arguments.value(QStringLiteral("forceJpeg")).toBool();
        request.jpegQuality = int(arguments.value(QStringLiteral("jpegQuality")).toInt(90));
        if (request.path.isEmpty())
            throw PlatformException(QStringLiteral("PREPARE_FAILED"), QStringLiteral("no path"));

        // A named future: GCC 12 destroys temporaries of a co_await expression twice.
        QFuture<ImagePreparationResult> preparing = QtConcurrent::run(prepareImageFile, request);
        const ImagePreparationResult result = co_await preparing;
        if (!result.error.isEmpty()) {
            qCInfo(lcImagePreparation).noquote() << "image not prepared:" << result.error;
            throw PlatformException(QStringLiteral("PREPARE_FAILED"), result.error);
        }
        ChannelValue reply{ChannelValue::Map{}};
        reply.insert(QStringLiteral("path"), result.path);
        reply.insert(QStringLiteral("filename"), result.filename);
        reply.insert(QStringLiteral("temporary"), result.temporary);
        co_return reply;
    });
}

#include "core/images/image_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

QImage decodeWith(QImageReader &reader, QSize decodeSize)
{
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (source.isValid() && (decodeSize.width() > 0 || decodeSize.height() > 0)) {
        // The reader reports and scales the stored picture, before it turns it upright: a decode size asked
        // for the upright picture is turned back for a picture stored sideways, or its sides would be swapped.
        const bool sideways = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = sideways ? source.transposed() : source;
        QSize target = imageDecodeTarget(upright, decodeSize);
        if (sideways)
            target.transpose();
        if (target != source)
            reader.setScaledSize(target);
    }
    return reader.read();
}

bool isLarge(QImageReader &reader)
{
    const QSize size = reader.size();
    // An unknown size is treated as large: better a worker thread than a stall.
    return !size.isValid() || qint64(size.width()) * size.height() > kOnTheSpotDecodePixels;
}

} // namespace

QSize imageDecodeTarget(QSize source, QSize decodeSize)
{
    if (!source.isValid() || source.isEmpty())
        return source;
    const int w = decodeSize.width();
    const int h = decodeSize.height();
    if (w <= 0 && h <= 0)
        return source;
    QSize target;
    if (w > 0 && h > 0)
        target = source.scaled(w, h, Qt::KeepAspectRatioByExpanding); // enough pixels for either fit
    else if (w > 0)
        target = QSize(w, std::max(1, int(qint64(source.height()) * w / source.width())));
    else
        target = QSize(std::max(1, int(qint64(source.width()) * h / source.height())), h);
    if (target.width() >= source.width() || target.height() >= source.height())
        return source; // never decode larger than the picture
    return target;
}

QImage decodeImageFile(const QString &path, QSize decodeSize)
{
    QImageReader reader(path);
    return decodeWith(reader, decodeSize);
}

QImage decodeImageBytes(const QByteArray &bytes, QSize decodeSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeWith(reader, decodeSize);
}

bool isLargeImageFile(const QString &path)
{
    QImageReader reader(path);
    return isLarge(reader);
}

bool isLargeImageBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return isLarge(reader);
}

QCoro::Task<QImage> decodeImageOffThread(QString path, QByteArray bytes, QSize decodeSize)
{
    // The lambda and the future are named: GCC 12 destroys temporaries of a co_await expression twice.
    auto decode = [path, bytes, decodeSize] {
        return path.isEmpty() ? decodeImageBytes(bytes, decodeSize) : decodeImageFile(path, decodeSize);
    };
    QFuture<QImage> decoding = QtConcurrent::run(decode);
    co_return co_await decoding;
}

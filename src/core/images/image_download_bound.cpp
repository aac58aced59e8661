#include "core/images/image_download_bound.h"

#include "build_config.h"

#include <QLoggingCategory>
#include <QNetworkReply>

#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcImageDownloadBound, "qnz.images.download")

namespace {
namespace image_download_bound {

std::atomic<qint64> boundForTesting{0};

constexpr const char *tooLargeProperty = "qnzImageTooLarge";
constexpr qint64 readBufferMargin = 1024 * 1024;

void abortTooLarge(QNetworkReply *reply, qint64 bytes)
{
    if (reply->property(tooLargeProperty).toBool())
        return;
    qCInfo(lcImageDownloadBound) << "picture download stopped: more than" << maxImageDownloadBytes() << "bytes"
                                 << "(" << bytes << ")";
    reply->setProperty(tooLargeProperty, true);
    reply->abort();
}

} // namespace image_download_bound
} // namespace

qint64 maxImageDownloadBytes()
{
    const qint64 testing = image_download_bound::boundForTesting.load();
    return testing > 0 ? testing : qint64(BuildConfig::maxImageDownloadBytes);
}

void setMaxImageDownloadBytesForTesting(qint64 bytes)
{
    image_download_bound::boundForTesting.store(bytes);
}

void boundImageDownload(QNetworkReply *reply)
{
    if (!reply)
        return;
    const qint64 bound = maxImageDownloadBytes();
    // Qt reads the body on its own thread and hands it over in queued pieces: without a read buffer, a fast
    // server has sent the whole body into memory before the first signal here is handled. The buffer holds a
    // little more than the bound (Qt stops reading at or below its size, and a stop at the bound itself would
    // wait there for the time limit instead of passing it), so memory stays near the bound.
    reply->setReadBufferSize(bound + image_download_bound::readBufferMargin);
    // The announced length stops a large body before it comes; what was received, and what the reply holds
    // (more than was received when the body is compressed), stop one that announces nothing or too little.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, bound] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > bound)
            image_download_bound::abortTooLarge(reply, announced);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, bound](qint64 received, qint64 total) {
        if (received > bound || total > bound)
            image_download_bound::abortTooLarge(reply, std::max(received, total));
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, bound] {
        if (reply->bytesAvailable() > bound)
            image_download_bound::abortTooLarge(reply, reply->bytesAvailable());
    });
}

bool imageDownloadTooLarge(const QNetworkReply *reply)
{
    return reply && reply->property(image_download_bound::tooLargeProperty).toBool();
}

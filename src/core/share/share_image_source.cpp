#include "core/share/share_image_source.h"

#include "core/images/image_download_bound.h"
#include "core/images/local_image_path.h"
#include "core/network/http_client_error.h"
#include "core/network/reply_wait.h"
#include "core/utils/timeout_exception.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

bool isWebImageSource(const QString &source)
{
    return source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"));
}

QCoro::Task<QByteArray> downloadImageBytes(std::shared_ptr<QNetworkAccessManager> http, QString address,
                                           std::chrono::milliseconds timeLimit)
{
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Accept", "image/*,*/*");
    QNetworkReply *reply = http->get(request);
    // Deleted later once this download is over, unless its time-out ended (deleted) it already.
    const QPointer<QNetworkReply> heldReply(reply);
    const auto releaseReply = qScopeGuard([heldReply] {
        if (heldReply)
            heldReply->deleteLater();
    });
    boundImageDownload(reply);
    // Ended, not aborted, when its time runs out: a failure the network thread has already queued for it would
    // reach a reply failed as cancelled, which Qt reports as its own fault (endUnfinished).
    ReplyFinished replyWait(reply, timeLimit);
    const bool finished = co_await replyWait;
    if (!finished) {
        endUnfinished(replyWait.reply());
        throw TimeoutException(QStringLiteral("image download timed out"));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Aborted past the bound: a picture too large to take, not a cancelled request.
    if (imageDownloadTooLarge(reply))
        throw HttpClientError(HttpClientError::Kind::badResponse, QString(),
                              status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt);
    const QByteArray bytes = reply->readAll();
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        throw HttpClientError::fromReply(*reply, bytes);
    co_return bytes;
}

std::optional<QString> allowedLocalImageFile(const QString &source)
{
    QString path = source.trimmed();
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    if (path.isEmpty() || !isAllowedLocalImagePath(path))
        return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
}

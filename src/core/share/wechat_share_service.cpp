#include "core/share/wechat_share_service.h"

#include "core/share/share_image_source.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>

namespace wechat_share_service {

// The download client: made on first use and kept by the application object for the life of the process
// (the handle owns nothing).
std::shared_ptr<QNetworkAccessManager> downloadClient()
{
    static QPointer<QNetworkAccessManager> client;
    if (!client)
        client = new QNetworkAccessManager(QCoreApplication::instance());
    return std::shared_ptr<QNetworkAccessManager>(client.data(), [](QNetworkAccessManager *) {});
}

QCoro::Task<bool> shareImage(QString source)
{
    // With WeChat available the image would be resolved and handed to the SDK here.
    if (source.trimmed().isEmpty() || !WechatShareService::isAvailable())
        co_return false;
    co_return false;
}

} // namespace wechat_share_service

QCoro::Task<bool> WechatShareService::shareImageToSession(QString source, QString, QString)
{
    return wechat_share_service::shareImage(std::move(source));
}

QCoro::Task<bool> WechatShareService::shareImageToTimeline(QString source, QString, QString)
{
    return wechat_share_service::shareImage(std::move(source));
}

QCoro::Task<bool> WechatShareService::shareMiniProgramToSession(QString, QString path, std::optional<QByteArray>,
                                                                QString title)
{
    if (path.trimmed().isEmpty() || title.trimmed().isEmpty() || !isAvailable())
        co_return false;
    co_return false;
}

QCoro::Task<std::optional<QByteArray>> WechatShareService::resolveImageBytes(QString source)
{
    if (isWebImageSource(source)) {
        const std::shared_ptr<QNetworkAccessManager> http = wechat_share_service::downloadClient();
        const QByteArray bytes = co_await downloadImageBytes(http, source);
        co_return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
    }
    const std::optional<QString> file = allowedLocalImageFile(source);
    if (!file)
        co_return std::nullopt;
    QFile local(*file);
    if (!local.open(QIODevice::ReadOnly))
        throw std::runtime_error("the image file could not be read");
    co_return local.readAll();
}

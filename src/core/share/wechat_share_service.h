// Sharing to WeChat. This client carries no WeChat SDK, so WeChat is never available: every share answers
// false at once, sends nothing and downloads nothing, and each caller takes its own fallback (the share media
// service, the album, the clipboard). resolveImageBytes does real work: it turns an image address or an allowed
// local path into bytes (the product detail loads its card thumbnail with it).
// The shop-sharing work replaces this stand-in.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class WechatShareService
{
public:
    WechatShareService() = delete;

    static bool isAvailable() { return false; }

    // None of the shares throws; false when the share did not happen (always, in this client).
    static QCoro::Task<bool> shareImageToSession(QString source, QString description, QString title);
    static QCoro::Task<bool> shareImageToTimeline(QString source, QString description, QString title);
    static QCoro::Task<bool> shareMiniProgramToSession(QString description, QString path,
                                                       std::optional<QByteArray> thumbnail, QString title);

    // The bytes of a web address (downloaded; "http://" or "https://" in exact case) or of a local file inside
    // the application's cache and temporary folders; nullopt when nothing was found. Download and read failures
    // pass to the caller.
    static QCoro::Task<std::optional<QByteArray>> resolveImageBytes(QString source);
};

// The shop's mini-program QR code address for one audience. Lasting addresses (the image CDN's) are preferred
// and remembered per owner, share type and token in the preferences store
// ("shop_qrcode_qiniu_cache_v2_<user>_<type>[_<token fingerprint>]"); the backend's temporary files under
// "/uploads/qrcodes/" are used once but never remembered, and a temporary address from the backend's own cache
// is asked for once more with force_regenerate. The service sets no time limit: the poster bounds the whole
// resolution.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stdexcept>

class ApiClient;

struct ShopQrCodeResult {
    QString url;          // URL normal form, never empty
    bool cached = false;  // from the caller or the local cache, else the backend's `cached` flag
};

// A failure whose message is the text to show ("用户ID无效", the backend's message, "二维码生成失败").
class ShopQrCodeException : public std::runtime_error
{
public:
    explicit ShopQrCodeException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct ShopQrCodeRequest {
    QString userId;
    QString shareType;
    QString shareToken;
    QString shopName;
    QString knownUrl;
    bool force = false;
    // Bounds the whole resolution (both requests); none: each request has the client's own limit.
    std::optional<std::chrono::milliseconds> timeLimit;
};

class ShopQrCodeService
{
public:
    // `client` null: ApiClient::instance().
    explicit ShopQrCodeService(ApiClient *client = nullptr);

    QCoro::Task<ShopQrCodeResult> resolve(ShopQrCodeRequest request) const;

    // Trimmed; "" for "" and "null"; "//" gets "https:", a leading "http://" becomes "https://" (except under
    // the local image host of a test run, which speaks plain HTTP).
    static QString normalizeUrl(const QString &url);
    // An address in normal form that is http(s) and not under "/uploads/qrcodes/".
    static bool isPersistentUrl(const QString &url);
    // Trimmed; empty when longer than 512 characters.
    static QString normalizeShareToken(const QString &token);
    // FNV-1a (32 bit) over the token's UTF-16 units, lower-case hex without leading zeros; "" for "".
    static QString tokenFingerprint(const QString &token);
    static QString cacheKey(const QString &userId, const QString &shareType, const QString &token);

private:
    ApiClient *m_client;
};

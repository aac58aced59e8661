/*
 * Resolves a shop's QR code address by trying the cheapest source first: the address the caller
 * already knows, then the stored record, then one or two backend requests. resolve() trims and
 * normalises the user, share type and token once, and the same values fill the request body and
 * the cache key, so a record written after a reply is found by the next call for the same
 * audience. isPersistentUrl() is the gate throughout: it decides whether a known or stored address
 * is used, whether a reply is asked for again and whether an address is written.
 */
#include "features/shop/data/shop_qrcode_service.h"

#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/utils/timeout_exception.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "core/utils/stable_hash.h"
#include "features/shop/data/shop_share_paths.h"

#include <QDateTime>

namespace json = boost::json;

namespace shop_qrcode_service {

struct ServerReply {
    QString url;
    bool cached = false;
    QString message;
};

// A loose flag: true, 1, "yes", a non-zero number are true; false, 0, "no" false; anything else none.
std::optional<bool> looseBool(const json::value *value)
{
    // The kind is tested before each read because Boost.JSON's as_bool(), as_int64() and the like
    // throw on a value of another kind. What matches none of them is read as text.
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_bool())
        return value->as_bool();
    if (value->is_int64())
        return value->as_int64() != 0;
    if (value->is_uint64())
        return value->as_uint64() != 0;
    if (value->is_double())
        return value->as_double() != 0;
    const QString text = valueText(*value).trimmed().toLower();
    if (const std::optional<bool> word = yesNoWord(text))
        return word;
    // A text that yesNoWord() does not settle follows the rule for numbers: "0.0" gives false,
    // "2.5" gives true, and a text that is no number gives none.
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number != 0;
    return std::nullopt;
}

ServerReply readReply(const json::object &reply)
{
    // Kept in a named local so that it outlives `data`, which may refer into it.
    const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
    const json::object &data = objectOrEmpty(unwrapped);
    ServerReply read;
    read.url = ShopQrCodeService::normalizeUrl(firstNonEmptyText(
        {firstNonEmptyText(data, {"qrcode_url", "qr_code_url", "wechat_qrcode_url", "url"}, EmptyTexts::blankOrNull),
         firstNonEmptyText(reply, {"qrcode_url", "qr_code_url", "wechat_qrcode_url", "url"}, EmptyTexts::blankOrNull)},
        EmptyTexts::blankOrNull));
    // The optional keeps "false" apart from "no flag": a false inside the data map stands, and the
    // outer flag is read when the inner one is missing or unreadable.
    std::optional<bool> cached = looseBool(data.if_contains("cached"));
    if (!cached)
        cached = looseBool(reply.if_contains("cached"));
    read.cached = cached.value_or(false);
    // The fixed last text ensures the message is never blank, since resolve() throws it as the
    // text to show when the reply has no address.
    read.message = firstNonEmptyText({firstNonEmptyText(data, {"message", "msg"}, EmptyTexts::blankOrNull),
                                      firstNonEmptyText(reply, {"message", "msg"}, EmptyTexts::blankOrNull),
                                      QStringLiteral("二维码生成失败")},
                                     EmptyTexts::blankOrNull);
    return read;
}

// The texts are taken by value: a coroutine's frame keeps its own copies, while references to a
// caller's temporaries could dangle once it suspends.
QCoro::Task<ServerReply> requestServer(ApiClient *client, bool force, QString token, QString type, QString shopName,
                                       QString userId, std::optional<qint64> deadlineMs)
{
    ApiPostOptions options;
    options.body["user_id"] = toJsonString(userId);
    options.body["share_type"] = toJsonString(type);
    if (!token.isEmpty())
        options.body["share_token"] = toJsonString(token);
    options.body["shop_name"] = toJsonString(shopName.trimmed());
    options.body["width"] = 430;
    options.body["force_regenerate"] = force;
    options.skipContext = true;
    options.suppressAuthFailureNotification = true;
    if (deadlineMs) {
        // The deadline is a point in time shared by both requests, so each gets what is left: with
        // a limit of 10000 ms and a first request that took 7000, the second may take 3000. With
        // nothing left no request is sent.
        const qint64 left = *deadlineMs - QDateTime::currentMSecsSinceEpoch();
        if (left <= 0)
            throw TimeoutException(QStringLiteral("QR code resolution timed out"));
        options.timeLimit = std::chrono::milliseconds(left);
    }
    const json::object reply = co_await client->post(QStringLiteral("/api/generate-shop-wechat-qrcode.php"), options);
    co_return readReply(reply);
}

QString readCachedUrl(const QString &token, const QString &type, const QString &userId)
{
    const std::optional<json::object> record = AppStorage::getJson(ShopQrCodeService::cacheKey(userId, type, token));
    if (!record)
        return {};
    // The stored address passes the same test as a new one, so a record with a blank or temporary
    // address counts as a miss and resolve() goes on to the backend.
    const QString url = ShopQrCodeService::normalizeUrl(firstNonEmptyText(*record, {"qrcode_url", "url"}, EmptyTexts::blankOrNull));
    return ShopQrCodeService::isPersistentUrl(url) ? url : QString();
}

QCoro::Task<void> writeCache(QString token, QString type, QString url, QString userId)
{
    // A temporary address ends the call here and leaves an earlier record for the same key
    // untouched.
    const QString normalized = ShopQrCodeService::normalizeUrl(url);
    if (!ShopQrCodeService::isPersistentUrl(normalized))
        co_return;
    json::object record;
    record["user_id"] = toJsonString(userId);
    record["share_type"] = toJsonString(type);
    record["qrcode_url"] = toJsonString(normalized);
    record["updated_at"] = QDateTime::currentMSecsSinceEpoch();
    try {
        const auto codeCacheKey = ShopQrCodeService::cacheKey(userId, type, token);
        co_await AppStorage::setJson(codeCacheKey, record);
    } catch (...) {
        // A cache that cannot be written only costs a request next time.
    }
}

} // namespace shop_qrcode_service

ShopQrCodeService::ShopQrCodeService(ApiClient *client)
    : m_client(client)
{
}

QString ShopQrCodeService::normalizeUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return {};
    if (trimmed.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + trimmed;
    return AppImageUrl::normalizeHttps(trimmed);
}

bool ShopQrCodeService::isPersistentUrl(const QString &url)
{
    // Normalised again here, so callers may pass a raw address; blank text and "null" come out
    // empty and fail.
    const QString normalized = normalizeUrl(url);
    return !normalized.isEmpty()
           && (normalized.startsWith(QLatin1String("https://")) || normalized.startsWith(QLatin1String("http://")))
           && !normalized.contains(QLatin1String("/uploads/qrcodes/"));
}

QString ShopQrCodeService::normalizeShareToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    // An overlong token is dropped, not cut, since a cut one would be a different token. resolve()
    // then goes on as if none was given: no `share_token` in the body and no fingerprint in the
    // key.
    return trimmed.size() > 512 ? QString() : trimmed;
}

QString ShopQrCodeService::tokenFingerprint(const QString &token)
{
    const QString normalized = normalizeShareToken(token);
    return normalized.isEmpty() ? QString() : stableHash(normalized);
}

QString ShopQrCodeService::cacheKey(const QString &userId, const QString &shareType, const QString &token)
{
    // User " 7 " with an unknown share type and no token gives
    // "shop_qrcode_qiniu_cache_v2_7_customer". With a token the key carries its hash, not the
    // token itself.
    QString key = QStringLiteral("shop_qrcode_qiniu_cache_v2_") + userId.trimmed() + QLatin1Char('_')
                  + ShopShare::normalizeShareType(shareType);
    const QString fingerprint = tokenFingerprint(token);
    if (!fingerprint.isEmpty())
        key += QLatin1Char('_') + fingerprint;
    return key;
}

QCoro::Task<ShopQrCodeResult> ShopQrCodeService::resolve(ShopQrCodeRequest request) const
{
    using namespace shop_qrcode_service;
    ApiClient *client = m_client ? m_client : &ApiClient::instance();
    const QString userId = request.userId.trimmed();
    if (userId.isEmpty())
        throw ShopQrCodeException(QStringLiteral("用户ID无效"));
    const QString type = ShopShare::normalizeShareType(request.shareType);
    const QString token = normalizeShareToken(request.shareToken);

    if (!request.force) {
        // A lasting address from the caller wins over the stored record and replaces it. A
        // temporary or blank one is ignored and the record is tried next.
        const QString known = normalizeUrl(request.knownUrl);
        if (isPersistentUrl(known)) {
            co_await writeCache(token, type, known, userId);
            co_return ShopQrCodeResult{known, true};
        }
        const QString cached = readCachedUrl(token, type, userId);
        if (!cached.isEmpty())
            co_return ShopQrCodeResult{cached, true};
    }

    // Fixed once before the first request; left empty, both requests go out without a time limit
    // from here.
    std::optional<qint64> deadline;
    if (request.timeLimit)
        deadline = QDateTime::currentMSecsSinceEpoch() + request.timeLimit->count();
    ServerReply reply = co_await requestServer(client, request.force, token, type, request.shopName, userId, deadline);
    // A lasting address, or a temporary one not marked as cached, is taken as it is. A temporary
    // one marked as cached is requested once more with force set, and that second reply replaces
    // the first entirely, its message and flag included. A forced call is never repeated, so there
    // are at most two requests.
    if (!reply.url.isEmpty() && !isPersistentUrl(reply.url) && reply.cached && !request.force)
        reply = co_await requestServer(client, true, token, type, request.shopName, userId, deadline);
    if (reply.url.isEmpty())
        throw ShopQrCodeException(reply.message);
    // Called for temporary addresses too, as writeCache() filters them itself. A forced result is
    // stored as well and so replaces the older record.
    co_await writeCache(token, type, reply.url, userId);
    co_return ShopQrCodeResult{reply.url, reply.cached};
}

/*
 * Uploads one prepared image and hands back the backend's reply or a single failure. upload checks
 * session, token and abort handle, starts runRoad detached and waits on a shared UploadOutcome,
 * which the road or a stop settles, whichever is first. networkRoad gets an upload token, posts
 * the file to the CDN and confirms it; certain refusals of the token lead to the multipart legacy
 * upload with retries instead. send records the request under way in the shared UploadStop, so
 * that a time limit, an abort or the session's end can reach it.
 */
#include "core/network/image_upload_client.h"

#include "build_config.h"
#include "core/auth/session_generation.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/http_client_error.h"
#include "core/network/process_network_manager.h"
#include "core/network/reply_wait.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/images/app_image_url.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/user_facing_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <QScopeGuard>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcImageUpload, "qnz.network.image_upload")

namespace json = boost::json;

namespace {
namespace image_upload_client {

const QString kNoSessionMessage = QStringLiteral("登录信息失效，请重新登录后再试");
// This text is also the first marker in shouldFallbackToLegacyAfterQiniuTokenFailure.
// uploadToQiniuDirect puts it in place of a blank refusal message, so changing it in one place
// only would turn off the legacy road for such refusals.
const QString kDirectNotEnabled = QStringLiteral("七牛直传未开启");
const QString kServiceUnavailable = QStringLiteral("图片上传服务暂时不可用");
const QString kServiceFailed = QStringLiteral("图片上传服务异常，请稍后重试");
const QString kConfirmFailed = QStringLiteral("图片上传确认失败，请重试");
const QString kFileUnreadable = QStringLiteral("图片读取失败，请重新选择图片");
// Sent both as a header by postJson and as a member of the token and confirm bodies.
constexpr const char *kCapability = "qiniu_direct_v1";
constexpr const char *kAccept = "application/json, text/plain, */*";

// One process-wide value, read again at each use, so a change made through setLimitsForTesting
// also reaches the later steps of an upload already running.
ImageUploadLimits &limits()
{
    static ImageUploadLimits value;
    return value;
}

// runRoad takes this road in place of networkRoad whenever one is set.
AppImageUploadRoad &uploadTestRoad()
{
    static AppImageUploadRoad road;
    return road;
}

// How one upload was stopped from outside (its caller, its time limit, the end of its session), and the request
// it is waiting for, which a stop ends (endUnfinished: never an abort that a failure the network thread has
// queued for the request could meet).
struct UploadStop {
    // The reason decides the exception type the caller gets; see failureFor.
    enum class Reason { none, aborted, timedOut, sessionEnded };
    Reason reason = Reason::none;
    // Set by send only while it waits. Between requests, as in a retry pause, it is null and a
    // stop merely leaves its reason behind for the next throwIfStopped.
    QPointer<QNetworkReply> reply;

    void stop(Reason why)
    {
        // The first reason stays: an abort that follows a time-out neither changes the failure nor
        // ends the request twice.
        if (reason != Reason::none)
            return;
        // Set before the request is ended, because ending it can resume send at once, and send
        // reads the reason to choose its exception.
        reason = why;
        if (reply)
            endUnfinished(reply.data());
    }
    // Used twice for one stop: stopWith settles the caller's outcome with it, and throwIfStopped
    // unwinds the road with it. A caller's abort becomes an HttpClientError of kind cancel, which
    // uploadLegacy does not retry; the other two types pass its HttpClientError handler
    // altogether.
    static std::exception_ptr failureFor(Reason why)
    {
        if (why == Reason::timedOut)
            return std::make_exception_ptr(TimeoutException(QStringLiteral("image upload time limit")));
        if (why == Reason::sessionEnded)
            return std::make_exception_ptr(ApiException::sessionEnded());
        return std::make_exception_ptr(HttpClientError(HttpClientError::Kind::cancel));
    }
    void throwIfStopped() const
    {
        if (reason != Reason::none)
            std::rethrow_exception(failureFor(reason));
    }
};
using UploadStopPtr = std::shared_ptr<UploadStop>;

// The client's own HTTP client, made on first use and ended as the application object goes
// (newProcessNetworkManager).
QNetworkAccessManager &http()
{
    // The QPointer turns null when the manager is destroyed, so a dangling manager is not handed
    // out.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = newProcessNetworkManager();
    return *manager;
}

// The JSON bodies carry the build as a number, the X-Client-Build header as text. A build text
// that is not a whole number becomes 0 here.
int clientBuildNumber()
{
    return QString::fromUtf8(BuildConfig::clientBuild).toInt();
}

// Expects trimmed text: "NULL" matches, " null " would not.
bool isNullWord(const QString &trimmed)
{
    return trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

// The first value that is present: a text only when not blank and not "null" (returned trimmed), any other
// non-null value as it is.
std::optional<json::value> firstPresentValue(std::initializer_list<const json::value *> values)
{
    // Zero, false and empty lists count as present. For example null, " Null " and "  a " in that
    // order give "a", while null and 0 give 0.
    for (const json::value *value : values) {
        if (!value || value->is_null())
            continue;
        if (const json::string *text = value->if_string()) {
            const QString trimmed = toQString(*text).trimmed();
            if (trimmed.isEmpty() || isNullWord(trimmed))
                continue;
            return json::value(toJsonString(trimmed));
        }
        return *value;
    }
    return std::nullopt;
}

const json::value *field(const json::object &map, std::string_view key)
{
    return map.if_contains(key);
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Statuses after which the legacy upload is tried again: request time-out, conflict, too early,
// too many requests and the server errors. A 400 or 404 would be answered the same way again and
// is left out.
bool isTransientStatus(int status)
{
    return status == 408 || status == 409 || status == 425 || status == 429 || (status >= 500 && status <= 599);
}

QString resolveRequestUrl(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    // The backend base address of the build (or the test backend the API client was pointed at).
    QString base = ApiClient::instance().baseUrl();
    // With the slashes cut here and one put back below, "api/x" and "/api/x" give the same
    // address, whether or not the base ends in a slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (trimmed.isEmpty())
        return base;
    return base + (trimmed.startsWith(QLatin1Char('/')) ? trimmed : QLatin1Char('/') + trimmed);
}

// The CDN's upload host as the backend names it; a bare host name means HTTPS.
QString cdnUploadUrl(const QString &uploadDomain)
{
    QString text = uploadDomain.trimmed();
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    // A name written with leading slashes, such as "//host", would otherwise end up with four of
    // them after the scheme.
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    return QStringLiteral("https://") + text;
}

// Names in a multipart header: a quote or a line break would end the header early.
QByteArray headerSafeFilename(const QString &name)
{
    // Each offending character becomes an underscore, so the length stays the same: a"b\c.png
    // becomes a_b_c.png.
    QString safe = name;
    for (QChar &c : safe) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    }
    return safe.toUtf8();
}

struct RawReply {
    int status = 0;
    QString body;
};

// Shared by postJson and the legacy upload. The CDN request is built without it, which keeps the
// session's bearer token on requests to the backend.
void addBackendHeaders(QNetworkRequest &request, const QString &token, const QString &clientUploadId)
{
    request.setRawHeader("Accept", kAccept);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("X-Client-Upload-Id", clientUploadId.toUtf8());
    request.setRawHeader("X-Client-Platform", QByteArray(BuildConfig::platformToken));
    request.setRawHeader("X-Client-Version", QByteArray(BuildConfig::clientVersion));
    request.setRawHeader("X-Client-Build", QByteArray(BuildConfig::clientBuild));
    request.setRawHeader("X-Auth-Rollout", "v1");
    // The token must not follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

// Sends one request and waits for its reply. Statuses 200 to 599 are replies; everything else is an
// HttpClientError. `multiPart` (when given) becomes the reply's child; `file` is closed once the exchange ends
// so that a temporary copy can be deleted right after.
QCoro::Task<RawReply> send(QNetworkRequest request, QByteArray jsonBody, QHttpMultiPart *multiPart,
                           QPointer<QFile> file, UploadStopPtr stop)
{
    // Covers a stop that came between two requests of the road. The multipart body has no parent
    // until the request is posted, so it must be deleted here by hand, and the file goes with it
    // as its child.
    if (stop->reason != image_upload_client::UploadStop::Reason::none) {
        delete multiPart;
        stop->throwIfStopped();
    }
    request.setTransferTimeout(int(limits().transfer.count()));
    // The body is sent either as a multipart or as JSON bytes; jsonBody is ignored when multiPart
    // is given.
    QNetworkReply *reply = multiPart ? http().post(request, multiPart) : http().post(request, jsonBody);
    if (multiPart)
        multiPart->setParent(reply);
    // Deleted later once this exchange is over, unless a stop or the connect guard ended (deleted) it already.
    const QPointer<QNetworkReply> heldReply(reply);
    // Runs on every way out, thrown failures included. Deleting the reply also deletes the
    // multipart body and the file, which are its child and grandchild.
    const auto releaseReply = qScopeGuard([heldReply] {
        if (heldReply)
            heldReply->deleteLater();
    });

    // The connection has its own, shorter limit: it counts until the first bytes of the request are on their
    // way (or a reply starts), not for the whole upload of a large photo.
    QTimer connectGuard;
    connectGuard.setSingleShot(true);
    // Tells the two time limits apart afterwards, since Qt reports both as a cancelled operation.
    // The timer's handler writes it through a reference, so the guard is stopped as soon as the
    // wait is over.
    bool connectTimedOut = false;
    QObject::connect(&connectGuard, &QTimer::timeout, reply, [reply, &connectTimedOut] {
        connectTimedOut = true;
        endUnfinished(reply);
    });
    // A progress signal with 0 bytes sent does not prove a connection, so only a positive count
    // ends the guard.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &connectGuard, [&connectGuard](qint64 sent, qint64) {
        if (sent > 0)
            connectGuard.stop();
    });
    // A request without a body may report no upload progress; this signal and the next one stop
    // the guard for it.
    QObject::connect(reply, &QNetworkReply::requestSent, &connectGuard, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectGuard, &QTimer::stop);
    connectGuard.start(limits().connect);

    // From here until the wait ends, a stop can end this request.
    stop->reply = reply;
    // Bounded by the connect guard, the transfer time-out and the stops; resumes unfinished when one ended it.
    ReplyFinished replyWait(reply);
    const bool finished = co_await replyWait;
    // Cleared before anything can throw, so that a later stop does not act on an exchange that is
    // already over.
    stop->reply = nullptr;
    connectGuard.stop();
    if (file)
        file->close();
    // Comes before the check of finished: a reply ended by a stop is unfinished too, and would
    // otherwise be reported as a plain cancel instead of a time-out or an ended session.
    stop->throwIfStopped();
    if (!finished)
        throw HttpClientError(connectTimedOut ? HttpClientError::Kind::connectionTimeout : HttpClientError::Kind::cancel);

    const QByteArray bytes = reply->readAll();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status = statusAttribute.isValid() ? std::optional<int>(statusAttribute.toInt())
                                                                : std::nullopt;
    // A 404 or 503 sets a Qt error as well, but one at or above ContentAccessDenied, so it is
    // returned as a RawReply and the callers judge its status and body. A refused connection lies
    // below and throws.
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below ContentAccessDenied are transport and proxy failures; the others mirror the status.
    const bool transportFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (error == QNetworkReply::OperationCanceledError) {
        // Besides a stop (above), only the two time limits cancel a request.
        throw HttpClientError(connectTimedOut ? HttpClientError::Kind::connectionTimeout
                                              : HttpClientError::Kind::receiveTimeout,
                              {}, status);
    }
    if (transportFailed || !status)
        throw HttpClientError::fromReply(*reply, bytes);
    // A status such as 101 or 600 is no usable answer to an upload and is reported together with
    // the body's text.
    if (*status < 200 || *status > 599)
        throw HttpClientError(HttpClientError::Kind::badResponse, {}, status,
                              json::value(toJsonString(QString::fromUtf8(bytes))));
    co_return RawReply{*status, QString::fromUtf8(bytes)};
}

// The parameters are taken by value because the coroutine goes on after the caller's expression
// has ended; references to temporaries would dangle at the first suspension.
QCoro::Task<RawReply> postJson(QString path, json::object body, QString token, QString clientUploadId,
                               UploadStopPtr stop)
{
    QNetworkRequest request{QUrl(resolveRequestUrl(path))};
    addBackendHeaders(request, token, clientUploadId);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("X-Qiniu-Upload-Capability", kCapability);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QByteArray jsonBody = toJsonBytes(body);
    co_return co_await send(std::move(request), std::move(jsonBody), nullptr, nullptr, std::move(stop));
}

QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + headerSafeFilename(name) + '"');
    part.setBody(value.toUtf8());
    return part;
}

// A multipart body whose last part is the file under `fileField`; fails when the file cannot be read.
QHttpMultiPart *buildMultiPart(const QList<std::pair<QString, QString>> &textFields, const QString &fileField,
                               const PreparedUploadImage &image, QPointer<QFile> &fileOut)
{
    // The unique_ptr owns the file until it gets a parent, so the throw below leaks nothing; the
    // multipart body is allocated only after the file has opened.
    auto file = std::make_unique<QFile>(image.path);
    if (image.path.trimmed().isEmpty() || !file->open(QIODevice::ReadOnly)) {
        qCWarning(lcImageUpload) << "the prepared image cannot be read";
        throw AppImageUploadException(kFileUnreadable);
    }
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : textFields)
        multiPart->append(textPart(name, value));
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + fileField.toUtf8() + "\"; filename=\""
                           + headerSafeFilename(AppImageUploadClient::safeUploadFilename(image.filename)) + '"');
    // QHttpPart does not take ownership of the device and reads it while the request is sent, so
    // the file must stay open and alive until then. Making it a child of the multipart body, which
    // send gives to the reply, ensures that.
    filePart.setBodyDevice(file.get());
    file->setParent(multiPart);
    // The caller gets a guarded pointer for closing the file, not ownership; it turns null if the
    // reply takes the file with it.
    fileOut = file.release();
    multiPart->append(filePart);
    return multiPart;
}

QString directUploadText(const json::object &payload)
{
    return firstNonEmptyText(payload, {"message"}, EmptyTexts::blankOrNull);
}

// ---- the direct road -------------------------------------------------------------------------------------

QCoro::Task<AppImageUploadResult> uploadToQiniuDirect(QString clientUploadId, json::object fields,
                                                      PreparedUploadImage image, QString token, UploadStopPtr stop)
{
    // Kept until the confirm step, where it fills in the store and business members that the token
    // reply leaves out.
    const json::object tokenBody = AppImageUploadClient::buildQiniuUploadTokenBody(clientUploadId, fields, image);

    RawReply tokenReply;
    try {
        tokenReply = co_await postJson(QStringLiteral("/api/image/upload-token.php"), tokenBody, token, clientUploadId,
                                       stop);
    } catch (const HttpClientError &error) {
        // A token request that got no usable reply does not open the legacy road: only an answered
        // refusal can do that.
        throw AppQiniuDirectUploadException(userFacingErrorMessage(error, kDirectNotEnabled), false);
    }

    const json::object tokenPayload = AppImageUploadClient::decodePayload(tokenReply.body);
    const json::object data = objectOrEmpty(ResponseParser::unwrapDataMap(tokenPayload));
    const QString replyMessage = directUploadText(tokenPayload);
    // Looked at only when it is a boolean: false refuses, and an absent flag leaves the decision
    // to the status and the three required texts.
    const json::value *success = field(tokenPayload, "success");
    const QString uploadToken = firstNonEmptyText(data, {"uptoken", "token"}, EmptyTexts::blankOrNull);
    const QString uploadDomain = firstNonEmptyText(data, {"upload_domain"}, EmptyTexts::blankOrNull);
    // The upload token, the key and the upload host are all needed for the CDN request, so a reply
    // with status 200 that lacks one of them counts as a refusal.
    const bool granted = isSuccessStatus(tokenReply.status) && !(success && success->is_bool() && !success->as_bool())
        && !uploadToken.isEmpty() && !firstNonEmptyText(data, {"key"}, EmptyTexts::blankOrNull).isEmpty()
        && !uploadDomain.isEmpty();
    if (!granted) {
        // The substitute matters for the decision as well as for the display: a blank refusal with
        // status 403 is judged as "not enabled" and goes to the legacy road, while a blank one
        // with 500 does not.
        const QString text = replyMessage.isEmpty() ? kDirectNotEnabled : replyMessage;
        const bool legacy = AppImageUploadClient::shouldFallbackToLegacyAfterQiniuTokenFailure(text, tokenReply.status);
        qCInfo(lcImageUpload) << "direct upload refused, status" << tokenReply.status << "legacy road:" << legacy;
        throw AppQiniuDirectUploadException(sanitizeUserFacingMessage(text, kServiceUnavailable), legacy);
    }

    const QString cdnDomain = firstNonEmptyText(data, {"cdn_domain"}, EmptyTexts::blankOrNull);
    if (!cdnDomain.isEmpty())
        co_await AppImageUrl::rememberQiniuCdnDomain(cdnDomain);

    // The key goes to the CDN exactly as the backend gave it.
    const json::value *rawKey = field(data, "key");
    // firstNonEmptyText served only for the presence check above; a string key is copied from the
    // payload here without passing through it.
    const QString key = rawKey && rawKey->is_string() ? toQString(rawKey->as_string()) : valueText(rawKey);
    QPointer<QFile> file;
    QHttpMultiPart *multiPart = buildMultiPart({{QStringLiteral("token"), uploadToken}, {QStringLiteral("key"), key}},
                                               QStringLiteral("file"), image, file);
    // Authorised by the upload token in the form, not by a session header.
    QNetworkRequest cdnRequest{QUrl(cdnUploadUrl(uploadDomain))};
    cdnRequest.setRawHeader("Accept", kAccept);
    RawReply cdnReply;
    try {
        QByteArray noJsonBody;
        cdnReply = co_await send(std::move(cdnRequest), std::move(noJsonBody), multiPart, file, stop);
    } catch (const HttpClientError &error) {
        // Once a token has been granted no failure allows the legacy road, so an image that may
        // already be at the CDN is not sent a second time by another way.
        throw AppQiniuDirectUploadException(userFacingErrorMessage(error, kServiceFailed), false);
    }
    // send returns any status from 200 to 599, so redirects and refusals of the CDN have to be
    // sorted out here.
    if (!isSuccessStatus(cdnReply.status)) {
        qCWarning(lcImageUpload) << "CDN upload answered status" << cdnReply.status;
        throw AppQiniuDirectUploadException(kServiceFailed, false);
    }

    const json::object cdnPayload = AppImageUploadClient::decodePayload(cdnReply.body);
    const json::object confirmBody
        = AppImageUploadClient::buildQiniuConfirmBody(clientUploadId, data, tokenBody, cdnPayload);
    // Outside any handler: a transport failure of the confirm request leaves as an
    // HttpClientError, which networkRoad does not catch, and so reaches the caller of upload
    // unchanged.
    const RawReply confirmReply = co_await postJson(QStringLiteral("/api/image/confirm.php"), confirmBody, token,
                                                    clientUploadId, stop);
    AppImageUploadResult result(confirmReply.status, AppImageUploadClient::decodePayload(confirmReply.body));
    // The confirm reply is judged by isSuccess, which reads the body's own flag before the HTTP
    // status.
    if (!result.isSuccess())
        throw AppQiniuDirectUploadException(sanitizeUserFacingMessage(result.message(), kConfirmFailed), false);

    const QString resultDomain =
        firstNonEmptyText(result.data(), {"cdn_domain", "url", "origin_url"}, EmptyTexts::blankOrNull);
    if (!resultDomain.isEmpty())
        co_await AppImageUrl::rememberQiniuCdnDomain(resultDomain);
    co_return result;
}

// ---- the legacy road -------------------------------------------------------------------------------------

QCoro::Task<RawReply> sendLegacyOnce(QString clientUploadId, json::object fields, PreparedUploadImage image,
                                     QString token, UploadStopPtr stop)
{
    QList<std::pair<QString, QString>> parts;
    for (const auto &entry : fields) {
        const QString name = toQString(entry.key());
        // Both names are reserved: the id is appended once below, and "image" is the name of the
        // file part. A caller's field of the same name would put the part in the form twice.
        if (name == QLatin1String("client_upload_id") || name == QLatin1String("image"))
            continue;
        parts.append({name, valueText(entry.value())});
    }
    parts.append({QStringLiteral("client_upload_id"), clientUploadId});

    QPointer<QFile> file;
    // Built anew for each attempt, because send has closed the previous file and the earlier body
    // belongs to the earlier reply.
    QHttpMultiPart *multiPart = buildMultiPart(parts, QStringLiteral("image"), image, file);
    QNetworkRequest request{QUrl(resolveRequestUrl(QStringLiteral("/api/upload-wechat-permanent.php")))};
    addBackendHeaders(request, token, clientUploadId);
    request.setRawHeader("Connection", "keep-alive");
    QByteArray noJsonBody;
    co_return co_await send(std::move(request), std::move(noJsonBody), multiPart, file, std::move(stop));
}

// Success is asked first, so a 503 whose body says success is true is not repeated. A 200 whose
// body holds no JSON object is repeated, as there is nothing to judge it by; a 400 with a message
// is final.
bool shouldRetryResult(const AppImageUploadResult &result)
{
    if (result.isSuccess())
        return false;
    if (isTransientStatus(result.statusCode()))
        return true;
    return result.payload().empty() && result.data().empty();
}

bool isRetryableTransportFailure(const HttpClientError &error)
{
    switch (error.kind()) {
    case HttpClientError::Kind::connectionTimeout:
    case HttpClientError::Kind::sendTimeout:
    case HttpClientError::Kind::receiveTimeout:
    case HttpClientError::Kind::connectionError:
    case HttpClientError::Kind::unknown:
        return true;
    case HttpClientError::Kind::badResponse:
        // Without a status, or with one such as 407, another attempt is not made.
        return error.statusCode() && isTransientStatus(*error.statusCode());
    case HttpClientError::Kind::badCertificate:
    case HttpClientError::Kind::cancel:
        return false;
    }
    return false;
}

// Sends the same upload id with each attempt and pauses longer after each failure. With
// maxAttempts 3 the pauses are one and two times retryStep, and the third outcome is final. The
// loop has no end condition of its own: it is left by returning a result or by throwing.
QCoro::Task<AppImageUploadResult> uploadLegacy(QString clientUploadId, json::object fields,
                                               PreparedUploadImage image, QString token, int maxAttempts,
                                               UploadStopPtr stop)
{
    for (int attempt = 1;; ++attempt) {
        std::optional<HttpClientError> transportFailure;
        std::optional<AppImageUploadResult> result;
        try {
            const RawReply reply = co_await sendLegacyOnce(clientUploadId, fields, image, token, stop);
            result.emplace(reply.status, AppImageUploadClient::decodePayload(reply.body));
        } catch (const HttpClientError &error) {
            // Only copied here, because C++ does not allow co_await inside a handler and the pause
            // before the next attempt needs one.
            transportFailure = error;
        }
        if (result) {
            // The last result is returned even when it is a refusal; the caller tells by
            // isSuccess. Only a transport failure is thrown.
            if (attempt >= maxAttempts || !shouldRetryResult(*result))
                co_return *result;
            qCInfo(lcImageUpload) << "legacy upload attempt" << attempt << "answered" << result->statusCode()
                                  << "- retrying";
        } else {
            if (attempt >= maxAttempts || !isRetryableTransportFailure(*transportFailure))
                throw *transportFailure;
            qCInfo(lcImageUpload) << "legacy upload attempt" << attempt << "failed:"
                                  << HttpClientError::kindName(transportFailure->kind()) << "- retrying";
        }
        const auto retryPause = limits().retryStep * attempt;
        co_await QCoro::sleepFor(retryPause);
        // A stop does not shorten the pause, so it is noticed here, before the next attempt opens
        // the file.
        stop->throwIfStopped();
    }
}

// The direct road, and the legacy road when the backend has not enabled the direct one.
QCoro::Task<AppImageUploadResult> networkRoad(QString token, PreparedUploadImage image, json::object fields,
                                              int maxAttempts, UploadStopPtr stop)
{
    // One id for both roads: the legacy upload after a refused token carries the id that the token
    // request carried.
    const QString clientUploadId = AppImageUploadClient::createClientUploadId();
    std::optional<AppImageUploadResult> result;
    bool legacy = false;
    try {
        result = co_await uploadToQiniuDirect(clientUploadId, fields, image, token, stop);
    } catch (const AppQiniuDirectUploadException &error) {
        if (!error.allowLegacyFallback())
            throw;
        // The legacy upload must be awaited outside the handler, hence the flag.
        legacy = true;
    }
    if (legacy) {
        stop->throwIfStopped();
        // A maxAttempts of 0 or less still means one attempt.
        result = co_await uploadLegacy(clientUploadId, fields, image, token, std::max(1, maxAttempts), stop);
    }
    // Holds a value at this point, since each road either assigned one or left by an exception.
    co_return std::move(*result);
}

// The outcome of one upload: settled by the road's end, a time-out or an abort, whichever comes first.
class UploadOutcome : public QObject
{
    Q_OBJECT
public:
    bool settled = false;
    std::optional<AppImageUploadResult> result;
    // Set for a failed or stopped upload; when it is null after settling, result holds a value.
    std::exception_ptr failure;

    void settle(std::optional<AppImageUploadResult> value, std::exception_ptr error)
    {
        // The road and the stops both report here, and only the first is kept. A road that ends
        // after a time-out therefore cannot replace the time-out with its own answer.
        if (settled)
            return;
        // All three members are written before the signal, because a waiting upload may resume
        // inside the emit and read them.
        settled = true;
        result = std::move(value);
        failure = error;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();
};

// Runs the road to its end, deletes a temporary copy, then settles the outcome (a stop may have settled it
// already; the road's late answer is then dropped).
QCoro::Task<void> runRoad(std::shared_ptr<UploadOutcome> outcome, UploadStopPtr stop, QString token,
                          PreparedUploadImage image, json::object fields, int maxAttempts)
{
    std::optional<AppImageUploadResult> result;
    std::exception_ptr failure;
    try {
        // A copy held in this frame, so replacing the test road does not destroy the callable
        // while its task is running.
        const AppImageUploadRoad road = uploadTestRoad();
        QCoro::Task<AppImageUploadResult> task = road ? road(image, fields, maxAttempts)
                                                      : networkRoad(token, image, fields, maxAttempts, stop);
        result = co_await std::move(task);
    } catch (...) {
        // Catches everything: the task runs detached, and an exception that escaped here would
        // leave the outcome unsettled and upload waiting.
        failure = std::current_exception();
    }
    // Before settling, so that the copy has been dealt with when upload returns after a normal
    // end. After a stop the caller resumes earlier and the copy goes when the road has unwound.
    // send has closed the file by then, which Windows requires before a file can be removed.
    co_await image.cleanup();
    outcome->settle(std::move(result), failure);
}

// Digits and lower-case letters: 35 gives "z", 36 gives "10".
QString base36(quint64 value)
{
    return QString::number(value, 36);
}

} // namespace image_upload_client
} // namespace

// ---- records ---------------------------------------------------------------------------------------------

QCoro::Task<void> PreparedUploadImage::cleanup() const
{
    // The comparison with sourcePath protects the user's own picture when no separate copy was
    // made, even if the record is marked temporary.
    if (!temporary || path.isEmpty() || path == sourcePath)
        co_return;
    // A copy that is already gone is no error, so a repeated call does nothing. A failed removal
    // is only logged and does not change the result of the upload.
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcImageUpload) << "temporary upload copy not removed";
}

// m_data is derived from m_payload, not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so m_payload must stay declared
// before m_data.
AppImageUploadResult::AppImageUploadResult(int statusCode, json::object payload)
    : m_statusCode(statusCode)
    , m_payload(std::move(payload))
    , m_data(objectOrEmpty(ResponseParser::unwrapDataMap(m_payload)))
{
}

namespace {
namespace image_upload_client {
// Has three answers: nullopt means the value says nothing either way, and isSuccess then looks
// further. For example 2 and " OK " give true, "Failed" gives false, and null or "maybe" give
// nullopt.
std::optional<bool> parseBool(const json::value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_bool())
        return value->as_bool();
    if (value->is_int64())
        return value->as_int64() != 0;
    if (value->is_uint64())
        return value->as_uint64() != 0;
    if (value->is_double())
        return value->as_double() != 0;
    if (const json::string *text = value->if_string()) {
        const QString word = toQString(*text).trimmed().toLower();
        if (word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("yes")
            || word == QLatin1String("success") || word == QLatin1String("ok"))
            return true;
        if (word == QLatin1String("0") || word == QLatin1String("false") || word == QLatin1String("no")
            || word == QLatin1String("fail") || word == QLatin1String("failed") || word == QLatin1String("error"))
            return false;
    }
    return std::nullopt;
}
} // namespace image_upload_client
} // namespace

bool AppImageUploadResult::isSuccess() const
{
    // An explicit flag outranks everything else: false with HTTP 200 is a failure, true with HTTP
    // 500 is a success.
    if (const std::optional<bool> success = image_upload_client::parseBool(image_upload_client::field(m_payload, "success")))
        return *success;
    const json::value *code = image_upload_client::field(m_payload, "code");
    // Consulted only when code is absent; a code that is present but null still hides status.
    if (!code)
        code = image_upload_client::field(m_payload, "status");
    if (code && code->is_number()) {
        const double number = code->to_number<double>();
        // A code can confirm success but does not settle failure: other values, such as 0, leave
        // the decision to the HTTP status in the last line.
        if (number == 1 || (number >= 200 && number <= 299))
            return true;
    } else if (code && code->is_string()) {
        const QString word = toQString(code->as_string()).trimmed().toLower();
        if (word == QLatin1String("1") || word == QLatin1String("ok") || word == QLatin1String("success")
            || word == QLatin1String("200"))
            return true;
    }
    // An empty answer, such as a 204, does not count as success, because it carries nothing about
    // the stored image.
    return image_upload_client::isSuccessStatus(m_statusCode) && (!m_payload.empty() || !m_data.empty());
}

// The top level is preferred to the data member, and the result is empty when neither has a usable
// text; callers then supply their own sentence.
QString AppImageUploadResult::message() const
{
    return firstNonEmptyText({firstNonEmptyText(m_payload, {"message", "msg"}, EmptyTexts::blankOrNull),
                              firstNonEmptyText(m_data, {"message", "msg"}, EmptyTexts::blankOrNull)},
                             EmptyTexts::blankOrNull);
}

// m_what is encoded from the member because the parameter has been moved from, so m_message must
// stay declared before m_what.
AppImageUploadException::AppImageUploadException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

// networkRoad reads the flag to decide between rethrowing and the legacy upload. It is true only
// for a refused token that shouldFallbackToLegacyAfterQiniuTokenFailure accepts.
AppQiniuDirectUploadException::AppQiniuDirectUploadException(QString message, bool allowLegacyFallback)
    : AppImageUploadException(std::move(message))
    , m_allowLegacyFallback(allowLegacyFallback)
{
}

// ---- the client ------------------------------------------------------------------------------------------

void AppImageUploadClient::setLimitsForTesting(const ImageUploadLimits &value)
{
    image_upload_client::limits() = value;
}

void AppImageUploadClient::setRoadForTesting(AppImageUploadRoad road)
{
    image_upload_client::uploadTestRoad() = std::move(road);
}

void AppImageUploadAbort::abort()
{
    // A second call emits nothing. The flag is set before the signal, so listeners already see
    // isAborted() as true, and an upload started later with this handle finds it there.
    if (m_aborted)
        return;
    m_aborted = true;
    Q_EMIT aborted();
}

QString AppImageUploadClient::createClientUploadId()
{
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // The upper bound is exclusive. Time 36 and random 35 would give "app_10_z"; the random part
    // separates ids made within the same microsecond.
    const quint32 random = QRandomGenerator::system()->bounded(2147483647u);
    return QStringLiteral("app_") + image_upload_client::base36(quint64(micros)) + QLatin1Char('_') + image_upload_client::base36(random);
}

json::object AppImageUploadClient::buildQiniuUploadTokenBody(const QString &clientUploadId,
                                                             const json::object &fields,
                                                             const PreparedUploadImage &image)
{
    QString businessType = firstNonEmptyText(fields, {"business_type", "type"}, EmptyTexts::blankOrNull);
    if (businessType.isEmpty())
        businessType = QStringLiteral("unknown");
    // Each of the two ids stands in for the other: fields with only related_id "7" send "7" under
    // both names. With neither, both go out as empty texts, unlike store_id, which is left out.
    const QString businessId = firstNonEmptyText(fields, {"business_id", "related_id"}, EmptyTexts::blankOrNull);
    const QString relatedId = firstNonEmptyText(fields, {"related_id", "business_id"}, EmptyTexts::blankOrNull);
    const QString storeId = firstNonEmptyText(fields, {"store_id"}, EmptyTexts::blankOrNull);

    json::object body;
    body["business_type"] = toJsonString(businessType);
    body["type"] = toJsonString(businessType);
    body["business_id"] = toJsonString(businessId);
    body["related_id"] = toJsonString(relatedId);
    if (!storeId.isEmpty())
        body["store_id"] = toJsonString(storeId);
    // Derived from the name, not from the picture's bytes: "photo.webp" is announced as jpg, and
    // buildMultiPart likewise sends it as "photo.jpg".
    body["ext"] = toJsonString(extensionFromName(image.filename));
    body["client_type"] = "app";
    body["client_upload_id"] = toJsonString(clientUploadId);
    body["qiniu_capability"] = image_upload_client::kCapability;
    body["client_version"] = BuildConfig::clientVersion;
    body["client_build"] = image_upload_client::clientBuildNumber();
    return body;
}

json::object AppImageUploadClient::buildQiniuConfirmBody(const QString &clientUploadId, const json::object &tokenData,
                                                         const json::object &tokenRequestBody,
                                                         const json::object &cdnPayload)
{
    // The CDN's reply may carry its values at the top level or under a data member, so each lookup
    // below tries both, data first.
    const json::object cdnData = objectOrEmpty(ResponseParser::unwrapDataMap(cdnPayload));
    auto present = [&](std::string_view key) -> json::value {
        return image_upload_client::firstPresentValue({image_upload_client::field(cdnData, key), image_upload_client::field(cdnPayload, key)}).value_or(json::value());
    };
    auto at = [](const json::object &record, std::string_view key) { return valueText(image_upload_client::field(record, key)); };
    auto text = [](const QStringList &values) -> json::value {
        return json::value(toJsonString(firstNonEmptyText(values, EmptyTexts::blankOrNull)));
    };

    json::object body;
    body["asset_id"] = present("asset_id");
    // The key the backend issued comes before the one the CDN echoes, so the confirmation names
    // the object that was granted.
    body["key"] = text({at(tokenData, "key"), at(cdnData, "key"), at(cdnPayload, "key")});
    // Both places are searched for hash before etag is considered at all.
    body["hash"] = text({at(cdnData, "hash"), at(cdnPayload, "hash"), at(cdnData, "etag"), at(cdnPayload, "etag")});
    for (std::string_view key : {"fsize", "mimeType", "width", "height"})
        body[key] = present(key);
    // What the backend put in its token reply wins over what the client asked for.
    for (std::string_view key : {"store_id", "business_type", "business_id"})
        body[key] = text({at(tokenData, key), at(tokenRequestBody, key)});
    body["client_type"] = "app";
    body["client_upload_id"] = toJsonString(clientUploadId);
    body["qiniu_capability"] = image_upload_client::kCapability;
    body["client_version"] = BuildConfig::clientVersion;
    body["client_build"] = image_upload_client::clientBuildNumber();

    // Leaves out what nobody supplied, so the backend does not receive blanks as values. Numbers
    // stay even when they are 0: a null width is dropped, an fsize of 0 is sent.
    json::object cleaned;
    for (const auto &entry : body) {
        if (entry.value().is_null())
            continue;
        if (const json::string *s = entry.value().if_string(); s && toQString(*s).trimmed().isEmpty())
            continue;
        cleaned[entry.key()] = entry.value();
    }
    return cleaned;
}

bool AppImageUploadClient::shouldFallbackToLegacyAfterQiniuTokenFailure(const QString &message, int statusCode)
{
    const QString text = message.trimmed();
    // These two go first because they decide whatever the text says: the token address does not
    // exist or does not take the request.
    if (statusCode == 404 || statusCode == 405)
        return true;
    // Overload, time-out and server errors are failures of the moment, so they do not switch roads
    // even when the text contains a marker.
    if (statusCode >= 500 || statusCode == 408 || statusCode == 429)
        return false;
    if (!text.isEmpty()) {
        static const QStringList markers = {
            QStringLiteral("七牛直传未开启"),       QStringLiteral("当前门店未开启七牛直传"),
            QStringLiteral("当前客户端版本未开启七牛直传"), QStringLiteral("七牛配置不完整"),
            QStringLiteral("七牛上传域名未配置"),   QStringLiteral("七牛资产表未初始化"),
        };
        for (const QString &marker : markers) {
            // A marker may stand anywhere inside a longer sentence.
            if (text.contains(marker))
                return true;
        }
        // A refusal with some other reason, such as a 403 about permissions, is shown to the user;
        // the legacy road would not answer it.
        return false;
    }
    // Reached only with a blank message. uploadToQiniuDirect fills in a text beforehand, so this
    // serves direct callers of the rule.
    return statusCode >= 400 && statusCode <= 499;
}

// Changes the name only, not the bytes. "photo.heic" becomes "photo.jpg", "a.PNG" stays as it is,
// and an empty name or ".heic" becomes "image.jpg".
QString AppImageUploadClient::safeUploadFilename(const QString &name)
{
    const QString trimmed = name.trimmed();
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = trimmed.mid(dot + 1).toLower();
        if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")
            || extension == QLatin1String("png") || extension == QLatin1String("gif"))
            return trimmed;
    }
    QString stem = dot >= 0 ? trimmed.left(dot) : trimmed;
    if (stem.isEmpty())
        stem = QStringLiteral("image");
    return stem + QStringLiteral(".jpg");
}

// A query is cut off first, so "a.PNG?x=1" gives "png". No dot, a dot at the very end or an
// unlisted extension all give "jpg".
QString AppImageUploadClient::extensionFromName(const QString &name)
{
    QString text = name.trimmed();
    const qsizetype query = text.indexOf(QLatin1Char('?'));
    if (query >= 0)
        text = text.left(query);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == text.size() - 1)
        return QStringLiteral("jpg");
    const QString extension = text.mid(dot + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("png")
        || extension == QLatin1String("gif"))
        return extension;
    return QStringLiteral("jpg");
}

json::object AppImageUploadClient::decodePayload(const json::value &body)
{
    // A JSON text that holds JSON text is unwrapped, a bounded number of times.
    json::value current = body;
    // The limit keeps deeply nested text from looping for long. The eighth pass can still return
    // an object but a text parsed in it is dropped, so at most seven layers of text are opened.
    for (int depth = 0; depth < 8; ++depth) {
        if (const json::object *map = current.if_object())
            return *map;
        const json::string *text = current.if_string();
        // Lists, numbers, booleans and null have no members to read and give an empty object, the
        // same as text that is not JSON.
        if (!text)
            return {};
        const QString trimmed = toQString(*text).trimmed();
        if (trimmed.isEmpty())
            return {};
        std::optional<json::value> parsed = parseJson(trimmed);
        if (!parsed)
            return {};
        current = std::move(*parsed);
    }
    return {};
}

json::object AppImageUploadClient::decodePayload(const QString &body)
{
    // The raw body is wrapped as a JSON text, so the first pass of the loop does the actual
    // parsing.
    return decodePayload(json::value(toJsonString(body)));
}

QCoro::Task<AppImageUploadResult> AppImageUploadClient::upload(PreparedUploadImage image, json::object fields,
                                                               int maxAttempts)
{
    AppImageUploadOptions options;
    options.maxAttempts = maxAttempts;
    co_return co_await upload(std::move(image), std::move(fields), options);
}

QCoro::Task<AppImageUploadResult> AppImageUploadClient::upload(PreparedUploadImage image, json::object fields,
                                                               AppImageUploadOptions options)
{
    // The token is read once for the whole upload; the upload therefore belongs to the session it was read
    // under and ends with it (below). Once a session has ended none starts.
    if (SessionGeneration::ended()) {
        // The early exits remove the temporary copy themselves, because runRoad, which otherwise
        // does it, has not been started yet.
        co_await image.cleanup();
        throw ApiException::sessionEnded();
    }
    const QString token = AppStorage::token().value_or(QString()).trimmed();
    if (token.isEmpty()) {
        co_await image.cleanup();
        throw AppImageUploadException(image_upload_client::kNoSessionMessage);
    }
    auto stop = std::make_shared<image_upload_client::UploadStop>();
    // An abort made before this point has already sent its signal, so connecting to it below would
    // come too late.
    if (options.abort && options.abort->isAborted()) {
        co_await image.cleanup();
        throw HttpClientError(HttpClientError::Kind::cancel);
    }

    auto outcome = std::make_shared<image_upload_client::UploadOutcome>();
    // Weak: the abort handle may outlive this upload, and its connection must not keep the outcome alive.
    auto stopWith = [stop, weak = std::weak_ptr<image_upload_client::UploadOutcome>(outcome)](image_upload_client::UploadStop::Reason reason) {
        // The local pointer keeps the outcome alive for the rest of this call, even when done()
        // resumes the waiting upload and that one lets go of its own.
        const std::shared_ptr<image_upload_client::UploadOutcome> outcome = weak.lock();
        if (!outcome || outcome->settled)
            return;
        // Settled first: the aborted road, which may end at once, must not answer with a failure of its own.
        outcome->settle(std::nullopt, image_upload_client::UploadStop::failureFor(reason));
        stop->stop(reason);
    };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, outcome.get(), [stopWith] { stopWith(image_upload_client::UploadStop::Reason::timedOut); });
    // A limit of 0 or less means no overall limit; the connect and transfer limits of each request
    // still apply.
    if (options.timeLimit.count() > 0)
        limit.start(options.timeLimit);
    if (options.abort)
        QObject::connect(options.abort, &AppImageUploadAbort::aborted, outcome.get(),
                         [stopWith] { stopWith(image_upload_client::UploadStop::Reason::aborted); });
    // The end of the session aborts the request under way, and every later request of the road (the retry, the
    // CDN upload, the confirm) stops before it leaves: none goes out with the token of a session that has ended.
    SessionGeneration::whenEnded(outcome.get(),
                                 [stopWith] { stopWith(image_upload_client::UploadStop::Reason::sessionEnded); });

    // The stops are connected before the road starts. Detached, the road may outlive this
    // coroutine after a stop, so it shares ownership of outcome and stop and finishes its own
    // cleanup.
    startDetached(image_upload_client::runRoad(outcome, stop, token, std::move(image), std::move(fields), options.maxAttempts),
                  QStringLiteral("image upload"));
    // The road can end without suspending at all. done() has then been emitted already, and
    // waiting for it would not end.
    if (!outcome->settled)
        co_await qCoro(outcome.get(), &image_upload_client::UploadOutcome::done);
    limit.stop();
    // Settled without a failure means that the road delivered a result, so the dereference below
    // has a value.
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    const AppImageUploadResult &result = *outcome->result;
    co_return result;
}

#include "image_upload_client.moc"

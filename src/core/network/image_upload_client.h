// The one road by which images reach the backend. An upload first tries the direct road: it asks the backend
// for an upload token, sends the file straight to the image CDN (Qiniu) under that token and confirms the
// stored object to the backend. When the backend refuses the token because direct upload is not enabled (for
// the shop, the client version or the server configuration), the legacy road takes over: one multipart upload
// to the backend, retried on transient failures.
//
// The client has its own HTTP client, separate from ApiClient: longer time limits, no cache, every status from
// 200 to 599 delivered as a reply. The session token goes to the backend only, never to the CDN, and is never
// logged.
//
//   const PreparedUploadImage prepared = co_await AppImageUploadPipeline::preparePath(name, path, source);
//   const AppImageUploadResult result = co_await AppImageUploadClient::upload(prepared, {{"type", "avatar"}});
//   if (result.isSuccess()) ... result.data() ...
//
// A caller may bound an upload in time and abort it (AppImageUploadOptions); tests replace the road behind the
// token check (setRoadForTesting) to upload without a backend.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>

// An upload-ready file made by AppImageUploadPipeline::preparePath.
struct PreparedUploadImage {
    QString path;       // the file to send
    QString filename;   // the name to send it under
    bool temporary = false; // `path` is a converted copy, deleted after the upload
    QString sourcePath; // the path given to the preparation; never deleted

    // Deletes a temporary copy (never the source file). Every error is ignored.
    QCoro::Task<void> cleanup() const;
};

// The answer of one upload request.
class AppImageUploadResult
{
public:
    AppImageUploadResult() = default;
    AppImageUploadResult(int statusCode, boost::json::object payload);

    int statusCode() const { return m_statusCode; } // 0 when the reply had none
    const boost::json::object &payload() const { return m_payload; }
    // The innermost map under nested `data` keys, or the payload itself.
    const boost::json::object &data() const { return m_data; }

    bool isSuccess() const;
    // The first non-empty of payload.message, payload.msg, data.message, data.msg.
    QString message() const;

private:
    int m_statusCode = 0;
    boost::json::object m_payload;
    boost::json::object m_data;
};

// A failure of the upload road carrying one user-facing sentence; screens show it unchanged.
class AppImageUploadException : public std::exception
{
public:
    explicit AppImageUploadException(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A failure of the direct road; `allowLegacyFallback` says whether the legacy road may be tried instead.
class AppQiniuDirectUploadException : public AppImageUploadException
{
public:
    AppQiniuDirectUploadException(QString message, bool allowLegacyFallback);
    bool allowLegacyFallback() const { return m_allowLegacyFallback; }

private:
    bool m_allowLegacyFallback;
};

// Time limits of the upload client; tests shorten the retry step.
struct ImageUploadLimits {
    std::chrono::milliseconds connect{20'000};
    std::chrono::milliseconds transfer{60'000};   // no bytes moving while sending or receiving
    std::chrono::milliseconds retryStep{350};     // the legacy road waits this times the attempt number
};

// Lets a caller stop an upload under way: its request is aborted at once, nothing further is sent, and
// upload() fails with an HttpClientError of kind cancel. One handle may serve several uploads.
class AppImageUploadAbort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void abort();
    bool isAborted() const { return m_aborted; }

Q_SIGNALS:
    void aborted();

private:
    bool m_aborted = false;
};

struct AppImageUploadOptions {
    int maxAttempts = 2; // attempts of the legacy road
    // Above zero: the whole upload, both roads and their retries, must end within this; when it passes, the
    // request under way is aborted and upload() fails with a TimeoutException.
    std::chrono::milliseconds timeLimit{0};
    QPointer<AppImageUploadAbort> abort;
};

// The road an upload travels once the session token is known (by default the direct road with the legacy
// road behind it). Its failures pass to the caller as they are.
using AppImageUploadRoad = std::function<QCoro::Task<AppImageUploadResult>(
    PreparedUploadImage image, boost::json::object fields, int maxAttempts)>;

class AppImageUploadClient
{
public:
    AppImageUploadClient() = delete;

    // Uploads `image`; `fields` are the caller's business fields (store_id, type or business_type,
    // business_id or related_id, and whatever else the legacy endpoint should receive). Resolves to the
    // confirmed result of the direct road or to the last result of the legacy road (which may be
    // unsuccessful); fails with AppImageUploadException, AppQiniuDirectUploadException or HttpClientError.
    // A temporary prepared file is always deleted before it resolves or fails.
    // An upload belongs to the session whose token it read: the end of that session aborts it at once (nothing
    // of it is sent afterwards) and it fails with ApiException::sessionEnded(); after the end none starts.
    static QCoro::Task<AppImageUploadResult> upload(PreparedUploadImage image, boost::json::object fields = {},
                                                    int maxAttempts = 2);
    // The same with a time limit and an abort handle. After a time-out or an abort the temporary copy is
    // deleted as soon as the aborted request has let go of it.
    static QCoro::Task<AppImageUploadResult> upload(PreparedUploadImage image, boost::json::object fields,
                                                    AppImageUploadOptions options);

    // "app_<microseconds, base 36>_<secure random below 2147483647, base 36>".
    static QString createClientUploadId();
    static boost::json::object buildQiniuUploadTokenBody(const QString &clientUploadId,
                                                         const boost::json::object &fields,
                                                         const PreparedUploadImage &image);
    static boost::json::object buildQiniuConfirmBody(const QString &clientUploadId,
                                                     const boost::json::object &tokenData,
                                                     const boost::json::object &tokenRequestBody,
                                                     const boost::json::object &cdnPayload);
    static bool shouldFallbackToLegacyAfterQiniuTokenFailure(const QString &message, int statusCode);

    // Naming and reading rules of the wire, public for the pipeline and for tests.
    static QString safeUploadFilename(const QString &name);
    static QString extensionFromName(const QString &name);
    static boost::json::object decodePayload(const boost::json::value &body);
    static boost::json::object decodePayload(const QString &body);

    static void setLimitsForTesting(const ImageUploadLimits &limits);
    // Replaces the road behind the token check; an empty road restores the network's.
    static void setRoadForTesting(AppImageUploadRoad road);
};

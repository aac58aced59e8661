// Where the share services get an image from: a web address ("http://" or "https://", exact case) is
// downloaded, anything else is a local path that must lie inside the application's cache or temporary
// folders (isAllowedLocalImagePath). Download failures (transport, a status outside 2xx) raise HttpClientError;
// a download that has not finished within its limit (20 s unless the caller names one) is aborted and raises
// TimeoutException, so a stalled host can never keep a screen busy.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

bool isWebImageSource(const QString &source);

inline constexpr std::chrono::milliseconds shareDownloadTimeLimit{20'000};

// The downloaded bytes (empty when the reply had none).
QCoro::Task<QByteArray> downloadImageBytes(std::shared_ptr<QNetworkAccessManager> http, QString address,
                                           std::chrono::milliseconds timeLimit = shareDownloadTimeLimit);

// The local file of `source` when it is allowed and exists; nullopt otherwise.
std::optional<QString> allowedLocalImageFile(const QString &source);

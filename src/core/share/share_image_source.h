// Where the share services get an image from: a web address ("http://" or "https://", exact case) is
// downloaded, anything else is a local path that must lie inside the application's cache or temporary
// folders (isAllowedLocalImagePath). Download failures (transport, a status outside 2xx) raise HttpClientError.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

bool isWebImageSource(const QString &source);

// The downloaded bytes (empty when the reply had none).
QCoro::Task<QByteArray> downloadImageBytes(std::shared_ptr<QNetworkAccessManager> http, QString address);

// The local file of `source` when it is allowed and exists; nullopt otherwise.
std::optional<QString> allowedLocalImageFile(const QString &source);

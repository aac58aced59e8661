// The largest picture a download takes (a build setting, QNZ_MAX_IMAGE_DOWNLOAD_BYTES, 20 MiB unless the build
// says otherwise): Qt keeps a reply's whole body in memory until it is read, and the time limits only catch a
// stalled transfer, so one hostile or mistaken picture address could fill the memory. A reply that announces a
// longer body, or receives or holds more, is aborted, and the download counts as failed.
#pragma once

#include <QtGlobal>

class QNetworkReply;

qint64 maxImageDownloadBytes();
// Tests serve a few bytes more than a small bound instead of megabytes; 0 restores the build's bound.
void setMaxImageDownloadBytesForTesting(qint64 bytes);

// Watches `reply` (a picture download just started) and aborts it past the bound.
void boundImageDownload(QNetworkReply *reply);
// Whether `reply` was aborted for passing the bound.
bool imageDownloadTooLarge(const QNetworkReply *reply);

// Decoding encoded pictures at a decode size, for the image elements. Pictures up to a million pixels decode
// on the spot (a list thumbnail must show in its first frame); larger ones, camera photos above all, decode on
// a worker thread so that the UI thread never blocks on them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

inline constexpr qint64 kOnTheSpotDecodePixels = 1'000'000;

// The size to decode a `source`-sized picture at for a requested decode size (either side 0 = free): never
// larger than the source, aspect kept when only one side is asked.
QSize imageDecodeTarget(QSize source, QSize decodeSize);

// Thread-safe; a null image when the data cannot be decoded. The EXIF orientation is applied.
QImage decodeImageFile(const QString &path, QSize decodeSize = {});
QImage decodeImageBytes(const QByteArray &bytes, QSize decodeSize = {});

// Whether the picture is too large to decode on the UI thread (reads only the header).
bool isLargeImageFile(const QString &path);
bool isLargeImageBytes(const QByteArray &bytes);

// Decodes on a worker thread: a file when `path` is given, else `bytes`.
QCoro::Task<QImage> decodeImageOffThread(QString path, QByteArray bytes, QSize decodeSize);

// The export preview's table drawn afresh as one picture (not a capture of the screen): title, meta lines, the
// head band, at most 60 rows, the truncation notice and the footer, at two pixels per unit. Every text is cut to
// its column's limit before it is laid out, and the picture is capped at 8192 x 16384 pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

class ExportPreviewData;

struct TableImagePlan {
    QString title;
    QStringList metaLines;
    QStringList headers;        // clipped
    QList<int> columnWidths;    // units
    QList<QStringList> rows;    // the drawn rows, clipped, one cell per header
    QString notice;             // the truncation notice, or empty
    QStringList footerLines;
    int width = 0;              // units
    int height = 0;             // units
    QSize pixelSize;
    int tableWidth() const;
};

namespace inventory_io {

inline constexpr int tableImageMaxRows = 60;

// A column's width in the picture, from the words of its header.
int tableImageColumnWidth(const QString &header);
// Line breaks become blanks, the text is trimmed; a text longer than `max` keeps `max` - 1 characters and "…".
QString clipTableText(const QString &text, int max);

// Fails with "没有可生成的表格" when the data has no headers.
TableImagePlan planTableImage(const ExportPreviewData &data);
QImage renderTableImage(const TableImagePlan &plan);
// The PNG of a picture as the table picture is written: 8-bit RGB without an alpha channel (any alpha of the
// picture is dropped), compressed for speed rather than size (runs of one colour only), since the picture is
// large, mostly flat and made on the user's wait. Empty for a null picture.
QByteArray encodeTablePng(const QImage &image);
// The PNG of the data's table; fails with "没有可生成的表格" or "生成图片失败".
QByteArray renderTablePng(const ExportPreviewData &data);

} // namespace inventory_io

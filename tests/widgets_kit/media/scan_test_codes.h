// Pictures of real codes for the scan tests, drawn with zxing-cpp's own writer.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <BarcodeFormat.h>
#include <BitMatrix.h>
#include <MultiFormatWriter.h>

// The code of `format` holding `text`, `width` x `height` pixels, black on white with a quiet zone.
inline QImage drawScanTestCode(ZXing::BarcodeFormat format, const QString &text, int width, int height)
{
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(format).setMargin(10).encode(text.toStdString(), width, height);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            row[x] = matrix.get(x, y) ? 0 : 255;
    }
    return image;
}

// A white sheet with the given pictures side by side, each centred vertically, 40 px apart.
inline QImage composeScanTestSheet(const QList<QImage> &pictures)
{
    int width = 40;
    int height = 0;
    for (const QImage &picture : pictures) {
        width += picture.width() + 40;
        height = std::max(height, picture.height());
    }
    QImage sheet(width, height + 80, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 40;
    for (const QImage &picture : pictures) {
        painter.drawImage(x, 40 + (height - picture.height()) / 2, picture);
        x += picture.width() + 40;
    }
    return sheet;
}

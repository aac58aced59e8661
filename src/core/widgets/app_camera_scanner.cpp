/*
 * Turns a picture into the list of codes zxing-cpp finds in it, reading an 8-bit grey copy and
 * copying each valid result into Qt types.
 */
#include "core/widgets/app_camera_scanner.h"

#include <ReadBarcode.h>

AppScanCapture decodeCodesInImage(const QImage &image)
{
    AppScanCapture capture;
    if (image.isNull())
        return capture;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    capture.frameSize = QSizeF(gray.size());
    // The view borrows the pixels, so gray must outlive the ReadBarcodes() call. The line length
    // is passed because QImage pads lines to 4 bytes: 10 grey pixels take 12 bytes.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        AppScanCode code;
        code.rawValue = QString::fromStdString(result.text());
        code.rawBytes = QByteArray(reinterpret_cast<const char *>(result.bytes().data()), int(result.bytes().size()));
        code.isQrCode = result.format() == ZXing::BarcodeFormat::QRCode;
        const ZXing::Position &position = result.position();
        for (int i = 0; i < 4; ++i)
            code.corners.append(QPointF(position[i].x, position[i].y));
        capture.codes.append(code);
    }
    return capture;
}

// Barcode pictures for labels, receipts and share cards: Code 128 and QR drawn in whole pixels per module (so a
// printer or camera reads them back) with a quiet zone around the code, centred on a white picture of the asked
// size. A text the format cannot hold, or a size too small for one pixel per module, gives a null image.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace BarcodeImages {

// The quiet zone is counted in modules on each side: Code 128 wants ten, QR four (one is enough on a screen).
QImage code128(const QString &text, QSize size, int quietZoneModules = 10);
QImage qrCode(const QString &text, int side, int quietZoneModules = 4);

} // namespace BarcodeImages

// Barcode pictures for labels, receipts and share cards: Code 128 and QR drawn in whole pixels per module (so a
// printer or camera reads them back) with a quiet zone around the code, centred on a white picture of the asked
// size. A text the format cannot hold, or a size too small for one pixel per module, gives a null image.
#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <optional>

namespace BarcodeImages {

// The quiet zone is counted in modules on each side: Code 128 wants ten, QR four (one is enough on a screen).
QImage code128(const QString &text, QSize size, int quietZoneModules = 10);
QImage qrCode(const QString &text, int side, int quietZoneModules = 4);

// The Code 128 symbol of `text` (code sets A, B and C chosen by the encoder, no quiet zone): the number of
// modules of the whole symbol and its dark runs as (first module, run length), left to right. Nothing for an
// empty text or one with a character outside ASCII 0-127: the encoder would read some Latin-1 letters as the
// function characters FNC1-FNC4, so such text is refused before it reaches the encoder. The label preview,
// the label layout document and the receipt painter all draw from this one answer.
struct Code128Runs {
    int modules = 0;
    QList<QPair<int, int>> bars;
};
std::optional<Code128Runs> code128Runs(const QString &text);

} // namespace BarcodeImages

// The check of a picture the client draws itself (label, receipt, invoice, poster): every text's box inside its
// frame and the frame inside the picture, every line's ink inside its box, no two texts' ink on each other, and
// nothing cut with "…" before it had shrunk to its smallest size. The ink is measured here again, line by line,
// from the fonts and places the picture drew with.
#pragma once

#include "core/widgets/fitted_text.h"

#include <QList>
#include <QStringList>
#include <QTransform>

struct CheckedText {
    FittedText text;
    QTransform toPicture; // from the text's coordinates onto the picture (turned texts)
};

// One line per fault, naming the text; empty when the picture keeps to its boxes.
QStringList textMisfits(const QList<CheckedText> &texts, const QRectF &picture);
QStringList textMisfits(const QList<FittedText> &texts, const QRectF &picture);

// Where `text` puts ink on the picture, measured as textMisfits measures it, for a check against what the picture
// draws besides its texts (a seal's circle, a rule).
QRectF textInk(const CheckedText &text);

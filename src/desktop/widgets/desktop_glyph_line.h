// A short line of plain text (a table cell's) laid out from each character's glyph and advance in the font's
// first family, read once per font and character and kept: no shaping pass per text, which is most of what
// painting many new rows costs. Only for text that shaping would lay out the same way: characters of the simple
// left-to-right scripts (Latin, Chinese, their digits, punctuation and currency signs), each with a glyph in
// that family. Anything else (marks, right-to-left or complex scripts, characters outside the basic plane,
// controls, a character that only a fallback family has) gets no line and is shaped as before. Pairs are not
// kerned: a kerned pair may sit a fraction of a pixel from where shaping puts it.
#pragma once

#include <QGlyphRun>

#include <optional>

class QFont;
class QString;

struct DesktopGlyphLine {
    QGlyphRun glyphs;  // drawn with its top-left at the drawing point
    qreal width = 0;   // the sum of the advances
    qreal height = 0;  // of the line, as a shaped line in the font measures
};

// nullopt for an empty text or one that needs shaping.
std::optional<DesktopGlyphLine> layoutDesktopGlyphLine(const QString &text, const QFont &font);

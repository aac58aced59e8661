#include "desktop/widgets/desktop_glyph_line.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

namespace {
namespace desktop_glyph_line {

// Characters that shaping places one glyph each, left to right, at the glyph's own advance (kerning aside).
// A whitelist: the Latin letters, digits and signs, general punctuation without the invisible format
// characters (joiners, direction marks, embeddings), currency signs, Chinese punctuation, ideographs and the
// full-width forms; never a combining mark.
bool simpleCharacter(char16_t c)
{
    const bool listed = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F && c != 0xAD)
        || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20BF)
        || (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    return listed && !QChar::isMark(c);
}

struct Glyph {
    quint32 index = 0;  // 0: the family has no glyph for the character
    qreal advance = 0;
};

// One font's first family, its line metrics as a shaped line has them, and the glyphs asked for so far.
struct FontGlyphs {
    QRawFont raw;
    bool measured = false;
    qreal ascent = 0;
    qreal height = 0;
    QHash<char16_t, Glyph> glyphs;
};

// Painting only (the GUI thread). Bounded by the fonts the tables use; emptied when the application's fonts
// change, since the same font may then resolve to another family.
QHash<QFont, FontGlyphs> &fontCache()
{
    static QHash<QFont, FontGlyphs> cache;
    static const bool watching = [] {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { fontCache().clear(); });
        return true;
    }();
    Q_UNUSED(watching);
    return cache;
}

constexpr qsizetype kFontLimit = 32;

FontGlyphs &glyphsOf(const QFont &font)
{
    QHash<QFont, FontGlyphs> &cache = fontCache();
    if (const auto found = cache.find(font); found != cache.end())
        return *found;
    if (cache.size() >= kFontLimit)
        cache.clear();
    FontGlyphs entry;
    entry.raw = QRawFont::fromFont(font);
    return *cache.insert(font, std::move(entry));
}

// The baseline and height of a line shaped in the font, taken from Qt's own layout of `sample` (a character
// the first family has) as QStaticText lays a line out, so that a line laid out here sits exactly where its
// shaped form would.
void measure(FontGlyphs &glyphs, const QFont &font, const QString &sample)
{
    QTextLayout layout(sample, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    glyphs.ascent = !runs.isEmpty() && !runs.first().positions().isEmpty() ? runs.first().positions().first().y()
                                                                            : line.ascent();
    glyphs.height = layout.boundingRect().height();
    glyphs.measured = true;
}

const Glyph &glyphOf(FontGlyphs &font, char16_t c)
{
    if (const auto found = font.glyphs.constFind(c); found != font.glyphs.cend())
        return *found;
    Glyph glyph;
    const QChar character(c);
    int count = 1;
    if (font.raw.isValid() && font.raw.glyphIndexesForChars(&character, 1, &glyph.index, &count) && count == 1
        && glyph.index != 0) {
        QPointF advance;
        if (font.raw.advancesForGlyphIndexes(&glyph.index, &advance, 1))
            glyph.advance = advance.x();
        else
            glyph.index = 0;
    } else {
        glyph.index = 0;
    }
    return *font.glyphs.insert(c, glyph);
}

} // namespace desktop_glyph_line
} // namespace

std::optional<DesktopGlyphLine> layoutDesktopGlyphLine(const QString &text, const QFont &font)
{
    namespace here = desktop_glyph_line;
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (!here::simpleCharacter(c.unicode()))
            return std::nullopt;
    // Letter and word spacing, capitals and stretching change what shaping does with the glyphs.
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase
        || (font.stretch() != QFont::AnyStretch && font.stretch() != QFont::Unstretched))
        return std::nullopt;
    here::FontGlyphs &glyphs = here::glyphsOf(font);
    if (!glyphs.measured) {
        if (here::glyphOf(glyphs, text.front().unicode()).index == 0)
            return std::nullopt;
        here::measure(glyphs, font, text.left(1));
    }
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    for (const QChar c : text) {
        const here::Glyph &glyph = here::glyphOf(glyphs, c.unicode());
        if (glyph.index == 0)
            return std::nullopt;
        indexes.append(glyph.index);
        positions.append(QPointF(x, glyphs.ascent));
        x += glyph.advance;
    }
    DesktopGlyphLine line;
    line.glyphs.setRawFont(glyphs.raw);
    line.glyphs.setGlyphIndexes(indexes);
    line.glyphs.setPositions(positions);
    line.width = x;
    line.height = glyphs.height;
    return line;
}

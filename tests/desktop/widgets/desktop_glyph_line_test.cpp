#include "desktop/widgets/desktop_glyph_line.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <gtest/gtest.h>

namespace {
namespace desktop_glyph_line_test {

// A table cell's font as the client sets it: the Chinese family first, 13 px.
QFont cellFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), font.family()});
    font.setPixelSize(13);
    return font;
}

QStaticText shaped(const QString &text, const QFont &font)
{
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.prepare(QTransform(), font);
    return line;
}

// As the table's delegate draws: the cell's font and colour set (a static text follows the painter's font).
template<typename Draw>
QImage drawn(const QFont &font, Draw draw)
{
    QImage image(320, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x1F2937));
    draw(painter);
    return image;
}

} // namespace desktop_glyph_line_test
} // namespace

// A line laid out from the font's glyphs looks as its shaped form: the same pixels where no pair is kerned,
// and the same height and baseline with the width within a pixel where one is.
TEST(DesktopGlyphLine, DrawsWhereTheShapedLineDraws)
{
    namespace here = desktop_glyph_line_test;
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK SC")))
        GTEST_SKIP() << "the client's Chinese family is not installed";
    const QFont font = here::cellFont();
    const struct {
        const char *text;
        bool samePixels;
    } cases[] = {
        {"二手", true},
        {"¥5,299.00", true},
        {"2024-05-01 12:30", true},
        {"库存 12 台（含维修）", true},
        {"华为 Mate 60 Pro 12+512G 雅丹黑", false},
        {"AV To Ty WA…", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<DesktopGlyphLine> line = layoutDesktopGlyphLine(text, font);
        ASSERT_TRUE(line.has_value()) << c.text;
        const QStaticText reference = here::shaped(text, font);
        EXPECT_EQ(line->height, reference.size().height()) << c.text;
        EXPECT_NEAR(line->width, reference.size().width(), 1.0) << c.text;
        const QImage ours = here::drawn(font, [&](QPainter &p) { p.drawGlyphRun(QPointF(4, 2), line->glyphs); });
        const QImage theirs = here::drawn(font, [&](QPainter &p) { p.drawStaticText(QPointF(4, 2), reference); });
        EXPECT_NE(ours, here::drawn(font, [](QPainter &) {})) << c.text;
        if (c.samePixels) {
            EXPECT_EQ(ours, theirs) << c.text;
        }
        // Whatever kerning moves, no ink leaves the shaped line's rows.
        for (int y = 0; y < ours.height(); ++y) {
            bool inkOurs = false, inkTheirs = false;
            for (int x = 0; x < ours.width(); ++x) {
                inkOurs = inkOurs || ours.pixel(x, y) != qRgb(255, 255, 255);
                inkTheirs = inkTheirs || theirs.pixel(x, y) != qRgb(255, 255, 255);
            }
            EXPECT_EQ(inkOurs, inkTheirs) << c.text << " row " << y;
        }
    }
}

// Text that shaping would change, or that the first family cannot show, is left to shaping.
TEST(DesktopGlyphLine, LeavesWhatNeedsShaping)
{
    const QFont font = desktop_glyph_line_test::cellFont();
    const char16_t *texts[] = {
        u"",
        u"e\u0301",              // a combining mark
        u"\u0645\u0631\u062D\u0628\u0627", // right to left, joined
        u"a\u200Db",             // a joiner
        u"a\u200Fb",             // a direction mark
        u"soft\u00ADhyphen",     // shown only at a break
        u"\U0001F600",           // outside the basic plane
        u"\u0E01\u0E32",         // Thai
        u"tab\there",
    };
    for (const char16_t *text : texts)
        EXPECT_FALSE(layoutDesktopGlyphLine(QString::fromUtf16(text), font).has_value())
            << QString::fromUtf16(text).toStdString();

    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    EXPECT_FALSE(layoutDesktopGlyphLine(QStringLiteral("二手"), spaced).has_value());
}

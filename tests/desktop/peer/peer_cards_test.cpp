// The wall card keeps shaped texts and drawn shapes between paints: what it draws must still follow the card's
// width, its item and its look, and the plain parts it fills must match the shapes around them.
#include "desktop/peer/peer_card_grid.h"
#include "desktop/peer/peer_cards.h"
#include "support/widget_fixture.h"

#include <QImage>
#include <QPainter>

namespace {
namespace peer_cards_test {

// Paints wall cards into off-screen images and judges them by their pixels; the fixture adds
// nothing to its base. One helper builds an item that differs only in its name, another paints it
// on a transparent image, and two more look at columns or rows of the result. Because shaped texts
// outlive a paint, the order of paints inside a test is part of what it checks.
class PeerCardsTest : public WidgetFixture
{
};

json::object wallItem(const QString &name)
{
    json::object item;
    item["name"] = toJsonString(name);
    item["shopName"] = "城南数码";
    item["shopCity"] = "西安";
    item["retailPrice"] = "5599";
    item["wholesalePrice"] = "5200";
    item["canViewPeerPrice"] = true;
    item["publishTime"] = "01-20 10:12";
    item["formattedSpecs"] = json::array{"256G", "暗紫色"};
    item["imageUrls"] = json::array{"a.png", "b.png"};
    return item;
}

QImage paintCard(const json::object &item, const QSize &image, const QRect &card, bool selected = false)
{
    QImage out(image, QImage::Format_ARGB32_Premultiplied);
    // Pixels the card does not touch keep alpha 0, which the blank-area and corner checks rely on.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    PeerCardPaintState state;
    state.selected = selected;
    peer_cards::paintWallCard(painter, card, item, state);
    return out;
}

// Looks at each row from column left to the right edge. Alpha alone decides, so even a faint
// antialiased pixel counts as painted.
bool blankFrom(const QImage &image, int left)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

QImage rows(const QImage &image, int top, int height)
{
    return image.copy(0, top, image.width(), height);
}

TEST_F(PeerCardsTest, ANarrowCardElidesItsTextsAfterAWideCardShapedThem)
{
    const json::object item = wallItem(QStringLiteral("Apple iPhone 15 Pro Max 1TB 原色钛金属 国行 全网通 双卡双待"));
    paintCard(item, QSize(400, 600), QRect(0, 0, 380, 560)); // shapes the texts at the wide card's widths
    // The card is 160 wide in an image of 400, so a text still laid out for the 380-pixel card
    // could show in columns 160 to 399.
    const QImage narrow = paintCard(item, QSize(400, 600), QRect(0, 0, 160, 560));
    // Without this check a card that painted nothing would pass the next one.
    EXPECT_FALSE(blankFrom(narrow, 0));
    EXPECT_TRUE(blankFrom(narrow, 160));
}

TEST_F(PeerCardsTest, EachItemShowsItsOwnTextsAndTheSelectionShows)
{
    const QRect card(0, 0, 240, 440);
    const QImage first = paintCard(wallItem(QStringLiteral("iPhone 14 Pro")), QSize(240, 440), card);
    const QImage second = paintCard(wallItem(QStringLiteral("Mate 60 Pro")), QSize(240, 440), card);
    // The first name is painted again after another one, so a text kept for the wrong item would
    // show up as a difference.
    const QImage again = paintCard(wallItem(QStringLiteral("iPhone 14 Pro")), QSize(240, 440), card);
    // bottom() is the last pixel row inside the shop row, so adding 3 leaves two rows free and
    // starts the strip on the third.
    const int nameTop = peer_cards::wallShopRow(card.size()).bottom() + 3;
    EXPECT_NE(rows(first, nameTop, 19), rows(second, nameTop, 19));
    EXPECT_EQ(first, again);

    const QImage selected = paintCard(wallItem(QStringLiteral("iPhone 14 Pro")), QSize(240, 440), card, true);
    // The selection must change the top edge at the card's middle but leave the pixel at height
    // 200 as it was.
    EXPECT_NE(selected.pixel(120, 1), first.pixel(120, 1));
    EXPECT_EQ(selected.pixel(120, 200), first.pixel(120, 200));
}

TEST_F(PeerCardsTest, ATallCardIsFilledGreyAndWhiteThroughoutWithRoundedCorners)
{
    // Taller than the bands the plain parts are filled in.
    const QRect card(0, 0, 300, 560);
    const QImage image = paintCard(wallItem(QStringLiteral("iPhone 14 Pro")), card.size(), card);
    // For this card 560 - 112 - 1 = 447, the picture's last row. The grey samples therefore run
    // from y = 20 to 412 in steps of 7, and the white ones are taken at y = 449.
    const int pictureBottom = card.height() - 112 - 1;
    for (int y = 20; y < pictureBottom - 30; y += 7) // above the picture count
        for (int x : {20, 150, 279})
            if (!QRect(125, 200, 50, 50).contains(x, y)) { // the phone icon in the middle
                ASSERT_EQ(image.pixel(x, y), qRgb(0xF1, 0xF3, 0xF6)) << x << "," << y;
            }
    for (int x : {20, 150, 279})
        EXPECT_EQ(image.pixel(x, pictureBottom + 2), qRgb(255, 255, 255)) << x;
    for (int x : {1, card.width() - 2}) { // the border, down the whole side
        const QRgb border = image.pixel(x, card.height() / 2);
        EXPECT_NE(border, qRgb(255, 255, 255)) << x;
        EXPECT_GT(qAlpha(border), 0) << x;
    }
    // Plain parts filled as rectangles right up to the card's edge would colour these outermost
    // corner pixels.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(card.width() - 1, card.height() - 1)), 0);
}

TEST_F(PeerCardsTest, BlankPictureEntriesAreNeitherShownNorCounted)
{
    // The first entry that is not blank wins and is trimmed. U+3000, the ideographic space, counts
    // as blank, and the number 7 is read as text.
    const std::pair<json::array, const char *> pictures[] = {
        {json::array{" ", "\u3000", " b.png "}, "b.png"},
        {json::array{"\t", 7}, "7"},
        {json::array{}, ""},
    };
    for (const auto &[list, expected] : pictures) {
        json::object item;
        item["imageUrls"] = list;
        EXPECT_EQ(peer_cards::wallPicture(item), QString::fromUtf8(expected)) << expected;
    }

    const QRect card(0, 0, 240, 440);
    const auto withPictures = [&](json::array list) {
        json::object item = wallItem(QStringLiteral("iPhone 14 Pro"));
        item["imageUrls"] = std::move(list);
        return paintCard(item, card.size(), card);
    };
    const QImage one = withPictures(json::array{"a.png"});
    EXPECT_EQ(withPictures(json::array{" ", "\u3000 ", "a.png", ""}), one); // no count badge
    // The two-picture card must differ from the single one; otherwise the equality above would
    // hold even if no badge were ever drawn.
    EXPECT_NE(withPictures(json::array{"a.png", "b.png"}), one);
}

} // namespace peer_cards_test
} // namespace

/*
 * Paints the cards of the shop view and of the peer wall, each from one item map and the paint
 * state the grid hands over. Both painters work from back to front: the card surface, the picture
 * part with its pills, then the text lines, with prices placed from the bottom edge up. Text goes
 * through tables of shaped lines, while surfaces, pictures, pills and avatars go through two
 * pixmap caches. These tables and caches are function statics shared by all cards and have no
 * lock, so the painting belongs on one thread.
 */
#include "desktop/peer/peer_cards.h"

#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "features/shop/data/peer_wall_records.h"
#include "features/shop/data/shop_product_records.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStaticText>

#include <functional>
#include <memory>

namespace {
namespace peer_cards_paint {

// A grid repaints every visible card on each scroll step, hover and arriving picture, and most of that cost is
// text shaping and antialiased rounded shapes that look the same on many cards (one shop's name, the same
// prices, the empty picture box). So texts are shaped once per text, font and width, and the shapes are drawn
// once per look into pixmaps that are then copied. The caches are bounded and keyed by everything the drawing
// reads.
struct TextKey {
    QString text;
    QFont font;
    int width = 0; // -1: the natural advance
    bool operator==(const TextKey &) const = default;
};

// The cards use one family: the size and weight spread the fonts well enough, and are cheap to hash.
size_t fontHash(const QFont &font)
{
    // 13 px bold (700) gives 13700. Fonts that collide here are still told apart, because key
    // equality compares the whole QFont.
    return size_t(font.pixelSize()) * 1000 + size_t(font.weight());
}

size_t qHash(const TextKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, fontHash(key.font), key.width);
}

// Entries per text table. A full table is emptied as a whole, since QHash keeps no order of use to
// evict by.
constexpr qsizetype kTextLimit = 4000;

// Tabs, line breaks and other control characters keep QPainter::drawText's own handling.
bool shapeable(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// The text elided to `width` as QFontMetrics::elidedText does, shaped once.
const QStaticText &shapedText(const QString &text, const QFont &font, int width)
{
    // The reference returned points into this table, and a later call may clear or rehash it, so
    // use it before asking for another text.
    static QHash<TextKey, QStaticText> shaped;
    TextKey key{text, font, width};
    const auto found = shaped.constFind(key);
    if (found != shaped.cend())
        return *found;
    // Cleared before the insert, so that the entry about to be returned survives.
    if (shaped.size() >= kTextLimit)
        shaped.clear();
    QStaticText line;
    line.setTextFormat(Qt::PlainText);
    // Elision depends on the width, which is why the width is part of the key: one name on two
    // tile sizes makes two entries.
    line.setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    line.prepare(QTransform(), font);
    return *shaped.insert(std::move(key), std::move(line));
}

int advanceOf(const QString &text, const QFont &font)
{
    static QHash<TextKey, int> advances;
    TextKey key{text, font, -1};
    const auto found = advances.constFind(key);
    if (found != advances.cend())
        return *found;
    if (advances.size() >= kTextLimit)
        advances.clear();
    // Measures the full text without elision; callers add their own padding to the result.
    return *advances.insert(std::move(key), QFontMetrics(font).horizontalAdvance(text));
}

qreal pixelRatioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// What decides a cached pixmap: the caller's look, the font and number it draws with, its size and pixel ratio.
struct PixmapKey {
    // Names the kind of drawing. Two drawings that differ in anything the other fields do not hold
    // need different looks, or one would be shown for the other.
    QString look;
    QString text;
    QFont font;
    // The image's cacheKey for pictures and avatars, and 0 where no image is involved.
    qint64 number = 0;
    int radius = 0;
    // Callers leave size and ratio unset; cachedPixmap fills them in before the lookup.
    QSize size;
    qreal ratio = 1;
    bool operator==(const PixmapKey &) const = default;
};

size_t qHash(const PixmapKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.look, key.text, fontHash(key.font), key.number, key.radius, key.size.width(), key.size.height(), key.ratio);
}

using PixmapCache = QCache<PixmapKey, QPixmap>;

// Shapes drawn once per key and then copied. Cost in KiB.
PixmapCache &shapeCache()
{
    static PixmapCache cache(16 * 1024);
    return cache;
}

// Pictures cropped and framed at card size: a page of cards must fit. Cost in KiB.
PixmapCache &pictureCache()
{
    // A 218 x 290 picture at ratio 1 costs 246 KiB, so about 199 fit; at ratio 2 it costs 987 KiB
    // and about 49 fit.
    static PixmapCache cache(48 * 1024);
    return cache;
}

// The pixmap of `key` at the painter's pixel ratio, drawn by `draw` into a transparent `size` box when missing.
QPixmap cachedPixmap(const QPainter &painter, PixmapCache &cache, PixmapKey key, const QSize &size,
                     const std::function<void(QPainter &)> &draw)
{
    const qreal ratio = pixelRatioOf(painter);
    key.size = size;
    key.ratio = ratio;
    // A hit returns a copy that shares its pixels, so a later eviction does not affect the caller.
    // `draw` does not run on a hit, so whatever it reads has to be in the key.
    if (const QPixmap *found = cache.object(key))
        return *found;
    // The buffer is in device pixels, and the ratio set on it lets `draw` work in the same logical
    // coordinates as the card.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and parts such as the area outside rounded corners
    // are not drawn over.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is copied into the cache.
        QPainter local(&pixmap);
        local.setRenderHints(painter.renderHints());
        local.setFont(painter.font());
        local.setLayoutDirection(painter.layoutDirection());
        draw(local);
    }
    // Four bytes per pixel, in KiB; the minimum of 1 keeps tiny pixmaps from counting as free.
    const int cost = std::max(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
    // QCache deletes an object at once when its cost exceeds the whole limit, so the local pixmap
    // is returned instead of the inserted one.
    cache.insert(key, new QPixmap(pixmap), cost);
    return pixmap;
}

// The raster engine hands a fill or copy of 96 rows or more to worker threads, which costs a card far more than
// it saves: large parts go in bands of fewer rows.
constexpr int kBandRows = 64;

// Copies the part `part` (in the pixmap's own coordinates) of `pixmap` to `at` + its offset.
void drawPart(QPainter &painter, const QPoint &at, const QPixmap &pixmap, const QRect &part)
{
    const qreal ratio = pixmap.devicePixelRatio();
    // Rows here are logical: at ratio 2 a band has 32 of them, which are 64 device rows. A part of
    // 150 rows at ratio 1 goes out as 64, 64 and 22.
    const int bandRows = std::max(1, int(kBandRows / ratio));
    for (int top = part.top(); top <= part.bottom(); top += bandRows) {
        const QRect band(part.left(), top, part.width(), std::min(bandRows, part.bottom() + 1 - top));
        // drawPixmap takes its source rectangle in the pixmap's device pixels, while the target
        // stays logical.
        const QRectF source(band.left() * ratio, band.top() * ratio, band.width() * ratio, band.height() * ratio);
        painter.drawPixmap(QRectF(band.translated(at)), pixmap, source);
    }
}

void fillPart(QPainter &painter, const QRect &box, const QColor &color)
{
    // The same banding for plain fills, by the target's ratio. A box without rows draws nothing,
    // as its bottom lies above its top.
    const int bandRows = std::max(1, int(kBandRows / pixelRatioOf(painter)));
    for (int top = box.top(); top <= box.bottom(); top += bandRows)
        painter.fillRect(QRect(box.left(), top, box.width(), std::min(bandRows, box.bottom() + 1 - top)), color);
}

void drawCached(QPainter &painter, const QPoint &at, PixmapCache &cache, const PixmapKey &key,
                const QSize &size, const std::function<void(QPainter &)> &draw)
{
    // An empty size would give a null pixmap, which a painter cannot open.
    if (size.isEmpty())
        return;
    const QPixmap pixmap = cachedPixmap(painter, cache, key, size, draw);
    drawPart(painter, at, pixmap, QRect(QPoint(0, 0), size));
}

QString literal(const PeerCardPaintState &state, const QString &chinese)
{
    // Without a text context the Chinese caption is drawn as it stands.
    return state.textContext ? AppScope::literal(state.textContext, chinese) : chinese;
}
// A caption with a value, from its row `sentence.<key>` in the language of the card.
QString said(const PeerCardPaintState &state, const QString &key, const QString &chinese, const I18nParams &params)
{
    return AppScope::t(state.textContext, QStringLiteral("sentence.") + key, chinese, params);
}
QFont fontOf(const QPainter &painter, qreal pixelSize, int weight)
{
    // Starts from the painter's font, so the family carries over. Sizes round to whole pixels
    // (12.5 becomes 13), and the minimum of 1 is there because setPixelSize needs a positive
    // number. Code that measures a text before drawing it builds its font here too, so both widths
    // agree.
    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

void drawText(QPainter &painter, const QRect &box, const QString &text, qreal pixelSize, int weight, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    const QFont font = fontOf(painter, pixelSize, weight);
    painter.setFont(font);
    painter.setPen(color);
    // These cases are drawn without the cache: right-to-left layout and control characters need
    // QPainter's own text layout, and a box without width has nothing worth storing.
    if (painter.layoutDirection() == Qt::RightToLeft || box.width() <= 0 || !shapeable(text)) {
        painter.drawText(box, int(alignment), painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
        return;
    }
    if (text.isEmpty())
        return;
    const QStaticText &shaped = shapedText(text, font, box.width());
    const QSizeF size = shaped.size();
    // drawStaticText takes only a point, so the alignment is worked out here. A 40 wide text in a
    // 100 wide box starts at 60 when right aligned and at 30 when centred; with no such flag it
    // starts at the left.
    qreal x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.left() + box.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - size.width()) / 2;
    // The same for the height: a 16 high line centred in a 20 high box starts 2 rows down.
    qreal y = box.top();
    if (alignment & Qt::AlignBottom)
        y = box.top() + box.height() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = box.top() + (box.height() - size.height()) / 2;
    painter.drawStaticText(QPointF(x, y), shaped);
}

// The picture cropped to fill `box`, clipped to `clip`.
void drawCover(QPainter &painter, const QRect &box, const QImage &picture)
{
    const QSizeF source = picture.size();
    // The larger scale wins, so the picture covers the box and the excess is cut evenly from both
    // sides. A 400 x 400 picture in a 150 x 200 box has scale 0.5 and shows 300 x 400 of itself,
    // starting at x 50. The picture must not be null, as its size is a divisor.
    const qreal scale = qMax(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    painter.drawImage(QRectF(box), picture, from);
}

void drawPill(QPainter &painter, const QPoint &anchor, bool right, bool bottom, const QString &text)
{
    const QFont font = fontOf(painter, 11, QFont::DemiBold);
    // Six pixels of padding on each side of the text.
    const int width = advanceOf(text, font) + 12;
    const int height = 20;
    // `right` and `bottom` say which corner of the pill sits on the anchor, so the pill grows
    // inwards from any picture corner.
    const QRect box(right ? anchor.x() - width : anchor.x(), bottom ? anchor.y() - height : anchor.y(), width, height);
    const PixmapKey key{QStringLiteral("pill"), text, font};
    drawCached(painter, box.topLeft(), shapeCache(), key, box.size(), [&](QPainter &local) {
        const QRect inside(QPoint(0, 0), box.size());
        local.setFont(font);
        local.setPen(Qt::NoPen);
        local.setBrush(QColor(0, 0, 0, 140));
        local.drawRoundedRect(inside, 10, 10);
        local.setPen(Qt::white);
        local.drawText(inside, Qt::AlignCenter, text);
    });
}

// The picture (or, while it loads or when there is none, a grey box with a phone) with the top corners
// rounded, drawn once per picture, size and radius.
void drawPicturePart(QPainter &painter, const QRect &box, const QImage &picture, int radius)
{
    if (box.isEmpty())
        return;
    const QColor grey(0xF1, 0xF3, 0xF6);
    const QRect inside(QPoint(0, 0), box.size());
    // The icon is 36 pixels or a third of the box height, whichever is smaller: a 90 high box gets
    // 30.
    const int side = qMin(36, inside.height() / 3);
    const QRect iconBox(inside.center() - QPoint(side / 2, side / 2), QSize(side, side));
    // cacheKey identifies the image's contents, so a newly loaded image does not find an older
    // one's pixmap. All grey boxes of one size and radius share number 0.
    const PixmapKey key{QStringLiteral("picture"), QString(), QFont(), picture.isNull() ? 0 : picture.cacheKey(), radius};
    const QPixmap pixmap = cachedPixmap(painter, pictureCache(), key, box.size(), [&](QPainter &local) {
        QPainterPath clip;
        // The rounded shape reaches `radius` below the box and is then cut to the box, which
        // leaves its lower corners outside: only the top ones come out round. The intersect must
        // come second, because setClipPath replaces the clip.
        clip.addRoundedRect(QRectF(inside.adjusted(0, 0, 0, radius)), radius, radius);
        local.setClipPath(clip);
        local.setClipRect(inside, Qt::IntersectClip);
        if (!picture.isNull()) {
            // On the card's white, so that the part is opaque inside its corners.
            local.fillRect(inside, Qt::white);
            drawCover(local, inside, picture);
            return;
        }
        local.fillRect(inside, grey);
        const QImage icon = appIconImage(QStringLiteral("phone"), side, QColor(0x9C, 0xA3, 0xAF), pixelRatioOf(local));
        if (!icon.isNull())
            local.drawImage(iconBox, icon);
    });
    // A picture has no plain area to fill, so all of it is copied.
    if (!picture.isNull()) {
        drawPart(painter, box.topLeft(), pixmap, inside);
        return;
    }
    // The grey box is plain below its rounded corners: filled, with the icon copied on top.
    const int cornerRows = std::min(inside.height(), radius + 1);
    // With radius 10 the top 11 rows are copied, corners included, and the rest is filled
    // directly.
    drawPart(painter, box.topLeft(), pixmap, QRect(0, 0, inside.width(), cornerRows));
    if (inside.height() > cornerRows)
        fillPart(painter, QRect(box.left(), box.top() + cornerRows, box.width(), box.height() - cornerRows), grey);
    // Only the part of the icon below the corner rows; in a very low box the rows above already
    // brought the rest.
    const QRect iconPart = iconBox.intersected(inside.adjusted(0, cornerRows, 0, 0));
    if (!iconPart.isEmpty())
        drawPart(painter, box.topLeft(), pixmap, iconPart);
}

// A rounded card surface (and, when selected, its glow), drawn once per size and look. Its middle is plain white
// and is filled from `middleFrom` down (the picture part covers what lies above); the corners and edges are
// copied.
void drawSurface(QPainter &painter, const QRect &card, int middleFrom, const QString &look,
                 const std::function<void(QPainter &, const QRect &)> &draw)
{
    if (card.isEmpty())
        return;
    // The key holds only the look, size and ratio, so `draw` may depend on nothing else that
    // varies between cards.
    const QPixmap pixmap = cachedPixmap(painter, shapeCache(), PixmapKey{look}, card.size(),
                                        [&](QPainter &local) { draw(local, QRect(QPoint(0, 0), card.size())); });
    constexpr int edge = 18; // beyond the corner radius, the border and the glow
    const QRect whole(QPoint(0, 0), card.size());
    // At 36 pixels or less in either direction the edge strips would meet or overlap, so the card
    // is copied in one piece.
    if (whole.width() <= 2 * edge || whole.height() <= 2 * edge) {
        drawPart(painter, card.topLeft(), pixmap, whole);
        return;
    }
    const int middleWidth = whole.width() - 2 * edge;
    const int middleHeight = whole.height() - 2 * edge;
    // The top and bottom strips span the full width, so the side strips run only between them and
    // no corner is blended twice.
    drawPart(painter, card.topLeft(), pixmap, QRect(0, 0, whole.width(), edge));
    drawPart(painter, card.topLeft(), pixmap, QRect(0, whole.height() - edge, whole.width(), edge));
    drawPart(painter, card.topLeft(), pixmap, QRect(0, edge, edge, middleHeight));
    drawPart(painter, card.topLeft(), pixmap, QRect(whole.width() - edge, edge, edge, middleHeight));
    // middleFrom is in the painter's coordinates, not relative to the card. For a card at top 100,
    // 392 high, with middleFrom 390, the fill covers rows 390 to 473 and the bottom strip starts
    // at 474.
    const int middleTop = std::max(card.top() + edge, middleFrom);
    const int middleBottom = card.top() + edge + middleHeight - 1;
    if (middleTop <= middleBottom)
        fillPart(painter, QRect(card.left() + edge, middleTop, middleWidth, middleBottom - middleTop + 1), Qt::white);
}

// Whether a value reads as a text that is not empty once trimmed. A stored ASCII text is judged on its bytes,
// without building the text, as cards read their picture lists on every paint.
bool hasText(const json::value &value)
{
    if (const json::string *stored = value.if_string()) {
        bool other = false;
        for (const char c : *stored) {
            const auto byte = static_cast<unsigned char>(c);
            // Trimming also removes blanks outside ASCII, such as the ideographic space, so a byte
            // from 0x80 on leaves the verdict to the full conversion below.
            if (byte >= 0x80) {
                other = true;
                break;
            }
            // Space and the range from tab to carriage return are the ASCII blanks that trimming
            // removes; any other ASCII byte settles the answer.
            if (byte != ' ' && (byte < '\t' || byte > '\r'))
                return true;
        }
        // Nothing but ASCII blanks, or an empty string.
        if (!other)
            return false;
    }
    return !valueText(value).trimmed().isEmpty();
}

// How many of the first `limit` entries of the list under `key` read as texts (as textsOf counts them).
qsizetype textCount(const json::object &item, std::string_view key, qsizetype limit)
{
    // Blank entries do not use up the limit: two blanks followed by seven texts count as 6 with a
    // limit of 6. A missing list counts as 0.
    qsizetype count = 0;
    if (const json::array *list = memberArray(item, key))
        for (const json::value &value : *list)
            if (count < limit && hasText(value))
                ++count;
    return count;
}

QStringList textsOf(const json::object &item, std::string_view key, int limit)
{
    // Texts come back trimmed and in list order, with blanks skipped before the limit is applied.
    QStringList texts;
    if (const json::array *list = memberArray(item, key))
        for (const json::value &value : *list)
            if (const QString text = valueText(value).trimmed(); !text.isEmpty() && texts.size() < limit)
                texts << text;
    return texts;
}

} // namespace peer_cards_paint
} // namespace

namespace peer_cards {

QString shopPicture(const json::object &item)
{
    const json::value *images = member(item, "images");
    // `images` decides when it is present and not null; otherwise `image` is searched. If that
    // finds nothing, the plain value of `image` is the last resort.
    const QStringList found = shop_records::extractImages(images && !images->is_null() ? images : member(item, "image"));
    return found.isEmpty() ? shop_records::https(shop_records::first(item, {"image"})) : found.first();
}

void paintShopCard(QPainter &painter, const QRect &card, const json::object &item, const PeerCardPaintState &state,
                   bool showPeerPrice)
{
    using namespace peer_cards_paint;
    // Has to match the text height in the grid's layout, whose default is also 102, or the picture
    // part is no longer 3:4.
    constexpr int textHeight = 102;
    // One pixel in from the card, so the picture leaves the border visible at the top and sides.
    const QRect pictureBox(card.left() + 1, card.top() + 1, card.width() - 2, card.height() - textHeight - 1);
    drawSurface(painter, card, pictureBox.bottom() + 1, QStringLiteral("shop surface"), [](QPainter &local, const QRect &box) {
        // The half pixel inset puts the one pixel pen on pixel centres, which keeps the straight
        // edges sharp.
        local.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
        local.setBrush(Qt::white);
        local.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    });
    const json::value *images = member(item, "images");
    const QStringList pictures = shop_records::extractImages(images && !images->is_null() ? images : member(item, "image"));
    // Judged by the item's reference and not by the loaded image, so the pills already show over
    // the grey box while the picture loads.
    const bool hasPicture = !shopPicture(item).isEmpty();
    drawPicturePart(painter, pictureBox, state.picture, 10);
    if (hasPicture) {
        if (pictures.size() > 1)
            drawPill(painter, pictureBox.bottomRight() - QPoint(6, 6), true, true,
                     QStringLiteral("%1 %2").arg(pictures.size()).arg(literal(state, QStringLiteral("图"))));
        // A quantity of zero or below gets no badge.
        const qint64 quantity = shop_records::toInt(member(item, "quantity"));
        if (quantity > 0)
            drawPill(painter, pictureBox.topLeft() + QPoint(6, 6), false, false, QStringLiteral("x%1").arg(quantity));
    }
    const QRect text(card.left() + 10, card.bottom() - textHeight + 8, card.width() - 20, textHeight - 16);
    QString name = shop_records::first(item, {"name", "model"});
    if (name.isEmpty())
        name = QStringLiteral("--");
    drawText(painter, QRect(text.left(), text.top(), text.width(), 20), name, 13, QFont::Bold, QColor(0x11, 0x18, 0x27));
    const QStringList specs = textsOf(item, "formattedSpecs", 3);
    if (!specs.isEmpty())
        drawText(painter, QRect(text.left(), text.top() + 22, text.width(), 18), specs.join(QStringLiteral(" · ")), 11,
                 QFont::Normal, QColor(0x6B, 0x72, 0x80));
    const QString retail = shop_records::money(member(item, "retail"));
    // Without permission the value is not even read, and an empty text leaves its line out below.
    const QString transfer = showPeerPrice ? shop_records::money(member(item, "transfer")) : QString();
    // Prices stack upwards from here. The peer price takes 17 rows and 2 of spacing, so the retail
    // price moves up by 19 when there is one and sits at the bottom when there is none.
    int bottom = text.bottom();
    if (!transfer.isEmpty()) {
        drawText(painter, QRect(text.left(), bottom - 17, text.width(), 17),
                 said(state, QStringLiteral("peerPrice"), QStringLiteral("同行 {price}"), {{QStringLiteral("price"), transfer}}),
                 12, QFont::DemiBold,
                 QColor(0x25, 0x63, 0xEB));
        bottom -= 19;
    }
    if (!retail.isEmpty())
        drawText(painter, QRect(text.left(), bottom - 21, text.width(), 21), retail, 15, QFont::Bold, QColor(0xDC, 0x26, 0x26));
}

QString wallPicture(const json::object &item)
{
    // Leading blank entries are passed over, so the picture is the first usable reference and not
    // simply the first entry.
    if (const json::array *list = memberArray(item, "imageUrls"))
        for (const json::value &value : *list)
            if (peer_cards_paint::hasText(value))
                return valueText(value).trimmed();
    return {};
}

QRect wallShopRow(const QSize &cardSize)
{
    constexpr int textHeight = 112;
    // Relative to the card's top left corner, the same origin as the point in the grid's
    // cardClicked. A card of 218 x 402 gives x 8, y 296, width 202 and height 22.
    return QRect(8, cardSize.height() - textHeight + 6, cardSize.width() - 16, 22);
}

void paintInitialAvatar(QPainter &painter, const QRectF &circle, const QString &name, const QColor &fill,
                        const QColor &textColor, qreal textRatio)
{
    // Pen, brush and font stay changed afterwards; a caller that still needs its own must save
    // them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    const QString trimmed = name.trimmed();
    // Stands in when the name is empty or blank.
    QString initial = QStringLiteral("店");
    // A character outside the basic plane takes two UTF-16 units; cutting after one would leave
    // half a character.
    if (!trimmed.isEmpty())
        initial = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? trimmed.left(2) : trimmed.left(1);
    // The size follows the circle: 18 high with ratio 0.38 gives 6.84, rounded to 7 pixels.
    painter.setFont(peer_cards_paint::fontOf(painter, circle.height() * textRatio, QFont::Black));
    painter.setPen(textColor);
    painter.drawText(circle, Qt::AlignCenter, initial);
}

void paintWallCard(QPainter &painter, const QRect &card, const json::object &item, const PeerCardPaintState &state)
{
    using namespace peer_cards_paint;
    // The same height as in wallShopRow, which places the shop row just below the picture; change
    // both together, along with the text height the grid is given.
    constexpr int textHeight = 112;
    const bool selected = state.selected;
    const QRect pictureBox(card.left() + 2, card.top() + 2, card.width() - 4, card.height() - textHeight - 2);
    // Selected and plain cards need separate looks, as the key has no other field that tells them
    // apart.
    drawSurface(painter, card, pictureBox.bottom() + 1, selected ? QStringLiteral("wall surface selected") : QStringLiteral("wall surface"),
                [selected](QPainter &local, const QRect &box) {
                    const QRectF surface = QRectF(box).adjusted(1, 1, -1, -1);
                    if (selected) {
                        // The wide, translucent glow comes first, so the white surface and the
                        // thin border then cover its inner part.
                        local.setPen(QPen(QColor(245, 158, 11, 60), 4));
                        local.setBrush(Qt::NoBrush);
                        local.drawRoundedRect(surface.adjusted(-1, -1, 1, 1), 15, 15);
                    }
                    local.setPen(selected ? QPen(QColor(0xF5, 0x9E, 0x0B), 1.6) : QPen(QColor(0xE5, 0xE7, 0xEB), 1));
                    local.setBrush(Qt::white);
                    local.drawRoundedRect(surface, 14, 14);
                });
    // Counting stops at 6, so the pill reads at most 6 even for a longer list.
    const qsizetype images = textCount(item, "imageUrls", 6);
    drawPicturePart(painter, pictureBox, state.picture, 13);
    if (images >= 2)
        drawPill(painter, pictureBox.bottomRight() - QPoint(6, 6), true, true,
                 said(state, QStringLiteral("photoCount"), QStringLiteral("{count} 图"),
                      {{QStringLiteral("count"), QString::number(images)}}));

    const QRect shopRow = wallShopRow(card.size()).translated(card.topLeft());
    const QString shopName = peer_wall::first(item, {"shopName"});
    const QRect avatarCircle(shopRow.left(), shopRow.center().y() - 9, 18, 18);
    const QRect avatarBox(QPoint(0, 0), avatarCircle.size());
    if (!state.avatar.isNull()) {
        const QImage &avatar = state.avatar;
        // The look keeps the round avatar apart from a card picture made from the same image.
        drawCached(painter, avatarCircle.topLeft(), pictureCache(), PixmapKey{QStringLiteral("avatar"), QString(), QFont(), avatar.cacheKey()},
                   avatarBox.size(), [&](QPainter &local) {
                       QPainterPath circle;
                       circle.addEllipse(QRectF(avatarBox));
                       local.setClipPath(circle);
                       drawCover(local, avatarBox, avatar);
                   });
    } else {
        // Only the initial of the name shows.
        const QString trimmed = shopName.trimmed();
        const QString initial = trimmed.left(trimmed.size() > 1 && trimmed.at(0).isHighSurrogate() ? 2 : 1);
        // Keyed by the initial alone, so shops whose names begin alike share one pixmap. The
        // painter's font is in the key because the initial takes its family from it. A blank name
        // passes an empty initial, for which paintInitialAvatar has its own character.
        drawCached(painter, avatarCircle.topLeft(), shapeCache(), PixmapKey{QStringLiteral("initial"), initial, painter.font()}, avatarBox.size(),
                   [&](QPainter &local) {
                       paintInitialAvatar(local, QRectF(avatarBox), initial, QColor(0xFE, 0xF3, 0xC7), QColor(0x92, 0x40, 0x0E), 0.38);
                   });
    }
    const QString city = peer_wall::first(item, {"shopCity"});
    // Measured with the same size and weight as it is drawn with below; the 6 extra pixels keep it
    // off the shop name. Without a city the name gets the whole row.
    const int cityWidth = city.isEmpty() ? 0 : advanceOf(city, fontOf(painter, 10, QFont::Normal)) + 6;
    // The name starts 24 pixels in: 18 for the avatar and 6 of spacing.
    drawText(painter, QRect(shopRow.left() + 24, shopRow.top(), shopRow.width() - 24 - cityWidth, shopRow.height()),
             shopName.isEmpty() ? QStringLiteral("--") : shopName, 11, QFont::Bold, QColor(0x37, 0x41, 0x51));
    if (!city.isEmpty())
        drawText(painter, QRect(shopRow.right() - cityWidth, shopRow.top(), cityWidth, shopRow.height()), city, 10,
                 QFont::Normal, QColor(0x9C, 0xA3, 0xAF), Qt::AlignRight | Qt::AlignVCenter);

    const int left = card.left() + 8;
    const int width = card.width() - 16;
    drawText(painter, QRect(left, shopRow.bottom() + 3, width, 19), peer_wall::first(item, {"name"}), 12.5,
             QFont::ExtraBold, QColor(0x11, 0x18, 0x27));
    const QStringList specs = textsOf(item, "formattedSpecs", 4);
    if (!specs.isEmpty())
        drawText(painter, QRect(left, shopRow.bottom() + 23, width, 16), specs.join(QStringLiteral(" · ")), 10.5,
                 QFont::Normal, QColor(0x6B, 0x72, 0x80));
    const int bottom = card.bottom() - 8;
    const QString retail = peer_wall::money(peer_wall::first(item, {"retailPrice"}));
    // Only a stored boolean true shows the wholesale price; a missing value, a number or the text
    // "true" keeps it hidden.
    const bool peer = member(item, "canViewPeerPrice") && member(item, "canViewPeerPrice")->is_bool() &&
                      member(item, "canViewPeerPrice")->as_bool();
    const QString wholesale = peer ? peer_wall::money(peer_wall::first(item, {"wholesalePrice"})) : QString();
    const QString time = peer_wall::first(item, {"publishTime"});
    // The time takes at most half the row, so the prices keep the other half. In a row of 202, a
    // time 60 wide gets 64 and leaves 138; a very long one is held to 101 and elided.
    const int timeWidth = time.isEmpty() ? 0 : qMin(width / 2, advanceOf(time, fontOf(painter, 9.5, QFont::Normal)) + 4);
    const int priceWidth = width - timeWidth;
    if (!wholesale.isEmpty())
        drawText(painter, QRect(left, bottom - 20, priceWidth, 20), wholesale, 14, QFont::ExtraBold, QColor(0x16, 0xA3, 0x4A));
    // Alone, the retail price takes the lowest 16 rows. With a wholesale price, which fills the
    // lowest 20, it sits directly above, from bottom - 36.
    if (!retail.isEmpty())
        drawText(painter, QRect(left, bottom - (wholesale.isEmpty() ? 16 : 36), priceWidth, 16),
                 said(state, QStringLiteral("retailPrice"), QStringLiteral("零售 {price}"), {{QStringLiteral("price"), retail}}),
                 10, QFont::DemiBold,
                 QColor(0xDC, 0x26, 0x26));
    // Begins where the price column ends, so neither text can run into the other.
    if (!time.isEmpty())
        drawText(painter, QRect(left + priceWidth, bottom - 16, width - priceWidth, 16), time, 9.5, QFont::Normal,
                 QColor(0x9C, 0xA3, 0xAF), Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace peer_cards

#include "desktop/peer/peer_cards.h"

#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "features/shop/data/peer_wall_records.h"
#include "features/shop/data/shop_product_records.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {
namespace peer_cards_paint {

QString literal(const PeerCardPaintState &state, const QString &chinese)
{
    return state.textContext ? AppScope::literal(state.textContext, chinese) : chinese;
}

QFont fontOf(const QPainter &painter, qreal pixelSize, int weight)
{
    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

void drawText(QPainter &painter, const QRect &box, const QString &text, qreal pixelSize, int weight, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(fontOf(painter, pixelSize, weight));
    painter.setPen(color);
    painter.drawText(box, int(alignment), painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
}

// The picture cropped to fill `box`, clipped to `clip`.
void drawCover(QPainter &painter, const QRect &box, const QImage &picture)
{
    const QSizeF source = picture.size();
    const qreal scale = qMax(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    painter.drawImage(QRectF(box), picture, from);
}

void drawPill(QPainter &painter, const QPoint &anchor, bool right, bool bottom, const QString &text)
{
    painter.setFont(fontOf(painter, 11, QFont::DemiBold));
    const int width = painter.fontMetrics().horizontalAdvance(text) + 12;
    const int height = 20;
    const QRect box(right ? anchor.x() - width : anchor.x(), bottom ? anchor.y() - height : anchor.y(), width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(box, 10, 10);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

void drawPicturePart(QPainter &painter, const QRect &box, const QImage &picture, bool hasPicture, int radius)
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box.adjusted(0, 0, 0, radius)), radius, radius);
    painter.save();
    painter.setClipPath(clip);
    painter.setClipRect(box, Qt::IntersectClip);
    if (!picture.isNull()) {
        drawCover(painter, box, picture);
    } else {
        painter.fillRect(box, QColor(0xF1, 0xF3, 0xF6));
        if (!hasPicture || picture.isNull()) {
            const int side = qMin(36, box.height() / 3);
            // One rendering per size: every card without a picture draws the same icon.
            static QHash<QString, QImage> icons;
            const qreal ratio = painter.device()->devicePixelRatioF();
            const QString key = QStringLiteral("%1@%2").arg(side).arg(ratio);
            auto found = icons.find(key);
            if (found == icons.end())
                found = icons.insert(key, appIconImage(QStringLiteral("phone"), side, QColor(0x9C, 0xA3, 0xAF), ratio));
            const QImage &icon = *found;
            if (!icon.isNull())
                painter.drawImage(QRect(box.center() - QPoint(side / 2, side / 2), QSize(side, side)), icon);
        }
    }
    painter.restore();
}

QStringList textsOf(const json::object &item, std::string_view key, int limit)
{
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
    const QStringList found = shop_records::extractImages(images && !images->is_null() ? images : member(item, "image"));
    return found.isEmpty() ? shop_records::https(shop_records::first(item, {"image"})) : found.first();
}

void paintShopCard(QPainter &painter, const QRect &card, const json::object &item, const PeerCardPaintState &state,
                   bool showPeerPrice)
{
    using namespace peer_cards_paint;
    constexpr int textHeight = 102;
    painter.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QRect pictureBox(card.left() + 1, card.top() + 1, card.width() - 2, card.height() - textHeight - 1);
    const json::value *images = member(item, "images");
    const QStringList pictures = shop_records::extractImages(images && !images->is_null() ? images : member(item, "image"));
    const bool hasPicture = !shopPicture(item).isEmpty();
    drawPicturePart(painter, pictureBox, state.picture, hasPicture, 10);
    if (hasPicture) {
        if (pictures.size() > 1)
            drawPill(painter, pictureBox.bottomRight() - QPoint(6, 6), true, true,
                     QStringLiteral("%1 %2").arg(pictures.size()).arg(literal(state, QStringLiteral("图"))));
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
    const QString transfer = showPeerPrice ? shop_records::money(member(item, "transfer")) : QString();
    int bottom = text.bottom();
    if (!transfer.isEmpty()) {
        drawText(painter, QRect(text.left(), bottom - 17, text.width(), 17),
                 literal(state, QStringLiteral("同行")) + QLatin1Char(' ') + transfer, 12, QFont::DemiBold,
                 QColor(0x25, 0x63, 0xEB));
        bottom -= 19;
    }
    if (!retail.isEmpty())
        drawText(painter, QRect(text.left(), bottom - 21, text.width(), 21), retail, 15, QFont::Bold, QColor(0xDC, 0x26, 0x26));
}

QString wallPicture(const json::object &item)
{
    const QStringList images = peer_cards_paint::textsOf(item, "imageUrls", 6);
    return images.isEmpty() ? QString() : images.first();
}

QRect wallShopRow(const QSize &cardSize)
{
    constexpr int textHeight = 112;
    return QRect(8, cardSize.height() - textHeight + 6, cardSize.width() - 16, 22);
}

void paintInitialAvatar(QPainter &painter, const QRectF &circle, const QString &name, const QColor &fill,
                        const QColor &textColor, qreal textRatio)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    const QString trimmed = name.trimmed();
    QString initial = QStringLiteral("店");
    if (!trimmed.isEmpty())
        initial = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? trimmed.left(2) : trimmed.left(1);
    painter.setFont(peer_cards_paint::fontOf(painter, circle.height() * textRatio, QFont::Black));
    painter.setPen(textColor);
    painter.drawText(circle, Qt::AlignCenter, initial);
}

void paintWallCard(QPainter &painter, const QRect &card, const json::object &item, const PeerCardPaintState &state)
{
    using namespace peer_cards_paint;
    constexpr int textHeight = 112;
    const QRectF surface = QRectF(card).adjusted(1, 1, -1, -1);
    if (state.selected) {
        painter.setPen(QPen(QColor(245, 158, 11, 60), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(surface.adjusted(-1, -1, 1, 1), 15, 15);
    }
    painter.setPen(state.selected ? QPen(QColor(0xF5, 0x9E, 0x0B), 1.6) : QPen(QColor(0xE5, 0xE7, 0xEB), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(surface, 14, 14);
    const QRect pictureBox(card.left() + 2, card.top() + 2, card.width() - 4, card.height() - textHeight - 2);
    const QStringList images = textsOf(item, "imageUrls", 6);
    drawPicturePart(painter, pictureBox, state.picture, !images.isEmpty(), 13);
    if (images.size() >= 2)
        drawPill(painter, pictureBox.bottomRight() - QPoint(6, 6), true, true,
                 QStringLiteral("%1 %2").arg(images.size()).arg(literal(state, QStringLiteral("图"))));

    const QRect shopRow = wallShopRow(card.size()).translated(card.topLeft());
    const QString shopName = peer_wall::first(item, {"shopName"});
    const QRectF avatarCircle(shopRow.left(), shopRow.center().y() - 9, 18, 18);
    if (!state.avatar.isNull()) {
        QPainterPath circle;
        circle.addEllipse(avatarCircle);
        painter.save();
        painter.setClipPath(circle);
        drawCover(painter, avatarCircle.toRect(), state.avatar);
        painter.restore();
    } else {
        paintInitialAvatar(painter, avatarCircle, shopName, QColor(0xFE, 0xF3, 0xC7), QColor(0x92, 0x40, 0x0E), 0.38);
    }
    const QString city = peer_wall::first(item, {"shopCity"});
    painter.setFont(fontOf(painter, 10, QFont::Normal));
    const int cityWidth = city.isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(city) + 6;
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
    const bool peer = member(item, "canViewPeerPrice") && member(item, "canViewPeerPrice")->is_bool() &&
                      member(item, "canViewPeerPrice")->as_bool();
    const QString wholesale = peer ? peer_wall::money(peer_wall::first(item, {"wholesalePrice"})) : QString();
    const QString time = peer_wall::first(item, {"publishTime"});
    painter.setFont(fontOf(painter, 9.5, QFont::Normal));
    const int timeWidth = time.isEmpty() ? 0 : qMin(width / 2, painter.fontMetrics().horizontalAdvance(time) + 4);
    const int priceWidth = width - timeWidth;
    if (!wholesale.isEmpty())
        drawText(painter, QRect(left, bottom - 20, priceWidth, 20), wholesale, 14, QFont::ExtraBold, QColor(0x16, 0xA3, 0x4A));
    if (!retail.isEmpty())
        drawText(painter, QRect(left, bottom - (wholesale.isEmpty() ? 16 : 36), priceWidth, 16),
                 literal(state, QStringLiteral("零售")) + QLatin1Char(' ') + retail, 10, QFont::DemiBold,
                 QColor(0xDC, 0x26, 0x26));
    if (!time.isEmpty())
        drawText(painter, QRect(left + priceWidth, bottom - 16, width - priceWidth, 16), time, 9.5, QFont::Normal,
                 QColor(0x9C, 0xA3, 0xAF), Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace peer_cards

// How one card of the shop view and of the peer wall is painted, and where a wall card's shop row is (a press
// there opens the dealer's shop instead of the detail).
#pragma once

#include "desktop/peer/peer_card_grid.h"

class QPainter;

namespace peer_cards {

// The shop's card: picture with the picture-count and quantity pills, name, three attributes, retail price in
// red and, when `showPeerPrice`, "同行 " and the peer price in blue.
void paintShopCard(QPainter &painter, const QRect &card, const json::object &item, const PeerCardPaintState &state,
                   bool showPeerPrice);
QString shopPicture(const json::object &item);

// The wall's card: picture with the picture-count badge, the shop row, name, four attributes, "零售 " and the
// retail price, the peer price in green when the item may show it, the publish time; amber when selected.
void paintWallCard(QPainter &painter, const QRect &card, const json::object &item, const PeerCardPaintState &state);
QString wallPicture(const json::object &item);
// The shop row of a wall card `cardSize` big, relative to the card.
QRect wallShopRow(const QSize &cardSize);

// A round avatar: the picture, else the first character of `name` ("店" when empty) on `fill`.
void paintInitialAvatar(QPainter &painter, const QRectF &circle, const QString &name, const QColor &fill,
                        const QColor &textColor, qreal textRatio);

} // namespace peer_cards

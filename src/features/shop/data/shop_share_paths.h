// The three share paths that carry a share type and token: the mini-program product path, the shop display
// route and the product share route. Only the exact text "peer" means a peer share; everything else is a
// customer share.
#pragma once

#include <QString>
#include <boost/json.hpp>

namespace ShopShare {

inline const QString peer = QStringLiteral("peer");
inline const QString customer = QStringLiteral("customer");

// "peer" for exactly "peer", else "customer".
QString normalizeShareType(const QString &type);
// A route's share type: "peer" and "customer" kept, anything else the empty text.
QString routeShareType(const QString &type);

// Form encoding: UTF-8, letters, digits and "-._~" kept, a space "+", every other byte %XX.
QString formEncode(const QString &text);
// Component encoding: UTF-8, letters, digits and "-_.!~*'()" kept, every other byte (a space too) %XX.
QString componentEncode(const QString &text);

// "pkg-entry/product-detail/product-detail?targetUserId=..&targetProductId=..&shareType=..[&share_token=..]";
// the empty text when either id is blank, or for a peer share without a token.
QString miniProgramProductPath(const QString &ownerUserId, const QString &productId, const QString &shareType,
                               const QString &token);
// "/pkg-tools/shop-display/shop-display?userId=<id>&shopName=<component>[&shareType=..][&share_token=<form>]".
// The type is added only when it is "peer" or "customer"; the token only with a type.
QString shopDisplayRoute(const QString &ownerUserId, const QString &shopName, const QString &shareType,
                         const QString &token);
// "/pkg-tools/product-share/product-share?productData=<component-encoded JSON>".
QString productShareRoute(const boost::json::object &payload);

} // namespace ShopShare

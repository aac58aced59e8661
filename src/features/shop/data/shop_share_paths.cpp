/*
 * Builds the share paths by percent-encoding each free text and joining the pieces in a fixed
 * order. Both public encoders run the same byte loop and differ in the punctuation they keep and
 * in how they write a space. The path builders choose the encoder per parameter, so switching one
 * changes the text the receiver has to decode.
 */
#include "features/shop/data/shop_share_paths.h"

#include "core/utils/json_value.h"

namespace shop_share_paths {

QString encode(const QString &text, const QByteArray &keep, bool spaceAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // Plain char may be signed; without the cast a byte such as 0xA9 could be negative and the
        // shift below would index outside `hex`.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || keep.contains(c)) {
            out += QLatin1Char(c);
        } else if (byte == ' ' && spaceAsPlus) {
            out += QLatin1Char('+');
        } else {
            // One character can give several groups: "é" is the bytes C3 A9 in UTF-8 and becomes
            // "%C3%A9". A literal "+" is in neither keep set and becomes "%2B", so it stays
            // distinct from a space written as "+".
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0x0F]);
        }
    }
    return out;
}

} // namespace shop_share_paths

namespace ShopShare {

QString normalizeShareType(const QString &type)
{
    return type == peer ? peer : customer;
}

QString routeShareType(const QString &type)
{
    return type == peer || type == customer ? type : QString();
}

QString formEncode(const QString &text)
{
    return shop_share_paths::encode(text, QByteArrayLiteral("-._~"), true);
}

QString componentEncode(const QString &text)
{
    return shop_share_paths::encode(text, QByteArrayLiteral("-_.!~*'()"), false);
}

QString miniProgramProductPath(const QString &ownerUserId, const QString &productId, const QString &shareType,
                               const QString &token)
{
    const QString owner = ownerUserId.trimmed();
    const QString product = productId.trimmed();
    const QString type = shareType.trimmed();
    const QString tokenText = token.trimmed();
    if (owner.isEmpty() || product.isEmpty() || (type == peer && tokenText.isEmpty()))
        return {};
    // The type is passed on trimmed but not normalised, so an empty one gives "shareType=". The
    // token is added for whatever type is given, unlike in shopDisplayRoute().
    QStringList pairs{QStringLiteral("targetUserId=") + formEncode(owner),
                      QStringLiteral("targetProductId=") + formEncode(product),
                      QStringLiteral("shareType=") + formEncode(type)};
    if (!tokenText.isEmpty())
        pairs << QStringLiteral("share_token=") + formEncode(tokenText);
    return QStringLiteral("pkg-entry/product-detail/product-detail?") + pairs.join(QLatin1Char('&'));
}

QString shopDisplayRoute(const QString &ownerUserId, const QString &shopName, const QString &shareType,
                         const QString &token)
{
    QString route = QStringLiteral("/pkg-tools/shop-display/shop-display?userId=") + componentEncode(ownerUserId)
                    + QStringLiteral("&shopName=") + componentEncode(shopName);
    const QString type = routeShareType(shareType.trimmed());
    // The type needs no encoding, being one of two plain words by now. A peer type without a token
    // still yields a route, with the token left out.
    if (!type.isEmpty()) {
        route += QStringLiteral("&shareType=") + type;
        if (!token.trimmed().isEmpty())
            route += QStringLiteral("&share_token=") + formEncode(token.trimmed());
    }
    return route;
}

QString productShareRoute(const boost::json::object &payload)
{
    return QStringLiteral("/pkg-tools/product-share/product-share?productData=") + componentEncode(toJsonText(payload));
}

} // namespace ShopShare

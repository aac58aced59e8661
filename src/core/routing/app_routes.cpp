/*
 * Reads route names by the rules of web addresses and decides which routes the AI assistant may
 * propose. parseName does the splitting for both locate and queryOf; when it finds a bad escape it
 * returns nothing, which locate turns into a path without a query and queryOf passes on as null.
 * normalizeAiAssistantActionRoute does not use that parser: it checks the text itself, refuses
 * what it does not expect instead of dropping it, and accepts far fewer forms. Apart from constant
 * sets and patterns built on first use there is no state, so calls may come in any order.
 */
#include "core/routing/app_routes.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

// ASCII digits and letters only; QChar::isDigit() would also let the digits of other scripts
// through.
bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One key or value that cannot be decoded rejects the whole query, not just its own part.
std::optional<RouteQuery> parseQuery(const QString &query)
{
    RouteQuery result;
    const QStringList parts = query.split(QLatin1Char('&'));
    for (const QString &part : parts) {
        // Skips the gaps in "a=1&&b=2" and also the single empty part that splitting an empty
        // query gives.
        if (part.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives "a" the value "b=c". A bare "flag" gets an
        // empty value and still counts as present.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        QString key = eq < 0 ? part : part.left(eq);
        QString value = eq < 0 ? QString() : part.mid(eq + 1);
        // Must come before decoding: "a+b%2Bc" becomes "a b+c", while the other order would turn
        // the escaped plus into a space too.
        key.replace(QLatin1Char('+'), QLatin1Char(' '));
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        const auto decodedKey = AppRoutes::decodeComponent(key);
        const auto decodedValue = AppRoutes::decodeComponent(value);
        if (!decodedKey || !decodedValue)
            return std::nullopt;
        result.insert(*decodedKey, *decodedValue);
    }
    return result;
}

// Scheme and authority of a full address ("https://host/pages/x" -> "/pages/x").
QString stripSchemeAndHost(const QString &text)
{
    // Any leading word with a colon counts as a scheme, so "app:pages/x" becomes "pages/x". A
    // slash before the colon prevents the match, and "/pages/a:b" stays whole.
    static const QRegularExpression scheme(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.\\-]*:"));
    const auto match = scheme.match(text);
    if (!match.hasMatch())
        return text;
    QString rest = text.mid(match.capturedLength());
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'), 2);
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    return rest;
}

struct ParsedName {
    QString path;
    RouteQuery query;
};

std::optional<ParsedName> parseName(const QString &name)
{
    QString text = name;
    // The fragment is cut first, so a "?" behind it starts no query: "/a#b?c=1" is the path "/a"
    // alone.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.truncate(hash);
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    const QString pathPart = stripSchemeAndHost(question < 0 ? text : text.left(question));
    const QString queryPart = question < 0 ? QString() : text.mid(question + 1);
    // The path is checked but not decoded: "/a%20b" keeps its escape, while query keys and values
    // come out decoded.
    if (AppRoutes::hasMalformedEscape(pathPart))
        return std::nullopt;
    auto query = parseQuery(queryPart);
    if (!query)
        return std::nullopt;
    return ParsedName{pathPart, std::move(*query)};
}

// Listing a path grants no access, since AppRouter still applies its login and edit checks when
// the route is opened. An entry is accepted without a query only, unless detailIdKey names a key
// for it.
const QSet<QString> &aiAllowedRoutes()
{
    static const QSet<QString> routes = {
        QStringLiteral("/pages/accessory-entry/accessory-entry"),
        QStringLiteral("/pages/add-sale/add-sale"),
        QStringLiteral("/pages/batch-entry/batch-entry"),
        QStringLiteral("/pages/entry-select/entry-select"),
        QStringLiteral("/pages/index/index"),
        QStringLiteral("/pages/login/login"),
        QStringLiteral("/pages/inventory-entry/inventory-entry"),
        QStringLiteral("/pages/inventory/inventory"),
        QStringLiteral("/pages/product-detail/product-detail"),
        QStringLiteral("/pages/profile/profile"),
        QStringLiteral("/pages/register/register"),
        QStringLiteral("/pages/statistics/statistics"),
        QStringLiteral("/pkg-account/about/about"),
        QStringLiteral("/pkg-account/clear-data/clear-data"),
        QStringLiteral("/pkg-account/delete-account/delete-account"),
        QStringLiteral("/pkg-account/forgot-password/forgot-password"),
        QStringLiteral("/pkg-account/language/language"),
        QStringLiteral("/pkg-account/profile-edit/profile-edit"),
        QStringLiteral("/pkg-account/referral/referral"),
        QStringLiteral("/pkg-account/tonghangquan/tonghangquan"),
        QStringLiteral("/pkg-account/user-agreement/user-agreement"),
        QStringLiteral("/pkg-account/withdrawal-records/withdrawal-records"),
        QStringLiteral("/pkg-customer/customer-list/customer-list"),
        QStringLiteral("/pkg-finance/finance-list/finance-list"),
        QStringLiteral("/pkg-finance/finance-stats/finance-stats"),
        QStringLiteral("/pkg-finance/reports/reports"),
        QStringLiteral("/pkg-recycle/add-recycle/add-recycle"),
        QStringLiteral("/pkg-recycle/recycle-price/recycle-price"),
        QStringLiteral("/pkg-recycle/recycle-register/recycle-register"),
        QStringLiteral("/pkg-repair/add-repair/add-repair"),
        QStringLiteral("/pkg-repair/repair-list/repair-list"),
        QStringLiteral("/pkg-staff/add-staff/add-staff"),
        QStringLiteral("/pkg-staff/staff-management/staff-management"),
        QStringLiteral("/pkg-stocktake/stocktake/stocktake"),
        QStringLiteral("/pkg-supplier/supplier-list/supplier-list"),
        QStringLiteral("/pkg-supplier/suppliers/suppliers"),
        QStringLiteral("/pkg-tools/barcode-print/barcode-print"),
        QStringLiteral("/pkg-tools/receipt-print/receipt-print"),
        QStringLiteral("/pkg-tools/batch-sale/batch-sale"),
        QStringLiteral("/pkg-tools/note-list/note-list"),
        QStringLiteral("/pkg-tools/poster-template/poster-template"),
        QStringLiteral("/pkg-tools/shop-poster/shop-poster"),
        QStringLiteral("/pkg-tools/shop-display/shop-display"),
        QStringLiteral("/pkg-tools/sale-detail/sale-detail"),
        QStringLiteral("/pkg-tools/smart-entry/smart-entry"),
        QStringLiteral("/pkg-tools/imei-entry/imei-entry"),
        QStringLiteral("/pkg-tools/store/store"),
        QStringLiteral("/pkg-tools/warranty-query/warranty-query"),
        QStringLiteral("/pkg-tools/imei-trace/imei-trace"),
    };
    return routes;
}

// The id key of the three routes that take one.
QString detailIdKey(const QString &path)
{
    if (path == QLatin1String("/pages/add-sale/add-sale"))
        return QStringLiteral("productId");
    if (path == QLatin1String("/pages/product-detail/product-detail"))
        return QStringLiteral("id");
    if (path == QLatin1String("/pkg-tools/sale-detail/sale-detail"))
        return QStringLiteral("saleRecordId");
    // An empty key tells the caller that the route takes no query.
    return {};
}

} // namespace

bool AppRoutes::hasMalformedEscape(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        // Both digits must lie inside the text: in "ab%4" the "%" is at 2, and 2 + 2 reaches the
        // size 4, so the escape is malformed.
        if (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2)))
            return true;
    }
    return false;
}

std::optional<QString> AppRoutes::decodeComponent(const QString &text)
{
    if (hasMalformedEscape(text))
        return std::nullopt;
    if (!text.contains(QLatin1Char('%')))
        return text;
    // Escapes are bytes of UTF-8; everything else is taken as it stands.
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%') {
            // The check at the top guarantees two hex digits here. Bytes are collected first and
            // decoded together, because one character may span several escapes: "%E5%BA%97" is a
            // single one.
            bytes.append(char(text.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a later
    // call, so "%E5" alone gives null.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only on assignment to a QString, so the type must be spelled out; with
    // `auto`, hasError() would be asked before any byte was read.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

RouteLocation AppRoutes::locate(const QString &name)
{
    const auto parsed = parseName(name);
    // When parsing fails the query stays inside the path: "a?x=%2" becomes the path "/a?x=%2".
    QString path = (parsed ? parsed->path : name).trimmed();
    if (path.isEmpty())
        path = QStringLiteral("/");
    else if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return RouteLocation{path, parsed ? parsed->query : RouteQuery{}};
}

std::optional<RouteQuery> AppRoutes::queryOf(const QString &name)
{
    const auto parsed = parseName(name);
    if (!parsed)
        return std::nullopt;
    return parsed->query;
}

QString AppRoutes::firstPresent(const RouteQuery &query, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = query.constFind(QLatin1String(key));
        if (it != query.constEnd())
            return it.value().trimmed();
    }
    return {};
}

QString AppRoutes::fromMiniRoute(const QString &route)
{
    const QString trimmed = route.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("/pages/index/index");
    if (trimmed.startsWith(QLatin1Char('/')))
        return trimmed;
    return QLatin1Char('/') + trimmed;
}

QString AppRoutes::normalizeAiAssistantActionRoute(const QString &route)
{
    const QString text = route.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("//")) || text.contains(QLatin1Char('\\'))
        || text.contains(QLatin1Char('#')) || hasMalformedEscape(text))
        return {};
    // The ends are already trimmed, so this refuses spaces and control characters inside the text.
    for (const QChar c : text) {
        if (c.unicode() <= 32 || c.unicode() == 127)
            return {};
    }
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    const QString path = question < 0 ? text : text.left(question);
    // The path is compared undecoded, so "/pages/index/inde%78" is refused although it spells a
    // listed path.
    if (!path.startsWith(QLatin1Char('/')) || !aiAllowedRoutes().contains(path))
        return {};
    // Of the three routes with an id key, this one may also go without it. A bare "?" at the end
    // still falls under the id rule below and is refused.
    if (question < 0 && path == QLatin1String("/pages/add-sale/add-sale"))
        return path;
    const QString key = detailIdKey(path);
    if (!key.isEmpty()) {
        if (question < 0)
            return {};
        const QString normalized = normalizeDetailActionQuery(text.mid(question + 1), key);
        return normalized.isEmpty() ? QString() : path + QLatin1Char('?') + normalized;
    }
    return question < 0 ? path : QString();
}

// Accepts exactly one "key=value" pair and rebuilds it from the decoded parts; the empty text
// means refused.
QString AppRoutes::normalizeDetailActionQuery(const QString &query, const QString &key)
{
    if (query.isEmpty() || query.contains(QLatin1Char('&')) || query.contains(QLatin1Char(';'))
        || hasMalformedEscape(query))
        return {};
    const qsizetype eq = query.indexOf(QLatin1Char('='));
    // Refuses a missing "=", an empty key and a second "=".
    if (eq <= 0 || query.lastIndexOf(QLatin1Char('=')) != eq)
        return {};
    // Decoding after the split lets escaped spellings through in plain form: with the key "id",
    // "%69d=%37" gives "id=7".
    const auto name = decodeComponent(query.left(eq));
    const auto value = decodeComponent(query.mid(eq + 1));
    if (!name || !value || *name != key)
        return {};
    // Anchored on the whole text: a decoded line break after the digits must not pass.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,9}")));
    // The pattern refuses 0 and leading zeros and allows at most ten digits, so toLongLong()
    // cannot overflow. The second test keeps the id within a signed 32-bit integer: 2147483647
    // passes, 2147483648 does not.
    if (!digits.match(*value).hasMatch() || value->toLongLong() > 2147483647LL)
        return {};
    return key + QLatin1Char('=') + *value;
}

bool AppRoutes::isAiAssistantActionSupported(const QString &route)
{
    const QString trimmed = route.trimmed();
    // Without this, blank input would count as supported, since its refused form is empty too and
    // the comparison below would hold.
    if (trimmed.isEmpty())
        return false;
    // A route that is allowed only after rewriting gives false: "?id=%37" on the product detail
    // path normalizes to "?id=7", which differs from the input.
    return normalizeAiAssistantActionRoute(trimmed) == trimmed;
}

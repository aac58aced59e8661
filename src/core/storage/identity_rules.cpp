/*
 * Finds user, boss and store ids, staff fields and permissions in JSON objects, session tokens and
 * stored text that may be damaged. Where a function parses, the parsed form comes first and a
 * search of the raw text is the fallback. A value that cannot be found comes back as empty text or
 * an empty object, so callers test for emptiness and get no error. The user id readers end in
 * normalizeUserIdValue, which makes "42" and "store_user_42" the same id.
 */
#include "core/storage/identity_rules.h"

#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QStringDecoder>

namespace identity {

namespace {

bool isEmptyCandidate(const QString &trimmed)
{
    return isEmptyText(trimmed, EmptyTexts::blankOrNull);
}

QString claimsUserId(const json::object &claims)
{
    // The list is in order of precedence: claims that hold both "id" and "sub" give the "id".
    return normalizeUserIdValue(
        firstNonEmptyText(claims, {"id", "user_id", "uid", "sub", "boss_user_id"}, EmptyTexts::blankOrNull));
}

// "name" : "?value  where value is a run of letters, digits and underscores.
QString wordValueAfter(const QString &raw, QLatin1StringView name)
{
    // The optional quotation mark before the value lets "id":42 and "id":"42" both give 42. The
    // name is escaped so that it is matched literally.
    const QRegularExpression pattern =
        ecmaRegex(QStringLiteral("\"%1\"\\s*:\\s*\"?(\\w+)").arg(QRegularExpression::escape(QString(name))));
    const QRegularExpressionMatch match = pattern.match(raw);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

QString text(const json::object &record, std::string_view key)
{
    const auto it = record.find(key);
    return it == record.end() ? QString() : valueText(it->value()).trimmed();
}

json::object firstMap(std::initializer_list<const json::value *> candidates)
{
    // Null pointers are skipped, so the result of a failed lookup can be passed in as it is. The
    // object found is returned as a copy, independent of the record it came from.
    for (const json::value *candidate : candidates) {
        if (candidate && candidate->is_object())
            return candidate->get_object();
    }
    return {};
}

bool isStaffType(const QString &type)
{
    const QString t = type.trimmed().toLower();
    if (t.isEmpty())
        return false;
    if (t == QLatin1String("staff") || t == QLatin1String("employee") || t == QLatin1String("clerk")
        || t == QLatin1String("2"))
        return true;
    // Longer type names count too, such as "store_staff", while "2" has to be the whole text: "12"
    // is not staff.
    return t.contains(QLatin1String("staff")) || t.contains(QStringLiteral("店员")) || t.contains(QStringLiteral("员工"));
}

QString normalizeUserIdValue(const QString &value)
{
    const auto isPlaceholder = [](const QString &t) {
        return t.isEmpty() || t == QLatin1String("null") || t == QLatin1String("undefined");
    };
    QString t = value.trimmed();
    if (isPlaceholder(t))
        return {};
    if (t.startsWith(storeIdPrefix) && t.size() > storeIdPrefix.size())
        t = t.mid(storeIdPrefix.size()).trimmed();
    // Checked a second time because dropping the prefix can uncover a placeholder:
    // "store_user_null" becomes "null" and then empty.
    return isPlaceholder(t) ? QString() : t;
}

QString canonicalStoreId(const QString &userId)
{
    // Normalizing first keeps the prefix from doubling: "42" and "store_user_42" both give
    // "store_user_42".
    const QString id = normalizeUserIdValue(userId);
    return id.isEmpty() ? QString() : storeIdPrefix + id;
}

QString decodeBase64Url(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    t.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // The decoder wants a length that is a multiple of four, so "YWI" becomes "YWI=" and decodes
    // to "ab".
    while (t.size() % 4 != 0)
        t.append(QLatin1Char('='));
    const auto decoded = QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion is lazy and runs when the result is assigned to a QString. With auto here,
    // hasError() below would be asked before any byte was decoded.
    const QString result = utf8(*decoded);
    if (utf8.hasError())
        return {};
    return result;
}

QString extractUserIdFromToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return {};

    const QStringList segments = trimmed.split(QLatin1Char('.'));
    // In a JWT the second segment holds the claims. If it gives no id, control falls through to
    // decoding the whole token.
    if (segments.size() >= 2) {
        const std::optional<json::value> claims = parseJson(decodeBase64Url(segments.at(1)));
        if (claims && claims->is_object()) {
            const QString id = claimsUserId(claims->get_object());
            if (!id.isEmpty())
                return id;
        }
    }

    // A dot is outside the base64 alphabet and aborts the decoding, so from here on only tokens
    // without dots can still give an id.
    const QString whole = decodeBase64Url(trimmed);
    if (whole.isEmpty())
        return {};
    const std::optional<json::value> decoded = parseJson(whole);
    // Text that parses as JSON never reaches the pair rule below, which would cut {"a":1} at its
    // first colon and return {"a" as an id.
    if (decoded) {
        if (decoded->is_object())
            return claimsUserId(decoded->get_object());
        return {};
    }
    // An "id:secret" pair.
    return normalizeUserIdValue(whole.section(QLatin1Char(':'), 0, 0));
}

QString extractUserIdFromRaw(const QString &raw)
{
    if (raw.trimmed().isEmpty())
        return {};
    // A valid object settles the answer, even an empty one, and the text search below is not
    // tried. A JSON string is unwrapped by one layer per call; the inner text is shorter than the
    // quoted one, so the recursion ends.
    const std::optional<json::value> decoded = parseJson(raw);
    if (decoded) {
        if (decoded->is_object())
            return normalizeUserIdValue(firstNonEmptyText(
                decoded->get_object(), {"id", "user_id", "userId", "boss_user_id"}, EmptyTexts::blankOrNull));
        // A record kept as JSON inside a JSON string.
        if (decoded->is_string() && !toQString(decoded->get_string()).trimmed().isEmpty())
            return extractUserIdFromRaw(toQString(decoded->get_string()));
    }
    // The search cannot see nesting, so the general name "id" comes last; earlier in the list, it
    // could pick up the id of some nested object ahead of a more specific key.
    for (QLatin1StringView name : {QLatin1StringView("boss_user_id"), QLatin1StringView("user_id"),
                                   QLatin1StringView("userId"), QLatin1StringView("id")}) {
        const QString id = normalizeUserIdValue(wordValueAfter(raw, name));
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QString extractBossIdFromRaw(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Unlike extractUserIdFromRaw, an object without a usable boss_user_id goes on to the text
    // search, which also finds the key inside nested objects. The value is not normalized, so a
    // "store_user_" prefix stays.
    if (const std::optional<json::value> decoded = parseJson(trimmed); decoded && decoded->is_object()) {
        const QString id = firstNonEmptyText(decoded->get_object(), {"boss_user_id"}, EmptyTexts::blankOrNull);
        if (!id.isEmpty())
            return id;
    }
    const QString plain = wordValueAfter(raw, QLatin1StringView("boss_user_id"));
    if (!isEmptyCandidate(plain))
        return plain;
    // The record kept as JSON inside a JSON string: its quotation marks are escaped.
    static const QRegularExpression escaped = ecmaRegex(QStringLiteral(R"re(\\"boss_user_id\\"\s*:\s*(?:\\")?([^",}\\\s]+))re"));
    // In the text {\"boss_user_id\":\"42\"} a backslash stands before each quotation mark, so the
    // plain search above finds no match. The captured value stops at a backslash, which leaves 42.
    const QRegularExpressionMatch match = escaped.match(raw);
    const QString value = match.hasMatch() ? match.captured(1).trimmed() : QString();
    return isEmptyCandidate(value) ? QString() : value;
}

QString extractStoreIdFromRaw(const QString &raw)
{
    if (raw.trimmed().isEmpty())
        return {};
    // Any text that parses is settled here; the pattern below is for broken JSON only.
    if (const std::optional<json::value> decoded = parseJson(raw)) {
        if (decoded->is_object())
            return firstNonEmptyText(decoded->get_object(), {"store_id", "storeId", "shop_id"},
                                     EmptyTexts::blankOrNull);
        return {};
    }
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral(R"re("(?:store_id|storeId|shop_id)"\s*:\s*"([^"]+)")re"));
    // The parsed branch goes by the order of its key list, but this search takes whichever of the
    // three keys comes first in the text.
    const QRegularExpressionMatch match = pattern.match(raw);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString extractTextField(const QString &raw, std::initializer_list<QLatin1StringView> names)
{
    if (raw.trimmed().isEmpty())
        return {};
    // The order of the names outranks their position in the text. Only the first match of each
    // name is looked at; when its value is empty or "null", the next name gets its turn.
    for (QLatin1StringView name : names) {
        const QRegularExpression pattern =
            ecmaRegex(QStringLiteral("\"%1\"\\s*:\\s*\"([^\"]*)\"").arg(QRegularExpression::escape(QString(name))));
        const QRegularExpressionMatch match = pattern.match(raw);
        if (!match.hasMatch())
            continue;
        const QString value = match.captured(1).trimmed();
        if (!isEmptyCandidate(value))
            return value;
    }
    return {};
}

void decodePermissions(json::object &record)
{
    // The pointer leads into the record itself, so the assignment below changes it in place. Text
    // that does not decode to an object is left as it was, and a second call finds no string and
    // does nothing.
    json::value *permissions = record.if_contains("permissions");
    if (!permissions || !permissions->is_string())
        return;
    const QString encoded = toQString(permissions->get_string());
    if (encoded.trimmed().isEmpty())
        return;
    if (std::optional<json::value> decoded = parseJson(encoded); decoded && decoded->is_object())
        *permissions = std::move(*decoded);
}

json::object buildStaffInfoFromUser(const json::object &user)
{
    const QString staffId = firstNonEmptyText(user, {"staff_id", "staffId"}, EmptyTexts::blankOrNull);
    if (staffId.isEmpty())
        return {};
    json::object staff;
    staff["id"] = toJsonString(staffId);
    staff["staff_id"] = toJsonString(staffId);
    // The user's own id is the last resort, used when the record names no boss.
    staff["boss_user_id"] = toJsonString(
        firstNonEmptyText(user, {"boss_user_id", "bossUserId", "user_id", "id"}, EmptyTexts::blankOrNull));
    staff["name"] = toJsonString(firstNonEmptyText(user, {"name", "nickname", "username"}, EmptyTexts::blankOrNull));
    // These two keys are present in every staff record, as null when the user has none.
    for (std::string_view key : {"phone", "avatar"}) {
        const json::value *value = user.if_contains(key);
        staff[key] = value ? *value : json::value(nullptr);
    }
    // A right that is missing or null is left out, so a reader can tell "not known" from an
    // explicit false.
    for (std::string_view key : {"permissions", "can_view_cost", "can_view_cost_price", "can_add_inventory", "can_sell",
                                 "can_delete"}) {
        const json::value *value = user.if_contains(key);
        if (value && !value->is_null())
            staff[key] = *value;
    }
    return staff;
}

} // namespace identity

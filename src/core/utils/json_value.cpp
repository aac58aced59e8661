/*
 * Links Qt types with Boost.JSON: it converts text, looks up members, reads numbers, and parses
 * and writes JSON. Finite doubles become text through plainNumber on both output paths, valueText
 * and writeJson, so an amount reads the same in a form field and in a request body. Lookups hand
 * out pointers into the caller's document and answer null when there is nothing of the wanted
 * kind. The numeric helpers stop at the limits of their type instead of overflowing.
 */
#include "core/utils/json_value.h"

#include "core/utils/plain_number.h"

#include <QtNumeric>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

QString toQString(json::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

json::string toJsonString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The explicit size keeps a text with an embedded NUL whole.
    return json::string(utf8.constData(), std::size_t(utf8.size()));
}

std::size_t plainNumber(double number, char (&buffer)[plainNumberBufferSize])
{
    // Zero of either sign reads "0"; infinities and NaN have no decimal form and read "0" too (the JSON writer
    // sends them as null before they get here).
    if (number == 0 || !std::isfinite(number)) {
        buffer[0] = '0';
        return 1;
    }
    // The fixed form with the fewest digits that reads back as the same double: 900 -> "900", 899.5 ->
    // "899.5", 1e21 -> "1000000000000000000000", 1e-7 -> "0.0000001". Never an exponent.
    const auto result = std::to_chars(buffer, buffer + plainNumberBufferSize, number, std::chars_format::fixed);
    // No terminating NUL is written, so the returned length is the only mark of where the text
    // ends.
    return std::size_t(result.ptr - buffer);
}

QString plainNumberText(double number)
{
    char buffer[plainNumberBufferSize];
    return QString::fromLatin1(buffer, qsizetype(plainNumber(number, buffer)));
}

namespace {
namespace json_value {

// Appends the JSON text of `value` to `out`, numbers in plain decimal notation.
void writeJson(std::string &out, const json::value &value)
{
    switch (value.kind()) {
    case json::kind::null:
        out += "null";
        return;
    case json::kind::bool_:
        out += value.get_bool() ? "true" : "false";
        return;
    // Integers are written directly, not by way of double, which would round large ones:
    // 9007199254740993 would become 9007199254740992.
    case json::kind::int64:
        out += std::to_string(value.get_int64());
        return;
    case json::kind::uint64:
        out += std::to_string(value.get_uint64());
        return;
    case json::kind::double_: {
        // JSON has no word for infinity or "not a number"; the backend reads null as "no value".
        const double number = value.get_double();
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
        char buffer[plainNumberBufferSize];
        out.append(buffer, plainNumber(number, buffer));
        return;
    }
    case json::kind::string:
        // Serializing adds the quotes and escapes quotes, backslashes and control characters; the
        // member names below need the same.
        out += json::serialize(value.get_string());
        return;
    case json::kind::array: {
        out += '[';
        bool first = true;
        for (const json::value &element : value.get_array()) {
            if (!first)
                out += ',';
            first = false;
            writeJson(out, element);
        }
        out += ']';
        return;
    }
    case json::kind::object: {
        out += '{';
        bool first = true;
        for (const json::key_value_pair &member : value.get_object()) {
            if (!first)
                out += ',';
            first = false;
            out += json::serialize(member.key());
            out += ':';
            writeJson(out, member.value());
        }
        out += '}';
        return;
    }
    }
}

} // namespace json_value
} // namespace

// Strings come out bare, without the quotes and escapes that writeJson gives them. Null becomes an
// empty text, the same as a missing member in the pointer overload, so callers of either cannot
// tell the two apart.
QString valueText(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::string:
        return toQString(value.get_string());
    case json::kind::int64:
        return QString::number(value.get_int64());
    case json::kind::uint64:
        return QString::number(value.get_uint64());
    case json::kind::double_:
        return plainNumberText(value.get_double());
    case json::kind::bool_:
        return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case json::kind::null:
        return {};
    case json::kind::array:
    case json::kind::object:
        return toJsonText(value);
    }
    return {};
}

QString valueText(const json::value *value)
{
    return value ? valueText(*value) : QString();
}

// Case and outer spaces are ignored, so " Yes " is true. Any other word, such as "2" or an empty
// text, gives nullopt, which keeps "no answer" distinct from "no".
std::optional<bool> yesNoWord(const QString &word)
{
    const QString text = word.trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("false") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Expects text that is already trimmed; a single space would count as content. Each rule also
// covers what the one before it does. "null" matches in any case, "undefined" only in lower case.
bool isEmptyText(const QString &trimmed, EmptyTexts rule)
{
    if (trimmed.isEmpty())
        return true;
    switch (rule) {
    case EmptyTexts::blank:
        return false;
    case EmptyTexts::blankOrNull:
        return trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
    case EmptyTexts::loose:
        return trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 || trimmed == QLatin1String("undefined")
            || trimmed == QLatin1String("[]") || trimmed == QLatin1String("{}");
    }
    return false;
}

// The order of the keys is their priority, and the winner is returned trimmed: {"name": " ",
// "title": " A "} with the keys name and title gives "A". A number 0 reads "0" and counts as
// content.
QString firstNonEmptyText(const json::object &record, std::initializer_list<std::string_view> keys,
                          EmptyTexts rule)
{
    for (std::string_view key : keys) {
        const auto it = record.find(key);
        if (it == record.end())
            continue;
        const QString text = valueText(it->value()).trimmed();
        if (!isEmptyText(text, rule))
            return text;
    }
    return {};
}

QString firstNonEmptyText(const json::value &record, std::initializer_list<std::string_view> keys,
                          EmptyTexts rule)
{
    if (!record.is_object())
        return {};
    return firstNonEmptyText(record.get_object(), keys, rule);
}

QString firstNonEmptyText(const QStringList &texts, EmptyTexts rule)
{
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!isEmptyText(trimmed, rule))
            return trimmed;
    }
    return {};
}

QString memberText(const json::object &record, std::string_view key)
{
    return valueText(record.if_contains(key));
}

// Skips only missing and null members; an empty string, 0 or false counts as present, unlike in
// firstNonEmptyText. The pointer refers into `record` and is valid only while that member stays in
// place.
const json::value *firstPresent(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const json::value *value = record.if_contains(key);
        if (value && !value->is_null())
            return value;
    }
    return nullptr;
}

// Null means that `value` is not an object or lacks the key. A member that holds JSON null still
// gives a pointer, so test is_null() to tell them apart.
const json::value *member(const json::value &value, std::string_view key)
{
    const json::object *object = value.if_object();
    return object ? object->if_contains(key) : nullptr;
}

const json::object *memberObject(const json::value &value, std::string_view key)
{
    const json::value *found = member(value, key);
    return found ? found->if_object() : nullptr;
}

const json::array *memberArray(const json::value &value, std::string_view key)
{
    const json::value *found = member(value, key);
    return found ? found->if_array() : nullptr;
}

const json::value *member(const json::object &object, std::string_view key)
{
    return object.if_contains(key);
}

const json::object *memberObject(const json::object &object, std::string_view key)
{
    const json::value *found = object.if_contains(key);
    return found ? found->if_object() : nullptr;
}

const json::array *memberArray(const json::object &object, std::string_view key)
{
    const json::value *found = object.if_contains(key);
    return found ? found->if_array() : nullptr;
}

// The reference points into `value` or at one shared empty object, so `value` must outlive it; do
// not keep the result of a call on a temporary.
const json::object &objectOrEmpty(const json::value &value)
{
    static const json::object empty;
    const json::object *object = value.if_object();
    return object ? *object : empty;
}

// The same lifetime rule as for objectOrEmpty applies.
const json::array &arrayOrEmpty(const json::value &value)
{
    static const json::array empty;
    const json::array *array = value.if_array();
    return array ? *array : empty;
}

// Drops the fraction toward zero (-2.7 gives -2) and clamps what is out of range, since converting
// such a double to an integer is undefined behaviour. NaN and infinities give nullopt.
std::optional<qint64> int64OfNumber(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    // 2^63 is exact as a double; every double below it and above -2^63 truncates to a value in range.
    constexpr double limit = 9223372036854775808.0;
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

std::optional<int> intOfNumber(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    if (number >= 2147483648.0)
        return std::numeric_limits<int>::max();
    // The bound lies one below the smallest int because the fraction is cut off: -2147483648.5
    // still truncates to -2147483648, which fits.
    if (number <= -2147483649.0)
        return std::numeric_limits<int>::min();
    return int(number);
}

std::optional<qint64> int64OfNumber(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::int64:
        return value.get_int64();
    case json::kind::uint64:
        // Capped before the cast; a value above the qint64 maximum would otherwise turn negative.
        return qint64(std::min<std::uint64_t>(value.get_uint64(), std::numeric_limits<qint64>::max()));
    case json::kind::double_:
        return int64OfNumber(value.get_double());
    // A string is not read as a number, so "5" gives nullopt, as do booleans and null.
    default:
        return std::nullopt;
    }
}

std::optional<int> intOfNumber(const json::value &value)
{
    if (value.is_double())
        return intOfNumber(value.get_double());
    const std::optional<qint64> wide = int64OfNumber(value);
    if (!wide)
        return std::nullopt;
    // Narrowing happens after the clamp: 3000000000 gives 2147483647 instead of a wrapped negative
    // value.
    return int(std::clamp<qint64>(*wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

namespace {
namespace json_value {

// The limit an operation that overflowed ran past: upward or downward.
template<typename T>
T limitPast(bool upward)
{
    return upward ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

} // namespace json_value
} // namespace

int saturatingAdd(int a, int b)
{
    int sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return qAddOverflow(a, b, &sum) ? json_value::limitPast<int>(b > 0) : sum;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return qAddOverflow(a, b, &sum) ? json_value::limitPast<qint64>(b > 0) : sum;
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 difference = 0;
    // Taking away a negative b moves the result up, hence the reversed test: the minimum minus 1
    // stays at the minimum.
    return qSubOverflow(a, b, &difference) ? json_value::limitPast<qint64>(b < 0) : difference;
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 product = 0;
    // Equal signs make the product positive. A zero factor cannot overflow, so its sign does not
    // matter here.
    return qMulOverflow(a, b, &product) ? json_value::limitPast<qint64>((a < 0) == (b < 0)) : product;
}

std::optional<json::value> parseJson(std::string_view bytes)
{
    boost::system::error_code error;
    // With the error code passed in, malformed text is reported through it instead of by a syntax
    // exception. Empty input and extra characters after the value count as errors too, and give
    // nullopt.
    json::value parsed = json::parse(json::string_view(bytes.data(), bytes.size()), error);
    if (error)
        return std::nullopt;
    return parsed;
}

std::optional<json::value> parseJson(const QByteArray &bytes)
{
    return parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

std::optional<json::value> parseJson(const QString &text)
{
    // The temporary UTF-8 bytes last until the call returns; the parsed value holds its own copies
    // of the strings, so it does not depend on them.
    return parseJson(text.toUtf8());
}

// The one writer of the JSON text the client sends: compact, members in their order, every number in plain
// decimal notation (900.0 -> 900, never 9E2; -0.0 -> 0; doubles through plainNumber), and a double that is
// infinite or NaN as null. valueText writes a double the same way, for query values and form fields.
QByteArray toJsonBytes(const json::value &value)
{
    std::string text;
    json_value::writeJson(text, value);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString toJsonText(const json::value &value)
{
    return QString::fromUtf8(toJsonBytes(value));
}

// Records are boost::json values exactly as the backend sent them (key order kept, 64-bit integers exact).
// These are the one pair of text helpers between records and QString, and the tolerant readers that
// every service and screen shares.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <boost/json.hpp>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace json = boost::json;

// UTF-8 record text <-> QString.
QString toQString(json::string_view text);
json::string toJsonString(const QString &text);

// Text form of any value: texts as they are, integers exactly, doubles in their shortest form
// (1999.0 -> "1999", 12.5 -> "12.5"), booleans "true"/"false", null "", lists and maps as compact JSON.
QString valueText(const json::value &value);
QString valueText(const json::value *value);

// A yes/no word of a loosely typed flag: "1", "true", "yes" give true, "0", "false", "no" give false (trimmed, any
// case); any other word gives nothing.
std::optional<bool> yesNoWord(const QString &word);

// Which texts count as empty when readers look for the first non-empty value. "null" is the placeholder in any
// letter case ("NULL", "Null").
enum class EmptyTexts {
    blank,           // only text that is empty after trimming
    blankOrNull,     // ... and "null"
    loose,           // ... and "null", "undefined", "[]", "{}" (the backend's usual placeholders)
};
bool isEmptyText(const QString &trimmed, EmptyTexts rule);

// The one first-non-empty reader. Every place that takes "the first of these that is filled" goes through it
// and names the placeholders it skips with `rule`.
//
// The trimmed text of the first member of `record` named in `keys` whose text is not empty under `rule`
// (absent members and JSON null are empty); an empty QString when none is.
QString firstNonEmptyText(const json::object &record, std::initializer_list<std::string_view> keys,
                          EmptyTexts rule = EmptyTexts::loose);
QString firstNonEmptyText(const json::value &record, std::initializer_list<std::string_view> keys,
                          EmptyTexts rule = EmptyTexts::loose);
// The same over texts already read, in order: `firstNonEmptyText({typed, stored, fallback})`. A value read from a
// record joins through valueText (a missing member or null gives "", which is empty).
QString firstNonEmptyText(const QStringList &texts, EmptyTexts rule = EmptyTexts::loose);

// The text form (valueText) of the member `key` of `record`, as it stands (untrimmed); "" when it is absent or null.
QString memberText(const json::object &record, std::string_view key);

// The first member of `record` named in `keys` that is present and not JSON null (an empty text counts); null when
// none is. The pointer points into `record`.
const json::value *firstPresent(const json::object &record, std::initializer_list<std::string_view> keys);

// Members by name without throwing: null when absent or when `value` is no object. The pointers point into the
// argument: the `json::object` forms read a record in place (without them an object argument would be copied into
// a temporary value that is gone by the time the pointer is used).
const json::value *member(const json::value &value, std::string_view key);
const json::object *memberObject(const json::value &value, std::string_view key);
const json::array *memberArray(const json::value &value, std::string_view key);
const json::value *member(const json::object &object, std::string_view key);
const json::object *memberObject(const json::object &object, std::string_view key);
const json::array *memberArray(const json::object &object, std::string_view key);

// The value as an object (the empty object when it is none) - for readers that treat "not a map" as empty.
const json::object &objectOrEmpty(const json::value &value);
const json::array &arrayOrEmpty(const json::value &value);

// A number from a reply read into an integer: the fraction dropped (toward zero; a reader that rounds rounds
// first), the result clamped to the target's range, so 1e20 reads as the largest value and never wraps to a
// negative one. NaN and infinity are no number (nullopt). The value forms read the number kinds only (64-bit
// integers exactly, then clamped to `int` for the `int` form); anything else is nullopt.
std::optional<int> intOfNumber(double number);
std::optional<qint64> int64OfNumber(double number);
std::optional<int> intOfNumber(const json::value &value);
std::optional<qint64> int64OfNumber(const json::value &value);
// Sums, differences and products of such integers: they stop at the type's limits instead of wrapping (two
// quantities of 1e20 add up to the largest value, never to a negative one).
int saturatingAdd(int a, int b);
qint64 saturatingAdd(qint64 a, qint64 b);
qint64 saturatingSub(qint64 a, qint64 b);
qint64 saturatingMul(qint64 a, qint64 b);

// Parsing and writing. parseJson never throws; it gives nullopt for anything that is not valid JSON.
std::optional<json::value> parseJson(std::string_view bytes);
std::optional<json::value> parseJson(const QByteArray &bytes);
std::optional<json::value> parseJson(const QString &text);
QByteArray toJsonBytes(const json::value &value);
QString toJsonText(const json::value &value);

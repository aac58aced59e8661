// The inventory operation page's rules for records and route texts: which values count as meaningful, how two
// records are merged, how nested records are unwrapped, how prices are read and written, which pictures a record
// holds, and how route arguments (plain, percent-encoded once more, or JSON) are decoded. Pure functions, so
// every mode of the page and its tests share one reading.
#pragma once

#include "core/utils/json_value.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace inventory_operation {

// The page's "first non-empty" is the shared reader under EmptyTexts::blankOrNull: "undefined", "[]" and "{}"
// count as values here.

// Meaningful: present, not a blank text or "null"/"undefined", not an empty list or map; numbers and booleans
// always.
bool isMeaningfulValue(const json::value *value);
// The first meaningful member of `record` named in `keys`, or null.
const json::value *firstMeaningfulValue(const json::object &record, std::initializer_list<std::string_view> keys);
// Writes the first meaningful candidate (unchanged) under `key`; nothing when none is.
void putFirstMeaningful(json::object &target, std::string_view key,
                        std::initializer_list<const json::value *> candidates);
// A copy of the object, or {} for anything else.
json::object asStringMap(const json::value *value);

// A copy of `base` with every meaningful entry of `over` written over it.
json::object mergeMeaningfulMaps(const json::object &base, const json::object &over);
// A copy of `base` with each meaningful entry of `extra` added only where `base` has no meaningful value.
json::object mergeMissingMeaningfulMaps(const json::object &base, const json::object &extra);

// Up to 4 times into the first of `product`, `detail`, `item`, `record` that holds a non-empty map.
json::object normalizeDetailMap(const json::object &detail);
// Up to 4 times into `data` while it is a map.
json::object extractMap(const json::object &reply);

// Removes `cost_price`, `cost` and `purchase_price`.
void redactLocalCostFields(json::object &detail);

// Price texts: "," removed and trimmed; none for empty or not a number.
std::optional<double> parseDoubleText(const QString &text);
// How a percentage text's fraction is made whole.
enum class FractionRule { halfAwayFromZero, towardZero };
// A battery health or other percentage text as a whole number: "%" removed and trimmed; an integer as it stands,
// else a finite number made whole by `rule`; none when blank or not a number.
std::optional<qint64> wholePercentText(const QString &text, FractionRule rule);
// The value's number when above 0.
std::optional<double> optionalPriceValue(const json::value *value);
// 7 -> "7", 12.5 -> "12.5", 12.345 -> "12.35".
QString formatCompactNumber(double value);
// The compact form of the first value above 0; "" when none is.
QString firstEditOptionalPriceText(std::initializer_list<const json::value *> values);

// A loose flag as an integer: true 1, false 0, a number its integer part, "true"/"yes" 1, another text its
// integer value, else 0.
int flagInt(const json::value *value);

// The record's distinct resolved picture addresses in order (`images`, then the JSON texts `photos` and
// `images_json`, then `mainImage`, `image`, `photo`, `thumb`), without those in `failed`.
QStringList detailImages(const json::object &record, const QSet<QString> &failed = {});
// Trimmed, non-empty, the first 6 (duplicates kept).
QStringList limitProductImages(const QStringList &urls);
// Non-empty and either an identity or name field, or at least one picture.
bool hasRenderableDetail(const json::object &detail, const QSet<QString> &failed = {});

// The record's explicit peer-price permission (`can_view_peer_price`, `canViewPeerPrice`, then the same under
// nested `permissions` maps), or none.
std::optional<bool> explicitPeerPricePermission(const json::object &record);

// Route texts: "" for none; the trimmed text percent-decoded once more, or the trimmed text when that fails.
QString decodeRouteText(const std::optional<QString> &value);
// A JSON object from a route argument, also one percent-encoded once more; {} otherwise.
json::object decodeQueryMap(const std::optional<QString> &value);
// The user id of a user or store id text: trimmed, placeholders empty, "store_user_" dropped.
QString normalizeUserId(const QString &text);

} // namespace inventory_operation

/*
 * Converts a store between backend replies, the editable form, the cached record and the save
 * request. extractStoreMap finds the store's map inside replies of varying shape, and
 * applyStoreMap lays it over a form, where blank values leave the form as it was; the phone is the
 * one field a record can clear. cacheRecord and saveBody write the form out again, and cachedStore
 * reads the cached copy back for its owner. The last functions turn AddressResult places into
 * display texts and a comparison key. No state is kept between calls.
 */
#include "features/store/data/store_profile.h"

#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/product/community_city_helper.h"
#include "core/utils/json_value.h"

#include <QRegularExpression>

#include <cmath>

namespace json = boost::json;

namespace store_profile {

// One of these keys is enough to make a map count as a store record. Some fields that
// applyStoreMap reads are not listed: a map holding just "license" or "description" is not
// recognised as a store.
constexpr std::string_view storeKeys[] = {"name", "shop_name", "address", "shop_address", "phone", "storePhone",
                                          "store_phone", "ownerPhone", "owner_phone", "mobile", "storefront",
                                          "serviceQrCode", "service_qrcode", "service_qr_code", "city", "location",
                                          "latitude", "longitude"};

// Accepts an object, or text holding JSON for an object, for a list whose first element is an
// object, or for another such text. An empty map means nothing usable was found. The depth counts
// texts nested in texts and stops the recursion after five levels.
json::object decodePayloadMap(const json::value *value, int depth = 0)
{
    if (!value || value->is_null() || depth > 4)
        return {};
    if (value->is_object())
        return value->as_object();
    if (!value->is_string())
        return {};
    const QString text = valueText(*value).trimmed();
    if (text.isEmpty())
        return {};
    const std::optional<json::value> parsed = parseJson(text);
    if (!parsed)
        return {};
    if (parsed->is_object())
        return parsed->as_object();
    if (parsed->is_array() && !parsed->as_array().empty() && parsed->as_array().front().is_object())
        return parsed->as_array().front().as_object();
    if (parsed->is_string())
        return decodePayloadMap(&*parsed, depth + 1);
    return {};
}

// Unwraps layers until a map with a store key appears; an empty map means none was found. For
// {"data":{"store":{"name":"A"}}} the outer map has no store key, so its "data" is taken, whose
// "store" then yields {"name":"A"}.
json::object normalizeStorePayload(const json::value *value, int depth = 0)
{
    json::object map = decodePayloadMap(value);
    if (map.empty() || depth > 4)
        return {};
    for (std::string_view key : {"store", "storeInfo", "store_info"}) {
        const json::value *inner = map.if_contains(key);
        if (inner && !inner->is_null()) {
            json::object decoded = decodePayloadMap(inner);
            if (!decoded.empty())
                map = std::move(decoded);
            // The first wrapper key that is not null decides. If it decodes to nothing, the outer
            // map stays in place and is judged itself.
            break;
        }
    }
    // Tested before "data" is opened, so a map that has both a store key and a "data" entry is
    // taken as the store itself.
    if (StoreProfile::isStoreRecord(map))
        return map;
    const json::object data = decodePayloadMap(map.if_contains("data"));
    if (!data.empty()) {
        const json::value wrapped(data);
        return normalizeStorePayload(&wrapped, depth + 1);
    }
    return {};
}

std::optional<double> numberOf(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const json::value *value = record.if_contains(key);
        if (!value || value->is_null())
            continue;
        const QString t = valueText(*value).trimmed();
        if (t.isEmpty() || t == QLatin1String("null"))
            continue;
        // The first key with real text decides, even when that text is no number:
        // {"latitude":"abc","lat":22.5} gives nullopt, while a blank or null "latitude" lets "lat"
        // answer.
        return StoreProfile::parseDouble(t);
    }
    return std::nullopt;
}

// Callers pass the form's present value as current, so a record that lacks the field, or has it
// blank or as "null", leaves the form unchanged.
QString fieldOf(const json::object &record, std::initializer_list<std::string_view> keys, const QString &current)
{
    for (std::string_view key : keys) {
        const QString t = StoreProfile::firstNonEmpty({record.if_contains(key)});
        if (!t.isEmpty())
            return t;
    }
    return current;
}

// Finds the number after the label, with an ASCII or full-width colon and optional spaces:
// "纬度:22.5431 经度:114.0579" with 经度 gives 114.0579. The word goes into the pattern unescaped, so it
// must contain no regular expression characters.
std::optional<double> coordinateIn(const QString &location, const QString &word)
{
    const QRegularExpression pattern(word + QStringLiteral("[：:]\\s*(-?\\d+\\.?\\d*)")); // joined-text: ok (a pattern)
    const QRegularExpressionMatch match = pattern.match(location.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return StoreProfile::parseDouble(match.captured(1));
}

// The cached record keeps the key with an explicit null for an unknown coordinate, whereas
// saveBody leaves the key out.
json::value numberOrNull(std::optional<double> value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

} // namespace store_profile

// City, location, coordinates, licence, description and opening hours do not count: a form with
// just opening hours filled in is still regarded as empty.
bool StoreProfileForm::hasMeaningfulContent() const
{
    return !name.trimmed().isEmpty() || !address.trimmed().isEmpty() || !phone.trimmed().isEmpty()
           || !storefront.trimmed().isEmpty() || !serviceQrCode.trimmed().isEmpty();
}

namespace StoreProfile {

// Base "k" with user " 7 " gives "k_7". A blank user gives the bare base, so callers without a
// user share one key.
QString perUserKey(const QString &base, const QString &userId)
{
    const QString id = userId.trimmed();
    return id.isEmpty() ? base : base + QLatin1Char('_') + id;
}

QString cacheKey(const QString &userId)
{
    return perUserKey(QStringLiteral("cache_store_page_v3"), userId);
}

// Null pointers are allowed, so results of if_contains can be passed in without a check. The text
// "null" counts as absent, like a real null.
QString firstNonEmpty(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (!value || value->is_null())
            continue;
        const QString t = valueText(*value).trimmed();
        if (!t.isEmpty() && t != QLatin1String("null"))
            return t;
    }
    return {};
}

std::optional<double> parseDouble(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Looks at the presence of a key and not its value: {"phone":null} counts as a store record.
bool isStoreRecord(const json::object &map)
{
    for (std::string_view key : store_profile::storeKeys)
        if (map.contains(key))
            return true;
    return false;
}

json::object extractStoreMap(const json::object &reply)
{
    using namespace store_profile;
    // A non-empty single map is final: its result is returned even when no store is found in it,
    // and the routes below are not tried. It is wrapped in a named value because
    // normalizeStorePayload takes a pointer.
    if (const std::optional<json::object> single = ResponseParser::extractSingleMap(reply); single && !single->empty()) {
        const json::value wrapped(*single);
        return normalizeStorePayload(&wrapped);
    }
    const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
    if (json::object normalized = normalizeStorePayload(&unwrapped); !normalized.empty())
        return normalized;
    const json::object &data = objectOrEmpty(unwrapped);
    // Last attempt: the wrapper keys are tried in the unwrapped data first, then in the reply. The
    // first one that is not null settles the result, even if that is empty.
    for (const json::object *source : {&data, &reply}) {
        for (std::string_view key : {"store", "storeInfo", "store_info", "data"}) {
            const json::value *value = source->if_contains(key);
            if (value && !value->is_null()) {
                const json::value decoded(decodePayloadMap(value));
                return normalizeStorePayload(&decoded);
            }
        }
    }
    return {};
}

QString editableStorePhone(const json::object &record, const QString &current)
{
    const QString storePhone = firstNonEmpty({record.if_contains("storePhone"), record.if_contains("store_phone")});
    if (!storePhone.isEmpty())
        return storePhone;
    // A store phone that is present but blank means the store has none, so neither the general
    // phone nor the form's value steps in: {"storePhone":"","phone":"123"} gives an empty text.
    // Without either store key, "phone", "mobile" and "tel" are tried, then current.
    if (record.contains("storePhone") || record.contains("store_phone"))
        return {};
    const QString phone = firstNonEmpty({record.if_contains("phone"), record.if_contains("mobile"), record.if_contains("tel")});
    return phone.isEmpty() ? current : phone;
}

void applyStoreMap(StoreProfileForm &form, const json::object &record, bool keepFilledLocation)
{
    using store_profile::fieldOf;
    form.name = fieldOf(record, {"name", "shop_name"}, form.name);
    form.address = fieldOf(record, {"address", "shop_address"}, form.address);
    form.phone = editableStorePhone(record, form.phone);
    form.description = fieldOf(record, {"description", "desc"}, form.description);
    // With keepFilledLocation a location already in the form survives the record, while a blank
    // one is still filled. A record without a location of its own supplies its address instead.
    if (!keepFilledLocation || form.location.trimmed().isEmpty())
        form.location = fieldOf(record, {"location", "position", "address"}, form.location);

    // The city is worked out from a copy of the record in which the form's non-blank address,
    // location and city replace the record's. Address and location must therefore be updated
    // before this point, or the city would be derived from the old ones.
    json::object forCity = record;
    if (!form.address.trimmed().isEmpty())
        forCity["address"] = toJsonString(form.address.trimmed());
    if (!form.location.trimmed().isEmpty())
        forCity["location"] = toJsonString(form.location.trimmed());
    if (!form.city.trimmed().isEmpty())
        forCity["city"] = toJsonString(form.city.trimmed());
    const QString city = resolveCommunityStoreCity(forCity).city;
    // An unresolved city leaves the form's city alone instead of blanking it.
    if (!city.isEmpty())
        form.city = city;

    form.storefront = fieldOf(record, {"storefront", "store_front"}, form.storefront);
    form.serviceQrCode = fieldOf(record, {"serviceQrCode", "service_qrcode", "service_qr_code", "qr_code", "qrCode"},
                                 form.serviceQrCode);
    form.license = fieldOf(record, {"license", "business_license"}, form.license);
    form.openTime = fieldOf(record, {"openTime", "open_time", "business_start_time"}, form.openTime);
    form.closeTime = fieldOf(record, {"closeTime", "close_time", "business_end_time"}, form.closeTime);
    // Latitude and longitude are taken separately, and a missing or unreadable one keeps the
    // form's value.
    if (const std::optional<double> latitude = store_profile::numberOf(record, {"latitude", "lat"}))
        form.latitude = latitude;
    if (const std::optional<double> longitude = store_profile::numberOf(record, {"longitude", "lng"}))
        form.longitude = longitude;
}

json::object cacheRecord(const StoreProfileForm &form, const QString &userId, qint64 nowMs)
{
    json::object store;
    store["name"] = toJsonString(form.name.trimmed());
    store["address"] = toJsonString(form.address.trimmed());
    store["city"] = toJsonString(form.city);
    store["location"] = toJsonString(form.location.trimmed());
    store["latitude"] = store_profile::numberOrNull(form.latitude);
    store["longitude"] = store_profile::numberOrNull(form.longitude);
    store["phone"] = toJsonString(form.phone.trimmed());
    // The phone is written under both keys so that reading the record back finds "storePhone".
    // Even when blank, its presence keeps a cleared phone cleared in editableStorePhone.
    store["storePhone"] = toJsonString(form.phone.trimmed());
    store["storefront"] = toJsonString(form.storefront);
    store["serviceQrCode"] = toJsonString(form.serviceQrCode);
    store["license"] = toJsonString(form.license);
    store["openTime"] = toJsonString(form.openTime);
    store["closeTime"] = toJsonString(form.closeTime);
    store["description"] = toJsonString(form.description.trimmed());
    json::object record;
    record["user_id"] = toJsonString(userId);
    record["store"] = std::move(store);
    // The time is passed in and stored as given; cachedStore does not look at it, so judging the
    // record's age is up to the caller.
    record["ts"] = nowMs;
    return record;
}

// Hands out the cached store if it belongs to this user: a record owned by "7" gives nullopt for
// user "8". A record that names no owner is accepted for whichever user asks, and a "store" that
// is not an object counts as no cache.
std::optional<json::object> cachedStore(const json::object &record, const QString &userId)
{
    const QString owner = firstNonEmpty({record.if_contains("user_id")}).isEmpty()
                              ? firstNonEmpty({record.if_contains("userId")})
                              : firstNonEmpty({record.if_contains("user_id")});
    if (!owner.isEmpty() && owner != userId.trimmed())
        return std::nullopt;
    const json::value *store = record.if_contains("store");
    if (!store || !store->is_object())
        return std::nullopt;
    return store->as_object();
}

// Eleven digits starting with 1 and then 3 to 9. Nothing is trimmed here, so a number with a
// leading space is rejected and the caller has to trim first.
bool isValidStorePhone(const QString &phone)
{
    static const QRegularExpression pattern(QStringLiteral("^1[3-9]\\d{9}$"));
    return pattern.match(phone).hasMatch();
}

// Reads back the text that DeviceLocationService::coordinateText writes; a location that is an
// ordinary address gives nullopt.
std::optional<double> latitudeIn(const QString &location)
{
    return store_profile::coordinateIn(location, QStringLiteral("纬度"));
}

std::optional<double> longitudeIn(const QString &location)
{
    return store_profile::coordinateIn(location, QStringLiteral("经度"));
}

// City and coordinates come from the parameters and not from the form, whose own values for them
// are ignored here. The caller must pass the final ones.
json::object saveBody(const StoreProfileForm &form, const QString &userId, const QString &city,
                      std::optional<double> latitude, std::optional<double> longitude)
{
    json::object body;
    body["user_id"] = toJsonString(userId);
    body["name"] = toJsonString(form.name.trimmed());
    body["address"] = toJsonString(form.address.trimmed());
    body["city"] = toJsonString(city);
    body["region"] = json::array();
    body["location"] = toJsonString(form.location.trimmed());
    // An unknown coordinate is left out of the request rather than sent as zero or null.
    if (latitude)
        body["latitude"] = *latitude;
    if (longitude)
        body["longitude"] = *longitude;
    body["phone"] = toJsonString(form.phone.trimmed());
    body["storePhone"] = toJsonString(form.phone.trimmed());
    body["storefront"] = toJsonString(form.storefront);
    // The QR code goes out under three spellings and the opening hours under two. A change to one
    // of these values must reach its other spellings as well, or the request would contradict
    // itself.
    body["serviceQrCode"] = toJsonString(form.serviceQrCode);
    body["service_qrcode"] = toJsonString(form.serviceQrCode);
    body["service_qr_code"] = toJsonString(form.serviceQrCode);
    body["license"] = toJsonString(form.license);
    body["openTime"] = toJsonString(form.openTime);
    body["closeTime"] = toJsonString(form.closeTime);
    body["open_time"] = toJsonString(form.openTime);
    body["close_time"] = toJsonString(form.closeTime);
    body["description"] = toJsonString(form.description.trimmed());
    return body;
}

// Both names are formatted before they are compared, so two spellings that format alike do not
// count as a change. An empty candidate keeps the current city.
QString nextStoreCity(const QString &currentCity, const QString &candidate)
{
    const QString current = formatCommunityCityName(currentCity.trimmed());
    const QString next = formatCommunityCityName(candidate);
    if (current.isEmpty())
        return next;
    if (!next.isEmpty() && next != current)
        return next;
    return current;
}

QString httpsImageUrl(const QString &address)
{
    const QString t = address.trimmed();
    if (t.isEmpty() || t == QLatin1String("null"))
        return {};
    if (t.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + t;
    if (t.startsWith(QLatin1String("http://")))
        return AppImageUrl::normalizeHttps(t); // plain HTTP stays only under a local test image host
    if (t.startsWith(QLatin1Char('/')))
        return ApiClient::instance().adminUrl(t);
    return t;
}

QString locationDisplay(const AddressResult &place)
{
    const QString address = place.address.trimmed();
    const QString name = place.name.trimmed();
    // The name is added when the address does not already contain it: "科技园1号" with "科技园" stays as
    // it is, and with "大厦" becomes "科技园1号 大厦".
    if (!address.isEmpty() && !name.isEmpty() && !address.contains(name))
        return address + QLatin1Char(' ') + name;
    if (!address.isEmpty())
        return address;
    if (!name.isEmpty())
        return name;
    return DeviceLocationService::coordinateText(place.point);
}

// A missing, non-finite, zero or negative distance gives an empty text, which displaySubtitle
// takes as no distance. 850.4 becomes "850m内" and 1540 becomes "1.5km内".
QString distanceText(std::optional<double> meters, const PlaceTextTranslate &translate)
{
    if (!meters || !std::isfinite(*meters) || *meters <= 0)
        return {};
    const bool kilometres = *meters >= 1000;
    const QString pattern = kilometres ? QStringLiteral("%1km内") : QStringLiteral("%1m内");
    const QString number = kilometres ? QString::number(*meters / 1000, 'f', 1) : QString::number(std::lround(*meters));
    // The pattern is translated before the number goes in, so one translation serves all
    // distances; it has to keep the %1.
    return (translate ? translate(pattern) : pattern).arg(number);
}

// The order of the cases sets the priority: distance with address, distance with city, then city
// with address. The city is dropped when the address already contains it, so "深圳市南山区" with city
// "深圳市" and no distance shows the address alone. The coordinates stand in when nothing else is
// known.
QString displaySubtitle(const AddressResult &place, const PlaceTextTranslate &translate)
{
    const QString address = place.address.trimmed();
    const QString city = place.city.trimmed();
    const QString distance = distanceText(place.distanceMeters, translate);
    if (!distance.isEmpty() && !address.isEmpty())
        return distance + QStringLiteral(" | ") + address;
    if (!distance.isEmpty() && !city.isEmpty())
        return distance + QStringLiteral(" | ") + city;
    if (!address.isEmpty() && !city.isEmpty() && !address.contains(city))
        return city + QStringLiteral(" | ") + address;
    if (!address.isEmpty())
        return address;
    if (!city.isEmpty())
        return city;
    return DeviceLocationService::coordinateText(place.point);
}

// Six decimals are about 0.1 m of latitude, so tiny differences do not separate two places:
// 22.5431 and 22.54310001 both become "22.543100". Name and address must match exactly after
// trimming.
QString dedupeKey(const AddressResult &place)
{
    return place.name.trimmed() + QLatin1Char('|') + place.address.trimmed() + QLatin1Char('|')
           + QString::number(place.point.latitude, 'f', 6) + QLatin1Char('|')
           + QString::number(place.point.longitude, 'f', 6);
}

} // namespace StoreProfile

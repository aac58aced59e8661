// The store profile as the store page and the desktop store settings dialog keep it: the form's values, how a
// backend reply is searched for the store record and applied, the per-user cache record
// `cache_store_page_v3_<userId>`, the save body with its checks, and the place texts of the location picker.
// Pure rules; StoreProfileService does the requests and the preferences writes.
#pragma once

#include "features/store/data/device_location_service.h"

#include <QString>
#include <boost/json.hpp>

#include <functional>
#include <optional>

struct StoreProfileForm {
    QString name;
    QString address;
    QString phone;
    QString location;
    QString description;
    QString city;
    QString storefront;
    QString serviceQrCode;
    QString license;
    QString openTime = QStringLiteral("09:00");
    QString closeTime = QStringLiteral("21:00");
    std::optional<double> latitude;
    std::optional<double> longitude;

    // Name, address or phone filled, or a storefront or service QR code picture.
    bool hasMeaningfulContent() const;
};

namespace StoreProfile {

// "<base>_<userId>", or the base alone for an empty user id.
QString perUserKey(const QString &base, const QString &userId);
QString cacheKey(const QString &userId); // cache_store_page_v3_<userId>

// The first value whose text, trimmed, is neither empty nor exactly "null" ("NULL" counts as a value).
QString firstNonEmpty(std::initializer_list<const boost::json::value *> values);
std::optional<double> parseDouble(const QString &text);

// A map holding any of the 18 store keys.
bool isStoreRecord(const boost::json::object &map);
// The store record of a reply (plain, a JSON text, a list, or nested under data/store/storeInfo/store_info).
boost::json::object extractStoreMap(const boost::json::object &reply);
// The phone the form edits: the store phone keys win, even empty; else phone, mobile, tel; else `current`.
QString editableStorePhone(const boost::json::object &record, const QString &current);
// Lays a record over the form; a filled location stays when `keepFilledLocation`.
void applyStoreMap(StoreProfileForm &form, const boost::json::object &record, bool keepFilledLocation);

boost::json::object cacheRecord(const StoreProfileForm &form, const QString &userId, qint64 nowMs);
// The record's `store` map when the record belongs to `userId` (or names nobody); nullopt otherwise.
std::optional<boost::json::object> cachedStore(const boost::json::object &record, const QString &userId);

// "^1[3-9]\d{9}$".
bool isValidStorePhone(const QString &phone);
// The numbers after "纬度:" and "经度:" (ASCII or full-width colon) in a location text.
std::optional<double> latitudeIn(const QString &location);
std::optional<double> longitudeIn(const QString &location);
// The save body, in the order the backend expects; coordinates only when known.
boost::json::object saveBody(const StoreProfileForm &form, const QString &userId, const QString &city,
                             std::optional<double> latitude, std::optional<double> longitude);

// The city the typed address leads to (the current one unless the candidate differs and is not empty).
QString nextStoreCity(const QString &currentCity, const QString &candidate);
// Image addresses: "//" gets "https:", "http://" becomes "https://", "/" gets the admin base.
QString httpsImageUrl(const QString &address);

// Place texts of the location hand-off and the picker.
QString locationDisplay(const AddressResult &place);
// "351m内", "1.5km内": the client's words around the number, through `translate` when one is given (the page's
// language); without one, in Chinese.
using PlaceTextTranslate = std::function<QString(const QString &)>;
QString distanceText(std::optional<double> meters, const PlaceTextTranslate &translate = {});
QString displaySubtitle(const AddressResult &place, const PlaceTextTranslate &translate = {});
QString dedupeKey(const AddressResult &place);

} // namespace StoreProfile

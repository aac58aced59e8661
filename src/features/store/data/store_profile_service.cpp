/*
 * Loads, checks and saves a store's form, with the backend as the main copy and AppStorage as the
 * local one. Reads go through one shared GET helper that tries twice, and the reply or the cached
 * record then passes through the StoreProfile rules. A save runs in a fixed order: decide the
 * city, build the body, post it, and only then write the local copies, so a failed post leaves the
 * stored data as it was. The class holds no state of its own. Calls meet only in AppStorage, and
 * the coroutines take their arguments by value because they outlive the calling expression.
 */
#include "features/store/data/store_profile_service.h"

#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/product/community_city_helper.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QCoroTimer>

namespace json = boost::json;
using namespace std::chrono_literals;

namespace {
namespace store_profile_service {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The value changes with the clock, so lookups started at different milliseconds differ in their
// query. It is taken once per lookup: the second try inside getWithRetry sends the same `t` again.
json::object timeQuery()
{
    json::object query;
    query["t"] = now();
    return query;
}

QString text(const json::value &data, const char *key)
{
    return firstNonEmptyText(data, {key}, EmptyTexts::blankOrNull);
}

// The twin for the whole reply, which is an object, while the unwrapped data is held as a value.
// With both, a caller can list the two levels in its own order of preference.
QString text(const json::object &reply, const char *key)
{
    return firstNonEmptyText(reply, {key}, EmptyTexts::blankOrNull);
}

} // namespace store_profile_service
} // namespace

QString StoreProfileService::resolvedUserId()
{
    QStringList candidates{AuthContextResolver::readLocal().userId, AppStorage::userId()};
    // The record adds one candidate at the end, so its id counts only when the two before it are
    // empty.
    if (const std::optional<json::object> user = AppStorage::userInfo())
        candidates << firstNonEmptyText(*user, {"id", "user_id", "userId", "boss_user_id"}, EmptyTexts::blankOrNull);
    return firstNonEmptyText(candidates, EmptyTexts::blankOrNull);
}

bool StoreProfileService::applyCachedStore(StoreProfileForm &form, const QString &userId)
{
    // The trimmed id serves both the key and the owner check. A blank one stops here, because
    // cacheKey would give the bare base key, which belongs to no user.
    const QString id = userId.trimmed();
    if (id.isEmpty())
        return false;
    const std::optional<json::object> record = AppStorage::getJson(StoreProfile::cacheKey(id));
    if (!record)
        return false;
    // The key already names the user, yet the record's own user id is checked as well before any
    // of it reaches the form.
    const std::optional<json::object> store = StoreProfile::cachedStore(*record, id);
    if (!store)
        return false;
    StoreProfile::applyStoreMap(form, *store, false);
    return true;
}

QCoro::Task<void> StoreProfileService::saveCache(StoreProfileForm form, QString userId)
{
    if (userId.isEmpty())
        co_return;
    // save() calls this after the backend has accepted the store, so a storage failure here must
    // not make the save look failed.
    try {
        const auto formCacheKey = StoreProfile::cacheKey(userId);
        const auto formRecord = StoreProfile::cacheRecord(form, userId, store_profile_service::now());
        co_await AppStorage::setJson(formCacheKey,
                                     formRecord);
    } catch (...) {
    }
}

QCoro::Task<json::object> StoreProfileService::getWithRetry(QString endpoint, json::object query, bool skipContext,
                                                          ApiReadOwner owner)
{
    ApiGetOptions options;
    options.owner = owner;
    options.query = query;
    options.dedupe = false;
    options.skipContext = skipContext;
    try {
        const json::object reply = co_await ApiClient::instance().get(endpoint, options);
        co_return reply;
    } catch (...) {
        // Rethrows the original exception. Nobody waits for the answer of a page that has gone, so
        // a second request would be wasted.
        if (owner.gone())
            throw;
    }
    // The pause and the second try stand after the handler, not in it, because C++ forbids
    // co_await inside a catch block. A successful first try has already returned.
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(260ms);
    co_await pause;
    ApiGetOptions again = options;
    co_return co_await ApiClient::instance().get(endpoint, again);
}

QCoro::Task<json::object> StoreProfileService::fetchStoreRecord(QString userId, ApiReadOwner owner)
{
    json::object query;
    query["user_id"] = toJsonString(userId);
    const json::object reply = co_await getWithRetry(QStringLiteral("/api/get-store-simple.php"), query, true, owner);
    co_return StoreProfile::extractStoreMap(reply);
}

QCoro::Task<QString> StoreProfileService::defaultCityByIp(ApiReadOwner owner)
{
    using store_profile_service::text;
    try {
        const auto freshQuery = store_profile_service::timeQuery();
        const json::object reply = co_await getWithRetry(QStringLiteral("/api/ip-location.php"),
                                                         freshQuery, false, owner);
        const json::value data = ResponseParser::unwrapDataMap(reply);
        // The full name wins at either level before the plain one is looked at. With no full name,
        // a reply whose own `city` is A and whose data holds `city` B gives A.
        co_return formatCommunityCityName(firstNonEmptyText(
            {text(data, "full_city_name"), text(reply, "full_city_name"), text(reply, "city"), text(data, "city")},
            EmptyTexts::blankOrNull));
    } catch (...) {
    }
    co_return QString();
}

QCoro::Task<QString> StoreProfileService::determineCity(StoreProfileForm form)
{
    using store_profile_service::text;
    // Only these three fields go to the resolver. A city found from them ends the method without
    // any request.
    json::object store;
    store["city"] = toJsonString(form.city.trimmed());
    store["address"] = toJsonString(form.address.trimmed());
    store["location"] = toJsonString(form.location.trimmed());
    const QString resolved = resolveCommunityStoreCity(store).city;
    if (!resolved.isEmpty())
        co_return resolved;
    // A failed or empty lookup is not an error here: control falls through to the two readings of
    // the form's own text, and the result may still be empty.
    try {
        const auto freshQuery = store_profile_service::timeQuery();
        // owner: none (the city serves a save, which goes on when its page has gone)
        const json::object reply = co_await getWithRetry(QStringLiteral("/api/ip-location.php"),
                                                         freshQuery, false);
        const json::value data = ResponseParser::unwrapDataMap(reply);
        const QString city =
            formatCommunityCityName(firstNonEmptyText({text(reply, "city"), text(data, "city")}, EmptyTexts::blankOrNull));
        if (!city.isEmpty())
            co_return city;
    } catch (...) {
    }
    const QString fromAddress = extractCommunityCityFromAddress(form.address, true);
    if (!fromAddress.isEmpty())
        co_return fromAddress;
    co_return extractCommunityCityFromAddress(form.location, true);
}

// The checks run in order and the first failure wins. Blank text counts as missing, and an empty
// phone passes. For example, 12345678901 has 11 digits but is refused, since its second digit is
// not 3 to 9. save() does not call this, so callers check first.
QString StoreProfileService::saveProblem(const StoreProfileForm &form)
{
    if (form.name.trimmed().isEmpty())
        return QStringLiteral("请输入门店名称");
    if (form.address.trimmed().isEmpty())
        return QStringLiteral("请输入门店地址");
    const QString phone = form.phone.trimmed();
    if (!phone.isEmpty() && !StoreProfile::isValidStorePhone(phone))
        return QStringLiteral("请输入11位手机号");
    return QString();
}

QCoro::Task<StoreProfileForm> StoreProfileService::save(StoreProfileForm form, QString userId)
{
    const QString city = co_await determineCity(form);
    // Each coordinate is chosen by itself, the text before the form. A location holding only
    // "纬度:31.2" with a form longitude of 121.5 gives 31.2 and 121.5.
    const std::optional<double> latitude = StoreProfile::latitudeIn(form.location) ? StoreProfile::latitudeIn(form.location) : form.latitude;
    const std::optional<double> longitude = StoreProfile::longitudeIn(form.location) ? StoreProfile::longitudeIn(form.location) : form.longitude;
    json::object body = StoreProfile::saveBody(form, userId, city, latitude, longitude);
    ApiPostOptions options;
    options.body = body;
    // A failure leaves the coroutine here, before the form or any stored value has changed.
    co_await ApiClient::instance().post(QStringLiteral("/api/save-store-simple.php"), options);
    form.city = city;
    form.latitude = latitude;
    form.longitude = longitude;
    body["city"] = toJsonString(city);
    co_await AppStorage::setJson(QStringLiteral("storeInfo"), body);
    co_await AppStorage::setJson(QStringLiteral("store_info"), body);
    co_await AppStorage::setBool(QStringLiteral("storeInfoUpdated"), true);
    // The top bar, the profile card and the receipts read the store's name from the stored user record: a rename
    // shows there at once, not only after the next sign-in.
    const QString renamed = form.name.trimmed();
    if (std::optional<json::object> user = AppStorage::userInfo(); user && !renamed.isEmpty()) {
        json::object patch;
        patch["store_name"] = toJsonString(renamed);
        // `shop_name` is renamed only where the record already has it, so the patch never adds
        // that key.
        if (user->contains("shop_name"))
            patch["shop_name"] = toJsonString(renamed);
        co_await AppStorage::upsertUserInfo(patch);
    }
    // Runs after the city and coordinates were put into the form, so the cache holds what was
    // sent.
    co_await saveCache(form, userId);
    // Detached, so the caller gets its form without waiting for the poster request.
    // clearPosterCache swallows its own failures.
    startDetached(clearPosterCache(userId, QStringLiteral("store_info_saved")), QStringLiteral("store poster cache"));
    co_return form;
}

QCoro::Task<void> StoreProfileService::clearPosterCache(QString userId, QString reason)
{
    if (userId.isEmpty())
        co_return;
    try {
        ApiPostOptions options;
        options.body["action"] = "clear";
        options.body["user_id"] = toJsonString(userId);
        options.body["reason"] = toJsonString(reason);
        options.body["clear_all"] = true;
        options.body["timestamp"] = store_profile_service::now();
        co_await ApiClient::instance().post(QStringLiteral("/api/manage-combined-poster-cache.php"), options);
    } catch (...) {
    }
    // A separate try, so the local keys are removed even when the backend request failed. A
    // failing removal ends the loop and leaves the time below unwritten.
    try {
        for (const char *key : {"poster_cache_key", "last_poster_url", "combined_poster_cache", "shop_poster_cache", "storefront_cache"}) {
            const QString name = QString::fromLatin1(key);
            co_await AppStorage::remove(name);
        }
        const auto clearedAt = QString::number(store_profile_service::now());
        co_await AppStorage::setString(QStringLiteral("local_cache_cleared_at"), clearedAt);
    } catch (...) {
    }
}

QCoro::Task<AddressResult> StoreProfileService::completePlace(AddressResult place, ApiReadOwner owner)
{
    using store_profile_service::text;
    if (!place.address.trimmed().isEmpty() || place.name.trimmed().isEmpty())
        co_return place;
    QString address;
    QString city;
    try {
        json::object query;
        query["lat"] = place.point.latitude;
        query["lng"] = place.point.longitude;
        const json::object reply = co_await getWithRetry(QStringLiteral("/api/geocoder-proxy.php"), query, false, owner);
        const json::value data = ResponseParser::unwrapDataMap(reply);
        address = firstNonEmptyText({text(data, "address"), text(reply, "address")}, EmptyTexts::blankOrNull);
        city = formatCommunityCityName(
            firstNonEmptyText({text(data, "city"), text(reply, "city"), place.city.trimmed()}, EmptyTexts::blankOrNull));
    } catch (...) {
        // Both are reset together, so a failure part way through the reply leaves no half-filled
        // result.
        address.clear();
        city = place.city.trimmed();
    }
    // Without an address the place goes back untouched, and a city found on the way is dropped
    // with it.
    if (address.trimmed().isEmpty())
        co_return place;
    if (city.isEmpty())
        city = extractCommunityCityFromAddress(address, true);
    // Name, distance and point come from the given place; only address and city are new.
    co_return AddressResult{place.name, place.distanceMeters, address, city, place.point};
}

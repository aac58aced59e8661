// The requests and preferences writes of the store profile, shared by the store page and the desktop store
// settings dialog so both load, check and save the store the same way: the per-user cache record, the store
// read with one retry, the city decided at save time, the save with its copies under `storeInfo`/`store_info`,
// and the poster caches a save makes stale. StoreProfile (store_profile.h) holds the pure rules behind it.
#pragma once

#include "core/network/api_read_owner.h"
#include "features/store/data/store_profile.h"

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

class StoreProfileService
{
public:
    StoreProfileService() = delete;

    // The acting user id: the resolved auth context, the stored user id, else the stored user record's id.
    static QString resolvedUserId();

    // Lays the user's cache record over `form`; false when there is none for that user.
    static bool applyCachedStore(StoreProfileForm &form, const QString &userId);
    // Writes the cache record of `form` for the user (nothing for an empty id); a failed write is dropped.
    static QCoro::Task<void> saveCache(StoreProfileForm form, QString userId);

    // A GET tried once more after 260 ms; the second failure reaches the caller.
    // `owner`: the page the read is for; once it is gone the first failure reaches the caller, with no pause.
    static QCoro::Task<boost::json::object> getWithRetry(QString endpoint, boost::json::object query, bool skipContext,
                                                         ApiReadOwner owner = {});
    // The store record of /api/get-store-simple.php for the user (empty when the reply holds none).
    static QCoro::Task<boost::json::object> fetchStoreRecord(QString userId, ApiReadOwner owner = {});
    // The network location's city for an empty form ("full_city_name" first); empty when none. Never fails.
    static QCoro::Task<QString> defaultCityByIp(ApiReadOwner owner = {});
    // The city sent with a save: the one the form's city, address or location give; else the network
    // location's; else one read from the address, then from the location text. It serves a save, not a page:
    // a save once asked for decides its city in full, whether its page is still there or not.
    static QCoro::Task<QString> determineCity(StoreProfileForm form);

    // The sentence of the first check a save fails (name, address, an 11-digit phone when one is given);
    // empty when the form may be saved.
    static QString saveProblem(const StoreProfileForm &form);
    // Sends the store (city decided now, coordinates from the location text or the form) and, once it is
    // saved, stores the body under `storeInfo` and `store_info`, sets `storeInfoUpdated`, writes the cache and
    // starts clearing the poster caches. Gives the form as saved; request failures reach the caller.
    static QCoro::Task<StoreProfileForm> save(StoreProfileForm form, QString userId);
    // Asks the backend to drop the combined posters and removes the local poster keys. Never fails.
    static QCoro::Task<void> clearPosterCache(QString userId, QString reason);
    // A named place without an address gets one (and its city) from the backend's geocoder. Never fails.
    // `owner`: the page the place is for; once it is gone the place comes back as it was given.
    static QCoro::Task<AddressResult> completePlace(AddressResult place, ApiReadOwner owner = {});
};

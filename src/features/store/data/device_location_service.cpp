/*
 * Turns device positions, place-search answers and geocoding replies into AddressResult values. A
 * position passes the service and permission checks in getCurrentLocation, then goes to geocode,
 * which tries two endpoints in turn and falls back to the coordinates as text. Searches take
 * another path: the channel's answer goes through placesOf, which keeps the entries that
 * parseAddressResult can read and that have something to show. The default position provider sits
 * in one process-wide slot filled on first use. Waiting methods copy what they need from the
 * service before they suspend.
 */
#include "features/store/data/device_location_service.h"

#include "core/channels/method_channel.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/utils/json_value.h"

#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QObject>
#include <QRegularExpression>
#include <QCoroSignal>

#include <cmath>

Q_LOGGING_CATEGORY(lcLocation, "qnz.location")

namespace json = boost::json;

const QString LocationServiceException::servicesOff = QStringLiteral("定位服务未开启，请先打开系统定位");
const QString LocationServiceException::denied = QStringLiteral("定位权限被拒绝");
const QString LocationServiceException::deniedForever = QStringLiteral("定位权限已被永久拒绝，请到系统设置开启");

namespace device_location_service {

// One position request of a Qt source: finished with a position or an error.
class PositionWaiter : public QObject
{
    Q_OBJECT
public:
    // The first signal wins: done turns later ones away, so the stored position or error is not
    // overwritten and finished goes out once. The waiter has to exist before requestUpdate is
    // called, because the source may answer during that call.
    explicit PositionWaiter(QGeoPositionInfoSource *source)
    {
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            if (done)
                return;
            done = true;
            position = info;
            Q_EMIT finished();
        });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error e) {
            if (done)
                return;
            done = true;
            error = e;
            Q_EMIT finished();
        });
    }
    // Also read by the caller, to learn whether an answer came before it began to wait.
    bool done = false;
    QGeoPositionInfo position;
    QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError;

Q_SIGNALS:
    void finished();
};

// Qt Positioning. Qt 6.4 has no location-permission API, so the permission is "cannot be determined" and the
// request goes on; a machine without a position source reports its services as off.
class QtDevicePositionProvider : public DevicePositionProvider
{
public:
    QCoro::Task<bool> isServiceEnabled() override
    {
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        // Services count as on when a default source exists and supports at least one positioning
        // method. This source serves the check alone; currentPosition creates its own.
        co_return source && source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    }
    // getCurrentLocation asks for permission after denied and stops on the two refusals, so this
    // value passes straight through and requestPermission is not reached with this provider.
    QCoro::Task<LocationPermission> checkPermission() override { co_return LocationPermission::unableToDetermine; }
    QCoro::Task<LocationPermission> requestPermission() override { co_return LocationPermission::unableToDetermine; }
    QCoro::Task<GeoPoint> currentPosition() override
    {
        // The source is declared before the waiter and therefore outlives it. Both are kept in the
        // coroutine's frame across the wait, so the request still has its source when the answer
        // arrives.
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        // The earlier service check used a different source object, so a missing one has to be
        // handled here as well, with the same message for the user.
        if (!source)
            throw LocationServiceException(LocationServiceException::servicesOff);
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        PositionWaiter waiter(source.get());
        source->requestUpdate();
        // If the source answered inside requestUpdate, finished has already been emitted, and
        // waiting for it now would not end.
        if (!waiter.done)
            co_await qCoro(&waiter, &PositionWaiter::finished);
        // After an error the position is still default-constructed and so invalid, which lets one
        // test cover both an error and an unusable position. This is a plain runtime_error, which
        // callers can tell apart from the user-facing LocationServiceException.
        if (!waiter.position.isValid())
            throw std::runtime_error("the position source gave no position (error " + std::to_string(int(waiter.error)) + ")");
        const QGeoCoordinate c = waiter.position.coordinate();
        co_return GeoPoint{c.latitude(), c.longitude()};
    }
};

// Returning a reference lets shared() fill the slot and setSharedForTesting() replace it through
// the same variable.
std::shared_ptr<DevicePositionProvider> &sharedSlot()
{
    static std::shared_ptr<DevicePositionProvider> provider;
    return provider;
}

// The first value whose text, trimmed, is neither empty nor exactly "null".
QString text(std::initializer_list<ChannelValue> values)
{
    for (const ChannelValue &value : values) {
        QString t;
        // Values of other kinds, such as a list or a map, leave t empty and are passed over. For
        // example, {" null ", 12} gives "12".
        if (value.isString())
            t = value.toString();
        else if (value.isInt())
            t = QString::number(value.toInt());
        else if (value.isDouble())
            t = QString::number(value.toDouble(), 'g', 15);
        else if (value.isBool())
            t = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        t = t.trimmed();
        if (!t.isEmpty() && t != QLatin1String("null"))
            return t;
    }
    return {};
}

// Returns the first value that reads as a number. A string must be numeric as a whole and finite,
// otherwise the next value gets its turn: {"22.5m", 114} gives 114 and {" 22.5 ", 114} gives 22.5.
std::optional<double> number(std::initializer_list<ChannelValue> values)
{
    for (const ChannelValue &value : values) {
        if (value.isInt())
            return double(value.toInt());
        if (value.isDouble())
            return value.toDouble();
        if (value.isString()) {
            bool ok = false;
            const double parsed = value.toString().trimmed().toDouble(&ok);
            if (ok && std::isfinite(parsed))
                return parsed;
        }
    }
    return std::nullopt;
}

// Keeps the order of the answer and drops entries that cannot be used, so one bad entry does not
// spoil the rest. An answer that is not a list counts as no places rather than as a failure.
std::vector<AddressResult> placesOf(const ChannelValue &answer)
{
    std::vector<AddressResult> places;
    if (!answer.isList())
        return places;
    for (const ChannelValue &entry : answer.toList()) {
        std::optional<AddressResult> place = DeviceLocationService::parseAddressResult(entry);
        if (!place)
            continue;
        if (place->name.trimmed().isEmpty() && place->address.trimmed().isEmpty())
            continue;
        // Exactly 0,0 is treated as a missing position. A single zero is kept, so latitude 0 with
        // longitude 100 passes.
        if (place->point.latitude == 0 && place->point.longitude == 0)
            continue;
        places.push_back(std::move(*place));
    }
    return places;
}

// An empty field means not found. geocode tests and fills the two separately.
struct Geocoded {
    QString address;
    QString city;
};

// Address and city are looked up independently, first in the unwrapped data and then in the reply
// itself. If the data has just an address and the outer reply just a city, the result combines
// both.
Geocoded readGeocode(const json::object &reply)
{
    const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
    const json::object &data = objectOrEmpty(unwrapped);
    return {firstNonEmptyText({firstNonEmptyText(data, {"address"}, EmptyTexts::blankOrNull),
                               firstNonEmptyText(reply, {"address"}, EmptyTexts::blankOrNull)},
                              EmptyTexts::blankOrNull),
            firstNonEmptyText({firstNonEmptyText(data, {"city"}, EmptyTexts::blankOrNull),
                               firstNonEmptyText(reply, {"city"}, EmptyTexts::blankOrNull)},
                              EmptyTexts::blankOrNull)};
}

// The address of a point: the backend's geocoder, then its proxy, then the coordinates themselves. Given the
// client rather than the service, so that it runs on when a service held by a page is gone with it.
QCoro::Task<AddressResult> geocode(ApiClient *api, GeoPoint point, ApiReadOwner owner)
{
    Geocoded found;
    // A page gone by now (its position took a while) has no use for the address: nothing is asked for it.
    if (!owner.gone()) {
        // A failure here is swallowed so that the second endpoint gets its turn, just as when the
        // reply carries no address.
        try {
            ApiPostOptions options;
            options.body["latitude"] = point.latitude;
            options.body["longitude"] = point.longitude;
            const json::object reply = co_await api->post(QStringLiteral("/api/geocode.php"), options);
            found = readGeocode(reply);
        } catch (...) {
            found = {};
        }
    }
    // The owner is checked again because the page may have gone during the first request. A
    // successful second reply replaces both fields, including a city the first one gave without an
    // address.
    if (found.address.isEmpty() && !owner.gone()) {
        try {
            ApiGetOptions options;
            options.owner = owner;
            options.query["lat"] = point.latitude;
            options.query["lng"] = point.longitude;
            options.dedupe = false;
            const json::object reply = co_await api->get(QStringLiteral("/api/geocoder-proxy.php"), options);
            found = readGeocode(reply);
        } catch (...) {
            qCInfo(lcLocation) << "both geocoding requests failed; the coordinates stand for the address";
        }
    }
    // The address must be settled before the city, which is extracted from it. Coordinate text
    // contains none of 市, 区 or 县, so at this last fallback an unknown city stays empty.
    if (found.address.isEmpty())
        found.address = DeviceLocationService::coordinateText(point);
    if (found.city.isEmpty())
        found.city = DeviceLocationService::extractCityFromAddress(found.address);
    co_return AddressResult{QString(), std::nullopt, found.address, found.city, point};
}

} // namespace device_location_service

// Creates the Qt provider on first use, and again after the slot was set to null. The caller gets
// its own shared_ptr, so a provider replaced in the meantime lives on for those still holding it.
std::shared_ptr<DevicePositionProvider> DevicePositionProvider::shared()
{
    std::shared_ptr<DevicePositionProvider> &slot = device_location_service::sharedSlot();
    if (!slot)
        slot = std::make_shared<device_location_service::QtDevicePositionProvider>();
    return slot;
}

void DevicePositionProvider::setSharedForTesting(std::shared_ptr<DevicePositionProvider> provider)
{
    device_location_service::sharedSlot() = std::move(provider);
}

DeviceLocationService::DeviceLocationService(ApiClient *client, std::shared_ptr<DevicePositionProvider> positions)
    : m_client(client)
    , m_positions(std::move(positions))
{
}

// The null default is resolved at the time of the call, so constructing a service does not touch
// the shared client.
ApiClient *DeviceLocationService::client() const
{
    return m_client ? m_client : &ApiClient::instance();
}

QCoro::Task<GeoPoint> DeviceLocationService::getCurrentLocation() const
{
    // This local copy keeps the provider alive through the waits below, and no member is read
    // after it, so the service itself may go away meanwhile.
    const std::shared_ptr<DevicePositionProvider> positions = m_positions ? m_positions : DevicePositionProvider::shared();
    const bool enabled = co_await positions->isServiceEnabled();
    if (!enabled)
        throw LocationServiceException(LocationServiceException::servicesOff);
    LocationPermission permission = co_await positions->checkPermission();
    // A plain denial is asked about once, while deniedForever skips the request. Both refusals are
    // tested after this point because the request may answer with either; the remaining values go
    // on to the position.
    if (permission == LocationPermission::denied)
        permission = co_await positions->requestPermission();
    if (permission == LocationPermission::denied)
        throw LocationServiceException(LocationServiceException::denied);
    if (permission == LocationPermission::deniedForever)
        throw LocationServiceException(LocationServiceException::deniedForever);
    co_return co_await positions->currentPosition();
}

QCoro::Task<std::vector<AddressResult>> DeviceLocationService::searchLocations(QString query,
                                                                               std::optional<GeoPoint> center) const
{
    // A blank query ends here with no places and without a call to the channel.
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        co_return {};
    ChannelValue arguments;
    arguments.insert(QStringLiteral("query"), trimmed);
    // Without a centre the two coordinate keys are left out altogether rather than sent as zeros,
    // which would read as a real point.
    if (center) {
        arguments.insert(QStringLiteral("latitude"), center->latitude);
        arguments.insert(QStringLiteral("longitude"), center->longitude);
    }
    const MethodChannel channel(channelName);
    const ChannelValue answer = co_await channel.invokeMethod(QStringLiteral("searchLocations"), arguments);
    co_return device_location_service::placesOf(answer);
}

QCoro::Task<std::vector<AddressResult>> DeviceLocationService::nearbyLocations(GeoPoint point) const
{
    ChannelValue arguments;
    arguments.insert(QStringLiteral("latitude"), point.latitude);
    arguments.insert(QStringLiteral("longitude"), point.longitude);
    const MethodChannel channel(channelName);
    // Nothing is caught here, so a failure of the channel reaches the caller, whereas an answer
    // without usable entries comes back as an empty list.
    const ChannelValue answer = co_await channel.invokeMethod(QStringLiteral("nearbyLocations"), arguments);
    co_return device_location_service::placesOf(answer);
}

QCoro::Task<AddressResult> DeviceLocationService::reverseGeocode(GeoPoint point, ApiReadOwner owner) const
{
    ApiClient *api = client();
    co_return co_await device_location_service::geocode(api, point, owner);
}

QCoro::Task<std::optional<AddressResult>> DeviceLocationService::pickLocation(std::optional<GeoPoint>) const
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<AddressResult>> DeviceLocationService::chooseLocation(ApiReadOwner owner) const
{
    // Taken before the wait: a service held by a page may be gone with it by the time the position comes.
    ApiClient *api = client();
    const GeoPoint point = co_await getCurrentLocation();
    co_return co_await device_location_service::geocode(api, point, owner);
}

std::optional<AddressResult> DeviceLocationService::parseAddressResult(const ChannelValue &value)
{
    using namespace device_location_service;
    if (!value.isMap())
        return std::nullopt;
    const auto get = [&](const char *key) { return value.value(QString::fromLatin1(key)); };
    // Either spelling will do, and an unreadable "latitude" still lets "lat" supply the value.
    // Both coordinates are required, since a place without a point could not be located.
    const std::optional<double> latitude = number({get("latitude"), get("lat")});
    const std::optional<double> longitude = number({get("longitude"), get("lng")});
    if (!latitude || !longitude)
        return std::nullopt;
    AddressResult place;
    place.address = text({get("address"), get("detail")});
    place.name = text({get("name"), get("title")});
    // A city given in the entry wins, then one found in the address, then one found in the name.
    // With no city, address "科技园" and name "深圳市民中心", the result is "深圳市".
    place.city = text({get("city"), ChannelValue(extractCityFromAddress(place.address)),
                       ChannelValue(extractCityFromAddress(place.name))});
    // The distance is optional: an entry without one is kept and the field stays unset.
    place.distanceMeters = number({get("distanceMeters"), get("distance")});
    place.point = GeoPoint{*latitude, *longitude};
    return place;
}

QString DeviceLocationService::extractCityFromAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The run is greedy and starts at the earliest possible ideograph, so a province in front is
    // included. "上海市浦东新区" gives "上海市" because the match backs up to the last 市 it can end on.
    static const QRegularExpression city(QStringLiteral("([\\x{4e00}-\\x{9fa5}]{2,20}市)"));
    static const QRegularExpression district(QStringLiteral("([\\x{4e00}-\\x{9fa5}]{2,20}(区|县))"));
    if (const QRegularExpressionMatch m = city.match(trimmed); m.hasMatch())
        return m.captured(1);
    // Tried after 市 has failed, so a district does not displace a city: "浦东新区" alone gives "浦东新区".
    // Group 1 is the whole name; the inner group holds just the ending.
    if (const QRegularExpressionMatch m = district.match(trimmed); m.hasMatch())
        return m.captured(1);
    return {};
}

// Four decimals are about 11 m of latitude: 22.54312 becomes 22.5431. The labels and colons must
// stay as they are, because latitudeIn and longitudeIn search for them when the stored text is
// read back.
QString DeviceLocationService::coordinateText(GeoPoint point)
{
    // The location as the store record keeps it (and store_profile reads back): data, not a sentence.
    return QStringLiteral("纬度:%1 经度:%2") // joined-text: ok (the stored location)
        .arg(point.latitude, 0, 'f', 4)
        .arg(point.longitude, 0, 'f', 4);
}

#include "device_location_service.moc"

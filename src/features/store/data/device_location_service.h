// Places for the store profile screens: where the device is, which places match a keyword or lie near a point
// (the native place search behind the channel "qnz/location_search"), and the address of a coordinate (the
// backend's two geocoding endpoints). The service holds no state; every instance behaves the same.
//
// On the desktop no place-search service is reachable, so nothing answers the channel: searches fail with the
// missing-handler failure and the screens show their own texts. The device position comes from a
// DevicePositionProvider: the application's uses Qt Positioning, tests give a fake.
#pragma once

#include "core/network/api_read_owner.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class ApiClient;
class ChannelValue;

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint &) const = default;
};

struct AddressResult {
    QString name;
    std::optional<double> distanceMeters;
    QString address;
    QString city;
    GeoPoint point;
};

// One of the three sentences below, addressed to the user.
class LocationServiceException : public std::runtime_error
{
public:
    explicit LocationServiceException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }

    static const QString servicesOff;      // "定位服务未开启，请先打开系统定位"
    static const QString denied;           // "定位权限被拒绝"
    static const QString deniedForever;    // "定位权限已被永久拒绝，请到系统设置开启"
};

enum class LocationPermission {
    denied,
    deniedForever,
    whileInUse,
    always,
    unableToDetermine,
};

// What the service asks of the platform's location facility.
class DevicePositionProvider
{
public:
    virtual ~DevicePositionProvider() = default;
    virtual QCoro::Task<bool> isServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // One position at the best accuracy; platform failures raise.
    virtual QCoro::Task<GeoPoint> currentPosition() = 0;

    // The process's provider: Qt Positioning unless a test replaced it (null restores it).
    static std::shared_ptr<DevicePositionProvider> shared();
    static void setSharedForTesting(std::shared_ptr<DevicePositionProvider> provider);
};

class DeviceLocationService
{
public:
    // `client` null: ApiClient::instance(); `positions` null: DevicePositionProvider::shared().
    explicit DeviceLocationService(ApiClient *client = nullptr, std::shared_ptr<DevicePositionProvider> positions = {});

    static inline const QString channelName = QStringLiteral("qnz/location_search");

    QCoro::Task<GeoPoint> getCurrentLocation() const;
    QCoro::Task<std::vector<AddressResult>> searchLocations(QString query, std::optional<GeoPoint> center = {}) const;
    QCoro::Task<std::vector<AddressResult>> nearbyLocations(GeoPoint point) const;
    // Never fails: at worst the coordinate text with an empty city.
    // `owner`: the page the address is for; once it is gone its read is not asked again.
    QCoro::Task<AddressResult> reverseGeocode(GeoPoint point, ApiReadOwner owner = {}) const;
    // There is no map picker behind it: completes at once with no place.
    QCoro::Task<std::optional<AddressResult>> pickLocation(std::optional<GeoPoint> initial = {}) const;
    // reverseGeocode of the current location for `owner`; its failures pass on. It runs on when the service
    // (a page's member) is gone while the position is found.
    QCoro::Task<std::optional<AddressResult>> chooseLocation(ApiReadOwner owner = {}) const;

    // The place of one channel entry; nullopt when it is no map or lacks either coordinate.
    static std::optional<AddressResult> parseAddressResult(const ChannelValue &value);
    // "广东省深圳市" of "广东省深圳市南山区科技园": the first run of 2-20 ideographs ending in 市, else in 区 or 县.
    static QString extractCityFromAddress(const QString &address);
    // "纬度:22.5431 经度:114.0579".
    static QString coordinateText(GeoPoint point);

private:
    ApiClient *client() const;
    ApiClient *m_client;
    std::shared_ptr<DevicePositionProvider> m_positions;
};

// A device whose location service is on but whose permission is refused for good: the location picker shows
// its refusal and still searches.
#pragma once

#include "features/store/data/device_location_service.h"

class DeniedPositions : public DevicePositionProvider
{
public:
    QCoro::Task<bool> isServiceEnabled() override { co_return true; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return LocationPermission::deniedForever; }
    QCoro::Task<LocationPermission> requestPermission() override { co_return LocationPermission::deniedForever; }
    QCoro::Task<GeoPoint> currentPosition() override { co_return GeoPoint{}; }
};

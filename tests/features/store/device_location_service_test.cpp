// The location service: search and nearby places through the channel (a fake here; the desktop has none),
// reverse geocoding with its two backend steps and coordinate fallback, and the device position through a
// fake provider that covers the three refusals; the store's reads for a page that closes while they wait.
#include "features/store/data/device_location_service.h"
#include "features/store/data/store_profile_service.h"

#include "core/auth/session_fixture.h"
#include "core/channels/method_channel.h"
#include "support/nothing_pending.h"

#include <atomic>

namespace {
namespace device_location_service_test {

class FakePositions : public DevicePositionProvider
{
public:
    QCoro::Task<bool> isServiceEnabled() override { co_return enabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return checked; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++requests;
        co_return answered;
    }
    QCoro::Task<GeoPoint> currentPosition() override
    {
        if (onPosition)
            onPosition();
        co_return GeoPoint{22.54313, 114.05792};
    }

    bool enabled = true;
    LocationPermission checked = LocationPermission::whileInUse;
    LocationPermission answered = LocationPermission::whileInUse;
    int requests = 0;
    std::function<void()> onPosition; // runs while the position is being found
};

ChannelValue place(std::initializer_list<std::pair<const char *, ChannelValue>> entries)
{
    ChannelValue map;
    for (const auto &[key, value] : entries)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

class DeviceLocationServiceTest : public SessionFixture
{
protected:
    void TearDown() override
    {
        MethodChannelRegistry::removeHandler(DeviceLocationService::channelName);
        SessionFixture::TearDown();
    }
    QString failureOfCurrent()
    {
        try {
            runTask(service.getCurrentLocation());
        } catch (const LocationServiceException &error) {
            return error.message();
        }
        return QStringLiteral("(no failure)");
    }
    std::shared_ptr<FakePositions> positions = std::make_shared<FakePositions>();
    DeviceLocationService service{nullptr, positions};
};

} // namespace device_location_service_test
} // namespace

using device_location_service_test::DeviceLocationServiceTest;

TEST_F(DeviceLocationServiceTest, SearchGoesThroughTheChannelAndKeepsUsablePlaces)
{
    using device_location_service_test::place;
    // Nothing serves the channel on the desktop: the missing-handler failure reaches the caller.
    EXPECT_THROW(runTask(service.searchLocations(QStringLiteral("银行"))), MissingPluginException);

    ChannelValue sent;
    MethodChannelRegistry::setHandler(DeviceLocationService::channelName, [&](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
        sent = arguments;
        sent.insert(QStringLiteral("method"), method);
        co_return ChannelValue(ChannelValue::List{
            place({{"lat", "22.5"}, {"lng", "114.1"}, {"title", "平安银行"}, {"distance", "350"}}),
            place({{"latitude", 0.0}, {"longitude", 0.0}, {"name", "原点"}}),
            place({{"latitude", 0.0}, {"longitude", 114.1}, {"address", "广东省深圳市南山区科技园"}}),
            place({{"latitude", 22.5}, {"longitude", 114.1}, {"name", "null"}, {"address", " "}}),
            place({{"name", "无坐标"}}),
            ChannelValue("not a map"),
        });
    });
    EXPECT_TRUE(runTask(service.searchLocations(QStringLiteral("   "))).empty());
    EXPECT_TRUE(sent.isNull()) << "a blank query makes no channel call";

    const std::vector<AddressResult> found = runTask(service.searchLocations(QStringLiteral(" 银行 ")));
    EXPECT_EQ(sent.value(QStringLiteral("query")).toString(), QStringLiteral("银行"));
    EXPECT_FALSE(sent.contains(QStringLiteral("latitude"))) << "no centre, no coordinates";
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, QStringLiteral("平安银行"));
    EXPECT_EQ(found[0].address, QString());
    EXPECT_EQ(found[0].city, QString());
    EXPECT_EQ(found[0].distanceMeters, 350.0);
    EXPECT_EQ(found[1].city, QStringLiteral("广东省深圳市"));

    (void)runTask(service.nearbyLocations(GeoPoint{22.5, 114.1}));
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString(), QStringLiteral("nearbyLocations"));
    EXPECT_EQ(sent.value(QStringLiteral("latitude")).toDouble(), 22.5);
}

TEST_F(DeviceLocationServiceTest, ReverseGeocodeFallsBackStepByStep)
{
    // Both steps fail: the coordinate text and no city.
    AddressResult result = runTask(service.reverseGeocode(GeoPoint{22.54313, 114.05792}));
    EXPECT_EQ(result.address, QStringLiteral("纬度:22.5431 经度:114.0579"));
    EXPECT_EQ(result.city, QString());
    EXPECT_TRUE(result.name.isEmpty());

    // Step 1 gives a city only, step 2 an address only: the city comes from step 2's address.
    backend.on("POST", "/api/geocode.php", TestBackend::json(R"({"success":true,"data":{"city":"广州市"}})"));
    backend.on("GET", "/api/geocoder-proxy.php", TestBackend::json(R"({"success":true,"address":"广东省深圳市福田区"})"));
    result = runTask(service.reverseGeocode(GeoPoint{22.5, 114.0}));
    EXPECT_EQ(result.address, QStringLiteral("广东省深圳市福田区"));
    EXPECT_EQ(result.city, QStringLiteral("广东省深圳市"));
    const auto asked = backend.requestsTo("/api/geocoder-proxy.php");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().queryValue("lat"), "22.5");
    EXPECT_FALSE(runTask(service.pickLocation(GeoPoint{1, 2})).has_value());
}

TEST_F(DeviceLocationServiceTest, CurrentPositionRefusals)
{
    EXPECT_EQ(runTask(service.getCurrentLocation()), (GeoPoint{22.54313, 114.05792}));
    positions->enabled = false;
    EXPECT_EQ(failureOfCurrent(), LocationServiceException::servicesOff);
    positions->enabled = true;
    positions->checked = LocationPermission::denied;
    positions->answered = LocationPermission::denied;
    EXPECT_EQ(failureOfCurrent(), LocationServiceException::denied);
    EXPECT_EQ(positions->requests, 1);
    positions->answered = LocationPermission::deniedForever;
    EXPECT_EQ(failureOfCurrent(), LocationServiceException::deniedForever);
    positions->answered = LocationPermission::always;
    EXPECT_NO_THROW(runTask(service.getCurrentLocation())) << "a permission granted on request goes on";
}

TEST(DeviceLocationRules, CityOfAnAddress)
{
    EXPECT_EQ(DeviceLocationService::extractCityFromAddress(QStringLiteral("广东省深圳市南山区科技园")), QStringLiteral("广东省深圳市"));
    EXPECT_EQ(DeviceLocationService::extractCityFromAddress(QStringLiteral("南山区科技园")), QStringLiteral("南山区"));
    EXPECT_EQ(DeviceLocationService::extractCityFromAddress(QStringLiteral("市中心")), QString());
}

// A page closed while a read for it waits: nothing more is asked for it (neither the client's retries nor the
// service's own second try, nor the geocoding of a position found too late), and what it gets is what it gave.
TEST_F(DeviceLocationServiceTest, APageClosedWhileItsPlaceOrCityIsReadAsksNothingMoreForIt)
{
    auto page = std::make_unique<QObject>();
    std::atomic<bool> closing = false;
    // Called on the backend's thread by the first request only: the page goes before the failure arrives.
    const auto closeThePage = [&] {
        if (!closing.exchange(true))
            QMetaObject::invokeMethod(page.get(), [&] { page.reset(); }, Qt::QueuedConnection);
        return TestBackend::json(R"({"success":false,"message":"Bad Gateway"})", 502);
    };
    backend.on("GET", "/api/geocoder-proxy.php", [&](const TestBackend::Request &) { return closeThePage(); });

    AddressResult named;
    named.name = QStringLiteral("平安银行");
    named.city = QStringLiteral("深圳市");
    named.point = GeoPoint{22.5, 114.1};
    const AddressResult completed = runTask(StoreProfileService::completePlace(named, page.get()));
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(backend.countTo("/api/geocoder-proxy.php"), 1);
    EXPECT_EQ(completed.address, QString());
    EXPECT_EQ(completed.name, named.name);
    EXPECT_EQ(completed.city, named.city);

    // The position comes when the page, and the service it held, have gone: no geocoding is asked for, the
    // coordinates stand.
    page = std::make_unique<QObject>();
    auto held = std::make_unique<DeviceLocationService>(nullptr, positions);
    positions->onPosition = [&] {
        page.reset();
        held.reset();
    };
    const std::optional<AddressResult> chosen = runTask(held->chooseLocation(page.get()));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->address, QStringLiteral("纬度:22.5431 经度:114.0579"));
    EXPECT_EQ(backend.countTo("/api/geocode.php"), 0);
    EXPECT_EQ(backend.countTo("/api/geocoder-proxy.php"), 1);
    EXPECT_TRUE(waitUntilNothingPending());
}

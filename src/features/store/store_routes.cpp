// The store area's pages: the store profile ("/pkg-tools/store/store") and the store location picker it pushes
// ("/pkg-tools/store/location-picker", arguments `query`, `latitude`, `longitude`; it pops with the chosen
// place as a map: name, address, city, latitude, longitude and distanceMeters when known).
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_registry.h"
#include "features/store/presentation/store_location_picker_page.h"
#include "features/store/presentation/store_page.h"

#include <QPointer>

// Both entries work in two steps: the outer lambda turns a request into an AppRouteSpec, and the
// page widget is made only when spec.build runs.
void registerStoreRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-tools/store/store"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("StorePage");
        spec.build = [](AppRoute *) -> QWidget * { return new StorePage; };
        return spec;
    });
    routes.add({"/pkg-tools/store/location-picker"}, [](const AppRouteRequest &r) {
        const QVariantMap arguments = r.arguments;
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("StoreLocationPickerPage");
        spec.pageArguments = arguments;
        // The arguments are captured by value because r is only a reference to the request and may
        // be gone when the page is built.
        spec.build = [arguments](AppRoute *) -> QWidget * {
            std::optional<GeoPoint> start;
            // A start point needs both coordinates. With only one of them, start stays empty
            // instead of pairing it with a made-up 0.
            if (arguments.contains(QStringLiteral("latitude")) && arguments.contains(QStringLiteral("longitude")))
                start = GeoPoint{arguments.value(QStringLiteral("latitude")).toDouble(),
                                 arguments.value(QStringLiteral("longitude")).toDouble()};
            auto *page = new StoreLocationPickerPage(DeviceLocationService(), arguments.value(QStringLiteral("query")).toString(), start);
            // The page is also the context object, so the connection ends with it and the raw
            // pointer in the lambda is not used after its deletion.
            QObject::connect(page, &StoreLocationPickerPage::placeChosen, page, [page](const AddressResult &place) {
                QVariantMap map{{QStringLiteral("name"), place.name},
                                {QStringLiteral("address"), place.address},
                                {QStringLiteral("city"), place.city},
                                {QStringLiteral("latitude"), place.point.latitude},
                                {QStringLiteral("longitude"), place.point.longitude}};
                // The key is left out when the distance is unknown, so a receiver can tell that
                // from a distance of 0.
                if (place.distanceMeters)
                    map.insert(QStringLiteral("distanceMeters"), *place.distanceMeters);
                // With no navigator found for the page, the choice is dropped and the page stays
                // open.
                if (AppNavigator *navigator = AppNavigator::of(page))
                    navigator->pop(map);
            });
            return page;
        };
        return spec;
    });
}

// The supplier picker's route: the picked supplier is the route's result (nothing when the picker is dismissed).
#include "core/routing/app_route_registry.h"
#include "core/routing/route_pages.h"
#include "desktop/finance/desktop_supplier_picker.h"

namespace {
namespace supplier_select_routes {

AppRouteSpec supplierSelectRoute(const AppRouteRequest &r)
{
    const QString from = r.query.value(QStringLiteral("from")).trimmed();
    return dialogHostRoute(
        r.settings, QStringLiteral("DesktopSupplierSelectRouteHost"), r.queryMap(),
        [from](QWidget *context) -> QCoro::Task<QVariant> {
            const auto supplier = co_await showDesktopSupplierPickerDialog(context, from);
            co_return supplier ? QVariant::fromValue(*supplier) : QVariant();
        },
        true);
}

} // namespace supplier_select_routes
} // namespace

void registerSupplierSelectRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-supplier/supplier-select/supplier-select"}, supplier_select_routes::supplierSelectRoute);
}

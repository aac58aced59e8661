// The batch sale page on the desktop: every route asking for "BatchSalePage" (its default row,
// "/pkg-tools/batch-sale/batch-sale", with the route's query) builds the page with the desktop's customer picker.
// The page itself lives under src/features and cannot include the picker, so the binding sits here.
#include "core/routing/app_route_registry.h"
#include "desktop/finance/desktop_customer_picker.h"
#include "features/imei/presentation/batch_sale_page.h"

void registerImeiToolsDesktopRoutes(AppRouteRegistry &routes);

void registerImeiToolsDesktopRoutes(AppRouteRegistry &routes)
{
    routes.setNamedPage(QStringLiteral("BatchSalePage"), [](AppRoute *, const QVariantMap &query) -> QWidget * {
        return new BatchSalePage(query, [](QWidget *parent) { return showDesktopCustomerPickerDialog(parent); });
    });
}

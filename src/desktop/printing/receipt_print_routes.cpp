// The receipt printing route: the receipt dialog for the route's query.
#include "core/routing/app_route_registry.h"
#include "core/routing/route_pages.h"
#include "desktop/printing/desktop_receipt_print_dialog.h"

namespace {
namespace receipt_print_routes {

// Builds the host page that opens the receipt dialog. The query goes in twice: as a map for the
// host and as a value for the dialog.
AppRouteSpec receiptPrintRoute(const AppRouteRequest &r)
{
    // The closure below captures this copy, so it does not depend on the request that r refers to.
    const RouteQuery receiptQuery = r.query;
    return dialogHostRoute(r.settings, QStringLiteral("DesktopReceiptPrintRouteHost"), r.queryMap(),
                           plainDialog([receiptQuery](QWidget *context) {
                               return showDesktopReceiptPrintDialog(context, receiptQuery);
                           }));
}

} // namespace receipt_print_routes
} // namespace

void registerReceiptPrintRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-tools/receipt-print/receipt-print"}, receipt_print_routes::receiptPrintRoute);
}

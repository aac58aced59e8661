/*
 * Turns a fixed table of page routes and their figures into a list of specs, built once on first
 * use and then shared by reference. Lookups scan that list from the top and compare the full route
 * string. The table is the only source: nothing here reads the page scripts, so the figures change
 * only when a row is edited.
 */
#include "core/routing/miniapp_route_manifest.h"

namespace {

// One table row as typed in. The script path is left out because buildManifest() derives it from
// the route. The three figures are adjacent ints filled by position, so two swapped numbers still
// compile: the order is lines, calls to the API, methods.
struct Row {
    QString route;
    int lineCount;
    int apiCount;
    int methodCount;
};

QList<MiniappRouteSpec> buildManifest()
{
    // Rows stand in descending line count, the order the header promises, and nothing sorts them
    // afterwards; a new row has to be placed by hand. Ties occur, as with the two rows of 305
    // lines, and keep the order written here. The full path is the key: two routes end in
    // tonghangquan/tonghangquan and differ only in their first folder.
    const Row rows[] = {
        {QStringLiteral("pages/inventory/inventory"), 6381, 19, 149},
        {QStringLiteral("pages/inventory-entry/inventory-entry"), 3500, 14, 94},
        {QStringLiteral("pkg-tools/barcode-print/barcode-print"), 2360, 4, 36},
        {QStringLiteral("pkg-tools/receipt-print/receipt-print"), 2219, 4, 40},
        {QStringLiteral("pkg-tools/shop-display/shop-display"), 1970, 3, 34},
        {QStringLiteral("pages/batch-entry/batch-entry"), 1908, 7, 65},
        {QStringLiteral("pages/profile/profile"), 1521, 9, 40},
        {QStringLiteral("pkg-account/tonghangquan/tonghangquan"), 1377, 2, 36},
        {QStringLiteral("pages/index/index"), 1339, 6, 41},
        {QStringLiteral("pages/login/login"), 1326, 4, 39},
        {QStringLiteral("pkg-tools/store/store"), 1320, 8, 35},
        {QStringLiteral("pages/product-edit/product-edit"), 1314, 5, 34},
        {QStringLiteral("pages/product-detail/product-detail"), 1256, 3, 29},
        {QStringLiteral("pkg-tools/sale-detail/sale-detail"), 1055, 2, 20},
        {QStringLiteral("pkg-finance/finance-list/finance-list"), 1003, 8, 43},
        {QStringLiteral("pkg-account/referral/referral"), 986, 7, 24},
        {QStringLiteral("pkg-account/profile-edit/profile-edit"), 920, 6, 31},
        {QStringLiteral("pages/add-sale/add-sale"), 912, 6, 24},
        {QStringLiteral("pages/statistics/statistics"), 866, 6, 32},
        {QStringLiteral("pkg-tools/product-share/product-share"), 816, 0, 23},
        {QStringLiteral("pages/register/register"), 785, 2, 21},
        {QStringLiteral("pages/accessory-entry/accessory-entry"), 713, 6, 34},
        {QStringLiteral("pkg-repair/repair-list/repair-list"), 667, 3, 34},
        {QStringLiteral("pkg-recycle/add-recycle/add-recycle"), 657, 3, 17},
        {QStringLiteral("pkg-customer/customer-detail/customer-detail"), 643, 4, 20},
        {QStringLiteral("pages/new-phone-detail/new-phone-detail"), 627, 5, 23},
        {QStringLiteral("pkg-repair/repair-detail/repair-detail"), 530, 3, 27},
        {QStringLiteral("pkg-repair/repair-print/repair-print"), 522, 1, 18},
        {QStringLiteral("pkg-finance/reports/reports"), 482, 3, 17},
        {QStringLiteral("pkg-customer/customer-list/customer-list"), 463, 2, 21},
        {QStringLiteral("pages/customer-select/customer-select"), 459, 2, 19},
        {QStringLiteral("pkg-staff/add-staff/add-staff"), 438, 4, 11},
        {QStringLiteral("pkg-customer/add-debt/add-debt"), 427, 3, 9},
        {QStringLiteral("pkg-customer/debt-detail/debt-detail"), 418, 4, 12},
        {QStringLiteral("pkg-repair/add-repair/add-repair"), 404, 4, 15},
        {QStringLiteral("pkg-tools/new-phone-specs/new-phone-specs"), 401, 1, 14},
        {QStringLiteral("pkg-recycle/recycle-detail/recycle-detail"), 322, 2, 10},
        {QStringLiteral("pkg-supplier/suppliers/suppliers"), 305, 4, 14},
        {QStringLiteral("pkg-tools/note-list/note-list"), 305, 0, 17},
        {QStringLiteral("pkg-tools/poster-template/poster-template"), 301, 2, 13},
        {QStringLiteral("pkg-staff/staff-management/staff-management"), 296, 2, 13},
        {QStringLiteral("pkg-account/forgot-password/forgot-password"), 296, 2, 12},
        {QStringLiteral("pkg-recycle/recycle-register/recycle-register"), 289, 1, 14},
        {QStringLiteral("pkg-staff/staff-detail/staff-detail"), 277, 4, 9},
        {QStringLiteral("pkg-supplier/supplier-list/supplier-list"), 265, 2, 17},
        {QStringLiteral("pkg-finance/finance-stats/finance-stats"), 248, 1, 12},
        {QStringLiteral("pages/batch-entry/mock-inventory"), 237, 0, 15},
        {QStringLiteral("pkg-supplier/supplier-detail/supplier-detail"), 233, 3, 11},
        {QStringLiteral("pages/sale-success/sale-success"), 222, 1, 12},
        {QStringLiteral("pkg-supplier/supplier-select/supplier-select"), 220, 2, 16},
        {QStringLiteral("pkg-recycle/recycle-price/recycle-price"), 208, 0, 6},
        {QStringLiteral("pkg-account/xianyu/xianyu"), 193, 3, 7},
        {QStringLiteral("pkg-account/referral-records/referral-records"), 119, 1, 7},
        {QStringLiteral("pkg-account/withdrawal-records/withdrawal-records"), 119, 1, 7},
        {QStringLiteral("pkg-finance/finance-detail/finance-detail"), 112, 1, 6},
        {QStringLiteral("pkg-account/language/language"), 62, 0, 6},
        {QStringLiteral("pages/entry-select/entry-select"), 58, 0, 3},
        {QStringLiteral("pkg-account/web-intro/web-intro"), 42, 0, 2},
        {QStringLiteral("pages/tonghangquan/tonghangquan"), 29, 0, 3},
    };
    QList<MiniappRouteSpec> manifest;
    // Fills the spec by position, so this list must follow the field order of MiniappRouteSpec.
    // For the route "pages/index/index" the second field becomes "pages/index/index.js", followed
    // by 1339, 6 and 41.
    for (const Row &row : rows)
        manifest.append({row.route, row.route + QStringLiteral(".js"), row.lineCount, row.apiCount, row.methodCount});
    return manifest;
}

} // namespace

const QList<MiniappRouteSpec> &miniappRouteManifest()
{
    // Initialised on the first call, and the language makes that initialisation thread-safe. Later
    // calls return the same list, so callers may keep the reference while the program runs.
    static const QList<MiniappRouteSpec> manifest = buildManifest();
    return manifest;
}

// Returns a copy of the spec, so the caller holds nothing that points into the shared list. No row
// has an empty route, so an empty name gives nullopt.
std::optional<MiniappRouteSpec> findMiniappRoute(const QString &route)
{
    for (const MiniappRouteSpec &spec : miniappRouteManifest()) {
        // The comparison is case-sensitive and nothing is normalised first:
        // "pages/index/index?id=1" or "Pages/index/index" finds nothing, so a caller has to strip
        // a query beforehand.
        if (spec.route == route)
            return spec;
    }
    return std::nullopt;
}

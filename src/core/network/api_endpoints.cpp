/*
 * Compares endpoint paths with fixed tables to tell what a request needs and which reads a write
 * makes stale. normalize() and path() bring an endpoint to the form the tables hold, a full path
 * such as "/api/get-specs.php", which is then looked up whole and with its case. For a write,
 * writeDomains() maps the path to kinds of data, domainReads() maps each kind to the reads that
 * show it, and readsInvalidatedBy() joins the two. The tables are function-local statics, built
 * once on first use and constant from then on.
 */
#include "core/network/api_endpoints.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <map>

namespace ApiEndpoints {
namespace {

// Turns bare names into the full paths the lookups compare: "get-specs" becomes
// "/api/get-specs.php", and a name with a folder, "xianyu/unbind", becomes
// "/api/xianyu/unbind.php". Names go in without prefix, suffix or query.
QSet<QString> apiSet(std::initializer_list<const char *> names)
{
    QSet<QString> set;
    for (const char *name : names)
        set.insert(QStringLiteral("/api/") + QLatin1String(name) + QStringLiteral(".php"));
    return set;
}

// Kinds of data that link writes to reads. A new value needs an entry in domainReads() before a
// write may name it: readsInvalidatedBy() fetches the entry with at(), which throws
// std::out_of_range for a missing key.
enum class Domain {
    dashboard,
    profile,
    inventory,
    shop,
    community,
    finance,
    customer,
    supplier,
    staff,
    repair,
    recycle,
    referral,
    deletionLog,
    marketplace,
};

// One read may stand under several kinds, as get-repair-stats does under dashboard and repair;
// readsInvalidatedBy() drops the repeat. A read left out here is never reported stale by a
// catalogued write.
const std::map<Domain, QStringList> &domainReads()
{
    static const std::map<Domain, QStringList> reads = [] {
        // Builds a list where apiSet() builds a set, so the reads keep the order written here and
        // come out of readsInvalidatedBy() in it.
        const auto api = [](std::initializer_list<const char *> names) {
            QStringList list;
            for (const char *name : names)
                list << QStringLiteral("/api/") + QLatin1String(name) + QStringLiteral(".php");
            return list;
        };
        std::map<Domain, QStringList> map;
        map[Domain::dashboard] = api({"get-dashboard-stats", "get-store-simple", "get-repair-stats"});
        map[Domain::profile] = api({"get-user-info"});
        map[Domain::inventory] = api({"get-inventory", "get-inventory-category-facets", "get-inventory-detail",
                                      "get-inventory-status", "get-product-detail", "get-products-by-operator",
                                      "get-staff-inventory-counts", "get-sale-record", "get-statistics",
                                      "get-categories", "get-available-categories", "get-categories-with-stock",
                                      "get-specs"});
        map[Domain::shop] = api({"get-shop-products"});
        map[Domain::community] = api({"get-tonghangquan-products", "check-tonghangquan-status"});
        map[Domain::finance] = api({"get-finance-list", "get-finance-stats", "get-finance-categories"});
        map[Domain::customer] =
            api({"get-customers", "get-customer-detail", "get-customer-purchases", "get-debts-simple"});
        map[Domain::supplier] = api({"get-suppliers", "get-supplier-detail", "get-available-suppliers"});
        map[Domain::staff] = api({"get-staff-info", "get-staff-info-with-perm", "get-staff-list",
                                  "get-staff-list-v2", "get-staff-list-v3-with-boss", "get-staff-ranking",
                                  "get-staff-statistics"});
        map[Domain::repair] = api({"get-repairs", "get-repair-detail", "get-repair-stats"});
        map[Domain::recycle] = api({"get-recycles", "get-recycle-detail"});
        map[Domain::referral] = api({"referral/get-earnings", "referral/get-referral-list",
                                     "referral/get-withdraw-status", "referral/get-withdrawal-records"});
        map[Domain::deletionLog] = api({"get-deletion-logs", "get-deletion-log-detail"});
        map[Domain::marketplace] = api({"xianyu/get-auth-status", "xianyu/get-oauth-url"});
        return map;
    }();
    return reads;
}

// Keyed by what path() returns. A write names each kind whose reads may show its effect, not just
// the kind it is named after: add-sale lists six, from inventory to customer.
const QHash<QString, QList<Domain>> &writeDomains()
{
    static const QHash<QString, QList<Domain>> writes = [] {
        using D = Domain;
        QHash<QString, QList<Domain>> map;
        // insert() replaces, so a path written in two groups would keep just the domains of the
        // later one; the kinds of one write belong in a single group.
        const auto add = [&map](std::initializer_list<const char *> names, QList<Domain> domains) {
            for (const QString &path : apiSet(names))
                map.insert(path, domains);
        };
        add({"add-category", "update-category", "delete-category", "update-category-order", "add-spec",
             "update-spec", "delete-spec"},
            {D::inventory});
        add({"add-inventory", "update-product", "delete-product", "return-product"},
            {D::inventory, D::dashboard, D::shop, D::community});
        // The product edit save goes to an absolute address on the admin host.
        map.insert(QStringLiteral("/complete-update-product.php"), {D::inventory, D::dashboard, D::shop, D::community});
        add({"update-product-list-status", "publish-to-tonghangquan-complete", "unpublish-from-tonghangquan"},
            {D::inventory, D::shop, D::community});
        add({"add-sale", "update-sale", "delete-sale-record"},
            {D::inventory, D::dashboard, D::shop, D::community, D::finance, D::customer});
        add({"add-customer", "update-customer", "delete-customer"}, {D::customer, D::dashboard});
        add({"add-debt-simple", "update-debt", "delete-debt", "debt-update-simple", "update-debt-status",
             "settle-credit", "mark-as-paid"},
            {D::customer, D::finance});
        add({"add-supplier", "update-supplier", "delete-supplier"}, {D::supplier, D::inventory});
        add({"add-finance-record", "update-finance-record", "delete-finance-record", "add-finance-category",
             "delete-finance-category"},
            {D::finance});
        add({"add-staff-v2", "update-staff-v2", "delete-staff", "delete-staff-account"}, {D::staff, D::dashboard});
        // Profile, referral, deletion log and marketplace are not named here;
        // emergency-delete-account below names all fourteen kinds.
        add({"clear-store-data", "factory-reset-store"},
            {D::dashboard, D::inventory, D::shop, D::community, D::finance, D::customer, D::supplier, D::repair,
             D::recycle, D::staff});
        add({"add-repair", "update-repair", "delete-repair", "update-repair-status"},
            {D::repair, D::dashboard, D::finance});
        add({"add-recycle-simple", "delete-recycle"}, {D::recycle});
        // The store writes reach their read, get-store-simple, through the dashboard kind, which
        // lists it.
        add({"update-profile", "update-avatar", "save-store-simple", "upload-store-simple"},
            {D::profile, D::dashboard, D::shop, D::community});
        add({"clear-qrcode-cache", "manage-combined-poster-cache"}, {D::shop, D::community});
        // A restore recreates data of any kind from its snapshot; a purge only changes the logs.
        add({"restore-deletion-log"},
            {D::deletionLog, D::dashboard, D::inventory, D::shop, D::community, D::finance, D::customer,
             D::supplier, D::repair, D::recycle, D::staff});
        add({"purge-deletion-log", "purge-all-deletion-logs"}, {D::deletionLog});
        add({"emergency-delete-account"},
            {D::profile, D::dashboard, D::inventory, D::shop, D::community, D::finance, D::customer, D::supplier,
             D::repair, D::recycle, D::staff, D::referral, D::deletionLog, D::marketplace});
        add({"xianyu/unbind"}, {D::marketplace});
        add({"referral/apply-withdraw", "referral/bind-referral", "referral/generate-invite-code",
             "generate-referral-poster-final"},
            {D::referral});
        return map;
    }();
    return writes;
}

} // namespace

// The test is case-sensitive, so an address has to come with a lower-case scheme.
bool isAbsolute(const QString &endpoint)
{
    return endpoint.startsWith(QLatin1String("http://")) || endpoint.startsWith(QLatin1String("https://"));
}

// Applying it twice changes nothing, as each result is absolute or starts with "/api/". Both
// "/auth/login.php" and "auth/login.php" become "/api/auth/login.php".
QString normalize(const QString &endpoint)
{
    // Has to come before the test for a single "/", which would turn "/api/x.php" into
    // "/api/api/x.php".
    if (isAbsolute(endpoint) || endpoint.startsWith(QLatin1String("/api/")))
        return endpoint;
    if (endpoint.startsWith(QLatin1Char('/')))
        return QStringLiteral("/api") + endpoint;
    return QStringLiteral("/api/") + endpoint;
}

QString path(const QString &endpoint)
{
    // Whatever follows the path stays: "/api/x.php?id=5" keeps its query and then matches no set,
    // so parameters have to travel apart from the endpoint.
    if (endpoint.startsWith(QLatin1Char('/')))
        return endpoint;
    if (isAbsolute(endpoint)) {
        const QUrl url(endpoint, QUrl::StrictMode);
        return url.isValid() ? url.path() : endpoint;
    }
    return endpoint;
}

// Expects a completed path: "staff-login-v2.php" is not found until normalize() has put "/api/" in
// front.
bool isPublicContextFree(const QString &path)
{
    static const QSet<QString> set = [] {
        QSet<QString> s = apiSet({"staff-login-v2", "wechat-login", "check-user-by-openid", "send-sms", "verify-sms",
                                  "reset-password-wechat", "geocode", "geocoder-proxy", "ip-location"});
        s.insert(QStringLiteral("/api/auth/login.php"));
        s.insert(QStringLiteral("/api/auth/register.php"));
        return s;
    }();
    return set.contains(path);
}

// Independent of the two sets below: get-shop-products is open here and takes a user id as well,
// so one answer does not settle the other.
bool isOpenWhenSignedOut(const QString &path)
{
    static const QSet<QString> set = apiSet({"get-store-simple", "get-shop-products", "get-product-detail",
                                             "get-user-info", "generate-shop-wechat-qrcode"});
    return set.contains(path);
}

bool takesUserId(const QString &path)
{
    static const QSet<QString> set = apiSet(
        {"check-tonghangquan-status", "get-category-ranking", "get-dashboard-stats", "get-stats-bundle",
         "get-finance-list", "get-finance-stats", "get-shop-products", "get-staff-info-with-perm", "get-staff-info",
         "get-staff-list-v2", "get-staff-list-v3-with-boss", "get-staff-list", "get-staff-ranking",
         "get-store-simple", "get-user-info"});
    return set.contains(path);
}

// Not the opposite of takesUserId(): get-stats-bundle is in both sets, and the writes catalogued
// above are in neither.
bool takesStoreId(const QString &path)
{
    static const QSet<QString> set = apiSet(
        {"get-available-categories", "get-available-suppliers", "get-categories-with-stock", "get-categories",
         "get-customer-detail", "get-customer-purchases", "get-customers", "get-debts-simple",
         "get-inventory-detail", "get-inventory-status", "get-inventory", "get-product-detail",
         "get-recycle-detail", "get-recycles", "get-repair-detail", "get-repair-stats", "get-repairs", "get-specs",
         "get-statistics", "get-stats-bundle", "get-supplier-detail", "get-suppliers"});
    return set.contains(path);
}

// The same three reads as Domain::finance in domainReads(), held in a separate list, so a change
// to one does not reach the other.
bool isFinanceTraced(const QString &path)
{
    static const QSet<QString> set = apiSet({"get-finance-list", "get-finance-categories", "get-finance-stats"});
    return set.contains(path);
}

// Entries have to be lower case, since the input is lowered before the lookup: " Danger_Ops "
// finds "danger_ops". Separators are not unified, so change_phone and change-phone each need an
// entry.
bool isDangerSmsType(const QString &type)
{
    static const QSet<QString> types = {
        QStringLiteral("danger"),         QStringLiteral("danger_ops"),    QStringLiteral("clear_store"),
        QStringLiteral("store_clear"),    QStringLiteral("factory_reset"), QStringLiteral("delete_account"),
        QStringLiteral("account_purge"),  QStringLiteral("account_delete"), QStringLiteral("staff_delete"),
        QStringLiteral("change_phone"),   QStringLiteral("change-phone"),  QStringLiteral("bind_phone"),
        QStringLiteral("rebind_phone"),   QStringLiteral("update_phone"),  QStringLiteral("phone_change"),
    };
    return types.contains(type.trimmed().toLower());
}

std::optional<QStringList> readsInvalidatedBy(const QString &writePath)
{
    const auto it = writeDomains().constFind(writePath);
    // A path entered without domains is treated like an unknown one. As each kind has at least one
    // read, the result is either nullopt or a list with something in it.
    if (it == writeDomains().constEnd() || it->isEmpty())
        return std::nullopt;
    QStringList reads;
    for (Domain domain : *it) {
        for (const QString &read : domainReads().at(domain)) {
            // Kinds share reads. For add-repair, repair gives three, dashboard adds two because
            // get-repair-stats is there already, and finance adds three: eight in all.
            if (!reads.contains(read))
                reads << read;
        }
    }
    return reads;
}

} // namespace ApiEndpoints

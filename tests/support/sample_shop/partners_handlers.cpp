// Partners: the suppliers and the staff lists.
#include "support/sample_shop/sample_shop_routes.h"

namespace {

// Serves both supplier routes, which therefore return the same list and total.
TestBackend::Response supplierList(SampleShop &shop, const SampleCall &)
{
    json::object data;
    data["suppliers"] = shop.suppliers();
    data["total"] = std::int64_t(shop.suppliers().size());
    return sample::ok(std::move(data));
}

// The supplier under "supplier", with its fields also as flat "supplier_*" members.
TestBackend::Response supplierDetail(SampleShop &shop, const SampleCall &call)
{
    // "supplier_id" takes precedence, with "id" as the fallback.
    const std::string id = call.param("supplier_id").empty() ? call.param("id") : call.param("supplier_id");
    for (const json::value &value : shop.suppliers()) {
        const json::object &supplier = value.as_object();
        // An empty id is skipped for every row, so it ends in the failure below instead of
        // matching a supplier without an id.
        if (id.empty() || sample::text(supplier, "id") != id)
            continue;
        // The reply starts as a copy of the supplier's own fields; the nested "supplier" is then
        // taken from the stored row, so it carries none of the flat members added here.
        json::object data = supplier;
        data["supplier"] = supplier;
        data["supplier_id"] = supplier.at("id");
        // For example, "phone" is repeated as "supplier_phone".
        for (std::string_view key : {"name", "phone", "address", "contact_person"})
            data["supplier_" + std::string(key)] = sample::text(supplier, key);
        return sample::ok(std::move(data));
    }
    return sample::failure("供应商不存在");
}

// The staff members; `withOwner` puts the owner first, as the "with boss" list does.
TestBackend::Response staffList(SampleShop &shop, bool withOwner)
{
    // Rows keep the order of shop.staff(); nothing is sorted here, so the owner comes first when
    // stored first.
    json::array staff;
    for (const json::value &member : shop.staff()) {
        if (withOwner || sample::text(member.as_object(), "user_type") != "boss")
            staff.push_back(member);
    }
    json::object data;
    // The size has to be read before the next line moves the array away.
    data["total"] = std::int64_t(staff.size());
    data["staffs"] = std::move(staff);
    return sample::ok(std::move(data));
}

} // namespace

void installPartnersHandlers(SampleShopRoutes &routes)
{
    routes.read("/api/get-suppliers.php", supplierList);
    routes.read("/api/get-available-suppliers.php", supplierList);
    routes.read("/api/get-supplier-detail.php", supplierDetail);
    routes.read("/api/get-staff-list-v3-with-boss.php",
                [](SampleShop &shop, const SampleCall &) { return staffList(shop, true); });
    // Both paths share the list without the "boss" row.
    for (const char *path : {"/api/get-staff-list.php", "/api/get-staff-list-v2.php"})
        routes.read(path, [](SampleShop &shop, const SampleCall &) { return staffList(shop, false); });
}

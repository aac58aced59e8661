/*
 * Gathers one product, and for a sale detail its sale record and supplier, from several sources
 * and merges them into the page's fields and shared state. A stored seed or preview can be applied
 * first so that something shows early. The load then asks the detail endpoints in turn until one
 * reply can be rendered, while the sale-record reads run beside them. Another user's shared
 * product goes through a public-only filter before it is merged. A generation number keeps an
 * outdated load from applying its result, and store name, owner and category specs follow without
 * being waited for.
 */
#include "features/inventory/operation/inventory_detail_loader.h"

#include "core/auth/staff_permission.h"
#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/product/product_display.h"
#include "core/product/product_preview_payload.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/inventory/sales/inventory_sale_record.h"

#include <chrono>
#include <stdexcept>

using namespace inventory_operation;

namespace {
namespace inventory_detail_loader {

// A read of the candidate list for `owner` (the page): a failure is no answer.
QCoro::Task<std::optional<json::object>> tryGet(QString endpoint, json::object query, ApiReadOwner owner)
{
    // The arguments come by value because this body can resume long after the caller's temporaries
    // are gone.
    ApiGetOptions options;
    options.owner = owner;
    options.query = std::move(query);
    try {
        json::object reply = co_await ApiClient::instance().get(endpoint, options);
        co_return reply;
    } catch (...) {
        // Turning an exception into no answer lets the caller go on to the next endpoint, and a
        // read awaited much later cannot throw at that point.
        co_return std::nullopt;
    }
}

// Has the same type as a real read, so the caller can choose between the two in one expression and
// await the result either way.
QCoro::Task<std::optional<json::object>> nothing()
{
    co_return std::nullopt;
}

// The same stand-by for the supplier read: awaiting it gives an empty map, which adds nothing when
// merged.
QCoro::Task<json::object> emptyMap()
{
    co_return json::object();
}

// A failure of the load that carries its own sentence.
class DetailLoadFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Null means the key is absent; a stored JSON null still gives a pointer. The pointer leads into
// the map, so it must not outlive the map or a change to it.
const json::value *of(const json::object &map, std::string_view key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->value();
}

// An empty value is written too, so callers test first where a parameter should be left out.
void putText(json::object &query, std::string_view key, const QString &value)
{
    query[key] = toJsonString(value);
}

// The remark kept among the custom specs (a map or the JSON text of one).
QString customSpecsRemark(const json::object &detail)
{
    const json::value *specs = of(detail, "custom_specs");
    json::object map;
    if (specs && specs->is_object()) {
        map = specs->as_object();
    } else if (specs && specs->is_string()) {
        const auto parsed = parseJson(toQString(specs->as_string()));
        if (parsed && parsed->is_object())
            map = parsed->as_object();
    }
    // The order of the keys is the order of preference, and blank entries are passed over: a blank
    // "备注" beside a filled "notes" gives the notes. Text that does not parse, or anything but a
    // map, leaves nothing to search and gives "".
    for (const char *key : {"备注", "notes", "note", "remark", "remarks", "说明", "商品备注"}) {
        const QString text = valueText(of(map, key)).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// An empty value leaves the field alone, so a reply that lacks a member cannot wipe what is there.
// A non-empty one replaces the field's text.
void syncText(InventoryTextValue *target, const QString &value)
{
    if (!value.isEmpty())
        target->setText(value);
}

// The first key with a usable number wins, then the field's own text if it is above 0. Otherwise
// the result is empty, and as the caller writes it regardless, a field holding "0" is cleared.
QString priceText(const json::object &detail, std::initializer_list<std::string_view> keys, const QString &current)
{
    for (std::string_view key : keys) {
        if (const auto number = optionalPriceValue(of(detail, key)))
            return formatCompactNumber(*number);
    }
    if (const auto number = parseDoubleText(current); number && *number > 0)
        return formatCompactNumber(*number);
    return {};
}

} // namespace inventory_detail_loader
} // namespace

json::object InventoryDetailLoader::sanitizePublicDetail(const InventoryOperationRoute &route, const json::object &detail)
{
    const json::object record = normalizeDetailMap(detail);
    if (record.empty())
        return {};
    const std::optional<bool> permission = explicitPeerPricePermission(record);
    ProductPreviewOptions options;
    options.publicOnly = true;
    // An unset permission differs from false, so it counts as consent on a peer share. Peer with
    // no answer includes the price, peer with false leaves it out, and a customer share leaves it
    // out even with true.
    options.includePeerPrice = route.normalizedShareType() == QLatin1String("peer") && permission != false;
    json::object payload = buildProductPreviewPayload(record, options);
    // Written only when the record gave an explicit answer, so that no answer stays distinct from
    // a refusal.
    if (permission)
        payload["can_view_peer_price"] = *permission;
    return payload;
}

// The sources are tried from the most to the least specific: the route, the seed the page was
// opened with, the sale record held so far, then the product. Only "sale_record_id" is accepted
// from the product detail.
QString InventoryDetailLoader::saleRecordIdForDetail(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    return firstNonEmptyText({
        page.route().saleRecordId(),
        firstNonEmptyText(s.initialDetailSeed, {"sale_record_id", "sale_id"}, EmptyTexts::blankOrNull),
        firstNonEmptyText(s.saleRecord, {"sale_record_id", "sale_id"}, EmptyTexts::blankOrNull),
        firstNonEmptyText(s.productDetail, {"sale_record_id"}, EmptyTexts::blankOrNull),
    }, EmptyTexts::blankOrNull);
}

// Only a sale detail page looks for a stored seed; whenever the seed is absent, too old or about
// something else, the preview comes back unchanged.
json::object InventoryDetailLoader::readInitialDetailSeed(InventoryOperationPage &page, const QString &productId,
                                                          const json::object &preview, qint64 nowMs)
{
    if (!page.route().isSaleDetailPage())
        return preview;
    const QString key = QStringLiteral("sale_detail_data");
    const std::optional<json::object> stored = AppStorage::getJson(key);
    if (!stored || stored->empty())
        return preview;
    // Removed before it is judged, so a seed serves one opening at most and a stale or mismatched
    // one does not linger. The value was already copied out, so the removal need not be awaited.
    startDetached(AppStorage::remove(key), QStringLiteral("sale_detail_data remove"));
    if (!isFreshSaleDetailSeed(*stored, nowMs))
        return preview;
    const json::object seed = extractStoredSaleDetailSeed(*stored);
    const QString routeSale = page.route().saleRecordId();
    // A sale id in the route is matched strictly: with route sale "12", a seed that carries no
    // sale id is refused as well as one that says "13".
    if (!routeSale.isEmpty()
        && routeSale != firstNonEmptyText(seed, {"sale_record_id", "sale_id"}, EmptyTexts::blankOrNull))
        return preview;
    const QString seedProduct = firstNonEmptyText(seed, {"product_id", "id"}, EmptyTexts::blankOrNull);
    // The product check is looser: it refuses the seed only when both sides name a product and the
    // two differ.
    if (!productId.trimmed().isEmpty() && !seedProduct.isEmpty() && productId.trimmed() != seedProduct)
        return preview;
    return mergeMeaningfulMaps(seed, preview);
}

// Runs for the preview and again for the loaded detail, and a non-empty value replaces the field's
// text each time. The steps near the end read fields filled earlier, so their order matters.
void InventoryDetailLoader::syncControllersFromDetail(InventoryOperationPage &page, const json::object &detail,
                                                      bool capturePriceBaseline)
{
    using namespace inventory_detail_loader;
    InventoryOperationState &s = page.state();
    const InventoryOperationRoute &route = page.route();
    const bool accessoryForm = route.isAccessoryEntry();
    const bool edit = route.isProductEdit();

    syncText(s.productId, firstNonEmptyText(detail, {"id", "product_id"}, EmptyTexts::blankOrNull));
    syncText(s.name, accessoryForm ? getAccessoryOriginalName(detail)
                                   : firstNonEmptyText(detail,
                                                       {"original_name", "product_name", "goods_name", "finalName",
                                                        "displayName", "display_name", "name"},
                                                       EmptyTexts::blankOrNull));
    syncText(s.brand, firstNonEmptyText(detail, {"brand"}, EmptyTexts::blankOrNull));
    syncText(s.model, firstNonEmptyText(detail, {"model"}, EmptyTexts::blankOrNull));
    syncText(s.color, firstNonEmptyText(detail, {"color"}, EmptyTexts::blankOrNull));
    syncText(s.storage, firstNonEmptyText(detail, {"storage"}, EmptyTexts::blankOrNull));
    syncText(s.condition, firstNonEmptyText(detail, {"condition_level", "condition"}, EmptyTexts::blankOrNull));
    syncText(s.imei, firstNonEmptyText(detail, {"imei", "barcode"}, EmptyTexts::blankOrNull));
    syncText(s.battery, firstNonEmptyText(detail, {"battery_health"}, EmptyTexts::blankOrNull));
    syncText(s.description, firstNonEmptyText(detail, {"description"}, EmptyTexts::blankOrNull));
    syncText(s.notes, firstNonEmptyText(detail, {"notes"}, EmptyTexts::blankOrNull));
    // The custom specs are the last resort for the remark, used only when neither "remark" nor
    // "notes" has text.
    syncText(s.remark,
             firstNonEmptyText({firstNonEmptyText(detail, {"remark", "notes"}, EmptyTexts::blankOrNull),
                                customSpecsRemark(detail)},
                               EmptyTexts::blankOrNull));
    syncText(s.costPrice,
             edit ? firstNonEmptyText(detail, {"cost_price", "cost", "purchase_price"}, EmptyTexts::blankOrNull)
                  : firstNonEmptyText(detail, {"cost_price", "cost"}, EmptyTexts::blankOrNull));
    // An edit form writes both prices even when the result is empty, handing in the present text
    // as the fallback; the other forms leave a price alone when the detail has none.
    if (edit) {
        s.peerPrice->setText(priceText(detail, {"transfer_price", "transfer", "wholesale_price", "peer_price", "trade_price"},
                                       s.peerPrice->text()));
        s.retailPrice->setText(priceText(detail, {"retail_price", "retail", "sale_price", "price"}, s.retailPrice->text()));
    } else {
        syncText(s.peerPrice,
                 firstNonEmptyText(detail, {"wholesale_price", "transfer_price", "transfer"}, EmptyTexts::blankOrNull));
        syncText(s.retailPrice,
                 firstNonEmptyText(detail, {"retail_price", "retail", "sale_price"}, EmptyTexts::blankOrNull));
    }
    // On a sale form the quantity is the number sold, so the stock count must not flow into it:
    // with 8 in stock a blank field becomes 1. Elsewhere the same detail fills in 8.
    if (route.isAddSale()) {
        if (s.quantity->trimmed().isEmpty())
            s.quantity->setText(QStringLiteral("1"));
    } else {
        // The detail's count comes first, then what the field already holds, then 1.
        const QString quantity = firstNonEmptyText(
            {firstNonEmptyText(detail, {"quantity", "stock_quantity"}, EmptyTexts::blankOrNull), s.quantity->text()},
            EmptyTexts::blankOrNull);
        s.quantity->setText(quantity.isEmpty() ? QStringLiteral("1") : quantity);
    }
    const auto keep = [](QString &target, const QString &value) {
        if (!value.isEmpty())
            target = value;
    };
    keep(s.selectedCategoryId,
         firstNonEmptyText(detail, {"category_id", "source_category_id", "main_category_id", "parent_category_id"},
                           EmptyTexts::blankOrNull));
    keep(s.selectedCategoryName,
         firstNonEmptyText(detail, {"category_name", "parent_category_name"}, EmptyTexts::blankOrNull));
    // An accessory takes this name from its parent category only, without the fallback to "brand"
    // that phones have.
    keep(s.selectedBrandName,
         accessoryForm ? firstNonEmptyText(detail, {"parent_category_name", "parent_name", "main_category_name"},
                                           EmptyTexts::blankOrNull)
                       : firstNonEmptyText(detail, {"parent_category_name", "main_category_name", "brand"},
                                           EmptyTexts::blankOrNull));
    keep(s.selectedSupplierId, firstNonEmptyText(detail, {"supplier_id"}, EmptyTexts::blankOrNull));
    // The name is taken only from a nested supplier map; a supplier given in another form leaves
    // the present name.
    if (const json::value *supplier = of(detail, "supplier"); supplier && supplier->is_object())
        keep(s.selectedSupplierName,
             firstNonEmptyText(supplier->as_object(), {"name", "supplier_name"}, EmptyTexts::blankOrNull));

    // Must follow the price assignments above, since it records their rewritten text. It is taken
    // once, from the first loaded detail and not from a preview, so later loads keep the first
    // baseline.
    if (edit && capturePriceBaseline && !s.priceBaselineTaken) {
        s.baselinePeerPriceText = s.peerPrice->trimmed();
        s.baselineRetailPriceText = s.retailPrice->trimmed();
        s.priceBaselineTaken = true;
    }
    if (accessoryForm) {
        // A second try with a wider set of keys, for accessories whose name is still blank; it can
        // end with the model as the name.
        if (s.name->trimmed().isEmpty())
            s.name->setText(firstNonEmptyText(detail,
                                              {"original_name", "product_name", "goods_name", "title", "name", "model"},
                                              EmptyTexts::blankOrNull));
        if (s.model->trimmed().isEmpty())
            s.model->setText(firstNonEmptyText(detail, {"model", "applicable_model"}, EmptyTexts::blankOrNull));
        // Moves on only from step 1, and only when there is a name or a model, so a form already
        // further along is not pulled back.
        if (s.entryStep == 1 && (!s.name->trimmed().isEmpty() || !s.model->trimmed().isEmpty()))
            s.entryStep = 2;
    }
}

// Shows a seed before the network answers. A seed that gives nothing to render leaves the page as
// it was.
void InventoryDetailLoader::applyPreviewDetail(InventoryOperationPage &page, const json::object &seed)
{
    InventoryOperationState &s = page.state();
    const bool other = page.isViewingOtherProductForShare();
    json::object detail = other ? sanitizePublicDetail(page.route(), seed) : normalizeDetailMap(seed);
    if (!hasRenderableDetail(detail, s.failedImageUrls))
        return;
    // Must come before the fields are filled, or the cost would reach the cost field. A product of
    // another user skips this because it was reduced to its public form above.
    if (!other && !InventoryOperationPage::hasPermission(StaffPermissionKeys::canViewCost))
        redactLocalCostFields(detail);
    const QString id = firstNonEmptyText(detail, {"id", "product_id", "productId"}, EmptyTexts::blankOrNull);
    // Also accepts "productId", a spelling that the field filling below does not read.
    if (!id.isEmpty())
        s.productId->setText(id);
    syncControllersFromDetail(page, detail, false);
    s.productDetail = detail;
    if (page.route().isSaleDetailPage()) {
        s.saleRecord = mergeMeaningfulMaps(s.saleRecord, buildSaleRecordSeed(seed));
        s.supplierSeed = mergeMeaningfulMaps(s.supplierSeed, buildSupplierSeed(seed));
    }
    const QStringList images = limitProductImages(detailImages(detail, s.failedImageUrls));
    // Pictures the user has changed are kept. The accessory form has no such mark here and takes
    // the seed's pictures only while its list is empty.
    if (page.route().isProductEdit() && !s.editImagesModified)
        s.editImages = images;
    if (page.route().isAccessoryEdit() && s.entryImages.isEmpty())
        s.entryImages = images;
    // A suggestion for a blank field only. The full load repeats it under the same condition, so a
    // price taken from the seed or typed by the user stays.
    if (s.salePrice->trimmed().isEmpty())
        s.salePrice->setText(
            firstNonEmptyText(detail, {"retail_price", "retail", "sale_price"}, EmptyTexts::blankOrNull));
}

// The supplier named by the detail is preferred to the one in the seed. Without a supplier or a
// store no request is sent, and a failed read gives the same empty map, so the caller can merge
// the result unconditionally.
QCoro::Task<json::object> InventoryDetailLoader::fetchSaleDetailSupplierInfo(json::object detail, json::object initialSeed,
                                                                             QString storeId, ApiReadOwner owner)
{
    const QString id = firstNonEmptyText({firstNonEmptyText(detail, {"supplier_id"}, EmptyTexts::blankOrNull),
                                          firstNonEmptyText(initialSeed, {"supplier_id"}, EmptyTexts::blankOrNull)},
                                         EmptyTexts::blankOrNull);
    const QString store = storeId.trimmed();
    if (id.isEmpty() || store.isEmpty())
        co_return json::object();
    ApiGetOptions options;
    options.owner = owner;
    inventory_detail_loader::putText(options.query, "id", id);
    inventory_detail_loader::putText(options.query, "supplier_id", id);
    inventory_detail_loader::putText(options.query, "store_id", store);
    options.cacheTtl = std::chrono::seconds(300);
    try {
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-supplier-detail.php"),
                                                                      options);
        co_return buildSupplierSeed(extractMap(reply));
    } catch (...) {
        co_return json::object();
    }
}

QCoro::Task<void> InventoryDetailLoader::loadProductOwnerInfo(QPointer<InventoryOperationPage> page, QString userId)
{
    const QString id = userId.trimmed();
    if (id.isEmpty() || !page)
        co_return;
    const QString owner = normalizeUserId(id);
    const QString acting = normalizeUserId(InventoryIdentity::resolveUserId());
    // A missing acting user counts as different: owner "7" with nobody signed in is another user,
    // while owner "7" with acting user "7" is not.
    const bool isOther = !owner.isEmpty() && (acting.isEmpty() || acting != owner);
    ApiGetOptions options;
    options.owner = page.data();
    inventory_detail_loader::putText(options.query, "user_id", id);
    options.cacheTtl = std::chrono::seconds(300);
    options.skipAuth = true;
    json::object record;
    try {
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-user-info.php"),
                                                                      options);
        record = extractMap(reply);
    } catch (...) {
        co_return;
    }
    // The page may have closed during the read, so it is tested again before its state is touched.
    if (!page)
        co_return;
    const QString name = firstNonEmptyText(record, {"nickname", "name", "username"}, EmptyTexts::blankOrNull);
    const QString avatar = AppImageUrl::resolveMediaUrl(
        firstNonEmptyText(record, {"avatar", "headimgurl"}, EmptyTexts::blankOrNull));
    InventoryOperationState &s = page->state();
    s.update([&] {
        // Another user's name replaces the one shown, but for the user's own product it only fills
        // a blank. The store info below takes a non-empty value in both cases.
        if (!name.isEmpty() && (s.ownerName.isEmpty() || isOther))
            s.ownerName = name;
        if (!avatar.isEmpty() && (s.ownerAvatar.isEmpty() || isOther))
            s.ownerAvatar = avatar;
        if (!name.isEmpty())
            s.storeInfo["owner_name"] = toJsonString(name);
        if (!avatar.isEmpty())
            s.storeInfo["owner_avatar"] = toJsonString(avatar);
    });
}

// The silent flag covers a blank user id and a failed read: the shown name then stays, where a
// loud call writes the fallback.
QCoro::Task<void> InventoryDetailLoader::loadStoreName(QPointer<InventoryOperationPage> page, QString userId, bool silent)
{
    const QString fallback = QStringLiteral("我的手机店");
    const QString id = userId.trimmed();
    if (id.isEmpty()) {
        if (!silent && page)
            page->state().update([&] { page->state().storeName = fallback; });
        co_return;
    }
    ApiGetOptions options;
    options.owner = page.data();
    inventory_detail_loader::putText(options.query, "user_id", id);
    options.cacheTtl = std::chrono::seconds(300);
    options.skipAuth = true;
    json::object record;
    bool failed = false;
    try {
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"),
                                                                      options);
        record = extractMap(reply);
    } catch (...) {
        failed = true;
    }
    // Tested before the failure is handled, because that branch writes to the page as well.
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    if (failed) {
        if (!silent)
            s.update([&] {
                s.storeInfo = json::object();
                s.storeName = fallback;
            });
        co_return;
    }
    const json::value *name = inventory_detail_loader::of(record, "name");
    s.update([&] {
        // Copied key by key instead of replacing the map, so the owner name and avatar written by
        // the owner read survive unless this reply has the same keys.
        for (const auto &entry : record)
            s.storeInfo[entry.key()] = entry.value();
        // A reply without a name gives the fallback even on a silent call.
        s.storeName = name && !name->is_null() ? valueText(*name) : fallback;
    });
}

QCoro::Task<void> InventoryDetailLoader::load(QPointer<InventoryOperationPage> page)
{
    using namespace inventory_detail_loader;
    if (!page)
        co_return;
    // A copy, because the route is still consulted after waits during which the page may be gone.
    const InventoryOperationRoute route = page->route();
    QString productId = page->state().productId->trimmed();
    const QString saleRecordId = saleRecordIdForDetail(*page);
    // A load needs a product id; the one exception is a sale detail page with a sale record id,
    // from which the product is found further down.
    if (productId.isEmpty() && !(route.isSaleDetailPage() && !saleRecordId.isEmpty()))
        co_return;
    const quint64 generation = page->detailGeneration().next();
    // Tests the pointer before asking the page for its generation, so it may be called after a
    // wait. It turns false when the page is gone or a newer load has begun.
    const auto current = [&] { return page && page->detailGeneration().isCurrent(generation); };

    if (AppStorage::isStaff() && route.loadsDetail()) {
        co_await refreshStaffPermissionsIfNeeded(true);
        if (!page)
            co_return;
        // The edit pages are tested against the refreshed permissions, so a refusal ends the load
        // before the product is requested. The gate is the canDelete key.
        if ((route.isProductEdit() || route.isAccessoryEdit())
            && !InventoryOperationPage::hasPermission(StaffPermissionKeys::canDelete)) {
            page->handleEditPermissionDenied();
            co_return;
        }
    }

    try {
        InventoryOperationState *s = &page->state();
        const QString ownerWithoutSelf = InventoryIdentity::resolveProductOwnerUserId(route, *s, s->productDetail, false);
        // A preview already on show stays without a loading state. When the product has an owner
        // of its own, the store data is cleared so that the former store's name does not stand
        // beside it during the read.
        s->update([&] {
            s->loading = s->productDetail.empty();
            s->inlineMessage.clear();
            if (!ownerWithoutSelf.isEmpty()) {
                s->storeInfo = json::object();
                s->storeName.clear();
            }
        });
        // The reads go to the owner's store when an owner is known, else to the acting user's.
        const QString storeId = InventoryIdentity::storeIdForUser(
            ownerWithoutSelf.isEmpty() ? InventoryIdentity::resolveUserId() : ownerWithoutSelf);

        // A sale detail opened with a sale record alone learns its product from the record first.
        json::object saleSeed;
        if (productId.isEmpty()) {
            ApiGetOptions options;
            options.owner = page.data();
            putText(options.query, "sale_record_id", saleRecordId);
            if (!storeId.isEmpty())
                putText(options.query, "store_id", storeId);
            const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-sale-record.php"),
                                                                          options);
            if (!page)
                co_return;
            s = &page->state();
            const json::object unwrapped = extractMap(reply);
            const json::object normalized = normalizeSaleRecord(unwrapped);
            productId =
                firstNonEmptyText({firstNonEmptyText(unwrapped, {"product_id", "productId"}, EmptyTexts::blankOrNull),
                                   firstNonEmptyText(normalized, {"product_id"}, EmptyTexts::blankOrNull)},
                                  EmptyTexts::blankOrNull);
            // Thrown as its own type so that the handler below can show this sentence instead of a
            // general one.
            if (productId.isEmpty())
                throw DetailLoadFailure("未找到销售记录对应的商品");
            // Kept on the page, so a later load starts from the product id and skips this lookup.
            s->productId->setText(productId);
            // Adding both ids ties the seed to this sale and product. A filled seed also tells the
            // code below that the sale record need not be read by its id again.
            json::object ids;
            putText(ids, "sale_record_id", saleRecordId);
            putText(ids, "product_id", productId);
            saleSeed = mergeMeaningfulMaps(normalized, ids);
        }

        const bool other = page->isViewingOtherProductForShare();
        json::object productQuery;
        putText(productQuery, "product_id", productId);
        if (!storeId.isEmpty())
            putText(productQuery, "store_id", storeId);
        json::object shareQuery = productQuery;
        if (other) {
            // Anything but "peer", including a missing share type, is sent as "customer".
            const QString type = route.value("shareType").value_or(QString()).trimmed() == QLatin1String("peer")
                                     ? QStringLiteral("peer")
                                     : QStringLiteral("customer");
            putText(shareQuery, "share_type", type);
            const QString token = route.routeShareToken();
            if (!token.isEmpty())
                putText(shareQuery, "share_token", token);
        }
        // The order is the order of asking. The user's own product on a product detail page asks
        // the product endpoint first, then the inventory one; other pages ask in reverse. For
        // another user's product the inventory endpoint is left out, so one candidate remains.
        QList<QPair<QString, json::object>> candidates;
        const QString productDetailEndpoint = QStringLiteral("/api/get-product-detail.php");
        if (route.isProductDetailPage())
            candidates.append({productDetailEndpoint, shareQuery});
        if (!other)
            candidates.append({QStringLiteral("/api/get-inventory-detail.php"), productQuery});
        if (!route.isProductDetailPage())
            candidates.append({productDetailEndpoint, shareQuery});

        // The sale-record reads run beside the candidates.
        const bool saleDetail = route.isSaleDetailPage();
        json::object byRecordQuery;
        putText(byRecordQuery, "sale_record_id", saleRecordId);
        putText(byRecordQuery, "product_id", productId);
        if (!storeId.isEmpty())
            putText(byRecordQuery, "store_id", storeId);
        const QString saleEndpoint = QStringLiteral("/api/get-sale-record.php");
        // A QCoro task starts running when it is created, so these requests are under way during
        // the loop below and awaiting them later costs only the time still left.
        QCoro::Task<std::optional<json::object>> byRecord =
            saleDetail && !saleRecordId.isEmpty() && saleSeed.empty() ? tryGet(saleEndpoint, byRecordQuery, page.data()) : nothing();
        QCoro::Task<std::optional<json::object>> byProduct = saleDetail ? tryGet(saleEndpoint, productQuery, page.data()) : nothing();

        // Starts from what the page already has, so if no candidate answers the result still holds
        // the preview. For another user's product the held detail is filtered again and the seed
        // is left out.
        json::object acc = other ? sanitizePublicDetail(route, s->productDetail)
                                 : mergeMeaningfulMaps(s->productDetail, s->initialDetailSeed);
        // Copied because the loop waits between uses and the state may vanish with the page.
        const QSet<QString> failed = s->failedImageUrls;
        bool gone = false;
        for (const auto &[endpoint, query] : candidates) {
            const ApiReadOwner owner(page.data());
            const std::optional<json::object> reply = co_await tryGet(endpoint, query, owner);
            if (!page) {
                // Leaves only the loop: the sale reads already running are still awaited below,
                // and the test after them ends the load.
                gone = true;
                break;
            }
            if (!reply)
                continue;
            // A reply that cannot be rendered still adds what it has, and the next endpoint is
            // asked. If the first reply holds little more than an id and the second can be
            // rendered, the result contains both and the loop ends.
            json::object result = normalizeDetailMap(extractMap(*reply));
            if (other)
                result = sanitizePublicDetail(route, result);
            const bool renderable = hasRenderableDetail(result, failed);
            if (!result.empty())
                acc = mergeMeaningfulMaps(acc, result);
            if (renderable)
                break;
        }
        // Done on the merged result because the held detail or a reply may have brought cost
        // members, and before the fields and the state receive it.
        if (!other && !InventoryOperationPage::hasPermission(StaffPermissionKeys::canViewCost))
            redactLocalCostFields(acc);
        if (!gone && current())
            syncControllersFromDetail(*page, acc, true);

        const json::object initialSeed = page && !gone ? page->state().initialDetailSeed : json::object();
        // Can start only after the candidates, since the supplier id is first looked for in the
        // merged detail. It then runs beside the awaits of the sale reads.
        QCoro::Task<json::object> supplierTask =
            saleDetail ? fetchSaleDetailSupplierInfo(acc, initialSeed, storeId, page.data()) : emptyMap();

        json::object sale = page && !gone ? page->state().saleRecord : json::object();
        // The merges run in a set order: the page's record, the opening seed and the looked-up
        // sale, then the two reads, and last the product detail for what is still missing.
        sale = mergeMeaningfulMaps(sale, buildSaleRecordSeed(initialSeed));
        sale = mergeMeaningfulMaps(sale, saleSeed);
        const std::optional<json::object> productSale = co_await std::move(byProduct);
        if (productSale) {
            const json::object record = normalizeSaleRecord(extractMap(*productSale));
            // A read by product alone may return a different sale of the same product. So when the
            // sale id is known, only its operator fallback is used, and only for missing members;
            // without a sale id the whole record is taken.
            sale = saleRecordId.isEmpty() ? mergeMeaningfulMaps(sale, record)
                                          : mergeMissingMeaningfulMaps(sale, saleInventoryOperatorFallback(record));
        }
        const std::optional<json::object> recordSale = co_await std::move(byRecord);
        if (recordSale)
            sale = mergeMeaningfulMaps(sale, normalizeSaleRecord(extractMap(*recordSale)));
        sale = mergeMissingMeaningfulMaps(sale, buildSaleRecordSeed(acc));

        const json::object fetchedSupplier = co_await std::move(supplierTask);
        // The last gate before the page is written. No wait follows it, so the writes below belong
        // to a load that is still current here.
        if (gone || !current())
            co_return;
        s = &page->state();
        json::object supplier = mergeMeaningfulMaps(buildSupplierSeed(acc), s->supplierSeed);
        supplier = mergeMeaningfulMaps(supplier, fetchedSupplier);

        // Detail, pictures, sale and supplier change within one update, so they are not published
        // one by one in a half-filled state.
        s->update([&] {
            s->productDetail = acc;
            const QStringList images = limitProductImages(detailImages(acc, s->failedImageUrls));
            // Once the user has changed the pictures, a reload leaves both the list and its ready
            // mark alone.
            if (route.isProductEdit() && !s->editImagesModified) {
                s->editImages = images;
                s->editImagesReady = true;
            }
            if (route.isAccessoryEdit() && s->entryImages.isEmpty())
                s->entryImages = images;
            s->saleRecord = sale;
            s->supplierSeed = supplier;
            if (s->salePrice->trimmed().isEmpty())
                s->salePrice->setText(
                    firstNonEmptyText(acc, {"retail_price", "retail", "sale_price"}, EmptyTexts::blankOrNull));
            s->loading = false;
        });

        // Resolved again with the merged detail, which can name an owner that was unknown before
        // the reads; the last argument now differs from the earlier call.
        const QString owner = InventoryIdentity::resolveProductOwnerUserId(route, *s, acc, true);
        if (!owner.isEmpty()) {
            s->ownerUserId = owner;
            // Silent, so a failed read keeps the store name already shown.
            startDetached(loadStoreName(page, owner, true), QStringLiteral("inventory store name"));
            startDetached(loadProductOwnerInfo(page, owner), QStringLiteral("inventory owner info"));
        }
        // The detached tasks run up to their first wait inside the calls above, so the page is
        // tested again before it is used.
        if (!page)
            co_return;
        if (route.isProductEdit()) {
            // The loaded type is preferred, then the one on the page, then "used", and the result
            // is lower-cased: "NEW" becomes "new". It is set before the entry options are started,
            // so they find the final value.
            s->editProductType = firstNonEmptyText({firstNonEmptyText(acc, {"product_type", "type", "inventory_type"},
                                                                      EmptyTexts::blankOrNull),
                                                    s->editProductType, QStringLiteral("used")},
                                                   EmptyTexts::blankOrNull)
                                     .toLower();
            if (const auto &bootstrap = InventoryOperationHooks::stockIn().bootstrapEntryOptions)
                bootstrap(*page);
        }
        const QString categoryId = s->selectedCategoryId.trimmed();
        const auto &loadSpecs = InventoryOperationHooks::stockIn().loadCategorySpecs;
        // The page is tested once more because the options hook ran in between. Without a category
        // there are no specs to ask for.
        if (page && loadSpecs && !categoryId.isEmpty()) {
            InventoryCategorySpecRequest request;
            request.categoryId = categoryId;
            // Specs come from the owner's store when the loaded detail names an owner, else from
            // the store used for the reads above.
            request.storeIdOverride = owner.isEmpty() ? storeId : InventoryIdentity::storeIdForUser(owner);
            request.parentCategoryIdOverride = firstNonEmptyText(acc, {"parent_category_id", "main_category_id"},
                                                                 EmptyTexts::blankOrNull);
            loadSpecs(*page, request);
        }
    } catch (const DetailLoadFailure &failure) {
        // An outdated load keeps its failure to itself, so it can neither overwrite the message
        // nor end the loading state of a newer one.
        if (current()) {
            const QString message = userFacingActionErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("详情加载"));
            page->state().update([&] {
                page->state().loading = false;
                page->state().inlineMessage = message;
            });
        }
    } catch (...) {
        // The candidate, sale and supplier reads turn their failures into empty answers, so those
        // do not arrive here; a failed lookup of the product by its sale record does.
        if (current()) {
            const QString message = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("详情加载"));
            page->state().update([&] {
                page->state().loading = false;
                page->state().inlineMessage = message;
            });
        }
    }
}

// Records of the areas' own pages, read from any JSON: each object found in the input goes through the readers of
// sale records and sale details, new-phone stock units, IMEI traces, batch sales, receipts, price labels, repair
// slips, spec definitions, entry options, deletion logs, store and sign-in replies, rights, identities and error
// payloads.
#include "fuzz_support.h"

#include "core/auth/staff_permission.h"
#include "core/images/profile_avatar.h"
#include "core/product/community_city_helper.h"
#include "core/product/entry_category_type.h"
#include "core/product/product_display.h"
#include "core/product/product_preview_payload.h"
#include "core/product/smart_brand_category.h"
#include "core/product/used_entry_specs.h"
#include "core/storage/identity_rules.h"
#include "core/utils/user_facing_error.h"
#include "features/account/data/deletion_log_service.h"
#include "features/auth/data/auth_service.h"
#include "features/dashboard/data/dashboard_service.h"
#include "features/imei/presentation/batch_sale_page.h"
#include "features/imei/presentation/imei_trace_page.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_submit_rules.h"
#include "features/inventory/new_phone/new_phone_stock.h"
#include "features/inventory/operation/inventory_detail_specs.h"
#include "features/inventory/sales/inventory_sale_record.h"
#include "features/inventory/sales/sale_detail_view.h"
#include "features/printing/presentation/barcode_print_texts.h"
#include "features/printing/presentation/receipt_print_data.h"
#include "features/printing/presentation/repair_print_page.h"
#include "features/sharing/presentation/tool_product_share_data.h"
#include "features/smart_entry/presentation/smart_entry_attributes.h"
#include "features/store/data/store_profile.h"

namespace {

// Stands in for the translation callback that several readers take, so no language table has to be
// loaded. It returns the fallback when there is one and the key otherwise: echo("a", "b") gives
// "b", echo("a", "") gives "a".
QString echo(const QString &key, const QString &fallback)
{
    return fallback.isEmpty() ? key : fallback;
}

using fuzz_support::arrayOr;
using fuzz_support::objectOr;

// Runs for one object at a time, a parent before the objects nested in it. Results are dropped, so
// a reader fails here only by crashing, tripping a sanitizer or letting an exception escape. The
// record's shape is never checked first: each reader has to cope with missing members and members
// of the wrong type.
void readRecord(const json::object &record)
{
    // A copy of the record as a JSON value, for the readers that take a value or a pointer to one.
    // It always holds an object, because the walk visits nothing else, so those readers get no
    // bare text, number or list through it.
    const json::value whole(record);
    // Refers into the record, or to a shared empty array when the member is missing or is no
    // array: {"list": 3} gives an empty list. The elements are unchecked and may be of any JSON
    // type.
    const json::array &list = arrayOr(record, "list");
    const json::array &specs = arrayOr(record, "specs");

    // Sale records and sale details.
    inventory_operation::looksLikeSaleRecord(record);
    inventory_operation::extractSaleRecordPayload(record);
    inventory_operation::buildSaleRecordSeed(record, true);
    // Kept because the sale detail readers below take the normalised sale, while the product
    // beside it stays raw input.
    const json::object sale = inventory_operation::normalizeSaleRecord(record);
    inventory_operation::buildSupplierSeed(record);
    inventory_operation::saleInventoryOperatorFallback(record);
    inventory_operation::extractStoredSaleDetailSeed(record);
    // The second argument is a constant rather than the current time, so a saved input takes the
    // same path on every run.
    inventory_operation::isFreshSaleDetailSeed(record, 1'700'000'000'000);
    inventory_operation::detailSpecs(record);
    // if_contains gives a null pointer when the member is absent, so this reader meets null as
    // well as a value of any type. The same holds for the other if_contains arguments below.
    inventory_operation::maskImei(record.if_contains("imei"));
    // An empty object when "product" is missing or is no object, so the sale readers also run
    // without product data. A nested product that is an object is later visited as a record of its
    // own, if the walk's limit allows.
    const json::object &product = objectOr(record, "product");
    sale_detail::quantityText(record, QStringLiteral("台"));
    sale_detail::grossProfitText(sale, product);
    sale_detail::summaryFigures(sale, product, true, echo);
    sale_detail::summaryRows(record, echo);
    sale_detail::subtitle(record, echo);
    sale_detail::summarySpecCells(record, echo);
    sale_detail::productRows(sale, product, objectOr(record, "supplier"), echo);
    sale_detail::productNote(record);
    sale_detail::inboundTimeText(sale, product);

    // New-phone stock units.
    const NewPhoneStock::ModelKey key{QStringLiteral("Apple"), QStringLiteral("iPhone 15"), QStringLiteral("1")};
    const json::object unit = NewPhoneStock::normalizeItem(record, key);
    // The unit is tested against the same key it was normalised with.
    NewPhoneStock::matchesFilter(unit, key);
    NewPhoneStock::searchValues(unit);
    NewPhoneStock::unitCost(record);
    NewPhoneStock::totalCostText(list);
    NewPhoneStock::coerceSeedItems(record.if_contains("items"));
    NewPhoneStock::seedItemsFromPreview(record);
    // Either pointer in the list may be null, and both are when the record has neither member.
    NewPhoneStock::firstPositiveText({record.if_contains("qty"), record.if_contains("stock")}, QStringLiteral("1"));
    NewPhoneStock::firstOptionalPriceText({record.if_contains("price"), record.if_contains("retail_price")});

    // IMEI trace, batch sale, receipt, price label, repair slip, product share.
    if (const std::optional<json::object> traced = ImeiTrace::normalizeProduct(&whole)) {
        ImeiTrace::dedupeSpecs(*traced);
        // The timeline is looked up in the raw record, so it may be null or no list even though
        // the product was recognised.
        ImeiTrace::simplifyTimeline(record.if_contains("timeline"), *traced, true);
        ImeiTrace::productRoute(*traced);
    }
    ImeiTrace::normalizeCandidates(record.if_contains("candidates"));
    ImeiTrace::refLink(record);
    ImeiTrace::compact(record.if_contains("imei"));
    BatchSaleItem::fromProduct(record, specs).toSubmitPayload(1.5, QStringLiteral("运费"), QStringLiteral("2024-01-02"));
    BatchSale::normalizeImages(record);
    BatchSale::parseSpecs(record, specs);
    BatchSale::partialContent(1, list, 2, 3.5);
    const auto translateKey = [](const QString &key) { return key; };
    // The receipt built here feeds the thermal lines below, so the line builder sees only receipts
    // that buildReceiptData can produce.
    const ReceiptData receipt = buildReceiptData(record, objectOr(record, "extra"), QStringLiteral("店"),
                                                 QStringLiteral("7"), translateKey);
    thermalReceiptLines(receipt, translateKey);
    receiptSpecText(record);
    receiptSaleOperatorName(record, sale);
    const json::object label = BarcodePrintTexts::normalizeProduct(record, echo);
    BarcodePrintTexts::buildOrderedPrintSpecs(record, echo);
    BarcodePrintTexts::resolveProductRemark(record);
    BarcodePrintTexts::resolveProductStoreId(record);
    BarcodePrintTexts::formatProductName(record, echo);
    // A fixed date keeps the result independent of the day the target runs.
    BarcodePrintTexts::generateProductCode(record, QDate(2024, 1, 2));
    // The only reader here that takes the normalised label; the others around it take the raw
    // record or its value.
    BarcodePrintTexts::productPrice(label);
    BarcodePrintTexts::decodeSpecMap(whole);
    BarcodePrintTexts::sanitizeLooseSpecText(whole);
    RepairPrintPage::normalizeRepair(record);
    const ProductShare::Labels labels = ProductShare::chineseLabels();
    ProductShare::deriveProduct(record, labels);
    ProductShare::deriveStore(record, labels);
    ProductShare::mergeDetail(record, product);

    // Spec definitions and entry options.
    smart_entry::normalizeFetchedCategorySpecs(list, QStringLiteral("1"));
    // Merges a sorted list with a raw one, so the second argument still carries elements of any
    // type.
    smart_entry::mergeSpecs(smart_entry::sortedCategorySpecs(list), specs);
    smart_entry::specDisplayOrder(record);
    EntrySpecRows::normalizeFetchedSpecs({record}, QStringLiteral("1"));
    EntrySpecRows::sortedCategorySpecs(list);
    EntrySpecRows::buildAccessoryEditableSpecs(record, specs, QStringLiteral("1"));
    EntrySpecRows::stableOrder(record, 3);
    EntrySpecRows::displayRank(record);
    EntrySpecRows::productTypeOf(record);
    // The list is merged with counts taken from itself and from the specs; without either member
    // all three inputs come from empty arrays.
    EntryOptionsLoader::mergeStockCounts(list, EntryOptionsLoader::countsById(list), EntryOptionsLoader::countsById(specs));
    EntryOptionsLoader::normalizeSupplierOptions(list);
    ensureUsedEntryRepairStatusSpecs(list);
    usedEntrySpecDisplayName(whole, QStringLiteral("规格"));
    shouldShowUsedEntrySpec(whole, false);
    buildEditableProductSpecifications(record, {list, true});
    extractProductSpecifications(record, {specs, false});
    mergeConfiguredProductSpecifications(list, specs);
    // The product pointer is never null: without a product object it points at the shared empty
    // one.
    EntryCategoryType::of(record, &product);
    EntryCategoryType::isAccessory(record);
    SmartBrandCategory::findMatchingCategory(list, QStringLiteral("Apple"), QStringLiteral("iPhone 15"));
    SmartBrandCategory::resolveCategoryState(list, {QStringLiteral("苹果"), {}, {}, QStringLiteral("iPhone 15 Pro"), {}, {}});
    entry_submit::findErrorCode(whole);
    entry_submit::findErrorMessage(whole);
    entry_submit::entryOperatorId(record, QStringLiteral("1"));
    entry_submit::entryOperatorName(record);

    // Deletion logs: replies, counts, snapshots.
    DeletionLogRecords::isSuccess(record);
    DeletionLogRecords::messageOf(record, QStringLiteral("失败"));
    DeletionLogRecords::isForbidden(record);
    DeletionLogRecords::parseCountMap(record.if_contains("counts"));
    // The record itself serves as the count map here. For {"a": 2} the call above gets a null
    // pointer, while this one gets a map with an entry to read.
    DeletionLogRecords::parseCountMap(&whole);
    DeletionLogRecords::logIdOf(record);
    DeletionLogRecords::timeOf(record);
    DeletionLogRecords::operatorNameOf(record);
    DeletionLogRecords::detailStatusLabel(record);
    DeletionLogRecords::canRestore(record);
    DeletionLogRecords::canPurge(record);
    DeletionLogRecords::snapshotFields(record);
    DeletionLogRecords::extractPhotos(record);

    // Store, sign-in and dashboard replies, rights, identities, error payloads.
    StoreProfile::isStoreRecord(record);
    StoreProfile::editableStorePhone(record, QStringLiteral("13800000000"));
    // A fresh form for each record, so no field filled from one object carries over to the next.
    StoreProfileForm form;
    StoreProfile::applyStoreMap(form, record, false);
    StoreProfile::cachedStore(record, QStringLiteral("1"));
    AuthService::isSuccess(record);
    AuthService::messageOf(record);
    AuthService::extractToken(record);
    AuthService::looksLikeAuthSuccess(record);
    DashboardService::isFailureMarker(record);
    DashboardService::extractBatchTodayMonth(record);
    parsePermissionMap(record);
    permissionValue(record.if_contains("can_sell"));
    // The record is const and the walk goes on to its members after this returns, so the
    // permissions are decoded in a copy. The staff info below is built from the undecoded record.
    json::object decoded = record;
    identity::decodePermissions(decoded);
    identity::buildStaffInfoFromUser(record);
    profileAvatarSource(record);
    resolveCommunityStoreCity(record);
    buildProductPreviewPayload(record, {true, true});
    encodeProductPreviewQueryValue(record);
    userFacingErrorMessage(whole, QStringLiteral("失败"));
}

} // namespace

// libFuzzer calls this by its unmangled name, hence the C linkage. The bytes are not
// null-terminated; only size bounds them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Input that does not parse returns 0 without reaching a reader. The limit of 64 counts the
    // outer object too: for an object whose only member is an array of 100 flat objects, the outer
    // one and the first 63 are read and the other 37 are skipped.
    return fuzz_support::readEachObject(data, size, readRecord);
}

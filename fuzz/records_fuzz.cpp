// Records and rows of every area, read from any JSON: each object found in the input goes through the readers
// of products, stock rows, ledger and debt rows, shop and peer records, deletion logs, warranty results,
// statistics replies, export summaries and assistant messages.
#include "fuzz_support.h"

#include "core/product/product_display.h"
#include "desktop/dashboard/statistics_rules.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/inventory_io/inventory_io_rules.h"
#include "features/account/data/deletion_log_service.h"
#include "features/ai/data/ai_assistant_models.h"
#include "features/imei/data/warranty_result_mapper.h"
#include "features/inventory/data/inventory_list_reply.h"
#include "features/inventory/presentation/inventory_record_rules.h"
#include "features/shop/data/peer_wall_records.h"
#include "features/shop/data/shop_product_records.h"
#include "features/store/data/store_profile.h"

namespace {

void readRecord(const json::object &record)
{
    getProductDisplayName(record);
    getProductDetailDisplayName(record);
    getSaleDisplayName(record);
    getAccessoryDisplayName(record);
    isNewPhoneProduct(record);
    isAccessoryProduct(record);
    extractExistingProductSpecifications(record);

    InventoryRows::titleOf(record);
    InventoryRows::qty(record);
    InventoryRows::specText(record);
    InventoryRows::imageOf(record);
    InventoryRows::timeText(record, true);
    InventoryRows::groupedNewPhoneItems(record);

    inventory_operation::normalizeDetailMap(record);
    inventory_operation::detailImages(record);
    inventory_operation::flagInt(record.if_contains("for_new_phone"));
    inventory_operation::optionalPriceValue(record.if_contains("retail_price"));

    finance::isIncomeRecord(record);
    finance::moneyTextOf(record);
    finance::searchTextOf(record);
    finance::readLedgerPage(record, 1);
    finance::readStatsTotals(record);
    finance::readDebts(record, QStringLiteral("unpaid"));
    finance::parseDebtImages(record.if_contains("images"));
    finance::parseFinanceCategories(record.if_contains("list"), QStringLiteral("income"));

    shop_records::normalizeProduct(record);
    shop_records::parseProductRows(record);
    shop_records::toInt(record.if_contains("id"));
    peer_wall::parseRows(record);
    peer_wall::resolveShopTarget(record);
    peer_wall::shareProductData(record);

    DeletionLogRecords::titleOf(record);
    DeletionLogRecords::summaryOf(record);
    DeletionLogRecords::statusTextOf(record);
    DeletionLogRecords::detailTitleOf(record);

    warrantyResolveResultData(record);
    warrantyReadQueryTime(record);
    warrantyReadActivationLock(record);

    statistics_rules::normalizeSales(record);
    statistics_rules::normalizeFinance(record);
    statistics_rules::normalizeInventory(record);
    statistics_rules::extractRanking(record);
    statistics_rules::extractSoldItems(record);

    inventory_io::ExportSummary::fromReply(record, inventory_io::ExportSummary::Source::summaryReply);
    inventory_io::ExportSummary::fromReply(record, inventory_io::ExportSummary::Source::exportReply);
    inventory_io::exportLimitOf(record);
    InventoryListReply::items(record);
    InventoryListReply::summary(record);
    StoreProfile::extractStoreMap(record);

    AiAssistantMessage::fromJson(json::value(record));
    AiAssistantReply::fromJson(json::value(record));
    AiAssistantSession::fromJson(json::value(record));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz_support::readEachObject(data, size, readRecord);
}

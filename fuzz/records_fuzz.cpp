// Records and rows of every area, read from any JSON: each object found in the input goes through the readers
// of products, stock rows, ledger and debt rows, shop and peer records, deletion logs, warranty results,
// statistics replies, export summaries and assistant messages. The shop's typed product list is checked against
// normalising its rows one by one.
#include "fuzz_support.h"

#include "core/product/product_display.h"
#include "desktop/dashboard/statistics_rules.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/inventory_io/inventory_io_rules.h"
#include "features/account/data/deletion_log_service.h"
#include "features/ai/data/ai_assistant_models.h"
#include "features/imei/data/warranty_result_mapper.h"
#include "features/inventory/inventory_list_reply.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/shop/data/peer_wall_records.h"
#include "features/shop/data/shop_product_records.h"
#include "features/store/data/store_profile.h"

#include <cstdlib>
#include <memory>

namespace {

// The shop view reads a page through its typed list, which makes each product's map only when asked: every map,
// and the display list grouped over them, must be what normalising the rows one by one gives.
void checkShopList(const json::object &reply)
{
    const auto rows = std::make_shared<const json::array>(shop_records::parseProductRows(reply));
    if (rows->empty())
        return;
    const auto list = std::make_shared<const shop_records::ShopProductList>(shop_records::ShopProductList::normalize(rows));
    const auto records = std::make_shared<json::array>();
    for (const json::value &row : *rows)
        records->push_back(shop_records::normalizeProduct(row.as_object()));
    if (list->size() != records->size())
        std::abort();
    for (std::size_t at = 0; at < list->size(); ++at)
        if (toJsonBytes(list->at(at)) != toJsonBytes((*records)[at]))
            std::abort();
    const json::array typed = shop_records::groupNewPhones(list).toArray();
    const json::array plain = shop_records::groupNewPhones(std::shared_ptr<const json::array>(records)).toArray();
    if (toJsonBytes(typed) != toJsonBytes(plain))
        std::abort();
}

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
    checkShopList(record);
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

// The sale record of the sale modes: the backend answers sale records flat or nested, under sale-specific or
// generic keys, in snake_case or camelCase; these rules turn any such map into one canonical sale record and one
// canonical supplier map, and read the stored sale-detail hand-off. Pure functions.
#pragma once

#include "core/utils/json_value.h"

#include <QtGlobal>

namespace inventory_operation {

// Whether any of the sale-record indicator keys is non-empty (0 counts).
bool looksLikeSaleRecord(const json::object &record);
// The sale record nested in a map (single-record keys, then list keys, then the `data`/`result` envelopes), at
// most four levels down; {} when none.
json::object extractSaleRecordPayload(const json::object &record, int depth = 0);
// The canonical sale record of any map; generic words (`operator_name`, `created_at`) read as the seller and the
// sale time in a sale record and as the stock-in person and time in a product map.
json::object buildSaleRecordSeed(const json::object &source, bool allowGenericNotes = false);
// The canonical record of an unwrapped /api/get-sale-record.php reply (its generic notes count as sale notes).
json::object normalizeSaleRecord(const json::object &reply);
// The canonical supplier map of a product, sale or supplier map.
json::object buildSupplierSeed(const json::object &source);
// Only the meaningful inbound-operator fields.
json::object saleInventoryOperatorFallback(const json::object &record);
// The product map of the stored "sale_detail_data" hand-off.
json::object extractStoredSaleDetailSeed(const json::object &stored);
// Whether a stored hand-off is young enough to use: a positive `timestamp` less than 30,000 ms before `nowMs`.
bool isFreshSaleDetailSeed(const json::object &stored, qint64 nowMs);

} // namespace inventory_operation

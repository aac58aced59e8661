// JSON held in text: route arguments and payloads that carry a map or a picture list as JSON text (possibly
// percent-encoded), read by the pages that receive them; a stored user record or a token read as raw text.
#include "fuzz_support.h"

#include "core/storage/identity_rules.h"
#include "desktop/finance/finance_rules.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/printing/presentation/barcode_print_texts.h"
#include "features/sharing/presentation/tool_product_share_data.h"
#include "features/shop/data/shop_product_records.h"
#include "features/tools/presentation/tool_new_phone_specs_page_data.h"
#include "features/tools/presentation/tools_hub_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_support::textOf(data, size);
    inventory_operation::decodeQueryMap(text);
    inventory_operation::decodeRouteText(text);
    ProductShare::decodeMap(text);
    NewPhoneSpecsState::decodePayloadMap(text);
    ToolsHubPage::decodePayloadMap(text);
    BarcodePrintTexts::decodeMap(text);
    BarcodePrintTexts::extractSpecPairsFromText(text);

    // A stored user record or a token as raw text.
    identity::extractUserIdFromRaw(text);
    identity::extractBossIdFromRaw(text);
    identity::extractStoreIdFromRaw(text);
    identity::extractUserIdFromToken(text);
    identity::decodeBase64Url(text);

    // The same text as the value of a record's picture members.
    json::object record;
    record["images"] = toJsonString(text);
    record["photos"] = toJsonString(text);
    record["image_urls"] = toJsonString(text);
    inventory_operation::detailImages(record);
    const json::value images = record.at("images");
    finance::parseDebtImages(&images);
    shop_records::extractImages(&images);
    return 0;
}

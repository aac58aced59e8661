// Scanned codes and IMEI pickers: what a scanner or the camera hands over, normalised and searched for an IMEI,
// a serial number or a barcode.
#include "fuzz_support.h"

#include "core/product/search_matcher.h"
#include "core/recognition/local_text_recognition.h"
#include "features/imei/presentation/imei_entry_page.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_support::textOf(data, size);
    SearchMatcher::normalizeScannedResult(text);
    SearchMatcher::normalizeQrScannedResult(text);
    LocalTextRecognition::isValidImei(text);
    LocalTextRecognition::extractBestImei(text);
    LocalTextRecognition::normalizeSerialIdentifierInput(text);
    LocalTextRecognition::looksLikeManualSerialIdentifier(text);
    ImeiEntry::looksLikeAppleSerial(text);
    ImeiEntry::lookupBrandCode(text);
    smart_entry::extractLabeledImei(text);
    smart_entry::extractAboutPageImeiFallback(text);
    smart_entry::countPossibleImeiCandidates(text);
    smart_entry::normalizeDigitLookalikes(text);
    smart_entry::extractBarcode(text);
    smart_entry::normalizeBarcodeValue(text);
    return 0;
}

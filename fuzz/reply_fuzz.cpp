// A reply body as it comes off the wire: normalising (strict, repaired, sliced), the envelope readers, the
// picture upload's and the category options bundle's replies, and the linear repair checked against a slow reference written
// with patterns; the body as a failure text turned into the user's sentence, its cleaning checked against the
// repeated passes it replaces.
#include "fuzz_support.h"

#include "core/network/api_reply.h"
#include "core/network/category_spec_bundle.h"
#include "core/network/image_upload_client.h"
#include "core/network/loose_json.h"
#include "core/network/response_parser.h"
#include "core/utils/message_cleaning.h"
#include "core/utils/user_facing_error.h"
#include "../tests/support/loose_json_oracle.h"
#include "../tests/support/message_cleaning_oracle.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view body = fuzz_support::bytesOf(data, size);
    json::object reply = ApiReply::normalize(body);
    ApiReply::isExplicitFailurePayload(reply);
    ApiReply::messageFromResponse(reply, 503);
    ApiReply::shouldCachePayload(reply);
    ApiReply::hasMeaningfulContent(json::value(reply));
    ResponseParser::extractHasMore(reply);
    ResponseParser::unwrapDataMap(reply);
    ResponseParser::extractSingleMap(reply);
    ResponseParser::extractCreatedInventoryId(reply);
    CategorySpecBundleLoader::specList(reply.if_contains("data"));
    CategorySpecBundleLoader::id(reply.if_contains("parent_id"));
    ResponseParser::extractList(std::move(reply));

    const json::object upload = AppImageUploadClient::decodePayload(fuzz_support::textOf(data, size));
    const AppImageUploadResult result(200, upload);
    result.isSuccess();
    result.message();
    AppImageUploadClient::buildQiniuConfirmBody(QStringLiteral("app_1"), result.data(), {}, upload);
    AppImageUploadClient::shouldFallbackToLegacyAfterQiniuTokenFailure(result.message(), 500);

    // The oracle is a backtracking search: only short bodies of valid UTF-8 (the form the oracle's text takes).
    if (size <= 512 && QString::fromUtf8(body.data(), qsizetype(size)).toUtf8() == QByteArray(body.data(), qsizetype(size))) {
        const std::string text(body);
        if (LooseJson::repair(text) != loose_json_oracle::repairByRegex(text))
            std::abort();
    }

    ApiReply::decodeBody(body);

    const QString text = fuzz_support::textOf(data, size);
    sanitizeUserFacingMessage(text, {}, 500);
    withoutLeadingFailurePrefixes(text, {u"HttpClientError", u"DioException", u"DioError", u"HttpException"});
    // The pass's own scans against its patterns, which go quadratic on some long texts: a few kilobytes only.
    if (text.size() <= 4096 && messageCleaningPass(text) != message_cleaning_oracle::patternPass(text))
        std::abort();
    // The repeated passes take a pass per level of nesting: only texts of a few kilobytes.
    if (text.size() <= 4096 && cleanedMessageText(text) != message_cleaning_oracle::cleanedByRepeatedPasses(text))
        std::abort();
    return 0;
}

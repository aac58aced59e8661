/*
 * Checks the reduced JSON copy of a product record that is sent along as a preview, and its
 * percent-encoded form in a route's query. A helper parses a literal, builds the payload with the
 * given options and writes it as text, so one string comparison covers members, values and order.
 * The route checks encode the same kind of payload and append it.
 */
#include "core/product/product_preview_payload.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {
namespace product_preview_payload_test {

json::object record(const char *text)
{
    return parseJson(std::string_view(text))->as_object();
}

// Left-out options select the full variant; tests pass designated initialisers for the others.
QString payloadText(const char *product, ProductPreviewOptions options = {})
{
    return toJsonText(buildProductPreviewPayload(record(product), options));
}

// Mixes empty values of several kinds with a price of 0, which must survive, and puts id last to
// show that the payload has its own order.
const char *sampleProduct =
    R"({"images":["","a.jpg"],"name":"  ","cost":800,"color":"null","specs":{},"transfer_price":0,"id":12})";

} // namespace product_preview_payload_test
} // namespace

TEST(ProductPreviewPayload, FullVariantKeepsOrderAndDropsEmptyValues)
{
    EXPECT_EQ(product_preview_payload_test::payloadText(product_preview_payload_test::sampleProduct),
              QStringLiteral(R"({"id":12,"product_id":"12","cost":800,"transfer_price":0,"images":["a.jpg"]})"));
}

TEST(ProductPreviewPayload, PublicVariantAndPeerPrices)
{
    // Cost and transfer price both disappear from the public variant.
    EXPECT_EQ(product_preview_payload_test::payloadText(product_preview_payload_test::sampleProduct, {.publicOnly = true}),
              QStringLiteral(R"({"id":12,"product_id":"12","images":["a.jpg"]})"));
    // The peer option brings back the transfer price alone, now after the images, whereas the full
    // variant has it before them.
    EXPECT_EQ(product_preview_payload_test::payloadText(product_preview_payload_test::sampleProduct, {.includePeerPrice = true, .publicOnly = true}),
              QStringLiteral(R"({"id":12,"product_id":"12","images":["a.jpg"],"transfer_price":0})"));
    // Keys only the public list has.
    EXPECT_EQ(product_preview_payload_test::payloadText(R"({"store_id":"s1","is_listed":false,"imei":"8612"})", {.publicOnly = true}),
              QStringLiteral(R"({"store_id":"s1","is_listed":false})"));
}

// 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a detour through
// floating point would show as a changed last digit.
TEST(ProductPreviewPayload, IdsAndNestedValues)
{
    EXPECT_EQ(product_preview_payload_test::payloadText(R"({"productId":"p9"})"), QStringLiteral(R"({"id":"p9","product_id":"p9","productId":"p9"})"));
    // The text "null" is no id, so the trimmed product_id fills both members.
    EXPECT_EQ(product_preview_payload_test::payloadText(R"({"id":"null","product_id":" 7 "})"), QStringLiteral(R"({"id":"7","product_id":"7"})"));
    // Cleaning works from the inside out: c loses its empty d, is then empty itself and goes too.
    // In the list the null is dropped, but "NULL" in capitals stays.
    EXPECT_EQ(product_preview_payload_test::payloadText(R"({"specs":{" ":1,"a":" x ","b":[null,"NULL"],"c":{"d":""}}})"),
              QStringLiteral(R"({"specs":{"a":"x","b":["NULL"]}})"));
    EXPECT_EQ(product_preview_payload_test::payloadText(R"({"unknown":"x"})"), QStringLiteral("{}"));
    // 64-bit ids stay exact.
    EXPECT_EQ(product_preview_payload_test::payloadText(R"({"id":9007199254740993})"),
              QStringLiteral(R"({"id":9007199254740993,"product_id":"9007199254740993"})"));
}

TEST(ProductPreviewPayload, RouteAndEncoding)
{
    const json::object product = product_preview_payload_test::record(R"({"id":5,"name":"a b&c"})");
    const QString value = encodeProductPreviewQueryValue(product);
    EXPECT_EQ(value, QStringLiteral("%7B%22id%22%3A5%2C%22product_id%22%3A%225%22%2C%22name%22%3A%22a%20b%26c%22%7D"));
    // Decoding must return the exact JSON, with id still a number beside product_id as text.
    EXPECT_EQ(QUrl::fromPercentEncoding(value.toLatin1()), QStringLiteral(R"({"id":5,"product_id":"5","name":"a b&c"})"));
    // These marks stay unescaped, as with JavaScript's encodeURIComponent.
    EXPECT_EQ(encodeProductPreviewQueryValue(product_preview_payload_test::record(R"({"name":"(x)!~*'"})")),
              QStringLiteral("%7B%22name%22%3A%22(x)!~*'%22%7D"));

    // This route already has a query, so the preview joins with "&"; the next one has none and
    // gets "?".
    EXPECT_EQ(appendProductPreviewToRoute(QStringLiteral("/pages/add-sale/add-sale?productId=5"), product),
              QStringLiteral("/pages/add-sale/add-sale?productId=5&preview=") + value);
    EXPECT_EQ(appendProductPreviewToRoute(QStringLiteral("/pkg-tools/barcode-print/barcode-print"), product),
              QStringLiteral("/pkg-tools/barcode-print/barcode-print?preview=") + value);
    // A blank name leaves nothing to send, and the route comes back unchanged instead of carrying
    // an empty object.
    EXPECT_EQ(appendProductPreviewToRoute(QStringLiteral("/r"), product_preview_payload_test::record(R"({"name":" "})")), QStringLiteral("/r"));
    // Chinese text is carried as UTF-8.
    EXPECT_EQ(encodeProductPreviewQueryValue(product_preview_payload_test::record(R"({"name":"黑"})")), QStringLiteral("%7B%22name%22%3A%22%E9%BB%91%22%7D"));
}

// What the product share page derives from a record: pictures, attribute lines, the share text and the store share.
#include "features/sharing/presentation/tool_product_share_data.h"

#include "core/utils/json_value.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {
namespace tool_product_share_data_test {

// A text that does not parse, or is not an object, records a test failure quoting the text and
// then yields an empty object, so the test runs on without touching an empty parse result.
json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : json::object();
}

// Joins the lines as label=value with semicolons, so one string comparison checks their number,
// order and content together.
QString lines(const std::vector<ProductShare::SpecItem> &specs)
{
    QStringList out;
    for (const auto &s : specs)
        out << s.label + QLatin1Char('=') + s.value;
    return out.join(QLatin1Char(';'));
}

} // namespace tool_product_share_data_test
} // namespace

TEST(ProductShareData, ShareTextOfAUsedPhone)
{
    using namespace tool_product_share_data_test;
    const ProductShare::Derived d = ProductShare::deriveProduct(
        tool_product_share_data_test::obj(R"({"name":"iPhone 15","storage":256,"battery_health":92,"color":"黑色","retail":4999})"), ProductShare::chineseLabels());
    // The order is that of the share text, not of the record: color stands before battery although
    // the JSON has them the other way round. The bare number 256 gains GB and 92 gains a percent
    // sign.
    EXPECT_EQ(d.shareText, QStringLiteral("📱 iPhone 15\n\n【内存】256GB\n【颜色】黑色\n【电池】92%\n【价格】￥4999"));
}

TEST(ProductShareData, SpecSources)
{
    using namespace tool_product_share_data_test;
    const auto labels = ProductShare::chineseLabels();
    // The IMEI line and the line without a colon are dropped. One usable line remains, so the
    // model field adds nothing.
    EXPECT_EQ(lines(ProductShare::parseSpecs(tool_product_share_data_test::obj(R"({"formattedSpecs":["【IMEI】356789","颜色：蓝色","随便一行"],"model":"X"})"), labels)),
              QStringLiteral("颜色=蓝色"));
    // Storage that already carries a unit stays "256G", while the battery text "88.5" still gains
    // its percent sign.
    EXPECT_EQ(lines(ProductShare::parseSpecs(tool_product_share_data_test::obj(R"({"specs":[{"name":"foo_bar","value":"1"}],"model":"X","storage":"256G","battery_health":"88.5"})"), labels)),
              QStringLiteral("型号=X;内存=256G;电池=88.5%")) << "a specs list without lines falls back to the fields";
    EXPECT_EQ(lines(ProductShare::parseSpecs(tool_product_share_data_test::obj(R"({"specs":[{"name":"回收价","value":"100"}],"retail":"5"})"), labels)),
              QStringLiteral("回收价=100")) << "a line with a price means no price line";
}

TEST(ProductShareData, ImagesAndPayloads)
{
    using namespace tool_product_share_data_test;
    EXPECT_EQ(ProductShare::extractImages(tool_product_share_data_test::obj(R"({"images":"[{\"url\":\"http://a/1.png\"},{\"url\":\"//a/2.png\"}]","image":"http://a/1.png"})")),
              (QStringList{QStringLiteral("https://a/1.png"), QStringLiteral("https://a/2.png")}));
    EXPECT_EQ(ProductShare::extractImages(tool_product_share_data_test::obj(R"({"images":"https://a/x.png"})")), QStringList{QStringLiteral("https://a/x.png")});
    EXPECT_TRUE(ProductShare::fixImageUrl(QStringLiteral("http://tmp/p.png")).endsWith(QStringLiteral("/uploads/inventory/p.png")));

    // A plain JSON argument holding a "%" is still read; a URI-encoded one is decoded.
    EXPECT_EQ(valueText(ProductShare::decodeMap(QStringLiteral(R"({"name":"100% 新"})")).if_contains("name")), QStringLiteral("100% 新"));
    EXPECT_EQ(valueText(ProductShare::decodeMap(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(R"({"name":"机"})")))).if_contains("name")),
              QStringLiteral("机"));
    // Valid JSON that is not an object gives an empty map.
    EXPECT_TRUE(ProductShare::decodeMap(QStringLiteral("[1]")).empty());

    const ProductShare::Derived store = ProductShare::deriveStore(
        tool_product_share_data_test::obj(R"({"type":"store","name":"A店","storefront":"https://a/f.png","products":[{"image":"https://a/1.png"},{"image":"https://a/f.png"},{"image":""}]})"),
        ProductShare::chineseLabels());
    // The storefront and 1.png remain: the second product repeats the storefront and the third has
    // an empty address.
    EXPECT_EQ(store.images.size(), 2);
    // The count covers all three products, including the one without a picture.
    EXPECT_EQ(store.specs.back().value, QStringLiteral("3+ 款商品"));
    EXPECT_TRUE(store.shareText.startsWith(QStringLiteral("🏪 A店\n\n【店铺】A店\n【店主】店主\n【电话】未设置")));
}

TEST(ProductShareData, SavedFileExtensionComesFromTheLastPathSegment)
{
    // The query is cut off and the extension lowercased. An extension that is too long, empty or
    // absent becomes .jpg, and the dot in a bare host name does not count as one.
    const struct {
        const char *address;
        const char *extension;
    } cases[] = {{"https://a.io/x", ".jpg"}, {"https://a.io/p/Photo.PNG?x=1", ".png"}, {"https://a.io/p/a.jpeg?v=2", ".jpeg"},
                 {"https://a.io/p/a.toolong?x", ".jpg"}, {"https://a.io", ".jpg"}, {"https://a.io/p/a.", ".jpg"}};
    for (const auto &c : cases)
        EXPECT_EQ(ProductShare::saveExtension(QString::fromLatin1(c.address)), QString::fromLatin1(c.extension)) << c.address;
}

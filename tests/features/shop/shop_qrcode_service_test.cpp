// The shop QR code: lasting addresses remembered per owner, type and token; temporary ones used once and asked
// for again; the one forced second request; and the three share paths.
#include "features/shop/data/shop_qrcode_service.h"
#include "features/shop/data/shop_share_paths.h"

#include "core/auth/session_fixture.h"

#include <QUrl>

namespace {
namespace shop_qrcode_service_test {

// Drives ShopQrCodeService through a signed-in session and a scripted backend, then checks the
// address returned, the number of requests sent and what was left in AppStorage. Tests go through
// resolve, which runs the task to its end, or through failure, which turns the service's exception
// into its text. Storage and the backend routes are shared within a test, so a record stored by
// one resolution can answer the next. The key, address and share path rules need neither session
// nor backend and are tested by direct calls.
const std::string kPath = "/api/generate-shop-wechat-qrcode.php";

class ShopQrCodeServiceTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        storeBoss();
    }
    // Requests are filled by position: owner id, share type, share token, shop name, an address
    // already known, and the force flag. The first five are text, so swapped arguments would still
    // compile.
    ShopQrCodeResult resolve(ShopQrCodeRequest request) { return runTask(service.resolve(std::move(request))); }
    QString failure(ShopQrCodeRequest request)
    {
        // The closing text stands for a resolution that unexpectedly succeeded, so the comparison
        // fails with something readable. Only ShopQrCodeException is caught; another exception
        // type leaves this helper and fails the test by itself.
        try {
            resolve(std::move(request));
        } catch (const ShopQrCodeException &error) {
            return error.message();
        }
        return QStringLiteral("(no failure)");
    }
    ShopQrCodeService service;
};

} // namespace shop_qrcode_service_test
} // namespace

using shop_qrcode_service_test::ShopQrCodeServiceTest;

TEST_F(ShopQrCodeServiceTest, KnownLastingAddressIsUsedAndRememberedWithoutARequest)
{
    const ShopQrCodeResult result = resolve({QStringLiteral(" 42 "), QStringLiteral("customer"), QString(),
                                             QStringLiteral("店"), QStringLiteral("//cdn/x.png"), false});
    EXPECT_EQ(result.url, QStringLiteral("https://cdn/x.png"));
    EXPECT_TRUE(result.cached);
    EXPECT_EQ(backend.countTo(shop_qrcode_service_test::kPath), 0);
    // The key is spelled out instead of taken from cacheKey, so a changed key format, which would
    // leave existing records unread, fails here.
    const auto record = AppStorage::getJson(QStringLiteral("shop_qrcode_qiniu_cache_v2_42_customer"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(valueText(record->if_contains("qrcode_url")), QStringLiteral("https://cdn/x.png"));

    // The next resolution (any type other than "peer" is a customer one) reads the record.
    const ShopQrCodeResult again = resolve({QStringLiteral("42"), QStringLiteral("x"), QString(), QString(), QString(), false});
    // This request brings no known address and no request goes out, so the address can only come
    // from the record stored above.
    EXPECT_EQ(again.url, QStringLiteral("https://cdn/x.png"));
    EXPECT_EQ(backend.countTo(shop_qrcode_service_test::kPath), 0);
}

TEST_F(ShopQrCodeServiceTest, TemporaryCachedAddressIsAskedForOnceMoreAndNeverStored)
{
    // The replies are served in order. The first is a temporary address marked as cached, with the
    // flag as the text "1", so the service asks again; the second is not cached, so b.png is the
    // result.
    backend.onSequence("POST", shop_qrcode_service_test::kPath,
                       {TestBackend::json(R"({"success":true,"data":{"qrcode_url":"http://h/uploads/qrcodes/a.png","cached":"1"}})"),
                        TestBackend::json(R"({"success":true,"data":{"qrcode_url":"http://h/uploads/qrcodes/b.png","cached":false}})")});
    const ShopQrCodeResult result = resolve({QStringLiteral("7"), QStringLiteral("peer"), QStringLiteral(" tk "),
                                             QStringLiteral(" 小店 "), QStringLiteral("http://h/uploads/qrcodes/old.png"), false});
    // The known address old.png is temporary too and did not spare the request. The plain http of
    // the reply is raised to https.
    EXPECT_EQ(result.url, QStringLiteral("https://h/uploads/qrcodes/b.png"));
    EXPECT_FALSE(result.cached);
    const auto sent = backend.requestsTo(shop_qrcode_service_test::kPath);
    ASSERT_EQ(sent.size(), 2u);
    // Comparing the whole text pins the field order, the trimmed token and name, and a first
    // request that does not force.
    EXPECT_EQ(toJsonText(jsonObj(sent[0].body)),
              QStringLiteral(R"({"user_id":"7","share_type":"peer","share_token":"tk","shop_name":"小店","width":430,"force_regenerate":false})"));
    EXPECT_EQ(valueText(jsonObj(sent[1].body).if_contains("force_regenerate")), QStringLiteral("true"));
    EXPECT_FALSE(AppStorage::getJson(ShopQrCodeService::cacheKey(QStringLiteral("7"), QStringLiteral("peer"), QStringLiteral("tk"))));
}

TEST_F(ShopQrCodeServiceTest, ForcedResolutionAsksOnceAndFailuresCarryTheirMessage)
{
    // Both a stored record and a known lasting address are in place. The forced call has to pass
    // over the two of them; the empty share type counts as a customer one and so shares this
    // record's key.
    runTask(AppStorage::setJson(QStringLiteral("shop_qrcode_qiniu_cache_v2_7_customer"),
                                jsonObj(R"({"qrcode_url":"https://cdn/cached.png"})")));
    // The reply is marked cached, yet the count below stays at one: a forced resolution is not
    // repeated. The address is also accepted under "url" instead of "qrcode_url".
    backend.on("POST", shop_qrcode_service_test::kPath,
               TestBackend::json(R"({"success":true,"data":{"url":"https://cdn/new.png","cached":true}})"));
    const ShopQrCodeResult forced = resolve({QStringLiteral("7"), QString(), QString(), QString(),
                                             QStringLiteral("https://cdn/known.png"), true});
    EXPECT_EQ(forced.url, QStringLiteral("https://cdn/new.png"));
    EXPECT_TRUE(forced.cached);
    EXPECT_EQ(backend.countTo(shop_qrcode_service_test::kPath), 1);

    backend.on("POST", shop_qrcode_service_test::kPath, TestBackend::json(R"({"success":true,"data":{}})"));
    // Owner 8 has no stored record, unlike owner 7, so the reply without an address decides the
    // outcome. The blank id has a message of its own.
    EXPECT_EQ(failure({QStringLiteral("8"), QString(), QString(), QString(), QString(), false}), QStringLiteral("二维码生成失败"));
    EXPECT_EQ(failure({QStringLiteral("  "), QString(), QString(), QString(), QString(), false}), QStringLiteral("用户ID无效"));
}

TEST(ShopQrCodeRules, KeysFingerprintsAndAddresses)
{
    EXPECT_EQ(ShopQrCodeService::cacheKey(QStringLiteral("42"), QStringLiteral("customer"), QString()),
              QStringLiteral("shop_qrcode_qiniu_cache_v2_42_customer"));
    const QString fingerprint = ShopQrCodeService::tokenFingerprint(QStringLiteral("abc"));
    EXPECT_EQ(fingerprint, QStringLiteral("1a47e90b")); // FNV-1a of "abc"
    // The peer key ends in the fingerprint, not the token itself. The token is trimmed before
    // hashing, so " abc " and "abc" lead to the same record.
    EXPECT_EQ(ShopQrCodeService::cacheKey(QStringLiteral("42"), QStringLiteral("peer"), QStringLiteral(" abc ")),
              QStringLiteral("shop_qrcode_qiniu_cache_v2_42_peer_1a47e90b"));
    // A token of 513 characters is left out of the key, which then has no fingerprint at the end.
    EXPECT_EQ(ShopQrCodeService::cacheKey(QStringLiteral("42"), QStringLiteral("peer"), QString(513, QLatin1Char('t'))),
              QStringLiteral("shop_qrcode_qiniu_cache_v2_42_peer"));
    // The uploads/qrcodes folder marks an address as temporary. The text "null" is no address at
    // all, while plain http does not stop an address from being lasting.
    EXPECT_FALSE(ShopQrCodeService::isPersistentUrl(QStringLiteral("https://h/uploads/qrcodes/a.png")));
    EXPECT_FALSE(ShopQrCodeService::isPersistentUrl(QStringLiteral("null")));
    EXPECT_TRUE(ShopQrCodeService::isPersistentUrl(QStringLiteral("http://cdn/a.png")));
    EXPECT_EQ(ShopQrCodeService::normalizeUrl(QStringLiteral(" http://cdn/a.png ")), QStringLiteral("https://cdn/a.png"));
}

TEST(ShopSharePaths, EncodingsOfTheThreePaths)
{
    EXPECT_TRUE(ShopShare::miniProgramProductPath(QStringLiteral("7"), QStringLiteral("99"), QStringLiteral("peer"),
                                                  QStringLiteral("a b"))
                    .endsWith(QStringLiteral("?targetUserId=7&targetProductId=99&shareType=peer&share_token=a+b")));
    // A customer path leaves the token argument out altogether instead of sending it empty.
    EXPECT_TRUE(ShopShare::miniProgramProductPath(QStringLiteral("7"), QStringLiteral("99"), QStringLiteral("customer"), QString())
                    .endsWith(QStringLiteral("&shareType=customer")));
    EXPECT_EQ(ShopShare::miniProgramProductPath(QStringLiteral("7"), QStringLiteral("99"), QStringLiteral("peer"), QString()),
              QString()) << "a peer path is never built without a token";
    EXPECT_EQ(ShopShare::miniProgramProductPath(QStringLiteral(" "), QStringLiteral("99"), QStringLiteral("customer"), QString()),
              QString());

    // Two encodings meet in one route: the space in the shop name becomes %20, the one in the
    // token becomes a plus sign.
    EXPECT_EQ(ShopShare::shopDisplayRoute(QStringLiteral("7"), QStringLiteral("A B"), QStringLiteral("peer"), QStringLiteral("a b")),
              QStringLiteral("/pkg-tools/shop-display/shop-display?userId=7&shopName=A%20B&shareType=peer&share_token=a+b"));
    // Any type but peer drops both the share type and the token, even when a token is given.
    EXPECT_EQ(ShopShare::shopDisplayRoute(QStringLiteral("7"), QStringLiteral("小店"), QStringLiteral("other"), QStringLiteral("x")),
              QStringLiteral("/pkg-tools/shop-display/shop-display?userId=7&shopName=%E5%B0%8F%E5%BA%97"));
    EXPECT_EQ(ShopShare::shopDisplayRoute(QStringLiteral("7&shareType=peer"), QStringLiteral("x"), QString(), QString()),
              QStringLiteral("/pkg-tools/shop-display/shop-display?userId=7%26shareType%3Dpeer&shopName=x"))
        << "an owner id from a record stays one argument";

    // The percent sign, spaces, quotes and slashes make this a strict round trip: decoding the
    // argument once must give back exactly the compact JSON.
    const json::object payload = jsonObj(R"({"id":"99","name":"iPhone 15 100%","images":["https://a/b.png"]})");
    const QString route = ShopShare::productShareRoute(payload);
    const QString encoded = route.mid(route.indexOf(QLatin1Char('=')) + 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(encoded.toUtf8()), toJsonText(payload));
}

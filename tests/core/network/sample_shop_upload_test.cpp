// The upload client against the sample shop of `make run`: the shop refuses the direct road in words that send
// the client the multipart way, keeps the picture and serves it back at the address it answered, which the
// local image host then shows over plain HTTP.
#include "core/network/api_client.h"
#include "core/network/image_upload_client.h"
#include "core/storage/storage_fixture.h"
#include "core/images/app_image_url.h"
#include "core/utils/json_value.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_backend.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace {

class SampleShopUploadTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        installSampleShop(shop, backend);
        backend.start();
        ApiClient::instance().setBaseUrlForTesting(backend.baseUrl());
        AppImageUploadClient::setLimitsForTesting({.retryStep = std::chrono::milliseconds(40)});
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    }
    void TearDown() override
    {
        AppImageUrl::setImageHostForTesting(QString());
        AppImageUploadClient::setLimitsForTesting({});
        StorageTest::TearDown();
    }

    QByteArray fetch(const QString &url)
    {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20000)) << url.toStdString();
        return reply->readAll();
    }

    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    TestBackend backend;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(SampleShopUploadTest, APictureGoesTheMultipartWayAndIsServedBack)
{
    runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), jsonObject(R"({"id":10001})"),
                                 QStringLiteral("boss")));
    const QString path = QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/images/products/p03.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray picture = file.readAll();

    const AppImageUploadResult result = runTask(AppImageUploadClient::upload(
        {path, QStringLiteral("p03.png"), false, path}, jsonObject(R"({"type":"product","store_id":"store_user_10001"})")));

    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_EQ(backend.countTo("/api/image/upload-token.php"), 1);
    EXPECT_EQ(backend.countTo("/api/upload-wechat-permanent.php"), 1);
    const QString url = firstNonEmptyText(json::value(result.data()), {"url"});
    const QString shown = AppImageUrl::resolveMediaUrl(url);
    EXPECT_TRUE(shown.startsWith(backend.baseUrl() + QStringLiteral("/images/uploads/"))) << shown.toStdString();
    EXPECT_EQ(fetch(AppImageUrl::displayUrl(shown)), picture);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SampleShopUploadTest, WithoutASampleSessionTheShopKeepsNothing)
{
    runTask(AppStorage::saveAuth(QStringLiteral("someone-elses-token"), jsonObject(R"({"id":10001})"),
                                 QStringLiteral("boss")));
    const QString path = QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/images/products/p03.png");
    bool failed = false;
    try {
        const AppImageUploadResult result = runTask(AppImageUploadClient::upload({path, QStringLiteral("p03.png"), false, path}));
        failed = !result.isSuccess();
    } catch (const std::exception &) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(backend.countTo("/api/upload-wechat-permanent.php"), 0);
    std::lock_guard lock(shop.mutex());
    EXPECT_EQ(shop.uploadCount(), 0u);
}

// A backend started again keeps no pictures of the run before, and never hands out a name of that run again: a
// client that still holds "the first upload" of an earlier run in its picture cache would show that picture for a
// new one.
TEST(SampleShopUploads, ALaterShopNeverHandsOutTheNameOfAnEarlierOnesUpload)
{
    std::string earlierName;
    {
        SampleShop earlier(QNZ_FIXTURES_DIR "/sample_shop");
        earlierName = earlier.keepUpload("earlier", "png");
    }
    SampleShop later(QNZ_FIXTURES_DIR "/sample_shop");
    const std::string laterName = later.keepUpload("later", "png");
    EXPECT_NE(laterName, earlierName);
    EXPECT_EQ(later.upload(earlierName), nullptr);
    ASSERT_NE(later.upload(laterName), nullptr);
    EXPECT_EQ(*later.upload(laterName), "later");
}

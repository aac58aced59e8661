// WeChat sharing behind a registered SDK (a fake here; the client registers none): the image shares, the
// card with its two image ladders and its response wait, and the local files an image value may name.
#include "core/share/wechat_share_service.h"

#include "core/share/share_image_source.h"
#include "core/utils/timeout_exception.h"
#include "support/async_test.h"
#include "support/test_backend.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
namespace wechat_share_service_test {

class FakeSdk : public WechatSdk
{
public:
    bool isInstalled() const override { return true; }
    QCoro::Task<bool> shareImage(WechatImageShare share) override
    {
        images.push_back(share);
        co_return accept;
    }
    QCoro::Task<bool> shareMiniProgram(WechatMiniProgramCard card) override
    {
        cards.push_back(card);
        if (accept && respondWith) {
            const WechatShareResponse response = *respondWith;
            QTimer::singleShot(10, [this, response] { respond(response); });
        }
        co_return accept;
    }

    bool accept = true;
    std::optional<WechatShareResponse> respondWith;
    std::vector<WechatImageShare> images;
    std::vector<WechatMiniProgramCard> cards;
};

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A decodable PNG of `width` x `width` padded with trailing bytes to exactly `size` bytes (decoders stop at
// the image's end). Noise in one corner keeps the encoded picture from being tiny.
QByteArray paddedPng(int width, qsizetype size)
{
    QImage image(width, width, QImage::Format_RGB32);
    image.fill(Qt::white);
    QRandomGenerator random(7);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes = png(image);
    EXPECT_LT(bytes.size(), size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

class WechatShareServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WechatShareService::registerSdk(sdk);
        WechatShareService::setCardSettings({QStringLiteral(" https://w.example/mini "), QStringLiteral("gh_1")});
        WechatShareService::setResponseWaitForTesting(150ms);
    }
    void TearDown() override
    {
        WechatShareService::registerSdk(nullptr);
        WechatShareService::setResponseWaitForTesting(5000ms);
    }
    bool shareCard(std::optional<QByteArray> thumbnail = std::nullopt, const QString &title = QStringLiteral("iPhone 15"))
    {
        return runTask(WechatShareService::shareMiniProgramToSession(
            QStringLiteral(" 好机 "), QStringLiteral("pkg-entry/product-detail/product-detail?targetUserId=7"),
            thumbnail, title));
    }

    std::shared_ptr<FakeSdk> sdk = std::make_shared<FakeSdk>();
};

} // namespace wechat_share_service_test
} // namespace

using wechat_share_service_test::WechatShareServiceTest;

TEST_F(WechatShareServiceTest, CardCarriesSettingsAndFollowsTheResponse)
{
    EXPECT_TRUE(WechatShareService::isAvailable());

    // Accepted, WeChat answers errCode 0: shared.
    sdk->respondWith = WechatShareResponse{0, QString(), 1};
    EXPECT_TRUE(shareCard());
    ASSERT_EQ(sdk->cards.size(), 1u);
    const WechatMiniProgramCard &card = sdk->cards.front();
    EXPECT_EQ(card.webPageUrl, QStringLiteral("https://w.example/mini"));
    EXPECT_EQ(card.userName, QStringLiteral("gh_1"));
    EXPECT_EQ(card.description, QStringLiteral("好机"));
    EXPECT_FALSE(card.withShareTicket);
    EXPECT_FALSE(card.thumbData.has_value());

    // Accepted, WeChat answers a cancel: not shared.
    sdk->respondWith = WechatShareResponse{-2, QStringLiteral("cancel"), 1};
    EXPECT_FALSE(shareCard());

    // Accepted, no answer within the (shortened) wait: counts as shared.
    sdk->respondWith.reset();
    EXPECT_TRUE(shareCard());

    // Refused by the SDK, or a blank title: not shared.
    sdk->accept = false;
    EXPECT_FALSE(shareCard());
    const size_t sent = sdk->cards.size();
    sdk->accept = true;
    EXPECT_FALSE(shareCard(std::nullopt, QStringLiteral("  ")));
    EXPECT_EQ(sdk->cards.size(), sent) << "a blank title never reaches the SDK";
}

TEST_F(WechatShareServiceTest, ThumbnailLadderKeepsWhatFitsAndShrinksTheRest)
{
    const QByteArray fits(32768, 'x'); // not even decoded when it fits
    EXPECT_TRUE(shareCard(fits));
    ASSERT_TRUE(sdk->cards.back().thumbData.has_value());
    EXPECT_EQ(*sdk->cards.back().thumbData, fits);

    const QByteArray large = wechat_share_service_test::paddedPng(400, 32769);
    EXPECT_TRUE(shareCard(large));
    ASSERT_TRUE(sdk->cards.back().thumbData.has_value());
    const QImage thumb = QImage::fromData(*sdk->cards.back().thumbData, "PNG");
    EXPECT_EQ(thumb.size(), QSize(200, 200));
    EXPECT_LE(sdk->cards.back().thumbData->size(), 32768);
    // The large picture's limit is 128 KiB: the same bytes pass untouched there.
    EXPECT_EQ(sdk->cards.back().hdImageData.value_or(QByteArray()), large);

    // Below a ladder step the picture is re-encoded at its own size.
    EXPECT_EQ(QImage::fromData(WechatShareService::resizeImageToPng(wechat_share_service_test::png(QImage(90, 40, QImage::Format_RGB32)), 200).value())
                  .size(),
              QSize(90, 40));
    EXPECT_FALSE(WechatShareService::normalizeThumbData(QByteArray(40000, 'x')).has_value()) << "undecodable";
}

TEST_F(WechatShareServiceTest, ImageSharesReadOnlyAllowedLocalFiles)
{
    QTemporaryDir dir; // under the temporary folder: an allowed source
    const QString poster = dir.filePath(QStringLiteral("poster.png"));
    QFile file(poster);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wechat_share_service_test::png(QImage(8, 8, QImage::Format_RGB32)));
    file.close();

    EXPECT_TRUE(runTask(WechatShareService::shareImageToTimeline(poster, QStringLiteral("d"), QStringLiteral("t"))));
    ASSERT_EQ(sdk->images.size(), 1u);
    EXPECT_EQ(sdk->images.front().scene, WechatScene::timeline);
    EXPECT_EQ(sdk->images.front().title, QStringLiteral("t"));

    // A record's image value naming a file elsewhere is not read: nothing is shared.
    EXPECT_FALSE(runTask(WechatShareService::resolveImageBytes(QStringLiteral("/etc/hosts"))).has_value());
    EXPECT_FALSE(runTask(WechatShareService::shareImageToSession(QStringLiteral("/etc/hosts"), QString(), QString())));
    EXPECT_EQ(sdk->images.size(), 1u);
}

TEST(ShareImageDownload, AStalledDownloadEndsAtItsLimit)
{
    TestBackend backend;
    TestBackend::Response slow;
    slow.body = "late";
    slow.contentType = "image/png";
    slow.delayMs = 800;
    backend.on("GET", "/img/slow.png", slow);
    backend.start();
    auto http = std::make_shared<QNetworkAccessManager>();
    EXPECT_THROW(runTask(downloadImageBytes(http, backend.baseUrl() + QStringLiteral("/img/slow.png"), 150ms)), TimeoutException);
}

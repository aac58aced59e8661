// The shop poster over the sample shop: the preview width, the QR code from the shop's reply (bytes fed by
// the test), the 1500 x 2400 PNG, the two shares with WeChat unavailable, and the two languages.
#include "features/shop/presentation/shop_poster_page.h"
#include "features/shop/presentation/shop_poster_pager.h"

#include "core/images/barcode_images.h"
#include "core/widgets/app_toast.h"
#include "features/shop/presentation/shop_poster_dialog.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/test_shots.h"

#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {
namespace shop_poster_page_test {

// Encodes a real QR picture as PNG in memory, so the page has genuine image bytes to decode. The
// buffer writes straight into the byte array, which must therefore outlive it.
QByteArray qrPng()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BarcodeImages::qrCode(QStringLiteral("https://www.quindaroz.com/mini/shop?userId=10001"), 300).save(&buffer, "PNG");
    return bytes;
}

// Runs the page over the sample shop but replaces the download of the QR picture, so a test
// decides whether it succeeds and can count the attempts. The request for the picture's address
// still goes to the sample backend.
class ShopPosterPageTest : public SampleShopWidgetFixture
{
protected:
    void SetUp() override
    {
        SampleShopWidgetFixture::SetUp();
        // The loader is set on the class, not on one page, so it has to be in place before a page
        // is opened. It reads failQr at each call, which lets a test switch from failure to
        // success while the page is open. Empty bytes stand for a failed download.
        ShopPosterPage::setQrBytesLoaderForTesting([this](QString url) -> QCoro::Task<QByteArray> {
            requestedQr << url;
            co_return failQr ? QByteArray() : qrPng();
        });
    }
    void TearDown() override
    {
        // The loader holds a pointer to this fixture and would outlast it, so it is removed before
        // the base class tears down.
        ShopPosterPage::setQrBytesLoaderForTesting(nullptr);
        SampleShopWidgetFixture::TearDown();
    }
    // Empty arguments are replaced by a complete peer share of the sample shop. The page becomes a
    // child of the window, which owns it and through which the tests find its buttons by name.
    ShopPosterPage *openPage(bool dialog, json::object arguments = {})
    {
        if (arguments.empty()) {
            arguments["user_id"] = "10001";
            arguments["shop_name"] = "Quindaroz 演示店";
            arguments["share_type"] = "peer";
            arguments["share_token"] = "peer-10001-sample-token";
            arguments["owner_name"] = "演示店主";
            arguments["phone"] = "029-88886666";
            arguments["address"] = "西安市雁塔区小寨东路 88 号 数码广场 1 层 A12";
        }
        auto *page = new ShopPosterPage(arguments, dialog, 1000, window.get());
        page->resize(560, 860);
        page->show();
        return page;
    }
    bool waitReady(ShopPosterPage *page)
    {
        // Ends on success or on an error, so true only means that loading is over. Callers check
        // qrReady() themselves.
        return QTest::qWaitFor([page] { return page->qrReady() || !page->qrError().isEmpty(); }, 20000);
    }
    // Returns the text of the next toast, or an empty text after 20 seconds, which then fails the
    // caller's comparison. The toast is dismissed so that the next call cannot read the same one
    // again.
    QString waitToast()
    {
        QString text;
        (void)QTest::qWaitFor([&] {
            const auto visible = AppToast::visible();
            text = visible ? visible->text : QString();
            return !text.isEmpty();
        }, 20000);
        AppToast::dismiss();
        return text;
    }

    // One entry for each call of the test loader, so the size is the number of download attempts.
    QStringList requestedQr;
    bool failQr = false;
};

} // namespace shop_poster_page_test
} // namespace

using shop_poster_page_test::ShopPosterPageTest;

TEST(ShopPosterRules, PreviewWidthAndFileParts)
{
    // With 1000 available the caps apply, 360 in a dialog and 370 on a page. With 300 the dialog
    // gets 280, while the page takes the full 300.
    EXPECT_EQ(ShopPosterPage::previewWidth(1000, true), 360);
    EXPECT_EQ(ShopPosterPage::previewWidth(1000, false), 370);
    EXPECT_EQ(ShopPosterPage::previewWidth(300, true), 280);
    EXPECT_EQ(ShopPosterPage::previewWidth(300, false), 300);
    // Outer spaces are trimmed first, then the inner space and the slash each become an
    // underscore. A blank name turns into "shop", so this part of the file name is not empty.
    EXPECT_EQ(ShopPosterPage::safeFilePart(QStringLiteral(" a b/c ")), QStringLiteral("a_b_c"));
    EXPECT_EQ(ShopPosterPage::safeFilePart(QStringLiteral("  ")), QStringLiteral("shop"));
}

TEST_F(ShopPosterPageTest, PosterCapturesAt1500By2400AndSharesThroughTheDesktop)
{
    ShopPosterPage *page = openPage(true);
    EXPECT_EQ(page->posterWidth(), 360);
    // The preview has the proportions of the saved file: 360 x 1.6 = 576, as 1500 x 1.6 = 2400.
    EXPECT_EQ(page->canvas(0)->size(), QSize(360, 576));
    ASSERT_TRUE(waitReady(page));
    ASSERT_TRUE(page->qrReady()) << page->qrError().toStdString();
    const auto asked = backend.requestsTo("/api/generate-shop-wechat-qrcode.php");
    // A code that loads at once costs one request and one download; the forced second attempt
    // belongs to failures.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(valueText(bodyOf(asked.front()).if_contains("share_token")), QStringLiteral("peer-10001-sample-token"));
    ASSERT_EQ(requestedQr.size(), 1);

    const QString file = runTask(page->captureCurrentPosterFile());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("shop_poster_10001_")));
    // The file has its full size although the preview on screen is only 360 wide.
    EXPECT_EQ(QImage(file).size(), QSize(1500, 2400));
    // Pictures of the run: the peer poster as shared, and the three designs.
    test_shots::keep(QImage(file), QStringLiteral("shop_poster_peer"));
    for (int i = 0; i < 3; ++i)
        test_shots::keep(page->canvas(i), QStringLiteral("shop_poster_design_%1").arg(i));

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("shopPosterFriend")), Qt::LeftButton);
    EXPECT_EQ(waitToast(), QStringLiteral("已拉起分享"));
    ASSERT_EQ(desktop->files.size(), 1);
    EXPECT_EQ(desktop->texts.last(), QStringLiteral("小店海报"));
    // The page must be idle again before the next button is clicked, so that the second share does
    // not start while the first is still running.
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->busyAction().isEmpty(); }, 20000));

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("shopPosterMoments")), Qt::LeftButton);
    // The friend share handed its file to the desktop, but Moments reports a failure. The wait
    // below shows that the busy state is cleared after a failure as well.
    EXPECT_EQ(waitToast(), QStringLiteral("微信朋友圈分享失败"));
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->busyAction().isEmpty(); }, 20000));
    settleEvents();
    keepShot(page, QStringLiteral("shop_poster_dialog_zh"));
}

TEST_F(ShopPosterPageTest, ActionsRefusedUntilTheCodeIsReadyAndEnglishTexts)
{
    // Set before the page opens, because the page starts loading on its own.
    failQr = true;
    ShopPosterPage *page = openPage(false);
    ASSERT_TRUE(waitReady(page));
    EXPECT_FALSE(page->qrReady());
    EXPECT_EQ(requestedQr.size(), 2) << "one automatic forced attempt";
    const auto asked = backend.requestsTo("/api/generate-shop-wechat-qrcode.php");
    ASSERT_EQ(asked.size(), 2u);
    // The last request is the automatic second attempt, and it asks the server to make the code
    // anew.
    EXPECT_EQ(valueText(bodyOf(asked.back()).if_contains("force_regenerate")), QStringLiteral("true"));

    // Without a code the button still answers, but with a toast giving the reason in place of a
    // saved poster.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("shopPosterSave")), Qt::LeftButton);
    EXPECT_EQ(waitToast(), QStringLiteral("保存失败：二维码还没有加载完成"));

    setEnglish(true);
    (void)QTest::qWaitFor([this] { return window->findChild<QPushButton *>(QStringLiteral("shopPosterFriend"))->text() == QLatin1String("Friend"); }, 20000);
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("shopPosterFriend"))->text(), QStringLiteral("Friend"));
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("shopPosterMoments"))->text(), QStringLiteral("Moments"));
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("shopPosterSave"))->text(), QStringLiteral("Save"));

    // A retry after the failure loads the code (reset automatic retry, forced).
    failQr = false;
    // Emits the canvas's own signal, which takes the same route as a retry asked for on the
    // poster.
    Q_EMIT page->canvas(0)->retryRequested();
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->qrReady(); }, 20000));
    page->goToPoster(2);
    // Paging is animated, so the index and the picture are taken only once the pager has come to
    // rest.
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->pager()->isMoving(); }, 20000));
    EXPECT_EQ(page->currentIndex(), 2);
    keepShot(page, QStringLiteral("shop_poster_page_en"));
    // In Uyghur the page and its posters show their Chinese texts: the page has an English form and a Chinese one.
    runTask(languages->setLanguage(QStringLiteral("ug")));
    settleEvents();
    keepShot(page, QStringLiteral("shop_poster_page_ug"));
}

TEST_F(ShopPosterPageTest, DialogShowsThePosterAndClosesFromItsHeader)
{
    // These arguments use camelCase names, and the phone is found only inside store_info. Both
    // forms must reach the poster.
    const json::object arguments = jsonObj(R"({"userId":"10001","shopName":"演示店","shareType":"customer","store_info":{"phone":"029-1"}})");
    bool closed = false;
    // The flag is set only after the dialog's coroutine has returned. The lambda captures by
    // reference and is kept in a named variable, since the suspended coroutine still uses those
    // captures.
    auto open = [&]() -> QCoro::Task<void> {
        co_await showShopPosterDialog(window.get(), arguments);
        closed = true;
    };
    QCoro::Task<void> running = open();
    auto *dialog = waitFor<QDialog>(QStringLiteral("shopPosterDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shopPosterTitle"))->text(), QStringLiteral("小店海报"));
    EXPECT_EQ(toJsonText(lastShopPosterArguments()), toJsonText(arguments));
    auto *page = dialog->findChild<ShopPosterPage *>();
    ASSERT_TRUE(waitReady(page));
    EXPECT_FALSE(page->canvas(0)->content().peer);
    EXPECT_EQ(page->canvas(0)->content().phone, QStringLiteral("029-1"));
    // The arrows lie over the pager's edges and page it; the first page has no way back.
    auto *previous = dialog->findChild<QPushButton *>(QStringLiteral("shopPosterPrevious"));
    auto *next = dialog->findChild<QPushButton *>(QStringLiteral("shopPosterNext"));
    EXPECT_EQ(previous->parentWidget(), page->pager());
    EXPECT_FALSE(previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // Both conditions are needed: the geometry checked below is only final when the new index is
    // set and the movement has ended.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->currentIndex() == 1 && !page->pager()->isMoving(); }, 20000));
    EXPECT_TRUE(previous->isEnabled());
    // The designs keep their room in the dialog; the neighbours show at the sides of the centred page.
    EXPECT_GE(page->pager()->height(), page->canvas(1)->height() / 2);
    const QRect shown = page->pager()->page(1)->geometry();
    // A page takes 84% of the pager, leaving 8% at each side for the neighbours. A pager 500 wide
    // gives a page of 420 and 40 on either side.
    EXPECT_EQ(shown.width(), qRound(0.84 * page->pager()->width()));
    EXPECT_GT(page->pager()->page(0)->geometry().right(), 0);
    EXPECT_LT(page->pager()->page(2)->geometry().left(), page->pager()->width());
    // The poster stands whole in its page, clear of the page's scroll bar and of the next design.
    auto *scroll = qobject_cast<QScrollArea *>(page->pager()->page(1));
    ASSERT_NE(scroll, nullptr);
    // The canvas, the viewport and the scroll bar have different parents, so each is mapped into
    // the pager's coordinates before they are compared.
    const QRect poster(page->canvas(1)->mapTo(page->pager(), QPoint(0, 0)), page->canvas(1)->size());
    EXPECT_EQ(poster.width(), page->canvas(1)->posterWidth());
    // Only the top left corner has to lie in the viewport, because the poster is taller than its
    // page and runs out below.
    EXPECT_TRUE(QRect(scroll->viewport()->mapTo(page->pager(), QPoint(0, 0)), scroll->viewport()->size()).contains(poster.topLeft()));
    // QRect::right() is the last column inside the rectangle, so the viewport's edge is taken at
    // width() - 1 to match.
    EXPECT_LE(poster.right(), scroll->viewport()->mapTo(page->pager(), QPoint(scroll->viewport()->width() - 1, 0)).x());
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the poster is taller than its page";
    const QRect bar(scroll->verticalScrollBar()->mapTo(page->pager(), QPoint(0, 0)), scroll->verticalScrollBar()->size());
    EXPECT_FALSE(bar.intersects(poster));
    EXPECT_GT(page->pager()->page(2)->geometry().left(), poster.right());
    settleEvents();
    keepShot(dialog, QStringLiteral("shop_poster_dialog_pager_zh"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("shopPosterClose")), Qt::LeftButton);
    // The click only starts the closing; running the task to its end is what lets the flag be set.
    // The task cannot be copied, so it is moved in.
    runTask(std::move(running));
    EXPECT_TRUE(closed);
}

TEST_F(ShopPosterPageTest, CodeLoadsFromTheSampleImageHostAsInALocalRun)
{
    // Takes out the loader that SetUp installed, before the page opens, so the picture comes over
    // the page's regular download from the sample backend.
    ShopPosterPage::setQrBytesLoaderForTesting(nullptr);
    ShopPosterPage *page = openPage(true);
    ASSERT_TRUE(waitReady(page));
    EXPECT_TRUE(page->qrReady()) << page->qrError().toStdString();
    EXPECT_TRUE(page->qrUrl().startsWith(backend.baseUrl() + QStringLiteral("/images/"))) << page->qrUrl().toStdString();
    // A width above 100 shows that the bytes were decoded into a real picture, not merely
    // received.
    EXPECT_GT(page->canvas(0)->content().qrImage.width(), 100);
}

TEST_F(ShopPosterPageTest, WithoutAShopNameTheCodeAsksForTheDefaultName)
{
    // The text " null " and a name of blanks count as missing, just like an absent key. The last
    // case falls through the empty shop_name to the name inside storeInfo, so the default is used
    // only when no name is left.
    const struct {
        const char *arguments;
        const char *shopName;
    } cases[] = {
        {R"({"user_id": "20001"})", "Quindaroz小店"},
        {R"({"user_id": "20002", "shop_name": " null ", "store_info": {"store_name": "  "}})", "Quindaroz小店"},
        {R"({"user_id": "20003", "shop_name": "", "storeInfo": {"name": "雁塔店"}})", "雁塔店"},
    };
    // Each case is another shop, so no QR code address stored by an earlier case answers for it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        // Clears the earlier requests so that the first one found below belongs to this case.
        backend.clearRequests();
        ShopPosterPage *page = openPage(false, parseJson(std::string_view(c.arguments))->as_object());
        ASSERT_TRUE(waitReady(page));
        const auto asked = backend.requestsTo("/api/generate-shop-wechat-qrcode.php");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(valueText(bodyOf(asked.front()).if_contains("shop_name")), QString::fromUtf8(c.shopName));
        // The window would otherwise keep each page until the test ends, and earlier pages would
        // stay alive beside the next one.
        delete page;
    }
}

/*
 * Exercises the full-screen picture preview: the pure rules for zooming, cache keys and
 * extensions, then paging, taps, saving and fading, and last the lookup in the image cache. Page
 * tests either build the page directly, with a saver that writes into a temporary gallery, or go
 * through showAppImagePreview(), which filters and resolves the entries and completes when the
 * page is closed or its window dies. Outcomes are read from the `finished` signal, the visible
 * toast, the gallery's file count or the slide's transform. Loads, saves and animations need the
 * event loop, so a test waits for a condition before it checks it.
 */
#include "support/image_cache_fixture.h"
#include "core/images/app_image_url.h"
#include "core/widgets/app_toast.h"
#include "core/images/image_memory_cache.h"
#include "core/images/network_image_file_cache.h"
#include "core/utils/stable_hash.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_image_preview_slide.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"
#include "support/test_backend.h"
#include "support/test_shots.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Base for the tests on local pictures: it makes the source files, opens pages whose saves stay in
// a temporary folder and reads the labels of the save sheet.
class PreviewTest : public ::testing::Test
{
protected:
    // The toast is reached through a static call and can outlive its page. Dismissing it keeps the
    // next test's wait for a message from being met by an old one.
    void TearDown() override { AppToast::dismiss(); }

    // `existing` local pictures followed by `missing` paths that do not exist.
    QStringList localImages(int existing, int missing)
    {
        QStringList paths;
        for (int i = 0; i < existing; ++i) {
            // At 40 x 80 a picture has the 1:2 shape of the 400 x 800 page, so it can fill a slide
            // without bars. The zoom test relies on that for its expected offsets.
            QImage image(40, 80, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            image.save(path);
            paths << path;
        }
        // Nothing is written for these paths, so loading or saving them fails; they follow the
        // existing ones in the list.
        for (int i = 0; i < missing; ++i)
            paths << dir.filePath(QStringLiteral("missing%1.png").arg(i));
        return paths;
    }

    // The page is returned as soon as it is shown, without waiting for its slides. Its saver
    // copies into `gallery` below the test's folder, and the lambda holds that path by value
    // because the page calls it long after this function has returned.
    std::unique_ptr<AppImagePreviewPage> openPage(const QStringList &images, int index,
                                                  AppImagePreviewMode mode = AppImagePreviewMode::standard)
    {
        const QString gallery = dir.filePath(QStringLiteral("gallery"));
        auto page = std::make_unique<AppImagePreviewPage>(
            images, images, index, mode, [gallery](const QString &path) { return saveFileToGallery(path, gallery); });
        page->resize(400, 800);
        page->show();
        return page;
    }

    // Needs a sheet that is already open. The order is fixed, saveCurrent then saveAll, so a
    // caller can compare the result with a two-entry list.
    QStringList sheetLabels(QDialog *sheet)
    {
        QStringList labels;
        for (const char *name : {"saveCurrent", "saveAll"})
            labels << sheet->findChild<QPushButton *>(QLatin1String(name))->findChild<Text *>()->sourceText();
        return labels;
    }

    // Holds the sources and, in its subfolder `gallery`, the saved copies; everything goes when
    // the test ends.
    QTemporaryDir dir;
};

} // namespace

TEST(PreviewRules, DoubleTapMatrixPullsTowardTheCentreAndCovers)
{
    // Doubling around the tap (300, 600) alone would give -300 and -600. The expected values add a
    // tenth of the tap's distance from the centre (200, 400): -300 - 10 = -310 and -600 - 20 =
    // -620. At the corners this would uncover the edge, so the result is held between 0 and -400
    // across and 0 and -800 down: (0, 0) would give +20 and becomes 0, (400, 800) would give -420
    // and becomes -400.
    struct Case { QPointF tap; double dx, dy; };
    const Case cases[] = {{{200, 400}, -200, -400}, {{300, 600}, -310, -620}, {{0, 0}, 0, 0}, {{400, 800}, -400, -800}};
    for (const Case &c : cases) {
        const QTransform m = buildDoubleTapZoomMatrix({400, 800}, c.tap, c.tap, {400, 800});
        EXPECT_EQ(m.m11(), 2);
        EXPECT_EQ(m.m22(), 2);
        EXPECT_DOUBLE_EQ(m.dx(), c.dx) << c.tap.x();
        EXPECT_DOUBLE_EQ(m.dy(), c.dy) << c.tap.y();
    }
    // Content smaller than half the viewport is centred instead.
    EXPECT_DOUBLE_EQ(buildDoubleTapZoomMatrix({400, 300}, {200, 100}, {200, 100}, {400, 800}).dy(), 100);
}

TEST(PreviewRules, CacheKeyAndExtension)
{
    // Pins the exact key. Origin pictures are bound and looked up under it, so a changed hash
    // would no longer find entries stored before.
    EXPECT_EQ(previewOriginCacheKey(QStringLiteral("abc")), QStringLiteral("1a47e90b"));
    // The query is cut off and the result lower-cased. A trailing dot and an overlong suffix such
    // as .thumbnail count as no extension, and a dot in a folder name does not count either,
    // whether the separator is a slash or a backslash.
    const std::pair<const char *, const char *> cases[] = {
        {"a/b.JPEG?x=1", ".jpeg"}, {"a/b.", ""}, {"a/b.thumbnail", ""}, {"a/b", ""}, {"assets/x.png", ".png"},
        {"assets/v1.2/logo", ""}, {"assets\\v1.2\\logo", ""}};
    for (const auto &[address, extension] : cases)
        EXPECT_EQ(previewExtensionFromUrl(QString::fromUtf8(address)), QString::fromUtf8(extension)) << address;
}

TEST_F(PreviewTest, CounterAndSaveAllWithFailures)
{
    // Five entries, opened at index 1: the counter is one-based and reads 2/5, and the sheet's
    // first label names picture 2.
    auto page = openPage(localImages(3, 2), 1);
    auto *counter = page->findChild<QLabel *>(QStringLiteral("previewCounter"));
    EXPECT_TRUE(counter->isVisible());
    EXPECT_EQ(counter->text(), QStringLiteral("2/5"));

    page->showSaveSheet();
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = page->findChild<QDialog *>(QStringLiteral("previewSaveSheet"))); }));
    EXPECT_EQ(sheetLabels(sheet), (QStringList{QStringLiteral("保存当前（第2张）"), QStringLiteral("保存全部（5张）")}));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("saveAll")), Qt::LeftButton);
    // The two missing paths fail while the three real ones are still saved, so the message counts
    // successes, 3 of 5, and the gallery holds three files.
    ASSERT_TRUE(waitUntil([&] {
        auto toast = AppToast::visible();
        return toast && toast->text == QStringLiteral("部分图片保存失败 (3/5)");
    }));
    EXPECT_FALSE(page->isSaving());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("gallery"))).entryList(QDir::Files).size(), 3);
}

TEST_F(PreviewTest, SingleImageHasNoCounterAndPlainLabels)
{
    auto page = openPage(localImages(1, 0), 0);
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("previewCounter"))->isVisible());
    page->showSaveSheet();
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = page->findChild<QDialog *>(QStringLiteral("previewSaveSheet"))); }));
    EXPECT_EQ(sheetLabels(sheet), (QStringList{QStringLiteral("保存当前图片"), QStringLiteral("保存全部图片")}));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("saveCurrent")), Qt::LeftButton);
    // Waiting for the toast also makes sure the first copy is in the gallery before the second one
    // below is made.
    ASSERT_TRUE(waitUntil([&] {
        auto toast = AppToast::visible();
        return toast && toast->text == QStringLiteral("当前图片已保存到相册");
    }));
    // A second save of the same name gets its own file.
    EXPECT_TRUE(saveFileToGallery(page->previewImages().first(), dir.filePath(QStringLiteral("gallery"))));
    // Both saves start from the same p0.png; a count of 1 would mean that the second had
    // overwritten the first.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("gallery"))).entryList(QDir::Files).size(), 2);
}

TEST_F(PreviewTest, InitialIndexIsClamped)
{
    const QStringList images = localImages(3, 0);
    // With three pictures the valid range is 0 to 2, so -3 becomes 0 and 99 becomes 2.
    EXPECT_EQ(openPage(images, -3)->currentIndex(), 0);
    EXPECT_EQ(openPage(images, 99)->currentIndex(), 2);
    // Nothing to show: completes at once without opening a page.
    QWidget window;
    // An entry of blanks and a null string are both dropped, which leaves an empty list. runTask()
    // returning shows that the call does not wait for a page that was never made.
    runTask(showAppImagePreview(&window, {QStringLiteral("  "), QString()}));
    EXPECT_EQ(window.findChild<AppImagePreviewPage *>(), nullptr);
}

TEST_F(PreviewTest, DoubleClickZoomsAndLocksPaging)
{
    auto page = openPage(localImages(3, 0), 0);
    AppImagePreviewSlide *slide = page->slide(0);
    QSignalSpy finished(page.get(), &AppImagePreviewPage::finished);
    // Two separate clicks at one point, so the slide has to pair them into a double tap by itself.
    QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(300, 600));
    QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(300, 600));
    // The picture fills the 400 x 800 slide, so the matrix for (300, 600) applies: dx -310, dy
    // -620. The wait is for the final value because the zoom does not have to be reached at once.
    ASSERT_TRUE(waitUntil([&] { return slide->transform().dx() == -310; }, 20000));
    EXPECT_EQ(slide->transform().m11(), 2);
    EXPECT_EQ(slide->transform().dy(), -620);
    EXPECT_TRUE(page->isSwipeLocked());
    // While the slide is zoomed the page ignores the arrow key; the same key turns the page once
    // the zoom is gone.
    QTest::keyClick(page.get(), Qt::Key_Right);
    EXPECT_EQ(page->currentIndex(), 0);
    EXPECT_FALSE(slide->isTapPending()); // a double click is no single tap
    // Lets outstanding work run out first, so that a close still on its way would be counted.
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(finished.count(), 0);

    // Double-clicking again zooms back out and paging works again.
    QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(100, 100));
    // A double tap on a zoomed slide returns to the identity wherever it lands; the point differs
    // from the first one on purpose.
    QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(waitUntil([&] { return slide->transform().isIdentity(); }, 20000));
    EXPECT_FALSE(page->isSwipeLocked());
    QTest::keyClick(page.get(), Qt::Key_Right);
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("previewCounter"))->text(), QStringLiteral("2/3"));
}

TEST_F(PreviewTest, SingleTapClosesAfterTheDoubleTapWindow)
{
    auto page = openPage(localImages(2, 0), 0);
    AppImagePreviewSlide *slide = page->slide(0);
    QSignalSpy finished(page.get(), &AppImagePreviewPage::finished);
    // Two taps 40 px apart are two single taps: one close, after the second.
    QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(100, 100));
    // The second tap is too far from the first to form a double tap, so it must not zoom. It must
    // also leave just one pending close, not one for each tap.
    QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(140, 100));
    QElapsedTimer sinceSecondTap;
    // Started after the second click has been delivered, so the measured time can only be shorter
    // than the real one by that small gap; the nine-tenths bound leaves room for it.
    sinceSecondTap.start();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 20000));
    // Not before the double-tap window has passed (a busy machine only makes the wait longer). A timer may fire
    // a little early.
    EXPECT_GE(sinceSecondTap.elapsed(), AppImagePreviewSlide::doubleTapWindowMs * 9 / 10);
    EXPECT_FALSE(slide->isTapPending()) << "the first tap's close is not still to come";
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(slide->transform().isIdentity());
}

TEST_F(PreviewTest, DragBeyondSlopCancelsTheTapAndSwipes)
{
    auto page = openPage(localImages(2, 0), 0);
    AppImagePreviewSlide *slide = page->slide(0);
    QSignalSpy finished(page.get(), &AppImagePreviewPage::finished);
    QTest::mousePress(slide, Qt::LeftButton, {}, QPoint(300, 400));
    // Moving 100 px to the left is a swipe to the next picture. Once the slop is passed the press
    // no longer counts as a tap, so no close may follow the release.
    QTest::mouseMove(slide, QPoint(200, 400));
    QTest::mouseRelease(slide, Qt::LeftButton, {}, QPoint(200, 400));
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_FALSE(slide->isTapPending());
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(PreviewTest, LongSlideWheelScrollsByTheDeltaAndZoomReportsEndWithTheSlide)
{
    QImage tall(100, 1000, QImage::Format_RGB32);
    tall.fill(Qt::white);
    const QString path = dir.filePath(QStringLiteral("tall.png"));
    tall.save(path);
    auto slide = std::make_unique<AppImagePreviewSlide>(path, AppImagePreviewMode::longImage);
    slide->resize(400, 800);
    slide->show();
    // Set at scale 2 to tell screen from content coordinates: a shift of -100 applied before the
    // scale would show up as -200 in dy.
    slide->setTransform(QTransform(2, 0, 0, 2, 0, 0));
    QWheelEvent wheel(QPointF(200, 400), slide->mapToGlobal(QPointF(200, 400)), QPoint(0, -100), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slide.get(), &wheel);
    // A wheel step of 100 px downwards moves the content by exactly that on screen.
    EXPECT_DOUBLE_EQ(slide->transform().dy(), -100);
    EXPECT_EQ(slide->transform().m22(), 2);

    // Attached after the zoom was set, so it records only what the destructor reports. The spy
    // outlives the slide, and the single false tells listeners that no zoomed slide is left.
    QSignalSpy zoom(slide.get(), &AppImagePreviewSlide::zoomChanged);
    slide.reset();
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_FALSE(zoom.at(0).at(0).toBool());
}

TEST_F(PreviewTest, DefaultSaverCopiesIntoThePicturesFolder)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Checked before anything is saved: this test uses the real pictures location, which must lie
    // below the home folder.
    ASSERT_TRUE(pictures.startsWith(QDir::homePath()));   // the test binary's temporary home
    const QStringList before = QDir(pictures).entryList(QDir::Files);
    const QStringList images = localImages(1, 0);
    // No saver is passed here, unlike in openPage(), so the page falls back to its default one.
    AppImagePreviewPage page(images, images, 0);
    page.resize(400, 800);
    page.show();
    page.showSaveSheet();
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = page.findChild<QDialog *>(QStringLiteral("previewSaveSheet"))); }));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("saveCurrent")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        auto toast = AppToast::visible();
        return toast && toast->text == QStringLiteral("当前图片已保存到相册");
    }));
    const QStringList after = QDir(pictures).entryList(QDir::Files);
    ASSERT_EQ(after.size(), before.size() + 1);
    QImage saved;
    // The folder may hold files from earlier tests, so the new one is found by comparing the two
    // listings. Its size of 40 x 80 shows that the picture itself was copied.
    for (const QString &name : after)
        if (!before.contains(name))
            saved.load(QDir(pictures).filePath(name));
    EXPECT_EQ(saved.size(), QSize(40, 80));
}

// The preview reads its entries as the share card does: a local file only inside the application's folders, a
// stored "/uploads/..." reference as the backend's address.
TEST_F(PreviewTest, LocalFilesOpenOnlyInsideTheApplicationsFolders)
{
    QWidget window;
    window.resize(400, 800);
    // The same file is given as a file address and as a plain path, since both forms have to be
    // refused. With no entry left, the call completes without opening a page.
    runTask(showAppImagePreview(&window, {QStringLiteral("file:///etc/hosts"), QStringLiteral("/etc/hosts")}));
    EXPECT_EQ(window.findChild<AppImagePreviewPage *>(), nullptr) << "no entry may be shown";

    const QStringList allowed = localImages(1, 0);
    const QString upload = QStringLiteral("/uploads/debts/202405/a.png");
    auto preview = showAppImagePreview(&window, {QStringLiteral("file:///etc/hosts"), allowed.first(), upload});
    auto *page = window.findChild<AppImagePreviewPage *>();
    ASSERT_NE(page, nullptr);
    // Of three entries two remain, in their order: the picture in the temporary folder is accepted
    // as it is, and the upload reference is turned into a full address.
    EXPECT_EQ(page->previewImages(), (QStringList{allowed.first(), AppImageUrl::resolveMediaUrl(upload)}));
    page->close();
    runTask(std::move(preview));

    // A page given such a file anyway (a slide's source, the save) never reads it.
    auto shown = openPage({QStringLiteral("/etc/hosts")}, 0);
    ASSERT_TRUE(waitUntil([&] { return shown->slide(0)->hasFailed(); }));
    test_shots::keep(shown.get(), QStringLiteral("preview_shots/local_file_refused"));
    shown->showSaveSheet();
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown->findChild<QDialog *>(QStringLiteral("previewSaveSheet"))); }));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("saveCurrent")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        auto toast = AppToast::visible();
        return toast && toast->text == QStringLiteral("图片保存失败，请检查网络或相册权限后重试");
    }));
    // The failure message alone would not exclude a partial copy, so the gallery is checked as
    // well. A folder that was never created also lists as empty.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("gallery"))).entryList(QDir::Files).isEmpty());
}

TEST_F(PreviewTest, PreviewCompletesWhenItsWindowGoesAway)
{
    auto window = std::make_unique<QWidget>();
    window->resize(400, 800);
    window->show();
    bool completed = false;
    const QStringList images = localImages(2, 0);
    // A named lambda: the coroutine refers to its captures after the first suspension.
    auto open = [&]() -> QCoro::Task<void> {
        co_await showAppImagePreview(window.get(), images);
        completed = true;
    };
    QCoro::Task<void> preview = open();
    // The page has to exist before the window is destroyed; otherwise the test would not cover a
    // page that dies while its caller waits.
    ASSERT_NE(window->findChild<AppImagePreviewPage *>(), nullptr);
    // The page dies with its window without being closed first: the caller must not wait for ever.
    window.reset();
    EXPECT_TRUE(waitUntil([&] { return completed; }, 20000));
}

// The page fades in over its window and, once closed, fades out without taking the pointer, then goes.
TEST_F(PreviewTest, PageFadesInAndOutOverItsWindow)
{
    QWidget window;
    window.resize(400, 800);
    window.show();
    bool completed = false;
    const QStringList images = localImages(1, 0);
    auto open = [&]() -> QCoro::Task<void> {
        co_await showAppImagePreview(&window, images);
        completed = true;
    };
    QCoro::Task<void> preview = open();
    // The page deletes itself after fading out, so a guarded pointer is needed: it turns null
    // instead of dangling.
    QPointer<AppImagePreviewPage> page = window.findChild<AppImagePreviewPage *>();
    ASSERT_NE(page, nullptr);
    auto *fadeIn = qobject_cast<QGraphicsOpacityEffect *>(page->graphicsEffect());
    ASSERT_NE(fadeIn, nullptr);
    // Read straight after opening, before the event loop has run, while the fade is still near its
    // start.
    EXPECT_LT(fadeIn->opacity(), 0.5);
    // The opacity effect is taken off once the page is fully visible. From here on `fadeIn` must
    // not be used, since replacing a widget's effect deletes the old one.
    ASSERT_TRUE(waitUntil([&] { return page->graphicsEffect() == nullptr; }, 20000));
    page->close();
    ASSERT_TRUE(waitUntil([&] { return completed; }, 20000));
    // The caller is released when the page closes, which may be before the fade has ended. On a
    // slow machine the page can already be gone, so its state is checked only while it exists.
    if (page) {
        EXPECT_TRUE(page->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_NE(page->graphicsEffect(), nullptr);
    }
    EXPECT_TRUE(waitUntil([&] { return page.isNull(); }, 20000));
}

namespace {

// Takes its backend and cache set-up from ImageCacheTest and adds nothing; the separate name gives
// these tests a suite of their own.
class PreviewCacheTest : public ImageCacheTest
{
};

} // namespace

TEST_F(PreviewCacheTest, OpensOnTheCachedOriginImageElseOnTheAddress)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The picture is served from memory as PNG bytes, so the download yields a file that can
    // really be decoded.
    backend.on("GET", "/img/origin.png", TestBackend::Response{200, png.toStdString(), "image/png"});
    // Downloaded from the plain address, bound as the page looks the HTTPS form up (the test backend speaks
    // plain HTTP; a binding without a version is versioned by the address's hash).
    const QString plain = backend.baseUrl() + QStringLiteral("/img/origin.png");
    const QString secure = AppImageUrl::previewUrl(plain);
    const QString cached = runTask(NetworkImageFileCache::ensureCached(
        previewOriginCacheKey(secure), plain, QStringLiteral("image_preview_origin"), stableHash(secure)));
    ASSERT_FALSE(cached.isEmpty());
    // The leading blank checks that the lookup trims the address before it forms the key.
    EXPECT_EQ(rememberedPreviewOriginCachePath(QStringLiteral(" ") + plain), cached);

    QWidget window;
    window.resize(400, 800);
    // No route is registered for this address and nothing is cached under it, so its entry must
    // stay an address instead of becoming a file path.
    const QString uncached = backend.baseUrl() + QStringLiteral("/img/other.png");
    auto preview = showAppImagePreview(&window, {plain, QStringLiteral("  "), uncached}, 0);
    auto *page = window.findChild<AppImagePreviewPage *>();
    ASSERT_NE(page, nullptr);
    // The blank entry is dropped; the cached one shows its file at once, the other its address.
    EXPECT_EQ(page->count(), 2);
    EXPECT_EQ(page->previewImages(), (QStringList{cached, AppImageUrl::previewUrl(uncached)}));
    EXPECT_EQ(page->slide(0)->source(), cached);
    page->close();
    runTask(std::move(preview));
}

TEST_F(PreviewCacheTest, RemoteSlidesLoadThroughTheNetworkImage)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Has to come before displayUrl(), whose result depends on the configured image host. The
    // setting is static, so the last line of the test clears it again.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));

    // In the display namespace already: the picture is there in the first frame, and nothing is asked.
    backend.on("GET", "/images/cached.png", TestBackend::Response{200, png.toStdString(), "image/png"});
    const QString cachedSource = backend.baseUrl() + QStringLiteral("/images/cached.png");
    const QString display = AppImageUrl::displayUrl(cachedSource, AppQiniuImageVariant::large);
    // Stores the picture under the key and version that the slide is expected to ask for: the hash
    // of the canonical form of the display address, and the display address itself. A mismatch in
    // either would make the slide download again.
    ASSERT_FALSE(runTask(NetworkImageFileCache::ensureCached(stableHash(AppNetworkImage::canonicalCacheUrl(display)),
                                                            display, QStringLiteral("image_preview_display"), display))
                     .isEmpty());
    // Forgets the request made by ensureCached(), so the check below sees only what the slide asks
    // for. Clearing the memory cache forces the picture to come from the file.
    backend.clearRequests();
    ImageMemoryCache::instance().clear();
    {
        // The state is checked directly after construction, without running the event loop, which
        // proves that a cached picture is loaded synchronously.
        AppImagePreviewSlide slide(cachedSource, AppImagePreviewMode::standard);
        EXPECT_FALSE(slide.isLoading());
        EXPECT_FALSE(slide.hasFailed());
        EXPECT_TRUE(backend.requests().empty());
    }

    // Not in the cache and its download fails: the address loaded directly; nowhere to be had: the failure.
    auto served = std::make_shared<std::atomic<int>>(0);
    backend.on("GET", "/images/direct.png", [served, png](const TestBackend::Request &) {
        // The first request, the caching download, gets a 404 and the next one gets the picture.
        // The slide therefore succeeds only if it tries the address a second time after the cache
        // has failed.
        if ((*served)++ == 0)
            return TestBackend::Response{404, "", "text/plain"};
        return TestBackend::Response{200, png.toStdString(), "image/png"};
    });
    const struct {
        const char *path;
        bool fails;
    } cases[] = {{"/images/direct.png", false}, {"/images/nowhere.png", true}};
    // For direct.png the slide goes from loading to shown by way of the second request. For
    // nowhere.png no route exists, so both attempts fail and the slide has to end in its failed
    // state instead of loading for ever.
    for (const auto &c : cases) {
        AppImagePreviewSlide slide(backend.baseUrl() + QLatin1String(c.path), AppImagePreviewMode::standard);
        EXPECT_TRUE(slide.isLoading()) << c.path;
        ASSERT_TRUE(waitUntil([&] { return !slide.isLoading(); }, 20000)) << c.path;
        EXPECT_EQ(slide.hasFailed(), c.fails) << c.path;
    }
    AppImageUrl::setImageHostForTesting(QString());
}

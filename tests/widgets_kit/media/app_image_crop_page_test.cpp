/*
 * Checks picture cropping from its arithmetic up to the coroutine that opens the page. The
 * geometry and the file writer are called as plain functions with hand-computed numbers; the page
 * is driven by mouse, wheel and direct calls. A page test writes a source picture, opens the page
 * on it, waits for the load, then confirms or cancels and reads the outcome from the `finished`
 * signal or the awaited task. Loading and writing finish asynchronously, so the event loop has to
 * run before a result is read. The fixture shares one piece of process-wide state, TMPDIR, and
 * puts it back after the test.
 */
#include "core/localization/fake_language_store.h"
#include "core/scope/app_scope.h"
#include "core/widgets/app_image_crop_page.h"
#include "core/widgets/wrapped_label.h"
#include "support/test_shots.h"
#include "core/widgets/app_toast.h"
#include "support/async_test.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Lists the crops by their name pattern in whatever folder QDir::tempPath() names at the moment of
// the call. The list is sorted by name, so two snapshots can be compared directly.
QStringList cropFiles()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("qnz_crop_*.png")}, QDir::Files);
}

// Three vertical bands (red, green, blue) so that the cropped part shows where it came from.
QImage bandedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 3, height, Qt::red);
    painter.fillRect(width / 3, 0, width / 3, height, Qt::green);
    // The last band takes the rounding remainder, so no column stays unpainted: a width of 400
    // gives bands of 133, 133 and 134.
    painter.fillRect(2 * width / 3, 0, width - 2 * width / 3, height, Qt::blue);
    return image;
}

class CropPageTest : public ::testing::Test
{
protected:
    // The page writes its crops into the temporary folder. Each test gets one of its own, so that the crops a
    // test counts are its own even when another run of this binary works beside it.
    void SetUp() override
    {
        ASSERT_TRUE(tempFolder.isValid());
        m_tempBefore = qgetenv("TMPDIR");
        // qgetenv() returns an empty array both for an unset variable and for one set to nothing;
        // the flag keeps the two apart for TearDown().
        m_hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", tempFolder.path().toLocal8Bit());
        // Stops the test here if the redirection did not take effect, since the counts of crop
        // files would then cover a shared folder.
        ASSERT_EQ(QDir(QDir::tempPath()), QDir(tempFolder.path()));
    }
    // Runs before the members are destroyed, so TMPDIR no longer points at `tempFolder` when that
    // folder is deleted.
    void TearDown() override
    {
        if (m_hadTemp)
            qputenv("TMPDIR", m_tempBefore);
        else
            qunsetenv("TMPDIR");
    }

    QString writeImage(const QImage &image, const QString &name = QStringLiteral("photo.png"))
    {
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    }
    // Returns once the load has ended either way. The result of the wait is not checked here, so a
    // test that depends on one outcome asserts isLoaded() or hasLoadError() itself.
    std::unique_ptr<AppImageCropPage> openPage(const QString &path, double ratio = 1.0)
    {
        auto page = std::make_unique<AppImageCropPage>(path, QStringLiteral("调整头像"), ratio);
        page->resize(400, 800);
        page->show();
        waitUntil([&] { return page->isLoaded() || page->hasLoadError(); });
        return page;
    }
    QTemporaryDir tempFolder;
    // Source pictures live apart from the folder that receives the crops.
    QTemporaryDir dir;
    QByteArray m_tempBefore;
    bool m_hadTemp = false;
};

} // namespace

TEST(CropGeometry, FrameSitsInTheMiddleOfTheBand)
{
    // The ratio is width to height, and the tighter side decides. At 400 x 800 and ratio 1 the 24
    // px side margins leave 352 px, centred vertically at (800 - 352) / 2 = 224. At 1200 x 800 the
    // 74 px margins above and below leave 652 px, centred at (1200 - 652) / 2 = 274. At ratio 0.5
    // the height of 652 gives a width of 326, starting at x = 24 + 13 = 37.
    struct Case { QSizeF area; double ratio; QRectF frame; };
    const Case cases[] = {
        {{400, 800}, 1.0, QRectF(QPointF(24, 224), QPointF(376, 576))},
        {{1200, 800}, 1.0, QRectF(QPointF(274, 74), QPointF(926, 726))},
        {{400, 800}, 0.5, QRectF(QPointF(24 + (352 - 326) / 2.0, 74), QSizeF(326, 652))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppImageCropGeometry::frameRect(c.area, 0, 0, c.ratio), c.frame) << c.area.width() << "x" << c.ratio;
}

TEST(CropGeometry, OutputLimitFallsBackOnUnusableValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(AppImageCropGeometry::outputLimit(1.0, std::nullopt), 1080);
    EXPECT_EQ(AppImageCropGeometry::outputLimit(1.1, std::nullopt), 1800);
    EXPECT_EQ(AppImageCropGeometry::outputLimit(1.0, 320), 320);
    // Ratio 1.1 is used so that the fallback is recognisable: its default is 1800, while a square
    // frame would give 1080. Zero, negative, infinite and NaN limits must count as no limit at
    // all.
    for (double bad : {0.0, -5.0, inf, nan})
        EXPECT_EQ(AppImageCropGeometry::outputLimit(1.1, bad), 1800) << bad;
}

TEST(CropGeometry, OffsetKeepsThePictureOverTheFrame)
{
    const QRectF frame(24, 224, 352, 352);
    const QSizeF image(4000, 3000);
    // At zoom 1 the picture is exactly as high as the frame: only a horizontal shift is possible.
    const QPointF clamped = AppImageCropGeometry::clampOffset(QPointF(-5000, 5000), 1.0, frame, image);
    // Covering a 352 px frame with a 4:3 picture makes it 352 * 4 / 3 = 469.33 px wide, so 117.33
    // px stick out and the offset may reach half of that, 58.67 px, either way.
    EXPECT_NEAR(clamped.x(), -(352.0 * 4 / 3 - 352) / 2, 1e-9);
    EXPECT_EQ(clamped.y(), 0);
    const QRectF source = AppImageCropGeometry::sourceRect(frame, clamped, 1.0, image);
    // Shifted fully to the left, the picture's right edge meets the frame's right edge, so the
    // source rectangle has to end at column 4000 and span the full 3000 rows.
    EXPECT_NEAR(source.right(), 4000, 1e-6);
    EXPECT_NEAR(source.height(), 3000, 1e-6);
}

TEST(CropWrite, SizesFollowTheLimitAndNeverEnlarge)
{
    // The square crop of 4000 x 3000 is 3000 px wide and shrinks to the default 1080 or to the
    // given 320. The crop of 500 x 400 is only 400 px wide, below 1080, and keeps its size.
    struct Case { QSize image; std::optional<double> limit; QSize expected; };
    const Case cases[] = {
        {{4000, 3000}, std::nullopt, {1080, 1080}},
        {{4000, 3000}, 320.0, {320, 320}},
        {{500, 400}, std::nullopt, {400, 400}},
    };
    const QRectF frame = AppImageCropGeometry::frameRect({400, 800}, 0, 0, 1.0);
    for (const Case &c : cases) {
        // A zero offset at zoom 1 takes the centre square. This test has no fixture, so the file
        // lands in the surrounding temporary folder and is removed at the end of the loop body.
        const QString path = writeCroppedImage(bandedImage(c.image.width(), c.image.height()),
                                               {frame, QPointF(), 1.0, 1.0, c.limit});
        const QImage written(path);
        EXPECT_TRUE(path.startsWith(QDir::tempPath() + QStringLiteral("/qnz_crop_")) && path.endsWith(".png"));
        EXPECT_EQ(written.size(), c.expected) << c.image.width();
        // The centre crop of three bands: red at the left edge, green in the middle, blue at the right edge.
        EXPECT_EQ(written.pixelColor(2, written.height() / 2), QColor(Qt::red));
        // For the 4000 px picture the crop covers columns 500 to 3500 and the bands change at 1333
        // and 2666, so all three colours are present. The outer samples stay a few pixels inside
        // the edges.
        EXPECT_EQ(written.pixelColor(written.width() / 2, written.height() / 2), QColor(Qt::green));
        EXPECT_EQ(written.pixelColor(written.width() - 3, written.height() / 2), QColor(Qt::blue));
        QFile::remove(path);
    }
}

TEST_F(CropPageTest, GesturesClampZoomAndPosition)
{
    auto page = openPage(writeImage(bandedImage(400, 300)));
    ASSERT_TRUE(page->isLoaded());
    // A gesture is opened with beginGesture() before its updates. A factor of 10 has to stop at
    // the upper zoom limit of 6, and the second gesture, with 0.01, at the lower limit of 1.
    page->beginGesture();
    page->updateGesture(10.0, QPointF());
    EXPECT_EQ(page->userScale(), 6.0);
    page->beginGesture();
    page->updateGesture(0.01, QPointF(9999, 9999));
    EXPECT_EQ(page->userScale(), 1.0);
    EXPECT_EQ(page->offset().y(), 0);   // no room to move vertically at zoom 1
    EXPECT_GT(page->offset().x(), 0);

    // A mouse drag moves the picture; a wheel turn zooms; a double-click resets both.
    page->reset();
    QTest::mousePress(page.get(), Qt::LeftButton, {}, QPoint(200, 400));
    QTest::mouseMove(page.get(), QPoint(230, 400));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, QPoint(230, 400));
    // The 30 px drag stays inside the room at zoom 1: in a 352 px frame the 4:3 picture can move
    // 58.67 px to either side, so the clamp does not alter the value.
    EXPECT_NEAR(page->offset().x(), 30, 1e-9);
    // An angle delta of 120 is one notch of an ordinary mouse wheel; the pixel delta is left null,
    // so the zoom has to come from the angle.
    QWheelEvent wheel(QPointF(200, 400), page->mapToGlobal(QPointF(200, 400)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page.get(), &wheel);
    EXPECT_GT(page->userScale(), 1.1);
    QTest::mouseDClick(page.get(), Qt::LeftButton, {}, QPoint(200, 400));
    EXPECT_EQ(page->userScale(), 1.0);
    EXPECT_EQ(page->offset(), QPointF());
}

TEST_F(CropPageTest, ConfirmingTwiceWritesOneFile)
{
    auto page = openPage(writeImage(bandedImage(800, 600)));
    // Taken before the confirmation, so the difference at the end holds only files that this page
    // wrote.
    const QStringList before = cropFiles();
    QSignalSpy finished(page.get(), &AppImageCropPage::finished);
    auto *done = page->findChild<QPushButton *>(QStringLiteral("cropDone"));
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_TRUE(page->isProcessing());
    EXPECT_FALSE(done->isEnabled());
    // The button is disabled by now, so a second click would not reach the page. The direct call
    // checks that confirm() itself refuses to start again while a write is running.
    page->confirm();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    // Every write the page began has ended and handed its result back before "only one" is read.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    ASSERT_TRUE(settleUntilIdle());
    ASSERT_EQ(finished.count(), 1);
    const QString path = finished.at(0).at(0).toString();
    // The largest square in 800 x 600 is 600 px, below the default limit of 1080, so it is written
    // unscaled.
    EXPECT_EQ(QImage(path).size(), QSize(600, 600));
    QStringList after = cropFiles();
    for (const QString &name : before)
        after.removeAll(name);
    EXPECT_EQ(after.size(), 1);
    QFile::remove(path);
}

TEST_F(CropPageTest, FailedWriteShowsTheMessageAndAllowsARetry)
{
    auto page = openPage(writeImage(bandedImage(800, 600)));
    ASSERT_TRUE(page->isLoaded());
    QSignalSpy finished(page.get(), &AppImageCropPage::finished);
    auto *done = page->findChild<QPushButton *>(QStringLiteral("cropDone"));

    // A temporary "directory" that is a plain file: the result cannot be written.
    const QString blocker = writeImage(bandedImage(4, 4), QStringLiteral("not_a_dir.png"));
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", blocker.toLocal8Bit());
    page->confirm();
    // TMPDIR stays on the blocker until processing has ended, because the write may look up the
    // folder after confirm() has returned. It is restored before the assertion, so the retry below
    // writes into the fixture's folder.
    const bool settled = waitUntil([&] { return !page->isProcessing(); }, 20000);
    if (hadTmp)
        qputenv("TMPDIR", savedTmp);
    else
        qunsetenv("TMPDIR");
    ASSERT_TRUE(settled);

    // A failed write must not answer the caller: the page stays open, reports through the toast
    // and enables both buttons again.
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("图片裁切失败，请重试"));
    EXPECT_TRUE(done->isEnabled());
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("cropCancel"))->isEnabled());

    // The user tries again once the cause is gone.
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 20000));
    const QString path = finished.at(0).at(0).toString();
    EXPECT_EQ(QImage(path).size(), QSize(600, 600));
    QFile::remove(path);
    AppToast::dismiss();
}

TEST_F(CropPageTest, CancelAndUnreadableFilesGiveNoResult)
{
    const QStringList before = cropFiles();
    {
        // The inner scope closes the file, which flushes the bytes to disk before the page reads
        // them.
        QFile garbage(dir.filePath(QStringLiteral("garbage.jpg")));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
    }
    auto page = openPage(dir.filePath(QStringLiteral("garbage.jpg")));
    EXPECT_TRUE(page->hasLoadError());
    QSignalSpy finished(page.get(), &AppImageCropPage::finished);
    page->confirm();                      // nothing to crop: no write, no result
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(finished.count(), 0);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("cropCancel")), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    // Cancelling still emits `finished` once, with a null value, so a waiting caller is released
    // and can tell it from a path.
    EXPECT_TRUE(finished.at(0).at(0).isNull());
    EXPECT_EQ(cropFiles(), before);
}

TEST_F(CropPageTest, ShowFunctionAnswersThePath)
{
    QWidget window;
    window.resize(400, 800);
    window.show();
    const QString source = writeImage(bandedImage(4000, 3000));
    auto task = showAppImageCropPage(&window, source, QStringLiteral("调整头像"), 1.0, 320.0);
    // The task runs up to its first suspension inside the call, so the page is already a child of
    // the window here. It must have loaded before confirm() has anything to crop.
    auto *page = window.findChild<AppImageCropPage *>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->isLoaded(); }, 20000));
    page->confirm();
    const std::optional<QString> path = runTask(std::move(task));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QImage(*path).size(), QSize(320, 320));
    QFile::remove(*path);
}

TEST_F(CropPageTest, ShowFunctionAnswersNothingWhenTheWindowGoesAway)
{
    auto window = std::make_unique<QWidget>();
    window->resize(400, 800);
    window->show();
    const QString source = writeImage(bandedImage(400, 300));
    bool completed = false;
    // Starts with a value, so that an empty optional at the end proves the coroutine assigned its
    // answer.
    std::optional<QString> answer = QStringLiteral("not answered");
    // A named lambda: the coroutine refers to its captures after the first suspension.
    auto open = [&]() -> QCoro::Task<void> {
        answer = co_await showAppImageCropPage(window.get(), source, QStringLiteral("调整头像"), 1.0);
        completed = true;
    };
    QCoro::Task<void> crop = open();
    ASSERT_NE(window->findChild<AppImageCropPage *>(), nullptr);
    // The page dies with its window without being answered: the caller must not wait for ever.
    window.reset();
    EXPECT_TRUE(waitUntil([&] { return completed; }, 20000));
    EXPECT_FALSE(answer.has_value());
}

// The page's own captions follow the language of the window it is shown over.
TEST_F(CropPageTest, CaptionsReadInTheWindowsLanguage)
{
    struct Case { QString language; QString cancel; QString reset; QString done; QString hint; };
    const Case cases[] = {
        {QStringLiteral("en"), QStringLiteral("Cancel"), QStringLiteral("Reset"), QStringLiteral("Done"),
         QStringLiteral("Drag or pinch to adjust the visible area; double-click to reset")},
        {QStringLiteral("ug"), QStringLiteral("بىكار قىلىش"), QStringLiteral("ئەسلىگە قايتۇرۇش"), QStringLiteral("تامام"),
         QString()},
        {QStringLiteral("zh"), QStringLiteral("取消"), QStringLiteral("还原"), QStringLiteral("完成"),
         QStringLiteral("拖动或双指缩放调整显示区域，双击还原")},
    };
    const QString path = writeImage(bandedImage(600, 400));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        LanguageController controller{std::make_shared<FakeLanguageStore>()};
        // Declared after the controller and so destroyed before it: the scope attached to the
        // window holds a pointer to that controller.
        QWidget window;
        (new AppScope(&controller))->attachTo(&window);
        runTask(controller.setLanguage(c.language));
        window.resize(400, 800);
        window.show();
        // Created as a child of the window, since the captions depend on the scope attached there,
        // and only after the language has been set.
        auto *page = new AppImageCropPage(path, QStringLiteral("调整头像"), 1.0, std::nullopt, &window);
        page->resize(window.size());
        page->show();
        ASSERT_TRUE(waitUntil([&] { return page->isLoaded(); }));
        test_shots::keep(page, QStringLiteral("crop_page_") + c.language);
        EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("cropCancel"))->text(), c.cancel);
        EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("cropReset"))->text(), c.reset);
        EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("cropDone"))->text(), c.done);
        const auto *hint = page->findChild<WrappedLabel *>();
        ASSERT_NE(hint, nullptr);
        // A case that names no hint only has to show something other than the Chinese text.
        if (!c.hint.isEmpty())
            EXPECT_EQ(hint->fullText(), c.hint);
        else
            EXPECT_NE(hint->fullText(), QStringLiteral("拖动或双指缩放调整显示区域，双击还原"));
        delete page;
    }
}

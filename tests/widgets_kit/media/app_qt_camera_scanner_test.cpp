// The real camera scanner on a machine without a camera (this box, CI): every start says "unsupported", the rest
// is harmless, the page shows its no-camera state, and pictures are still read with zxing.
#include "core/widgets/app_qt_camera_scanner.h"
#include "core/widgets/app_scan_page.h"
#include "support/async_test.h"
#include "widgets_kit/media/scan_retry_clock.h"
#include "widgets_kit/media/scan_test_codes.h"

#include <QCameraDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
namespace app_qt_camera_scanner_test {

// Tests that expect a start to fail skip themselves when this is true, since their outcome would
// depend on the machine.
bool machineHasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

// Takes the place of the gallery dialog and finishes at once. The path is passed by value because
// a coroutine keeps such parameters in its own frame, while a reference could outlast the caller's
// string.
QCoro::Task<QString> pickedFile(QString path)
{
    co_return path;
}

// The pictures are written on construction and deleted with the object, so it has to stay alive
// while a scanner or page reads them.
struct WrittenCodes {
    // Has to stay the first member: members are initialised in order of declaration, and both
    // paths are built from it.
    QTemporaryDir dir;
    QString qrPath = dir.filePath(QStringLiteral("qr.png"));
    QString code128Path = dir.filePath(QStringLiteral("code128.png"));
    WrittenCodes()
    {
        drawScanTestCode(ZXing::BarcodeFormat::QRCode, QStringLiteral("QNZ-QR-20240517"), 300, 300)
            .save(qrPath);
        drawScanTestCode(ZXing::BarcodeFormat::Code128, QStringLiteral("886420170001"), 420, 120).save(code128Path);
    }
};

} // namespace app_qt_camera_scanner_test
} // namespace

TEST(ScanQtCamera, WithoutCameraEveryStartIsUnsupportedAndTheRestIsHarmless)
{
    if (app_qt_camera_scanner_test::machineHasCamera())
        GTEST_SKIP() << "this machine has a camera";
    AppQtCameraScanner scanner;
    // For state 1 openAppScanPage shows no purpose dialog, so a machine without a camera goes
    // straight to the page and its no-camera state.
    EXPECT_EQ(runTask(scanner.permissionState()), 1);
    EXPECT_TRUE(runTask(scanner.requestPermission()));
    scanner.configure({120, true, 0.1});
    // The second round shows that a failed start leaves nothing behind: both flags are down again
    // and the next start fails the same way, which the page's retries depend on.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // The failure arrives as an exception that runTask passes on. An exception of another
            // type is not caught here and fails the test.
            runTask(scanner.start());
            ADD_FAILURE() << "a start without a camera succeeded";
        } catch (const AppScannerException &error) {
            EXPECT_EQ(error.code(), QStringLiteral("unsupported"));
        }
        EXPECT_FALSE(scanner.isRunning());
        EXPECT_FALSE(scanner.isStarting());
    }
    // The failed start is told by its exception alone; the scanner's own error code stays empty.
    EXPECT_TRUE(scanner.errorCode().isEmpty());
    EXPECT_EQ(scanner.torchState(), AppScannerTorchState::unavailable);
    scanner.toggleTorch();
    runTask(scanner.setZoomScale(0.5));
    runTask(scanner.resetZoom());
    // Focus points are fractions of the view, so (2, -1) lies outside it; the call must still
    // finish normally.
    runTask(scanner.setFocusPoint(QPointF(2, -1)));
    EXPECT_EQ(scanner.zoomScale(), 0);
    EXPECT_TRUE(runTask(scanner.captureStill()).isEmpty());
    runTask(scanner.stop());
    EXPECT_FALSE(scanner.isRunning());

    QWidget host;
    // The view has two owners, its parent and this pointer. Declared after the host, the pointer
    // goes first and the view leaves its parent; in the opposite order it would be deleted twice.
    std::unique_ptr<QWidget> view(scanner.createView(&host));
    view->resize(200, 100);
    // With no frame to show the view paints black; (100, 50) is the middle of 200 × 100.
    EXPECT_EQ(view->grab().toImage().pixelColor(100, 50), QColor(Qt::black));
}

TEST(ScanQtCamera, AnalyzesPictureFilesWithZxing)
{
    app_qt_camera_scanner_test::WrittenCodes codes;
    AppQtCameraScanner scanner;

    const std::optional<AppScanCapture> qr = runTask(scanner.analyzeImage(codes.qrPath));
    ASSERT_TRUE(qr.has_value());
    ASSERT_EQ(qr->codes.size(), 1);
    EXPECT_EQ(qr->codes.first().rawValue, QStringLiteral("QNZ-QR-20240517"));
    EXPECT_TRUE(qr->codes.first().isQrCode);
    EXPECT_EQ(qr->codes.first().corners.size(), 4);
    // This is the size at which WrittenCodes draws the QR code, so the two have to change
    // together.
    EXPECT_EQ(qr->frameSize, QSizeF(300, 300));

    const std::optional<AppScanCapture> barcode = runTask(scanner.analyzeImage(codes.code128Path));
    ASSERT_TRUE(barcode.has_value());
    ASSERT_EQ(barcode->codes.size(), 1);
    EXPECT_EQ(barcode->codes.first().rawValue, QStringLiteral("886420170001"));
    EXPECT_FALSE(barcode->codes.first().isQrCode);

    // A file that is no picture gives no analysis; the page then tries text recognition.
    EXPECT_FALSE(runTask(scanner.analyzeImage(codes.dir.filePath(QStringLiteral("missing.png")))).has_value());
    // The name says PNG but the content is text, so the answer has to come from decoding and not
    // from the suffix.
    QFile text(codes.dir.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the text, so analyzeImage finds it on disk.
    text.close();
    EXPECT_FALSE(runTask(scanner.analyzeImage(text.fileName())).has_value());
}

TEST(ScanQtCamera, FramesAreReadOneAtATimeAndNoMoreOftenThanTheInterval)
{
    const QImage frame = composeScanTestSheet(
        {drawScanTestCode(ZXing::BarcodeFormat::QRCode, QStringLiteral("QNZ-QR-20240517"), 300, 300)});
    qint64 nowMs = 1'000; // the interval is read on this clock, which moves only when the test moves it
    // The clock holds a reference to nowMs, so nowMs is declared first and outlives the decoder.
    AppScanFrameDecoder decoder(nullptr, [&nowMs] { return nowMs; });
    decoder.setIntervalMs(150);
    QSignalSpy decoded(&decoder, &AppScanFrameDecoder::decoded);

    ASSERT_TRUE(decoder.offer(frame));
    EXPECT_TRUE(decoder.isBusy());
    // A refused frame is not queued: only one result comes, although the frame was offered twice.
    EXPECT_FALSE(decoder.offer(frame));   // one frame in flight at most
    ASSERT_TRUE(waitUntil([&] { return decoded.count() == 1; }));
    const auto capture = decoded.at(0).at(0).value<AppScanCapture>();
    ASSERT_EQ(capture.codes.size(), 1);
    EXPECT_EQ(capture.codes.first().rawValue, QStringLiteral("QNZ-QR-20240517"));
    EXPECT_EQ(capture.frameSize, QSizeF(frame.size()));

    EXPECT_FALSE(decoder.isBusy());
    // The first frame was taken at 1000 with an interval of 150. At 1149 the decoder is not yet
    // due, at 1150 it is, so reaching the interval exactly is enough.
    nowMs += 149;
    EXPECT_FALSE(decoder.isDue());
    EXPECT_FALSE(decoder.offer(frame));   // the interval has not passed yet
    nowMs += 1;
    EXPECT_TRUE(decoder.isDue());
    ASSERT_TRUE(decoder.offer(frame));
    // A frame of a run that ended meanwhile reports nothing.
    decoder.invalidate();
    // The worker's result and its hand-back to this thread are done before "nothing" is read.
    ASSERT_TRUE(waitUntil([&] { return !decoder.isBusy(); }));
    // Drains the event queue, so a result still on its way would show up in the count below.
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(decoded.count(), 1);
    // The clock still reads 1150, when the dropped frame was taken. Without the invalidation the
    // next frame would have to wait until 1300; the blank one below is taken at once.
    EXPECT_TRUE(decoder.isDue()) << "an ended run does not hold the next one back";

    // A frame without codes reports nothing either.
    QImage blank(320, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(decoder.offer(blank));
    ASSERT_TRUE(waitUntil([&] { return !decoder.isBusy(); }));
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(decoded.count(), 1);
}

TEST(ScanQtCamera, PageShowsItsNoCameraStateAndStillReadsTheGallery)
{
    if (app_qt_camera_scanner_test::machineHasCamera())
        GTEST_SKIP() << "this machine has a camera";
    app_qt_camera_scanner_test::WrittenCodes codes;
    struct Case {
        QString path;
        QString result;
    };
    const Case cases[] = {{codes.qrPath, QStringLiteral("QNZ-QR-20240517")},
                          {codes.code128Path, QStringLiteral("886420170001")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result.toStdString());
        AppScanPageTimings timings;
        // No test time is spent on this delay: the test's clock records it and fire() runs the
        // try.
        timings.retryDelayMs = 60'000;
        // Declared before the page, so it outlives the page that was given its clock.
        ScanRetryClock retries;
        timings.retryClock = retries.clock();
        const QString path = c.path;
        // The page owns the scanner from here on. The picker holds its own copy of the path and
        // opens no dialog.
        AppScanPage page(new AppQtCameraScanner, QString(), AppScanProfile::standard,
                         LocalTextRecognitionValueKind::any, timings, [path](QWidget *) { return app_qt_camera_scanner_test::pickedFile(path); });
        page.resize(400, 800);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.startErrorCode() == QStringLiteral("unsupported"); }));
        EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("scanPlaceholderTitle"))->text(),
                  QStringLiteral("相机启动失败"));
        EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("scanPlaceholderText"))->text(),
                  QStringLiteral("当前设备不支持扫码，可使用相册识别"));
        EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("scanTorch"))->isVisible());
        // The retries keep failing the same way, and nothing breaks.
        // Each try is fired by the test's clock; the next one is due a minute later again.
        const auto nextTryIsDue = [&] { return !page.isStartingScanner() && retries.due(); };
        // Waiting again after fire() lets the failed start schedule its next try before the delays
        // are counted.
        for (int retry = 0; retry < 2; ++retry) {
            ASSERT_TRUE(waitUntil(nextTryIsDue));
            retries.fire();
            ASSERT_TRUE(waitUntil(nextTryIsDue));
        }
        // One delay from the opening start and one from each of the two fired tries. The
        // parentheses matter: they build three entries of 60'000, while braces would build the
        // list 3, 60'000.
        EXPECT_EQ(retries.delays(), QList<int>(3, 60'000));
        EXPECT_EQ(page.startErrorCode(), QStringLiteral("unsupported"));
        EXPECT_FALSE(page.isCompleted());

        QSignalSpy finished(&page, &AppScanPage::finished);
        // The gallery has to work while the camera is in its error state, since the placeholder
        // text sends the user there.
        page.findChild<QPushButton *>(QStringLiteral("scanGallery"))->click();
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(finished.at(0).at(0).toString(), c.result);
    }
}

TEST(ScanQtCamera, OpeningWithoutAScannerUsesTheRealCamera)
{
    if (app_qt_camera_scanner_test::machineHasCamera())
        GTEST_SKIP() << "this machine has a camera";
    QWidget window;
    window.resize(480, 800);
    window.show();
    // The outer optional tells whether the coroutine has ended, the inner one holds the page's
    // result. Going back sets the outer and leaves the inner empty.
    std::optional<std::optional<QString>> outcome;
    // The closure outlives the coroutine that uses its captures.
    auto open = [&]() -> QCoro::Task<void> {
        outcome = co_await openAppScanPage(&window, QStringLiteral("扫码出库"));
    };
    // A QCoro task starts running at the call; the event loop inside waitUntil carries it on from
    // its first suspension.
    auto opening = open();
    AppScanPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each poll, because the page may not exist yet when polling begins.
        page = window.findChild<AppScanPage *>();
        return page && page->startErrorCode() == QStringLiteral("unsupported");
    }));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), window.rect());
    page->findChild<QPushButton *>(QStringLiteral("scanBack"))->click();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->has_value());
    // The result may arrive before the page is deleted, so its removal is waited for separately.
    // The page pointer must not be used after this.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<AppScanPage *>() == nullptr; }));
}

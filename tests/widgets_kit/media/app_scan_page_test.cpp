#include "core/scope/app_scope.h"
#include "core/localization/fake_language_store.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_scan_page.h"
#include "core/widgets/page_finished.h"
#include "core/channels/method_channel.h"
#include "support/async_test.h"
#include "widgets_kit/media/scan_retry_clock.h"
#include "widgets_kit/media/scan_test_codes.h"

#include <QBuffer>
#include <QMetaObject>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWheelEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorosignal.h>
#include <gtest/gtest.h>

#include <coroutine>
#include <vector>

#include <cmath>

namespace {
namespace app_scan_page_test {

// A camera that starts when told to (or never, or with an error), and reports what the test feeds it.
class FakeScanner : public AppCameraScanner
{
    // Parks a hanging start; the destructor resumes it through the application object.
    struct Hang {
        std::vector<std::coroutine_handle<>> *parked;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { parked->push_back(handle); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> m_hung;

public:
    ~FakeScanner() override
    {
        for (std::coroutine_handle<> hung : m_hung)
            QMetaObject::invokeMethod(qApp, [hung] { hung.resume(); }, Qt::QueuedConnection);
    }
    // The next this many starts never finish; the page's time limit decides.
    int hangingStarts = 0;
    // The next this many starts fail with `failCode`.
    int failingStarts = 0;
    QString failCode;
    int starts = 0;
    int stops = 0;
    bool running = false;
    double zoom = 0;
    QList<QPointF> focusPoints;
    QByteArray still;   // what a still capture gives
    QList<double> zoomsSet;
    // The permission: the state the scanner reports (nullopt: the query fails) and the system's answer.
    std::optional<int> permission = 1;
    bool grants = true;
    int *permissionRequests = nullptr;   // counts the requests, beyond the scanner's life

    QCoro::Task<int> permissionState() override
    {
        if (!permission)
            throw std::runtime_error("no permission service");
        co_return *permission;
    }
    QCoro::Task<bool> requestPermission() override
    {
        if (permissionRequests)
            ++*permissionRequests;
        co_return grants;
    }
    void configure(const AppScannerSettings &) override {}
    QCoro::Task<void> start() override
    {
        ++starts;
        if (hangingStarts > 0) {
            --hangingStarts;
            // Hangs until the scanner goes away, then fails as a closed camera does (this object is gone by
            // then: nothing below touches it). A start that never ends would keep its frame forever.
            Hang hang{&m_hung};
            co_await hang;
            throw AppScannerException(QStringLiteral("controllerDisposed"), QStringLiteral("the camera was closed"));
        }
        if (failingStarts > 0) {
            --failingStarts;
            throw AppScannerException(failCode, QStringLiteral("camera refused"));
        }
        running = true;
        Q_EMIT stateChanged();
    }
    QCoro::Task<void> stop() override
    {
        ++stops;
        running = false;
        Q_EMIT stateChanged();
        co_return;
    }
    bool isRunning() const override { return running; }
    bool isStarting() const override { return false; }
    QString errorCode() const override { return {}; }
    QString errorMessage() const override { return {}; }
    AppScannerTorchState torchState() const override { return AppScannerTorchState::unavailable; }
    void toggleTorch() override {}
    double zoomScale() const override { return zoom; }
    QCoro::Task<void> setZoomScale(double scale) override
    {
        zoom = scale;
        zoomsSet.append(scale);
        co_return;
    }
    QCoro::Task<void> resetZoom() override { zoom = 0; co_return; }
    QCoro::Task<void> setFocusPoint(QPointF point) override
    {
        focusPoints.append(point);
        co_return;
    }
    QCoro::Task<QByteArray> captureStill() override { co_return still; }
    QCoro::Task<std::optional<AppScanCapture>> analyzeImage(QString path) override
    {
        co_return decodeCodesInImage(QImage(path));
    }
    QWidget *createView(QWidget *parent) override { return new QWidget(parent); }
};

AppScanCode code(const QString &text, bool qr, QRectF box)
{
    AppScanCode c;
    c.rawValue = text;
    c.isQrCode = qr;
    c.corners = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    return c;
}

QCoro::Task<QString> pickedFile(QString path)
{
    co_return path;
}

// The scanner is made first, so that a test can set it up before the page starts it; the page owns it then.
struct ScanFixture : ::testing::Test {
    // The page stops the camera when the application is left and starts it when it comes back. The offscreen
    // platform makes the application active only once a window holds the focus: in a process of its own the
    // first page shown would bring that change itself, a start the test never asked for. A window that holds
    // the focus from the start keeps the state as the test sets it.
    void SetUp() override
    {
        focusHolder.show();
        focusHolder.activateWindow();
        ASSERT_TRUE(waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
        settleEvents();
    }
    std::unique_ptr<AppScanPage> open(AppScanPageTimings timings = {},
                                      LocalTextRecognitionValueKind kind = LocalTextRecognitionValueKind::any,
                                      AppScanPage::ImagePicker picker = {},
                                      AppScanProfile profile = AppScanProfile::standard)
    {
        // Without a fake the page would quietly take the real camera.
        EXPECT_TRUE(pending) << "make a new FakeScanner before opening another page";
        auto page = std::make_unique<AppScanPage>(pending.release(), QString(), profile, kind, std::move(timings),
                                                  std::move(picker));
        page->resize(400, 800);
        page->show();
        return page;
    }
    QString placeholderText(AppScanPage *page) const
    {
        return page->findChild<QLabel *>(QStringLiteral("scanPlaceholderText"))->text();
    }
    QWidget focusHolder;
    std::unique_ptr<FakeScanner> pending = std::make_unique<FakeScanner>();
    FakeScanner *scanner = pending.get();
};

} // namespace app_scan_page_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using app_scan_page_test::ScanFixture;
} // namespace

TEST_F(ScanFixture, OneQrCodeClosesThePage)
{
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    QSignalSpy finished(page.get(), &AppScanPage::finished);
    Q_EMIT scanner->detected({QSizeF(400, 800), {app_scan_page_test::code(QStringLiteral("ABC123"), true, QRectF(10, 10, 20, 20))}});
    Q_EMIT scanner->detected({QSizeF(400, 800), {app_scan_page_test::code(QStringLiteral("OTHER"), true, QRectF(10, 10, 20, 20))}});
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    ASSERT_TRUE(settleUntilIdle());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("ABC123"));
}

TEST_F(ScanFixture, ThreeCodesFreezeWithThreeButtons)
{
    QImage red(200, 400, QImage::Format_RGB32);
    red.fill(Qt::red);
    QBuffer buffer(&scanner->still);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    Q_EMIT scanner->detected({QSizeF(400, 800),
                              {app_scan_page_test::code(QStringLiteral("111111"), false, QRectF(0, 0, 40, 20)),
                               app_scan_page_test::code(QStringLiteral("222222"), false, QRectF(100, 300, 200, 80)),
                               app_scan_page_test::code(QStringLiteral("333333"), false, QRectF(50, 500, 100, 40))}});
    ASSERT_TRUE(waitUntil([&] { return page->isMultiCodeLocked(); }));
    EXPECT_FALSE(scanner->running);
    // The still picture stands in for the stopped camera.
    EXPECT_EQ(page->grab().toImage().pixelColor(390, 420), QColor(Qt::red));
    const auto buttons = page->findChildren<QPushButton *>(QStringLiteral("scanCandidateButton"));
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons.first()->property("candidateText").toString(), page->activeCandidates().first().text);
    EXPECT_EQ(page->activeCandidates().first().text, QStringLiteral("222222"));
    // The button of the code near the corner stays on screen.
    EXPECT_EQ(buttons.last()->pos(), QPoint(16, 80));
    auto *caption = page->findChild<QLabel *>(QStringLiteral("scanMultiCaption"));
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("发现多个条码，已暂停识别，请轻触绿色按钮选择"));

    QSignalSpy finished(page.get(), &AppScanPage::finished);
    buttons.at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("333333"));
}

TEST_F(ScanFixture, SlowStartShowsTimeoutAndRetries)
{
    // The page's own limits: 8 s for a start, 900 ms before the next try.
    EXPECT_EQ(AppScanPageTimings().startTimeoutMs, 8000);
    EXPECT_EQ(AppScanPageTimings().retryDelayMs, 900);

    // The starts hang until the page is gone, so the short start limit always runs out first; the next try waits
    // on the test's clock, which fires it.
    AppScanPageTimings timings;
    timings.startTimeoutMs = 60;
    timings.retryDelayMs = 60'000;
    ScanRetryClock retries;
    timings.retryClock = retries.clock();
    scanner->hangingStarts = 2;
    auto page = open(timings);
    const auto retryIsDue = [&] {
        return page->startErrorCode() == QStringLiteral("scannerStartTimeout") && retries.due();
    };
    ASSERT_TRUE(waitUntil(retryIsDue));
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(scanner->starts, 1); // not before the retry delay
    EXPECT_EQ(retries.delays(), QList<int>{60'000});
    EXPECT_EQ(page->startErrorText(), QStringLiteral("相机启动超时，请检查相机权限后重试"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("scanPlaceholderTitle"))->text(), QStringLiteral("相机启动失败"));
    EXPECT_EQ(placeholderText(page.get()), QStringLiteral("相机启动超时，请检查相机权限后重试"));
    EXPECT_FALSE(page->isStartingScanner());

    // The second start hangs as well and is retried again; the third one runs.
    retries.fire();
    ASSERT_TRUE(waitUntil([&] { return scanner->starts == 2 && retryIsDue(); }));
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(scanner->starts, 2);
    EXPECT_EQ(retries.delays(), (QList<int>{60'000, 60'000}));
    retries.fire();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    EXPECT_EQ(scanner->starts, 3);
    EXPECT_FALSE(retries.due()) << "a start that runs schedules no further try";
    EXPECT_TRUE(page->startErrorCode().isEmpty());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("scanPlaceholder"))->isVisible());
}

// A refused permission is shown and left alone; other failed starts are shown and tried again.
TEST_F(ScanFixture, FailedStartsAreRetriedUnlessPermissionIsRefused)
{
    struct Case {
        QString code;
        QString message;
        bool retried;
    };
    const Case cases[] = {
        {QStringLiteral("permissionDenied"), QStringLiteral("未获得相机权限，请在系统设置中允许访问相机"), false},
        {QStringLiteral("unsupported"), QStringLiteral("当前设备不支持扫码，可使用相册识别"), true},
        {QStringLiteral("controllerInitializing"), QStringLiteral("相机正在启动，请稍后重试"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        pending = std::make_unique<app_scan_page_test::FakeScanner>();
        scanner = pending.get();
        scanner->failingStarts = 1;
        scanner->failCode = c.code;
        AppScanPageTimings timings;
        timings.retryDelayMs = 40;
        ScanRetryClock retries;
        timings.retryClock = retries.clock();
        auto page = open(timings);
        ASSERT_TRUE(waitUntil([&] { return page->startErrorCode() == c.code; }));
        EXPECT_EQ(placeholderText(page.get()), c.message);
        // The failed start has scheduled its next try, or not, by the time it shows.
        EXPECT_EQ(retries.due(), c.retried);
        if (c.retried) {
            EXPECT_EQ(retries.delays(), QList<int>{40});
            retries.fire();
            ASSERT_TRUE(waitUntil([&] { return scanner->starts == 2 && scanner->running; }));
        }
        EXPECT_FALSE(retries.due()) << "no further try is due";
        EXPECT_EQ(scanner->starts, c.retried ? 2 : 1);
        EXPECT_EQ(scanner->running, c.retried);
        if (!c.retried) {
            // "重试" starts the camera again by hand.
            page->findChild<QPushButton *>(QStringLiteral("scanPlaceholderButton"))->click();
            ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
            EXPECT_TRUE(page->startErrorCode().isEmpty());
        }
    }
}

// A try the page scheduled and then dropped (the user pressed "重试" first) starts nothing when its delay ends: the
// next start comes from the try scheduled after that press.
TEST_F(ScanFixture, ATryThePageDroppedStartsNothing)
{
    scanner->failingStarts = 2;
    scanner->failCode = QStringLiteral("unsupported");
    AppScanPageTimings timings;
    ScanRetryClock retries;
    timings.retryClock = retries.clock();
    auto page = open(timings);
    ASSERT_TRUE(waitUntil([&] { return page->startErrorCode() == QStringLiteral("unsupported") && retries.due(); }));
    const std::function<void()> dropped = retries.take();
    page->findChild<QPushButton *>(QStringLiteral("scanPlaceholderButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return scanner->starts == 2 && !page->isStartingScanner() && retries.due(); }));
    dropped();
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(scanner->starts, 2) << "the dropped try started the camera";
    retries.fire();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    EXPECT_EQ(scanner->starts, 3);
}

TEST_F(ScanFixture, GalleryPhotoGivesItsLargestCodeWithoutLocking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString qrPath = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(drawScanTestCode(ZXing::BarcodeFormat::QRCode, QStringLiteral("QNZ-QR-7788"), 240, 240).save(qrPath));
    const QString twoPath = dir.filePath(QStringLiteral("two.png"));
    ASSERT_TRUE(composeScanTestSheet({drawScanTestCode(ZXing::BarcodeFormat::Code128, QStringLiteral("20240001"), 200, 60),
                                      drawScanTestCode(ZXing::BarcodeFormat::Code128, QStringLiteral("20240002"), 460, 160)})
                    .save(twoPath));

    const std::pair<QString, QString> photos[] = {{qrPath, QStringLiteral("QNZ-QR-7788")},
                                                  {twoPath, QStringLiteral("20240002")}};
    for (const auto &[path, expected] : photos) {
        SCOPED_TRACE(expected.toStdString());
        pending = std::make_unique<app_scan_page_test::FakeScanner>();
        scanner = pending.get();
        const QString picked = path;
        auto page = open({}, LocalTextRecognitionValueKind::any, [picked](QWidget *) { return app_scan_page_test::pickedFile(picked); });
        ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
        QSignalSpy finished(page.get(), &AppScanPage::finished);
        page->findChild<QPushButton *>(QStringLiteral("scanGallery"))->click();
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(finished.at(0).at(0).toString(), expected);
        EXPECT_FALSE(page->isMultiCodeLocked());
        EXPECT_FALSE(scanner->running);
    }
}

TEST_F(ScanFixture, GalleryWithoutCodesFallsBackToText)
{
    QTemporaryDir dir;
    const QString blankPath = dir.filePath(QStringLiteral("blank.png"));
    QImage blank(320, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(blankPath));

    // Cancelling the gallery restarts the camera and says nothing.
    {
        auto page = open({}, LocalTextRecognitionValueKind::any, [](QWidget *) { return app_scan_page_test::pickedFile(QString()); });
        ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
        AppToast::dismiss();
        page->findChild<QPushButton *>(QStringLiteral("scanGallery"))->click();
        ASSERT_TRUE(waitUntil([&] { return scanner->starts == 2 && scanner->running; }));
        EXPECT_EQ(scanner->stops, 1);
        EXPECT_FALSE(AppToast::visible().has_value());
        EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("scanGallery"))->isEnabled());
    }

    struct Case {
        LocalTextRecognitionValueKind kind;
        std::optional<ChannelValue> reply;   // nullopt: no recogniser at all
        QString result;                      // the page's result, or "" when it stays open
        QString toast;
    };
    ChannelValue imeiReply;
    imeiReply.insert(QStringLiteral("text"), QStringLiteral("型号 A2403\nIMEI: 356938035643809"));
    imeiReply.insert(QStringLiteral("lines"),
                     ChannelValue::List{QStringLiteral("型号 A2403"), QStringLiteral("IMEI: 356938035643809")});
    ChannelValue nothingReply;
    nothingReply.insert(QStringLiteral("text"), QStringLiteral("型号 A2403"));
    const Case cases[] = {
        {LocalTextRecognitionValueKind::imeiDigitsOnly, imeiReply, QStringLiteral("356938035643809"), {}},
        {LocalTextRecognitionValueKind::imeiDigitsOnly, nothingReply, {}, QStringLiteral("未识别到有效IMEI")},
        {LocalTextRecognitionValueKind::any, std::nullopt, {}, QStringLiteral("从相册识别失败")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        if (c.reply) {
            const ChannelValue reply = *c.reply;
            MethodChannelRegistry::setHandler(LocalTextRecognition::channelName,
                                              [reply](QString, ChannelValue) -> QCoro::Task<ChannelValue> {
                                                  co_return reply;
                                              });
        } else {
            MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName);
        }
        pending = std::make_unique<app_scan_page_test::FakeScanner>();
        scanner = pending.get();
        auto page = open({}, c.kind, [blankPath](QWidget *) { return app_scan_page_test::pickedFile(blankPath); });
        ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
        AppToast::dismiss();
        QSignalSpy finished(page.get(), &AppScanPage::finished);
        page->findChild<QPushButton *>(QStringLiteral("scanGallery"))->click();
        if (!c.result.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
            EXPECT_EQ(finished.at(0).at(0).toString(), c.result);
        } else {
            ASSERT_TRUE(waitUntil([&] { return AppToast::visible().has_value(); }));
            EXPECT_EQ(AppToast::visible()->text, c.toast);
            // The camera runs again and the page waits for the next code.
            ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
            EXPECT_EQ(scanner->starts, 2);
            EXPECT_EQ(finished.count(), 0);
            EXPECT_FALSE(page->isCompleted());
        }
        AppToast::dismiss();
    }
    MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName);
}

TEST_F(ScanFixture, SmallBarcodeZoomsOnceInTheStandardProfileOnly)
{
    // 40 px of a 400 px view: 10 % wide.
    const AppScanCapture small{QSizeF(400, 800), {app_scan_page_test::code(QStringLiteral("69012345"), false, QRectF(180, 300, 40, 30))}};
    {
        AppScanPageTimings timings;
        timings.zoomResetMs = 200;
        auto page = open(timings);
        ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
        EXPECT_EQ(scanner->zoom, 0);
        QSignalSpy finished(page.get(), &AppScanPage::finished);
        Q_EMIT scanner->detected(small);
        ASSERT_TRUE(waitUntil([&] { return scanner->zoom > 0; }));
        EXPECT_DOUBLE_EQ(scanner->zoom, 0.15);
        EXPECT_EQ(scanner->focusPoints.last(), QPointF(0.5, 315.0 / 800));
        ASSERT_TRUE(settleUntilIdle());
        EXPECT_EQ(finished.count(), 0);
        // Without a result the zoom goes back after the reset delay.
        ASSERT_TRUE(waitUntil([&] { return scanner->zoom == 0; }, 20000));
    }
    pending = std::make_unique<app_scan_page_test::FakeScanner>();
    scanner = pending.get();
    {
        auto page = open();
        ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
        QSignalSpy finished(page.get(), &AppScanPage::finished);
        Q_EMIT scanner->detected(small);
        ASSERT_TRUE(waitUntil([&] { return scanner->zoom > 0; }));
        // The next detection is taken although the code is still small.
        Q_EMIT scanner->detected(small);
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("69012345"));
    }
    pending = std::make_unique<app_scan_page_test::FakeScanner>();
    scanner = pending.get();
    {
        auto page = open({}, LocalTextRecognitionValueKind::any, {}, AppScanProfile::inventorySearch);
        ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
        ASSERT_TRUE(waitUntil([&] { return scanner->zoom == 0.1; }));
        QSignalSpy finished(page.get(), &AppScanPage::finished);
        Q_EMIT scanner->detected(small);
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("69012345"));
        EXPECT_EQ(scanner->zoom, 0.1);
    }
}

TEST_F(ScanFixture, TapFocusesOutsideTheControlPanel)
{
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    const qsizetype before = scanner->focusPoints.size();
    // The bottom 156 px belong to the controls.
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(200, 800 - 150));
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(scanner->focusPoints.size(), before);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(100, 200));
    ASSERT_TRUE(waitUntil([&] { return scanner->focusPoints.size() == before + 1; }));
    EXPECT_EQ(scanner->focusPoints.last(), QPointF(0.25, 0.25));
}

TEST_F(ScanFixture, LeavingTheApplicationStopsTheCameraAndComingBackStartsIt)
{
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    Q_EMIT scanner->detected({QSizeF(400, 800),
                              {app_scan_page_test::code(QStringLiteral("111111"), false, QRectF(0, 0, 40, 20)),
                               app_scan_page_test::code(QStringLiteral("222222"), false, QRectF(100, 300, 200, 80))}});
    ASSERT_TRUE(waitUntil([&] { return page->isMultiCodeLocked(); }));
    const int starts = scanner->starts;
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    settleEvents();
    EXPECT_FALSE(scanner->running);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    EXPECT_EQ(scanner->starts, starts + 1);
    // A running camera means the choice among the frozen codes is over.
    EXPECT_FALSE(page->isMultiCodeLocked());
    EXPECT_TRUE(page->activeCandidates().isEmpty());
}

TEST(ScanRules, ZoomStepsAndBytes)
{
    EXPECT_DOUBLE_EQ(AppScanPage::nextNaturalZoomStep(0, 0.10), 0.15);
    EXPECT_DOUBLE_EQ(AppScanPage::nextNaturalZoomStep(0.15, 0.10), 0.18);
    EXPECT_DOUBLE_EQ(AppScanPage::nextNaturalZoomStep(1.0, 0.10), 0.25);
    EXPECT_EQ(AppScanPage::decodeBarcodeBytes(QByteArray("  ab\xc3\xa9 ")), QStringLiteral("abé"));
    EXPECT_EQ(AppScanPage::decodeBarcodeBytes(QByteArray("\xe9t\xe9")), QStringLiteral("été"));
    EXPECT_EQ(AppScanPage::decodeBarcodeBytes(QByteArray()), QString());
}

namespace {
namespace app_scan_page_test {

QCoro::Task<void> captureScan(QCoro::Task<std::optional<QString>> task, std::optional<std::optional<QString>> *out)
{
    *out = co_await std::move(task);
}

// A window with the app's scope, as every real caller has.
struct ScopedWindow {
    LanguageController controller{std::make_shared<FakeLanguageStore>()};
    QWidget window;
    ScopedWindow()
    {
        (new AppScope(&controller))->attachTo(&window);
        window.resize(400, 800);
        window.show();
    }
};

QStringList ocrFrameFiles()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("qnz_ocr_*.jpg")}, QDir::Files);
}

} // namespace app_scan_page_test
} // namespace

// The purpose dialog comes only when the camera is not yet allowed; a refusal, by the user or by the system,
// gives no result.
TEST(ScanOpening, AsksForThePermissionOnlyWhenNeeded)
{
    struct Case {
        const char *name;
        std::optional<int> permission;   // nullopt: the query fails
        bool grants;
        const char *answer;              // the dialog's button, or nullptr when no dialog may show
        QString purposeLabel;
        QString purposeSentence;
        int requests;
        bool pageOpens;
        QString toast;
    };
    const QString scanning = QStringLiteral("扫码识别 IMEI、条码或二维码");
    const QString photo = QStringLiteral("拍照识别 IMEI、序列号或商品信息");
    const Case cases[] = {
        {"authorized", 1, true, nullptr, QStringLiteral("扫码出库"), {}, 0, true, {}},
        {"declined", 0, true, "appDialogCancel", QStringLiteral("扫码出库"), scanning, 0, false, {}},
        {"refused by the system", 2, false, "appDialogConfirm", QStringLiteral("拍照识别 IMEI"), photo, 1, false,
         QStringLiteral("未开启相机权限")},
        {"query fails", std::nullopt, true, "appDialogConfirm", QStringLiteral("扫码搜索"), scanning, 1, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app_scan_page_test::ScopedWindow w;
        AppToast::dismiss();
        auto *scanner = new app_scan_page_test::FakeScanner;
        scanner->permission = c.permission;
        scanner->grants = c.grants;
        int requests = 0;
        scanner->permissionRequests = &requests;
        QPointer<app_scan_page_test::FakeScanner> watched(scanner);
        std::optional<std::optional<QString>> result;
        auto running = app_scan_page_test::captureScan(openAppScanPage(&w.window, c.purposeLabel, {}, AppScanProfile::standard,
                                                   LocalTextRecognitionValueKind::any, scanner),
                                   &result);
        if (c.answer) {
            AppDialogFrame *frame = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (frame = w.window.findChild<AppDialogFrame *>()) && frame->isVisible(); }));
            bool sentence = false;
            for (QLabel *label : frame->findChildren<QLabel *>())
                sentence = sentence || label->text() == QStringLiteral("Quindaroz需要使用相机") + c.purposeSentence
                                                             + QStringLiteral("，仅在你主动使用该功能时调用。拒绝授权不会影响其他功能，你仍可手动输入。");
            EXPECT_TRUE(sentence);
            frame->findChild<QPushButton *>(c.answer)->click();
        }
        if (c.pageOpens) {
            AppScanPage *page = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (page = w.window.findChild<AppScanPage *>()) != nullptr; }));
            EXPECT_FALSE(w.window.findChild<AppDialogFrame *>() && c.answer == nullptr);
            // The camera was started (the closing dialog may take the window's activation with it here).
            ASSERT_TRUE(waitUntil([&] { return watched && watched->starts > 0; }));
            page->findChild<QPushButton *>(QStringLiteral("scanBack"))->click();
        }
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->has_value());
        EXPECT_EQ(requests, c.requests);
        if (c.toast.isEmpty())
            EXPECT_FALSE(AppToast::visible().has_value());
        else
            EXPECT_EQ(AppToast::visible()->text, c.toast);
        AppToast::dismiss();
    }
}

// The wheel stands for the pinch: a pinch from zoom 0 starts at 0.05, changes of 0.05 or less are not sent, and
// a steady turn keeps zooming.
TEST_F(ScanFixture, WheelZoomsLikeAPinch)
{
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    settleEvents();
    ASSERT_EQ(scanner->zoom, 0);
    scanner->zoomsSet.clear();
    auto turn = [&] {
        QWheelEvent wheel(QPointF(200, 300), page->mapToGlobal(QPointF(200, 300)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(page.get(), &wheel);
    };
    turn();
    ASSERT_EQ(scanner->zoomsSet.size(), 1);
    EXPECT_NEAR(scanner->zoomsSet.first(), 0.05 * std::pow(1.0015, 120), 1e-9);
    for (int i = 0; i < 3; ++i)
        turn();
    EXPECT_EQ(scanner->zoomsSet.size(), 1);   // each step alone is too small
    turn();
    ASSERT_EQ(scanner->zoomsSet.size(), 2);
    EXPECT_NEAR(scanner->zoomsSet.last(), 0.05 * std::pow(1.0015, 600), 1e-9);
}

// The shutter reads the current frame through a temporary file that never outlives the reading.
TEST_F(ScanFixture, ShutterReadsTheFrameAndAlwaysDeletesItsFile)
{
    struct Case {
        const char *name;
        bool frame;                          // the camera gives a picture
        std::optional<ChannelValue> reply;   // nullopt: no recogniser
        QString result;
        QString toast;
    };
    ChannelValue imeiReply;
    imeiReply.insert(QStringLiteral("text"), QStringLiteral("型号 A2403\nIMEI: 356938035643809\n序列号 F2LXK0QJHG7F"));
    imeiReply.insert(QStringLiteral("lines"), ChannelValue::List{QStringLiteral("型号 A2403"),
                                                                 QStringLiteral("IMEI: 356938035643809"),
                                                                 QStringLiteral("序列号 F2LXK0QJHG7F")});
    ChannelValue nothingReply;
    nothingReply.insert(QStringLiteral("text"), QStringLiteral("型号 A2403"));
    const Case cases[] = {
        {"no frame", false, imeiReply, {}, QStringLiteral("当前画面不可用，请重试")},
        {"an IMEI among other lines", true, imeiReply, QStringLiteral("356938035643809"), {}},
        {"nothing of the kind", true, nothingReply, {}, QStringLiteral("未识别到有效IMEI")},
        {"no recogniser", true, std::nullopt, {}, QStringLiteral("识字失败，请重试")},
    };
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    QByteArray frameBytes;
    QBuffer buffer(&frameBytes);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPG");
    const QStringList filesBefore = app_scan_page_test::ocrFrameFiles();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pending = std::make_unique<app_scan_page_test::FakeScanner>();
        scanner = pending.get();
        scanner->still = c.frame ? frameBytes : QByteArray();
        AppScanPageTimings timings;
        timings.captureSettleMs = 10;
        auto page = open(timings, LocalTextRecognitionValueKind::imeiDigitsOnly);
        auto *shutter = page->findChild<QPushButton *>(QStringLiteral("scanShutter"));
        ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
        EXPECT_EQ(shutter->text(), QStringLiteral("拍照识别IMEI"));

        QString framePath;
        bool frameExisted = false;
        QString captionWhileReading;
        bool enabledWhileReading = true;
        if (c.reply) {
            const ChannelValue reply = *c.reply;
            MethodChannelRegistry::setHandler(LocalTextRecognition::channelName,
                                              [&, reply](QString, ChannelValue args) -> QCoro::Task<ChannelValue> {
                                                  framePath = args.value(QStringLiteral("path")).toString();
                                                  frameExisted = QFile::exists(framePath);
                                                  captionWhileReading = shutter->text();
                                                  enabledWhileReading = shutter->isEnabled();
                                                  co_return reply;
                                              });
        } else {
            MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName);
        }
        AppToast::dismiss();
        QSignalSpy finished(page.get(), &AppScanPage::finished);
        shutter->click();
        if (!c.result.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
            EXPECT_EQ(finished.at(0).at(0).toString(), c.result);
        } else {
            ASSERT_TRUE(waitUntil([&] { return AppToast::visible().has_value(); }));
            EXPECT_EQ(AppToast::visible()->text, c.toast);
            ASSERT_TRUE(waitUntil([&] { return shutter->isEnabled(); }));
            EXPECT_EQ(shutter->text(), QStringLiteral("拍照识别IMEI"));
            EXPECT_TRUE(scanner->running);
            EXPECT_FALSE(page->isCompleted());
        }
        if (c.frame && c.reply) {
            EXPECT_TRUE(frameExisted);
            EXPECT_TRUE(QFileInfo(framePath).fileName().startsWith(QStringLiteral("qnz_ocr_")));
            EXPECT_EQ(captionWhileReading, QStringLiteral("识别中"));
            EXPECT_FALSE(enabledWhileReading);
        }
        ASSERT_TRUE(settleUntilIdle());
        EXPECT_EQ(app_scan_page_test::ocrFrameFiles(), filesBefore);
        AppToast::dismiss();
    }
    MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName);
}

// Captions of plain buttons and labels follow the window's language.
TEST(ScanTexts, CaptionsReadInTheUsersLanguage)
{
    // The page sets its captions on the toolkit's own widgets, each through the literal tables of its scope.
    app_scan_page_test::ScopedWindow w;
    runTask(w.controller.setLanguage(QStringLiteral("en")));
    auto *scanner = new app_scan_page_test::FakeScanner;
    scanner->failingStarts = 1;
    scanner->failCode = QStringLiteral("permissionDenied");
    auto *page = new AppScanPage(scanner, {}, AppScanProfile::standard, LocalTextRecognitionValueKind::any, {}, {},
                                 &w.window);
    presentOverWindow(page, &w.window);
    ASSERT_TRUE(waitUntil([&] { return page->startErrorCode() == QStringLiteral("permissionDenied"); }));
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("scanPlaceholderButton"))->text(), QStringLiteral("Retry"));
    delete page;
}

// The caller's tip comes in Chinese; the page shows it, and its own captions, in the language of every switch
// while it is open.
TEST(ScanTexts, TheTipAndCaptionsFollowALiveSwitch)
{
    app_scan_page_test::ScopedWindow w;
    auto *scanner = new app_scan_page_test::FakeScanner;
    auto *page = new AppScanPage(scanner, QStringLiteral("安卓对准 IMEI，苹果可识别序列号"), AppScanProfile::standard,
                                 LocalTextRecognitionValueKind::imeiPreferredThenSerial, {}, {}, &w.window);
    presentOverWindow(page, &w.window);
    auto *tip = page->findChild<QLabel *>(QStringLiteral("scanTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QStringLiteral("安卓对准 IMEI，苹果可识别序列号"));
    runTask(w.controller.setLanguage(QStringLiteral("en")));
    EXPECT_TRUE(waitUntil([&] { return tip->text() == QStringLiteral("Android: aim at the IMEI; Apple: the serial number works too"); }))
        << tip->text().toStdString();
    runTask(w.controller.setLanguage(QStringLiteral("ug")));
    EXPECT_TRUE(waitUntil([&] { return tip->text() == QStringLiteral("ئاندرويىد IMEI غا توغرىلاڭ، ئالما رەت نومۇرىنى تونۇيالايدۇ"); }))
        << tip->text().toStdString();
    delete page;
}

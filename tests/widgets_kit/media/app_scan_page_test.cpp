#include "core/widgets/app_scan_page.h"
#include "support/async_test.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <qcoro/qcorosignal.h>
#include <gtest/gtest.h>

namespace {

// A camera that starts when told to (or never), and reports what the test feeds it.
class FakeScanner : public AppCameraScanner
{
public:
    bool startHangs = false;
    int starts = 0;
    int stops = 0;
    bool running = false;
    double zoom = 0;

    QCoro::Task<int> permissionState() override { co_return 1; }
    QCoro::Task<bool> requestPermission() override { co_return true; }
    void configure(const AppScannerSettings &) override {}
    QCoro::Task<void> start() override
    {
        ++starts;
        if (startHangs) {
            QTimer never;
            co_await qCoro(&never, &QTimer::timeout);   // resumes never; the page's time limit decides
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
    QCoro::Task<void> setZoomScale(double scale) override { zoom = scale; co_return; }
    QCoro::Task<void> resetZoom() override { zoom = 0; co_return; }
    QCoro::Task<void> setFocusPoint(QPointF) override { co_return; }
    QCoro::Task<QByteArray> captureStill() override { co_return QByteArray(); }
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

struct ScanFixture : ::testing::Test {
    std::unique_ptr<AppScanPage> open(AppScanPageTimings timings = {})
    {
        scanner = new FakeScanner;
        auto page = std::make_unique<AppScanPage>(scanner, QString(), AppScanProfile::standard,
                                                  LocalTextRecognitionValueKind::any, timings);
        page->resize(400, 800);
        page->show();
        return page;
    }
    FakeScanner *scanner = nullptr;
};

} // namespace

TEST_F(ScanFixture, OneQrCodeClosesThePage)
{
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    QSignalSpy finished(page.get(), &AppScanPage::finished);
    Q_EMIT scanner->detected({QSizeF(400, 800), {code(QStringLiteral("ABC123"), true, QRectF(10, 10, 20, 20))}});
    Q_EMIT scanner->detected({QSizeF(400, 800), {code(QStringLiteral("OTHER"), true, QRectF(10, 10, 20, 20))}});
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    pumpEvents(30);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toString().isEmpty());
    EXPECT_TRUE(finished.at(0).at(0).toString().contains(QStringLiteral("ABC123")));
}

TEST_F(ScanFixture, ThreeCodesFreezeWithThreeButtons)
{
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }));
    Q_EMIT scanner->detected({QSizeF(400, 800),
                              {code(QStringLiteral("111111"), false, QRectF(0, 0, 40, 20)),
                               code(QStringLiteral("222222"), false, QRectF(100, 300, 200, 80)),
                               code(QStringLiteral("333333"), false, QRectF(50, 500, 100, 40))}});
    ASSERT_TRUE(waitUntil([&] { return page->isMultiCodeLocked(); }));
    EXPECT_FALSE(scanner->running);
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
    AppScanPageTimings timings;
    timings.startTimeoutMs = 60;
    timings.retryDelayMs = 120;
    auto page = open(timings);
    scanner->startHangs = true;
    ASSERT_TRUE(waitUntil([&] { return page->startErrorCode() == QStringLiteral("scannerStartTimeout"); }));
    EXPECT_EQ(page->startErrorText(), QStringLiteral("相机启动超时，请检查相机权限后重试"));
    auto *text = page->findChild<QLabel *>(QStringLiteral("scanPlaceholderText"));
    EXPECT_EQ(text->text(), QStringLiteral("相机启动超时，请检查相机权限后重试"));
    const int startsAfterTimeout = scanner->starts;
    pumpEvents(60);
    EXPECT_EQ(scanner->starts, startsAfterTimeout);   // not before the retry delay
    scanner->startHangs = false;
    ASSERT_TRUE(waitUntil([&] { return scanner->running; }, 1000));
    EXPECT_TRUE(page->startErrorCode().isEmpty());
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

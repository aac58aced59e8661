// The camera scanner on top of Qt Multimedia (through AppCameraDevice, loaded with its library when a scan first
// starts): the first back-facing camera (else the default one) feeds a video sink; frames are shown by a painting
// view and read by zxing-cpp on a worker thread, at most one frame at a time and no more often than the detection
// time-out allows. A machine without a camera (or without the camera library) answers every start with the
// "unsupported" error; torch, zoom and focus follow what the camera supports and are no-ops otherwise.
#pragma once

#include "core/lists/load_generation.h"
#include "core/widgets/app_camera_scanner.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppCameraDevice;
class QTimer;

// Reads camera frames for codes on a worker thread: one frame at a time, and the next one only when the interval
// has passed since the last one was taken, so that a slow machine skips frames instead of queueing them.
class AppScanFrameDecoder : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    // `clock` is for tests; the decoder otherwise counts on the steady clock.
    explicit AppScanFrameDecoder(QObject *parent = nullptr, Clock clock = {});

    void setIntervalMs(int ms);
    // Whether a frame offered now would be taken.
    bool isDue() const;
    bool isBusy() const { return m_inFlight; }
    // Takes `frame` when due; returns whether it did.
    bool offer(const QImage &frame);
    // Frames taken before this call report nothing (the camera stopped, the run is over).
    void invalidate();

Q_SIGNALS:
    // A taken frame held codes.
    void decoded(const AppScanCapture &capture);

private:
    int m_intervalMs = 250;
    bool m_inFlight = false;
    LoadGeneration m_generation;
    Clock m_clock;
    std::optional<qint64> m_takenAt; // when the last frame was taken, on m_clock
};

class AppQtCameraScanner : public AppCameraScanner
{
    Q_OBJECT
public:
    // A start that the camera answers neither way within this time is given up (the camera is stopped).
    static constexpr int kStartLimitMs = 10000;

    explicit AppQtCameraScanner(QObject *parent = nullptr);
    ~AppQtCameraScanner() override;

    QCoro::Task<int> permissionState() override;
    QCoro::Task<bool> requestPermission() override;

    void configure(const AppScannerSettings &settings) override;
    QCoro::Task<void> start() override;
    QCoro::Task<void> stop() override;

    bool isRunning() const override;
    bool isStarting() const override { return m_starting; }
    QString errorCode() const override { return m_errorCode; }
    QString errorMessage() const override { return m_errorMessage; }
    AppScannerTorchState torchState() const override;
    void toggleTorch() override;
    double zoomScale() const override;
    QCoro::Task<void> setZoomScale(double scale) override;
    QCoro::Task<void> resetZoom() override;
    QCoro::Task<void> setFocusPoint(QPointF point) override;

    QCoro::Task<QByteArray> captureStill() override;
    QCoro::Task<std::optional<AppScanCapture>> analyzeImage(QString path) override;

    QWidget *createView(QWidget *parent) override;

    // The latest frame as an image (null while the camera is not running); converted once per frame.
    QImage currentImage();

private:
    // The device, created (and its library loaded) on first use; nullptr when the library is missing.
    AppCameraDevice *device();
    void handleActiveChanged(bool active);
    void handleDeviceError(const QString &text);
    void handleFrame();
    void handleCameraError(const QString &text);
    void dropFrame();
    void updateViews();

    AppScannerSettings m_settings;
    std::unique_ptr<AppCameraDevice> m_device;
    bool m_deviceMissing = false;
    // While a start waits for the camera: the timer that ends the wait, and where a camera error is written.
    QTimer *m_startGate = nullptr;
    QString *m_startFailure = nullptr;

    bool m_starting = false;
    // Counts starts and stops, so that a start waiting for the camera and a frame being decoded can tell that
    // the run they belong to is over.
    LoadGeneration m_generation;
    QString m_errorCode;
    QString m_errorMessage;

    AppScanFrameDecoder *m_decoder;
    QList<QPointer<QWidget>> m_views;
};

// The camera scanner the scan page drives: permission, start and stop, torch, zoom, focus, still capture and
// the analysis of picture files. AppQtCameraScanner (app_qt_camera_scanner.h) is the real one; tests drive the page
// through a fake.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

class QWidget;

// One code found in a frame; corners are in the frame's pixel coordinates.
struct AppScanCode {
    std::optional<QString> rawValue;
    std::optional<QString> displayValue;
    QByteArray rawBytes;
    bool isQrCode = false;
    QList<QPointF> corners;
};

// One detection: the analysed frame's size and the codes in it.
struct AppScanCapture {
    QSizeF frameSize;
    QList<AppScanCode> codes;
};

// A failed start or operation, named by one of the scanner's error codes ("permissionDenied", "unsupported",
// "controllerInitializing", ...).
class AppScannerException : public std::runtime_error
{
public:
    AppScannerException(QString code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(std::move(code))
    {
    }
    QString code() const { return m_code; }

private:
    QString m_code;
};

enum class AppScannerTorchState { unavailable, off, on };

struct AppScannerSettings {
    int detectionTimeoutMs = 250;
    bool autoZoom = false;
    double initialZoom = 0;
};

class AppCameraScanner : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppCameraScanner() override = default;

    // 0 undetermined, 1 authorized, anything else refused.
    virtual QCoro::Task<int> permissionState() = 0;
    virtual QCoro::Task<bool> requestPermission() = 0;

    virtual void configure(const AppScannerSettings &settings) = 0;
    // Throws AppScannerException on failure.
    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<void> stop() = 0;

    virtual bool isRunning() const = 0;
    virtual bool isStarting() const = 0;
    // The error the scanner keeps in its state ("" when none).
    virtual QString errorCode() const = 0;
    virtual QString errorMessage() const = 0;
    virtual AppScannerTorchState torchState() const = 0;
    virtual void toggleTorch() = 0;
    // 0 (no zoom) .. 1 (the camera's maximum).
    virtual double zoomScale() const = 0;
    virtual QCoro::Task<void> setZoomScale(double scale) = 0;
    virtual QCoro::Task<void> resetZoom() = 0;
    // Normalised 0..1 in the view.
    virtual QCoro::Task<void> setFocusPoint(QPointF point) = 0;
    virtual bool isLandscape() const { return false; }

    // The encoded bytes of the current frame, or empty.
    virtual QCoro::Task<QByteArray> captureStill() = 0;
    // The codes in a picture file; nullopt when the file gives no analysis.
    virtual QCoro::Task<std::optional<AppScanCapture>> analyzeImage(QString path) = 0;

    // The live picture, filling its box; the page lays its own layers over it. The scanner keeps no
    // ownership of the view.
    virtual QWidget *createView(QWidget *parent) = 0;

Q_SIGNALS:
    void stateChanged();
    void detected(const AppScanCapture &capture);
};

// Decodes every barcode and QR code of a picture with zxing-cpp. Safe to run off the UI thread.
AppScanCapture decodeCodesInImage(const QImage &image);

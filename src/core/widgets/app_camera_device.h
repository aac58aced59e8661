// The camera hardware behind AppQtCameraScanner. Qt Multimedia (and the sound and codec libraries behind it)
// lives in libqnz_camera.so, which the scanner loads when a scan first starts; only the plain types of this
// header cross between the two. Every event is delivered on the thread that created the device.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>

class AppCameraDevice
{
public:
    struct Events {
        std::function<void(bool active)> activeChanged;
        std::function<void(const QString &text)> errorOccurred;
        std::function<void()> torchChanged;
        // A new frame arrived; frameImage() converts it.
        std::function<void()> frameArrived;
    };

    virtual ~AppCameraDevice() = default;

    // Takes the first back-facing camera, else the default one; false when the machine has none.
    virtual bool selectDevice() = 0;
    // Whether the selected camera's backend can run it.
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    virtual bool hasTorch() const = 0;
    virtual bool isTorchOn() const = 0;
    virtual void setTorchOn(bool on) = 0;

    virtual double minimumZoom() const = 0;
    virtual double maximumZoom() const = 0;
    virtual double zoom() const = 0;
    virtual void setZoom(double factor) = 0;

    virtual bool supportsFocusPoint() const = 0;
    // A point in fractions of the picture.
    virtual void setFocusPoint(QPointF point) = 0;

    // The latest frame as an image (null when there is none), converted once per frame.
    virtual QImage frameImage() = 0;
    virtual void dropFrame() = 0;
};

namespace app_camera_device {

inline constexpr char libraryName[] = "qnz_camera";
// extern "C" AppCameraDevice *qnz_create_camera_device(AppCameraDevice::Events): a new device the caller owns.
inline constexpr char createSymbol[] = "qnz_create_camera_device";
using CreateFunction = AppCameraDevice *(*)(AppCameraDevice::Events events);

} // namespace app_camera_device

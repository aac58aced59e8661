// The camera through Qt Multimedia, built as a library of its own that the client loads when a scan first starts.
#include "core/widgets/app_camera_device.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

// Takes the first back-facing camera, else the system's default input, else the first in the list.
// The list must not be empty, because the last fallback reads its first element. On a laptop whose
// one webcam reports no position, the loop finds nothing and the default input is used.
QCameraDevice pickDevice(const QList<QCameraDevice> &devices)
{
    for (const QCameraDevice &device : devices) {
        if (device.position() == QCameraDevice::BackFace)
            return device;
    }
    const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
    return preferred.isNull() ? devices.first() : preferred;
}

// Holds nothing but the context until selectDevice() succeeds. Until then the queries answer false
// or 1 and the controls do nothing, so a caller may use them in that state. Camera signals and
// frames run through m_context, which is what lets the destructor cut them off in one step.
class QtCameraDevice final : public AppCameraDevice
{
public:
    explicit QtCameraDevice(Events events) : m_events(std::move(events)) {}

    ~QtCameraDevice() override
    {
        // No event may reach the scanner while it is being torn down.
        m_context.reset();
        if (m_camera)
            m_camera->stop();
    }

    // Must succeed before start() has an effect. It only attaches the camera and leaves starting
    // to the caller. With no video input it returns false and leaves an earlier camera as it was.
    bool selectDevice() override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (devices.isEmpty())
            return false;
        const QCameraDevice device = pickDevice(devices);
        ensureSession();
        // Selecting the same device again keeps the existing camera, whether running or not, and
        // its connections. They are made once per QCamera, so an event is not reported twice.
        if (!m_camera || m_camera->cameraDevice() != device) {
            // The old camera is destroyed before the new one is created, so the two never hold a
            // device at the same time. Its connections go with it.
            m_camera.reset();
            m_camera = std::make_unique<QCamera>(device);
            m_session->setCamera(m_camera.get());
            QObject::connect(m_camera.get(), &QCamera::activeChanged, m_context.get(), [this](bool active) {
                if (m_events.activeChanged)
                    m_events.activeChanged(active);
            });
            QObject::connect(m_camera.get(), &QCamera::errorOccurred, m_context.get(),
                             [this](QCamera::Error, const QString &text) {
                                 if (m_events.errorOccurred)
                                     m_events.errorOccurred(text);
                             });
            QObject::connect(m_camera.get(), &QCamera::torchModeChanged, m_context.get(), [this] {
                if (m_events.torchChanged)
                    m_events.torchChanged();
            });
        }
        return true;
    }

    bool isAvailable() const override { return m_camera && m_camera->isAvailable(); }
    void start() override
    {
        if (m_camera)
            m_camera->start();
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    bool isActive() const override { return m_camera && m_camera->isActive(); }

    bool hasTorch() const override { return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn); }
    bool isTorchOn() const override { return m_camera && m_camera->torchMode() == QCamera::TorchOn; }
    void setTorchOn(bool on) override
    {
        // A camera without a torch ignores the request, so isTorchOn() stays false.
        if (hasTorch())
            m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    }

    double minimumZoom() const override { return m_camera ? m_camera->minimumZoomFactor() : 1; }
    double maximumZoom() const override { return m_camera ? m_camera->maximumZoomFactor() : 1; }
    double zoom() const override { return m_camera ? m_camera->zoomFactor() : 1; }
    void setZoom(double factor) override
    {
        if (m_camera)
            m_camera->setZoomFactor(float(factor));
    }

    bool supportsFocusPoint() const override
    {
        return m_camera && m_camera->supportedFeatures().testFlag(QCamera::Feature::CustomFocusPoint);
    }
    void setFocusPoint(QPointF point) override
    {
        if (supportsFocusPoint())
            m_camera->setCustomFocusPoint(point);
    }

    // Converts lazily: a frame becomes an image when somebody asks, and repeated calls for the
    // same frame return the cached one. Before the first frame and after dropFrame() the image is
    // null.
    QImage frameImage() override
    {
        if (m_imageStale && m_frame) {
            m_image = m_frame->toImage();
            m_imageStale = false;
        }
        return m_image;
    }

    void dropFrame() override
    {
        m_frame.reset();
        m_image = QImage();
        // Clearing the flag along with the frame keeps the next frameImage() at the null image
        // until a new frame arrives.
        m_imageStale = false;
    }

private:
    // Sink and session are created once and survive a change of camera, so a new camera feeds the
    // same sink.
    void ensureSession()
    {
        if (!m_sink) {
            m_sink = std::make_unique<QVideoSink>();
            // Backends may deliver frames on their own thread: the context hands them to this thread.
            QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_context.get(),
                             [this](const QVideoFrame &frame) { takeFrame(frame); });
        }
        if (!m_session) {
            m_session = std::make_unique<QMediaCaptureSession>();
            m_session->setVideoSink(m_sink.get());
        }
    }

    void takeFrame(const QVideoFrame &frame)
    {
        // Delivery can be queued, so a frame may arrive after the camera has stopped. Dropping it
        // here keeps it from bringing back a picture that dropFrame() cleared.
        if (!isActive() || !frame.isValid())
            return;
        if (m_frame)
            *m_frame = frame;
        else
            m_frame = std::make_unique<QVideoFrame>(frame);
        // Set before the event, so that a listener calling frameImage() from within it gets this
        // frame and not the previous one.
        m_imageStale = true;
        if (m_events.frameArrived)
            m_events.frameArrived();
    }

    Events m_events;
    // The receiver of the camera's signals; gone first on destruction, so no event outlives the device.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    // Declared in this order so that the camera goes first, then the session, then the sink it feeds.
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;

    std::unique_ptr<QVideoFrame> m_frame;
    QImage m_image;
    bool m_imageStale = false;
};

} // namespace

// C linkage keeps the symbol name unmangled, so it can be looked up by name in the loaded library.
// The object comes from new and nothing here keeps it, so the caller owns it.
extern "C" Q_DECL_EXPORT AppCameraDevice *qnz_create_camera_device(AppCameraDevice::Events events)
{
    return new QtCameraDevice(std::move(events));
}

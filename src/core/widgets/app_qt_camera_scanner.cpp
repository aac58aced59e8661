#include "core/widgets/app_qt_camera_scanner.h"

#include "core/utils/on_demand_library.h"
#include "core/widgets/app_camera_device.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

Q_LOGGING_CATEGORY(lcCameraScanner, "qnz.widgets.camera")

namespace {

double clampUnit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// The live picture, scaled to cover its box; plain black while the camera gives no frame.
class CameraView : public QWidget
{
public:
    CameraView(AppQtCameraScanner *scanner, QWidget *parent) : QWidget(parent), m_scanner(scanner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!m_scanner)
            return;
        const QImage image = m_scanner->currentImage();
        if (image.isNull() || width() <= 0 || height() <= 0)
            return;
        const QSizeF shown = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
                          image);
    }

private:
    QPointer<AppQtCameraScanner> m_scanner;
};

} // namespace

AppScanFrameDecoder::AppScanFrameDecoder(QObject *parent, Clock clock)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    }))
{
}

void AppScanFrameDecoder::setIntervalMs(int ms)
{
    m_intervalMs = std::max(0, ms);
}

bool AppScanFrameDecoder::isDue() const
{
    return !m_inFlight && (!m_takenAt || m_clock() - *m_takenAt >= m_intervalMs);
}

bool AppScanFrameDecoder::offer(const QImage &frame)
{
    if (!isDue() || frame.isNull())
        return false;
    m_inFlight = true;
    m_takenAt = m_clock();
    const quint64 generation = m_generation.current();
    auto *watcher = new QFutureWatcher<AppScanCapture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        m_inFlight = false;
        if (!m_generation.isCurrent(generation))
            return;
        const AppScanCapture capture = watcher->result();
        if (!capture.codes.isEmpty())
            Q_EMIT decoded(capture);
    });
    watcher->setFuture(QtConcurrent::run(decodeCodesInImage, frame));
    return true;
}

void AppScanFrameDecoder::invalidate()
{
    m_generation.invalidate();
    m_takenAt.reset();
}

AppQtCameraScanner::AppQtCameraScanner(QObject *parent)
    : AppCameraScanner(parent), m_decoder(new AppScanFrameDecoder(this))
{
    m_decoder->setIntervalMs(m_settings.detectionTimeoutMs);
    connect(m_decoder, &AppScanFrameDecoder::decoded, this, [this](const AppScanCapture &capture) {
        if (isRunning())
            Q_EMIT detected(capture);
    });
}

AppQtCameraScanner::~AppQtCameraScanner()
{
    m_generation.invalidate();
    // The device stops the camera and sends no more events once it is gone.
    m_device.reset();
}

AppCameraDevice *AppQtCameraScanner::device()
{
    if (m_device || m_deviceMissing)
        return m_device.get();
    QString error;
    const auto create = reinterpret_cast<app_camera_device::CreateFunction>(on_demand::resolve(
        QLatin1String(app_camera_device::libraryName), app_camera_device::createSymbol, &error));
    if (!create) {
        qCWarning(lcCameraScanner) << "no camera support:" << error;
        m_deviceMissing = true;
        return nullptr;
    }
    AppCameraDevice::Events events;
    events.activeChanged = [this](bool active) { handleActiveChanged(active); };
    events.errorOccurred = [this](const QString &text) { handleDeviceError(text); };
    events.torchChanged = [this] { Q_EMIT stateChanged(); };
    events.frameArrived = [this] { handleFrame(); };
    m_device.reset(create(std::move(events)));
    return m_device.get();
}

void AppQtCameraScanner::handleActiveChanged(bool active)
{
    if (active && m_startGate)
        m_startGate->start(0);
    if (m_starting)
        return;   // the pending start reports it
    if (!active)
        dropFrame();
    Q_EMIT stateChanged();
}

void AppQtCameraScanner::handleDeviceError(const QString &text)
{
    if (m_startGate) {
        *m_startFailure = text.trimmed().isEmpty() ? QStringLiteral("camera error") : text;
        m_startGate->start(0);
    }
    if (!m_starting)
        handleCameraError(text);
}

QCoro::Task<int> AppQtCameraScanner::permissionState()
{
    // Desktop systems grant the camera to every application (a refusal by the system shows up as a camera
    // error when starting), so there is nothing to ask here.
    co_return 1;
}

QCoro::Task<bool> AppQtCameraScanner::requestPermission()
{
    co_return true;
}

void AppQtCameraScanner::configure(const AppScannerSettings &settings)
{
    m_settings = settings;
    m_settings.detectionTimeoutMs = std::max(0, settings.detectionTimeoutMs);
    m_decoder->setIntervalMs(m_settings.detectionTimeoutMs);
    // Qt's camera has no automatic zoom; the initial zoom is applied by the page once a run starts.
}

QCoro::Task<void> AppQtCameraScanner::start()
{
    if (m_starting)
        throw AppScannerException(QStringLiteral("controllerInitializing"), QStringLiteral("the camera is starting"));
    if (isRunning())
        co_return;
    m_errorCode.clear();
    m_errorMessage.clear();

    AppCameraDevice *camera = device();
    if (!camera || !camera->selectDevice())
        throw AppScannerException(QStringLiteral("unsupported"), QStringLiteral("no camera device"));
    if (!camera->isAvailable())
        throw AppScannerException(QStringLiteral("unsupported"), QStringLiteral("the camera backend is not available"));

    const quint64 generation = m_generation.next();
    m_starting = true;
    Q_EMIT stateChanged();

    // Waits for the first of: the camera running, a camera error, stop() (through the generation), the limit.
    QPointer<AppQtCameraScanner> self(this);
    QTimer gate;
    gate.setSingleShot(true);
    QString failure;
    m_startGate = &gate;
    m_startFailure = &failure;
    connect(this, &AppCameraScanner::stateChanged, &gate, [this, &gate, generation] {
        if (!m_generation.isCurrent(generation))
            gate.start(0);
    });
    gate.start(kStartLimitMs);
    camera->start();
    if (!camera->isActive() && failure.isEmpty() && m_generation.isCurrent(generation))
        co_await qCoro(&gate, &QTimer::timeout);

    if (!self)
        throw AppScannerException(QStringLiteral("controllerDisposed"), QStringLiteral("the camera scanner was closed"));
    m_startGate = nullptr;
    m_startFailure = nullptr;
    if (!m_generation.isCurrent(generation))
        co_return;   // stopped meanwhile: not a failure, the camera simply is not running
    m_starting = false;
    if (!failure.isEmpty() || !camera->isActive()) {
        m_generation.invalidate();
        camera->stop();
        dropFrame();
        Q_EMIT stateChanged();
        if (!failure.isEmpty())
            throw AppScannerException(QStringLiteral("cameraError"), failure);
        throw AppScannerException(QStringLiteral("scannerStartTimeout"), QStringLiteral("the camera did not start"));
    }
    camera->setTorchOn(false);
    Q_EMIT stateChanged();
}

QCoro::Task<void> AppQtCameraScanner::stop()
{
    m_generation.invalidate();
    m_starting = false;
    if (m_device)
        m_device->stop();
    dropFrame();
    Q_EMIT stateChanged();
    co_return;
}

bool AppQtCameraScanner::isRunning() const
{
    return m_device && m_device->isActive();
}

void AppQtCameraScanner::handleCameraError(const QString &text)
{
    qCWarning(lcCameraScanner) << "camera error:" << text;
    m_errorCode = QStringLiteral("cameraError");
    m_errorMessage = text.trimmed().isEmpty() ? QStringLiteral("camera error") : text;
    m_generation.invalidate();
    if (m_device)
        m_device->stop();
    dropFrame();
    Q_EMIT stateChanged();
}

AppScannerTorchState AppQtCameraScanner::torchState() const
{
    if (!m_device || !m_device->hasTorch())
        return AppScannerTorchState::unavailable;
    return m_device->isTorchOn() ? AppScannerTorchState::on : AppScannerTorchState::off;
}

void AppQtCameraScanner::toggleTorch()
{
    if (m_device && m_device->hasTorch())
        m_device->setTorchOn(!m_device->isTorchOn());
}

double AppQtCameraScanner::zoomScale() const
{
    if (!m_device)
        return 0;
    const double low = m_device->minimumZoom();
    const double high = m_device->maximumZoom();
    if (!(high > low))
        return 0;
    return clampUnit((m_device->zoom() - low) / (high - low));
}

QCoro::Task<void> AppQtCameraScanner::setZoomScale(double scale)
{
    if (m_device) {
        const double low = m_device->minimumZoom();
        const double high = m_device->maximumZoom();
        if (high > low)
            m_device->setZoom(low + clampUnit(scale) * (high - low));
    }
    co_return;
}

QCoro::Task<void> AppQtCameraScanner::resetZoom()
{
    if (m_device && m_device->maximumZoom() > m_device->minimumZoom())
        m_device->setZoom(m_device->minimumZoom());
    co_return;
}

QCoro::Task<void> AppQtCameraScanner::setFocusPoint(QPointF point)
{
    if (m_device && m_device->supportsFocusPoint())
        m_device->setFocusPoint(QPointF(clampUnit(point.x()), clampUnit(point.y())));
    co_return;
}

void AppQtCameraScanner::handleFrame()
{
    if (!isRunning())
        return;
    updateViews();
    if (m_decoder->isDue())
        m_decoder->offer(currentImage());
}

QImage AppQtCameraScanner::currentImage()
{
    return m_device ? m_device->frameImage() : QImage();
}

void AppQtCameraScanner::dropFrame()
{
    // Whatever is still being read belongs to a run that is over.
    m_decoder->invalidate();
    if (m_device)
        m_device->dropFrame();
    updateViews();
}

void AppQtCameraScanner::updateViews()
{
    m_views.removeIf([](const QPointer<QWidget> &view) { return view.isNull(); });
    for (const QPointer<QWidget> &view : std::as_const(m_views))
        view->update();
}

QCoro::Task<QByteArray> AppQtCameraScanner::captureStill()
{
    const QImage image = currentImage();
    if (image.isNull())
        co_return QByteArray();
    QFuture<QByteArray> encoding = QtConcurrent::run([image] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPG", 92))
            return QByteArray();
        return bytes;
    });
    co_return co_await encoding;
}

QCoro::Task<std::optional<AppScanCapture>> AppQtCameraScanner::analyzeImage(QString path)
{
    QFuture<std::optional<AppScanCapture>> analysis =
        QtConcurrent::run([path]() -> std::optional<AppScanCapture> {
            QImageReader reader(path);
            reader.setAutoTransform(true);   // photos keep their orientation in metadata
            const QImage image = reader.read();
            if (image.isNull())
                return std::nullopt;
            return decodeCodesInImage(image);
        });
    co_return co_await analysis;
}

QWidget *AppQtCameraScanner::createView(QWidget *parent)
{
    auto *view = new CameraView(this, parent);
    m_views.append(view);
    return view;
}

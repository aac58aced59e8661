// The camera scan page: the live picture under a sweeping scan line; one detected code ends the page with its
// normalised text, several codes freeze the picture and offer a green button on each, the shutter reads text
// from the current frame and the gallery button reads a picture file. The camera is reached only through
// AppCameraScanner, so that the page's rules run the same against the real camera and a test fake.
#pragma once

#include "core/recognition/local_text_recognition.h"
#include "core/widgets/app_camera_scanner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QVariantAnimation;

enum class AppScanProfile {
    standard,
    inventorySearch,
};

// Timers of the page, shortened by tests.
struct AppScanPageTimings {
    int startTimeoutMs = 8000;
    int retryDelayMs = 900;
    int zoomResetMs = 1800;
    int captureSettleMs = 160;
    // What the next try after a failed start waits on; empty: the page's own timer of retryDelayMs. Otherwise it is
    // called with the delay and the try, and carries the try out when that delay has passed by its clock (a test
    // fires it when it chooses, so the delay is checked without waiting). A try the page has dropped since (it
    // started again, completed or went) does nothing, and a try is carried out once at most.
    std::function<void(int delayMs, std::function<void()> retry)> retryClock;
};

struct AppScanCandidate {
    QString text;
    bool isQrCode = false;
    QRectF rect;
    QPointF center;
    double areaRatio = 0;
};

class AppScanPage : public QWidget
{
    Q_OBJECT
public:
    // Picks one picture file for the gallery button; "" when the user cancels.
    using ImagePicker = std::function<QCoro::Task<QString>(QWidget *page)>;

    // The page takes ownership of `scanner`; without one it drives the real camera (AppQtCameraScanner). `tip` is
    // given in Chinese: the page shows it in the language of the moment.
    AppScanPage(AppCameraScanner *scanner, QString tip = {}, AppScanProfile profile = AppScanProfile::standard,
                LocalTextRecognitionValueKind ocrValueKind = LocalTextRecognitionValueKind::any,
                AppScanPageTimings timings = {}, ImagePicker picker = {}, QWidget *parent = nullptr);
    ~AppScanPage() override;

    static double scanLineFactor(LocalTextRecognitionValueKind kind);
    static QString shutterCaption(LocalTextRecognitionValueKind kind);
    static QString ocrFailedMessage(LocalTextRecognitionValueKind kind);
    static QString startErrorMessage(const QString &code, const QString &text);
    static double nextNaturalZoomStep(double current, double widthRatio);

    // The candidates of a detection, largest first, for a camera view of `viewSize`.
    static QList<AppScanCandidate> extractCandidates(const AppScanCapture &capture, const QSizeF &viewSize,
                                                     bool landscape = false);
    static QString decodeBarcodeBytes(const QByteArray &bytes);

    // State, for the navigator's diagnostics and the page's tests.
    bool isCompleted() const { return m_completed; }
    bool isMultiCodeLocked() const { return m_multiCodeLocked; }
    QList<AppScanCandidate> activeCandidates() const { return m_candidates; }
    QString startErrorCode() const { return m_startErrorCode; }
    QString startErrorText() const { return m_startErrorMessage; }
    bool isStartingScanner() const { return m_isStartingScanner; }

    // Starts the camera (the page does it by itself when first shown).
    void startScanner();
    void resumeFromLockedMultipleChoice();

Q_SIGNALS:
    // The page is done: the scanned text, or a null value when the user left. Emitted once.
    // (The navigator pops the page with this value.)
    void finished(const QVariant &result);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The next try after a failed start, when the retry delay ends.
    void retryStart();
    // Schedules that try (on the timings' retry clock, or the page's timer); dropping it makes a scheduled one do
    // nothing.
    void scheduleRetry();
    void dropPendingRetry();
    QCoro::Task<void> safeStartScanner();
    QCoro::Task<void> configureRunningScanner();
    void handleScannerStateChanged();
    void scheduleScannerRetry(const QString &code);
    void setScannerStartError(const QString &code, const QString &text);
    void clearScannerStartError();
    QCoro::Task<void> handleScanCapture(AppScanCapture capture);
    QCoro::Task<bool> applySmartZoomHint(AppScanCandidate candidate);
    void scheduleZoomReset();
    QCoro::Task<void> lockMultipleCandidates(QList<AppScanCandidate> candidates);
    void clearActiveScanCandidates();
    void completeDetectedCode(const QString &text, bool isQrCode);
    void completeScan(const QString &text);
    QCoro::Task<void> finishScanResult(QString result);
    void finishWith(const QVariant &result);
    QCoro::Task<void> captureCurrentFrameForText();
    QCoro::Task<void> pickFromGallery();
    QCoro::Task<void> recognizeTextFromPath(QString path);
    QCoro::Task<void> safeRestartScanner();
    QString normalizeResultForValueKind(const QString &text) const;
    void handleTapFocus(const QPointF &position);
    // A pinch: its start reads the camera's zoom, each update scales it by the pinch's total scale.
    void handleScaleStart();
    void handleScaleUpdate(double scale);
    void handleApplicationState(Qt::ApplicationState state);
    void paintOverlay(QPainter &painter);
    void rebuild();
    void layoutChrome();

    AppCameraScanner *m_scanner;
    QString m_tip;
    AppScanProfile m_profile;
    LocalTextRecognitionValueKind m_ocrValueKind;
    AppScanPageTimings m_timings;
    ImagePicker m_picker;

    bool m_completed = false;
    bool m_finished = false;
    bool m_isPickingFromGallery = false;
    bool m_isCapturingText = false;
    bool m_isStartingScanner = false;
    QString m_startErrorCode;
    QString m_startErrorMessage;
    bool m_runningScannerConfigured = false;
    QTimer m_retryTimer;
    // Counts the tries scheduled on a retry clock and those dropped: a clock's try runs only while it is the last.
    quint64 m_retryGeneration = 0;
    QTimer m_zoomResetTimer;
    QList<AppScanCandidate> m_candidates;
    std::optional<QDateTime> m_lastSmartZoomAt;
    QString m_lastSmartZoomText;
    bool m_multiCodeLocked = false;
    bool m_isLockingMultiCode = false;
    QImage m_frozenFrame;
    double m_pinchBaseZoom = 1;
    double m_lastAppliedZoom = 1;
    std::optional<QPointF> m_focusBoxPosition;
    bool m_focusBoxVisible = false;
    bool m_startedOnce = false;
    // The mouse wheel and the trackpad stand for the pinch: wheel turns close together make one gesture.
    QElapsedTimer m_wheelGestureClock;
    double m_wheelGestureScale = 1;
    double m_nativeGestureScale = 1;

    QWidget *m_cameraView = nullptr;
    // The darkening, the scan line and the focus box, painted over the camera view.
    QWidget *m_overlay = nullptr;
    QWidget *m_candidateLayer = nullptr;
    QLabel *m_multiCaption = nullptr;
    QLabel *m_tipLabel = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_placeholderTitle = nullptr;
    QLabel *m_placeholderText = nullptr;
    QPushButton *m_placeholderButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_torchButton = nullptr;
    QPushButton *m_shutterButton = nullptr;
    QPushButton *m_galleryButton = nullptr;
    QVariantAnimation *m_lineAnimation = nullptr;
    QVariantAnimation *m_focusBoxAnimation = nullptr;
};

// True when the camera may be used: at once when it is already allowed, else the answer of the system's request
// (a failure of either counts as no).
QCoro::Task<bool> ensureAppScanCameraPermission(AppCameraScanner &scanner);

// Opens the page over `parent`'s window and completes with the text it closes with, or nullopt. The page takes
// `scanner` over; without one it drives the real camera.
QCoro::Task<std::optional<QString>> showAppScanPage(QWidget *parent, LocalTextRecognitionValueKind ocrValueKind,
                                                    AppScanProfile profile, QString tip,
                                                    AppCameraScanner *scanner = nullptr);

// Asks for the camera permission (with the purpose dialog when needed), opens the page over `parent`'s window and
// completes with the scanned text, or nullopt. Without `scanner` the real camera is used.
QCoro::Task<std::optional<QString>> openAppScanPage(QWidget *parent, QString purposeLabel, QString tip = {},
                                                    AppScanProfile profile = AppScanProfile::standard,
                                                    LocalTextRecognitionValueKind ocrValueKind =
                                                        LocalTextRecognitionValueKind::any,
                                                    AppCameraScanner *scanner = nullptr);

/*
 * Runs a full-window scan page that turns what the camera sees, or a picture from the gallery,
 * into one cleaned string and reports it once through finished; a null result means the user left.
 * openAppScanPage settles the camera permission and showAppScanPage then builds the page and
 * awaits that signal. Detections pass through extractCandidates: a single code completes,
 * sometimes after a zoom step, while two or more freeze the picture until one is tapped. Still
 * frames and gallery pictures can also go through text recognition. The work runs in detached
 * coroutines guarded by shared flags, so code that touches the page after a co_await first checks
 * a QPointer, and rebuild() derives the controls from those flags.
 */
#include "core/widgets/app_scan_page.h"
#include "core/scope/app_scope_binding.h"

#include "core/scope/app_scope.h"
#include "core/widgets/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/product/search_matcher.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_qt_camera_scanner.h"
#include "core/share/file_dialogs.h"
#include "core/widgets/page_finished.h"

#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcScanPage, "qnz.widgets.scan")

namespace {
// Height in pixels of the strip at the bottom that holds torch, shutter and gallery; layoutChrome
// measures the buttons and the placeholder from it.
constexpr double kControlPanelHeight = 126;
// A tap within this many pixels of the bottom edge sets no focus. It exceeds the control panel by
// 30, so a near miss above the buttons does not refocus the camera either.
constexpr double kFocusExclusion = 156;
// Wheel turns further apart than this start a new zoom gesture.
constexpr qint64 kWheelGestureGapMs = 500;

// Timers are awaited as timers: awaiting QTimer::timeout as a signal binds its private-signal tag to a null
// reference (undefined behaviour the sanitizer build reports).
QCoro::Task<void> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Runs a scanner call and swallows its failure: focusing, zooming and stopping are best effort.
QCoro::Task<void> ignoreFailure(QCoro::Task<void> task)
{
    // Only exceptions derived from std::exception are swallowed and logged; anything else still
    // reaches the awaiting coroutine.
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCInfo(lcScanPage) << "camera call failed:" << error.what();
    }
}

// A layer that lets every touch through and paints what its owner draws.
class PaintedLayer : public QWidget
{
public:
    PaintedLayer(std::function<void(QPainter &)> paint, QWidget *parent) : QWidget(parent), m_paint(std::move(paint))
    {
        // The overlay covers the whole page above the camera view. Without this attribute it would
        // take the presses that mousePressEvent uses for focusing and the clicks on the
        // placeholder's button below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The callback paints in the page's own coordinates, which works because layoutChrome
        // gives this layer the page's full rectangle.
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

// The shutter: a 74 px white disc in a 124 px wide touch area, its caption under the disc; while busy a small
// spinner turns in the disc.
class ShutterButton : public QPushButton
{
public:
    explicit ShutterButton(QWidget *parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("scanShutter"));
        setFixedSize(124, 100);
        setCursor(Qt::PointingHandCursor);
        // One turn takes 900 ms and the loop count of -1 repeats it until setBusy(false) stops it.
        m_spin.setStartValue(0);
        m_spin.setEndValue(360);
        m_spin.setDuration(900);
        m_spin.setLoopCount(-1);
        connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setBusy(bool busy)
    {
        // rebuild() passes the current flag on every refresh, so an unchanged value leaves before
        // touching the animation or asking for a repaint.
        if (busy == m_busy)
            return;
        m_busy = busy;
        if (busy)
            m_spin.start();
        else
            m_spin.stop();
        update();
    }
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 124 px wide button the disc starts at x = (124 - 74) / 2 = 25 and sits at the
        // top, which leaves the lower 26 px for the caption.
        const QRectF disc((width() - 74) / 2.0, 0, 74, 74);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 4));
        painter.setBrush(Qt::NoBrush);
        // The 4 px pen straddles its path, so an inset of 2 puts the ring's outer edge exactly on
        // the 74 px circle.
        painter.drawEllipse(disc.adjusted(2, 2, -2, -2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? QColor(230, 230, 230) : QColor(Qt::white));
        // An inset of 8 gives a 58 px disc, with a 4 px gap between it and the inner edge of the
        // ring.
        painter.drawEllipse(disc.adjusted(8, 8, -8, -8));
        if (m_busy) {
            const QRectF spinner(disc.center() - QPointF(11, 11), QSizeF(22, 22));
            painter.setPen(QPen(QColor(34, 197, 94), 2.4, Qt::SolidLine, Qt::RoundCap));
            // QPainter counts angles in sixteenths of a degree, counter-clockwise when positive.
            // The minus sign therefore makes the spinner turn clockwise: a value of 90 gives a
            // start of -1440. The span of 270 degrees leaves a quarter open, without which no
            // turning would be visible.
            painter.drawArc(spinner, -m_spin.currentValue().toInt() * 16, 270 * 16);
        }
        painter.setPen(Qt::white);
        QFont captionFont = font();
        captionFont.setPixelSize(12);
        painter.setFont(captionFont);
        painter.drawText(QRectF(0, 78, width(), height() - 78), Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QVariantAnimation m_spin;
    bool m_busy = false;
};

// A disabled control fades to `dimmed` opacity, an enabled one back to full, in 140 ms.
void setEnabledFaded(QWidget *widget, bool enabled, double dimmed)
{
    // The opacity effect is created on the first call, starting at the value that fits the
    // control's present state, and is reused afterwards. The widget owns it.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(widget->isEnabled() ? 1.0 : dimmed);
        widget->setGraphicsEffect(effect);
    }
    // rebuild() calls this again and again with the same value; without this return each refresh
    // would start another animation.
    if (widget->isEnabled() == enabled)
        return;
    widget->setEnabled(enabled);
    // No start value is set, so the fade begins at whatever opacity the control has at that
    // moment. The animation belongs to the effect and deletes itself when it ends.
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(140);
    fade->setEndValue(enabled ? 1.0 : dimmed);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QPushButton *makeRoundButton(const QString &icon, const char *name, int size, QWidget *parent)
{
    // The icon takes half the button's size, and the corner radius of size / 2 turns the square
    // into a circle: a size of 56 gives a 28 px icon and a radius of 28.
    auto *button = new QPushButton(appIcon(icon, Qt::white), QString(), parent);
    button->setIconSize(QSize(size / 2, size / 2));
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,46); border: none;"
                                         " border-radius: %1px; } QPushButton:disabled { color: rgba(255,255,255,115); }")
                              .arg(size / 2));
    return button;
}
}

// ---- rules ----------------------------------------------------------------------------------------------------

double AppScanPage::scanLineFactor(LocalTextRecognitionValueKind kind)
{
    // The result is a fraction of the page height. It serves as the y of the camera's focus point
    // and is handed to the text candidate choice, so both look at the same band: on a page 800 px
    // high, 0.44 means y = 352 and 0.62 means y = 496.
    switch (kind) {
    case LocalTextRecognitionValueKind::serialNumberOnly:
    case LocalTextRecognitionValueKind::imeiPreferredThenSerial:
        return 0.44;
    default:
        return 0.62;
    }
}

QString AppScanPage::shutterCaption(LocalTextRecognitionValueKind kind)
{
    // The default covers both the plain IMEI kind and the kind that accepts anything. The Chinese
    // text is a lookup source: rebuild() passes it through AppScope::literal before showing it.
    switch (kind) {
    case LocalTextRecognitionValueKind::serialNumberOnly:
        return QStringLiteral("拍照识别序列号");
    case LocalTextRecognitionValueKind::imeiPreferredThenSerial:
        return QStringLiteral("拍照识别IMEI/序列号");
    default:
        return QStringLiteral("拍照识别IMEI");
    }
}

QString AppScanPage::ocrFailedMessage(LocalTextRecognitionValueKind kind)
{
    // There is no default label, so a compiler that checks switches can point out a newly added
    // kind. The empty return below serves a value outside these cases.
    switch (kind) {
    case LocalTextRecognitionValueKind::any:
        return QStringLiteral("未识别到有效IMEI或串号");
    case LocalTextRecognitionValueKind::imeiDigitsOnly:
        return QStringLiteral("未识别到有效IMEI");
    case LocalTextRecognitionValueKind::serialNumberOnly:
        return QStringLiteral("未识别到有效序列号");
    case LocalTextRecognitionValueKind::imeiPreferredThenSerial:
        return QStringLiteral("未识别到有效IMEI或序列号");
    }
    return {};
}

QString AppScanPage::startErrorMessage(const QString &code, const QString &text)
{
    // Codes are compared exactly. scannerStartTimeout is set by safeStartScanner itself, not by
    // the camera; codes without a message here, such as scannerStartFailed or unknown, fall
    // through to the last line, which works from the raw error text.
    if (code == QLatin1String("permissionDenied"))
        return QStringLiteral("未获得相机权限，请在系统设置中允许访问相机");
    if (code == QLatin1String("unsupported"))
        return QStringLiteral("当前设备不支持扫码，可使用相册识别");
    if (code == QLatin1String("controllerAlreadyInitialized") || code == QLatin1String("controllerInitializing"))
        return QStringLiteral("相机正在启动，请稍后重试");
    if (code == QLatin1String("controllerDisposed") || code == QLatin1String("controllerUninitialized")
        || code == QLatin1String("controllerNotAttached"))
        return QStringLiteral("相机组件尚未准备好，请返回后重新进入");
    if (code == QLatin1String("scannerStartTimeout"))
        return QStringLiteral("相机启动超时，请检查相机权限后重试");
    return userFacingErrorMessage(text, QStringLiteral("相机启动失败，请重试"));
}

double AppScanPage::nextNaturalZoomStep(double current, double widthRatio)
{
    // The narrower the code appears in the view, the more zoom is wanted: a width ratio of 0.10
    // asks for 0.18, 0.16 asks for 0.15 and 0.30 asks for 0.12. The branches below limit how far
    // one step may go from the current zoom.
    const double wanted = widthRatio < 0.14 ? 0.18 : widthRatio < 0.2 ? 0.15 : 0.12;
    // Where a lower bound passes the upper one the upper bound wins: the camera never zooms past it.
    auto clampTo = [](double value, double low, double high) { return std::min(std::max(value, low), high); };
    // The first step stays between 0.12 and 0.15. From zoom 0 with a ratio of 0.10 the wanted 0.18
    // is cut to 0.15, so the picture does not jump.
    if (current < 0.12)
        return clampTo(wanted, 0.12, 0.15);
    // The second step rises by at least 0.03 and ends at 0.2 at most: from 0.15 with 0.18 wanted,
    // the result is 0.18.
    if (current < 0.22 && current < wanted)
        return clampTo(wanted, current + 0.03, 0.2);
    // Once the wanted zoom is reached, each further call adds at least 0.02 up to 0.25: 0.18 gives
    // 0.20, and 0.24 gives 0.25 because the lower bound of 0.26 passes the upper one. At 0.25 the
    // result stays there, and applySmartZoomHint then stops zooming.
    return clampTo(wanted, current + 0.02, 0.25);
}

QString AppScanPage::decodeBarcodeBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // In stateless mode a sequence cut off at the end of the bytes counts as an error instead of
    // waiting for more input, so truncated UTF-8 also takes the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a deferred conversion. Storing it as a QString runs it here, which the
    // hasError() test on the next line depends on.
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError() && !decoded.trimmed().isEmpty())
        return decoded.trimmed();
    // Latin-1 gives every byte a character, so this cannot fail: the single byte 0xE9 is invalid
    // as UTF-8 and becomes "é". Bytes that hold only white space also come here and end up empty.
    return QString::fromLatin1(bytes).trimmed();
}

QList<AppScanCandidate> AppScanPage::extractCandidates(const AppScanCapture &capture, const QSizeF &viewSize,
                                                       bool landscape)
{
    QList<AppScanCandidate> candidates;
    for (const AppScanCode &code : capture.codes) {
        // The sources are tried in order, raw value, display value, then raw bytes, and each later
        // one is used only if the earlier ones are blank after trimming.
        QString text = code.rawValue.value_or(QString()).trimmed();
        if (text.isEmpty())
            text = code.displayValue.value_or(QString()).trimmed();
        if (text.isEmpty())
            text = decodeBarcodeBytes(code.rawBytes);
        // Scanned codes are outside input: only the cleaned text goes on.
        text = code.isQrCode ? SearchMatcher::normalizeQrScannedResult(text) : SearchMatcher::normalizeScannedResult(text);
        // A code whose text is cleaned away entirely is dropped, so the candidates in the result
        // never carry an empty text.
        if (text.isEmpty())
            continue;

        QRectF rect;
        // Corners are measured in the camera frame. In landscape its sides are swapped first, so
        // that a 1080 x 1920 frame is scaled as 1920 x 1080.
        QSizeF frame = capture.frameSize;
        if (landscape)
            frame.transpose();
        if (viewSize.width() > 0 && viewSize.height() > 0 && frame.width() > 0 && frame.height() > 0
            && !code.corners.isEmpty()) {
            // This builds the upright box around the corners in page coordinates, scaling each
            // axis on its own. With a 400 x 800 view and a 1000 x 2000 frame, the corner (500,
            // 500) becomes (200, 200). The first corner replaces the huge start values, and the
            // test above guarantees that there is at least one.
            double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
            for (const QPointF &corner : code.corners) {
                const double x = corner.x() * viewSize.width() / frame.width();
                const double y = corner.y() * viewSize.height() / frame.height();
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        // The box counts as empty when corners or sizes are unknown and when the code has no width
        // or height. Writing the comparisons negated makes a NaN coordinate count as empty too.
        const bool empty = !(rect.left() < rect.right()) || !(rect.top() < rect.bottom());
        AppScanCandidate candidate;
        candidate.text = text;
        candidate.isQrCode = code.isQrCode;
        candidate.rect = rect;
        // A code without a usable box is placed in the middle of the view, so its choice button
        // still has a position.
        candidate.center = empty ? QPointF(viewSize.width() / 2, viewSize.height() / 2) : rect.center();
        // The share of the view that the code covers. The value 0 for an empty box or view avoids
        // a division by zero and sorts such codes last.
        candidate.areaRatio = (viewSize.width() <= 0 || viewSize.height() <= 0 || empty)
                                  ? 0
                                  : rect.width() * rect.height() / (viewSize.width() * viewSize.height());
        // Two sightings of one text count as a single candidate, so the same label printed twice
        // does not ask the user to choose. The larger sighting is kept, and on a tie the later
        // one.
        auto same = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const AppScanCandidate &kept) { return kept.text == text; });
        if (same == candidates.end())
            candidates.append(candidate);
        else if (candidate.areaRatio >= same->areaRatio)
            *same = candidate;
    }
    // The largest code comes first, which is the one pickFromGallery takes. The stable sort leaves
    // codes of equal size in the order they were found.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const AppScanCandidate &a, const AppScanCandidate &b) { return a.areaRatio > b.areaRatio; });
    return candidates;
}

// ---- the page -------------------------------------------------------------------------------------------------

AppScanPage::AppScanPage(AppCameraScanner *scanner, QString tip, AppScanProfile profile,
                         LocalTextRecognitionValueKind ocrValueKind, AppScanPageTimings timings, ImagePicker picker,
                         QWidget *parent)
    : QWidget(parent)
    , m_scanner(scanner ? scanner : new AppQtCameraScanner)
    , m_tip(std::move(tip))
    , m_profile(profile)
    , m_ocrValueKind(ocrValueKind)
    , m_timings(std::move(timings))
    , m_picker(std::move(picker))
{
    // The page owns the scanner from here on and deletes it as its child, so a caller must give up
    // its own ownership before passing one in.
    m_scanner->setParent(this);
    // The page needs keyboard focus for Escape to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // This promises Qt that every pixel gets painted; paintEvent keeps the promise by filling the
    // whole page with black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const bool inventory = m_profile == AppScanProfile::inventorySearch;
    // For the inventory profile the last value equals the start zoom that configureRunningScanner
    // applies once the camera runs.
    m_scanner->configure({inventory ? 120 : 250, inventory, inventory ? 0.1 : 0.0});

    m_cameraView = m_scanner->createView(this);

    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &AppScanPage::retryStart);
    m_zoomResetTimer.setSingleShot(true);
    // Forgetting the last text and time lets the next small code raise the zoom at once, without
    // the pauses in applySmartZoomHint. Setting the zoom fields to 0 suits the standard profile,
    // the only one in which this timer gets started.
    connect(&m_zoomResetTimer, &QTimer::timeout, this, [this] {
        m_lastSmartZoomText.clear();
        m_lastSmartZoomAt.reset();
        m_pinchBaseZoom = 0;
        m_lastAppliedZoom = 0;
        startDetached(ignoreFailure(m_scanner->resetZoom()), QStringLiteral("scan page: zoom reset"));
    });
    connect(m_scanner, &AppCameraScanner::stateChanged, this, &AppScanPage::handleScannerStateChanged);
    // handleScanCapture takes the capture by value, because the coroutine can go on after the
    // signal's reference has expired.
    connect(m_scanner, &AppCameraScanner::detected, this, [this](const AppScanCapture &capture) {
        startDetached(handleScanCapture(capture), QStringLiteral("scan page: detection"));
    });

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppScanPage::handleApplicationState);

    m_overlay = new PaintedLayer([this](QPainter &painter) { paintOverlay(painter); }, this);
    m_overlay->setObjectName(QStringLiteral("scanOverlay"));
    // 1600 ms forwards, then 1600 ms backwards.
    m_lineAnimation = new QVariantAnimation(this);
    m_lineAnimation->setStartValue(0.0);
    m_lineAnimation->setKeyValueAt(0.5, 1.0);
    m_lineAnimation->setEndValue(0.0);
    m_lineAnimation->setDuration(3200);
    m_lineAnimation->setLoopCount(-1);
    connect(m_lineAnimation, &QVariantAnimation::valueChanged, m_overlay, [this] { m_overlay->update(); });
    m_focusBoxAnimation = new QVariantAnimation(this);
    m_focusBoxAnimation->setStartValue(0.0);
    m_focusBoxAnimation->setEndValue(1.0);
    m_focusBoxAnimation->setDuration(600);
    connect(m_focusBoxAnimation, &QVariantAnimation::valueChanged, m_overlay, [this] { m_overlay->update(); });
    // Once the box has faded out, paintOverlay skips it until the next tap sets the flag again.
    connect(m_focusBoxAnimation, &QVariantAnimation::finished, this, [this] {
        m_focusBoxVisible = false;
        m_overlay->update();
    });

    // This layer handles no mouse events itself. A press beside its buttons is ignored here and
    // moves up to the page's mousePressEvent, which resumes scanning.
    m_candidateLayer = new QWidget(this);
    m_candidateLayer->setObjectName(QStringLiteral("scanCandidateLayer"));
    m_candidateLayer->hide();
    m_multiCaption = new QLabel(this);
    m_multiCaption->setObjectName(QStringLiteral("scanMultiCaption"));
    m_multiCaption->setAlignment(Qt::AlignCenter);
    m_multiCaption->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    m_multiCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_multiCaption->hide();

    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("scanTip"));
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    m_tipLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Visibility is settled once, because the tip does not change after construction; only its
    // language is refreshed in rebuild().
    m_tipLabel->setVisible(!m_tip.trimmed().isEmpty());

    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("scanPlaceholder"));
    auto *placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setAlignment(Qt::AlignCenter);
    m_placeholderTitle = new QLabel(m_placeholder);
    m_placeholderTitle->setObjectName(QStringLiteral("scanPlaceholderTitle"));
    m_placeholderText = new QLabel(m_placeholder);
    m_placeholderText->setObjectName(QStringLiteral("scanPlaceholderText"));
    m_placeholderText->setWordWrap(true);
    for (QLabel *label : {m_placeholderTitle, m_placeholderText}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
        placeholderLayout->addWidget(label);
    }
    // The recorded message takes at most four lines.
    QFont messageFont = m_placeholderText->font();
    // The 15 px repeat the size from the style sheet above, because the line height is measured on
    // this copy of the font. Changing one without the other would alter how many lines fit.
    messageFont.setPixelSize(15);
    m_placeholderText->setMaximumHeight(QFontMetrics(messageFont).lineSpacing() * 4);
    m_placeholderButton = new QPushButton(m_placeholder);
    m_placeholderButton->setObjectName(QStringLiteral("scanPlaceholderButton"));
    placeholderLayout->addWidget(m_placeholderButton, 0, Qt::AlignHCenter);
    // One button has two roles: it closes the page when the camera reports an error of its own and
    // otherwise tries the start again. The test is the same as the first one in rebuild(), which
    // writes the caption, so label and action agree.
    connect(m_placeholderButton, &QPushButton::clicked, this, [this] {
        if (!m_scanner->errorCode().isEmpty())
            finishWith(QVariant());
        else
            startScanner();
    });

    m_backButton = makeRoundButton(QStringLiteral("arrow_back"), "scanBack", 38, this);
    connect(m_backButton, &QPushButton::clicked, this, [this] { finishWith(QVariant()); });
    m_torchButton = makeRoundButton(QStringLiteral("torch_off"), "scanTorch", 56, this);
    connect(m_torchButton, &QPushButton::clicked, this, [this] { m_scanner->toggleTorch(); });
    // rebuild() casts this pointer to ShutterButton without a check, so nothing else may be stored
    // here.
    m_shutterButton = new ShutterButton(this);
    connect(m_shutterButton, &QPushButton::clicked, this,
            [this] { startDetached(captureCurrentFrameForText(), QStringLiteral("scan page: capture")); });
    m_galleryButton = makeRoundButton(QStringLiteral("gallery"), "scanGallery", 56, this);
    connect(m_galleryButton, &QPushButton::clicked, this,
            [this] { startDetached(pickFromGallery(), QStringLiteral("scan page: gallery")); });

    // rebuild() uses the child widgets created above, so it runs only when they all exist.
    rebuild();
    // The captions and the caller's tip (in Chinese) read in the language of the moment, again after a switch.
    new AppScopeBinding(this, [this] { rebuild(); });
}

AppScanPage::~AppScanPage()
{
    // A retry or zoom reset that came due during destruction would work on a page that is being
    // taken apart.
    dropPendingRetry();
    m_zoomResetTimer.stop();
    // The scanner is a child and is deleted only after this body has run. Disconnecting keeps its
    // last signals from calling into a page whose members are gone.
    m_scanner->disconnect(this);
    // A page destroyed before it finished still emits a null result, so whoever waits for the
    // signal is not left waiting.
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(QVariant());
    }
}

void AppScanPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the camera. From then on handleApplicationState, which does
    // nothing before this flag is set, restarts it when the application becomes active again.
    if (!m_startedOnce) {
        m_startedOnce = true;
        m_lineAnimation->start();
        startScanner();
    }
}

void AppScanPage::retryStart()
{
    if (m_completed)
        return;
    // A start this page gave up on may still be under way in the camera, and a start is never begun beside it:
    // look again after the same delay instead of letting the retries end here.
    if (m_scanner->isStarting() && !m_scanner->isRunning()) {
        scheduleRetry();
        return;
    }
    // With the camera already running this returns at once and schedules nothing, which ends the
    // chain of retries.
    startScanner();
}

void AppScanPage::scheduleRetry()
{
    // Without a retryClock the ordinary timer does the waiting, and starting it again replaces a
    // retry already pending.
    if (!m_timings.retryClock) {
        m_retryTimer.start(m_timings.retryDelayMs);
        return;
    }
    // A callback given to the clock cannot be taken back, so it carries a number instead. If it
    // was scheduled as 5 and dropPendingRetry has since moved the counter to 6, it does nothing
    // when it fires. The QPointer covers a page deleted in the meantime.
    const quint64 scheduled = ++m_retryGeneration;
    m_timings.retryClock(m_timings.retryDelayMs, [page = QPointer<AppScanPage>(this), scheduled] {
        if (!page || page->m_retryGeneration != scheduled)
            return;
        // The number is used up before retrying, so a clock that calls the same callback twice
        // causes one retry only.
        ++page->m_retryGeneration;
        page->retryStart();
    });
}

void AppScanPage::dropPendingRetry()
{
    // Both ways of waiting are ended: the timer is stopped, and the raised counter makes
    // outstanding clock callbacks stale.
    m_retryTimer.stop();
    ++m_retryGeneration;
}

void AppScanPage::startScanner()
{
    startDetached(safeStartScanner(), QStringLiteral("scan page: start"));
}

QCoro::Task<void> AppScanPage::safeStartScanner()
{
    // One start at a time: this returns when the page has completed, when this page's own start is
    // still in progress, or when the camera is running or starting for another reason.
    if (m_completed || m_isStartingScanner || m_scanner->isRunning() || m_scanner->isStarting())
        co_return;
    QPointer<AppScanPage> self(this);
    // This attempt takes the place of a waiting retry, which would otherwise come due beside it.
    dropPendingRetry();
    clearScannerStartError();
    // Set before the first co_await, so that a second call arriving while this one is suspended
    // returns at the guard above.
    m_isStartingScanner = true;

    // The start races a time limit: whichever comes first opens the gate.
    struct Outcome {
        bool done = false;
        QString code;
        QString text;
    };
    // Shared ownership is needed because the camera start is not cancelled by a timeout: it may
    // finish long after this coroutine has gone and still write its outcome.
    auto outcome = std::make_shared<Outcome>();
    QTimer gate;
    gate.setSingleShot(true);
    gate.start(m_timings.startTimeoutMs);
    // The timer lives in this coroutine's frame, while the detached start may outlast it; the
    // guarded pointer tells that start whether the timer still exists.
    QPointer<QTimer> gateGuard(&gate);
    QPointer<AppCameraScanner> scanner(m_scanner);
    // Everything is passed as parameters, which are copied into the coroutine's frame. Captures
    // would belong to the temporary lambda object, which is destroyed at the end of this statement
    // while the coroutine may still be suspended.
    startDetached([](QPointer<AppCameraScanner> scanner, std::shared_ptr<Outcome> outcome,
                     QPointer<QTimer> gate) -> QCoro::Task<void> {
        QString code;
        QString text;
        try {
            if (scanner)
                co_await scanner->start();
        } catch (const AppScannerException &error) {
            // An empty code means success further down, so an exception without a code must be
            // given one.
            code = error.code().isEmpty() ? QStringLiteral("unknown") : error.code();
            text = QString::fromStdString(error.what());
        } catch (const std::exception &error) {
            code = QStringLiteral("scannerStartFailed");
            text = QString::fromStdString(error.what());
        }
        // The outcome is filled in before the gate is triggered, so the waiting side finds it
        // complete when it wakes.
        outcome->done = true;
        outcome->code = code;
        outcome->text = text;
        if (gate)
            gate->start(0);
    }(scanner, outcome, gateGuard), QStringLiteral("scan page: camera start"));
    // If the camera start ended without suspending, the outcome is already there and waiting is
    // skipped. Otherwise the gate opens after startTimeoutMs, or on the next pass of the event
    // loop once the start restarts it with 0.
    if (!outcome->done)
        co_await gate;
    if (!self)
        co_return;

    QString failureCode;
    QString failureText;
    // An outcome that is still open here means the time limit won. The camera may go on starting,
    // which is why retryStart looks at isStarting() before it begins another attempt.
    if (!outcome->done) {
        failureCode = QStringLiteral("scannerStartTimeout");
        failureText = QStringLiteral("scanner start timed out");
    } else if (!outcome->code.isEmpty()) {
        failureCode = outcome->code;
        failureText = outcome->text;
    } else {
        co_await configureRunningScanner();
        if (!self)
            co_return;
    }

    if (failureCode.isEmpty()) {
        // The camera is live again, so a frozen picture or a choice left from before is removed;
        // the frozen picture would otherwise keep the camera view hidden.
        if (m_multiCodeLocked || m_isLockingMultiCode || !m_frozenFrame.isNull())
            clearActiveScanCandidates();
        // A start can return without throwing while the scanner still carries an error, so that is
        // asked for separately.
        if (!m_scanner->errorCode().isEmpty())
            setScannerStartError(m_scanner->errorCode(), m_scanner->errorMessage());
        else
            clearScannerStartError();
    } else {
        setScannerStartError(failureCode, failureText);
        scheduleScannerRetry(failureCode);
    }
    // Cleared only now, so that no second start can slip in while the zoom and focus above are
    // being awaited.
    m_isStartingScanner = false;
    rebuild();
}

QCoro::Task<void> AppScanPage::configureRunningScanner()
{
    QPointer<AppScanPage> self(this);
    const double initialZoom = m_profile == AppScanProfile::inventorySearch ? 0.1 : 0.0;
    // The inventory profile begins slightly zoomed in at 0.1, while the standard one returns to
    // the camera's unzoomed state.
    QCoro::Task<void> zoom = initialZoom > 0 ? m_scanner->setZoomScale(initialZoom) : m_scanner->resetZoom();
    co_await ignoreFailure(std::move(zoom));
    if (!self)
        co_return;
    // The camera may have stopped while the zoom was awaited, so this is asked again before
    // focusing.
    if (m_scanner->isRunning()) {
        const QPointF focusPoint(0.5, scanLineFactor(m_ocrValueKind));
        QCoro::Task<void> focus = m_scanner->setFocusPoint(focusPoint);
        co_await ignoreFailure(std::move(focus));
        if (!self)
            co_return;
    }
    // Later pinch gestures start from these values, so they must agree with the zoom just
    // requested.
    m_pinchBaseZoom = initialZoom;
    m_lastAppliedZoom = initialZoom;
}

void AppScanPage::handleScannerStateChanged()
{
    // State changes can arrive many times in one run. The flag limits this handler to one
    // configuration per run, so a later signal does not undo the user's zoom or focus.
    if (m_scanner->isRunning() && !m_runningScannerConfigured) {
        m_runningScannerConfigured = true;
        startDetached(configureRunningScanner(), QStringLiteral("scan page: configure"));
    } else if (!m_scanner->isRunning() && !m_scanner->isStarting()) {
        // Reset only when the camera is neither running nor starting, so that the next run is
        // configured afresh.
        m_runningScannerConfigured = false;
    }
    rebuild();
}

void AppScanPage::scheduleScannerRetry(const QString &code)
{
    // Trying again does not bring a permission back. The message sends the user to the system
    // settings, and returning to the application starts the camera again through
    // handleApplicationState.
    if (code == QLatin1String("permissionDenied"))
        return;
    scheduleRetry();
}

void AppScanPage::setScannerStartError(const QString &code, const QString &text)
{
    // rebuild() takes an empty code for "no error", so a blank one is replaced to make the
    // placeholder appear.
    m_startErrorCode = code.trimmed().isEmpty() ? QStringLiteral("unknown") : code;
    m_startErrorMessage = startErrorMessage(m_startErrorCode, text);
    rebuild();
}

void AppScanPage::clearScannerStartError()
{
    if (m_startErrorCode.isEmpty() && m_startErrorMessage.isEmpty())
        return;
    m_startErrorCode.clear();
    m_startErrorMessage.clear();
    rebuild();
}

// ---- detections -----------------------------------------------------------------------------------------------

QCoro::Task<void> AppScanPage::handleScanCapture(AppScanCapture capture)
{
    // Captures are dropped once a result is settled, while a gallery pick or text capture is in
    // progress, and while the user is choosing among codes.
    if (m_completed || m_isPickingFromGallery || m_isCapturingText || m_multiCodeLocked)
        co_return;
    // The camera view fills the page, so the page's size serves as the view size for placing the
    // codes.
    const QList<AppScanCandidate> candidates = extractCandidates(capture, QSizeF(size()), m_scanner->isLandscape());
    if (candidates.isEmpty())
        co_return;
    // Candidates are distinct by text, so this means at least two different codes, and the user
    // has to decide.
    if (candidates.size() >= 2) {
        co_await lockMultipleCandidates(candidates);
        co_return;
    }
    const AppScanCandidate candidate = candidates.first();
    // This can also run while a lock is still being prepared. A single code can then complete the
    // scan, and lockMultipleCandidates gives up when it sees m_completed.
    clearActiveScanCandidates();
    if (candidate.isQrCode) {
        completeDetectedCode(candidate.text, true);
        co_return;
    }
    // Only linear codes in the standard profile may be held back for a closer look; QR codes and
    // the inventory profile complete at once.
    if (m_profile == AppScanProfile::standard) {
        QPointer<AppScanPage> self(this);
        // True means the zoom was just changed and this reading is dropped in favour of a later
        // one. The page pointer is tested first, because the result says nothing useful about a
        // deleted page.
        const bool waiting = co_await applySmartZoomHint(candidate);
        if (!self || waiting)
            co_return;
    }
    completeDetectedCode(candidate.text, false);
}

QCoro::Task<bool> AppScanPage::applySmartZoomHint(AppScanCandidate candidate)
{
    const QSizeF view(size());
    // Without a box there is nothing to measure, and false tells the caller to accept the code as
    // it is.
    if (view.width() <= 0 || view.height() <= 0 || candidate.rect.isEmpty())
        co_return false;
    const double widthRatio = candidate.rect.width() / view.width();
    // The code is large enough to accept. On a 400 x 800 view this takes a width of at least 136
    // px and an area of at least 8960 square px, such as 136 x 66.
    if (widthRatio >= 0.34 && candidate.areaRatio >= 0.028) {
        scheduleZoomReset();
        co_return false;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // False accepts the code, so a sighting within 450 ms after a zoom step completes the scan
    // instead of zooming once more.
    if (m_lastSmartZoomAt && m_lastSmartZoomAt->msecsTo(now) < 450)
        co_return false;
    // For the same text the pause is longer, so one code causes at most one zoom step in 2200 ms,
    // while a different one may cause the next after 450 ms.
    if (candidate.text == m_lastSmartZoomText && m_lastSmartZoomAt && m_lastSmartZoomAt->msecsTo(now) < 2200)
        co_return false;
    const double target = nextNaturalZoomStep(m_scanner->zoomScale(), widthRatio);
    // The camera is already at the target or within 0.01 of it, so a request would change nothing
    // worth waiting for.
    if (m_scanner->zoomScale() >= target - 0.01)
        co_return false;
    // Noted before the first co_await, so that a detection arriving while the camera adjusts
    // already sees this step.
    m_lastSmartZoomAt = now;
    m_lastSmartZoomText = candidate.text;
    QPointer<AppScanPage> self(this);
    try {
        // Focus moves to the code before zooming in on it. The clamp is needed because a box may
        // reach beyond the view, while the camera takes fractions from 0 to 1.
        co_await m_scanner->setFocusPoint(QPointF(std::clamp(candidate.center.x() / view.width(), 0.0, 1.0),
                                                  std::clamp(candidate.center.y() / view.height(), 0.0, 1.0)));
        if (!self)
            co_return false;
        co_await m_scanner->setZoomScale(target);
    } catch (const std::exception &) {
        // When the camera refuses, the code is accepted without the closer look rather than held
        // back.
        co_return false;
    }
    if (!self)
        co_return true;
    m_pinchBaseZoom = target;
    m_lastAppliedZoom = target;
    scheduleZoomReset();
    co_return true;
}

void AppScanPage::scheduleZoomReset()
{
    // Starting the timer again pushes the reset back, so the zoom returns only after zoomResetMs
    // without a further step.
    m_zoomResetTimer.start(m_timings.zoomResetMs);
}

QCoro::Task<void> AppScanPage::lockMultipleCandidates(QList<AppScanCandidate> candidates)
{
    if (m_multiCodeLocked || m_isLockingMultiCode || m_completed)
        co_return;
    QPointer<AppScanPage> self(this);
    // Set before the first co_await, so that further captures with several codes do not begin a
    // second lock.
    m_isLockingMultiCode = true;
    rebuild();
    QByteArray still;
    try {
        // The still is taken while the camera is running; stop() follows only afterwards. If
        // taking it fails, the bytes stay empty and the choice is offered without a frozen
        // picture.
        still = co_await m_scanner->captureStill();
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    // A camera-size picture is decoded off the UI thread.
    QImage frozen;
    if (!still.isEmpty()) {
        QFuture<QImage> decoding = QtConcurrent::run([still] { return QImage::fromData(still); });
        frozen = co_await decoding;
        if (!self)
            co_return;
    }
    // Another path may have finished the page during the awaits. The same test follows the stop
    // below, so a completed page never falls back into the choice state.
    if (m_completed) {
        m_isLockingMultiCode = false;
        co_return;
    }
    QCoro::Task<void> stop = m_scanner->stop();
    co_await ignoreFailure(std::move(stop));
    if (!self)
        co_return;
    if (m_completed) {
        m_isLockingMultiCode = false;
        co_return;
    }
    // The candidates, the flags and the picture change together without a co_await between them,
    // so rebuild() never shows buttons for a half-made lock.
    m_candidates = candidates;
    m_multiCodeLocked = true;
    m_isLockingMultiCode = false;
    m_frozenFrame = frozen;
    rebuild();
}

void AppScanPage::clearActiveScanCandidates()
{
    // handleScanCapture comes through here for each single code, so the usual case with nothing to
    // clear avoids a full rebuild.
    if (m_candidates.isEmpty() && !m_multiCodeLocked && !m_isLockingMultiCode && m_frozenFrame.isNull())
        return;
    m_candidates.clear();
    m_multiCodeLocked = false;
    m_isLockingMultiCode = false;
    m_frozenFrame = QImage();
    rebuild();
}

void AppScanPage::resumeFromLockedMultipleChoice()
{
    if (!m_multiCodeLocked && !m_isLockingMultiCode)
        return;
    clearActiveScanCandidates();
    // Without this the pauses in applySmartZoomHint would still count from a zoom made before the
    // choice.
    m_lastSmartZoomText.clear();
    m_lastSmartZoomAt.reset();
    // The lock stopped the camera, so resuming has to start it again.
    startScanner();
}

void AppScanPage::completeDetectedCode(const QString &text, bool isQrCode)
{
    // Text that is cleaned to nothing is ignored by finishScanResult, and the page stays open.
    startDetached(finishScanResult(isQrCode ? SearchMatcher::normalizeQrScannedResult(text)
                                            : SearchMatcher::normalizeScannedResult(text)),
                  QStringLiteral("scan page: finish"));
}

void AppScanPage::completeScan(const QString &text)
{
    // Recognised text is first narrowed to the kind of value the page was opened for; if nothing
    // fits, the empty string leaves the page open.
    startDetached(finishScanResult(normalizeResultForValueKind(text)), QStringLiteral("scan page: finish"));
}

QCoro::Task<void> AppScanPage::finishScanResult(QString result)
{
    if (m_completed || result.isEmpty())
        co_return;
    // Set before the camera is awaited, so that detections, taps and retries arriving in the
    // meantime find the page settled. m_finished follows only when the signal is really sent.
    m_completed = true;
    m_candidates.clear();
    m_multiCodeLocked = false;
    m_isLockingMultiCode = false;
    m_frozenFrame = QImage();
    m_zoomResetTimer.stop();
    dropPendingRetry();
    QPointer<AppScanPage> self(this);
    // The camera is stopped before the result goes out, and a failure to stop does not hold the
    // result back.
    QCoro::Task<void> stop = m_scanner->stop();
    co_await ignoreFailure(std::move(stop));
    if (self)
        finishWith(result);
}

void AppScanPage::finishWith(const QVariant &result)
{
    // Back, Escape, the close button and a scan result can all lead here; the first one wins, and
    // finished is emitted once.
    if (m_finished)
        return;
    // Both flags are set before the signal, because a slot may call back into the page or have it
    // deleted.
    m_finished = true;
    m_completed = true;
    dropPendingRetry();
    m_zoomResetTimer.stop();
    Q_EMIT finished(result);
}

// ---- text capture and gallery ---------------------------------------------------------------------------------

QString AppScanPage::normalizeResultForValueKind(const QString &text) const
{
    // Wraps plain text in the form the candidate search expects: one entry per non-blank line, so
    // "A1", an empty line and "B2" give two lines.
    auto resultFromText = [](const QString &raw) {
        QString cleaned = raw;
        // trimmed() does not treat the byte order mark as white space, so it is removed
        // separately.
        cleaned.remove(QChar(0xFEFF));
        cleaned = cleaned.trimmed();
        QList<LocalTextRecognitionLine> lines;
        for (const QString &piece : cleaned.split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
            if (!piece.trimmed().isEmpty())
                lines.append(LocalTextRecognitionLine(piece.trimmed()));
        }
        return LocalTextRecognitionResult(cleaned, lines);
    };
    switch (m_ocrValueKind) {
    case LocalTextRecognitionValueKind::any:
        return SearchMatcher::normalizeScannedResult(text);
    case LocalTextRecognitionValueKind::imeiDigitsOnly: {
        // The raw text is searched first and its cleaned form only when that yields nothing, since
        // cleaning can change the text the search relies on.
        const QString imei = LocalTextRecognition::extractBestImei(text);
        if (!imei.isEmpty())
            return imei;
        const QString normalized = SearchMatcher::normalizeScannedResult(text);
        return normalized.isEmpty() ? QString() : LocalTextRecognition::extractBestImei(normalized);
    }
    case LocalTextRecognitionValueKind::serialNumberOnly:
    case LocalTextRecognitionValueKind::imeiPreferredThenSerial: {
        // The same two attempts as for the IMEI, raw and then cleaned, but through the line-based
        // search, which also knows serial numbers.
        const QString best = LocalTextRecognition::bestCandidate(resultFromText(text), m_ocrValueKind);
        if (!best.isEmpty())
            return best;
        const QString normalized = SearchMatcher::normalizeScannedResult(text);
        return normalized.isEmpty() ? QString()
                                    : LocalTextRecognition::bestCandidate(resultFromText(normalized), m_ocrValueKind);
    }
    }
    return {};
}

QCoro::Task<void> AppScanPage::safeRestartScanner()
{
    // With the camera still running safeStartScanner returns at once, so the failure paths may
    // call this without knowing whether the camera was stopped.
    if (!m_completed)
        co_await safeStartScanner();
}

QCoro::Task<void> AppScanPage::recognizeTextFromPath(QString path)
{
    QPointer<AppScanPage> self(this);
    const LocalTextRecognitionResult result = co_await LocalTextRecognition::recognizeText(path);
    if (!self)
        co_return;
    // The scan line height goes along, so the choice can consider the band on which the camera was
    // focused.
    const QString text = LocalTextRecognition::bestCandidate(result, m_ocrValueKind, scanLineFactor(m_ocrValueKind), 0.14);
    if (!text.isEmpty()) {
        completeScan(SearchMatcher::normalizeScannedResult(text));
        co_return;
    }
    // Nothing usable was found: the user is told so in words that fit the wanted kind, and
    // scanning continues.
    AppToast::show(this, AppScope::literal(this, ocrFailedMessage(m_ocrValueKind)));
    co_await safeRestartScanner();
}

QCoro::Task<void> AppScanPage::captureCurrentFrameForText()
{
    // Text capture does not run beside a gallery pick, a pending or active choice, or another
    // capture, nor after a result.
    if (m_isCapturingText || m_isPickingFromGallery || m_completed || m_multiCodeLocked || m_isLockingMultiCode)
        co_return;
    QPointer<AppScanPage> self(this);
    m_isCapturingText = true;
    rebuild();
    QString framePath;
    // A co_await is not allowed inside a catch block, so the handler only notes the failure and
    // the restart happens below it.
    bool failed = false;
    try {
        // Focus goes to the middle of the band where the text is expected, and the pause after it
        // gives the lens time before the still is taken.
        QCoro::Task<void> focus = m_scanner->setFocusPoint(QPointF(0.5, scanLineFactor(m_ocrValueKind)));
        co_await ignoreFailure(std::move(focus));
        if (!self)
            co_return;
        co_await sleepMs(m_timings.captureSettleMs);
        if (!self)
            co_return;
        const QByteArray bytes = co_await m_scanner->captureStill();
        if (!self)
            co_return;
        if (bytes.isEmpty()) {
            AppToast::show(this, AppScope::literal(this, QStringLiteral("当前画面不可用，请重试")));
            co_await safeRestartScanner();
        } else {
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
            // The time in microseconds keeps the names of successive captures apart.
            framePath = QDir(QDir::tempPath()).filePath(QStringLiteral("qnz_ocr_%1.jpg").arg(qint64(micros)));
            QSaveFile file(framePath);
            // QSaveFile puts the file under its final name only on commit(), so the recogniser
            // never opens a half-written picture. A failure in any of the three steps goes to the
            // handler below.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw std::runtime_error("cannot write the frame file");
            // Awaited to the end, because the file is deleted right afterwards.
            co_await recognizeTextFromPath(framePath);
        }
    } catch (const std::exception &error) {
        qCInfo(lcScanPage) << "frame recognition failed:" << error.what();
        failed = true;
    }
    // The temporary picture is removed before the page is checked, so it also disappears when the
    // page was closed during recognition or recognition failed.
    if (!framePath.isEmpty())
        QFile::remove(framePath);
    if (!self)
        co_return;
    if (failed) {
        AppToast::show(this, AppScope::literal(this, QStringLiteral("识字失败，请重试")));
        co_await safeRestartScanner();
        if (!self)
            co_return;
    }
    // The flag is held until the restart above is done; until then detections are ignored and the
    // shutter shows that it is busy.
    m_isCapturingText = false;
    rebuild();
}

QCoro::Task<void> AppScanPage::pickFromGallery()
{
    if (m_isPickingFromGallery || m_isCapturingText || m_completed)
        co_return;
    QPointer<AppScanPage> self(this);
    m_isPickingFromGallery = true;
    rebuild();
    // As in the text capture, the failure is noted in the handler and dealt with after it, where
    // co_await is allowed.
    bool failed = false;
    try {
        // The camera is not needed while a picture is being chosen; the paths that end without a
        // result start it again.
        QCoro::Task<void> stop = m_scanner->stop();
        co_await ignoreFailure(std::move(stop));
        if (!self)
            co_return;
        QString path;
        // A picker passed to the constructor replaces the file dialog completely.
        if (m_picker) {
            path = co_await m_picker(this);
        } else {
            FileOpenOptions options;
            options.filterLabel = QStringLiteral("Images");
            options.extensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("gif")};
            // The local shared pointer keeps the dialogs object alive while the coroutine is
            // suspended in the call below.
            const std::shared_ptr<FileDialogs> dialogs = FileDialogs::shared();
            const QStringList chosen = co_await dialogs->chooseFilesToOpen(this, options);
            // For a cancelled dialog the list is empty, and value(0) then returns an empty string
            // instead of failing.
            path = chosen.value(0);
        }
        if (!self)
            co_return;
        if (path.isEmpty()) {
            co_await safeRestartScanner();
        } else {
            const std::optional<AppScanCapture> capture = co_await m_scanner->analyzeImage(path);
            if (!self)
                co_return;
            // A picture from the gallery is not turned with the camera, hence no landscape swap.
            // The boxes serve only to put the largest code first.
            const QList<AppScanCandidate> candidates =
                capture ? extractCandidates(*capture, QSizeF(size()), false) : QList<AppScanCandidate>();
            // If the picture holds several codes, the largest is taken without asking. Only a
            // picture without a usable code goes on to text recognition.
            if (!candidates.isEmpty() && !candidates.first().text.isEmpty())
                completeDetectedCode(candidates.first().text, candidates.first().isQrCode);
            else
                co_await recognizeTextFromPath(path);
        }
    } catch (const std::exception &error) {
        qCInfo(lcScanPage) << "gallery recognition failed:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        AppToast::show(this, AppScope::literal(this, QStringLiteral("从相册识别失败")));
        co_await safeRestartScanner();
        if (!self)
            co_return;
    }
    m_isPickingFromGallery = false;
    rebuild();
}

// ---- screen ---------------------------------------------------------------------------------------------------

void AppScanPage::rebuild()
{
    // Everything below is derived from the flags and the scanner's state, so this can be called
    // after any change and any number of times. The texts are looked up on each pass, which lets a
    // language switch take effect.
    const auto lit = [this](const QString &chinese) { return AppScope::literal(this, chinese); };
    const bool busy = m_isCapturingText || m_isPickingFromGallery;
    const bool locked = m_multiCodeLocked || m_isLockingMultiCode;
    // Shutter and gallery rest during a capture, a pick and a choice among codes, while the torch
    // further down depends only on the first two.
    setEnabledFaded(m_shutterButton, !busy && !locked, 0.55);
    setEnabledFaded(m_galleryButton, !busy && !locked, 0.45);
    m_shutterButton->setText(lit(m_isCapturingText ? QStringLiteral("识别中") : shutterCaption(m_ocrValueKind)));
    static_cast<ShutterButton *>(m_shutterButton)->setBusy(m_isCapturingText);
    m_torchButton->setVisible(m_scanner->torchState() != AppScannerTorchState::unavailable);
    m_torchButton->setIcon(appIcon(m_scanner->torchState() == AppScannerTorchState::on ? QStringLiteral("torch_on")
                                                                                       : QStringLiteral("torch_off"),
                                   Qt::white));
    setEnabledFaded(m_torchButton, !busy, 0.45);
    m_tipLabel->setText(lit(m_tip.trimmed()));
    m_multiCaption->setText(lit(QStringLiteral("发现多个条码，已暂停识别，请轻触绿色按钮选择")));

    // The camera's own error view takes precedence over the start-error placeholder.
    const QString scannerError = m_scanner->errorCode();
    if (!scannerError.isEmpty()) {
        m_placeholderTitle->setText(QString());
        m_placeholderText->setText(lit(scannerError == QLatin1String("permissionDenied")
                                           ? QStringLiteral("请开启相机权限后再使用")
                                           : QStringLiteral("相机暂时不可用")));
        m_placeholderButton->setText(lit(QStringLiteral("关闭")));
        m_placeholder->show();
    } else if (!m_scanner->isRunning() && !m_startErrorCode.isEmpty()) {
        // Shown only while the camera is not running. A start that timed out but came through
        // later may leave its error code behind, and that must not cover a live picture.
        m_placeholderTitle->setText(lit(QStringLiteral("相机启动失败")));
        m_placeholderText->setText(lit(m_startErrorMessage));
        m_placeholderButton->setText(lit(QStringLiteral("重试")));
        m_placeholder->show();
    } else {
        m_placeholder->hide();
    }

    // One green button per candidate, the largest first so that later ones lie above it.
    qDeleteAll(m_candidateLayer->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly));
    m_candidateLayer->setVisible(!m_candidates.isEmpty());
    m_multiCaption->setVisible(!m_candidates.isEmpty());
    for (const AppScanCandidate &candidate : std::as_const(m_candidates)) {
        auto *button =
            new QPushButton(appIcon(QStringLiteral("arrow_forward"), Qt::white), QString(), m_candidateLayer);
        button->setIconSize(QSize(28, 28));
        button->setObjectName(QStringLiteral("scanCandidateButton"));
        button->setFixedSize(64, 64);
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #22C55E; border: 3px solid white;"
                                             " border-radius: 32px; font-size: 24px; }"));
        // The 64 px button is centred on the code but kept at least 16 px from the left and 80 px
        // from the top, clear of the back button: a centre of (30, 50) gives the position (16,
        // 80).
        button->move(int(std::max(candidate.center.x() - 32, 16.0)), int(std::max(candidate.center.y() - 32, 80.0)));
        button->setProperty("candidateText", candidate.text);
        // The handler gets its own copies, because m_candidates may be cleared while the button
        // still exists.
        const QString text = candidate.text;
        const bool qr = candidate.isQrCode;
        connect(button, &QPushButton::clicked, this, [this, text, qr] { completeDetectedCode(text, qr); });
        // Children added to a parent that is already visible stay hidden until they are shown
        // explicitly.
        button->show();
    }
    layoutChrome();
    update();
}

void AppScanPage::layoutChrome()
{
    const QRect all = rect();
    if (m_cameraView) {
        m_cameraView->setGeometry(all);
        // The camera view is hidden while a frozen picture exists; the page itself paints that
        // picture and would otherwise be covered.
        m_cameraView->setVisible(m_frozenFrame.isNull());
        m_cameraView->lower();
    }
    // The placeholder leaves the top 60 px and the control panel free, so the back button stays
    // usable while an error is shown.
    m_placeholder->setGeometry(all.adjusted(0, 60, 0, -int(kControlPanelHeight)));
    m_candidateLayer->setGeometry(all);
    // The caption is 24 px high and ends 164 px above the bottom edge: on a page 800 px high it
    // starts at 612.
    m_multiCaption->setGeometry(0, height() - 164 - 24, width(), 24);
    m_tipLabel->setGeometry(0, 60, width(), 24);
    m_backButton->move(12, 12);
    const int panelTop = height() - int(kControlPanelHeight);
    // The three controls are centred at one sixth, one half and five sixths of the width; 28 is
    // half of the 56 px button and 35 centres it in the 126 px panel. At a width of 390 the torch
    // starts at x = 37 and the gallery at 297.
    m_torchButton->move(width() / 6 - 28, panelTop + 35);
    m_shutterButton->move(width() / 2 - m_shutterButton->width() / 2,
                          panelTop + (int(kControlPanelHeight) - m_shutterButton->height()) / 2);
    m_galleryButton->move(5 * width() / 6 - 28, panelTop + 35);
    // Each raise() puts its widget above those raised earlier, so the order from here on is the
    // stacking order: placeholder, overlay, tip, candidates, caption and finally the buttons.
    m_placeholder->raise();
    m_overlay->setGeometry(all);
    m_overlay->raise();
    m_tipLabel->raise();
    m_candidateLayer->raise();
    m_multiCaption->raise();
    for (QWidget *w : {static_cast<QWidget *>(m_backButton), static_cast<QWidget *>(m_torchButton),
                       static_cast<QWidget *>(m_shutterButton), static_cast<QWidget *>(m_galleryButton)})
        w->raise();
}

void AppScanPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChrome();
}

void AppScanPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frozenFrame.isNull()) {
        // The frozen picture covers the page without distortion and loses what sticks out,
        // centred: a 1000 x 1000 still on a 400 x 800 page is drawn at 800 x 800, starting at x =
        // -200.
        const QSizeF shown = QSizeF(m_frozenFrame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
                          m_frozenFrame);
    }
}

void AppScanPage::mousePressEvent(QMouseEvent *event)
{
    if (!m_candidates.isEmpty()) {
        // A tap beside the green buttons resumes scanning.
        resumeFromLockedMultipleChoice();
        return;
    }
    handleTapFocus(event->position());
}

void AppScanPage::handleTapFocus(const QPointF &position)
{
    if (m_multiCodeLocked || m_completed || width() <= 0 || height() <= 0)
        return;
    // Taps low on the page are left to the controls: at a height of 800 everything from y = 644
    // down is ignored.
    if (position.y() >= height() - kFocusExclusion)
        return;
    // The camera is not waited for; the focus box below appears at once, whatever becomes of the
    // request.
    startDetached(ignoreFailure(m_scanner->setFocusPoint(QPointF(std::clamp(position.x() / width(), 0.0, 1.0),
                                                                 std::clamp(position.y() / height(), 0.0, 1.0)))),
                  QStringLiteral("scan page: focus"));
    m_focusBoxPosition = position;
    m_focusBoxVisible = true;
    // Stopping first makes a second tap restart the box from the beginning. A run stopped before
    // its end does not emit finished, so the box stays visible.
    m_focusBoxAnimation->stop();
    m_focusBoxAnimation->start();
    m_overlay->update();
}

void AppScanPage::handleApplicationState(Qt::ApplicationState state)
{
    // Before the first show there is no camera to manage, and after a result it has to stay off.
    if (m_completed || !m_startedOnce)
        return;
    if (state == Qt::ApplicationActive) {
        startScanner();
    } else if (state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended) {
        // Leaving the application frees the camera; nobody waits for it.
        startDetached(ignoreFailure(m_scanner->stop()), QStringLiteral("scan page: lifecycle stop"));
    }
}

void AppScanPage::paintOverlay(QPainter &painter)
{
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);

    // A soft darkening towards the top and bottom edges keeps the controls readable.
    QLinearGradient top(0, 0, 0, 140);
    top.setColorAt(0, QColor(0, 0, 0, 150));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, 0, w, 140), top);
    QLinearGradient bottom(0, h - 240, 0, h);
    bottom.setColorAt(0, QColor(0, 0, 0, 0));
    bottom.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(QRectF(0, h - 240, w, 240), bottom);

    // The scan line sweeps between 18 % and 70 % of the height with an ease-in-out pace; it brightens with
    // the same value and drags a faint trail above it.
    static const QEasingCurve easeInOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    // The animation runs linearly from 0 to 1 and back, and the easing is applied here to each
    // sweep. Set on the animation itself, the curve would bend the whole round trip instead.
    const double t = m_lineAnimation->currentValue().toDouble();
    const double y = 0.18 * h + 0.52 * h * easeInOut.valueForProgress(std::clamp(t, 0.0, 1.0));
    const double left = w * 0.1;
    const double right = w * 0.9;
    // Opacity follows the uneased value, from 150 at the top to 255 at the bottom; halfway it is
    // 202, and the trail gets a fifth of that, 40.
    const int alpha = 150 + int(105 * t);
    QLinearGradient trail(0, y - 48, 0, y);
    trail.setColorAt(0, QColor(34, 197, 94, 0));
    trail.setColorAt(1, QColor(34, 197, 94, alpha / 5));
    painter.fillRect(QRectF(left, y - 48, right - left, 48), trail);
    QLinearGradient line(left, 0, right, 0);
    line.setColorAt(0, QColor(74, 222, 128, 0));
    line.setColorAt(0.5, QColor(134, 239, 172, alpha));
    line.setColorAt(1, QColor(74, 222, 128, 0));
    painter.fillRect(QRectF(left, y - 1, right - left, 2), line);

    // The focus box shrinks from 1.2 to 1.0 and fades out in its second half.
    if (m_focusBoxVisible && m_focusBoxPosition) {
        const double f = m_focusBoxAnimation->currentValue().toDouble();
        // The side goes from 96 px through 88 at half time to the final 80.
        const double side = 80 * (1 + 0.2 * (1 - f));
        // Fully opaque up to half time, then linear: at f = 0.75 the opacity is 0.5.
        painter.setOpacity(f < 0.5 ? 1.0 : std::max(0.0, 1 - (f - 0.5) * 2));
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(m_focusBoxPosition->x() - side / 2, m_focusBoxPosition->y() - side / 2, side,
                                       side),
                                4, 4);
        painter.setOpacity(1);
    }
}

void AppScanPage::handleScaleStart()
{
    m_lastAppliedZoom = m_scanner->zoomScale();
    // The gesture multiplies its starting zoom, and from 0 no scale would ever get anywhere, so a
    // small base is used instead.
    m_pinchBaseZoom = m_lastAppliedZoom <= 0 ? 0.05 : m_lastAppliedZoom;
}

void AppScanPage::handleScaleUpdate(double scale)
{
    if (m_multiCodeLocked || m_completed)
        return;
    // The scale counts from the start of the gesture, so it is applied to the starting zoom and
    // not to the last one sent.
    const double zoom = std::clamp(m_pinchBaseZoom * scale, 0.0, 1.0);
    // Small changes are not worth a round trip to the camera.
    if (std::abs(zoom - m_lastAppliedZoom) <= 0.05)
        return;
    // This is updated only when a value is sent, so small changes add up: from 0.2 a scale of 1.2
    // gives 0.24 and is held back, while 1.44 gives 0.288 and goes out.
    m_lastAppliedZoom = zoom;
    startDetached(ignoreFailure(m_scanner->setZoomScale(zoom)), QStringLiteral("scan page: zoom"));
}

void AppScanPage::wheelEvent(QWheelEvent *event)
{
    // The wheel stands for the pinch: turns close together are one gesture whose scale grows by about 20 % a
    // notch, so that a steady turn keeps zooming even where a single notch is below the camera's step.
    event->accept();
    if (!m_wheelGestureClock.isValid() || m_wheelGestureClock.elapsed() > kWheelGestureGapMs) {
        handleScaleStart();
        m_wheelGestureScale = 1;
    }
    // The clock restarts with each turn, so the gap is measured from the latest turn and a long
    // steady one stays a single gesture.
    m_wheelGestureClock.start();
    const QPoint delta = event->angleDelta();
    // Horizontal movement counts only when there is no vertical one.
    const int steps = delta.y() != 0 ? delta.y() : delta.x();
    // A usual notch reports 120 units, and 1.0015 to the power of 120 is about 1.197. The limits
    // keep the scale from reaching zero, from which multiplying could not bring it back, or
    // growing without end.
    m_wheelGestureScale = std::clamp(m_wheelGestureScale * std::pow(1.0015, steps), 1e-3, 1e3);
    handleScaleUpdate(m_wheelGestureScale);
}

bool AppScanPage::event(QEvent *event)
{
    // A trackpad pinch arrives as a native zoom gesture: a start, then relative steps.
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            handleScaleStart();
            m_nativeGestureScale = 1;
            return true;
        case Qt::ZoomNativeGesture:
            // Each step reports a relative change, so the steps multiply: two steps of 0.1 give a
            // scale of 1.21.
            m_nativeGestureScale = std::clamp(m_nativeGestureScale * (1 + gesture->value()), 1e-3, 1e3);
            handleScaleUpdate(m_nativeGestureScale);
            return true;
        default:
            // Other native gestures go on to the base class.
            break;
        }
    }
    return QWidget::event(event);
}

void AppScanPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape leaves the page without a result, like the back button.
        finishWith(QVariant());
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- opening --------------------------------------------------------------------------------------------------

namespace {

// The undetermined state also stands for a query that failed, so callers go on to ask instead of
// treating it as a refusal.
enum class ScanAuthorizationState { undetermined, authorized, denied };

QCoro::Task<ScanAuthorizationState> scanCameraPermissionState(AppCameraScanner &scanner)
{
    try {
        const int state = co_await scanner.permissionState();
        // The scanner answers with a number: 0 is undetermined, 1 is authorized and anything else
        // is taken as denied.
        if (state == 0)
            co_return ScanAuthorizationState::undetermined;
        co_return state == 1 ? ScanAuthorizationState::authorized : ScanAuthorizationState::denied;
    } catch (const std::exception &error) {
        qCInfo(lcScanPage) << "camera permission query failed:" << error.what();
    }
    co_return ScanAuthorizationState::undetermined;
}

// Why the camera is wanted, before the system asks; true only for "继续授权".
QCoro::Task<bool> showCameraPermissionPurposeDialog(QWidget *context, QString purposeLabel)
{
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("相机权限用途说明");
    // The wording depends on the caller's label: one that mentions taking a photo gets the photo
    // text, and any other gets the scanning text.
    options.message = purposeLabel.contains(QStringLiteral("拍照"))
                          ? QStringLiteral("Quindaroz需要使用相机拍照识别 IMEI、序列号或商品信息，仅在你主动使用该功能时调用。"
                                           "拒绝授权不会影响其他功能，你仍可手动输入。")
                          : QStringLiteral("Quindaroz需要使用相机扫码识别 IMEI、条码或二维码，仅在你主动使用该功能时调用。"
                                           "拒绝授权不会影响其他功能，你仍可手动输入。");
    options.confirmText = QStringLiteral("继续授权");
    options.cancelText = QStringLiteral("暂不使用");
    // A tap outside does not close the dialog, so the user has to pick one of the two answers.
    options.barrierDismissible = false;
    QCoro::Task<bool> asking = showAppConfirmDialog(context, options);
    co_return co_await std::move(asking);
}

} // namespace

QCoro::Task<bool> ensureAppScanCameraPermission(AppCameraScanner &scanner)
{
    try {
        QCoro::Task<ScanAuthorizationState> reading = scanCameraPermissionState(scanner);
        // With permission already given, nothing is requested. In any other state, a denial
        // included, the request is made and its answer returned; an exception from it counts as
        // not granted.
        if (co_await std::move(reading) == ScanAuthorizationState::authorized)
            co_return true;
        const bool granted = co_await scanner.requestPermission();
        co_return granted;
    } catch (const std::exception &error) {
        qCInfo(lcScanPage) << "camera permission request failed:" << error.what();
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> showAppScanPage(QWidget *parent, LocalTextRecognitionValueKind ocrValueKind,
                                                    AppScanProfile profile, QString tip, AppCameraScanner *scanner)
{
    QWidget *host = parent ? parent->window() : nullptr;
    // The scanner becomes the page's child here. A null scanner makes the page create its own, and
    // the empty timings and picker select the defaults.
    QPointer<AppScanPage> page = new AppScanPage(scanner, tip, profile, ocrValueKind, {}, {}, host);
    presentOverWindow(page, host);
    PageFinished<AppScanPage> closing(page);
    const QVariant result = co_await closing;
    // The page may already have been destroyed, since its destructor also emits finished; the
    // guarded pointer is then null and nothing is left to delete.
    if (page)
        page->deleteLater();
    // A null result means the page was left without a scan. finishScanResult refuses empty
    // strings, so a present value is never empty.
    if (result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

QCoro::Task<std::optional<QString>> openAppScanPage(QWidget *parent, QString purposeLabel, QString tip,
                                                    AppScanProfile profile, LocalTextRecognitionValueKind ocrValueKind,
                                                    AppCameraScanner *scanner)
{
    // The scanner is needed for the permission questions before a page exists. Until release()
    // below it belongs to this coroutine, so each early return deletes it, including one passed in
    // by the caller.
    std::unique_ptr<AppCameraScanner> owned(scanner ? scanner : new AppQtCameraScanner);
    // The parent can disappear while a question is open, so it is checked again after the waits. A
    // null parent is treated like one that has gone, and no page is opened.
    QPointer<QWidget> context(parent);
    QCoro::Task<ScanAuthorizationState> reading = scanCameraPermissionState(*owned);
    const ScanAuthorizationState state = co_await std::move(reading);
    // The purpose is explained before the system's own question appears, and declining here ends
    // the call without asking the system at all.
    if (state != ScanAuthorizationState::authorized) {
        if (!context)
            co_return std::nullopt;
        QCoro::Task<bool> asking = showCameraPermissionPurposeDialog(context, purposeLabel);
        if (!co_await std::move(asking))
            co_return std::nullopt;
    }
    // This reads the state once more and returns at once if it is already authorized, so the known
    // case needs no branch of its own.
    QCoro::Task<bool> ensuring = ensureAppScanCameraPermission(*owned);
    const bool granted = co_await std::move(ensuring);
    if (!granted) {
        if (context)
            AppToast::show(context, QStringLiteral("未开启相机权限"));
        co_return std::nullopt;
    }
    if (!context)
        co_return std::nullopt;
    // release() hands the scanner over to the page, which deletes it as its child; keeping it in
    // the unique_ptr as well would delete it twice.
    QCoro::Task<std::optional<QString>> showing =
        showAppScanPage(context, ocrValueKind, profile, tip, owned.release());
    co_return co_await std::move(showing);
}

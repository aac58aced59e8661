/*
 * Loads one image, paints it under a zoom-and-pan transform and turns raw mouse events into taps,
 * drags and long presses. Remote and local loads both end in finishLoading(), and a generation
 * number drops results that belong to an earlier source. Drags, wheel turns and the zoom animation
 * all go through setTransform(), which repaints and reports when the zoomed state flips. Mouse
 * events feed pointerDown(), pointerMove() and pointerUp(), which share the press position, the
 * moved flag and two timers to tell the gestures apart. The slide only emits signals for closing,
 * paging and saving; acting on them is left to the listener.
 */
#include "core/widgets/app_image_preview_slide.h"

#include "core/images/app_image_url.h"
#include "core/share/share_image_source.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_network_image.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kZoomFactor = 2;
constexpr double kCentrePull = 0.1;
constexpr double kLongBoxHeight = 240;
constexpr double kSwipeDistance = 60;

// The transforms built here have no rotation or shear, so the diagonal alone holds the scale.
double largestScale(const QTransform &t)
{
    return std::max(std::abs(t.m11()), std::abs(t.m22()));
}

QTransform scaleAndTranslate(double scale, double dx, double dy)
{
    // A content point p shows at scale·p + (dx, dy).
    return QTransform(scale, 0, 0, scale, dx, dy);
}

QImage decodeImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

bool isRemote(const QString &source)
{
    return source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"));
}
}

// Works on each axis alone. With a 400 wide viewport and content and a tap at 100 on the unzoomed
// slide, following the finger gives -100 and centring gives 0, so the offset is -90 and the tapped
// point shows at 2 * 100 - 90 = 110, a tenth of the way to the centre at 200.
QTransform buildDoubleTapZoomMatrix(const QSizeF &contentSize, const QPointF &tapPosition, const QPointF &scenePoint,
                                    const QSizeF &viewportSize)
{
    auto axis = [](double tap, double scene, double content, double viewport) {
        const double followFinger = tap - kZoomFactor * scene;
        const double toCentre = viewport / 2 - kZoomFactor * scene;
        const double pulled = followFinger + (toCentre - followFinger) * kCentrePull;
        // The offset stays between viewport - 2 * content and 0, so no gap opens at an edge. A tap
        // at 0 in the 400 wide case is pulled to 20 and brought back to 0.
        if (kZoomFactor * content > viewport)
            return std::max(viewport - kZoomFactor * content, std::min(0.0, pulled));
        return (viewport - kZoomFactor * content) / 2;
    };
    return scaleAndTranslate(kZoomFactor,
                             axis(tapPosition.x(), scenePoint.x(), contentSize.width(), viewportSize.width()),
                             axis(tapPosition.y(), scenePoint.y(), contentSize.height(), viewportSize.height()));
}

AppImagePreviewSlide::AppImagePreviewSlide(const QString &source, AppImagePreviewMode mode, double topPadding,
                                           double bottomPadding, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_topPadding(topPadding)
    , m_bottomPadding(bottomPadding)
{
    m_clock.start();
    m_singleTapTimer.setSingleShot(true);
    m_singleTapTimer.setInterval(doubleTapWindowMs);
    // A tap counts as single only when this runs out with no second tap. Forgetting its position
    // makes the next tap start a new pair.
    connect(&m_singleTapTimer, &QTimer::timeout, this, [this] {
        m_lastTapPosition.reset();
        Q_EMIT tapped();
    });
    m_longPressTimer.setSingleShot(true);
    connect(&m_longPressTimer, &QTimer::timeout, this, &AppImagePreviewSlide::handleLongPress);

    m_zoomAnimation = new QVariantAnimation(this);
    m_zoomAnimation->setStartValue(0.0);
    m_zoomAnimation->setEndValue(1.0);
    QEasingCurve easeOutQuart(QEasingCurve::BezierSpline);
    easeOutQuart.addCubicBezierSegment(QPointF(0.165, 0.84), QPointF(0.44, 1.0), QPointF(1, 1));
    m_zoomAnimation->setEasingCurve(easeOutQuart);
    // Scale and offset are blended directly: halfway between scale 1 and 2 the scale is 1.5. Going
    // through setTransform() makes the zoomed state change while the animation runs, as soon as
    // the threshold is crossed, not at its end.
    connect(m_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        auto lerp = [t](double a, double b) { return a + (b - a) * t; };
        setTransform(QTransform(lerp(m_animationFrom.m11(), m_animationTo.m11()), 0, 0,
                                lerp(m_animationFrom.m22(), m_animationTo.m22()),
                                lerp(m_animationFrom.dx(), m_animationTo.dx()),
                                lerp(m_animationFrom.dy(), m_animationTo.dy())));
    });
    // A remote picture that is already at hand can finish loading inside this call, before anyone
    // can connect to imageReady(); isLoading() tells that afterwards.
    setSource(source);
}

AppImagePreviewSlide::~AppImagePreviewSlide()
{
    m_singleTapTimer.stop();
    m_longPressTimer.stop();
    // A zoomed slide that goes away must not leave the pager locked.
    if (m_zoomed)
        Q_EMIT zoomChanged(false);
}

void AppImagePreviewSlide::setSource(const QString &source)
{
    // The same source is left alone while it loads or shows, but setting it again after a failure
    // starts a new attempt.
    const QString trimmed = source.trimmed();
    if (trimmed == m_source && (m_loading || !m_image.isNull()))
        return;
    m_source = trimmed;
    m_failed = false;
    m_loading = true; // the previous picture stays on screen while the new one loads
    // The number must advance before either load starts: loadRemoteSource() reads it as the
    // current one, and results still under way for the old source then no longer match.
    const quint64 generation = m_generation.next();
    if (isRemote(m_source)) {
        loadRemoteSource(m_source);
    } else {
        dropNetworkImage();
        if (!m_source.isEmpty())
            startDetached(loadLocalSource(m_source, generation), QStringLiteral("preview slide: load"));
    }
    update();
}

void AppImagePreviewSlide::loadRemoteSource(const QString &source)
{
    AppNetworkImageOptions options;
    options.fit = AppImageFit::contain;
    options.backgroundColor = Qt::transparent;
    options.fadeInDurationMs = 0;
    options.qiniuVariant = AppQiniuImageVariant::large;
    options.cacheNamespace = QStringLiteral("image_preview_display");
    options.cacheVersion = AppImageUrl::displayUrl(source, AppQiniuImageVariant::large);
    options.priority = NetworkImageLoadPriority::foreground;
    const quint64 generation = m_generation.current();
    QPointer<AppImagePreviewSlide> self(this);
    // The callback can outlive both the slide and the source it was made for, so it checks the
    // slide first and then the generation.
    options.onError = [self, generation] {
        if (self && self->m_generation.isCurrent(generation))
            self->finishLoading(QImage());
    };
    // The old loader must go before m_network is overwritten, or it would stay connected and alive
    // as a child of the slide.
    dropNetworkImage();
    m_network = new AppNetworkImage(source, options, this);
    m_network->setObjectName(QStringLiteral("previewSlideNetworkImage"));
    m_network->hide();
    connect(m_network, &AppNetworkImage::imageShown, this, &AppImagePreviewSlide::takeNetworkPicture);
    // A cached copy is decoded while the element is built: it shows in this very frame.
    takeNetworkPicture();
}

void AppImagePreviewSlide::dropNetworkImage()
{
    // Later, not now: this may run while the element is still inside one of its own calls.
    if (m_network) {
        // Deletion comes later, so without this the old loader could still trigger
        // takeNetworkPicture() in the meantime.
        disconnect(m_network, nullptr, this, nullptr);
        m_network->deleteLater();
        m_network = nullptr;
    }
}

// Runs right after the loader is built and again on its imageShown signal. A placeholder or
// fallback is not the requested picture and must not end the loading state; failure arrives
// through onError.
void AppImagePreviewSlide::takeNetworkPicture()
{
    if (!m_network || m_network->currentImage().isNull())
        return;
    const AppNetworkImage::Display display = m_network->display();
    if (display == AppNetworkImage::Display::fallback || display == AppNetworkImage::Display::placeholder)
        return;
    finishLoading(m_network->currentImage());
}

// A null image means failure. It also replaces the previous picture, so the failure mark becomes
// visible, and imageReady() is emitted in that case too.
void AppImagePreviewSlide::finishLoading(QImage image)
{
    m_loading = false;
    m_failed = image.isNull();
    m_image = std::move(image);
    update();
    Q_EMIT imageReady();
}

// The arguments are taken by value because the coroutine goes on after its caller has returned.
// The refusal below happens before the first suspension, so it needs no generation check.
QCoro::Task<void> AppImagePreviewSlide::loadLocalSource(QString source, quint64 generation)
{
    QPointer<AppImagePreviewSlide> self(this);
    const bool asset = source.startsWith(QLatin1String("assets/"));
    // A local file is read only inside the application's own folders: a record that names any other file
    // shows the failure, never the file.
    const std::optional<QString> file = asset ? std::nullopt : allowedLocalImageFile(source);
    if (!asset && !file) {
        finishLoading(QImage());
        co_return;
    }
    // The resource path keeps the folder name: "assets/a.png" is read from ":/assets/a.png".
    const QString path = asset ? QStringLiteral(":/") + source : *file;
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<QImage> decoding = QtConcurrent::run(decodeImage, path);
    QImage image = co_await decoding;
    // During the decoding the slide may have been destroyed or given another source. The pointer
    // is tested first because m_generation is a member of the slide.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    finishLoading(std::move(image));
}

// The standard content is the whole viewport, empty bands around the picture included. The long
// content fits the width: a 1000 x 5000 image on a 400 wide slide is 2000 high, and 2032 with the
// fixed gaps, before the paddings.
QSizeF AppImagePreviewSlide::contentSize() const
{
    if (m_mode == AppImagePreviewMode::standard)
        return QSizeF(size());
    const double w = width();
    double imageHeight = kLongBoxHeight;
    if (!m_image.isNull() && m_image.width() > 0)
        imageHeight = w * m_image.height() / m_image.width();
    return QSizeF(w, m_topPadding + 8 + imageHeight + m_bottomPadding + 24);
}

// The long image starts below the top padding and must use the same height formula as
// contentSize(), or panning limits and picture would disagree. The standard one is fitted and
// centred: 1000 x 500 in a 400 x 800 slide gives 400 x 200 at (0, 300).
QRectF AppImagePreviewSlide::imageRect() const
{
    if (m_mode == AppImagePreviewMode::longImage) {
        const double w = width();
        const double h = m_image.isNull() || m_image.width() <= 0 ? kLongBoxHeight
                                                                  : w * m_image.height() / m_image.width();
        return QRectF(0, m_topPadding + 8, w, h);
    }
    if (m_image.isNull())
        return QRectF(rect());
    QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void AppImagePreviewSlide::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_mode == AppImagePreviewMode::longImage)
        painter.setClipRect(rect());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = imageRect();
    painter.setTransform(m_transform);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, m_image);
        return;
    }
    // The failure mark and the loading arc follow the centre of the transformed box but keep their
    // own size at any zoom.
    painter.resetTransform();
    const QRectF shown = m_transform.mapRect(box);
    if (m_failed) {
        // A broken-image mark above the words, as on the other screens of the kit.
        const QPointF centre = shown.center();
        painter.setPen(QPen(QColor(255, 255, 255, 138), 2));
        painter.drawRect(QRectF(centre.x() - 21, centre.y() - 40, 42, 34));
        painter.drawLine(QPointF(centre.x() - 21, centre.y() - 6), QPointF(centre.x() + 21, centre.y() - 40));
        painter.setPen(QColor(255, 255, 255, 179));
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.drawText(QRectF(shown.left(), centre.y() + 4, shown.width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                         AppScope::literal(this, QStringLiteral("图片加载失败")));
        return;
    }
    painter.setPen(QPen(QColor(255, 255, 255, 179), 2.4, Qt::SolidLine, Qt::RoundCap));
    // Angles count in sixteenths of a degree: the arc starts at the top and runs 270 degrees
    // clockwise.
    painter.drawArc(QRectF(shown.center() - QPointF(14, 14), QSizeF(28, 28)), 90 * 16, -270 * 16);
}

// The one place that writes m_transform, which keeps m_zoomed in step with it. It does not limit
// the value, so callers that need limits pass it through clampToContent() first.
void AppImagePreviewSlide::setTransform(const QTransform &transform)
{
    m_transform = transform;
    update();
    syncZoomState();
}

void AppImagePreviewSlide::syncZoomState()
{
    const bool zoomed = largestScale(m_transform) > zoomedThreshold;
    if (zoomed == m_zoomed)
        return;
    // The flag is set before the signal so that a listener calling isZoomed() reads the new state.
    m_zoomed = zoomed;
    Q_EMIT zoomChanged(zoomed);
}

// Limits the scale first, then each offset for that scale. On a 400 wide standard slide at scale 2
// the horizontal offset may run from -400 to 0; on the long slide at scale 1 it may run from -48
// to 48.
QTransform AppImagePreviewSlide::clampToContent(const QTransform &transform) const
{
    const double s = std::clamp(largestScale(transform), minScale, maxScale);
    const QSizeF content = contentSize();
    const QSizeF viewport(size());
    // The standard slide keeps its content over the viewport; the long one allows its generous margins.
    const bool isLong = m_mode == AppImagePreviewMode::longImage;
    auto axis = [&](double d, double contentLength, double viewportLength, double before, double after) {
        const double scaled = s * contentLength;
        const double low = viewportLength - scaled - after;
        const double high = before;
        // Content too short to fill the viewport even with its margins is centred. The test must
        // come first, since std::clamp is undefined when low is above high.
        if (low > high)
            return (viewportLength - scaled) / 2;
        return std::clamp(d, low, high);
    };
    return scaleAndTranslate(s, axis(transform.dx(), content.width(), viewport.width(), isLong ? 48 : 0, isLong ? 48 : 0),
                             axis(transform.dy(), content.height(), viewport.height(), isLong ? 4000 : 0,
                                  isLong ? 8000 : 0));
}

// ---- tap recognition ------------------------------------------------------------------------------------------

void AppImagePreviewSlide::pointerDown(const QPointF &position)
{
    m_pointerDownPosition = position;
    m_pointerDownTime = m_clock.elapsed();
    m_pointerMoved = false;
    m_longPressFired = false;
    m_lastDragPosition = position;
    m_longPressTimer.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void AppImagePreviewSlide::pointerMove(const QPointF &position)
{
    // Measured from the press point, and it holds until the release: a pointer that leaves the
    // slop and returns is still a drag. Stopping both timers keeps a drag from closing the preview
    // through an earlier tap or from opening the save sheet.
    if (m_pointerDownPosition && !m_pointerMoved && QLineF(*m_pointerDownPosition, position).length() > tapSlop) {
        m_pointerMoved = true;
        m_singleTapTimer.stop();
        m_longPressTimer.stop();
    }
    if (!m_lastDragPosition)
        return;
    const QPointF delta = position - *m_lastDragPosition;
    // Updated inside the slop as well, so panning begins with the latest small step instead of a
    // jump of the whole slop distance.
    m_lastDragPosition = position;
    // Panning is the viewer's: always on the long slide, only while zoomed on the standard one.
    if (m_pointerMoved && (m_zoomed || m_mode == AppImagePreviewMode::longImage)) {
        // A running zoom would overwrite the dragged position at its next step.
        stopZoomAnimation();
        QTransform moved = m_transform;
        moved.setMatrix(moved.m11(), 0, 0, 0, moved.m22(), 0, moved.dx() + delta.x(), moved.dy() + delta.y(), 1);
        setTransform(clampToContent(moved));
    }
}

void AppImagePreviewSlide::pointerUp(const QPointF &position)
{
    m_longPressTimer.stop();
    const std::optional<QPointF> down = m_pointerDownPosition;
    const qint64 downTime = m_pointerDownTime;
    m_pointerDownPosition.reset();
    m_lastDragPosition.reset();
    const bool moved = m_pointerMoved;
    m_pointerMoved = false;
    if (!down || moved) {
        // Only an unzoomed standard slide pages, since elsewhere the drag has already panned. A
        // travel of (-80, 30) asks for the next page; (-80, 90) is mostly vertical and does
        // nothing.
        if (down && moved && !m_zoomed && m_mode == AppImagePreviewMode::standard) {
            const QPointF travel = position - *down;
            if (std::abs(travel.x()) > kSwipeDistance && std::abs(travel.x()) > std::abs(travel.y()))
                Q_EMIT swipeRequested(travel.x() < 0 ? 1 : -1);
        }
        return;
    }
    const qint64 now = m_clock.elapsed();
    if (now - downTime > longestTapMs || m_longPressFired)
        return;
    // The window runs from release to release. After a tap at 1000 ms, one at 1200 ms nearby makes
    // a double tap; one at 1300 ms comes after tapped() was due at 1260 ms and starts a new pair.
    if (m_lastTapPosition && now - m_lastTapTime <= doubleTapWindowMs
        && QLineF(*m_lastTapPosition, position).length() <= doubleTapSlop) {
        m_singleTapTimer.stop();
        m_lastTapPosition.reset();
        handleDoubleTap(position);
        return;
    }
    m_lastTapTime = now;
    m_lastTapPosition = position;
    m_singleTapTimer.start();
}

// Cancels a waiting single tap, which would otherwise close the preview, and marks the press so
// that its release is not taken for a tap.
void AppImagePreviewSlide::handleLongPress()
{
    m_longPressFired = true;
    m_singleTapTimer.stop();
    m_lastTapPosition.reset();
    Q_EMIT longPressed();
}

void AppImagePreviewSlide::handleDoubleTap(const QPointF &position)
{
    if (largestScale(m_transform) > zoomedThreshold) {
        // The identity transform also drops the offset, so a zoomed long slide returns to its top.
        animateTo(QTransform(), zoomOutMs);
        return;
    }
    const QSizeF viewport(size());
    if (viewport.isEmpty())
        return;
    QSizeF content = contentSize();
    if (content.isEmpty())
        content = viewport;
    // The inverse gives the content point under the pointer: at scale 1 with a vertical offset of
    // -300, a tap at y = 100 hits content y = 400.
    const QPointF scene = m_transform.inverted().map(position);
    animateTo(buildDoubleTapZoomMatrix(content, position, scene, viewport), zoomInMs);
}

void AppImagePreviewSlide::animateTo(const QTransform &target, int durationMs)
{
    stopZoomAnimation();
    // Starting from the transform on screen lets a new zoom take over from an interrupted one
    // without a jump.
    m_animationFrom = m_transform;
    m_animationTo = target;
    m_zoomAnimation->setDuration(durationMs);
    m_zoomAnimation->start();
}

void AppImagePreviewSlide::stopZoomAnimation()
{
    m_zoomAnimation->stop();
}

// ---- events ---------------------------------------------------------------------------------------------------

void AppImagePreviewSlide::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pointerDown(event->position());
}

void AppImagePreviewSlide::mouseMoveEvent(QMouseEvent *event)
{
    pointerMove(event->position());
}

void AppImagePreviewSlide::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    pointerUp(event->position());
}

void AppImagePreviewSlide::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The toolkit turns the second press into a double-click event; it is still a press for the tap rules.
    if (event->button() == Qt::LeftButton)
        pointerDown(event->position());
}

void AppImagePreviewSlide::wheelEvent(QWheelEvent *event)
{
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
    if (delta.isNull())
        return;
    m_singleTapTimer.stop();
    if (m_mode == AppImagePreviewMode::longImage) {
        // Scrolling: the content moves on screen by exactly the wheel's delta, whatever the zoom (a turn toward
        // the user, a negative delta, shows lower parts of the image).
        QTransform moved = m_transform;
        moved.setMatrix(moved.m11(), 0, 0, 0, moved.m22(), 0, moved.dx() + delta.x(), moved.dy() + delta.y(), 1);
        setTransform(moved);
        event->accept();
        return;
    }
    // On the standard slide the wheel is the pinch: zoom around the pointer within the scale bounds.
    stopZoomAnimation();
    const double current = largestScale(m_transform);
    // The factor is exponential, so equal turns back and forth cancel out within the bounds. A
    // delta of 120 multiplies the scale by about 1.2.
    const double next = std::clamp(current * std::pow(1.0015, delta.y()), minScale, maxScale);
    const QPointF anchor = event->position();
    const QPointF scene = m_transform.inverted().map(anchor);
    // The offset keeps the point under the pointer in place: pointer and point at 100 with scale 2
    // give -100, and 2 * 100 - 100 is 100 again. Near an edge the clamp may shift it.
    setTransform(clampToContent(scaleAndTranslate(next, anchor.x() - next * scene.x(), anchor.y() - next * scene.y())));
    event->accept();
}

void AppImagePreviewSlide::contextMenuEvent(QContextMenuEvent *event)
{
    // The desktop's context click stands for the long press.
    handleLongPress();
    event->accept();
}

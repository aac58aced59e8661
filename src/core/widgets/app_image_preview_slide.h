// One page of the image preview: an image that can be zoomed and panned, with its own tap recognition. A single
// click closes the preview (after the double-click window), a double click zooms in by two around the point or
// back out, a long press (or the context-menu click) opens the save sheet. The mouse wheel stands for the pinch
// of the standard slide and scrolls the long slide.
#pragma once

#include "core/lists/load_generation.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class AppNetworkImage;
class QVariantAnimation;

enum class AppImagePreviewMode {
    standard,
    longImage,
};

// The target of a double-click zoom by two: the tapped point is pulled 10 % toward the centre, and the zoomed
// content keeps covering the viewport where it is larger than it (centred where it is smaller).
QTransform buildDoubleTapZoomMatrix(const QSizeF &contentSize, const QPointF &tapPosition, const QPointF &scenePoint,
                                    const QSizeF &viewportSize);

class AppImagePreviewSlide : public QWidget
{
    Q_OBJECT
public:
    static constexpr double minScale = 1.0;
    static constexpr double maxScale = 4.0;
    static constexpr double zoomedThreshold = 1.01;
    static constexpr double tapSlop = 18;
    static constexpr int longestTapMs = 220;
    static constexpr int doubleTapWindowMs = 260;
    static constexpr double doubleTapSlop = 36;
    static constexpr int zoomInMs = 400;
    static constexpr int zoomOutMs = 350;

    // `source`: a remote address, an "assets/" path (a resource of the application) or a local file. A remote
    // address loads through AppNetworkImage (its large style, the preview's display namespace): a copy in the
    // disk cache shows in the first frame, else the download, else the address loaded directly.
    AppImagePreviewSlide(const QString &source, AppImagePreviewMode mode, double topPadding = 0,
                         double bottomPadding = 0, QWidget *parent = nullptr);
    ~AppImagePreviewSlide() override;

    void setSource(const QString &source);
    QString source() const { return m_source; }
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform &transform);
    bool isZoomed() const { return m_zoomed; }
    bool isLoading() const { return m_loading; }
    // A single tap is waiting out the double-tap window before it counts.
    bool isTapPending() const { return m_singleTapTimer.isActive(); }
    bool hasFailed() const { return m_failed; }
    // The box the image is laid out in, before the transform.
    QSizeF contentSize() const;

Q_SIGNALS:
    void tapped();
    void zoomChanged(bool zoomed);
    void longPressed();
    // An unzoomed horizontal drag: +1 asks for the next page, -1 for the previous one.
    void swipeRequested(int direction);
    void imageReady();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QCoro::Task<void> loadLocalSource(QString source, quint64 generation);
    void loadRemoteSource(const QString &source);
    void takeNetworkPicture();
    void dropNetworkImage();
    void finishLoading(QImage image);
    void pointerDown(const QPointF &position);
    void pointerMove(const QPointF &position);
    void pointerUp(const QPointF &position);
    void handleDoubleTap(const QPointF &position);
    void handleLongPress();
    void animateTo(const QTransform &target, int durationMs);
    void stopZoomAnimation();
    void syncZoomState();
    QTransform clampToContent(const QTransform &transform) const;
    QRectF imageRect() const;

    QString m_source;
    AppImagePreviewMode m_mode;
    double m_topPadding;
    double m_bottomPadding;
    QImage m_image;
    bool m_loading = false;
    bool m_failed = false;
    LoadGeneration m_generation;
    QPointer<AppNetworkImage> m_network; // the loader of a remote source; painted here, never shown itself

    QTransform m_transform;
    QVariantAnimation *m_zoomAnimation = nullptr;
    QTransform m_animationFrom;
    QTransform m_animationTo;
    bool m_zoomed = false;

    QElapsedTimer m_clock;
    QTimer m_singleTapTimer;
    QTimer m_longPressTimer;
    std::optional<QPointF> m_pointerDownPosition;
    qint64 m_pointerDownTime = 0;
    bool m_pointerMoved = false;
    std::optional<QPointF> m_lastTapPosition;
    qint64 m_lastTapTime = 0;
    std::optional<QPointF> m_lastDragPosition;
    bool m_longPressFired = false;
};

// The crop page: a picked picture under a fixed frame of a given aspect ratio. The user drags (mouse drag) and
// zooms (mouse wheel, pinch) the picture, which always covers the frame; a double-click resets. On confirmation
// the part inside the frame is written as a PNG into the temporary directory and the page finishes with its path.
//
// Its texts are Chinese in every language on purpose: they never pass through the translating text element.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class LiteralTexts;
class QLabel;
class WrappedLabel;
class QPushButton;

// The pure geometry of the page, kept apart so that it can be checked without a widget.
namespace AppImageCropGeometry {
// The frame for a page area of `area`, safe-area insets `topInset`/`bottomInset` and a frame ratio w / h.
QRectF frameRect(const QSizeF &area, double topInset, double bottomInset, double aspectRatio);
// At user zoom 1 the picture just covers the frame.
double coverScale(const QRectF &frame, const QSizeF &imageSize);
// The offset of the picture's centre from the frame's centre, limited so that the picture covers the frame.
QPointF clampOffset(const QPointF &offset, double userScale, const QRectF &frame, const QSizeF &imageSize);
// The picture pixels inside the frame.
QRectF sourceRect(const QRectF &frame, const QPointF &offset, double userScale, const QSizeF &imageSize);
// The longest side allowed for the result: a usable `maxOutputLongSide`, else 1080 for squares and 1800 otherwise.
double outputLimit(double aspectRatio, std::optional<double> maxOutputLongSide);
// The result's pixel size: the source size, shrunk (never enlarged) to the limit.
QSize outputSize(const QSizeF &source, double limit);
}

struct AppImageCropRequest {
    QRectF frame;
    QPointF offset;
    double userScale = 1;
    double aspectRatio = 1;
    std::optional<double> maxOutputLongSide;
};

// Renders the framed part of `image` and writes it as "qnz_crop_<ms>.png" into the temporary directory; answers
// the path. Throws std::runtime_error on any failure (nothing is left behind then). Safe to run off the UI thread.
QString writeCroppedImage(const QImage &image, const AppImageCropRequest &request);

class AppImageCropPage : public QWidget
{
    Q_OBJECT
public:
    AppImageCropPage(QString path, QString title, double aspectRatio,
                     std::optional<double> maxOutputLongSide = std::nullopt, QWidget *parent = nullptr);
    ~AppImageCropPage() override;

    static constexpr double minScale = 1.0;
    static constexpr double maxScale = 6.0;

    // The state the page paints from; exposed for its tests and for the navigator's diagnostics.
    QRectF frameRect() const;
    double userScale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    bool isLoaded() const { return !m_image.isNull(); }
    bool hasLoadError() const { return m_loadFailed; }
    bool isProcessing() const { return m_processing; }

    // The gesture steps, in screen pixels: a pinch or drag starts, then updates with its scale factor since the
    // start and the focal point's movement since the last update.
    void beginGesture();
    void updateGesture(double scaleFactor, const QPointF &focalDelta);
    void reset();
    void cancel();
    void confirm();

Q_SIGNALS:
    // The page is done: the path of the cropped PNG, or a null QVariant when cancelled. Emitted once.
    // (The navigator pops the page with this value.)
    void finished(const QVariant &result);
    void loadedChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runConfirm();
    void finish(const QVariant &result);
    void layoutChrome();
    void updateButtons();
    void paintOverlay(QPainter &painter, const QRectF &frame);

    QString m_path;
    QString m_title;
    double m_aspectRatio;
    std::optional<double> m_maxOutputLongSide;

    QImage m_image;
    bool m_loadFailed = false;
    bool m_processing = false;
    bool m_finished = false;
    double m_scale = 1;
    QPointF m_offset;
    double m_scaleAtGestureStart = 1;
    std::optional<QPointF> m_dragLast;

    QWidget *m_topBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_doneButton = nullptr;
    QLabel *m_titleLabel = nullptr;
    WrappedLabel *m_hintLabel = nullptr;
    LiteralTexts *m_literals = nullptr;
};

// Shows the page over `parent`'s window and completes with the cropped file's path, or nullopt when the user
// leaves without a result. Until the navigator hosts it, the page is laid over the parent's window.
QCoro::Task<std::optional<QString>> showAppImageCropPage(QWidget *parent, QString path, QString title,
                                                         double aspectRatio,
                                                         std::optional<double> maxOutputLongSide = std::nullopt);

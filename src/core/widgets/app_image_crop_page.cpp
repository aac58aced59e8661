/*
 * Shows a picture behind a fixed crop frame, lets the user drag and zoom it, and writes the framed
 * part to a PNG file. load() decodes the picture on a worker thread; after that, gestures change
 * just m_offset and m_scale, which clampOffset() limits so that the picture keeps covering the
 * frame. confirm() passes a snapshot of that state to writeCroppedImage() on a worker, where
 * sourceRect() reverses the mapping paintEvent() uses. Each way out goes through finish(), which
 * emits one result, a path or a null value, and showAppImageCropPage() waits for it.
 */
#include "core/widgets/app_image_crop_page.h"

#include "core/widgets/app_toast.h"
#include "core/widgets/literal_texts.h"
#include "core/widgets/wrapped_label.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/page_finished.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcImageCrop, "qnz.widgets.crop")

namespace {
const QColor kYellow(0xFF, 0xEB, 0x3B);
constexpr double kBandMargin = 74;   // the frame sits in the band 74 px inside both safe-area insets
constexpr double kSideMargin = 24;
constexpr double kTopBarHeight = 58;

// Halves away from zero, as the output size is specified.
int roundHalfAway(double value)
{
    return static_cast<int>(std::round(value));
}
}

namespace AppImageCropGeometry {

// Fits the largest frame of the given width-to-height ratio into the free band, starting from the
// full width and falling back to the full height. A 400 x 800 area with ratio 1 leaves 352 x 652,
// so the frame is 352 square at (24, 224). An 800 x 400 area leaves 752 x 252, so the height
// decides: 252 square at (274, 74).
QRectF frameRect(const QSizeF &area, double topInset, double bottomInset, double aspectRatio)
{
    double w = std::max(0.0, area.width() - 2 * kSideMargin);
    const double h = std::max(0.0, area.height() - topInset - bottomInset - 2 * kBandMargin);
    // A zero, negative or non-finite ratio falls back to a square, which also keeps the division
    // below defined.
    const double ratio = aspectRatio > 0 && std::isfinite(aspectRatio) ? aspectRatio : 1.0;
    double d = w / ratio;
    if (d > h) {
        d = h;
        w = ratio * h;
    }
    const double left = (area.width() - w) / 2;
    const double top = topInset + kBandMargin + std::max(0.0, (h - d) / 2);
    return QRectF(left, top, w, d);
}

// The larger of the two ratios makes the picture fill the frame in both directions. A 4000 x 3000
// picture in a 352 px square gets max(0.088, 0.1173), and is shown about 469 x 352.
double coverScale(const QRectF &frame, const QSizeF &imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return 1;
    return std::max(frame.width() / imageSize.width(), frame.height() / imageSize.height());
}

// The offset runs from the frame's centre to the picture's centre, in screen pixels. It may reach
// half of what the picture sticks out: 469 px over a 352 px frame allows about 58.7 px either way,
// and no vertical movement at user scale 1.
QPointF clampOffset(const QPointF &offset, double userScale, const QRectF &frame, const QSizeF &imageSize)
{
    const double s = coverScale(frame, imageSize) * userScale;
    // The floor of 0 matters: rounding could make the surplus slightly negative, and std::clamp
    // needs its lower bound not above its upper one.
    const double mx = std::max(0.0, (s * imageSize.width() - frame.width()) / 2);
    const double my = std::max(0.0, (s * imageSize.height() - frame.height()) / 2);
    return QPointF(std::clamp(offset.x(), -mx, mx), std::clamp(offset.y(), -my, my));
}

// Converts the frame into picture pixels: its distance from the picture's drawn top left corner,
// divided by the scale. For 4000 x 3000 in a 352 px square with no offset and user scale 1, the
// result starts at (500, 0) and measures 3000 x 3000.
QRectF sourceRect(const QRectF &frame, const QPointF &offset, double userScale, const QSizeF &imageSize)
{
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    const double s = coverScale(frame, imageSize) * userScale;
    const QPointF centre = frame.center();
    const double left0 = std::clamp((frame.left() - (centre.x() + offset.x() - iw * s / 2)) / s, 0.0, iw);
    const double top0 = std::clamp((frame.top() - (centre.y() + offset.y() - ih * s / 2)) / s, 0.0, ih);
    // The crop is kept at least one pixel wide and high, and the upper bound is raised to 1 so the
    // clamp stays valid for a tiny picture.
    const double w0 = std::clamp(frame.width() / s, 1.0, std::max(1.0, iw));
    const double h0 = std::clamp(frame.height() / s, 1.0, std::max(1.0, ih));
    const double left = std::clamp(left0, 0.0, std::max(0.0, iw - 1));
    const double top = std::clamp(top0, 0.0, std::max(0.0, ih - 1));
    // Measured from the start actually used, so that a start pulled back inside the picture never leaves an
    // empty rectangle.
    return QRectF(left, top, std::max(1.0, std::min(w0, iw - left)), std::max(1.0, std::min(h0, ih - top)));
}

double outputLimit(double aspectRatio, std::optional<double> maxOutputLongSide)
{
    // A limit that is zero, negative or not finite counts as not given. The default then depends
    // on an exact ratio of 1.0; anything else takes 1800.
    if (maxOutputLongSide && std::isfinite(*maxOutputLongSide) && *maxOutputLongSide > 0)
        return *maxOutputLongSide;
    return aspectRatio == 1.0 ? 1080 : 1800;
}

// Shrinks but never enlarges: 3000 x 1500 with limit 1800 becomes 1800 x 900, while 600 x 600
// stays as it is. Both sides use the longer side measured beforehand, so the proportions hold.
QSize outputSize(const QSizeF &source, double limit)
{
    double width = source.width();
    double height = source.height();
    const double longer = std::max(width, height);
    if (longer > limit && longer > 0) {
        width *= limit / longer;
        height *= limit / longer;
    }
    return QSize(std::max(1, roundHalfAway(width)), std::max(1, roundHalfAway(height)));
}

} // namespace AppImageCropGeometry

// Runs on a worker thread, so it works on QImage and its arguments and touches no widget. Each
// failure is thrown as std::runtime_error, which runConfirm() turns into a message for the user.
QString writeCroppedImage(const QImage &image, const AppImageCropRequest &request)
{
    using namespace AppImageCropGeometry;
    if (image.isNull())
        throw std::runtime_error("no picture to crop");
    const QRectF source = sourceRect(request.frame, request.offset, request.userScale, image.size());
    const QSize size = outputSize(source.size(), outputLimit(request.aspectRatio, request.maxOutputLongSide));

    QImage output(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through wherever the source picture is
    // transparent.
    output.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image, source);
    }
    const QString path = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("qnz_crop_%1.png").arg(QDateTime::currentMSecsSinceEpoch()));
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves no
    // partial picture under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot open the crop file");
    if (!output.save(&file, "PNG")) {
        file.cancelWriting();
        throw std::runtime_error("empty cropped image");
    }
    if (!file.commit())
        throw std::runtime_error("cannot write the crop file");
    return path;
}

// ---- the page -------------------------------------------------------------------------------------------------

AppImageCropPage::AppImageCropPage(QString path, QString title, double aspectRatio,
                                   std::optional<double> maxOutputLongSide, QWidget *parent)
    : QWidget(parent)
    , m_path(std::move(path))
    , m_title(std::move(title))
    , m_aspectRatio(aspectRatio)
    , m_maxOutputLongSide(maxOutputLongSide)
{
    // paintEvent() fills the whole page with black first, so Qt need not clear it beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Lets the page take the keyboard focus, which Escape handling depends on.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);

    m_topBar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(8, 0, 8, 0);
    auto makeButton = [this](const QString &text, const QString &style, const char *name) {
        auto *button = new QPushButton(text, m_topBar);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 6px 10px; %1 }"
                                             "QPushButton:disabled { color: rgba(255,255,255,90); }")
                                  .arg(style));
        return button;
    };
    m_cancelButton = makeButton(QStringLiteral("取消"), QStringLiteral("color: white; font-size: 16px;"), "cropCancel");
    m_titleLabel = new QLabel(m_title, m_topBar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: 600;"));
    m_resetButton = makeButton(QStringLiteral("还原"), QStringLiteral("color: rgba(255,255,255,179); font-size: 15px;"),
                               "cropReset");
    m_doneButton = makeButton(QStringLiteral("完成"), QStringLiteral("color: #FFEB3B; font-size: 16px; font-weight: bold;"),
                              "cropDone");
    bar->addWidget(m_cancelButton);
    bar->addWidget(m_titleLabel, 1);
    bar->addWidget(m_resetButton);
    bar->addWidget(m_doneButton);

    m_hintLabel = new WrappedLabel(QStringLiteral("拖动或双指缩放调整显示区域，双击还原"), 3, this);
    m_hintLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_hintLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 14px;"));
    // Drags and double clicks that begin on the hint have to reach the page underneath.
    m_hintLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The captions read in the user's language: the page sits over a window of the app, whose scope it finds
    // once it is in the tree (bound again when it shows).
    m_literals = new LiteralTexts(this);
    m_literals->addButton(m_cancelButton, QStringLiteral("取消"));
    m_literals->addButton(m_resetButton, QStringLiteral("还原"));
    m_literals->addButton(m_doneButton, QStringLiteral("完成"));
    m_literals->addLabel(m_hintLabel, QStringLiteral("拖动或双指缩放调整显示区域，双击还原"));
    m_literals->bind();

    connect(m_cancelButton, &QPushButton::clicked, this, &AppImageCropPage::cancel);
    connect(m_resetButton, &QPushButton::clicked, this, &AppImageCropPage::reset);
    connect(m_doneButton, &QPushButton::clicked, this, &AppImageCropPage::confirm);

    // Comes last because load() runs immediately up to its first co_await, and so needs the
    // members set up above.
    startDetached(load(), QStringLiteral("crop page: load"));
}

AppImageCropPage::~AppImageCropPage()
{
    // Leaving the page any other way (the window closes, the navigator drops it) answers no result.
    finish(QVariant());
}

QCoro::Task<void> AppImageCropPage::load()
{
    // The page may be closed during decoding. The coroutine then resumes with a dangling this, so
    // self is checked before any member is used.
    QPointer<AppImageCropPage> self(this);
    // Copied so that the worker never reads the page.
    const QString path = m_path;
    // Decoding a camera-size photo is kept off the UI thread.
    // The work and its future are named: GCC 12 destroys temporaries of a co_await expression twice.
    auto decode = [path]() {
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a photo taken upright has the width and
        // height the user sees.
        reader.setAutoTransform(true);
        return reader.read();
    };
    QFuture<QImage> decoding = QtConcurrent::run(decode);
    QImage image = co_await decoding;
    if (!self)
        co_return;
    if (image.isNull()) {
        qCInfo(lcImageCrop) << "cannot read the picture to crop";
        // m_image stays null, which makes updateGesture() and confirm() do nothing; the page can
        // still be cancelled.
        m_loadFailed = true;
    } else {
        m_image = std::move(image);
        m_loadFailed = false;
    }
    update();
    Q_EMIT loadedChanged();
}

// Computed from the current size on each call, so painting, clamping and cropping agree after a
// resize. The page passes no safe-area insets.
QRectF AppImageCropPage::frameRect() const
{
    return AppImageCropGeometry::frameRect(QSizeF(size()), 0, 0, m_aspectRatio);
}

void AppImageCropPage::beginGesture()
{
    m_scaleAtGestureStart = m_scale;
}

// scaleFactor is relative to the scale saved by beginGesture(), whereas focalDelta is the movement
// since the last call. The offset is not scaled, so zooming keeps the picture's centre in place
// until the clamp moves it.
void AppImageCropPage::updateGesture(double scaleFactor, const QPointF &focalDelta)
{
    if (m_image.isNull() || m_finished)
        return;
    const double nextScale = std::clamp(m_scaleAtGestureStart * scaleFactor, minScale, maxScale);
    // Clamped with the new scale, because zooming out leaves less room: an offset allowed at scale
    // 2 could uncover the frame's edge at scale 1.
    m_offset = AppImageCropGeometry::clampOffset(m_offset + focalDelta, nextScale, frameRect(), m_image.size());
    m_scale = nextScale;
    update();
}

void AppImageCropPage::reset()
{
    m_scale = 1;
    m_offset = QPointF();
    update();
}

void AppImageCropPage::cancel()
{
    finish(QVariant());
}

void AppImageCropPage::finish(const QVariant &result)
{
    if (m_finished)
        return;
    // Set before emitting, as a receiver may call back into the page or destroy it, and the
    // destructor calls finish() too.
    m_finished = true;
    Q_EMIT finished(result);
}

void AppImageCropPage::confirm()
{
    // Rejects presses before the picture has loaded, during a write and after the result.
    // m_processing is cleared again only when a write fails.
    if (m_image.isNull() || m_processing || m_finished)
        return;
    m_processing = true;
    updateButtons();
    update();
    startDetached(runConfirm(), QStringLiteral("crop page: write"));
}

QCoro::Task<void> AppImageCropPage::runConfirm()
{
    QPointer<AppImageCropPage> self(this);
    // The worker gets its own reference to the pixels and a copy of the frame, offset and scale.
    // Dragging on while the write runs therefore changes the page but not the file.
    const QImage image = m_image;
    const AppImageCropRequest request{frameRect(), m_offset, m_scale, m_aspectRatio, m_maxOutputLongSide};
    QString path;
    bool failed = false;
    try {
        // The work and its future are named: GCC 12 destroys temporaries of a co_await expression twice.
        auto write = [image, request]() { return writeCroppedImage(image, request); };
        QFuture<QString> writing = QtConcurrent::run(write);
        // An exception thrown on the worker is rethrown here, where the catch block just records
        // it; the page may be gone by now, so nothing is shown before the check of self.
        path = co_await writing;
    } catch (const std::exception &error) {
        qCWarning(lcImageCrop) << "crop failed:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        AppToast::show(this, QStringLiteral("图片裁切失败，请重试"), 4000);
        // Makes the page usable again with offset and scale untouched, so the user can simply
        // press the button once more.
        m_processing = false;
        updateButtons();
        update();
        co_return;
    }
    finish(path);
}

void AppImageCropPage::updateButtons()
{
    for (QPushButton *button : {m_cancelButton, m_resetButton, m_doneButton})
        button->setEnabled(!m_processing);
}

void AppImageCropPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size changes the frame and with it the room for the offset, so an old value could
    // leave part of the frame uncovered.
    if (!m_image.isNull())
        m_offset = AppImageCropGeometry::clampOffset(m_offset, m_scale, frameRect(), m_image.size());
    layoutChrome();
}

void AppImageCropPage::layoutChrome()
{
    m_topBar->setGeometry(0, 0, width(), int(kTopBarHeight));
    const QRectF frame = frameRect();
    // The hint starts 22 px below the frame and may use the rest of the height. On a 400 x 800
    // page with a square frame that ends at 576, it starts at 598.
    const int top = int(frame.bottom() + 22);
    m_hintLabel->setGeometry(int(kSideMargin), top, std::max(0, width() - int(2 * kSideMargin)),
                             std::max(0, height() - top));
    m_topBar->raise();
}

void AppImageCropPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = frameRect();

    auto drawSpinner = [&painter](const QPointF &centre) {
        painter.setPen(QPen(kYellow, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
        // starts at the top and runs 270 degrees clockwise.
        painter.drawArc(QRectF(centre - QPointF(14, 14), QSizeF(28, 28)), 90 * 16, -270 * 16);
    };

    if (m_loadFailed) {
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("图片读取失败"));
    } else if (m_image.isNull()) {
        drawSpinner(QRectF(rect()).center());
    } else {
        // Has to stay the same formula as in sourceRect(), or the file would show a different part
        // than the frame on the screen.
        const double s = AppImageCropGeometry::coverScale(frame, m_image.size()) * m_scale;
        const QSizeF shown(s * m_image.width(), s * m_image.height());
        const QPointF centre = frame.center() + m_offset;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown), m_image);
    }
    // Drawn after the picture so that it shades the parts outside the frame; it also appears while
    // loading and after a failed read.
    paintOverlay(painter, frame);

    if (m_processing) {
        painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
        drawSpinner(QRectF(rect()).center());
    }
}

void AppImageCropPage::paintOverlay(QPainter &painter, const QRectF &frame)
{
    QPainterPath shade;
    // With the odd-even rule the frame, lying inside both shapes, counts twice and stays clear,
    // while everything around it is shaded.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(rect()));
    shade.addRoundedRect(frame, 3, 3);
    painter.fillPath(shade, QColor(0, 0, 0, 0x99));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.drawRoundedRect(frame, 3, 3);

    painter.setPen(QPen(QColor(255, 255, 255, 153), 0.6));
    // Two lines each way split the frame into thirds: a 352 px wide frame starting at 24 gets them
    // at about 141 and 259.
    for (int i = 1; i <= 2; ++i) {
        const double x = frame.left() + frame.width() * i / 3;
        const double y = frame.top() + frame.height() * i / 3;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
}

void AppImageCropPage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    beginGesture();
    m_dragLast = event->position();
}

void AppImageCropPage::mouseMoveEvent(QMouseEvent *event)
{
    // Set by a left press and cleared on release, so moves without a drag are ignored.
    if (!m_dragLast)
        return;
    const QPointF delta = event->position() - *m_dragLast;
    m_dragLast = event->position();
    // Factor 1.0 keeps the scale saved at the last beginGesture(). Turning the wheel in mid-drag
    // saves it anew, so the next move does not undo that zoom.
    updateGesture(1.0, delta);
}

void AppImageCropPage::mouseReleaseEvent(QMouseEvent *)
{
    m_dragLast.reset();
}

// Qt sends this in place of the second press, so no new drag begins with it.
void AppImageCropPage::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        reset();
}

void AppImageCropPage::wheelEvent(QWheelEvent *event)
{
    // One wheel notch (120) zooms by about 20 %, as a short pinch would.
    const double steps = event->angleDelta().y();
    if (steps == 0)
        return;
    // Each wheel event is a gesture of its own, so its factor applies to the current scale. A
    // notch of 120 gives 1.0015^120, about 1.197, and -120 gives about 0.835.
    beginGesture();
    updateGesture(std::pow(1.0015, steps), QPointF());
    event->accept();
}

void AppImageCropPage::keyPressEvent(QKeyEvent *event)
{
    // While the file is being written Escape does not cancel and goes to the base class instead.
    if (event->key() == Qt::Key_Escape && !m_processing) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppImageCropPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_literals->bind();
}

QCoro::Task<std::optional<QString>> showAppImageCropPage(QWidget *parent, QString path, QString title,
                                                         double aspectRatio, std::optional<double> maxOutputLongSide)
{
    QWidget *host = parent ? parent->window() : nullptr;
    // A guarded pointer, because the page can be destroyed along with its window while this waits;
    // its destructor then still emits a null result.
    QPointer<AppImageCropPage> page = new AppImageCropPage(std::move(path), std::move(title), aspectRatio,
                                                           maxOutputLongSide, host);
    presentOverWindow(page, host);
    PageFinished<AppImageCropPage> closing(page);
    const QVariant result = co_await closing;
    // Deferred deletion, since this code may be resumed from within the page's own signal.
    if (page)
        page->deleteLater();
    // Cancelling and destruction give a null QVariant, whereas a finished crop gives the path as a
    // string.
    if (result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

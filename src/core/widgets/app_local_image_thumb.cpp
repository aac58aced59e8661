/*
 * Picks a source for a small picture in the constructor, then either hands the whole job to a
 * network element or decodes the picture itself. Encoded pictures go through showEncoded(), which
 * decodes small ones on the spot and large ones in a detached task; both ways meet in accept().
 * The display state decides whether the fallback child is visible and whether paintEvent() draws.
 * Since the source never changes afterwards, a late decode needs to check just that the widget
 * still exists.
 */
#include "core/widgets/app_local_image_thumb.h"

#include "core/utils/fire_and_forget.h"
#include "core/images/image_decoding.h"
#include "core/widgets/app_network_image.h"

#include <QPainter>

#include <cmath>

namespace {

bool isRemoteAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

// The bytes a "data:[<type>][;base64],<data>" address carries; nothing when it is malformed.
std::optional<QByteArray> dataAddressBytes(const QString &address)
{
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // The 5 skips "data:", so "data:image/png;base64,AAAA" gives the header "image/png;base64".
    const QString header = address.mid(5, comma - 5);
    const QByteArray payload = address.mid(comma + 1).toUtf8();
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // Percent escapes are undone first, because "+", "/" and "=" may arrive escaped inside the
        // base64 text. Decoding is strict: one bad character makes the whole address malformed
        // instead of giving damaged bytes.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

// The whole-pixel size of an asked side; 0 when it is not asked or not usable.
int askedPixels(std::optional<double> side)
{
    // Rounds up, so 40.2 becomes 41. Infinite, NaN, zero and negative sides count as not asked.
    return side && std::isfinite(*side) && *side > 0 ? int(std::ceil(*side)) : 0;
}

} // namespace

AppLocalImageThumb::AppLocalImageThumb(QString path, std::optional<QByteArray> bytes, std::optional<double> width,
                                       std::optional<double> height, QWidget *fallback, QWidget *parent)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
    , m_fallback(fallback)
{
    if (fallback) {
        fallback->setParent(this);
        fallback->hide();
    }
    const QString trimmed = path.trimmed();
    // Non-empty bytes win over any address, so such a thumbnail is sized as asked even when its
    // path is remote.
    const bool network = !(bytes && !bytes->isEmpty()) && isRemoteAddress(trimmed);
    // The network element takes the box it is placed in; every other case is sized as asked.
    if (!network) {
        if (const int w = askedPixels(width))
            setFixedWidth(w);
        if (const int h = askedPixels(height))
            setFixedHeight(h);
    }

    if (bytes && !bytes->isEmpty()) {
        showEncoded(QString(), *bytes);
    } else if (trimmed.isEmpty()) {
        setDisplay(Display::fallback);
    } else if (network) {
        AppNetworkImageOptions options;
        options.fit = AppImageFit::cover;
        options.backgroundColor = QColor(0xF8, 0xF9, 0xFA);
        options.alignment = Qt::AlignCenter;
        // Low filter quality is bilinear filtering, which is Qt's smooth transformation.
        options.filterQuality = Qt::SmoothTransformation;
        options.fadeInDurationMs = 150;
        options.cacheNamespace = QStringLiteral("app_network_image");
        options.priority = NetworkImageLoadPriority::foreground;
        // m_network must be set before setDisplay() runs: from then on the network element places
        // and shows the fallback, and this class leaves it alone.
        m_network = new AppNetworkImage(trimmed, options, this);
        if (m_fallback)
            m_network->setFallback(m_fallback);
        m_network->setGeometry(rect());
        setDisplay(Display::network);
    } else if (trimmed.startsWith(QLatin1String("data:"))) {
        const std::optional<QByteArray> carried = dataAddressBytes(trimmed);
        if (carried && !carried->isEmpty())
            showEncoded(QString(), *carried);
        else
            setDisplay(Display::fallback);
    } else if (trimmed.startsWith(QLatin1String("blob:"))) {
        setDisplay(Display::fallback);
    } else {
        showEncoded(trimmed, QByteArray());
    }
}

AppLocalImageThumb::~AppLocalImageThumb() = default;

QSize AppLocalImageThumb::sizeHint() const
{
    const int w = askedPixels(m_width);
    const int h = askedPixels(m_height);
    if (w && h)
        return QSize(w, h);
    const QSize base = QWidget::sizeHint();
    return QSize(w ? w : base.width(), h ? h : base.height());
}

QSize AppLocalImageThumb::decodeSize() const
{
    // Enough pixels for the box on this screen; a side that is not asked is left free.
    const qreal dpr = devicePixelRatioF();
    // A 48 px side on a screen with a ratio of 1.5 asks for 72 pixels; a side that is not asked
    // stays 0.
    return QSize(int(std::ceil(askedPixels(m_width) * dpr)), int(std::ceil(askedPixels(m_height) * dpr)));
}

void AppLocalImageThumb::showEncoded(const QString &path, const QByteArray &bytes)
{
    // An empty path means that the picture is in `bytes`; the same convention holds for the
    // decoding calls below.
    const bool large = path.isEmpty() ? isLargeImageBytes(bytes) : isLargeImageFile(path);
    if (!large) {
        accept(path.isEmpty() ? decodeImageBytes(bytes, decodeSize()) : decodeImageFile(path, decodeSize()));
        return;
    }
    setDisplay(Display::loading);
    startDetached(decodeOffThread(path, bytes, decodeSize()), QStringLiteral("thumbnail: decode"));
}

QCoro::Task<void> AppLocalImageThumb::decodeOffThread(QString path, QByteArray bytes, QSize size)
{
    // The widget may be destroyed while the worker decodes, so no member may be touched after the
    // wait until this pointer has been checked. The path and bytes are taken by value, as the
    // caller's references do not outlive the wait.
    QPointer<AppLocalImageThumb> self(this);
    QImage image = co_await decodeImageOffThread(std::move(path), std::move(bytes), size);
    if (!self)
        co_return;
    accept(std::move(image));
}

// For a small picture this runs inside the constructor, before a caller can have connected to
// settled(); display() tells the outcome in that case.
void AppLocalImageThumb::accept(QImage image)
{
    m_image = std::move(image);
    setDisplay(m_image.isNull() ? Display::fallback : Display::picture);
    Q_EMIT settled();
}

void AppLocalImageThumb::setDisplay(Display display)
{
    m_display = display;
    if (m_fallback && !m_network) {
        m_fallback->setGeometry(rect());
        m_fallback->setVisible(display == Display::fallback);
    }
    update();
}

void AppLocalImageThumb::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_network)
        m_network->setGeometry(rect());
    else if (m_fallback)
        m_fallback->setGeometry(rect());
}

void AppLocalImageThumb::paintEvent(QPaintEvent *)
{
    if (m_display != Display::picture || m_image.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Cover: the picture scaled to fill the box, centred, what overflows cropped.
    const QSizeF box(size());
    const QSizeF picture = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    if (box.isEmpty() || picture.isEmpty())
        return;
    // A 400x200 picture in a 100x100 box becomes 200x100 and is drawn from x = -50, which crops 50
    // px on each side.
    const QSizeF shown = picture.scaled(box, Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(QPointF((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2), shown),
                      m_image);
}

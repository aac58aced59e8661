/*
 * Draws a picture file into a transparent image of the requested size, centred and optionally
 * tinted, and shows that image in a fixed-size widget. Nothing is cached: a paint loads and
 * renders the stored path anew.
 */
#include "core/widgets/asset_icon.h"

#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

AssetIcon::AssetIcon(const QString &iconPath, QSize size, Qt::AspectRatioMode fit, std::optional<QColor> color,
                     QWidget *parent)
    : QWidget(parent)
    , m_path(iconPath)
    , m_fit(fit)
    , m_color(color)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool AssetIcon::isVectorPath(const QString &path)
{
    return path.toLower().endsWith(QLatin1String(".svg"));
}

QImage AssetIcon::render(const QString &iconPath, QSize size, Qt::AspectRatioMode fit, std::optional<QColor> color)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isVectorPath(iconPath)) {
        QSvgRenderer svg(iconPath);
        // With KeepAspectRatio, a 24x24 picture in a 48x32 icon becomes 32x32 and starts at x = 8.
        // An expanding fit makes it 48x48 at y = -8, and the image's edges crop it. A picture
        // without a default size fills the whole icon.
        QSizeF drawn = QSizeF(svg.defaultSize()).scaled(size, fit);
        if (drawn.isEmpty())
            drawn = size;
        svg.render(&p, QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn));
    } else {
        const QImage image(iconPath);
        if (!image.isNull()) {
            const QImage scaled = image.scaled(size, fit, Qt::SmoothTransformation);
            p.drawImage(QPointF((size.width() - scaled.width()) / 2.0, (size.height() - scaled.height()) / 2.0), scaled);
        }
    }
    // This must follow the drawing, since source-in keeps the alpha already there; an image that
    // failed to load stays fully transparent.
    if (color) {
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), *color);
    }
    return out;
}

void AssetIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, render(m_path, size(), m_fit, m_color));
}

/*
 * Supplies the icons, shadows and text styles the cards draw with. An icon is kept as SVG text
 * with its stroke colour already written in, and a small icon engine renders that text anew at
 * each size asked for, so it stays sharp. The shadow and style helpers keep no state and work only
 * on the painter or label they are given.
 */
#include "desktop/widgets/desktop_paint.h"

#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Gives only the inner shapes; desktopIcon wraps them in the root element that sets the 24-unit
// box and the stroke. A value outside the enum yields no shapes and so a blank icon.
QByteArray iconSvg(DesktopIcon kind)
{
    // 24-unit line drawings; the stroke colour is filled in at render time.
    switch (kind) {
    case DesktopIcon::search:
        return R"(<circle cx="10.5" cy="10.5" r="6.5"/><line x1="15.5" y1="15.5" x2="20.5" y2="20.5"/>)";
    case DesktopIcon::eye:
        return R"(<path d="M2 12c2.6-4.6 6-7 10-7s7.4 2.4 10 7c-2.6 4.6-6 7-10 7s-7.4-2.4-10-7z"/>)"
               R"(<circle cx="12" cy="12" r="3"/>)";
    case DesktopIcon::eyeOff:
        return R"(<path d="M2 12c2.6-4.6 6-7 10-7s7.4 2.4 10 7c-2.6 4.6-6 7-10 7s-7.4-2.4-10-7z"/>)"
               R"(<circle cx="12" cy="12" r="3"/><line x1="3" y1="3" x2="21" y2="21"/>)";
    case DesktopIcon::close:
        return R"(<line x1="6" y1="6" x2="18" y2="18"/><line x1="18" y1="6" x2="6" y2="18"/>)";
    case DesktopIcon::add:
        return R"(<line x1="12" y1="5" x2="12" y2="19"/><line x1="5" y1="12" x2="19" y2="12"/>)";
    case DesktopIcon::back:
        return R"(<polyline points="15,5 8,12 15,19"/>)";
    }
    return {};
}

// Holds its own SVG text, so a clone shares nothing that must outlive the original. The QIcon
// built on an engine owns and deletes it.
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(QByteArray svg)
        : m_svg(std::move(svg))
    {
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(m_svg);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        renderer.render(painter, QRectF(rect));
        painter->setOpacity(1.0);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pix(size);
        // A new pixmap's pixels are undefined, so it must be cleared before line art is drawn on
        // it.
        pix.fill(Qt::transparent);
        QPainter painter(&pix);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pix;
    }
    QIconEngine *clone() const override { return new SvgIconEngine(m_svg); }

private:
    QByteArray m_svg;
};

} // namespace

QIcon desktopIcon(DesktopIcon kind, const QColor &color)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"";
    // name() writes #rrggbb, so any alpha in the colour is lost.
    svg += color.name().toLatin1();
    svg += "\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
    svg += iconSvg(kind);
    svg += "</svg>";
    return QIcon(new SvgIconEngine(svg));
}

void paintDesktopShadow(QPainter &painter, const QRectF &card, qreal radius, qreal offsetY, qreal blur,
                        const QColor &color)
{
    // Stacked rounded outlines, fading outwards: close enough to a gaussian at these small alphas.
    painter.save();
    painter.setPen(Qt::NoPen);
    const int steps = std::max(1, int(std::ceil(blur / 2)));
    const qreal alphaPerStep = color.alphaF() / steps * 1.6;
    // Goes from the largest, faintest shape to the smallest, strongest one; as they overlap, the
    // shadow darkens inwards. With blur 6 there are 3 steps, growing the card by 3, 2 and 1 px at
    // a third, two thirds and all of alphaPerStep. The corner radius grows by the same amount,
    // which keeps the corners concentric. The middle is filled too, so the card has to be painted
    // afterwards.
    for (int i = steps; i >= 1; --i) {
        const qreal grow = blur / 2 * i / steps;
        QColor c = color;
        c.setAlphaF(std::min(1.0, alphaPerStep * (1.0 - qreal(i - 1) / steps)));
        painter.setBrush(c);
        painter.drawRoundedRect(card.translated(0, offsetY).adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
    }
    painter.restore();
}

QString desktopTextCss(const QColor &color, qreal pixelSize, int weight)
{
    return QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
        .arg(color.name())
        .arg(pixelSize)
        .arg(weight);
}

// Replaces whatever style sheet the label had rather than adding to it.
void styleDesktopLabel(QLabel *label, const QColor &color, qreal pixelSize, int weight)
{
    label->setStyleSheet(desktopTextCss(color, pixelSize, weight));
}

/*
 * Paints one of three poster designs in a fixed space of 650 x 1040 units, scaled to the widget's
 * width. Each pass builds a Painter, whose design method places header, storefront, information
 * card and footer at fixed coordinates. The first pass after a change of content or width shapes
 * the texts and stores them in the widget's ShopPosterLaidTexts; later passes replay them by
 * position. So the order and number of place() and heightOf() calls may depend only on the content
 * and the width, and whatever changes either must clear that store.
 */
#include "features/shop/presentation/shop_poster_canvas.h"

#include "core/localization/app_i18n.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/fitted_text.h"
#include "core/widgets/i18n_text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>

namespace shop_poster_canvas {

// The designs below also use literals derived from this size, such as 574 (650 less two margins of
// 38) and 612 (650 - 38), so changing the constant alone does not move them.
constexpr double canvasWidth = 650;
constexpr double canvasHeight = 1040;

struct Theme {
    bool english = false;
};

// Design sizes are drawn at 94 percent. QFont takes whole pixels here, so 26 gives 24.44 and is
// set as 24; styleOf() passes the unrounded value on separately. The lower bound of 1 keeps a tiny
// size valid for setPixelSize().
QFont font(double size, int weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, qRound(size * 0.94)));
    f.setWeight(weight >= 800 ? QFont::ExtraBold
                : weight >= 700 ? QFont::Bold
                : weight >= 600 ? QFont::DemiBold
                : weight >= 500 ? QFont::Medium
                                : QFont::Normal);
    return f;
}

// A text that does not fit its box at its size may shrink to three quarters of it before it is cut.
constexpr double smallestShare = 0.75;

void fillRounded(QPainter &p, const QRectF &rect, double radius, const QColor &fill)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, fill);
}

// A soft shadow under a card: a few widening translucent layers.
void drawShadow(QPainter &p, const QRectF &rect, double radius, QColor color, double offset, double blur)
{
    // Each layer carries a sixth of the colour's alpha, so the shadow is strongest where all six
    // overlap and fades outwards as fewer layers reach.
    const int layers = 6;
    const double alpha = color.alphaF() / layers;
    for (int i = 0; i < layers; ++i) {
        // With a blur of 23 the layers grow from 23 * 1 / 6 / 2 = 1.9 units to 11.5 units on each
        // side. The corner radius grows by the same amount, which keeps the rounded outlines
        // parallel.
        const double grow = blur * (i + 1) / layers / 2;
        QColor layer = color;
        layer.setAlphaF(alpha);
        fillRounded(p, rect.translated(0, offset).adjusted(-grow, -grow, grow, grow), radius + grow, layer);
    }
}

// Scales the image by the larger of the two ratios, so it fills the box and the excess is clipped
// evenly on both sides. A 1000 x 1000 image in a 574 x 326 box is scaled by 0.574 to 574 x 574 and
// loses 124 units at the top and at the bottom. The image must not be null, as its size is a
// divisor; storefront() checks that first.
void drawCover(QPainter &p, const QRectF &rect, const QImage &image, double radius)
{
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    // Intersecting keeps the rounded clip of the whole poster in force; replacing it would let a
    // picture at the poster's edge paint over the rounded corners.
    p.setClipPath(clip, Qt::IntersectClip);
    const double scale = std::max(rect.width() / image.width(), rect.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(target, image);
    p.restore();
}

// The order must match the icons in servicesRow(), and there must be three entries, because the
// loops over them run to a fixed 3.
QStringList serviceLabels(bool english)
{
    if (english)
        return {QStringLiteral("Phone sales"), QStringLiteral("Phone repair"), QStringLiteral("High-price recycling")};
    return {QStringLiteral("销售手机"), QStringLiteral("手机维修"), QStringLiteral("高价回收")};
}

// Lives for one paint pass and holds references to the painter, the content and the widget's
// store, which must all outlive it. Besides the cursors into that store, the methods share
// tagLeft, so modeTag() has to run before the brand is placed beside the tag.
class Painter
{
public:
    // `laid` holds the texts and heights of an earlier pass with the same content and width, or is empty: the
    // pass then lays them out and fills it. Shaping dozens of texts at every repaint (a page of the pager sliding)
    // would cost more than the painting.
    Painter(QPainter &p, const ShopPosterContent &c, double unit, ShopPosterLaidTexts &laid)
        : p(p)
        , c(c)
        , unit(unit)
        , laid(laid)
        , replay(!laid.texts.isEmpty())
    {
    }

    QString tr(const char *chinese, const char *english) const { return ShopPosterCanvas::text(c.english, chinese, english); }
    QString brand() const { return tr("Quindaroz小店", "Quindaroz Shop"); }
    QString subtitle() const
    {
        return tr("扫码进入小店，查看精选手机与数码商品", "Scan to enter the shop and view selected phones and digital products");
    }
    QString cta() const { return tr("扫一扫，进入我的小店", "Scan to enter my shop"); }
    QString footer() const { return tr("Quindaroz · 手机店进销存管理系统", "Quindaroz · Mobile shop inventory system"); }
    QString priceTag() const { return c.peer ? tr("同行价", "Peer price") : tr("顾客价", "Customer price"); }
    // One logical pixel in units.
    double px(double logical) const { return logical / unit; }

    // The poster's way of laying a text at `size` units: shrinking to three quarters of it before it is cut.
    static FittedTextStyle styleOf(double size, int weight, double lineHeight, int maxLines, Qt::Alignment align)
    {
        // For size 26 the text starts at 24.44 units and may shrink to 18.33 before it is cut.
        FittedTextStyle style;
        style.font = font(size, weight);
        style.px = size * 0.94;
        style.smallestPx = style.px * smallestShare;
        style.maxLines = maxLines;
        style.lineHeight = lineHeight;
        style.align = align;
        return style;
    }

    // Lays `text` into `box` (part of `frame`) at `size` units, paints it and keeps it for texts().
    FittedText place(const QRectF &frame, const QRectF &box, const QString &text, double size, int weight,
                     const QColor &color, double lineHeight, int maxLines, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
    {
        // On replay the stored layout is painted and only the colour is taken from this call;
        // text, box and size are ignored. A call added, skipped or moved between two passes would
        // therefore paint another call's text here.
        if (replay && nextText < laid.texts.size()) {
            const FittedText &fitted = laid.texts.at(nextText++);
            paintFittedText(p, fitted, color);
            return fitted;
        }
        FittedText fitted = fitText(text, box, styleOf(size, weight, lineHeight, maxLines, align));
        // Set before the append, so the stored copy carries the frame as well and texts() can
        // report it.
        fitted.frame = frame;
        paintFittedText(p, fitted, color);
        laid.texts.append(fitted);
        return fitted;
    }

    // The height `text` takes laid from the top of a box `width` wide: its ink down to the last line.
    double heightOf(const QString &text, double width, double size, int weight, double lineHeight, int maxLines)
    {
        // Heights have their own list and cursor, so measuring does not shift the positions of the
        // placed texts.
        if (replay && nextHeight < laid.heights.size())
            return laid.heights.at(nextHeight++);
        double height = 0;
        if (!text.trimmed().isEmpty()) {
            const FittedTextStyle style = styleOf(size, weight, lineHeight, maxLines, Qt::AlignLeft | Qt::AlignTop);
            // The trial box is taller than the allowed lines need, so the width and the line count
            // decide the fit rather than the height. For size 21, line height 1.45 and two lines
            // it is 2 * 19.74 * 2.65 = 104.6 units.
            const double tall = maxLines * style.px * (lineHeight + 1.2);
            height = fitText(text, QRectF(0, 0, width, tall), style).ink().bottom() + 1;
        }
        // The 0 of a blank text is stored too; leaving it out would shift each later height by one
        // on replay.
        laid.heights.append(height);
        return height;
    }

    // The price tag pill with its right edge at `right`, centred on `centerY`.
    void modeTag(double right, double centerY, bool onDark, bool classic)
    {
        const int weight = onDark ? 700 : 600;
        const double padX = onDark ? 18 : 16;
        const double padY = onDark ? 9 : 8;
        const QFont f = font(22, weight);
        // Measured at the same reduced size that place() uses below, with one unit to spare, so
        // the label fits the pill it determines.
        const double textWidth = fittedTextWidth(fittedTextFont(f, 22 * 0.94), priceTag()) + 1;
        const double height = 22 * 0.94 * 1.2 + padY * 2;
        // The pill grows to the left from its fixed right edge, so a longer label takes room from
        // the brand text. Its height is 20.68 * 1.2 + 16 = 40.8 units, or 42.8 on a dark ground.
        const QRectF pill(right - textWidth - padX * 2, centerY - height / 2, textWidth + padX * 2, height);
        QColor fill;
        QColor text;
        // The peer price has its own colours in every design, so it is tested before the
        // background.
        if (c.peer) {
            fill = QColor(0xFF1F2937);
            text = Qt::white;
        } else if (onDark) {
            fill = QColor(0xFFFFDF18);
            text = QColor(0xFF202124);
        } else {
            fill = QColor(0xFF202124);
            text = classic ? QColor(0xFFFFEB3B) : QColor(0xFFFFDF18);
        }
        fillRounded(p, pill, height / 2, fill);
        place(pill, pill.adjusted(padX, padY / 2, -padX, -padY / 2), priceTag(), 22, weight, text, 1.0, 1, Qt::AlignCenter);
        // Callers end the brand text 12 units before this edge. It is set on replay too, since the
        // pill is measured in every pass.
        tagLeft = pill.left();
    }

    void qrBox(const QRectF &box, double padding, double radius, const QColor &background)
    {
        qrRect = box;
        fillRounded(p, box, radius, background);
        // The clip, pen and smoothing hint set below end with the matching restore(), which also
        // brings back the poster's own clip that setClipPath() replaces here.
        p.save();
        QPainterPath outline;
        outline.addRoundedRect(box, radius, radius);
        p.setPen(QPen(QColor(0xFFE5E7EB), px(1)));
        p.drawPath(outline);
        p.setClipPath(outline);
        const double size = box.width();
        if (c.qr == ShopPosterContent::Qr::loading) {
            const double spinner = 0.2 * size;
            // The clamp works in logical pixels, to keep the caption readable on a small preview,
            // and the result is turned back into units. For a box of 184 at a width of 360, 0.08 *
            // 184 * 0.554 = 8.2 is raised to 10 pixels, or 18.1 units. The layout thus depends on
            // the width and not only on the content.
            const double fontPx = std::clamp(0.08 * size * unit, 10.0, 13.0) / unit;
            const double total = spinner + 0.06 * size + fontPx * 1.3;
            const double top = box.center().y() - total / 2;
            p.setPen(QPen(QColor(0xFFFFC107), px(3), Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // This arc starts at the top and runs clockwise through three quarters of a circle.
            p.drawArc(QRectF(box.center().x() - spinner / 2, top, spinner, spinner), 90 * 16, -270 * 16);
            // The size is divided by 0.94 because styleOf() multiplies by it; the text comes out
            // at exactly fontPx.
            place(box, QRectF(box.left() + padding, top + spinner + 0.06 * size, size - 2 * padding, fontPx * 1.3),
                  tr("小程序码加载中", "Loading code..."), fontPx / 0.94, 400, QColor(0xFF8B9098), 1.2, 1, Qt::AlignCenter);
        } else if (c.qr == ShopPosterContent::Qr::ready && !c.qrImage.isNull()) {
            const QRectF inner = box.adjusted(padding, padding, -padding, -padding);
            // White is laid under the code whatever the box's background is, so a transparent or
            // non-square image still stands on white.
            fillRounded(p, inner, 0, Qt::white);
            const QImage &image = c.qrImage;
            // The smaller ratio shows the whole code, with free space on one axis if it is not
            // square; the larger one, as in drawCover(), would cut off part of it.
            const double scale = std::min(inner.width() / image.width(), inner.height() / image.height());
            const QSizeF drawn(image.width() * scale, image.height() * scale);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(inner.center().x() - drawn.width() / 2, inner.center().y() - drawn.height() / 2,
                               drawn.width(), drawn.height()),
                        image);
        } else {
            // Reached for the error state and also for a ready state whose image is null. The
            // latter has no icon and a slightly larger caption, and mousePressEvent() accepts a
            // retry in both cases.
            const bool error = c.qr == ShopPosterContent::Qr::error;
            const double icon = error ? 0.18 * size : 0;
            const double fontPx = std::clamp((error ? 0.09 : 0.1) * size * unit, 11.0, 14.0) / unit;
            const double total = icon + (error ? 0.04 * size : 0) + fontPx * 1.3;
            // Icon, gap and caption are centred as one group; without an icon the first two are 0
            // and the caption alone sits in the middle.
            const double top = box.center().y() - total / 2;
            if (error)
                paintAppIcon(p, QRectF(box.center().x() - icon / 2, top, icon, icon).toRect(), QStringLiteral("sync"),
                             QColor(0xFFEF4444), qRound(icon));
            place(box, QRectF(box.left() + padding, top + total - fontPx * 1.3, size - 2 * padding, fontPx * 1.3),
                  tr("点击重试", "Tap to retry"), fontPx / 0.94, 800, QColor(0xFFEF4444), 1.2, 1, Qt::AlignCenter);
        }
        p.restore();
    }

    // The information card: QR box on the left or right, the text column centred vertically beside it.
    void infoCard(const QRectF &card, const QColor &fill, double radius, double padX, double padY, bool qrLeft,
                  double qrSize, double qrRadius, const QColor &qrBackground, double gap, double ownerFont,
                  double lineFont)
    {
        fillRounded(p, card, radius, fill);
        const QRectF inner = card.adjusted(padX, padY, -padX, -padY);
        // qrBoxRect() repeats this geometry with literal numbers for each design. A change to the
        // card, padding or QR size here must be made there too, or presses will be tested against
        // the wrong place.
        const QRectF qr(qrLeft ? inner.left() : inner.right() - qrSize, inner.center().y() - qrSize / 2, qrSize, qrSize);
        qrBox(qr, 14, qrRadius, qrBackground);
        const double textLeft = qrLeft ? qr.right() + gap : inner.left();
        // In the third design this leaves 574 - 48 - 184 - 24 = 318 units for the text.
        const double textWidth = inner.width() - qrSize - gap;
        QStringList lines;
        // Empty fields get no line and no gap. This changes the number of layout calls, which is
        // fine because new content always starts with an empty store.
        if (!c.phone.isEmpty())
            lines << AppI18n::fill(tr("电话：{phone}", "Phone: {phone}"), {{QStringLiteral("phone"), c.phone}});
        if (!c.address.isEmpty())
            lines << AppI18n::fill(tr("地址：{address}", "Address: {address}"), {{QStringLiteral("address"), c.address}});
        const QRectF column(textLeft, inner.top(), textWidth, inner.height());
        // All heights are measured before anything is placed, as the starting point of the centred
        // column depends on their sum.
        const double ownerHeight = heightOf(c.ownerName, textWidth, ownerFont, 800, 1.25, 1);
        QList<double> lineHeights;
        double height = ownerHeight;
        for (const QString &line : lines) {
            lineHeights << heightOf(line, textWidth, lineFont, 500, 1.45, 2);
            // The gap of 12 belongs to the line below it, so the sum has none at the end and a
            // card with only the owner's name centres just that name.
            height += 12 + lineHeights.constLast();
        }
        double y = inner.center().y() - height / 2;
        place(column, QRectF(textLeft, y, textWidth, ownerHeight), c.ownerName, ownerFont, 800, QColor(0xFF202124), 1.25, 1);
        y += ownerHeight;
        for (int i = 0; i < lines.size(); ++i) {
            y += 12;
            place(column, QRectF(textLeft, y, textWidth, lineHeights[i]), lines[i], lineFont, 500, QColor(0xFF727984), 1.45, 2);
            y += lineHeights[i];
        }
    }

    void servicesRow(const QRectF &row)
    {
        static const char *icons[] = {":/shop/icon-shop.svg", ":/shop/icon-repair.svg", ":/shop/icon-recycle.svg"};
        const QStringList labels = serviceLabels(c.english);
        const double column = row.width() / 3;
        for (int i = 0; i < 3; ++i) {
            const double x = row.left() + i * column;
            QSvgRenderer renderer(QString::fromLatin1(icons[i]));
            renderer.render(&p, QRectF(x + column / 2 - 25, row.top(), 50, 50));
            // The cell reaches 8 units below the row to give a two-line label more room. With the
            // row at 828 and 86 high it ends at 922, just above the footer rule at 924.
            const QRectF cell(x, row.top(), column, row.height() + 8);
            place(cell, QRectF(x + 4, row.top() + 56, column - 8, cell.height() - 56), labels[i], 20, 700,
                  QColor(0xFF202124), 1.15, 2, Qt::AlignHCenter | Qt::AlignTop);
        }
    }

    // Draws the picture for a shop that has none. With `inset` it also carries the shop name, the
    // subtitle and the service pills; the dark design passes false, as it writes its own texts
    // over the hero.
    void defaultStorefront(const QRectF &box, double radius, bool inset)
    {
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        p.setClipPath(clip, Qt::IntersectClip);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, QColor(0xFF10151B));
        gradient.setColorAt(0.46, QColor(0xFF151B22));
        gradient.setColorAt(1, QColor(0xFF05080C));
        p.fillRect(box, QColor(0xFF202124));
        p.fillRect(box, gradient);
        QColor grid(255, 255, 255);
        grid.setAlphaF(0.055);
        p.setPen(QPen(grid, px(1)));
        // The grid keeps 23 logical pixels between its lines at any poster width. The loops run up
        // to one step past the box and the clip cuts off the excess.
        const double step = px(23);
        for (double x = 0; x <= box.width() + step; x += step)
            p.drawLine(QPointF(box.left() + x, box.top()), QPointF(box.left() + x, box.bottom()));
        for (double y = 0; y <= box.height() + step; y += step)
            p.drawLine(QPointF(box.left(), box.top() + y), QPointF(box.right(), box.top() + y));
        // fromRgba() keeps the alpha byte, here 0x12, whereas the QColor constructor used for the
        // solid colours ignores it and gives an opaque colour.
        p.setPen(QPen(QColor::fromRgba(0x12FFDF18), 0.07 * box.width()));
        p.setBrush(Qt::NoBrush);
        // The centre lies beyond the bottom right corner, so only an arc of the circle shows
        // inside the clip.
        p.drawEllipse(QPointF(box.left() + 1.06 * box.width(), box.top() + 1.08 * box.height()), 0.22 * box.width(),
                      0.22 * box.width());
        p.setPen(Qt::NoPen);

        QColor yellow(0xFFFFDF18);
        yellow.setAlphaF(0.14);
        const double d1 = inset ? 260 : 360;
        p.setBrush(yellow);
        p.drawEllipse(QRectF(box.right() + (inset ? 60 : 40) - d1, box.top() - (inset ? 80 : 60), d1, d1));
        yellow.setAlphaF(0.07);
        const double d2 = inset ? 270 : 360;
        const double border = inset ? 42 : 54;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(yellow, border));
        const QRectF ring(box.right() + (inset ? 80 : 110) - d2, box.bottom() + (inset ? 96 : 130) - d2, d2, d2);
        // A pen paints half its width on either side of the path. Shrinking the ellipse by half
        // the border puts the ring's outer edge exactly on `ring`.
        p.drawEllipse(ring.adjusted(border / 2, border / 2, -border / 2, -border / 2));
        p.setPen(Qt::NoPen);

        if (inset) {
            const double cardWidth = box.width() - 68;
            const double textWidth = cardWidth - 60;
            // At least 1, so an empty shop name still gets a box with some height.
            const double nameHeight = std::max(heightOf(c.shopName, textWidth, 46, 800, 1.12, 1), 1.0);
            const double subHeight = heightOf(subtitle(), textWidth, 26, 600, 1.35, 1);
            // The card's height follows the measured texts: 28 above, 14 between them and 28
            // below.
            const QRectF card(box.left() + 34, box.top() + 34, cardWidth, 28 + nameHeight + 14 + subHeight + 28);
            drawShadow(p, card, 26, QColor(0, 0, 0, 56), 9, 21);
            fillRounded(p, card, 26, QColor(255, 255, 255, 20));
            p.setPen(QPen(QColor(255, 255, 255, 31), px(1)));
            p.drawRoundedRect(card, 26, 26);
            p.setPen(Qt::NoPen);
            place(card, QRectF(card.left() + 30, card.top() + 28, textWidth, nameHeight), c.shopName, 46, 800,
                  Qt::white, 1.12, 1);
            place(card, QRectF(card.left() + 30, card.top() + 28 + nameHeight + 14, textWidth, subHeight), subtitle(), 26,
                  600, QColor(255, 255, 255, 184), 1.35, 1);

            // The pills hold their label on up to two lines.
            const QStringList labels = serviceLabels(c.english);
            const double rowWidth = box.width() - 68;
            // Three pills and two gaps of 14 fill the row: in a box 574 wide, (506 - 28) / 3 =
            // 159.3 units each.
            const double pill = (rowWidth - 28) / 3;
            for (int i = 0; i < 3; ++i) {
                const QRectF r(box.left() + 34 + i * (pill + 14), box.bottom() - 30 - 44, pill, 44);
                fillRounded(p, r, 22, QColor::fromRgbF(1.0, 0xDF / 255.0, 0x18 / 255.0, 0.96));
                place(r, r.adjusted(8, 3, -8, -3), labels[i], 20, 800, QColor(0xFF171717), 1.0, 2, Qt::AlignCenter);
            }
        }
        p.restore();
    }

    // Chooses between the picture, a plain grey area when an address is known but no image is
    // there yet, and the drawn default when there is neither. The default places texts of its own,
    // so the choice changes the sequence in the store; it depends on the content alone.
    void storefront(const QRectF &box, double radius, bool inset)
    {
        if (!c.storefrontImage.isNull())
            drawCover(p, box, c.storefrontImage, radius);
        else if (c.hasStorefrontUrl)
            fillRounded(p, box, radius, QColor(0xFFEFF2F6));
        else
            defaultStorefront(box, radius, inset);
    }

    // A header of brand row, gap, shop name and subtitle from `top` inside [left, right], above `limit` (where the
    // storefront covers the band, or its padding begins). The name takes the room the subtitle's first line leaves;
    // the subtitle takes the rest.
    void headerTexts(double left, double right, double top, double limit, double brandWeight, bool onDark,
                     bool classic, double rowGap, double nameFont, const QColor &nameColor, double subGap,
                     int subWeight, const QColor &subColor)
    {
        const QRectF band(0, 0, canvasWidth, limit);
        const double rowHeight = 44;
        // Must come first: the brand's width in the next call is taken from the tagLeft it sets.
        modeTag(right, top + rowHeight / 2, onDark, classic);
        place(band, QRectF(left, top, tagLeft - left - 12, rowHeight), brand(), 24, int(brandWeight),
              onDark ? QColor(Qt::white) : QColor(0xFF202124), 1.0, 1, Qt::AlignLeft | Qt::AlignVCenter);
        const double y = top + rowHeight + rowGap;
        const double width = right - left;
        // The huge width keeps the subtitle on one line, so this is the height of a single
        // unwrapped line, reserved below the name.
        const double subLine = heightOf(subtitle(), 1e6, 26, subWeight, 1.45, 1);
        const FittedText name = place(band, QRectF(left, y, width, limit - y - subGap - subLine), c.shopName, nameFont,
                                      800, nameColor, 1.12, 2);
        // Starts from the name's real ink and not from its box, so the subtitle moves up under a
        // one-line name and gains the room left over. A name without lines leaves the subtitle at
        // the gap below `y`.
        const double subTop = (name.lines.isEmpty() ? y : name.ink().bottom() + 1) + subGap;
        place(band, QRectF(left, subTop, width, limit - subTop), subtitle(), 26, subWeight, subColor, 1.45, 2);
    }

    void footerBlock(double top, double ruleGap, double ctaFont, int ctaWeight, double gap, double footFont, int footWeight)
    {
        p.fillRect(QRectF(38, top, 574, px(1)), QColor(0xFFECEFF3));
        // The frame ends 24 units above the bottom edge, at 1016; the footer text gets whatever
        // the call to action leaves of it.
        const QRectF footerFrame(38, top, 574, canvasHeight - 24 - top);
        const double ctaHeight = heightOf(cta(), 1e6, ctaFont, ctaWeight, 1.35, 1);
        const double y = top + ruleGap;
        place(footerFrame, QRectF(38, y, 574, ctaHeight), cta(), ctaFont, ctaWeight, QColor(0xFF202124), 1.35, 1,
              Qt::AlignHCenter | Qt::AlignTop);
        place(footerFrame, QRectF(38, y + ctaHeight + gap, 574, footerFrame.bottom() - y - ctaHeight - gap), footer(),
              footFont, footWeight, QColor(0xFF8B9098), 1.45, 1, Qt::AlignHCenter | Qt::AlignTop);
    }

    void third()
    {
        const QRectF card(0, 0, canvasWidth, canvasHeight);
        // Drawn before the clip is set, because the clip would remove it from the rounded corners,
        // where it shows.
        drawShadow(p, card, 32, QColor::fromRgba(0x1A000000), 9, 23);
        QPainterPath clip;
        clip.addRoundedRect(card, 32, 32);
        p.setClipPath(clip);
        p.fillRect(card, Qt::white);
        p.fillRect(QRectF(0, 0, 650, 300), QColor(0xFFFFDF18));
        // The storefront covers the band from 258: the texts end 12 above it.
        headerTexts(38, 612, 34, 246, 800, false, false, 44, 52, QColor(0xFF111111), 16, 600, QColor(0xFF4B4300));
        storefront(QRectF(38, 258, 574, 300), 28, true);
        infoCard(QRectF(38, 586, 574, 228), QColor(0xFFF7F8FA), 28, 24, 22, true, 184, 24, Qt::white, 24, 34, 21);
        servicesRow(QRectF(38, 828, 574, 86));
        footerBlock(924, 16, 28, 800, 10, 21, 500);
    }

    void classic()
    {
        const QRectF card(0, 0, canvasWidth, canvasHeight);
        drawShadow(p, card, 32, QColor::fromRgba(0x1A12181F), 9, 23);
        QPainterPath clip;
        clip.addRoundedRect(card, 32, 32);
        p.setClipPath(clip);
        p.fillRect(card, Qt::white);
        p.fillRect(QRectF(0, 0, 650, 260), QColor(0xFFFFEB3B));
        // The yellow band ends at 260 and the storefront begins only at 294, so the texts stop at
        // 232, 28 units inside the band. This design has no servicesRow(); the services appear
        // only in the pills of the default storefront.
        headerTexts(38, 612, 34, 260 - 28, 700, false, true, 38, 48, QColor(0xFF111111), 14, 500, QColor(0xFF443F00));
        storefront(QRectF(38, 294, 574, 326), 24, true);
        infoCard(QRectF(38, 648, 574, 242), QColor(0xFFF7F8FA), 24, 26, 26, false, 190, 22, Qt::white, 24, 32, 20);
        footerBlock(918, 22, 26, 700, 8, 21, 400);
    }

    void alt()
    {
        const QRectF card(0, 0, canvasWidth, canvasHeight);
        drawShadow(p, card, 32, QColor::fromRgba(0x1F12181F), 9, 23);
        QPainterPath clip;
        clip.addRoundedRect(card, 32, 32);
        p.setClipPath(clip);
        p.fillRect(card, QColor(0xFF11161C));
        const QRectF hero(0, 0, 650, 540);
        // Needs no radius of its own, since the clip above already rounds the hero's upper
        // corners.
        storefront(hero, 0, false);
        // Darkens the hero from 12 percent at the top to 78 percent at the bottom, so the white
        // texts stand out from a bright picture.
        QLinearGradient shade(hero.topLeft(), hero.bottomLeft());
        shade.setColorAt(0, QColor::fromRgbF(0x11 / 255.0, 0x16 / 255.0, 0x1C / 255.0, 0.12));
        shade.setColorAt(1, QColor::fromRgbF(0x11 / 255.0, 0x16 / 255.0, 0x1C / 255.0, 0.78));
        p.fillRect(hero, shade);
        const double rowHeight = 44;
        modeTag(614, 34 + rowHeight / 2, true, false);
        // The hero's texts stand over its lower part, which the information card covers from 492.
        const QRectF heroFrame(0, 0, canvasWidth, 492);
        // The width is tagLeft less the left margin of 36 and a gap of 12.
        place(heroFrame, QRectF(36, 34, tagLeft - 48, rowHeight), brand(), 24, 800, Qt::white, 1.0, 1,
              Qt::AlignLeft | Qt::AlignVCenter);
        // The hero is laid out from the bottom up: the subtitle ends at 466, 26 units above the
        // card, and the name fills the space from 102 to 16 above the subtitle, aligned to its
        // bottom.
        const double subBottom = 540 - 74;
        const double subTop = subBottom - heightOf(subtitle(), 578, 26, 600, 1.45, 2);
        const QRectF subBox(36, subTop, 578, subBottom - subTop);
        const double nameTop = 34 + rowHeight + 24;
        place(heroFrame, QRectF(36, nameTop, 578, subTop - 16 - nameTop), c.shopName, 54, 800, Qt::white, 1.12, 2,
              Qt::AlignLeft | Qt::AlignBottom);
        place(heroFrame, subBox, subtitle(), 26, 600, QColor(255, 255, 255, 214), 1.45, 2, Qt::AlignLeft | Qt::AlignBottom);
        // Painted after the hero and its shade, because it overlaps them from 492 to 540.
        infoCard(QRectF(38, 492, 574, 258), Qt::white, 28, 28, 28, false, 192, 24, QColor(0xFFF6F7F9), 22, 34, 21);
        const QRectF pill(38, 782, 574, 86);
        fillRounded(p, pill, 43, QColor(0xFFFFDF18));
        place(pill, pill.adjusted(24, 8, -24, -8), cta(), 28, 800, QColor(0xFF202124), 1.0, 1, Qt::AlignCenter);
        p.fillRect(QRectF(38, 894, 574, px(1)), QColor(255, 255, 255, 36));
        const QRectF footerFrame(38, 894, 574, canvasHeight - 24 - 894);
        place(footerFrame, QRectF(38, 894 + 24, 574, footerFrame.bottom() - 894 - 24), footer(), 22, 500,
              QColor(255, 255, 255, 173), 1.45, 1, Qt::AlignHCenter | Qt::AlignTop);
    }

    QPainter &p;
    const ShopPosterContent &c;
    double unit;
    // Left edge of the price tag in units, valid once modeTag() has run.
    double tagLeft = 0;
    QRectF qrRect;
    ShopPosterLaidTexts &laid;
    // Fixed at construction: texts appended during the first pass do not turn that same pass into
    // a replay.
    bool replay = false;
    qsizetype nextText = 0;
    qsizetype nextHeight = 0;
};

} // namespace shop_poster_canvas

ShopPosterCanvas::ShopPosterCanvas(int templateIndex, QWidget *parent)
    : QWidget(parent)
    , m_template(std::clamp(templateIndex, 0, 2))
{
    // The index is clamped, so 7 becomes 2 and the object name always ends in 0, 1 or 2.
    setObjectName(QStringLiteral("shopPosterCanvas%1").arg(m_template));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFixedSize(sizeHint());
}

QString ShopPosterCanvas::text(bool english, const char *chinese, const char *englishText)
{
    return english ? QString::fromUtf8(englishText) : QString::fromUtf8(chinese);
}

void ShopPosterCanvas::setPosterWidth(int width)
{
    // A width of 0 would make the unit 0, by which px() and qrBox() divide.
    m_width = std::max(1, width);
    m_laid = {}; // the QR box's texts follow the width in logical pixels
    setFixedSize(sizeHint());
    update();
}

QString ShopPosterCanvas::standInShopName(bool english)
{
    return text(english, "Quindaroz小店", "Quindaroz Store");
}

void ShopPosterCanvas::setContent(const ShopPosterContent &content)
{
    m_content = content;
    // The shop's own texts among the design's captions; the stand-in for a missing name is the poster's.
    QStringList shopTexts{content.shopName, content.ownerName, content.phone, content.address};
    shopTexts.removeAll(standInShopName(content.english));
    // An empty string equals a null one in Qt, so this drops every field left blank.
    shopTexts.removeAll(QString());
    markPaintedShopTexts(this, shopTexts);
    m_laid = {};
    update();
}

QSize ShopPosterCanvas::sizeHint() const
{
    // 1.6 is 1040 / 650. The height is rounded, so a width of 361 gives 578.
    return QSize(m_width, qRound(m_width * 1.6));
}

// Computed from the design's numbers and not from a finished paint, so it is valid before the
// widget is first shown. In the third design the box is 62, 608, 184, 184 in units, or about 34,
// 337, 102, 102 at a width of 360.
QRectF ShopPosterCanvas::qrBoxRect() const
{
    const double unit = m_width / shop_poster_canvas::canvasWidth;
    QRectF box;
    switch (m_template) {
    case 1: // classic: the card 38, 648, 574, 242 with padding 26, QR on the right
        // Right edge of the card less padding and box gives x = 396; the card's middle at 769 less
        // half the box gives y = 674.
        box = QRectF(38 + 574 - 26 - 190, 648 + 121 - 95, 190, 190);
        break;
    case 2:
        box = QRectF(38 + 574 - 28 - 192, 492 + 129 - 96, 192, 192);
        break;
    default:
        box = QRectF(38 + 24, 586 + 114 - 92, 184, 184);
        break;
    }
    return QRectF(box.topLeft() * unit, box.size() * unit);
}

// Const for callers, yet the first pass fills the mutable store. The painter is left scaled and
// clipped, and the returned list is the widget's own, emptied by the next setContent() or
// setPosterWidth().
const QList<FittedText> &ShopPosterCanvas::paintPoster(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double unit = m_width / shop_poster_canvas::canvasWidth;
    painter.scale(unit, unit);
    shop_poster_canvas::Painter poster(painter, m_content, unit, m_laid);
    switch (m_template) {
    case 1:
        poster.classic();
        break;
    case 2:
        poster.alt();
        break;
    default:
        poster.third();
        break;
    }
    return m_laid.texts;
}

QList<FittedText> ShopPosterCanvas::texts() const
{
    // Painting into a throwaway image makes the layout available without showing the widget, and
    // leaves the store filled for the next repaint. The image is declared before the painter
    // because it must outlive it.
    QImage scratch(sizeHint(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    return paintPoster(painter);
}

void ShopPosterCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPoster(painter);
}

void ShopPosterCanvas::mousePressEvent(QMouseEvent *event)
{
    // Everything but loading and a code that is really shown counts as retryable, matching the
    // last branch of qrBox().
    if (m_content.qr != ShopPosterContent::Qr::loading && !(m_content.qr == ShopPosterContent::Qr::ready && !m_content.qrImage.isNull())
        && qrBoxRect().contains(event->position()))
        Q_EMIT retryRequested();
    QWidget::mousePressEvent(event);
}

// Drawing helpers the desktop elements share: soft card shadows painted by hand (a QGraphicsEffect would
// re-render the whole card, table included, on every update), a few line icons, and text style sheets.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;
class QLabel;

enum class DesktopIcon { search, eye, eyeOff, close, add, back };

// A line icon drawn in `color` at any size.
QIcon desktopIcon(DesktopIcon kind, const QColor &color);

// A soft shadow under a rounded card: `offsetY` down, spread over about `blur` pixels.
void paintDesktopShadow(QPainter &painter, const QRectF &card, qreal radius, qreal offsetY, qreal blur,
                        const QColor &color);

// "color: ...; font-size: ...px; font-weight: ...; background: transparent;"
QString desktopTextCss(const QColor &color, qreal pixelSize, int weight);

// Sets a label's colour, size and weight.
void styleDesktopLabel(QLabel *label, const QColor &color, qreal pixelSize, int weight);

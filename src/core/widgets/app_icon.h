// The app's icons, looked up by name. Every icon is a picture shipped with the app (resources/icons, from the
// Breeze icon theme), never a character that a font may lack. The pictures are one-colour shapes, drawn in
// the colour asked for.
#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

class QPainter;
class QRect;

// Every icon name in use, from the one table of names and pictures.
QStringList appIconNames();
// The picture of `name` (":/icons/<name>.svg"), or empty for a name the app does not ship.
QString appIconPath(const QString &name);
// The icon in `color`; a null icon (and a warning) for an unknown name.
QIcon appIcon(const QString &name, const QColor &color = QColor(0x23, 0x26, 0x29));
// The icon as an image of `size` x `size` logical pixels for `devicePixelRatio`; a null image for an unknown name.
QImage appIconImage(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// Draws the icon, `size` pixels square, centred in `rect`.
void paintAppIcon(QPainter &painter, const QRect &rect, const QString &name, const QColor &color, int size);

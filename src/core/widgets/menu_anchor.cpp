/*
 * Maps a bottom corner to the screen: an 80 by 30 button gives local (0, 30), or (80, 30) when
 * mirrored.
 */
#include "core/widgets/menu_anchor.h"

#include <QWidget>

QPoint menuPointUnder(const QWidget *anchor)
{
    return anchor->mapToGlobal(QPoint(anchor->isRightToLeft() ? anchor->width() : 0, anchor->height()));
}

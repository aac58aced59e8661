/*
 * Empties a layout recursively; `takeAt(0)` hands each item over, and for a nested layout the item
 * deleted is that layout itself.
 */
#include "core/widgets/layout_clear.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

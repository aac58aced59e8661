// The photo grids of the stock-in forms and of the product edit screen, drawn from the page's state and acting
// through EntryPhotos: photo tiles (the first marked "主图", a delete button), upload tiles (spinner text or
// "重试", delete), the add tile, and reordering by drag (the entry grid by dropping a photo on another one, the
// edit grid by where the dragged copy's top-left corner lands). The entry grid opens the preview on a tap; the
// edit grid moves a tapped photo to the front.
#pragma once

#include <QStringList>

class InventoryOperationPage;
class QWidget;

class EntryPhotoGrid
{
public:
    EntryPhotoGrid() = delete;

    // "商品图片" over the entry grid and its count line, in the light input panel.
    static QWidget *inlineBlock(InventoryOperationPage &page, bool accessory);
    // The entry grid with its count line.
    static QWidget *entrySection(InventoryOperationPage &page, bool accessory);
    // The edit grid for `images`: the edit list once the product's photos were taken over, else the loaded
    // record's photos (shown, but inert until then). The count line is the caller's (EntryPhotos::countLine).
    static QWidget *productEditGrid(InventoryOperationPage &page, const QStringList &images);

    // Entry grid geometry: tile size for the available width (72..160), gap 10 (accessory 8).
    static double entryTileSize(double width, bool accessory);
};

// The geometry of a three-column photo grid as last laid out, and the photo slot under a drag position. The smart
// stock-in page and the IMEI entry page share it.
#pragma once

#include <QPointF>

struct PhotoGridLayout {
    int columns = 3;
    double spacing = 10;
    double runSpacing = 10;
    double tileWidth = 100;
    double tileHeight = 100;
    int rowCount = 1;  // rows the photos fill, 1..999
    int itemCount = 0; // photos
};

// The slot whose cell is nearest to the dragged copy's top-left corner `local` (grid coordinates); a position past
// the last photo gives the last photo's slot; -1 when the grid holds no photo.
int photoGridTargetIndexFor(const PhotoGridLayout &layout, QPointF local);

// The layout of `photoCount` photos on a grid `width` wide (320 when the width is not a positive number):
// tiles of (width - 20) / 3, clamped to 90..104 when `compact`.
PhotoGridLayout photoGridLayoutFor(double width, int photoCount, bool compact);

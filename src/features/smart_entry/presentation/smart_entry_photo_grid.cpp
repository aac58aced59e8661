/*
 * Computes tile sizes and drag targets for a three-column grid without keeping any state: the
 * layout made from a width and a photo count is handed back in with each drag position.
 */
#include "features/smart_entry/presentation/smart_entry_photo_grid.h"

#include <algorithm>
#include <cmath>

int photoGridTargetIndexFor(const PhotoGridLayout &layout, QPointF local)
{
    if (layout.itemCount < 1)
        return -1;
    // std::round halves away from zero. The spacing is the grid's fixed 10, as laid out.
    const double column = std::round((local.x() - layout.tileWidth / 2) / (layout.tileWidth + 10));
    const double row = std::round((local.y() - layout.tileHeight / 2) / (layout.tileHeight + 10));
    const int c = int(std::clamp(column, 0.0, 2.0));
    const int r = int(std::clamp(row, 0.0, double(std::max(0, layout.rowCount - 1))));
    // Pulls the empty cells of the last row back to the last photo: with 4 photos, row 1 and
    // column 2 give 5, which becomes 3.
    return std::clamp(r * 3 + c, 0, layout.itemCount - 1);
}

PhotoGridLayout photoGridLayoutFor(double width, int photoCount, bool compact)
{
    if (!std::isfinite(width) || width <= 0)
        width = 320;
    double side = (width - 20) / 3;
    if (compact)
        side = std::clamp(side, 90.0, 104.0);
    PhotoGridLayout layout;
    layout.tileWidth = side;
    layout.tileHeight = side;
    layout.rowCount = std::clamp((photoCount + 2) / 3, 1, 999);
    layout.itemCount = photoCount;
    return layout;
}

/*
 * Builds the three-column photo grids of the stock-in form and the product edit page: photos
 * first, then uploads in progress or failed, then an add button. Each grid is a snapshot: its
 * cells capture indexes and URLs when it is built and hand every tap, deletion, retry and drop to
 * EntryPhotos, which works on the page. A drag carries the photo's URL from a tile to the grid,
 * which turns the drop point into a target. Cells are placed by hand, so a resize recomputes tile
 * size, positions and height together.
 */
#include "features/inventory/entry/entry_photo_grid.h"

#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_local_image_thumb.h"
#include "core/widgets/app_network_image.h"
#include "features/inventory/entry/entry_photos.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
namespace entry_photo_grid {

// Private format that ties startDrag to the drag and drop handlers. The payload is the photo's URL
// in UTF-8, so both ends must use the same encoding.
constexpr char mimeType[] = "application/x-qnz-photo-url";
using List = EntryPhotos::List;

// A photo tile: a tap, or a drag that starts after a long press (entry) or a sideways move (edit).
class PhotoTile : public QWidget
{
public:
    // `longPressDrag` is true for the entry grid and false for the edit grid. It decides whether a
    // press must be held before a drag may start, and also how far the dragged picture is lifted
    // above the pointer.
    PhotoTile(QString url, bool longPressDrag, QWidget *parent) : QWidget(parent), m_url(std::move(url)), m_longPress(longPressDrag)
    {
        m_hold.setSingleShot(true);
        m_hold.setInterval(500);
        // The timer only arms the tile. The drag itself starts at the next move that is far enough
        // from the press point, so holding still and letting go is still a tap.
        QObject::connect(&m_hold, &QTimer::timeout, this, [this] { m_armed = true; });
        setCursor(Qt::PointingHandCursor);
    }
    // Optional: the release handler checks that it is set before calling it.
    std::function<void()> onTap;
    void setHighlighted(bool on)
    {
        m_highlight = on;
        update();
    }
    const QString &url() const { return m_url; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_pressAt = event->position().toPoint();
        // An edit tile is armed from the press on, while an entry tile has to wait for the timer.
        // Both flags are reset here, so nothing carries over from the previous press.
        m_armed = !m_longPress;
        m_dragged = false;
        if (m_longPress)
            m_hold.start();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_dragged)
            return;
        const QPoint moved = event->position().toPoint() - m_pressAt;
        // Shorter moves are ignored without stopping the timer, so a slightly unsteady finger can
        // still complete the long press.
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        // Without the long press a move is a scroll of the screen; in the edit grid only a sideways move drags.
        if (!m_armed || (!m_longPress && std::abs(moved.x()) < std::abs(moved.y()))) {
            // Stopping the timer keeps an entry tile from arming later in the same press, once the
            // pointer has already travelled. An edit tile stays armed and is judged again at each
            // move: an offset of (4, 12) is refused, (12, 4) starts the drag.
            m_hold.stop();
            return;
        }
        // Set before startDrag because that call blocks until the drop. Further moves then start
        // no second drag, and the release does not count as a tap.
        m_dragged = true;
        startDrag();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_hold.stop();
        // A tap needs the left button, no drag during this press, and a release still inside the
        // tile.
        if (event->button() == Qt::LeftButton && !m_dragged && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_highlight)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xFF, 0xB3, 0x00), 2));
        // The rectangle is inset by 1 px because a 2 px pen is centred on its path; without the
        // inset the outer half of the line would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }

private:
    void startDrag()
    {
        auto *data = new QMimeData;
        data->setData(QByteArray(mimeType), m_url.toUtf8());
        // The press point travels with the data so that dropEvent can work out where the dragged
        // tile's top left corner is, not just where the pointer is.
        data->setProperty("hotSpot", m_pressAt);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        QPixmap lifted = grab();
        QPixmap faded(lifted.size());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.96);
        painter.drawPixmap(0, 0, lifted);
        // The painter has to be finished before the pixmap it draws on is handed to the drag.
        painter.end();
        drag->setPixmap(faded);
        // A hot spot below the press point raises the picture by 6 px in the entry grid and 10 px
        // in the edit grid. The press point stored in the data leaves this lift out, so it does
        // not shift the drop target.
        drag->setHotSpot(m_pressAt + QPoint(0, m_longPress ? 6 : 10));
        // Blocks in a nested event loop with this tile as the drag's source. Code that runs during
        // the drag must therefore not delete the tile.
        drag->exec(Qt::MoveAction);
    }

    QString m_url;
    bool m_longPress;
    QTimer m_hold;
    QPoint m_pressAt;
    bool m_armed = false;
    bool m_dragged = false;
    bool m_highlight = false;
};

// The grid: tiles placed by hand so the geometry follows the available width.
class GridBox : public QWidget
{
public:
    GridBox(InventoryOperationPage &page, List list, QStringList images, bool accessory, QWidget *parent)
        : QWidget(parent), m_page(&page), m_list(list), m_images(std::move(images)), m_accessory(accessory)
    {
        setObjectName(list == List::entry ? u"entryPhotoGrid"_s : u"productEditPhotoGrid"_s);
        setAcceptDrops(true);
        build();
        // Lays the cells out for an assumed width before the first resize, so the size hint and
        // minimum height are usable at once. For the entry grid that is 308 px, which gives 96 px
        // tiles with gaps of 10.
        relayout(list == List::entry ? 3 * 96 + 20 : 3 * 100 + 16);
    }

    QSize sizeHint() const override { return {width() > 0 ? width() : 300, m_height}; }
    bool hasHeightForWidth() const override { return true; }
    // Uses the same calculation as relayout, so the height a layout reserves for a width matches
    // the rows placed at that width.
    int heightForWidth(int w) const override { return gridHeight(w); }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(width()); }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (acceptsUrl(event->mimeData()))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!acceptsUrl(event->mimeData()))
            return;
        event->acceptProposedAction();
        if (m_list == List::entry) {
            const QString dragged = QString::fromUtf8(event->mimeData()->data(QByteArray(mimeType)));
            // Highlights the photo under the pointer, except the dragged one itself. The edit grid
            // shows no highlight, because its target comes from the tile's position and not from
            // the photo under the pointer.
            for (PhotoTile *tile : m_photoTiles)
                tile->setHighlighted(tile->url() != dragged && tile->geometry().contains(event->position().toPoint()));
        }
    }
    void dragLeaveEvent(QDragLeaveEvent *) override
    {
        for (PhotoTile *tile : m_photoTiles)
            tile->setHighlighted(false);
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!acceptsUrl(event->mimeData()) || !m_page)
            return;
        event->acceptProposedAction();
        const QString dragged = QString::fromUtf8(event->mimeData()->data(QByteArray(mimeType)));
        const QPoint at = event->position().toPoint();
        // The deferred calls below capture this guarded pointer and plain values, not the grid,
        // which may be replaced before they run.
        QPointer<InventoryOperationPage> page = m_page;
        if (m_list == List::entry) {
            // Stays empty when the drop lands on a gap, an upload tile or the add button, as only
            // photo tiles are searched.
            QString target;
            for (PhotoTile *tile : m_photoTiles)
                if (tile->geometry().contains(at))
                    target = tile->url();
            // The state changes after the drag's own loop has ended: the grid is rebuilt then.
            QTimer::singleShot(0, page, [page, dragged, target] {
                if (page)
                    EntryPhotos::reorderEntryImage(*page, dragged, target);
            });
            return;
        }
        const QPoint hotSpot = event->mimeData()->property("hotSpot").toPoint();
        const ProductEditImageGridLayout layout = ProductEditImageGridLayout::forWidth(width(), int(page->state().editImages.size()));
        // Subtracting the press point gives the dragged tile's top left corner in the grid. A tile
        // grabbed at (30, 40) and dropped at (150, 50) is looked up at (120, 10).
        const int target = layout.targetIndexFor(QPointF(at - hotSpot));
        QTimer::singleShot(0, page, [page, dragged, target] {
            if (page)
                EntryPhotos::moveEditImageToTarget(*page, dragged, target);
        });
    }

private:
    bool acceptsUrl(const QMimeData *data) const
    {
        if (!data || !data->hasFormat(QString::fromLatin1(mimeType)))
            return false;
        // The URL must also be one of this grid's own photos, so a photo dragged from a grid with
        // other images is refused.
        return m_images.contains(QString::fromUtf8(data->data(QByteArray(mimeType))));
    }

    double gap() const { return m_list == List::entry ? (m_accessory ? 8 : 10) : 8; }
    double tileFor(double w) const
    {
        if (m_list == List::entry)
            return EntryPhotoGrid::entryTileSize(w, m_accessory);
        return ProductEditImageGridLayout::forWidth(w, int(m_images.size())).tileSize;
    }
    int cellCount() const { return int(m_cells.size()); }
    int gridHeight(double w) const
    {
        // Rounds up to full rows of three. Four cells make two rows, which at 96 px tiles and a
        // gap of 10 is 2 * 96 + 10 = 202 px; no cells give height 0.
        const int rows = (cellCount() + 2) / 3;
        const double s = tileFor(w);
        return rows <= 0 ? 0 : int(std::ceil(rows * s + (rows - 1) * gap()));
    }

    QPushButton *closeButton(QWidget *tile, std::function<void()> onClose)
    {
        auto *close = new QPushButton(u"×"_s, tile);
        close->setObjectName(u"entryPhotoDelete"_s);
        close->setFixedSize(22, 22);
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(u"QPushButton { background: rgba(0,0,0,0.55); color: white; border: none; border-radius: 11px;"
                             " font-size: 14px; }"_s);
        QObject::connect(close, &QPushButton::clicked, close, [onClose = std::move(onClose)] { onClose(); });
        return close;
    }

    void build()
    {
        InventoryOperationPage &page = *m_page;
        const InventoryOperationState &s = page.state();
        QPointer<InventoryOperationPage> self(&page);
        const List list = m_list;
        const int radius = m_list == List::entry && m_accessory ? 8 : 12;
        // The index captured by the handlers is the position in the list at build time, so the
        // grid has to be rebuilt whenever that list changes.
        for (int i = 0; i < m_images.size(); ++i) {
            const QString url = m_images.at(i);
            auto *tile = new PhotoTile(url, list == List::entry, this);
            tile->setObjectName(list == List::entry ? u"entryPhotoTile"_s : u"productEditPhotoTile"_s);
            tile->setProperty("url", url);
            AppNetworkImageOptions options;
            options.borderRadius = radius;
            options.filterQuality = Qt::FastTransformation;
            options.cacheWidth = 360;
            options.cacheHeight = 360;
            options.cacheNamespace = u"inventory_operation"_s;
            auto *image = new AppNetworkImage(url, options, tile);
            // Lets presses pass through the image to the tile, which would otherwise see neither
            // taps nor drags.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            // relayout finds the parts of a cell by object name among its direct children.
            // Renaming "photo", "thumb", "shade", the delete button or the badge leaves that part
            // unplaced.
            image->setObjectName(u"photo"_s);
            if (i == 0) {
                auto *badge = new QLabel(page.literal(u"主图"_s), tile);
                badge->setObjectName(u"entryPhotoMainBadge"_s);
                badge->setStyleSheet(u"background: #FFC300; color: #1F2329; font-size: 11px; border-radius: 4px; padding: 1px 5px;"_s);
                badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            closeButton(tile, [self, list, i] {
                if (self)
                    EntryPhotos::deleteImage(*self, list, i);
            });
            if (list == List::entry) {
                const QStringList all = m_images;
                tile->onTap = [self, all, i] {
                    if (self)
                        startDetached(showAppImagePreview(self.data(), all, i), u"entry photo preview"_s);
                };
            } else {
                tile->onTap = [self, i] {
                    if (self)
                        EntryPhotos::moveEditImageToPrimary(*self, i);
                };
            }
            m_photoTiles.append(tile);
            m_cells.append(tile);
        }
        const json::array &records = list == List::entry ? s.uploadingEntryImages : s.uploadingEditImages;
        for (std::size_t r = 0; r < records.size(); ++r) {
            const int index = int(r);
            // Any status other than "failed", including a missing one, is shown as still
            // uploading.
            const bool failed = valueText(member(records[r], "status")) == u"failed"_s;
            auto *tile = new QWidget(this);
            tile->setObjectName(u"entryUploadTile"_s);
            tile->setProperty("status", failed ? u"failed"_s : u"uploading"_s);
            auto *fallback = new QWidget;
            fallback->setStyleSheet(u"background: #D9DCE1;"_s);
            auto *thumb = new AppLocalImageThumb(valueText(member(records[r], "path")), std::nullopt, std::nullopt,
                                                 std::nullopt, fallback, tile);
            thumb->setObjectName(u"thumb"_s);
            auto *shade = new QWidget(tile);
            shade->setObjectName(u"shade"_s);
            shade->setStyleSheet(u"background: rgba(0,0,0,0.45); border-radius: %1px;"_s.arg(radius));
            auto *column = new QVBoxLayout(shade);
            column->setAlignment(Qt::AlignCenter);
            if (failed) {
                if (list == List::edit) {
                    auto *text = new QLabel(page.literal(u"上传失败"_s), shade);
                    text->setStyleSheet(u"color: white; font-size: 12px; background: transparent;"_s);
                    column->addWidget(text, 0, Qt::AlignCenter);
                }
                auto *retry = new QPushButton(page.literal(u"重试"_s), shade);
                retry->setObjectName(u"entryUploadRetry"_s);
                retry->setCursor(Qt::PointingHandCursor);
                retry->setStyleSheet(list == List::edit
                                         ? u"QPushButton { background: #FFC300; color: #1F2329; border: none; border-radius: 10px; padding: 2px 10px; }"_s
                                         : u"QPushButton { background: transparent; color: white; border: 1px solid white; border-radius: 10px; padding: 2px 10px; }"_s);
                QObject::connect(retry, &QPushButton::clicked, retry, [self, list, index] {
                    if (self)
                        startDetached(EntryPhotos::retryUpload(self, list, index), u"retry photo upload"_s);
                });
                column->addWidget(retry, 0, Qt::AlignCenter);
            } else {
                auto *text = new QLabel(list == List::edit ? page.literal(u"上传中"_s) : u"···"_s, shade);
                text->setObjectName(u"entryUploadSpinner"_s);
                text->setStyleSheet(u"color: white; font-size: 13px; background: transparent;"_s);
                column->addWidget(text, 0, Qt::AlignCenter);
            }
            closeButton(tile, [self, list, index] {
                if (self)
                    EntryPhotos::deleteUpload(*self, list, index);
            });
            // Upload tiles join only the cell list, not the photo tiles, so they take up a place
            // in the grid but can be neither dragged nor chosen as a drop target.
            m_cells.append(tile);
        }
        // The add button takes the last cell and is left out once the limit is reached, which can
        // also save a row of height.
        if (EntryPhotos::occupied(s, list) < EntryPhotos::limit) {
            auto *add = new QPushButton(u"+\n"_s + page.literal(u"添加图片"_s), this); // joined-text: ok (a plus sign over its caption)
            add->setObjectName(list == List::entry ? u"entryPhotoAdd"_s : u"productEditPhotoAdd"_s);
            add->setCursor(Qt::PointingHandCursor);
            add->setStyleSheet(u"QPushButton { background: #FFFFFF; border: 1px dashed #C9CDD4; border-radius: %1px;"
                               " color: #8A9099; font-size: 13px; }"_s.arg(radius));
            QObject::connect(add, &QPushButton::clicked, add, [self, list] {
                if (self)
                    startDetached(EntryPhotos::addImages(self, list), u"add photos"_s);
            });
            m_cells.append(add);
        }
    }

    void relayout(double w)
    {
        const double s = tileFor(w);
        const double g = gap();
        for (int i = 0; i < m_cells.size(); ++i) {
            QWidget *cell = m_cells.at(i);
            // Column is i % 3 and row is i / 3. With 96 px tiles and a gap of 10, cell 4 lands at
            // (106, 106).
            const QRect box(int((i % 3) * (s + g)), int((i / 3) * (s + g)), int(s), int(s));
            cell->setGeometry(box);
            for (const char *name : {"photo", "thumb", "shade"})
                if (QWidget *fill = cell->findChild<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
                    fill->setGeometry(0, 0, box.width(), box.height());
            if (QWidget *close = cell->findChild<QPushButton *>(u"entryPhotoDelete"_s, Qt::FindDirectChildrenOnly)) {
                // The button is 22 px wide, so an offset of 26 leaves a 4 px margin at the right.
                // It is raised to stay clickable above the image or shade that fills the cell.
                close->move(box.width() - 26, 4);
                close->raise();
            }
            if (QWidget *badge = cell->findChild<QLabel *>(u"entryPhotoMainBadge"_s, Qt::FindDirectChildrenOnly)) {
                // The badge is in no layout, so it must be sized to its text first; the bottom
                // placement in the edit grid depends on its height.
                badge->adjustSize();
                badge->move(4, m_list == List::entry ? 4 : box.height() - badge->height() - 4);
                badge->raise();
            }
        }
        const int h = gridHeight(w);
        // Changing the minimum height can trigger another resize and so another relayout. Acting
        // only on a real change ends that loop.
        if (h != m_height) {
            m_height = h;
            setMinimumHeight(h);
            updateGeometry();
        }
    }

    QPointer<InventoryOperationPage> m_page;
    List m_list;
    QStringList m_images;
    bool m_accessory;
    QList<QWidget *> m_cells;
    QList<PhotoTile *> m_photoTiles;
    // Starts at -1, which no computed height equals, so the first relayout always sets the minimum
    // height, even for 0.
    int m_height = -1;
};

} // namespace entry_photo_grid
} // namespace

double EntryPhotoGrid::entryTileSize(double width, bool accessory)
{
    const double base = accessory ? 98 : 96;
    const double gap = accessory ? 8 : 10;
    // A width that is zero, negative or not finite falls back to one that yields exactly the base
    // size, 98 or 96 px.
    const double w = std::isfinite(width) && width > 0 ? width : 3 * base + 2 * gap;
    // Limits the tile to 72 to 160 px. Without the accessory skin, a width of 350 gives (350 - 20)
    // / 3 = 110, while 1000 would give about 327 and is cut to 160.
    return std::clamp((w - 2 * gap) / 3, 72.0, 160.0);
}

QWidget *EntryPhotoGrid::entrySection(InventoryOperationPage &page, bool accessory)
{
    // Returned without a parent, so the caller must put it into a layout or own it.
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new entry_photo_grid::GridBox(page, EntryPhotos::List::entry, page.state().entryImages, accessory,
                                                    section));
    auto *count = new QLabel(EntryPhotos::countLine(page, EntryPhotos::List::entry), section);
    count->setObjectName(u"entryPhotoCount"_s);
    count->setStyleSheet(u"color: #8A9099; font-size: 11px;"_s);
    column->addWidget(count);
    return section;
}

QWidget *EntryPhotoGrid::inlineBlock(InventoryOperationPage &page, bool accessory)
{
    auto *panel = new QFrame;
    panel->setObjectName(u"entryPhotoBlock"_s);
    // The selector names this one frame because QLabel is also a QFrame; a plain QFrame rule would
    // give the labels inside the same background and corners.
    panel->setStyleSheet(u"QFrame#entryPhotoBlock { background: #F5F6F8; border-radius: %1px; }"_s.arg(accessory ? 8 : 11));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto *caption = new QLabel(page.literal(u"商品图片"_s), panel);
    caption->setStyleSheet(u"font-size: 14px; color: #333333;"_s);
    column->addWidget(caption);
    column->addWidget(entrySection(page, accessory));
    return panel;
}

QWidget *EntryPhotoGrid::productEditGrid(InventoryOperationPage &page, const QStringList &images)
{
    // Taps and deletions send back indexes into `images`, while a drop is measured against the
    // page's own edit list, so both must hold the same photos in the same order. The grid has no
    // parent until the caller places it.
    return new entry_photo_grid::GridBox(page, EntryPhotos::List::edit, images, false, nullptr);
}

/*
 * Keeps an ordered list of photo addresses and one tile for each, and reports what the user does
 * with them through the hooks. The order belongs to the owner: adding, removing and reordering
 * reach it as hook calls, and the grid follows when setImages() is called with the new list. A
 * drag runs from the tile's event filter over the press timer to the lifted copy, then through
 * previewReorder() until endDrag(). m_urls and m_tiles run in parallel, so an index found in one
 * is used in the other.
 */
#include "features/imei/presentation/imei_entry_photo_grid.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

ImeiEntryPhotoGrid::ImeiEntryPhotoGrid(ImeiEntryPhotoGridHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_add(new QToolButton(this))
    , m_pressTimer(new QTimer(this))
{
    setObjectName(u"imeiEntryPhotoGrid"_s);
    // The height depends on the width, so the policy must carry the height-for-width flag for a
    // parent layout to ask heightForWidth().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_add->setObjectName(u"imeiEntryAddImage"_s);
    m_add->setText(u"+\n"_s // joined-text: ok (a plus sign over its caption)
                   + (m_hooks.literal ? m_hooks.literal(u"添加图片"_s) : u"添加图片"_s));
    m_add->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(u"QToolButton { background: #F9FAFB; border: 1px dashed #D1D5DB; border-radius: 12px; color: #6B7280;"
                         " font-size: 13px; }"_s);
    connect(m_add, &QToolButton::clicked, this, [this] {
        if (m_hooks.pick)
            m_hooks.pick();
    });
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(pressToDragMs);
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        // The press is remembered by address, not by index, because setImages() may reorder or
        // drop photos during the hold. A photo that is gone by now is not lifted.
        const qsizetype index = m_urls.indexOf(m_pressedUrl);
        if (index < 0)
            return;
        m_draggingImageUrl = m_pressedUrl;
        QWidget *tile = m_tiles.at(index);
        m_dragCopy = new QLabel(this);
        m_dragCopy->setPixmap(tile->grab());
        m_dragCopy->setStyleSheet(u"border-radius: 12px;"_s);
        m_dragCopy->setGeometry(tile->geometry());
        m_dragCopy->show();
        m_dragCopy->raise();
        tile->setVisible(false);
    });
}

PhotoGridLayout ImeiEntryPhotoGrid::layoutRecord() const
{
    return photoGridLayoutFor(width(), int(m_urls.size()), false);
}

int ImeiEntryPhotoGrid::heightForWidth(int width) const
{
    const PhotoGridLayout layout = photoGridLayoutFor(width, int(m_urls.size()), false);
    // The add tile counts while there are fewer than six photos: three photos make four tiles and
    // (4 + 2) / 3 = 2 rows, six photos make six tiles and also 2 rows. Two rows of height 100 need
    // 210 with the gap.
    const int tiles = int(m_urls.size()) + (m_urls.size() < 6 ? 1 : 0);
    const int rows = (tiles + 2) / 3;
    return int(std::ceil(rows * layout.tileHeight + (rows - 1) * 10));
}

QSize ImeiEntryPhotoGrid::sizeHint() const
{
    return QSize(320, heightForWidth(std::max(width(), 320)));
}

QWidget *ImeiEntryPhotoGrid::makeTile(const QString &url)
{
    auto *tile = new QWidget(this);
    tile->setObjectName(u"imeiEntryImageTile"_s);
    tile->setProperty("imageUrl", url);
    AppNetworkImageOptions options;
    options.fit = AppImageFit::cover;
    options.borderRadius = 12;
    options.cacheNamespace = u"imei_entry"_s;
    auto *image = new AppNetworkImage(url, options, tile);
    image->setObjectName(u"imeiEntryImage"_s);
    // Presses fall through the picture to the tile, whose event filter starts the drag. The close
    // button keeps its own.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *fallback = new QLabel;
    fallback->setStyleSheet(u"background: #E5E7EB; border-radius: 12px;"_s);
    image->setFallback(fallback);
    auto *main = new QLabel(m_hooks.literal ? m_hooks.literal(u"主图"_s) : u"主图"_s, tile);
    main->setObjectName(u"imeiEntryMainBadge"_s);
    main->setStyleSheet(u"background: rgba(17, 24, 39, 0.7); color: white; border-radius: 8px; padding: 1px 6px; font-size: 11px;"_s);
    main->move(8, 8);
    main->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *close = new QPushButton(appIcon(u"close"_s, Qt::white), QString(), tile);
    close->setIconSize(QSize(14, 14));
    close->setObjectName(u"imeiEntryRemoveImage"_s);
    close->setFixedSize(26, 26);
    close->setStyleSheet(u"QPushButton { background: rgba(17, 24, 39, 0.7); color: white; border: none; border-radius: 13px;"
                         " font-size: 12px; }"_s);
    connect(close, &QPushButton::clicked, this, [this, url] {
        // The index is looked up at the click, since a reorder moves the tile without making it
        // anew.
        const qsizetype index = m_urls.indexOf(url);
        if (index >= 0 && m_hooks.remove)
            m_hooks.remove(int(index));
    });
    tile->installEventFilter(this);
    tile->show();
    return tile;
}

void ImeiEntryPhotoGrid::setImages(const QStringList &urls)
{
    if (urls == m_urls && m_tiles.size() == urls.size()) {
        layoutTiles();
        return;
    }
    // Tiles follow their address, so a reorder moves the existing ones.
    QHash<QString, QWidget *> byUrl;
    for (QWidget *tile : std::as_const(m_tiles))
        byUrl.insert(tile->property("imageUrl").toString(), tile);
    QList<QWidget *> tiles;
    for (const QString &url : urls) {
        // take() removes the tile from the map, so what is left there afterwards belongs to photos
        // no longer listed.
        QWidget *tile = byUrl.take(url);
        if (!tile)
            tile = makeTile(url);
        tiles << tile;
    }
    for (QWidget *gone : std::as_const(byUrl))
        gone->deleteLater();
    m_tiles = tiles;
    m_urls = urls;
    // This needs the new lists in place, since endDrag() lays the tiles out again.
    if (!m_draggingImageUrl.isEmpty() && !m_urls.contains(m_draggingImageUrl))
        endDrag();
    updateGeometry();
    layoutTiles();
}

void ImeiEntryPhotoGrid::layoutTiles()
{
    const PhotoGridLayout layout = layoutRecord();
    const int side = int(layout.tileWidth);
    for (int i = 0; i < m_tiles.size(); ++i) {
        QWidget *tile = m_tiles.at(i);
        // With a tile width of 100, index 4 lands in column 1 of row 1, at (110, 110).
        placeTile(tile, QRect(int((i % 3) * (layout.tileWidth + 10)), int((i / 3) * (layout.tileWidth + 10)), side, side));
        if (auto *image = tile->findChild<QWidget *>(u"imeiEntryImage"_s))
            image->setGeometry(0, 0, side, side);
        if (auto *close = tile->findChild<QWidget *>(u"imeiEntryRemoveImage"_s))
            close->move(side - 26 - 8, 8);
        if (auto *main = tile->findChild<QLabel *>(u"imeiEntryMainBadge"_s)) {
            main->adjustSize();
            main->setVisible(i == 0);
        }
        // The dragged photo's slot stays empty under the copy, also when setImages() runs in
        // mid-drag.
        tile->setVisible(m_tiles.at(i)->property("imageUrl").toString() != m_draggingImageUrl);
    }
    const int count = int(m_tiles.size());
    m_add->setVisible(count < 6);
    placeTile(m_add, QRect(int((count % 3) * (layout.tileWidth + 10)), int((count / 3) * (layout.tileWidth + 10)), side, side));
    if (m_dragCopy)
        m_dragCopy->raise();
}

void ImeiEntryPhotoGrid::placeTile(QWidget *tile, const QRect &target)
{
    auto *slide = tile->findChild<QPropertyAnimation *>(u"imeiEntryTileSlide"_s, Qt::FindDirectChildrenOnly);
    // Only a tile already placed at this size, in a shown grid, slides; a new tile or a new size is placed.
    const bool slides = m_slideDuration > 0 && isVisible() && tile->property("placed").toBool() && tile->size() == target.size()
                        && tile->pos() != target.topLeft();
    tile->setProperty("placed", true);
    if (!slides) {
        if (slide)
            slide->stop();
        tile->setGeometry(target);
        return;
    }
    // Layouts repeat during a drag; restarting a slide towards the same place would stretch it out
    // each time.
    if (slide && slide->state() == QAbstractAnimation::Running && slide->endValue().toPoint() == target.topLeft())
        return;
    if (!slide) {
        slide = new QPropertyAnimation(tile, "pos", tile);
        slide->setObjectName(u"imeiEntryTileSlide"_s);
        slide->setEasingCurve(QEasingCurve::InOutCubic);
    }
    slide->stop();
    slide->setDuration(m_slideDuration);
    // Starting from the present position lets a tile turn round in mid-slide without a jump.
    slide->setStartValue(tile->pos());
    slide->setEndValue(target.topLeft());
    slide->start();
}

void ImeiEntryPhotoGrid::resizeEvent(QResizeEvent *)
{
    layoutTiles();
}

void ImeiEntryPhotoGrid::previewReorder(const QString &dragged, QPointF topLeft)
{
    const PhotoGridLayout layout = layoutRecord();
    if (layout.itemCount < 1 || width() <= 0)
        return;
    const int slot = photoGridTargetIndexFor(layout, topLeft);
    // Nothing is reported over the photo's own slot or beyond the last photo. Once the owner has
    // applied a move, the dragged address stands at that slot and further mouse moves there stay
    // quiet.
    if (slot >= 0 && slot < m_urls.size() && m_urls.at(slot) != dragged && m_hooks.move)
        m_hooks.move(dragged, m_urls.at(slot));
}

void ImeiEntryPhotoGrid::endDrag()
{
    m_pressTimer->stop();
    m_pressedUrl.clear();
    // Cleared before the layout, which shows the tile again once it no longer counts as dragged.
    m_draggingImageUrl.clear();
    if (m_dragCopy)
        m_dragCopy->deleteLater();
    m_dragCopy = nullptr;
    layoutTiles();
}

bool ImeiEntryPhotoGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<QWidget *>(watched);
    if (!tile || !m_tiles.contains(tile))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        m_pressedUrl = tile->property("imageUrl").toString();
        m_grabOffset = press->position().toPoint();
        m_pressTimer->start();
        return true;
    }
    case QEvent::MouseMove: {
        if (m_draggingImageUrl.isEmpty() || !m_dragCopy)
            return false;
        auto *move = static_cast<QMouseEvent *>(event);
        // Global coordinates are used because the tile itself may be sliding. A press at (30, 40)
        // inside the tile with the mouse now at (150, 60) in the grid puts the copy at (120, 20).
        const QPoint topLeft = mapFromGlobal(move->globalPosition().toPoint()) - m_grabOffset;
        m_dragCopy->move(topLeft);
        previewReorder(m_draggingImageUrl, topLeft);
        return true;
    }
    case QEvent::MouseButtonRelease:
        endDrag();
        return true;
    default:
        return false;
    }
}

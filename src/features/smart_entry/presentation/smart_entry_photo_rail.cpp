/*
 * Shows the chosen photos as a grid that can be reordered by dragging, or a large pick button
 * while there are none, above a footer with the count, two text actions and the running work. The
 * controller holds the photo list, the dragged id and the status texts; the widgets mirror them,
 * and the rail's refresh() brings stack, grid and footer in line with the controller. Input goes
 * the other way: the grid reads presses on its tiles through an event filter, then asks the
 * controller to remove, retry or move a photo, or calls a hook to pick or preview.
 */
#include "features/smart_entry/presentation/smart_entry_photo_rail.h"

#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "features/smart_entry/presentation/smart_entry_controller.h"
#include "features/smart_entry/presentation/smart_entry_photo_grid.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_photo_rail {

QString literal(const QWidget *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

// The work indicator's small progress circle (13 px): a three-quarter ring that turns while it is shown.
class WorkCircle : public QWidget
{
public:
    explicit WorkCircle(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"smart-image-work-circle"_s);
        setFixedSize(13, 13);
        // Twelve steps of 30 degrees at 50 ms each make one turn in about 0.6 s.
        m_turn.setInterval(50);
        QObject::connect(&m_turn, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only between show and hide, so SmartEntryPhotoRail::refresh() starts and
    // stops the ring merely by showing or hiding the row around it.
    void showEvent(QShowEvent *) override { m_turn.start(); }
    void hideEvent(QHideEvent *) override { m_turn.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xF5, 0x9E, 0x0B), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles counterclockwise in sixteenths of a degree, so the negated start
        // makes the ring turn clockwise. The 1.5 px inset keeps the 2 px stroke inside the widget.
        painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_turn;
    int m_angle = 0;
};

// Asks for the size before reading, so that the reader can scale while it loads. A file that can't
// be read gives a null pixmap, which paintCover() turns into the grey placeholder.
QPixmap thumbnailOf(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        // Decoded at about 360 px, covering the square.
        const double scale = 360.0 / std::max(1, std::min(size.width(), size.height()));
        // Only ever scales down: 2400 by 1440 gives 0.25 and loads as 600 by 360, while a short
        // side of 300 gives 1.2 and the picture keeps its size.
        if (scale < 1)
            reader.setScaledSize(QSize(int(size.width() * scale), int(size.height() * scale)));
    }
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void paintCover(QPainter &painter, const QRect &rect, const QPixmap &pixmap)
{
    QPainterPath clip;
    clip.addRoundedRect(rect, 14, 14);
    painter.setClipPath(clip);
    if (pixmap.isNull()) {
        painter.fillRect(rect, QColor(0xE5, 0xE7, 0xEB));
        paintAppIcon(painter, QRect(rect.center() - QPoint(14, 14), QSize(28, 28)), u"gallery"_s, QColor(0x9C, 0xA3, 0xAF), 28);
    } else {
        // Grows the picture until it covers the square, then cuts out the middle: 600 by 360 on a
        // 100 px tile becomes 166 by 100, and the cut starts at x 33.
        const QSize scaled = pixmap.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRect source((scaled.width() - rect.width()) / 2, (scaled.height() - rect.height()) / 2, rect.width(),
                           rect.height());
        painter.drawPixmap(rect, pixmap.scaled(scaled, Qt::IgnoreAspectRatio, Qt::FastTransformation), source);
    }
    // The tile goes on painting its pill and overlay with the same painter, so the rounded clip
    // must not stay set.
    painter.setClipping(false);
}

QPushButton *pill(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton{background:rgba(17,24,39,0.72);color:white;border:none;border-radius:10px;"
                          "padding:2px 8px;font-size:11px;}"_s);
    return button;
}

} // namespace smart_entry_photo_rail
} // namespace

// One photo: the cover thumbnail with the main-picture pill, the upload overlay, "×" and "重试".
class SmartEntryPhotoTile : public QWidget
{
public:
    SmartEntryPhotoTile(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"smart-image-tile"_s);
        m_remove = new QPushButton(this);
        m_remove->setObjectName(u"smart-image-remove"_s);
        m_remove->setFixedSize(26, 26);
        m_remove->setIcon(appIcon(u"close"_s, Qt::white));
        m_remove->setCursor(Qt::PointingHandCursor);
        m_remove->setStyleSheet(u"QPushButton{background:rgba(17,24,39,0.72);border:none;border-radius:13px;}"_s);
        m_retry = smart_entry_photo_rail::pill(u"重试"_s, this);
        m_retry->setObjectName(u"smart-image-retry"_s);
    }

    void display(const SmartImage &image, bool main)
    {
        m_image = image;
        m_main = main;
        const QString source = image.path.isEmpty() ? image.url : image.path;
        // A local path wins over the address. display() runs on every layout pass, resizes
        // included, so the picture is decoded again only when its source changes.
        if (source != m_source) {
            m_source = source;
            // Addresses are not fetched here; such a photo shows the placeholder.
            m_pixmap = source.startsWith(u"http"_s) ? QPixmap() : smart_entry_photo_rail::thumbnailOf(source);
        }
        m_retry->setText(AppScope::literal(this, u"重试"_s));
        // The size has to follow the new text before the move, because the pill is anchored by its
        // bottom edge, 8 px above the tile's.
        m_retry->adjustSize();
        m_retry->move(8, height() - m_retry->height() - 8);
        // A photo that has an address gets no retry even when its status is failed. paintEvent()
        // tests the same condition for the red band, so the two must change together.
        m_retry->setVisible(image.uploadStatus == u"failed"_s && image.url.isEmpty());
        update();
    }

    const SmartImage &image() const { return m_image; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *retryButton() const { return m_retry; }
    // Renders the tile together with its child buttons; the grid uses the result as the floating
    // copy during a drag.
    QPixmap snapshot() { return grab(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_remove->move(width() - m_remove->width() - 6, 6);
        m_retry->adjustSize();
        m_retry->move(8, height() - m_retry->height() - 8);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box = rect();
        smart_entry_photo_rail::paintCover(painter, box, m_pixmap);
        if (m_main) {
            const QRect pillRect(8, 8, 40, 20);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xF5, 0x9E, 0x0B));
            painter.drawRoundedRect(pillRect, 10, 10);
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setPixelSize(11);
            painter.setFont(font);
            painter.drawText(pillRect, Qt::AlignCenter, AppScope::literal(this, u"主图"_s));
        }
        if (m_image.uploadStatus == u"uploading"_s) {
            QPainterPath clip;
            clip.addRoundedRect(box, 14, 14);
            painter.fillPath(clip, QColor(0, 0, 0, 120));
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(Qt::NoBrush);
            const QRect ring(box.center().x() - 9, box.center().y() - 20, 18, 18);
            // Starts at twelve o'clock and leaves a quarter open. Unlike WorkCircle, this ring
            // stands still.
            painter.drawArc(ring, 90 * 16, 270 * 16);
            QFont font = painter.font();
            font.setPixelSize(12);
            painter.setFont(font);
            const QString text = m_image.statusText().isEmpty() ? u"上传中"_s : m_image.statusText();
            painter.drawText(QRect(4, box.center().y() + 2, box.width() - 8, 20), Qt::AlignCenter,
                             AppScope::literal(this, text));
        } else if (m_image.uploadStatus == u"failed"_s && m_image.url.isEmpty()) {
            QFont font = painter.font();
            font.setPixelSize(11);
            painter.setFont(font);
            // Sits above the retry pill: on a 100 px tile the band covers 48 to 68, and the pill
            // ends at 92.
            const QRect band(0, box.height() - 52, box.width(), 20);
            painter.fillRect(band, QColor(220, 38, 38, 200));
            painter.setPen(Qt::white);
            painter.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextSingleLine,
                             AppScope::literal(this, m_image.statusText()));
        }
    }

private:
    SmartImage m_image;
    bool m_main = false;
    QString m_source;
    QPixmap m_pixmap;
    QPushButton *m_remove;
    QPushButton *m_retry;
};

// The grid: photo tiles and the add tile placed by hand in three columns; sideways drags reorder live.
class SmartEntryPhotoGrid : public QWidget
{
public:
    // Both pointers are borrowed and have to outlive the grid. The hooks are read at the time of
    // the click, and an unset one makes the click do nothing.
    SmartEntryPhotoGrid(SmartEntryController *state, SmartEntryPhotoRailHooks *hooks, QWidget *parent)
        : QWidget(parent), m_state(state), m_hooks(hooks)
    {
        setObjectName(u"smart-image-grid"_s);
        m_add = new QToolButton(this);
        m_add->setObjectName(u"smart-image-add"_s);
        m_add->setIcon(appIcon(u"gallery"_s, QColor(0x6B, 0x72, 0x80)));
        m_add->setIconSize(QSize(24, 24));
        m_add->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_add->setCursor(Qt::PointingHandCursor);
        m_add->setStyleSheet(u"QToolButton{background:#F3F4F6;border:1px solid #E5E7EB;border-radius:14px;color:#4B5563;"
                             "font-size:11px;padding:2px;}"_s);
        connect(m_add, &QToolButton::clicked, this, [this] {
            if (m_hooks->pick)
                m_hooks->pick();
        });
    }

    // Matches the tiles to the controller's photos by image id, so a photo that stays keeps its
    // widget and its decoded thumbnail through additions, removals and reordering. This relies on
    // ids being unique.
    void refresh()
    {
        const QList<SmartImage> &images = m_state->images();
        QHash<QString, SmartEntryPhotoTile *> kept;
        for (const SmartImage &image : images) {
            // Taking the tile out of m_tiles leaves behind just the tiles whose photo is gone,
            // which the loop below deletes.
            SmartEntryPhotoTile *tile = m_tiles.take(image.id);
            if (!tile) {
                tile = new SmartEntryPhotoTile(this);
                tile->installEventFilter(this);
                // The buttons capture the id, not the index, because an index goes stale as soon
                // as a photo is moved or removed.
                const QString id = image.id;
                connect(tile->removeButton(), &QPushButton::clicked, this, [this, id] { removeById(id); });
                connect(tile->retryButton(), &QPushButton::clicked, this, [this, id] { retryById(id); });
                tile->show();
            }
            kept.insert(image.id, tile);
        }
        // Deletion waits for the event loop, so a tile is not destroyed while a click on its own
        // button is still being handled.
        for (SmartEntryPhotoTile *gone : std::as_const(m_tiles))
            gone->deleteLater();
        m_tiles = kept;
        m_add->setText(AppScope::literal(this, u"选择图片"_s));
        layoutTiles(false);
    }

    // Worked out anew from the current width and count, so that the size hint, the placement and
    // the drag target share one geometry. A width of 320 gives tiles of 100; 400 would give 126.7
    // and is held to 104.
    PhotoGridLayout layoutRecord() const { return photoGridLayoutFor(width(), int(m_state->images().size()), true); }

    QSize sizeHint() const override
    {
        const PhotoGridLayout layout = layoutRecord();
        // Counts the add tile as a cell while there is room for another photo, which the layout's
        // own rowCount leaves out: 3 photos make 4 cells and 2 rows, so tiles of 100 need a height
        // of 210.
        const int cells = int(m_state->images().size()) + (m_state->images().size() < SmartEntryController::maxImages ? 1 : 0);
        const int rows = std::max(1, (cells + 2) / 3);
        return QSize(320, int(rows * layout.tileHeight + (rows - 1) * 10));
    }

protected:
    void resizeEvent(QResizeEvent *) override { layoutTiles(false); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // SmartEntryPhotoTile has no Q_OBJECT, so qobject_cast can't be used on it.
        auto *tile = dynamic_cast<SmartEntryPhotoTile *>(watched);
        if (!tile)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() != Qt::LeftButton)
                return false;
            // Remembers the photo by id, the press point within the tile for placing the copy, and
            // the global point for measuring the distance. Returning true keeps the press from
            // going on to the widgets behind.
            m_pressedId = tile->image().id;
            m_pressOffset = press->position().toPoint();
            m_pressGlobal = press->globalPosition().toPoint();
            return true;
        }
        case QEvent::MouseMove: {
            if (m_pressedId.isEmpty())
                return false;
            auto *move = static_cast<QMouseEvent *>(event);
            const QPoint delta = move->globalPosition().toPoint() - m_pressGlobal;
            // A drag starts only on a mainly sideways move of more than 6 px: (8, 5) starts one,
            // (8, 12) does not. Once started, it follows the pointer in both directions.
            if (!m_dragging && std::abs(delta.x()) > 6 && std::abs(delta.x()) >= std::abs(delta.y()))
                startDrag(tile);
            if (m_dragging)
                dragTo(mapFromGlobal(move->globalPosition().toPoint()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const QString id = m_pressedId;
            m_pressedId.clear();
            if (m_dragging) {
                finishDrag();
                return true;
            }
            // A press that never became a drag counts as a tap. The index is looked up now, since
            // the list may have changed since the press, and a photo that is gone opens nothing.
            if (!id.isEmpty() && m_hooks->preview) {
                const int index = indexOf(id);
                if (index >= 0)
                    m_hooks->preview(index);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Gives the photo's present position in the controller's list, or -1 when it is no longer
    // there; callers have to check for that.
    int indexOf(const QString &id) const
    {
        const QList<SmartImage> &images = m_state->images();
        for (int i = 0; i < images.size(); ++i) {
            if (images.at(i).id == id)
                return i;
        }
        return -1;
    }

    void removeById(const QString &id)
    {
        const int index = indexOf(id);
        if (index >= 0)
            m_state->removeImage(index);
    }

    void retryById(const QString &id);

    // Puts a picture of the tile under the pointer and hides the tile itself, whose empty slot
    // then shows where the photo will land. The dragged id must be set before layoutTiles(), which
    // hides the tile by it.
    void startDrag(SmartEntryPhotoTile *tile)
    {
        m_dragging = true;
        m_state->setDraggingImageId(tile->image().id);
        m_floating = new QLabel(this);
        m_floating->setPixmap(tile->snapshot());
        m_floating->resize(tile->size());
        auto *opacity = new QGraphicsOpacityEffect(m_floating);
        opacity->setOpacity(0.96);
        m_floating->setGraphicsEffect(opacity);
        m_floating->show();
        m_floating->raise();
        layoutTiles(true);
    }

    void dragTo(const QPoint &pointer)
    {
        if (!m_floating)
            return;
        // The copy keeps the pointer's offset from the press and rides 10 px higher.
        const QPoint topLeft = pointer - m_pressOffset - QPoint(0, 10);
        m_floating->move(topLeft);
        // With tiles of 100, a press at (40, 30) in the tile and the pointer at (150, 130) put the
        // copy at (110, 90): column round(60 / 110) = 1, row round(40 / 110) = 0, so slot 1.
        const int index = photoGridTargetIndexFor(layoutRecord(), topLeft);
        const QList<SmartImage> &images = m_state->images();
        // Changes the controller's order during the drag, not at the drop, so the release has no
        // move left to make. The tiles take their new places at the next layout pass, at the
        // latest in finishDrag().
        if (index >= 0 && index < images.size())
            m_state->moveImageToTarget(m_state->draggingImageId(), images.at(index).id);
    }

    void finishDrag()
    {
        // The dragged id is cleared before the layout pass, or the dropped tile would stay hidden.
        m_dragging = false;
        delete m_floating;
        m_floating = nullptr;
        m_state->setDraggingImageId(QString());
        layoutTiles(true);
    }

    // Places the tiles in the controller's order and fits the grid's height to them. Drag start
    // and end pass true to let tiles slide; refresh() and resizing pass false, and the tiles jump.
    void layoutTiles(bool animate)
    {
        const PhotoGridLayout layout = layoutRecord();
        // Cut to whole pixels: a width of 310 gives 96.67, so tiles are 96 wide and stand 106
        // apart.
        const int side = int(layout.tileWidth);
        const QList<SmartImage> &images = m_state->images();
        for (int i = 0; i < images.size(); ++i) {
            SmartEntryPhotoTile *tile = m_tiles.value(images.at(i).id);
            if (!tile)
                continue;
            // The first photo is the main picture, so dragging a photo to the front makes it the
            // main one.
            tile->display(images.at(i), i == 0);
            tile->resize(side, side);
            tile->setVisible(images.at(i).id != m_state->draggingImageId());
            const QPoint target((i % 3) * (side + 10), (i / 3) * (side + 10));
            if (animate && tile->pos() != target) {
                // The tile is the animation's parent, so deleting the tile in mid-slide takes the
                // animation with it.
                auto *slide = new QPropertyAnimation(tile, "pos", tile);
                slide->setDuration(185);
                slide->setEasingCurve(QEasingCurve::InOutCubic);
                slide->setEndValue(target);
                slide->start(QAbstractAnimation::DeleteWhenStopped);
            } else {
                tile->move(target);
            }
        }
        const int count = int(images.size());
        m_add->setVisible(count < SmartEntryController::maxImages);
        // The add tile takes the cell after the last photo: with 3 photos and tiles of 100 it
        // stands at (0, 110).
        m_add->setGeometry((count % 3) * (side + 10), (count / 3) * (side + 10), side, side);
        // The surrounding scroll area goes by the minimum height, so without this the rows could
        // be squeezed instead of scrolled.
        setMinimumHeight(sizeHint().height());
        updateGeometry();
    }

    SmartEntryController *m_state;
    SmartEntryPhotoRailHooks *m_hooks;
    QToolButton *m_add;
    QHash<QString, SmartEntryPhotoTile *> m_tiles;
    // Empty unless a left press on a tile is under way; moves are ignored while it is empty.
    QString m_pressedId;
    QPoint m_pressOffset;
    QPoint m_pressGlobal;
    bool m_dragging = false;
    // Exists only during a drag; dragTo() does nothing without it.
    QLabel *m_floating = nullptr;
};

// Starts the upload without waiting for it; the button's handler returns while the task goes on.
void SmartEntryPhotoGrid::retryById(const QString &id)
{
    const int index = indexOf(id);
    if (index >= 0)
        startDetached(m_state->retryUploadImage(index), u"smart entry retry"_s);
}

namespace {
namespace smart_entry_photo_rail {

// The empty rail: a tappable zone in a dashed rounded frame.
class EmptyDropZone : public QPushButton
{
public:
    explicit EmptyDropZone(QWidget *parent) : QPushButton(parent)
    {
        setObjectName(u"smart-image-empty"_s);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the 1.2 px pen width, so the outline is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        painter.setBrush(QColor(0xF8, 0xFA, 0xFC));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, 14, 14);
        QPen pen(QColor(0xA5, 0xB4, 0xCB), 1.2);
        // Dash lengths count in pen widths, so dividing by 1.2 gives dashes of 5 px and gaps of 4
        // px.
        pen.setDashPattern({5 / 1.2, 4 / 1.2});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 14, 14);
        const QPoint center = rect().center();
        paintAppIcon(painter, QRect(center.x() - 18, center.y() - 48, 36, 36), u"gallery"_s, QColor(0x6B, 0x72, 0x80), 36);
        QFont font = painter.font();
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x1F, 0x29, 0x37));
        painter.drawText(QRect(0, center.y() - 4, width(), 24), Qt::AlignCenter, literal(this, u"选择或添加图片"_s));
        font.setPixelSize(12);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor(0x6B, 0x72, 0x80));
        painter.drawText(QRect(16, center.y() + 24, width() - 32, 40), Qt::AlignHCenter | Qt::TextWordWrap,
                         literal(this, u"支持多选；第一张建议为关于本机或包装盒"_s));
    }
};

} // namespace smart_entry_photo_rail
} // namespace

SmartEntryPhotoRail::SmartEntryPhotoRail(SmartEntryController *state, SmartEntryPhotoRailHooks hooks, QWidget *parent)
    : QFrame(parent), m_state(state), m_hooks(std::move(hooks))
{
    setObjectName(u"smart-image-rail"_s);
    setStyleSheet(u"#smart-image-rail{background:white;border:1px solid #E5E7EB;border-radius:14px;}"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(8);
    auto *title = new Text(u"商品图"_s, this);
    title->setStyleSheet(u"font-size:16px;font-weight:600;color:#111827;"_s);
    auto *subtitle = new Text(u"优先传关于本机 / 包装盒，识别更快"_s, this);
    subtitle->setStyleSheet(u"font-size:12px;color:#6B7280;"_s);
    subtitle->setWordWrap(true);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background:#EEF0F3;border:none;"_s);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addWidget(divider);

    m_stack = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(u"QScrollArea{background:white;border:none;}"_s);
    m_scroll->viewport()->setStyleSheet(u"background:white;"_s);
    auto *holder = new QWidget(m_scroll);
    holder->setStyleSheet(u"background:white;"_s);
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    // The grid gets the address of the rail's own hooks, not a copy, so m_hooks must stay in place
    // for as long as the grid is used.
    m_grid = new SmartEntryPhotoGrid(m_state, &m_hooks, holder);
    holderColumn->addWidget(m_grid);
    // Takes up the spare height, which keeps a short grid at the top of the scroll area.
    holderColumn->addStretch(1);
    m_scroll->setWidget(holder);
    auto *empty = new smart_entry_photo_rail::EmptyDropZone(m_stack);
    connect(empty, &QPushButton::clicked, this, [this] {
        if (m_hooks.pick)
            m_hooks.pick();
    });
    // The order matters: refresh() selects the pages by number, 0 for the empty zone and 1 for the
    // grid.
    m_stack->addWidget(empty);
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);

    auto *footer = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(u"smart-image-count"_s);
    m_count->setStyleSheet(u"font-size:12px;color:#4B5563;"_s);
    m_recognize = new QPushButton(this);
    m_recognize->setObjectName(u"smart-image-recognize"_s);
    m_recognize->setFlat(true);
    m_recognize->setCursor(Qt::PointingHandCursor);
    m_recognize->setStyleSheet(u"QPushButton{color:#2563EB;border:none;font-size:12px;}"_s);
    connect(m_recognize, &QPushButton::clicked, this, [this] {
        if (m_hooks.recognizeAll)
            m_hooks.recognizeAll();
    });
    m_showText = new QPushButton(this);
    m_showText->setObjectName(u"smart-image-show-text"_s);
    m_showText->setFlat(true);
    m_showText->setCursor(Qt::PointingHandCursor);
    m_showText->setStyleSheet(u"QPushButton{color:#2563EB;border:none;font-size:12px;}"_s);
    connect(m_showText, &QPushButton::clicked, this, [this] {
        if (m_hooks.showText)
            m_hooks.showText();
    });
    footer->addWidget(m_count, 1);
    footer->addWidget(m_recognize);
    footer->addWidget(m_showText);
    column->addLayout(footer);
    m_workRow = new QWidget(this);
    auto *workLine = new QHBoxLayout(m_workRow);
    workLine->setContentsMargins(0, 0, 0, 0);
    workLine->setSpacing(6);
    workLine->addWidget(new smart_entry_photo_rail::WorkCircle(m_workRow), 0, Qt::AlignVCenter);
    m_work = new QLabel(m_workRow);
    m_work->setObjectName(u"smart-image-work"_s);
    m_work->setStyleSheet(u"font-size:12px;color:#6B7280;"_s);
    workLine->addWidget(m_work, 1);
    column->addWidget(m_workRow);
    // Comes last because it writes to the labels, buttons and stack made above.
    refresh();
}

void SmartEntryPhotoRail::refresh()
{
    const int count = int(m_state->images().size());
    m_stack->setCurrentIndex(count > 0 ? 1 : 0);
    m_grid->refresh();
    // The text is looked up before the number goes in, so the lookup key stays the same for every
    // count; a translation has to keep the %1.
    m_count->setText(AppScope::literal(this, u"已选 %1/6"_s).arg(count));
    m_recognize->setText(AppScope::literal(this, u"重新识别"_s));
    // Hidden without a hook, without photos, and while image work is running, so a new run can't
    // be started from here on top of one in progress.
    m_recognize->setVisible(bool(m_hooks.recognizeAll) && count > 0 && !m_state->hasImageWork());
    m_showText->setText(AppScope::literal(this, u"查看文字"_s));
    m_showText->setVisible(bool(m_hooks.showText) && !m_state->ocrText().isEmpty());
    const QString work = AppScope::literal(this, m_state->imageWorkText());
    m_work->setText(work);
    m_workRow->setVisible(!work.isEmpty());
}

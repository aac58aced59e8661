/*
 * Shows item maps as cards in an icon-mode list view and tells its owner when more rows are
 * wanted. Rows come from the model, which holds either its own array or a shared rows object. A
 * repaint runs from the view through the delegate to paintCard, which collects the pictures and
 * the selection and then calls the owner's painter; a picture that arrives later repaints the
 * viewport. A resize works out the tile and cell sizes again, and a change of scroll value or
 * range checks both the near-end distance and the footer.
 */
#include "desktop/peer/peer_card_grid.h"

#include "core/images/thumbnail_image_loader.h"
#include "core/widgets/i18n_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {
namespace peer_card_grid {

class CardDelegate : public QStyledItemDelegate
{
public:
    explicit CardDelegate(PeerCardGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell handed over includes the gap, as sizeHint returns the whole grid size, so the
        // card is the tile at its top left corner.
        const QSize tile = m_grid->tileSize();
        const QRect card(option.rect.topLeft(), tile);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        m_grid->paintCard(*painter, card, index.row());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return m_grid->gridSize();
    }

private:
    // Also the delegate's parent, so the grid outlives it.
    PeerCardGrid *m_grid;
};

} // namespace peer_card_grid
} // namespace

int PeerCardModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a card, and a card has no children.
    if (parent.isValid())
        return 0;
    return m_rows ? m_rows->count() : static_cast<int>(m_items.size());
}

QVariant PeerCardModel::data(const QModelIndex &index, int role) const
{
    // The card's name, also as its tooltip: a long one is cut on the card.
    if (!index.isValid() || (role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
        return {};
    return valueText(member(itemAt(index.row()), "name"));
}

void PeerCardModel::setItems(json::array items)
{
    // The reset brackets both changes, so the view does not read a half-replaced model. Dropping
    // m_rows matters because rowCount and itemAt prefer it over m_items.
    beginResetModel();
    m_items = std::move(items);
    m_rows.reset();
    endResetModel();
}

void PeerCardModel::setRows(std::shared_ptr<const PeerCardRows> rows)
{
    beginResetModel();
    m_items = json::array();
    m_rows = std::move(rows);
    endResetModel();
}

const json::object &PeerCardModel::itemAt(int row) const
{
    // An out-of-range row yields this shared empty object, so a reference can be returned in that
    // case too. A reference to a real row lasts only until the model's contents are replaced.
    static const json::object empty;
    if (m_rows)
        return row >= 0 && row < m_rows->count() ? m_rows->at(row) : empty;
    if (row < 0 || row >= static_cast<int>(m_items.size()))
        return empty;
    return objectOrEmpty(m_items[static_cast<std::size_t>(row)]);
}

// The picture size is read from m_layout, not from the parameter, which has been moved from by
// then. The default maxTile of 360 asks for pictures of 360 x 480.
PeerCardGrid::PeerCardGrid(PeerCardGridLayout layout, Painter painter, PictureOf pictureOf, QWidget *parent)
    : QListView(parent)
    , m_layout(std::move(layout))
    , m_painter(std::move(painter))
    , m_pictureOf(std::move(pictureOf))
    , m_model(new PeerCardModel(this))
    , m_pictures(new ThumbnailImageLoader(QSize(m_layout.maxTile, m_layout.maxTile * 4 / 3), this))
{
    setModel(m_model);
    setItemDelegate(new peer_card_grid::CardDelegate(this));
    // The cards are the shop's goods (names, specifications, cities) drawn with the client's few captions.
    markShopText(viewport());
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A permanently shown bar matches relayout, which subtracts the bar's width in every case; a
    // bar that came and went would change the usable width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    verticalScrollBar()->setSingleStep(40);
    connect(m_pictures, &ThumbnailImageLoader::imageReady, this, [this] { viewport()->update(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        checkNearEnd();
        refreshFooter();
    });
    // New rows or a resize can change the range while the scroll value stays put, so valueChanged
    // alone would miss them.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        checkNearEnd();
        refreshFooter();
    });
    relayout();
}

void PeerCardGrid::setItems(json::array items)
{
    m_model->setItems(std::move(items));
    // The view lays out the new rows later, so the scroll range is checked from the event loop.
    // With `this` as context the call is dropped if the grid is gone.
    QTimer::singleShot(0, this, [this] { checkNearEnd(); });
}

void PeerCardGrid::setRows(std::shared_ptr<const PeerCardRows> rows)
{
    m_model->setRows(std::move(rows));
    QTimer::singleShot(0, this, [this] { checkNearEnd(); });
}

void PeerCardGrid::setSelectedKey(const QString &key, std::function<QString(const json::object &)> keyOf)
{
    // Selection is held as a key and not as a row, so it stays with its item when rows are
    // replaced or moved.
    m_selectedKey = key;
    m_keyOf = std::move(keyOf);
    viewport()->update();
}

QRect PeerCardGrid::cardRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row));
    return QRect(cell.topLeft(), m_tile);
}

void PeerCardGrid::checkNearEnd()
{
    if (m_model->rowCount() == 0)
        return;
    const QScrollBar *bar = verticalScrollBar();
    // A maximum of 8 or less counts as not filling the viewport. With a maximum of 1000 and
    // nearEndPixels 240, the signal comes from value 760 on, and again at each further scroll step
    // there, so a receiver must cope with repeats.
    if (bar->maximum() <= 8 || bar->value() >= bar->maximum() - m_layout.nearEndPixels)
        Q_EMIT nearEnd();
}

void PeerCardGrid::setFooter(Text *footer, bool loadingMore, bool everythingListed)
{
    m_footer = footer;
    m_footerLoading = loadingMore;
    m_footerEnds = everythingListed;
    refreshFooter();
}

void PeerCardGrid::refreshFooter()
{
    if (!m_footer)
        return;
    m_footer->setVisible(m_footerLoading || m_footerEnds);
    // Polishing first makes the metrics below use the font the footer's style gives it.
    m_footer->ensurePolished();
    m_footer->setMinimumHeight(m_footer->fontMetrics().height() + m_footer->contentsMargins().top()
                               + m_footer->contentsMargins().bottom());
    const QScrollBar *bar = verticalScrollBar();
    // A list that fits its viewport has value and maximum both 0, which counts as the end.
    const bool atEnd = bar->value() >= bar->maximum();
    m_footer->setText(m_footerLoading ? QStringLiteral("加载中…")
                      : atEnd         ? QStringLiteral("没有更多了")
                                      : QString());
}

void PeerCardGrid::paintCard(QPainter &painter, const QRect &card, int row) const
{
    const json::object &item = m_model->itemAt(row);
    PeerCardPaintState state;
    state.textContext = this;
    const QString picture = m_pictureOf ? m_pictureOf(item) : QString();
    if (!picture.isEmpty())
        state.picture = m_pictures->image(picture);
    const QString avatar = m_avatarOf ? m_avatarOf(item) : QString();
    if (!avatar.isEmpty())
        state.avatar = m_pictures->image(avatar);
    // An empty key means no selection, so an item whose own key is empty is not marked.
    state.selected = !m_selectedKey.isEmpty() && m_keyOf && m_keyOf(item) == m_selectedKey;
    m_painter(painter, card, item, state);
}

void PeerCardGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    relayout();
}

void PeerCardGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // indexAt also finds the cell when the point lies in its gap; the card test drops such clicks.
    const QRect card = cardRect(index.row());
    if (card.contains(event->position().toPoint()))
        Q_EMIT cardClicked(index.row(), event->position().toPoint() - card.topLeft());
}

void PeerCardGrid::relayout()
{
    const int width = std::max(1, this->width() - verticalScrollBar()->sizeHint().width());
    // At least one column, as the width is divided by this number. Without a column rule it is 3.
    m_columns = std::max(1, m_layout.columns ? m_layout.columns(width) : 3);
    // Example with the default layout: width 700 and 3 columns leave 700 - 24 - 20 = 656, so the
    // tile is 218 wide and 290 + 102 = 392 high, and the cell is 228 x 402.
    const int usable = width - 2 * m_layout.sideMargin - (m_columns - 1) * m_layout.gap;
    const int tileWidth = std::clamp(usable / m_columns, m_layout.minTile, m_layout.maxTile);
    m_tile = QSize(tileWidth, tileWidth * 4 / 3 + m_layout.textHeight);
    const QSize cell(tileWidth + m_layout.gap, m_tile.height() + m_layout.gap);
    if (gridSize() != cell)
        setGridSize(cell);
    // The last cell of a row brings its own gap, so the right margin is smaller by that much: 12 -
    // 10 = 2. Changing margins can resize the viewport and lead back here, but the sizes come from
    // the widget's own width, so they settle.
    setViewportMargins(m_layout.sideMargin, m_layout.sideMargin, m_layout.sideMargin - m_layout.gap, 0);
}

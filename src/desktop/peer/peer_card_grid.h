// The card grid of the shop view and the peer wall: one QListView over a list model of item maps, painted by a
// delegate (no widget per card). The owner gives the column rule, the tile's text height and a painter for one
// card; the grid sizes the tiles from its width, loads the pictures at card size through the image disk cache,
// and says when the view comes within `nearEndPixels` of its end (or does not fill its viewport).
#pragma once

#include "core/utils/json_value.h"

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <QPointer>

#include <functional>
#include <memory>

class Text;

class ThumbnailImageLoader;

// Rows a card model shows from records that another list holds; the model keeps the rows object (and through it
// those records) alive while it shows them.
class PeerCardRows
{
public:
    virtual ~PeerCardRows() = default;
    virtual int count() const = 0;
    // The record of `row`, 0 <= row < count().
    virtual const json::object &at(int row) const = 0;
};

class PeerCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The model keeps its own items...
    void setItems(json::array items);
    const json::array &items() const { return m_items; }
    // ...or shows rows of another list without copying them (items() is empty then).
    void setRows(std::shared_ptr<const PeerCardRows> rows);
    const PeerCardRows *rows() const { return m_rows.get(); }
    const json::object &itemAt(int row) const;

private:
    json::array m_items;
    std::shared_ptr<const PeerCardRows> m_rows;
};

struct PeerCardGridLayout {
    std::function<int(int width)> columns;
    int sideMargin = 12;    // left and right of the tiles
    int gap = 10;           // between tiles
    int textHeight = 102;   // the text part under the 3:4 picture
    int minTile = 96;
    int maxTile = 360;
    int nearEndPixels = 240;
};

// What a card painter gets besides the item.
struct PeerCardPaintState {
    QImage picture;       // the first picture at card size; null while it loads or when there is none
    QImage avatar;        // the shop's avatar, when the grid has an avatar reader and it has loaded
    bool selected = false;
    const QObject *textContext = nullptr; // translates the card's fixed texts
};

class PeerCardGrid : public QListView
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRect &card, const json::object &item, const PeerCardPaintState &)>;
    // The picture reference of an item ("" for none).
    using PictureOf = std::function<QString(const json::object &item)>;

    PeerCardGrid(PeerCardGridLayout layout, Painter painter, PictureOf pictureOf, QWidget *parent = nullptr);

    // The avatar reference of an item, for cards that show their shop's picture.
    void setAvatarOf(PictureOf avatarOf) { m_avatarOf = std::move(avatarOf); }

    PeerCardModel *cards() const { return m_model; }
    void setItems(json::array items);
    void setRows(std::shared_ptr<const PeerCardRows> rows);
    void setSelectedKey(const QString &key, std::function<QString(const json::object &)> keyOf);

    int columnCount() const { return m_columns; }
    QSize tileSize() const { return m_tile; }
    // The card rectangle of `row` in viewport coordinates, without the gap.
    QRect cardRect(int row) const;
    // Asks again whether the view is near its end (after a page landed).
    void checkNearEnd();
    // The line under the grid: "加载中…" while a further page loads, "没有更多了" once everything is listed. The
    // end shows only when the view has reached its last row (under a half-shown row it would end the list too
    // soon); the line keeps its room meanwhile, so the view does not move when it shows.
    void setFooter(Text *footer, bool loadingMore, bool everythingListed);

    // For the delegate.
    void paintCard(QPainter &painter, const QRect &card, int row) const;

Q_SIGNALS:
    void nearEnd();
    // A press on a card: its row and the point relative to the card's top left corner.
    void cardClicked(int row, const QPoint &inCard);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();
    void refreshFooter();

    PeerCardGridLayout m_layout;
    Painter m_painter;
    PictureOf m_pictureOf;
    PictureOf m_avatarOf;
    PeerCardModel *m_model;
    ThumbnailImageLoader *m_pictures;
    QString m_selectedKey;
    std::function<QString(const json::object &)> m_keyOf;
    int m_columns = 1;
    QSize m_tile;
    QPointer<Text> m_footer;
    bool m_footerLoading = false;
    bool m_footerEnds = false;
};

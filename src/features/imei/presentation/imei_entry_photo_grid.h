// The photo grid of the IMEI stock-in form: square tiles in three columns, the first one marked "主图", a close
// button on each, an add tile behind them while fewer than six photos are held. A press held 160 ms lifts a photo;
// while it is dragged the photos reorder live under the dragged copy's top-left corner (the shared
// photoGridTargetIndexFor), and releasing it keeps the order reached. A tile that changes place slides there
// (185 ms, eased in and out); a resize of the grid places them at once.
#pragma once

#include "features/smart_entry/presentation/smart_entry_photo_grid.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include <functional>

class QLabel;
class QTimer;
class QToolButton;

struct ImeiEntryPhotoGridHooks {
    std::function<void()> pick;
    std::function<void(int index)> remove;
    std::function<void(const QString &dragged, const QString &target)> move;
    std::function<QString(const QString &chinese)> literal;
};

class ImeiEntryPhotoGrid : public QWidget
{
public:
    static constexpr int pressToDragMs = 160;
    static constexpr int slideMs = 185;

    explicit ImeiEntryPhotoGrid(ImeiEntryPhotoGridHooks hooks, QWidget *parent = nullptr);

    void setImages(const QStringList &urls);
    const QString &draggingImageUrl() const { return m_draggingImageUrl; }
    PhotoGridLayout layoutRecord() const;
    // What a move of the dragged copy to `topLeft` (grid coordinates) does: the photo under it takes the dragged
    // one's place.
    void previewReorder(const QString &dragged, QPointF topLeft);

    // How long a tile takes to slide to a new place; 0 places it at once.
    void setSlideDuration(int ms) { m_slideDuration = std::max(0, ms); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeTile(const QString &url);
    void layoutTiles();
    void endDrag();
    void placeTile(QWidget *tile, const QRect &target);

    ImeiEntryPhotoGridHooks m_hooks;
    QStringList m_urls;
    QList<QWidget *> m_tiles;
    QToolButton *m_add;
    QTimer *m_pressTimer;
    QString m_pressedUrl;
    QPoint m_grabOffset;
    QString m_draggingImageUrl;
    QPointer<QLabel> m_dragCopy;
    int m_slideDuration = slideMs;
};

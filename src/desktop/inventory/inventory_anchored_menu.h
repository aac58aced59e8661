// The small popup menu under a button of the inventory workbench (type, staff, time and payment filters, the
// promote chip): one 36 px line per item, the current one in amber and bold, placed under its anchor and kept
// inside the window with an 8 px margin. A press outside closes it with nothing.
#pragma once

#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

struct InventoryMenuItem {
    QString id;
    QString name; // Chinese source text, or the shop's own name (`shop`)
    bool shop = false; // a name the shop gave (a staff member): shown as it stands, never translated
};

class InventoryAnchoredMenu : public QDialog
{
    Q_OBJECT
public:
    // `anchor` in the coordinates of `window` (the top-level widget).
    InventoryAnchoredMenu(QWidget *window, const QRect &anchor, const QList<InventoryMenuItem> &items,
                          const QString &highlighted, int minWidth);
    // Where the menu goes in a window of `windowSize` (its top-left and width), for the layout rule alone.
    static QRect placement(const QSize &windowSize, const QRect &anchor, int minWidth, int itemCount);

Q_SIGNALS:
    void chose(const QString &id);
};

// Shows the menu under `anchor` (a widget) or under `anchorRect` of `anchorOwner`; the chosen id, or nothing.
QCoro::Task<std::optional<QString>> showInventoryAnchoredMenu(QWidget *anchorOwner, QRect anchorRect,
                                                              QList<InventoryMenuItem> items, QString highlighted,
                                                              int minWidth);

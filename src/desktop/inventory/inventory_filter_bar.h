// The filter bar of the inventory workbench: the status segments ("在库", "已售"), a scrolling row of filter chips
// (type, category, staff, time, and payment on the sold tab, then "清除" while any is set), the search field with
// its clear button and the stock-in button. It shows the filters it is given and reports what the user asks;
// the workbench owns the filters, opens the menus and reloads.
//
// Beside it: the items of each chip's menu, and the staff and category lists the menus offer, fetched from the
// backend.
#pragma once

#include "core/network/api_read_owner.h"
#include "core/utils/json_value.h"
#include "desktop/inventory/inventory_anchored_menu.h"
#include "desktop/inventory/inventory_filters.h"

#include <QFrame>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <optional>

class InventoryService;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

class InventoryFilterBar : public QFrame
{
    Q_OBJECT
public:
    // `scopeOwner`: the widget whose scope translates the bar's texts and whose font elides the chips.
    explicit InventoryFilterBar(QWidget *scopeOwner, QWidget *parent = nullptr);

    // Lays the segments and chips out again for `filters` in the scope's language; the stock-in button follows
    // the stock-in right.
    void showFilters(const InventoryFilters &filters);
    // The texts set once (the search hint), in the scope's language.
    void retranslate();
    // The search field's width for the page's width: 200 px from 1200 px on, 168 from 900, else 140.
    void fitToWidth(int pageWidth);
    // Puts a keyword in the search field without reporting an edit.
    void setSearchTextQuietly(const QString &text);
    QLineEdit *searchField() const { return m_search; }

Q_SIGNALS:
    void statusChosen(const QString &status);
    // A chip with a menu was pressed: "type", "staff", "time" or "credit".
    void menuAsked(QPushButton *chip, const QString &which);
    void categoryAsked();
    void clearAsked();
    void searchEdited(const QString &text);
    void stockInAsked();

private:
    void addChip(const QString &name, const QString &label, bool active, bool clear, std::function<void(QPushButton *)> onTap);

    QPointer<QWidget> m_scopeOwner;
    QWidget *m_segments = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_clearSearch = nullptr;
    QPushButton *m_stockIn = nullptr;
};

// The items of a chip's menu ("type", "staff", "time", else payment), the one now chosen and the menu's least
// width. The staff menu lists `staffOptions` ({id, name}) after "全部店员".
struct InventoryFilterMenu {
    QList<InventoryMenuItem> items;
    QString current;
    int minWidth = 120;
};
InventoryFilterMenu inventoryFilterMenu(const QString &which, const InventoryFilters &filters, const json::array &staffOptions);

// The shop's staff as {id, name} options, each id once: the list with the boss first, else the plain list.
// `owner`: the page they are for; once it is gone nothing more is asked.
QCoro::Task<json::array> fetchInventoryStaffOptions(QString userId, ApiReadOwner owner);

// The category picker's lists for a type and a status ("available" or "sold"): the facets of one type, else the
// available categories with the ones holding stock. Nothing when the lists could not be read.
struct InventoryCategoryLists {
    json::array parents;
    json::array children;
};
QCoro::Task<std::optional<InventoryCategoryLists>> fetchInventoryCategoryLists(InventoryService *service, QString storeId,
                                                                              QString type, QString status);

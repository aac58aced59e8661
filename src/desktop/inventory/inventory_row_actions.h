// What a row of the inventory workbench can do, from its chips, its side panel and its detail dialogs: sell
// (the grouped new phones through their unit picker), edit, delete, open the detail, promote (the peer circle,
// the shop, the share page), and on the sold tab edit the sale, return it, settle its credit and print its
// receipt. Each action checks its right when it runs, asks before it deletes, returns or settles, and has the
// workbench reload once it has changed something.
#pragma once

#include "core/utils/json_value.h"

#include <QObject>
#include <QRect>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

class InventoryRowActions : public QObject
{
    Q_OBJECT
public:
    // What the actions ask of the workbench.
    struct Host {
        std::function<bool()> soldTab;
        // Make the row the selected one (the side panel follows).
        std::function<void(const json::object &row)> select;
        // Reload the list from its first page, past the cache.
        std::function<QCoro::Task<void>()> reload;
        // Take a deleted product's rows out of the list at once.
        std::function<void(const QString &productId)> dropProduct;
        // Opens a route; unset: the page's navigator.
        std::function<QCoro::Task<void>(QString route)> pushRoute;
    };

    // `page`: the workbench, parent of the actions and of their dialogs and toasts.
    InventoryRowActions(QWidget *page, Host host);

    // The labels of a row's action chips ("详细", "推广", "出库", ...) for the tab and the rights given.
    static QStringList labelsFor(const json::object &row, bool sold, bool mayDelete, bool maySell);

    // Runs an action by id ("sell", "edit", "delete", "detail", "promote", "saleDetail", "return", "settle",
    // "printReceipt"); the promote menu opens under `anchor` of `anchorOwner`.
    QCoro::Task<void> run(json::object row, QString actionId, QWidget *anchorOwner, QRect anchor);
    // The full detail of a row: the sale detail on the sold tab, the units of a new-phone model, else the product.
    QCoro::Task<void> openDetail(json::object row);

private:
    void toast(const QString &chinese);
    QCoro::Task<void> openDesktopDetail(json::object row);
    QCoro::Task<void> openNewPhoneDetail(json::object row, bool preferEditWhenSingle = false);
    QCoro::Task<void> openNewPhoneEditPage(json::object unit);
    QCoro::Task<void> openRouteAndReload(QString route);
    QCoro::Task<void> sellProduct(json::object row);
    QCoro::Task<void> showSaleDialog(json::object row, bool editing);
    QCoro::Task<void> showGroupedNewPhoneSalePicker(json::object group);
    QCoro::Task<void> editProduct(json::object row);
    QCoro::Task<void> deleteProduct(json::object row);
    QCoro::Task<void> returnProduct(json::object row);
    QCoro::Task<void> settleCredit(json::object row);
    QCoro::Task<void> printSaleReceipt(json::object row);
    QCoro::Task<void> printProduct(json::object row);
    QCoro::Task<void> promoteProduct(QWidget *anchorOwner, QRect anchor, json::object row);
    QCoro::Task<void> openSharePage(json::object row);

    QWidget *m_page;
    Host m_host;
};

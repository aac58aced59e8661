// The quick-operation menu ("/pages/entry-select/entry-select"): nine tiles in three sections that open the
// common jobs of a phone shop by route; "扫码出库" first scans a code and leaves it for the stock list under
// "pending_scan_outbound_v1".
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class InventoryOperationPage;
class QWidget;

struct EntryAction {
    QString section;
    QString letter;
    QString label;
    QColor color;
    QString route;
    bool scan = false;
};

class EntrySelectMenu
{
public:
    EntrySelectMenu() = delete;

    static const QList<EntryAction> &actions();
    static QWidget *build(InventoryOperationPage &page);
    // A tile's tap.
    static void activate(InventoryOperationPage &page, const EntryAction &action);
    // Scans (through the page's scan function), stores {keyword} and opens the stock list. A blank or cancelled
    // scan changes nothing.
    static QCoro::Task<void> showScanOutDialog(InventoryOperationPage *page);
};

// The new-phone stock mode's own state on one inventory operation page, beside the page's shared state: the
// loaded units with their search index, what the search shows, the load and drawer generations and the
// drawer's pointer tracking. Created with the first use, owned by the page.
#pragma once

#include "core/lists/load_generation.h"
#include "features/inventory/new_phone/new_phone_stock.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class InventoryOperationPage;
class InventoryOperationState;

class NewPhoneStockModel : public QObject
{
    Q_OBJECT
public:
    static NewPhoneStockModel &of(InventoryOperationPage &page);

    // The model key of the page (brand, model, category id as the page holds them).
    static NewPhoneStock::ModelKey keyOf(const InventoryOperationState &state);

    NewPhoneStock::NewPhoneUnitIndex index;
    NewPhoneStock::VisibleState visible;
    // Overlapping loads: a reply is applied only while no newer load started.
    LoadGeneration loads;
    // Raised at every opening and closing of the sale drawer: a sale that ends touches the drawer only while
    // it still shows the unit sold.
    LoadGeneration drawerOpenings;
    // Pointer tracking of the drawer's blank-tap rule.
    std::optional<QPointF> pointerDown;
    bool pointerMoved = false;
    // A pull on the list is loading the units: the rebuilt list keeps showing it.
    bool pullRefreshing = false;
    // The drawer's mask and panel, above the page's body for the page's life.
    QPointer<QWidget> drawerLayer;

    // Milliseconds since the epoch; tests replace it.
    static std::function<qint64()> &clock();

Q_SIGNALS:
    // A load ended (applied, failed or turned back); tests wait for it.
    void loadFinished();

private:
    explicit NewPhoneStockModel(QObject *parent) : QObject(parent) {}
};

namespace NewPhoneStockPage {
// Before the first frame: the model key filled from the preview, the preview's or the prefetched units shown.
void hydrateRouteSeed(InventoryOperationPage &page, const json::object &preview);
// Loads the units of the page's model and applies them (the search text kept).
QCoro::Task<void> loadItems(QPointer<InventoryOperationPage> page);
// Applies a typed or scanned keyword.
void applySearch(InventoryOperationPage &page, const QString &keyword);
} // namespace NewPhoneStockPage

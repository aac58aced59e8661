// The new-phone stock list: the body of the inventory operation page for one new-phone model. A header with the
// unit count, the cost total and the batch stock-in button; the search bar with its scan; one card per unit with
// its prices and actions (delete, print, promote, edit, sell); the sale drawer above the list.
#pragma once

#include "core/utils/json_value.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>

class InventoryOperationPage;
class QWidget;

namespace NewPhoneList {

QWidget *build(InventoryOperationPage &page);

// The card's actions, also for tests.
QCoro::Task<void> deleteProduct(QPointer<InventoryOperationPage> page, QString productId, QString name);
QCoro::Task<void> scanSearch(QPointer<InventoryOperationPage> page);
QCoro::Task<void> promote(QPointer<InventoryOperationPage> page, json::object unit);
// The pull on the list: loads the units again, the list showing "加载中" meanwhile.
QCoro::Task<void> refreshByPull(QPointer<InventoryOperationPage> page);
// The full-screen preview of a unit's pictures at `index`, while the page is shown; the units are loaded again
// once it closes.
QCoro::Task<void> previewPictures(QPointer<InventoryOperationPage> page, QStringList images, int index);

} // namespace NewPhoneList

// The stock-in's bottom bar and submission: the submit test, the add-inventory request (or the accessory edit's
// save on the admin address), publishing the new stock to the shop and the peer circle, the suggestion history,
// the refresh flags, the way to the inventory module, and the failure dialogs.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

class InventoryOperationPage;
class QWidget;
struct EntryBodyInput;

class EntrySubmission
{
public:
    EntrySubmission() = delete;

    // The bar of the entry routes (none where the route shows none).
    static QWidget *entryBottomBar(InventoryOperationPage &page);
    static bool canSubmitEntry(const InventoryOperationPage &page);

    // The submit buttons' entry point: one submission at a time.
    static QCoro::Task<void> submitEntry(QPointer<InventoryOperationPage> page);
    // What the request is built from, for the resolved user and store.
    static EntryBodyInput bodyInput(const InventoryOperationPage &page, const QString &storeId, const QString &userId);
    // Publishes the created stock as the switches ask; returns the failure lines (never fails).
    static QCoro::Task<QStringList> publishCreatedInventory(json::object reply, json::object body, QString userId,
                                                            bool toShop, bool toTonghangquan);
    // The no-permission or failure alert, with the same text inline.
    static QCoro::Task<void> handleSubmitError(QPointer<InventoryOperationPage> page, std::exception_ptr error);

    // Tests: the alert is recorded instead of shown (title, text).
    using AlertFunction = std::function<void(InventoryOperationPage &, const QString &title, const QString &text)>;
    static void setAlertForTesting(AlertFunction alert);
};

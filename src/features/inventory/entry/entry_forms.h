// Step 2 of the used-phone and accessory stock-in forms, their shared form elements (section cards, labelled
// rows, scan field, price cards, quantity stepper, supplier item), the prefill from the route, the publish rules
// of the shop and the peer circle, and the values the request takes from the attribute rows.
//
// The form is rebuilt from the page's state on every state change. Typing does not change the state unless a
// publish switch must turn off, so a field keeps its focus while the user types; the widgets that follow typing
// (the publish switches, the submit button) listen to the texts themselves.
#pragma once

#include "features/inventory/entry/entry_submit_rules.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class InventoryOperationPage;
class InventoryTextValue;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The shared elements of the stock-in forms. `accessory` chooses the accessory skin (sizes), else the compact one.
class EntryFormKit
{
public:
    EntryFormKit() = delete;

    // White rounded card: bold title, optional subtitle, optional trailing element, a hairline, then `child`.
    static QWidget *infoSection(QWidget *child, const QString &title, const QString &subtitle, QWidget *trailing,
                                bool accessory);
    // A right-aligned row of rounded chips.
    static QWidget *headerActions(const QList<QWidget *> &actions);
    static QWidget *headerAction(InventoryOperationPage &page, const QString &label, std::function<void()> onTap,
                                 bool accessory, const char *objectName = nullptr);
    // Fixed-width label (a red "*" first when required), then the child.
    static QWidget *inlineFieldRow(InventoryOperationPage &page, QWidget *child, const QString &label, bool required,
                                   bool accessory);
    // A borderless line edit bound to `value` inside the light grey input box.
    static QWidget *inlineInput(InventoryOperationPage &page, InventoryTextValue *value, const QString &hint,
                                bool accessory, const char *objectName);
    // The input box with a scan button at its right; the button calls `onScan`.
    static QWidget *scanFieldItem(InventoryOperationPage &page, InventoryTextValue *value, const QString &hint,
                                  const QString &label, std::function<void()> onScan, bool accessory);
    // Small card: centred title, below it a money input ("0.00").
    static QWidget *priceCard(InventoryOperationPage &page, InventoryTextValue *value, const QString &title,
                              bool required, bool accessory, const char *objectName);
    // "-", the quantity, "+".
    static QWidget *quantityStepper(InventoryOperationPage &page, bool accessory);
    // Label (12 px) above the child.
    static QWidget *fieldItem(InventoryOperationPage &page, QWidget *child, const QString &label, bool required);
    // The supplier item: its text or a "请选择…" placeholder, a chevron; inert while suppliers are pending.
    static QWidget *supplierPickerItem(InventoryOperationPage &page, bool accessory);

    // The batch and product edit pages' section: a white rounded card named `cardName`, a bold title, an optional
    // plain subtitle named `trailName`, a header row the caller may add actions to, then the body column.
    struct Section {
        QWidget *card = nullptr;
        QHBoxLayout *header = nullptr;
        QVBoxLayout *body = nullptr;
    };
    static Section sectionCard(const QString &title, const QString &subtitle, const QString &cardName,
                               const QString &trailName, QWidget *parent);
    // The outlined chip those sections' headers carry ("改分类", "编辑").
    static QPushButton *outlinedChip(InventoryOperationPage &page, const QString &label, const char *objectName,
                                     QWidget *parent);
};

class EntryForms
{
public:
    EntryForms() = delete;

    // Step 1 (the category step) or step 2 of the route.
    static QWidget *entryFormBody(InventoryOperationPage &page);
    static QWidget *buildUsedEntryStep(InventoryOperationPage &page);
    static QWidget *buildAccessoryEntryStep(InventoryOperationPage &page);

    // "改分类" and the back arrow: step 1 again, with the chosen category's rows, the attribute maintenance, the
    // model chips, both publish switches and the message left behind (nothing while a submission runs).
    static void returnToEntryStepOne(InventoryOperationPage &page);
    // The stock-in controllers from the route's query; quantity "1" when empty.
    static void prefillEntryDefaults(InventoryOperationPage &page);
    // A stock-in text changed: the publish switches follow their rules.
    static void handleEntryFieldChanged(InventoryOperationPage &page);
    // Turns off a publish switch whose rule fails (both on the accessory route); never turns one on.
    static void syncPublishAvailability(InventoryOperationPage &page);
    static bool hasEntryImages(const InventoryOperationPage &page);
    static bool canPublishToShop(const InventoryOperationPage &page);
    static bool canPublishToTonghangquan(const InventoryOperationPage &page);

    // The quantity stepper's buttons (also the sale form's and the product edit's).
    static void changeQuantity(InventoryOperationPage &page, int delta);
    // The page's scan into `value`: a non-blank result, trimmed, replaces the text.
    static QCoro::Task<void> showScanInputDialog(QPointer<InventoryOperationPage> page, InventoryTextValue *value,
                                                 QString purpose, bool digitsOnly);
    static QCoro::Task<void> showAccessoryCustomModelDialog(QPointer<InventoryOperationPage> page);

    // The trimmed text of the row with this canonical field key; "" without one.
    static QString attributeValueByFieldKey(const InventoryOperationPage &page, const QString &fieldKey);
    // Label -> value of the rows the fixed fields do not carry (route rules of the rows), in row order.
    static EntryAttributePairs customAttributePairs(const InventoryOperationPage &page);
    // The request's field values: the attribute row first, else the form's own field.
    static EntryFieldValues usedEntryFieldValues(const InventoryOperationPage &page);
};

// Step 2 of the new-phone batch: the form of the phone being composed (attribute rows, IMEI, remark, photo, prices,
// supplier, the add button), the pending list with each phone's tags, prices, attributes, failure reason and
// photo, and the bottom bar that submits them all.
#pragma once

class InventoryOperationPage;
class QWidget;

class EntryBatchForm
{
public:
    EntryBatchForm() = delete;

    static QWidget *build(InventoryOperationPage &page);
    // Only on step 2 with phones pending; none otherwise.
    static QWidget *bottomBar(InventoryOperationPage &page);
};

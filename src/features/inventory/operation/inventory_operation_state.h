// The one state of the inventory operation page, shared by every mode (stock-in forms, product edit, product
// detail, the sale modes and the new-phone list). Text fields are InventoryTextValues that line edits bind to
// (bindLineEdit); every other field is a plain member changed inside update(), which emits `changed` once.
#pragma once

#include "core/utils/json_value.h"
#include "features/inventory/catalogue/entry_category_group_set.h"

#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// An observable text: what a controller of a form holds.
class InventoryTextValue : public QObject
{
    Q_OBJECT
public:
    explicit InventoryTextValue(QString initial = {}, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    QString trimmed() const { return m_text.trimmed(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    void setText(const QString &text);

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};

// Keeps `edit` and `value` showing the same text, in both directions.
void bindLineEdit(QLineEdit *edit, InventoryTextValue *value);

class InventoryOperationState : public QObject
{
    Q_OBJECT
public:
    explicit InventoryOperationState(QObject *parent = nullptr);
    ~InventoryOperationState() override;

    // Runs `change` and emits `changed` once.
    void update(const std::function<void()> &change);

    // The fifteen controllers of the stock-in forms, name to quantity, in field order.
    QList<InventoryTextValue *> entryFormControllers() const;
    // The controller of a attribute row id, created on first use.
    InventoryTextValue *specControllerFor(const QString &rowId);

    // ---- text controllers --------------------------------------------------------------------------------
    InventoryTextValue *name, *brand, *model, *color, *storage, *condition, *imei, *battery, *description, *notes,
        *remark, *costPrice, *peerPrice, *retailPrice, *quantity;
    InventoryTextValue *productId, *salePrice, *categorySearch;
    // Sale form and new-phone list.
    InventoryTextValue *customerName, *customerPhone, *customerAddress, *extraCost, *extraCostDescription,
        *saleRemark, *newPhoneSearch;
    QMap<QString, InventoryTextValue *> specControllers;

    // ---- texts -------------------------------------------------------------------------------------------
    QString selectedCategoryId, selectedCategoryName, selectedBrandId, selectedBrandName;
    QString selectedSupplierId, selectedSupplierName, editProductType;
    QString categoryKeyword, categorySearchResultsKeyword, accessoryModelQuery;
    QString baselinePeerPriceText, baselineRetailPriceText, currentBatchImageUrl;
    QString storeName, ownerName, ownerAvatar, ownerUserId;
    QString inlineMessage;

    // ---- flags -------------------------------------------------------------------------------------------
    bool busy = false, loading = false, categoriesLoading = false, suppliersLoading = false;
    bool publishToTonghangquan = false, publishToShop = false;
    bool specsLoading = false, specsLoaded = false, specsLoadFailed = false;
    bool categoryEditMode = false, specEditMode = false;
    bool editImagesReady = false, editImagesModified = false, priceBaselineTaken = false;
    bool accessorySuggestionsOpen = false;

    // ---- numbers -----------------------------------------------------------------------------------------
    int entryStep = 1; // 1: category step, 2: form
    int specRequestSerial = 0;
    int detailImageIndex = 0;
    int categorySearchCacheGroupCount = -1; // -1: no cache

    // ---- maps --------------------------------------------------------------------------------------------
    json::object productDetail, initialDetailSeed, saleRecord, supplierSeed, storeInfo;
    QMap<QString, QString> batchColorImages;

    // ---- lists -------------------------------------------------------------------------------------------
    json::array categoryOptions, supplierOptions, categoryTree, specRows, pendingBatchItems,
        uploadingEntryImages, uploadingEditImages;
    QStringList entryImages, editImages, accessoryModelSuggestions;
    // The groups of the category step; the search results keep their prepared texts.
    EntryCategoryGroupSet categoryGroups;
    std::optional<EntryCategoryGroupSet> categorySearchResults;

    // ---- sets --------------------------------------------------------------------------------------------
    QSet<QString> failedImageUrls, manualSpecIds, expandedSeriesKeys;
    std::optional<QString> openSwipeCellKey;

    // ---- sale modes and the new-phone list ------------------------------------------------------------------
    QString newPhoneBrand, newPhoneModel, newPhoneCategoryId;
    json::object saleSuccessData, saleSuccessProduct;
    QString customerId;
    QString paymentMethod = QStringLiteral("cash");
    bool showAmounts = true;
    bool saleDrawerOpen = false;
    json::object drawerItem;
    QString focusedDrawerField = QStringLiteral("salePrice");
    bool keyboardDismissed = false;
    json::array newPhoneItems;
    bool newPhoneLoading = false;

Q_SIGNALS:
    void changed();

private:
    InventoryTextValue *text(const QString &initial = {});
};

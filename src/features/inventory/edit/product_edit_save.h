// Saving the product edit screen: the checks, the one request to complete-update-product.php on the admin
// address, the hand-off of the edited product to the stock lists, the refresh flags and the close. Also the
// attribute rows the screen edits (the product's values over the category's configured rows, or the product's
// own rows when the category's cannot be loaded) and the snapshot that carries typed values over to another
// category.
#pragma once

#include "core/utils/json_value.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class InventoryOperationPage;
class InventoryOperationState;

// The product fields an edit writes, taken from the attribute rows (or kept from the product).
struct ProductEditSpecFields {
    QString model;
    QString color;
    QString storage;
    std::optional<qint64> batteryHealth;
    QString conditionLevel;
    QString description;
    QString notes;
};

class ProductEditSave
{
public:
    ProductEditSave() = delete;

    // Whether the save may start (the bottom bar's test).
    static bool canSubmit(InventoryOperationPage &page);
    static QCoro::Task<void> submit(QPointer<InventoryOperationPage> page);

    // ---- attribute rows -----------------------------------------------------------------------------------
    // The rows of the screen: the product's value for each configured row (plus its other own values).
    static json::array editableRows(const json::object &product, const json::array &configured, const QString &sourceId);
    // The product's own rows, all counted as configured, when the category's rows cannot be loaded.
    static json::array existingEditableRows(const json::object &product, const QString &categoryId);
    // The product with the form's values in place of its stored ones, for loading another category's rows.
    static json::object snapshot(InventoryOperationState &s);
    // A snapshot moved to another category: that brand, no model, the category's name as the name.
    static json::object categoryChangeCopy(const QString &brandName, const QString &categoryName, json::object snapshot);

    // ---- pure parts ---------------------------------------------------------------------------------------
    // "%" removed and trimmed; an integer, else a number truncated towards zero; none when no finite number.
    static std::optional<qint64> wholeBattery(const QString &text);
    // "备注", "说明", "商品备注", or in any case notes, note, remark, remarks.
    static bool isRemarkName(const QString &name);
    static ProductEditSpecFields specFields(bool categoryChanged, const json::object &product, const json::array &rows,
                                            const QHash<QString, QString> &values);
    // The attribute pairs as JSON text: remark-named pairs dropped, "备注" = remark added when there is one.
    static QString customSpecsText(const json::array &rows, const QHash<QString, QString> &values, const QString &remark);
};

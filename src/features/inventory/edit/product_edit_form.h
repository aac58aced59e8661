// The product edit screen: the product's category trail, its attribute rows, number, remark and photos, the price
// grid with quantity, supplier and operator, and the save bar. Opening the editor from a product checks the delete
// right and sends accessories to the accessory form.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class InventoryOperationPage;
class QWidget;

class ProductEditForm
{
public:
    ProductEditForm() = delete;

    static QWidget *build(InventoryOperationPage &page);
    static QWidget *bottomBar(InventoryOperationPage &page);

    // "改分类": the category picker sheet (not while the catalogue loads or a save runs); the chosen model is
    // selected without leaving the screen, the typed values carried over to its rows.
    static QCoro::Task<void> changeCategory(QPointer<InventoryOperationPage> page);

    // The editor of the shown product, when the user holds the delete right (else the no-permission toast).
    static void openFromDetail(InventoryOperationPage &page);
    // "/pages/accessory-entry/accessory-entry?id=<id>" for an accessory, else "/pages/product-edit/product-edit?id=<id>";
    // the id (the product's id, product_id, else `productIdText`) URI-encoded.
    static QString route(const json::object &product, const QString &productIdText);
    // The quantity text plus `step`, a text that is no whole number counting as 1, kept within 1..99999.
    static QString changedQuantity(const QString &text, int step);
    // "brand > category" of the selection, else of the product; empty parts left out.
    static QString categoryTrail(const InventoryOperationPage &page);
};

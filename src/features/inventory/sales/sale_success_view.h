// The sale-success mode of the inventory operation page: a receipt-like confirmation of one finished sale, read
// from the route's `saleData` and `productInfo` maps and the store name the frame loads, with the two ways out
// (back to the inventory list, back to the home page). It makes no request and changes no data.
#pragma once

#include "core/utils/json_value.h"

#include <QDateTime>
#include <QString>

class InventoryOperationPage;
class QWidget;

// What the receipt shows; every value falls back to its default only when its key is absent.
struct SaleSuccessTexts {
    QString orderNumber;
    QString total;
    QString unitPrice;
    QString quantity;
    QString customer;
    QString seller;
    QString time;
    QString productName;
    QString storeName;

    static SaleSuccessTexts read(const json::object &saleData, const json::object &productInfo, const QString &storeName,
                                 const QDateTime &now);
};

class SaleSuccessView
{
public:
    SaleSuccessView() = delete;
    static QWidget *build(InventoryOperationPage &page);
    // "2025-01-05 09:07:03".
    static QString nowText(const QDateTime &now);
};

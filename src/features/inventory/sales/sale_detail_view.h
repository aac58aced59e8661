// The sale detail mode of the inventory operation page: one sale's summary (product, money figures, seller,
// customer, time, notes), the sold product's information card and its pictures. It reads three maps of the page:
// the canonical sale record, the product (cost fields already removed without the cost right) and the supplier.
// The rules that turn them into texts are pure functions, given a translator for the keyed labels.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class InventoryOperationPage;
class QWidget;

namespace sale_detail {

// (key, Chinese fallback) -> the shown text.
using Translate = std::function<QString(const QString &key, const QString &fallback)>;
using Row = QPair<QString, QString>;

struct Figure {
    QString key; // the translation key of the label
    QString label;
    QString value;
    bool emphasised = false;
};

// "¥" and two decimals; "" for blank or "null", and for 0 unless `allowZero`; a non-number shown with one "¥".
QString moneyText(const QString &text, bool allowZero = false);
// Commas removed, trimmed, parsed; 0 when not a number.
double parseNumeric(const QString &text);
// The record's quantity with the unit: whole numbers without decimals; "" when none.
QString quantityText(const json::object &record, const QString &unit);
// sale - cost x quantity - extra as money ("¥-320.00" when negative).
QString grossProfitText(const json::object &sale, const json::object &product);

QList<Figure> summaryFigures(const json::object &sale, const json::object &product, bool canViewCost, const Translate &tr);
QList<Row> summaryRows(const json::object &sale, const Translate &tr);
QString subtitle(const json::object &product, const Translate &tr);
// The product name cell, then the product's attribute rows worth showing.
QList<Row> summarySpecCells(const json::object &product, const Translate &tr);
QList<Row> productRows(const json::object &sale, const json::object &product, const json::object &supplier,
                       const Translate &tr);
// The product note shown under the product rows.
QString productNote(const json::object &product);

QString normalizeTimeValue(const QString &text);
QString formatInboundTime(const QString &text);
// "" when the product has no stock-in time other than a creation time equal to the sale time.
QString inboundTimeText(const json::object &sale, const json::object &product);

} // namespace sale_detail

class SaleDetailView
{
public:
    SaleDetailView() = delete;
    static QWidget *build(InventoryOperationPage &page);
};

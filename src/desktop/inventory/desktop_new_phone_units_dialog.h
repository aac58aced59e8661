// The in-stock units of one new-phone model, in a dialog: one table row per phone with its attributes, IMEI and
// three prices, an instant search, and per unit delete (done here), edit (closes and hands the unit back), print,
// promote and sell (the caller's actions, the dialog staying open). Units whose status reads "sold" are left out.
#pragma once

#include "desktop/inventory/desktop_product_dialog_args.h"

#include <QList>
#include <QString>

#include <vector>

// Closed any way but by a unit's edit: true once a unit was deleted or handed to the sale, else false. A unit's
// edit: {"action": "edit", "unit": {...}, "changed": bool}.
QCoro::Task<json::value> showDesktopNewPhoneWorkbench(QWidget *parent, DesktopNewPhoneUnitsArgs args);

namespace DesktopNewPhoneUnits {
// A unit of the dialog: id in both id fields, brand and model filled from the dialog's, prices as numbers.
json::object normalizeUnit(const json::object &row, const QString &brand, const QString &model);
// The group row's own units (its `groupItems`, `items` or `children`).
json::array groupChildren(const json::object &group, const QString &brand, const QString &model);

// The units with their lower-case search texts, prepared once per list.
class UnitSearch
{
public:
    void reset(const json::array &units);
    // The indexes of the units whose search text holds the trimmed, lower-cased query; all for a blank one.
    QList<int> visible(const QString &query) const;
    double totalCost(const QList<int> &indexes) const;

private:
    std::vector<QString> m_texts;
    std::vector<double> m_costs;
};
} // namespace DesktopNewPhoneUnits

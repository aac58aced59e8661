// The supplier of a stock-in: the supplier selection route where the forms take it from (its dialog lists and
// maintains the store's suppliers), else a plain list of the loaded suppliers. Both ways are replaceable so tests
// answer them.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class InventoryOperationPage;

class EntrySupplierPicker
{
public:
    EntrySupplierPicker() = delete;

    // (page) -> the route's answer (a supplier map) or none.
    using RouteFunction = std::function<QCoro::Task<std::optional<json::object>>(InventoryOperationPage &)>;
    // (page, options, selected id, title) -> the option picked, or none.
    using OptionPickerFunction = std::function<QCoro::Task<std::optional<json::object>>(
        InventoryOperationPage &, json::array, QString, QString)>;
    static void setForTesting(RouteFunction route, OptionPickerFunction picker);
    static void resetForTesting();

    static QCoro::Task<void> showSupplierPicker(QPointer<InventoryOperationPage> page);
    // An empty list opens nothing: the title followed by "数据为空，请稍后再试" shows instead.
    static QCoro::Task<std::optional<json::object>> showOptionPicker(QPointer<InventoryOperationPage> page,
                                                                     json::array options, QString selectedId,
                                                                     QString title);
};

// What the workbench hands the product dialogs: the record, the user's rights as booleans and one callback per
// action. The dialogs do no selling, editing, deleting, printing or promoting themselves: a row chip, the side
// panel and a dialog button all run the workbench's one action.
#pragma once

#include "core/utils/json_value.h"

#include <QRect>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

using DesktopRecordAction = std::function<QCoro::Task<void>(json::object record)>;
// The promote menu opens under the widget (and its rectangle) that was pressed.
using DesktopPromoteAction = std::function<QCoro::Task<void>(QWidget *anchorOwner, QRect anchor, json::object record)>;

struct DesktopProductDetailArgs {
    json::object item;
    bool canDelete = false;
    bool canSell = false;
    bool canViewCost = false;
    DesktopRecordAction onDelete, onEdit, onPrint, onSell;
    DesktopPromoteAction onPromote;
};

struct DesktopSaleDetailArgs {
    json::object item;
    bool canViewCost = false;
    DesktopRecordAction onEdit; // unset: no edit button
    DesktopRecordAction onPrintReceipt, onReturn, onSettle;
};

struct DesktopNewPhoneUnitsArgs {
    json::object item;
    std::optional<json::array> units;
    bool canViewCost = false;
    bool canSell = false;
    bool canDelete = false;
    DesktopRecordAction onPrint, onSell;
    DesktopPromoteAction onPromote;
};

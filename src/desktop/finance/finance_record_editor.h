// The record editor of the ledger ("记一笔" / "编辑记账"): type, category, amount, note and date of one income or
// expense record, saved through the add or update endpoint. The categories come from the backend, with a
// built-in list of each type when it gives none. Not closed from outside while the save runs.
#pragma once

#include "core/utils/json_value.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

struct FinanceEditorSetup {
    std::optional<json::object> initial; // the record to edit; none adds
    QString ledgerType;                  // the ledger's type filter: a new record starts as income only for "income"
    QDateTime now;
};

// True after a save; none when the editor was closed without one.
QCoro::Task<std::optional<bool>> showFinanceRecordEditor(QWidget *parent, FinanceEditorSetup setup);

// The picture of an icon name ("icon-rent") among the bundled finance icons.
QString financeIconPath(const QString &iconName);

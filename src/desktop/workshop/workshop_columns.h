// How the repair, trade-in and staff lists read their records: the columns of each table and the readers
// behind them. A repair reads its number, customer, phone, model and fault through the aliases the repair label
// reads; a trade-in through the keys the add dialog posts; a staff member's id and name through the aliases the
// inventory's staff filter reads.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>

struct DesktopRecordColumn;

namespace workshop {

QString repairNoOf(const json::object &repair);
QString repairCustomerOf(const json::object &repair);
QString repairPhoneOf(const json::object &repair);
QString repairModelOf(const json::object &repair);
QString repairFaultOf(const json::object &repair);
QString repairIdOf(const json::object &repair);
// "维修中", "待取机", "已完成", "已取消", or the status as sent.
QString repairStatusText(const json::object &repair);

QString staffIdOf(const json::object &staff);
QString staffNameOf(const json::object &staff);

// The list of a reply: its first list under the keys each endpoint answers with, moved out of the reply.
json::array repairRowsOf(json::object reply);
json::array recycleRowsOf(json::object reply);
json::array staffListOf(json::object reply);
// Staff entries in order, each with an id and a name; later entries with an id seen before are dropped.
json::array usableStaff(const json::array &list);

// The repair table ends with the row action "print"; the others have none.
QList<DesktopRecordColumn> repairColumns();
QList<DesktopRecordColumn> recycleColumns();
QList<DesktopRecordColumn> staffColumns();

} // namespace workshop

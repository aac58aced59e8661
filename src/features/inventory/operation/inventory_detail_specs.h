// The labelled rows (label, value) of a product on the detail views and in the share payload: rows that mean the
// same thing ("IMEI", "串号", "IMEI/条码") are recognised by a semantic key and shown once, the first one winning.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QPair>
#include <QString>

namespace inventory_operation {

using DetailSpecRow = QPair<QString, QString>;

// The semantic key of a row label ("型号：" and "机型" give "model"); "" for a label that is blank.
QString inventorySpecSemanticKey(const QString &label);
// The product's specification rows (without identity, container and bookkeeping keys), then 入库员, 供应商,
// the masked IMEI, 入库时间 and 备注.
QList<DetailSpecRow> detailSpecs(const json::object &product);
// "****" and the last four characters of a text longer than four; shorter texts unchanged; "" for "null".
QString maskImei(const json::value *value);
// "2026/01/24 13:33:05" -> "2026-01-24 13:33"; a zoned or "Z" time in local time; other text trimmed as it is.
QString formatNewPhoneInboundTime(const QString &value);

} // namespace inventory_operation

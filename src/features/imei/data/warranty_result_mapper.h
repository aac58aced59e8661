// Reading a warranty query reply. The device facts of a reply may sit at its top, under "data", under "data"
// within "data", or in the outside service's raw answer under "raw", with field names in whichever style that
// service used (snake_case, camelCase, capitalised, nested objects). These pure readers turn such a reply into
// one flat record with fixed keys, read the lock states and the query time from it, and give result labels a
// canonical key so that the result poster can drop repeated or redundant rows.
//
// Keys the flattening writes: "purchase_date", "sold_by", "country", "device_type", "warranty_status",
// "warranty_date", "model", "warranty_days_remaining", "activation_date", "first_boot_date",
// "last_activation_date", "last_restore_date", "ios_version", "apple_care", "status". Other keys are copied as
// the reply names them ("name", "capacity", "storage", "color", "imei", "imei1", "imei2", "region", ...).
#pragma once

#include <QString>
#include <QStringList>
#include <boost/json/fwd.hpp>

#include <optional>

// Lock state texts.
inline constexpr const char16_t *warrantyLockOn = u"已开启";
inline constexpr const char16_t *warrantyLockOff = u"未开启";

// The flat result record of a whole reply; the outer layers win over the raw answer ("data" over everything).
boost::json::object warrantyResolveResultData(const boost::json::object &reply);

// The value as an object; anything else gives an empty object.
boost::json::object warrantyAsMap(const boost::json::value *value);

// Display text: "" for a missing value, an object or a list; "true"/"false" for a boolean; else the value's
// trimmed text, "" when that is "null" in any letter case.
QString warrantyFieldText(const boost::json::value *value);

// The field text of the first of `keys` present with a non-empty field text; "" when none.
QString warrantyReadField(const boost::json::object &record, const QStringList &keys);
QString warrantyReadQueryTime(const boost::json::object &record);

// "已开启", "未开启", a lock text that reads as neither, or "" when the record names no lock of the kind.
QString warrantyReadActivationLock(const boost::json::object &record);
QString warrantyReadMdmLock(const boost::json::object &record);
QString warrantyReadSimLock(const boost::json::object &record);

// The lock state of one value; nullopt for a missing or blank value.
std::optional<QString> warrantyLockStatusText(const boost::json::value *value);

// The canonical key of a row label: "queryType", "inputContent", "imei2", "imei", "serial", "model", "storage",
// "color", "activationLock", "mdmLock", "simLock", "queryTime", else the label lower-cased and compacted.
QString warrantyNormalizeResultLabel(const QString &label);

// Rows the poster leaves out: the query type, serial number and input rows, and the model row when the
// poster's header already shows a model.
bool warrantyIsRedundantResultLabel(const QString &label, bool headerShowsModel);

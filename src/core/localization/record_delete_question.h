// The question a destructive confirm asks about one record: it names the record ("确定要删除「iPhone 13 Pro」吗？"),
// so a pick that reached another record than the user meant is seen before anything is sent. Composed from a row
// of the sentence table, so it reads whole in the language of the moment; the name is the shop's, shown as written
// and kept as one run inside a right-to-left sentence (ComposedSentence::Part::ownRun).
#pragma once

#include <QString>

// `chinese` (the row `key`, with a "{name}") naming `name`; `unnamed` for a record without a name.
QString recordDeleteQuestion(const QString &key, const QString &chinese, const QString &name, const QString &unnamed);

// The questions of the record deletes; each falls back to its sentence without a name.
QString productDeleteQuestion(const QString &name);
// A new phone unit by its IMEI (its title when it has none); `unnamed` as the asking screen words it without one.
QString newPhoneUnitDeleteQuestion(const QString &imei,
                                   const QString &unnamed = QStringLiteral("确定要删除这台全新机吗？删除后无法恢复。"));
QString customerDeleteQuestion(const QString &name);
QString supplierDeleteQuestion(const QString &name);
// A ledger record by its category (the client's word for a standard one, else the shop's) and its amount.
QString ledgerRecordDeleteQuestion(const QString &category, bool standardCategory, const QString &amount);
// A debt by its customer and amount.
QString debtDeleteQuestion(const QString &customer, const QString &amount);

// Fixed and definition-driven suggestions of the stock-in forms' specification fields.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

class EntrySpecRecommendations
{
public:
    EntrySpecRecommendations() = delete;

    // "100%" down to "80%", then "80%以下".
    static const QStringList &battery();

    // Options written into a definition's description (or placeholder), e.g. "选项：国行、港版，美版|如有其他请备注";
    // only the fields "version" and "repair_status" have such options.
    static QStringList serverOptions(const json::object &definition, const QString &fieldKey);

    // A typed battery value of one to three digits gets its "%".
    static QString completeBattery(const QString &value);
};

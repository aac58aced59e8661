// The repair of a reply's missing commas written as the two global ECMAScript replacements it has always been:
// an independent, slow oracle for the byte scanner, shared by its tests and its fuzz target.
#pragma once

#include "core/utils/ecma_regex.h"

#include <QString>

#include <optional>
#include <string>

namespace loose_json_oracle {

inline std::optional<std::string> repairByRegex(const std::string &text)
{
    const QString source = ecmaTrim(QString::fromStdString(text));
    if (source.isEmpty())
        return std::nullopt;
    const bool shaped = (source.startsWith(u'{') && source.endsWith(u'}'))
                        || (source.startsWith(u'[') && source.endsWith(u']'));
    if (!shaped)
        return std::nullopt;
    QString repaired = source;
    repaired.replace(ecmaRegex(QStringLiteral(R"re(("(?:[^"\\]|\\.)*")(?=\s*"[^"]+"\s*:))re")), QStringLiteral("\\1,"));
    repaired.replace(ecmaRegex(QStringLiteral(R"re(([}\]])(?=\s*[{\["0-9tfn-]))re")), QStringLiteral("\\1,"));
    if (repaired == source)
        return std::nullopt;
    return repaired.toStdString();
}

} // namespace loose_json_oracle

// The repair of a reply's missing commas written as global ECMAScript searches: an independent, slow oracle for
// the byte scanner, shared by its tests and its fuzz target.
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
    // The closers outside strings: the search steps over a backslash with the character after it, and over a
    // whole string (to its end, or to the end of the text when it never closes); a closer it meets on its own
    // gets the comma when a value follows.
    static const QRegularExpression tokens = ecmaRegex(
        QStringLiteral(R"re(\\[\s\S]|"(?:[^"\\]|\\[\s\S])*(?:"|$)|([}\]])(?=\s*[{\["0-9tfn-]))re"));
    QString withClosers;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = tokens.globalMatch(repaired); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart(1) < 0)
            continue;
        withClosers += QStringView(repaired).mid(from, match.capturedEnd(1) - from);
        withClosers += u',';
        from = match.capturedEnd(1);
    }
    withClosers += QStringView(repaired).mid(from);
    if (withClosers == source)
        return std::nullopt;
    return withClosers.toStdString();
}

} // namespace loose_json_oracle

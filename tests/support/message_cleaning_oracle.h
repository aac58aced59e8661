// The cleaning of a failure text as it has always been written: one pass of patterns, repeated until it changes
// nothing (a pass per level of nested prefixes). An independent, slow oracle for the one-walk cleaning and for
// the pass's own scans, shared by their tests and the reply fuzz target.
#pragma once

#include "core/utils/ecma_regex.h"

#include <QRegularExpression>
#include <QString>

namespace message_cleaning_oracle {

// One pass as patterns: every prefix removed (each over the whole text, in this order), blanks folded, runs of
// colons merged, trimmed. Some of these patterns take time with the square of a hostile text: small texts only.
inline QString patternPass(const QString &text)
{
    static const QRegularExpression prefixes[] = {
        ecmaRegex(QStringLiteral(R"(ApiException(?:\s*\(\d+\))?:\s*)")),
        ecmaRegex(QStringLiteral(R"(HttpClientError(?:\s*\[[^\]]*\])?:\s*)")),
        ecmaRegex(QStringLiteral(R"(AppImageUploadException:\s*)")),
        ecmaRegex(QStringLiteral(R"(Exception:\s*)")),
    };
    static const QRegularExpression spaces = ecmaRegex(QStringLiteral(R"(\s+)"));
    static const QRegularExpression colons = ecmaRegex(QStringLiteral(R"(([:\uff1a])\s*([:\uff1a])+)"));
    QString next = text;
    for (const QRegularExpression &prefix : prefixes)
        next.remove(prefix);
    next.replace(spaces, QStringLiteral(" "));
    next.replace(colons, QStringLiteral("\\1"));
    return ecmaTrim(next);
}

inline QString cleanedByRepeatedPasses(QString text)
{
    for (;;) {
        QString next = patternPass(text);
        if (next == text)
            return text;
        text = std::move(next);
    }
}

} // namespace message_cleaning_oracle

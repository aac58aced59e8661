/*
 * Reads display texts out of loosely typed JSON records under one rule for what counts as filled.
 * firstField turns each named member into text through fieldText and leaves the choice to
 * firstNonEmpty, while decodeMap stands apart and rebuilds an object from a text. No state is kept
 * between calls.
 */
#include "features/printing/presentation/print_texts.h"

#include "core/utils/json_value.h"

#include <QUrl>

namespace PrintTexts {

QString firstNonEmpty(const QStringList &values)
{
    // The shared reader's "null" rule ignores letter case; labels keep "NULL" and "Null" as they were written.
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (!isEmptyText(trimmed, EmptyTexts::blank) && trimmed != QLatin1String("null"))
            return trimmed;
    }
    return {};
}

QString fieldText(const json::object &record, std::string_view key)
{
    return valueText(member(record, key));
}

QString firstField(const json::object &record, std::initializer_list<std::string_view> keys)
{
    QStringList values;
    for (std::string_view key : keys)
        values << PrintTexts::fieldText(record, key);
    return PrintTexts::firstNonEmpty(values);
}

json::object decodeMap(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList candidates;
    const QString decoded = QUrl::fromPercentEncoding(trimmed.toUtf8());
    // The decoded text is tried first, but plain JSON can itself hold a percent sequence:
    // {"a":"5%22"} decodes to broken JSON, and the untouched text is then parsed instead.
    if (decoded != trimmed && !decoded.contains(QChar::ReplacementCharacter))
        candidates << decoded;
    candidates << trimmed;
    for (const QString &candidate : candidates) {
        const std::optional<json::value> parsed = parseJson(candidate);
        if (parsed && parsed->is_object())
            return parsed->get_object();
    }
    return {};
}

} // namespace PrintTexts

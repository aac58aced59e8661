/*
 * Builds the battery choices, splits option texts out of a field definition and completes typed
 * battery values; the three functions share no data.
 */
#include "core/product/entry_spec_recommendations.h"

#include "core/utils/ecma_regex.h"
#include "core/product/product_display.h"

const QStringList &EntrySpecRecommendations::battery()
{
    static const QStringList options = [] {
        QStringList built;
        for (int percent = 100; percent >= 80; --percent)
            built << QString::number(percent) + QLatin1Char('%');
        // The 21 percentages plus this entry make 22 options.
        built << QStringLiteral("80%以下");
        return built;
    }();
    return options;
}

QStringList EntrySpecRecommendations::serverOptions(const json::object &definition, const QString &fieldKey)
{
    if (fieldKey != QLatin1String("version") && fieldKey != QLatin1String("repair_status"))
        return {};
    static const QRegularExpression label = ecmaRegex(QStringLiteral("^\\s*(?:选项|推荐)\\s*[：:]"));
    static const QRegularExpression separators = ecmaRegex(QStringLiteral("[、，,|]"));

    QString text = ecmaTrim(normalizeProductText(definition.if_contains("description")));
    // The placeholder is read only when the description is blank; the two are never merged.
    if (text.isEmpty())
        text = ecmaTrim(normalizeProductText(definition.if_contains("placeholder")));
    // Only a leading label goes, so "选项：国行、港版" splits into "国行" and "港版".
    text.remove(label);

    QStringList options;
    for (const QString &piece : text.split(separators)) {
        const QString option = ecmaTrim(piece);
        // "如..." pieces are hints ("如无拆无修"), not options.
        if (!option.isEmpty() && !option.startsWith(QStringLiteral("如")))
            options << option;
    }
    return options;
}

QString EntrySpecRecommendations::completeBattery(const QString &value)
{
    static const QRegularExpression digits = ecmaRegex(QStringLiteral("^\\d{1,3}$"));
    const QString trimmed = ecmaTrim(value);
    // "85" becomes "85%", while "85%" and "1000" come back merely trimmed.
    return digits.match(trimmed).hasMatch() ? trimmed + QLatin1Char('%') : trimmed;
}

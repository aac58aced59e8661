/*
 * Turns dotted keys and whole Chinese texts into the controller's current language. t() looks up a
 * key and fills in its parameters; literal() tries the exact text first, then a remembered
 * composition, which rendered() rebuilds by calling back into literal() and t(). The language is
 * read again on each call and no result is cached here, so a caller sees a switch only when it
 * asks again.
 */
#include "core/localization/app_i18n.h"

#include "core/localization/composed_sentence.h"
#include "core/localization/language_controller.h"

AppI18n::AppI18n(LanguageController *controller, std::shared_ptr<const TranslationCatalog> catalog)
    : m_controller(controller)
    , m_catalog(std::move(catalog))
{
}

QString AppI18n::language() const
{
    // The QPointer becomes null when the controller is destroyed, so a translator that outlives it
    // answers in Chinese.
    return m_controller ? m_controller->language() : QStringLiteral("zh");
}

namespace {
namespace app_i18n {

bool countsOne(const I18nParams &params)
{
    // The value is compared as text: " 1 " counts as one, "1.0" does not. The first parameter
    // named "count" decides.
    for (const auto &[name, value] : params)
        if (name == QLatin1String("count"))
            return value.trimmed() == QLatin1String("1");
    return false;
}

} // namespace app_i18n
} // namespace

QString AppI18n::t(const QString &key, const I18nParams &params) const
{
    const QString lang = language();
    if (lang == QLatin1String("en") && app_i18n::countsOne(params)) {
        // Without a ".one" row the lookup falls through to the plain key below.
        if (std::optional<QString> one = m_catalog->lookup(lang, key + QStringLiteral(".one")))
            return fill(*std::move(one), params);
    }
    return fill(m_catalog->lookup(lang, key).value_or(key), params);
}

QString AppI18n::counted(qint64 count, const QString &chineseNoun) const
{
    return QString::number(count) + countNoun(count, chineseNoun);
}

QString AppI18n::countNoun(qint64 count, const QString &chineseNoun) const
{
    const QString bare = chineseNoun.trimmed();
    QString noun = literal(chineseNoun);
    if (noun == chineseNoun && bare != chineseNoun && !bare.isEmpty()) {
        // A row for the noun alone: the spaces around it stay as written (" 款" reads " models").
        const qsizetype at = chineseNoun.indexOf(bare);
        // For " 款" the split is at 1: the space, the translated noun, then an empty tail.
        noun = chineseNoun.left(at) + literal(bare) + chineseNoun.mid(at + bare.size());
    }
    if (count == 1 && language() == QLatin1String("en")) {
        const QString plural = noun.trimmed();
        // The singular is found from the translated plural: " images" trims to "images", the row
        // "countNoun.images" gives "image", and replacing only that stretch keeps the leading
        // space. The emptiness test matters because an empty plural would be found at 0 and the
        // singular inserted there.
        if (const std::optional<QString> singular =
                m_catalog->lookup(language(), QStringLiteral("countNoun.") + plural);
            singular && !plural.isEmpty())
            noun.replace(noun.indexOf(plural), plural.size(), *singular);
    }
    return noun;
}

bool AppI18n::has(const QString &key) const
{
    return m_catalog->lookup(language(), key).has_value();
}

QString AppI18n::fill(QString text, const I18nParams &params)
{
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

QString AppI18n::literal(const QString &text) const
{
    if (text.isEmpty())
        return text;
    const QString lang = language();
    if (std::optional<QString> row = m_catalog->literal(lang, text))
        return *std::move(row);
    // Chinese is the language sentences are composed in: a composed one already reads as it should.
    if (lang != QLatin1String("zh")) {
        if (const std::optional<ComposedSentence> composed = composedSentence(text))
            return rendered(*composed);
    }
    return text;
}

QString AppI18n::rendered(const ComposedSentence &sentence) const
{
    I18nParams params;
    params.reserve(sentence.parts.size());
    for (const ComposedSentence::Part &part : sentence.parts) {
        QString text = part.text;
        if (part.clientWords) {
            const QString key = part.rowPrefix.isEmpty() ? QString() : part.rowPrefix + part.text;
            // A row under the part's prefix wins over the literal tables. literal() leads back
            // here when the part is itself a remembered sentence, so a joined list unwinds from
            // its outermost pair inwards.
            text = !key.isEmpty() && has(key) ? t(key) : literal(part.text);
        } else if (part.ownRun && isRtl() && !text.isEmpty()) {
            text = QChar(0x2068) + text + QChar(0x2069); // first strong isolate ... pop directional isolate
        }
        params.append({part.name, text});
    }
    return t(sentence.key, params);
}

bool AppI18n::isRtl() const
{
    return language() == QLatin1String("ug");
}

QString AppI18n::fontFamily() const
{
    return isRtl() ? QStringLiteral("UKIJ") : QString();
}

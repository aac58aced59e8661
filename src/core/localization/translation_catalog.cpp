/*
 * Turns the row lists into hashes and answers two kinds of question from them: the text of a key,
 * and the translation of a literal text. A key goes through one merged dictionary per language,
 * then, for English and Uyghur, through the Chinese tables. A literal goes through a primary and
 * then a secondary table. Each hash is built when first needed and never rebuilt, so references to
 * it hold as long as the catalog does.
 */
#include "core/localization/translation_catalog.h"

namespace {

// Inserting replaces the text of a key already there, so the rows added last win. The merges below
// rely on this: their order of calls is their order of precedence.
void addRows(QHash<QString, QString> &into, const std::vector<TranslationRow> &rows)
{
    into.reserve(into.size() + qsizetype(rows.size()));
    for (const TranslationRow &row : rows)
        into.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.text));
}

QHash<QString, QString> toHash(const std::vector<TranslationRow> &rows)
{
    QHash<QString, QString> hash;
    addRows(hash, rows);
    return hash;
}

} // namespace

TranslationTables TranslationTables::fromBuild()
{
    TranslationTables t;
    t.zhCore = translationTable(DictionaryId::zhCore);
    t.ugCore = translationTable(DictionaryId::ugCore);
    t.zhFull = translationTable(DictionaryId::zhFull);
    t.enFull = translationTable(DictionaryId::enFull);
    t.ugFull = translationTable(DictionaryId::ugFull);
    t.enOverrides = translationTable(DictionaryId::enOverrides);
    t.primaryEnglishLiterals = translationTable(DictionaryId::primaryEnglishLiterals);
    t.secondaryEnglishLiterals = translationTable(DictionaryId::secondaryEnglishLiterals);
    t.primaryUyghurLiterals = translationTable(DictionaryId::primaryUyghurLiterals);
    t.secondaryUyghurLiterals = translationTable(DictionaryId::secondaryUyghurLiterals);
    return t;
}

TranslationCatalog::TranslationCatalog(TranslationTables tables)
    : m_tables(std::move(tables))
{
}

const TranslationCatalog::Dictionary &TranslationCatalog::hashed(std::optional<Dictionary> &slot,
                                                                 const std::vector<TranslationRow> &rows) const
{
    // Only an unset slot is filled; later calls ignore `rows`, so a slot must always be paired
    // with the same table. An empty table still sets the slot and is not hashed again.
    if (!slot)
        slot = toHash(rows);
    return *slot;
}

std::shared_ptr<TranslationCatalog> TranslationCatalog::builtIn()
{
    static const auto catalog = std::make_shared<TranslationCatalog>(TranslationTables::fromBuild());
    return catalog;
}

const TranslationCatalog::Dictionary &TranslationCatalog::derivedEnglish() const
{
    // The English form of the Chinese core dictionary: each Chinese text through the secondary English literal
    // table (only that one), untranslated texts kept as they are.
    if (!m_derivedEn) {
        // This slot is shared with literal(), so the table is hashed once whichever of the two
        // needs it first.
        const Dictionary &secondaryEn = hashed(m_secondaryEn, m_tables.secondaryEnglishLiterals);
        Dictionary en;
        for (const TranslationRow &row : m_tables.zhCore) {
            const QString zh = QString::fromUtf8(row.text);
            en.insert(QString::fromUtf8(row.key), secondaryEn.value(zh, zh));
        }
        // Set after the loop so that it replaces whatever the core rows gave for this key.
        en.insert(QStringLiteral("lang.en"), QStringLiteral("English"));
        m_derivedEn = std::move(en);
    }
    return *m_derivedEn;
}

const TranslationCatalog::Dictionary &TranslationCatalog::resolved(const QString &language) const
{
    if (language == QLatin1String("en")) {
        if (!m_resolvedEn) {
            // A copy, so the rows added here leave the derived dictionary as it was. For a key in
            // all three sources, enOverrides beats enFull, which beats the derived text.
            Dictionary d = derivedEnglish();
            addRows(d, m_tables.enFull);
            addRows(d, m_tables.enOverrides);
            m_resolvedEn = std::move(d);
        }
        return *m_resolvedEn;
    }
    if (language == QLatin1String("ug")) {
        if (!m_resolvedUg) {
            // The full table goes in first and the core table over it: a key in both reads as the
            // core has it. Chinese below is merged the same way.
            Dictionary d = toHash(m_tables.ugFull);
            addRows(d, m_tables.ugCore);
            m_resolvedUg = std::move(d);
        }
        return *m_resolvedUg;
    }
    // Any language other than "en" and "ug" ends up here, not just "zh".
    if (!m_resolvedZh) {
        Dictionary d = toHash(m_tables.zhFull);
        addRows(d, m_tables.zhCore);
        m_resolvedZh = std::move(d);
    }
    return *m_resolvedZh;
}

std::optional<QString> TranslationCatalog::lookup(const QString &language, const QString &key) const
{
    const Dictionary &own = resolved(language);
    // A key held with an empty text counts as found and does not fall back.
    if (const auto it = own.constFind(key); it != own.constEnd())
        return *it;
    // The Chinese dictionary already holds both Chinese tables: only English and Uyghur fall back to them.
    if (language != QLatin1String("en") && language != QLatin1String("ug"))
        return std::nullopt;
    // Both tables are hashed before the loop starts, even when the core one has the key. English
    // already holds every core key through its derived dictionary, so for it only the full table
    // can add something here.
    for (const Dictionary *source : {&hashed(m_zhCore, m_tables.zhCore), &hashed(m_zhFull, m_tables.zhFull)}) {
        const auto it = source->constFind(key);
        if (it != source->constEnd())
            return *it;
    }
    return std::nullopt;
}

std::optional<QString> TranslationCatalog::literal(const QString &language, const QString &text) const
{
    const Dictionary *primary = nullptr;
    const Dictionary *secondary = nullptr;
    if (language == QLatin1String("ug")) {
        primary = &hashed(m_primaryUg, m_tables.primaryUyghurLiterals);
        secondary = &hashed(m_secondaryUg, m_tables.secondaryUyghurLiterals);
    } else if (language == QLatin1String("en")) {
        primary = &hashed(m_primaryEn, m_tables.primaryEnglishLiterals);
        secondary = &hashed(m_secondaryEn, m_tables.secondaryEnglishLiterals);
    } else {
        return std::nullopt;
    }
    // The primary table wins when both hold the text. The match is exact, so a difference in case
    // or a trailing blank finds nothing.
    for (const Dictionary *table : {primary, secondary}) {
        const auto it = table->constFind(text);
        if (it != table->constEnd())
            return *it;
    }
    return std::nullopt;
}

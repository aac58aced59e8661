// The translation tables in the form the translator reads them: the ten row lists of the build (or of a test),
// with the merged dictionary of each language built on first use and kept, and the literal tables as hashes.
#pragma once

#include "core/localization/dictionaries.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The ten row lists the translator reads. fromBuild() takes them from the compiled-in dictionaries; tests
// fill their own fixture rows.
struct TranslationTables {
    std::vector<TranslationRow> zhCore;
    std::vector<TranslationRow> ugCore;
    std::vector<TranslationRow> zhFull;
    std::vector<TranslationRow> enFull;
    std::vector<TranslationRow> ugFull;
    std::vector<TranslationRow> enOverrides;
    std::vector<TranslationRow> primaryEnglishLiterals;
    std::vector<TranslationRow> secondaryEnglishLiterals;
    std::vector<TranslationRow> primaryUyghurLiterals;
    std::vector<TranslationRow> secondaryUyghurLiterals;

    static TranslationTables fromBuild();
};

class TranslationCatalog
{
public:
    explicit TranslationCatalog(TranslationTables tables);

    // The catalog of the compiled-in dictionaries, shared by every translator of the process.
    static std::shared_ptr<TranslationCatalog> builtIn();

    // The text of `key` for `language` ("zh", "en" or "ug"), falling back to the Chinese core and then the
    // Chinese full dictionary; nullopt when no dictionary holds it.
    std::optional<QString> lookup(const QString &language, const QString &key) const;

    // The exact-match literal translation for `language`, or nullopt.
    std::optional<QString> literal(const QString &language, const QString &text) const;

private:
    using Dictionary = QHash<QString, QString>;

    const Dictionary &resolved(const QString &language) const;
    const Dictionary &derivedEnglish() const;
    // `slot`, hashed from `rows` the first time it is asked for.
    const Dictionary &hashed(std::optional<Dictionary> &slot, const std::vector<TranslationRow> &rows) const;

    TranslationTables m_tables;
    // Every dictionary is built on first use and kept: the UI asks for the same language hundreds of times per
    // frame, and a Chinese screen (the first one at start-up) needs none of the English and Uyghur tables.
    mutable std::optional<Dictionary> m_zhCore, m_zhFull;
    mutable std::optional<Dictionary> m_primaryEn, m_secondaryEn, m_primaryUg, m_secondaryUg;
    mutable std::optional<Dictionary> m_resolvedZh, m_resolvedEn, m_resolvedUg, m_derivedEn;
};

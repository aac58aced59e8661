// The key names of the keyed dictionaries against the fixed key list (tests/fixtures/localization/
// dictionary_keys.tsv): a misspelt key keeps every count right and still shows the fallback on screen.
#include "core/localization/dictionaries.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using KeysByNamespace = std::map<std::string, std::set<std::string>>;

// Parses lines of two tab-separated columns, a namespace and its names separated by spaces: "tab",
// a tab, then "home inventory" becomes "tab.home" and "tab.inventory" under "tab". Blank lines,
// comments and lines with another number of columns are skipped.
KeysByNamespace expectedKeys()
{
    KeysByNamespace keys;
    QFile file(QStringLiteral(QNZ_FIXTURES_DIR "/localization/dictionary_keys.tsv"));
    // An unreadable file gives an empty map, which the size assertion in the test turns into a
    // failure.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 2)
            continue;
        // Several lines for one namespace add to the same set.
        auto &names = keys[parts[0].toStdString()];
        for (const QString &name : parts[1].split(QLatin1Char(' '), Qt::SkipEmptyParts))
            names.insert(parts[0].toStdString() + '.' + name.toStdString());
    }
    return keys;
}

std::string namespaceOf(const std::string &key)
{
    return key.substr(0, key.find('.'));
}

} // namespace

TEST(DictionaryKeys, EveryTableUsesOnlyListedKeysAndTogetherTheyHoldEveryListedKey)
{
    const KeysByNamespace expected = expectedKeys();
    // Stops the test when the list wasn't read or lost a namespace; with an empty list the final
    // loop would have nothing to check.
    ASSERT_EQ(expected.size(), 86u);

    const struct {
        DictionaryId id;
        const char *name;
    } tables[] = {{DictionaryId::zhCore, "zhCore"}, {DictionaryId::ugCore, "ugCore"},
                  {DictionaryId::zhFull, "zhFull"}, {DictionaryId::enFull, "enFull"},
                  {DictionaryId::ugFull, "ugFull"}, {DictionaryId::enOverrides, "enOverrides"}};
    KeysByNamespace present;
    for (const auto &table : tables) {
        for (const TranslationRow &row : translationTable(table.id)) {
            const std::string key = row.key;
            const auto listed = expected.find(namespaceOf(key));
            // The comparison with end() must come first, since it keeps an unknown namespace from
            // being dereferenced.
            EXPECT_TRUE(listed != expected.end() && listed->second.count(key)) << table.name << " holds " << key;
            present[namespaceOf(key)].insert(key);
        }
    }
    // The reverse direction, over all six tables together: a key is present if any one of them
    // holds it.
    for (const auto &[ns, keys] : expected) {
        for (const std::string &key : keys)
            EXPECT_TRUE(present[ns].count(key)) << "no table holds " << key;
    }
}

// The constant translation tables compiled into the client. Each table is the concatenation of two parts kept
// in their own data files (part A: namespaces "about" to "inventoryPage" and the primary literal tables;
// part B: namespaces "lang" to "xianyuPage" and the secondary literal tables), so that a translator can
// review one namespace group at a glance.
#pragma once

#include <cstddef>
#include <vector>

enum class DictionaryId {
    zhCore,                   // the "zh" entry of the core dictionaries
    ugCore,                   // the "ug" entry of the core dictionaries
    zhFull,
    enFull,
    ugFull,
    enOverrides,              // English texts that win over every other English source
    primaryEnglishLiterals,   // Chinese source text -> English
    secondaryEnglishLiterals,
    primaryUyghurLiterals,    // Chinese source text -> Uyghur
    secondaryUyghurLiterals,
};

// One row: a dotted key (or, in a literal table, the Chinese source text) and its text, both UTF-8.
struct TranslationRow {
    const char *key;
    const char *text;
};

struct TranslationRows {
    const TranslationRow *rows = nullptr;
    std::size_t count = 0;
};

// Every row of a table in table order (part A's rows, then part B's). Built once, kept for the process.
const std::vector<TranslationRow> &translationTable(DictionaryId id);

// The parts, each returning the row blocks it holds for a table (in order); defined in the data files.
std::vector<TranslationRows> translationRowsPartA(DictionaryId id);
std::vector<TranslationRows> translationRowsPartB(DictionaryId id);

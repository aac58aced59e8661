#include "core/localization/dictionaries_a/part_a_tables.h"

// Part A holds the namespaces "about" to "inventoryPage" of the keyed tables and the two primary literal
// tables; the secondary literal tables are all part B's.
std::vector<TranslationRows> translationRowsPartA(DictionaryId id)
{
    switch (id) {
    case DictionaryId::zhCore: return zhCoreRowsA();
    case DictionaryId::ugCore: return ugCoreRowsA();
    case DictionaryId::zhFull: return zhFullRowsA();
    case DictionaryId::enFull: return enFullRowsA();
    case DictionaryId::ugFull: return ugFullRowsA();
    case DictionaryId::enOverrides: return enOverridesRowsA();
    case DictionaryId::primaryEnglishLiterals: return primaryEnglishLiteralRowsA();
    case DictionaryId::primaryUyghurLiterals: return primaryUyghurLiteralRowsA();
    case DictionaryId::secondaryEnglishLiterals:
    case DictionaryId::secondaryUyghurLiterals:
        return {};
    }
    return {};
}

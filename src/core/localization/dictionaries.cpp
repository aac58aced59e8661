/*
 * Joins the row blocks of both parts into one vector per table on first request, then hands out
 * references to it.
 */
#include "core/localization/dictionaries.h"

#include <array>

namespace {

std::vector<TranslationRow> buildTable(DictionaryId id)
{
    std::vector<TranslationRow> rows;
    for (const auto &part : {translationRowsPartA(id), translationRowsPartB(id)}) {
        for (const TranslationRows &block : part)
            rows.insert(rows.end(), block.rows, block.rows + block.count);
    }
    return rows;
}

} // namespace

const std::vector<TranslationRow> &translationTable(DictionaryId id)
{
    // The enum value is the index, so both arrays need as many slots as DictionaryId has values.
    static std::array<std::vector<TranslationRow>, 10> tables;
    static std::array<bool, 10> built{};
    const auto index = std::size_t(id);
    if (!built[index]) {
        tables[index] = buildTable(id);
        built[index] = true;
    }
    return tables[index];
}

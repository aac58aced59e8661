#include "core/localization/dictionaries.h"

// Placeholder until the data files of this part are written.
std::vector<TranslationRows> translationRowsPartA(DictionaryId)
{
    return {};
}

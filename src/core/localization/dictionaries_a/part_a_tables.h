// The row blocks of translation part A, one function per table, defined in the generated data files.
#pragma once

#include "core/localization/dictionaries.h"

#include <iterator>
#include <vector>

std::vector<TranslationRows> zhCoreRowsA();
std::vector<TranslationRows> ugCoreRowsA();
std::vector<TranslationRows> zhFullRowsA();
std::vector<TranslationRows> enFullRowsA();
std::vector<TranslationRows> ugFullRowsA();
std::vector<TranslationRows> enOverridesRowsA();
std::vector<TranslationRows> primaryEnglishLiteralRowsA();
std::vector<TranslationRows> primaryUyghurLiteralRowsA();

// A typed keyword's test against an item's compact text: whether some variant of it (the keyword with up to three
// alias steps, and its shorthand forms) is found there, without making every variant. Tests are kept per thread,
// by normalised keyword, as typed keystroke after keystroke.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

namespace search_variants {

class KeywordTest;
using KeywordTestPointer = std::shared_ptr<const KeywordTest>;

// The test of a normalised token, or (`modelOnly`) of a whole model keyword, which counts only the variants of
// letters and digits with both in them.
KeywordTestPointer cachedKeywordTest(const QString &normalized, bool modelOnly);
bool foundIn(const KeywordTest &test, std::u16string_view compactText);
// How soon a test is likely to rule an item out: lower first.
std::size_t weight(const KeywordTest &test);
// Forgets every prepared part and test, as at start-up.
void clearKeywordCaches();

} // namespace search_variants

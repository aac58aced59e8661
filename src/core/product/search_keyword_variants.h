// A typed keyword's test against an item's compact text: whether some variant of it (the keyword with up to three
// alias steps, and its shorthand forms) is found there, without making every variant. The keyword is cut into
// parts no step acts across (search_part_variants, search_joined_part), and a text is searched for the parts one
// after the other with the steps added up. Tests are kept by normalised keyword, as typed keystroke after
// keystroke, in the caches their caller holds.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

namespace search_variants {

class KeywordTest;
using KeywordTestPointer = std::shared_ptr<const KeywordTest>;

// The prepared parts and tests, kept by text (parts recur from keystroke to keystroke: the title typed so far
// keeps its parts). Each holder has its own; made empty, as at start-up.
class KeywordCaches
{
public:
    // `hashBits`: how many bits of a text's hash the tables key it by. 64 but in tests, where a few make
    // different texts share keys (each is then told apart by its text, and the answers stay the same).
    explicit KeywordCaches(int hashBits = 64);
    ~KeywordCaches();
    KeywordCaches(const KeywordCaches &) = delete;
    KeywordCaches &operator=(const KeywordCaches &) = delete;

    // The test of a normalised token, or (`modelOnly`) of a whole model keyword, which counts only the variants
    // of letters and digits with both in them.
    KeywordTestPointer test(const QString &normalized, bool modelOnly);

    struct Tables;

private:
    std::unique_ptr<Tables> m_tables;
};

bool foundIn(const KeywordTest &test, std::u16string_view compactText);
// How soon a test is likely to rule an item out: lower first.
std::size_t weight(const KeywordTest &test);

} // namespace search_variants

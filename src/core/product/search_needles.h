// The plain searches of the keyword search: one needle in a text (its first two characters looked for eight
// places at a time with SSE2), a needle list reduced to the needles that hold no other, and a set of needles
// looked for together in one pass over a text. A list is searched item by item on every keystroke, and most
// places of a text hold none of a needle's first characters.
#pragma once

#include "core/product/search_flat_tables.h"

#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace search_variants {

// Where `needle` (two characters or more) first stands in `text` from `from` on; npos when nowhere.
std::size_t findNeedle(std::u16string_view text, std::u16string_view needle, std::size_t from);

// The needles that hold no other needle, shortest first, without empty ones and repeats: when a longer needle
// is found in a text, any needle inside it is found too, so it adds nothing to a "contains any" test.
QStringList minimalNeedles(QStringList needles);

// Needles looked for together, in a trie: one pass over a text walks it from each position whose character
// starts some needle, and stops at the first needle that ends. "Contains any of them" is the answer the needles
// one by one give, and the work is the text's length times the longest needle however many there are (a brand's
// name has a few hundred, most of them starting with the same few characters). An empty set is found nowhere.
class NeedleSet
{
public:
    NeedleSet() = default;
    // `needles` hold no other needle (minimalNeedles): the walk stops at the first that ends.
    explicit NeedleSet(const QStringList &needles);

    std::size_t size() const { return m_size; }
    bool foundIn(std::u16string_view text) const;

private:
    bool needleAt(std::u16string_view text, std::size_t i) const;

    static constexpr std::size_t bitmapWords = 16; // first characters folded onto 1,024 bits

    // The first two characters of the needles, folded onto 4,096 bits.
    static std::size_t pairBit(char16_t first, char16_t second) { return (first * 31u + second) & 4095u; }
    void setPair(char16_t first, char16_t second)
    {
        const std::size_t bit = pairBit(first, second);
        m_pairs[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }
    bool hasPair(char16_t first, char16_t second) const
    {
        const std::size_t bit = pairBit(first, second);
        return m_pairs[bit >> 6] & (std::uint64_t(1) << (bit & 63));
    }

    Trie<bool> m_trie; // a needle ends here
    std::size_t m_size = 0;
    std::u16string m_single;
    std::u16string m_prefix; // the longest beginning of every needle
    std::array<std::uint64_t, bitmapWords> m_firsts{};
    std::vector<char16_t> m_firstList; // the needles' first characters, each once
    std::array<std::uint64_t, 64> m_pairs{};
    bool m_oneCharacter = false; // some needle is one character long: every first character is a find
};

} // namespace search_variants

// The needle searches (search_needles.h). The SSE2 loops read eight UTF-16 units at a time (and, for a pair of
// characters, the unit after them), so each stops where a block would pass the text's end and a plain loop
// takes the rest: the edges are tested in tests/core/product/search_needles_test.cpp.
#include "core/product/search_needles.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search_variants {

std::size_t findNeedle(std::u16string_view text, std::u16string_view needle, std::size_t from)
{
    const std::size_t n = needle.size();
    if (n > text.size() || from > text.size() - n)
        return std::u16string_view::npos;
    const char16_t *data = text.data();
    const std::size_t last = text.size() - n; // the last place it can start
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(needle[0]));
    const __m128i second = _mm_set1_epi16(short(needle[1]));
    // Eight places at a time while the eight and the character after them lie in the text.
    for (; i + 8 <= last + 1 && i + 9 <= text.size(); i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, second))));
        while (mask != 0) {
            const std::size_t at = i + std::size_t(std::countr_zero(mask)) / 2;
            if (std::equal(needle.begin() + 2, needle.end(), data + at + 2))
                return at;
            mask &= mask - 1;
            mask &= mask - 1; // both bytes of the place
        }
    }
#endif
    for (; i <= last; ++i) {
        if (data[i] == needle[0] && data[i + 1] == needle[1] && std::equal(needle.begin() + 2, needle.end(), data + i + 2))
            return i;
    }
    return std::u16string_view::npos;
}

// The needles are taken shortest first, each looked for in a trie of those kept so far (a brand's name has
// several hundred).
QStringList minimalNeedles(QStringList needles)
{
    needles.removeAll(QString());
    needles.removeDuplicates();
    std::stable_sort(needles.begin(), needles.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    Trie<bool> kept; // a needle ends here
    const auto holdsKept = [&kept](const QString &needle) {
        for (qsizetype i = 0; i < needle.size(); ++i) {
            std::uint32_t node = 0;
            for (qsizetype j = i; j < needle.size(); ++j) {
                node = kept.child(node, needle.at(j).unicode());
                if (node == 0)
                    break;
                if (kept[node])
                    return true;
            }
        }
        return false;
    };
    QStringList minimal;
    for (const QString &needle : std::as_const(needles)) {
        if (holdsKept(needle))
            continue;
        minimal.append(needle);
        kept[kept.add(unitsOf(needle))] = true;
    }
    return minimal;
}

NeedleSet::NeedleSet(const QStringList &needles)
{
    for (const QString &needle : needles) {
        if (needle.isEmpty())
            continue;
        m_trie[m_trie.add(unitsOf(needle))] = true;
        if (m_size++ == 0)
            m_single = needle.toStdU16String();
        const char16_t first = needle.front().unicode();
        m_firsts[(first >> 6) & (bitmapWords - 1)] |= std::uint64_t(1) << (first & 63);
        if (std::find(m_firstList.cbegin(), m_firstList.cend(), first) == m_firstList.cend())
            m_firstList.push_back(first);
        if (needle.size() == 1)
            m_oneCharacter = true;
        else
            setPair(first, needle.at(1).unicode());
        // The beginning all needles share ("15p" of the forms of "15 pro max 256gb").
        if (m_size == 1) {
            m_prefix = needle.toStdU16String();
        } else {
            std::size_t k = 0;
            while (k < m_prefix.size() && k < std::size_t(needle.size()) && m_prefix[k] == needle.at(qsizetype(k)).unicode())
                ++k;
            m_prefix.resize(k);
        }
    }
}

bool NeedleSet::foundIn(std::u16string_view text) const
{
    if (m_size == 0)
        return false; // no needle: no first character to look for either
    if (m_size == 1) {
        return m_single.size() == 1 ? text.find(m_single[0]) != std::u16string_view::npos
                                    : findNeedle(text, m_single, 0) != std::u16string_view::npos;
    }
    const char16_t *data = text.data();
    const std::size_t size = text.size();
    if (m_prefix.size() >= 2) {
        // Every needle begins with it: the places where it stands, found by a plain search, are the only
        // places to walk from.
        for (std::size_t i = findNeedle(text, m_prefix, 0); i != std::u16string_view::npos;
             i = findNeedle(text, m_prefix, i + 1)) {
            if (needleAt(text, i))
                return true;
        }
        return false;
    }
    const auto tryAt = [&](std::size_t i) {
        // Most places where a needle's first character stands are no needle's first two.
        if (!m_oneCharacter && (i + 1 == size || !hasPair(data[i], data[i + 1])))
            return false;
        return needleAt(text, i);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    if (m_firstList.size() <= 4) {
        // Few first characters (a brand's names begin with three or four): the places where one stands are
        // found eight at a time.
        __m128i firsts[4];
        for (std::size_t k = 0; k < 4; ++k)
            firsts[k] = _mm_set1_epi16(short(m_firstList[std::min(k, m_firstList.size() - 1)]));
        for (; i + 8 <= size; i += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, firsts[0]), _mm_cmpeq_epi16(block, firsts[1])),
                                              _mm_or_si128(_mm_cmpeq_epi16(block, firsts[2]), _mm_cmpeq_epi16(block, firsts[3])));
            for (unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1, mask &= mask - 1) {
                if (tryAt(i + std::size_t(std::countr_zero(mask)) / 2))
                    return true;
            }
        }
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = data[i];
        if ((m_firsts[(c >> 6) & (bitmapWords - 1)] & (std::uint64_t(1) << (c & 63))) && tryAt(i))
            return true;
    }
    return false;
}

// Whether some needle starts at `i`.
bool NeedleSet::needleAt(std::u16string_view text, std::size_t i) const
{
    std::uint32_t node = 0;
    for (std::size_t j = i; j < text.size(); ++j) {
        node = m_trie.child(node, text[j]);
        if (node == 0)
            return false;
        if (m_trie[node])
            return true;
    }
    return false;
}

} // namespace search_variants

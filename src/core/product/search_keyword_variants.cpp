// A keyword cut into parts and searched for in a text (search_keyword_variants.h). A keyword's variants are the
// keyword with up to three alias steps taken. A step acts on every place of one alias and nowhere else, so a
// keyword made of parts that no step can reach across (no alias spans two parts, now or after any step; no alias
// can turn up in two parts; the shorthand patterns read one part only) has as its variants the parts' own
// variants put together, with their steps added up. The parts are expanded one by one (a part holds one or a few
// aliases, so a few hundred forms) and a text is searched for the parts one after the other with at most three
// steps between them (the ring matcher), which gives what searching it for every variant of the whole keyword
// would, without making them. The design is in this folder's README; the answers are judged against the full
// expansion in tests/core/product/search_keyword_variants_test.cpp.
#include "core/product/search_keyword_variants.h"

#include "core/product/search_joined_part.h"
#include "core/product/search_needles.h"
#include "core/product/search_part_ends.h"
#include "core/product/search_part_variants.h"
#include "core/product/search_text.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace search_variants {

using namespace search_text;

struct KeywordCaches::Tables {
    HashKeys keys;
    QHash<QString, PartPointer> parts[2];        // by part text; [1]: model keywords
    QHash<QString, KeywordTestPointer> tests[2]; // by normalised token or keyword
};

namespace {

// Calls `found(end, depth, letters, digits)` for every variant of `part` that starts at `start` in `text`.
template<typename Found>
bool walkPart(const KeywordPart &part, std::u16string_view text, std::size_t start, Found &&found)
{
    if (const JoinedPart *joined = part.joined())
        return joined->walk(text, start, found);
    return part.walkNodes(text, start, [&](std::size_t end, const KeywordPart::Node &n) {
        return found(end, int(n.depth), n.letters, n.digits);
    });
}

// The alias group of which `text` is a whole alias, when it holds no other alias, no blank and no shorthand:
// its variants are then the group's aliases and what steps make of them (PartVariants::fromGroupSibling). None
// else.
constexpr std::size_t noGroup = std::size_t(-1);

std::size_t wholeAliasGroup(const QString &text)
{
    if (text.isEmpty() || text.contains(QLatin1Char(' ')) || mayHoldModelShorthand(text))
        return noGroup;
    const AliasSet present = aliasesIn(text);
    if (present.count() != 1)
        return noGroup;
    const AliasIndex &index = aliasIndex();
    for (std::size_t g = 0; g < index.groups.size(); ++g) {
        const auto &[first, end] = index.groups[g];
        for (std::size_t at = first; at < end; ++at) {
            if (present.test(at))
                return index.aliases[at] == text ? g : noGroup;
        }
    }
    return noGroup;
}

// The parts of the keyword being prepared that are a whole alias, by group: a part of a group already there is
// made from that one's expansion. Kept for one keyword's preparation only.
using WholeAliasParts = std::vector<std::pair<std::size_t, PartPointer>>;

PartPointer partVariants(KeywordCaches::Tables &caches, const QString &text, bool modelOnly,
                         WholeAliasParts *wholeAliases = nullptr)
{
    QHash<QString, PartPointer> &parts = caches.parts[modelOnly ? 1 : 0];
    const std::size_t group = wholeAliases ? wholeAliasGroup(text) : noGroup;
    const auto sibling = group == noGroup ? WholeAliasParts::const_iterator{}
                                          : std::find_if(wholeAliases->cbegin(), wholeAliases->cend(),
                                                         [group](const auto &p) { return p.first == group; });
    const bool firstOfGroup = group != noGroup && sibling == wholeAliases->cend();
    const auto found = parts.constFind(text);
    if (found != parts.constEnd()) {
        if (firstOfGroup)
            wholeAliases->emplace_back(group, *found);
        return *found;
    }
    if (parts.size() > 1023)
        parts.clear();
    PartPointer part;
    if (group != noGroup && !firstOfGroup && sibling->second->single())
        part = PartVariants::fromGroupSibling(*sibling->second->single(), text);
    if (!part)
        part = std::make_shared<const PartVariants>(text, modelOnly, caches.keys);
    if (firstOfGroup)
        wholeAliases->emplace_back(group, part);
    parts.insert(text, part);
    return part;
}

// Joined parts, kept under their text like the others (either way of expanding gives the same forms).
PartPointer cachedJoinedPart(KeywordCaches::Tables &caches, const QString &text, const std::vector<PartPointer> &range,
                             const std::vector<bool> &blankBefore, bool modelOnly)
{
    QHash<QString, PartPointer> &parts = caches.parts[modelOnly ? 1 : 0];
    const auto found = parts.constFind(text);
    if (found != parts.constEnd())
        return *found;
    PartPointer part = JoinedPart::join(range, blankBefore, modelOnly, caches.keys);
    if (!part)
        return nullptr;
    if (parts.size() > 1023)
        parts.clear();
    parts.insert(text, part);
    return part;
}

// A normalised keyword (or one token of it) cut into parts that no step acts across, spaces left out.
class KeywordParts
{
public:
    KeywordParts() = default;
    KeywordParts(KeywordCaches::Tables &caches, const QString &normalized, bool modelOnly)
    {
        // First cut: each run of overlapping alias places is a part, each run of other characters between them
        // another, a space on its own.
        std::vector<std::pair<qsizetype, qsizetype>> places; // [start, end)
        for (const QStringList &group : searchAliasGroups()) {
            for (const QString &alias : group) {
                for (qsizetype at = normalized.indexOf(alias); at >= 0; at = normalized.indexOf(alias, at + 1))
                    places.emplace_back(at, at + alias.size());
            }
        }
        std::sort(places.begin(), places.end());
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        std::size_t next = 0;
        for (qsizetype i = 0; i < normalized.size();) {
            if (next < places.size() && places[next].first == i) {
                qsizetype end = places[next].second;
                while (next < places.size() && places[next].first < end)
                    end = std::max(end, places[next++].second);
                spans.emplace_back(i, end);
                i = end;
                continue;
            }
            const qsizetype until = next < places.size() ? places[next].first : normalized.size();
            if (normalized.at(i) == QLatin1Char(' ')) {
                spans.emplace_back(i, i + 1);
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < until && normalized.at(end) != QLatin1Char(' '))
                ++end;
            spans.emplace_back(i, end);
            i = end;
        }

        // Then the parts a step could act across are joined, until none is left.
        std::vector<PartPointer> parts;
        WholeAliasParts wholeAliases;
        for (const auto &[from, to] : spans)
            parts.push_back(partVariants(caches, normalized.mid(from, to - from), modelOnly, &wholeAliases));
        const auto isSpace = [](const PartPointer &part) { return part->text() == QStringLiteral(" "); };
        // Parts [from, to], both not spaces. Parts that only share aliases (no step acts across any two
        // neighbours among them, `apart`) are joined and walked from their own steps when they allow it.
        const auto join = [&](std::size_t from, std::size_t to, bool apart) {
            QString text;
            for (std::size_t i = from; i <= to; ++i)
                text += parts[i]->text();
            PartPointer joined;
            if (apart) {
                // The parts, each with whether a blank comes before it.
                std::vector<PartPointer> range;
                std::vector<bool> blankBefore;
                bool blank = false;
                for (std::size_t i = from; i <= to; ++i) {
                    if (isSpace(parts[i])) {
                        blank = true;
                        continue;
                    }
                    range.push_back(parts[i]);
                    blankBefore.push_back(std::exchange(blank, false));
                }
                joined = cachedJoinedPart(caches, text, range, blankBefore, modelOnly);
            }
            parts.erase(parts.begin() + std::ptrdiff_t(from) + 1, parts.begin() + std::ptrdiff_t(to) + 1);
            parts[from] = joined ? joined : partVariants(caches, text, modelOnly);
        };
        enum class Across { nothing, aliasWithBlank, step };
        const auto actAcross = [](const KeywordPart &left, const KeywordPart &right, bool spaceBetween) {
            // A blank between disappears in the compact forms, which put the two parts side by side: the
            // shorthand patterns' blanks ("15 pm") and word boundaries are read there too.
            if (left.ends().aliasMayLieAcross(right.ends()))
                return Across::step;
            for (const char16_t l : left.ends().lastChars()) {
                for (const char16_t r : right.ends().firstChars()) {
                    if (mayActAcross(l, r, left.endsInShorthand()))
                        return Across::step;
                }
            }
            // Kept with the blank, only an alias with a blank reaches across it ("ch a" over "iwatch apple"):
            // the two can still be expanded together, which takes such a step on their text.
            if (spaceBetween && left.ends().aliasMayLieAcross(right.ends(), true))
                return Across::aliasWithBlank;
            return Across::nothing;
        };
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i + 1 < parts.size();) {
                const bool spaceBetween = isSpace(parts[i + 1]);
                const std::size_t next = spaceBetween ? i + 2 : i + 1;
                const Across across = !isSpace(parts[i]) && next < parts.size()
                                          ? actAcross(*parts[i], *parts[next], spaceBetween)
                                          : Across::nothing;
                if (across != Across::nothing) {
                    // A run of neighbours that each act across the next is joined at once: a joined part ends in
                    // its last part's variants, so it would act across the next part too, and the texts between
                    // are not expanded on the way. The joined part may act across its new neighbour: looked at
                    // again.
                    std::size_t end = next;
                    while (across == Across::step) {
                        const bool blank = end + 1 < parts.size() && isSpace(parts[end + 1]);
                        const std::size_t after = blank ? end + 2 : end + 1;
                        if (after >= parts.size() || actAcross(*parts[end], *parts[after], blank) != Across::step)
                            break;
                        end = after;
                    }
                    join(i, end, across == Across::aliasWithBlank);
                    joined = true;
                    continue;
                }
                ++i;
            }
            for (std::size_t i = 0; i < parts.size() && !joined; ++i) {
                for (std::size_t j = parts.size(); j-- > i + 1 && !joined;) {
                    if (isSpace(parts[i]) || isSpace(parts[j]))
                        continue;
                    // One step acts on every place of its alias, and the shorthand patterns on every match.
                    if (parts[i]->sharesAliasWith(*parts[j])
                        || (parts[i]->holdsShorthand() && parts[j]->holdsShorthand())) {
                        join(i, j, true);
                        joined = true;
                    }
                }
            }
        }
        for (PartPointer &part : parts) {
            if (!isSpace(part))
                m_parts.push_back(std::move(part));
        }
        m_modelOnly = modelOnly;
        // Every part is found where the keyword is, and so is every part of those expanded together: the ones
        // whose variants are few and all listed rule texts out in a pass each before the walk (one variant of each
        // must be in the text), fewest needles first, and of as many the one whose shortest needle is longest (a
        // single letter is in most texts).
        std::vector<QStringList> filters;
        for (const PartPointer &part : m_parts) {
            for (const QStringList *forms : part->listedForms()) {
                QStringList needles = minimalNeedles(*forms);
                if (!needles.isEmpty() && needles.size() <= 64)
                    filters.push_back(std::move(needles));
            }
        }
        const auto shortest = [](const QStringList &needles) {
            qsizetype length = needles.constFirst().size();
            for (const QString &needle : needles)
                length = std::min(length, needle.size());
            return length;
        };
        std::stable_sort(filters.begin(), filters.end(), [&](const QStringList &a, const QStringList &b) {
            if (a.size() != b.size())
                return a.size() < b.size();
            return shortest(a) > shortest(b);
        });
        if (m_parts.size() > 1 || !m_parts.front()->listedForms().empty()) {
            for (std::size_t i = 0; i < filters.size() && i < maxFilters; ++i)
                m_filters.emplace_back(filters[i]);
        }
    }

    const std::vector<PartPointer> &parts() const { return m_parts; }

    // Whether the text holds the parts one after the other, each as one of its variants, with three steps at
    // most between them (and, for a model keyword, letters and digits somewhere in what was found).
    //
    // One pass over the text: at each position, the parts that may start there (the first one anywhere, a
    // later one where the one before it ended) are walked once along their tries, and where a variant ends the
    // next part is marked as started there, with the steps left and whether letters and digits were seen. A
    // mark lies at most one variant's length ahead, so the marks are kept in a ring of that many positions: the
    // work is the text's length times the parts times the longest variant, and the memory the parts times the
    // longest variant, whatever the text.
    bool foundIn(std::u16string_view text) const
    {
        if (m_parts.empty())
            return false;
        for (std::size_t i = 0; i < m_filters.size(); ++i) {
            if (!m_filters[i].foundIn(text)) {
                // The one that ruled the text out moves a place ahead: the texts of one list are alike, and the
                // filters that rule most of them out come first after a few.
                if (i > 0)
                    std::swap(m_filters[i], m_filters[i - 1]);
                return false;
            }
        }
        const std::size_t partCount = m_parts.size();
        const KeywordPart &first = *m_parts.front();
        if (partCount == 1) {
            // One part: any variant of it, anywhere.
            for (std::size_t at = 0; at < text.size(); ++at) {
                if (first.ends().mayStartWith(text[at])
                    && walkPart(first, text, at, [this](std::size_t, int, bool l, bool d) { return !m_modelOnly || (l && d); }))
                    return true;
            }
            return false;
        }
        std::size_t window = 1;
        for (const PartPointer &part : m_parts)
            window = std::max(window, part->longestForm() + 1);
        // Per position in the ring and part: one bit per (steps left, letters seen, digits seen). Most keywords
        // fit in a buffer on the stack (the matcher runs per item of a list).
        std::array<std::uint16_t, 1024> small{};
        std::vector<std::uint16_t> large;
        std::uint16_t *marks = small.data();
        if (window * partCount > small.size()) {
            large.assign(window * partCount, 0);
            marks = large.data();
        }
        const std::uint16_t startMark = std::uint16_t(1) << stateBit(3, false, false);
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::uint16_t *slot = marks + (at % window) * partCount;
            if (first.ends().mayStartWith(text[at]))
                slot[0] |= startMark;
            for (std::size_t part = 0; part < partCount; ++part) {
                const std::uint16_t states = std::exchange(slot[part], std::uint16_t(0));
                if (states == 0)
                    continue;
                const bool last = part + 1 == partCount;
                const bool found = walkPart(*m_parts[part], text, at, [&](std::size_t end, int depth, bool l, bool d) {
                    for (int bit = 0; bit < 16; ++bit) {
                        if (!(states & (1 << bit)))
                            continue;
                        const int budget = bit >> 2;
                        if (depth > budget)
                            continue;
                        // Only a model keyword asks for letters and digits: other searches keep no flags.
                        const bool letters = m_modelOnly && ((bit & 2) || l);
                        const bool digits = m_modelOnly && ((bit & 1) || d);
                        if (last) {
                            if (!m_modelOnly || (letters && digits))
                                return true;
                            continue;
                        }
                        marks[(end % window) * partCount + part + 1] |=
                            std::uint16_t(1) << stateBit(budget - depth, letters, digits);
                    }
                    return false;
                });
                if (found)
                    return true;
            }
        }
        return false;
    }

private:
    static constexpr int stateBit(int budget, bool letters, bool digits)
    {
        return budget * 4 + (letters ? 2 : 0) + (digits ? 1 : 0);
    }

    std::vector<PartPointer> m_parts;
    bool m_modelOnly = false;
    static constexpr std::size_t maxFilters = 4;
    mutable std::vector<NeedleSet> m_filters;
};

} // namespace

// One token's test (or, for a model keyword, the whole keyword's): a needle set when the keyword is one part of
// few variants, else the parts one after the other.
class KeywordTest
{
public:
    KeywordTest(KeywordCaches::Tables &caches, const QString &normalized, bool modelOnly)
    {
        if (normalized.size() > maxExpandedLength) {
            // Longer than any name typed or scanned: searched as it stands.
            m_needles = NeedleSet(QStringList{stripSpaces(normalized)});
            m_byNeedles = true;
            return;
        }
        m_parts = KeywordParts(caches, normalized, modelOnly);
        const std::vector<PartPointer> &parts = m_parts.parts();
        // One part of up to a thousand variants (a brand's name: "苹果" has 742) is searched for the few that hold
        // no other, when they are few: one pass over a text tries them together.
        if (parts.size() != 1 || parts.front()->formCount() > 1024)
            return;
        QStringList needles;
        for (const QString &form : parts.front()->compactForms()) {
            if (!modelOnly || looksLikeCompactModelKeyword(form))
                needles.append(form);
        }
        needles = minimalNeedles(needles);
        if (needles.size() > 256)
            return;
        m_needles = NeedleSet(needles);
        m_byNeedles = true;
    }

    bool foundIn(std::u16string_view text) const
    {
        return m_byNeedles ? m_needles.foundIn(text) : m_parts.foundIn(text);
    }
    // How soon a test is likely to rule an item out: fewer needles first.
    std::size_t weight() const { return m_byNeedles ? m_needles.size() : std::size_t(-1); }

private:
    static constexpr qsizetype maxExpandedLength = 256;

    KeywordParts m_parts;
    NeedleSet m_needles;
    bool m_byNeedles = false;
};

KeywordCaches::KeywordCaches(int hashBits) : m_tables(std::make_unique<Tables>())
{
    m_tables->keys = HashKeys{hashBits};
}

KeywordCaches::~KeywordCaches() = default;

// Per token, as typed keystroke after keystroke (256 kept, emptied wholesale at that limit).
KeywordTestPointer KeywordCaches::test(const QString &normalized, bool modelOnly)
{
    QHash<QString, KeywordTestPointer> &tests = m_tables->tests[modelOnly ? 1 : 0];
    const auto found = tests.constFind(normalized);
    if (found != tests.constEnd())
        return *found;
    if (tests.size() > 255)
        tests.clear();
    KeywordTestPointer test = std::make_shared<const KeywordTest>(*m_tables, normalized, modelOnly);
    tests.insert(normalized, test);
    return test;
}

bool foundIn(const KeywordTest &test, std::u16string_view compactText)
{
    return test.foundIn(compactText);
}

std::size_t weight(const KeywordTest &test)
{
    return test.weight();
}

} // namespace search_variants

// The variants of a keyword without making them all: a keyword is cut into parts that no alias step or
// shorthand acts across, each part's variants (up to three alias steps) go into a small trie, parts that share
// aliases are walked along their own tries with the steps they take together worked out only for the forms a
// text holds, and a text is searched for the parts one after the other with the steps added up (the ring
// matcher). The design is in this folder's README.
#include "core/product/search_keyword_variants.h"

#include "core/product/search_text.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search_variants {

using namespace search_text;

namespace {

// Sets and maps keyed by 64-bit numbers (piece hashes, step keys), open addressing with linear probing: a
// part's expansion looks them up for every step and every form, a few dozen times each, where a QHash's
// buckets and spans cost more than the rest of the work.
template<typename Value>
class FlatMap64
{
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool contains(quint64 key) const { return find(key) != nullptr; }
    const Value *find(quint64 key) const
    {
        if (m_size == 0)
            return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Entry &e = m_entries[i];
            if (!e.used)
                return nullptr;
            if (e.key == key)
                return &e.value;
        }
    }
    Value value(quint64 key, Value fallback = Value{}) const
    {
        const Value *found = find(key);
        return found ? *found : fallback;
    }
    // Adds `key` with `value` unless it is there; true when added.
    bool insert(quint64 key, Value value = Value{})
    {
        if ((m_size + 1) * 2 > m_entries.size())
            grow();
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            Entry &e = m_entries[i];
            if (!e.used) {
                e = Entry{key, std::move(value), true};
                ++m_size;
                return true;
            }
            if (e.key == key)
                return false;
        }
    }
    // Room for `count` entries without growing.
    void reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        if (capacity <= m_entries.size())
            return;
        std::vector<Entry> old = std::exchange(m_entries, std::vector<Entry>(capacity));
        m_mask = capacity - 1;
        m_shift = 64 - std::countr_zero(capacity);
        m_size = 0;
        for (Entry &e : old) {
            if (e.used)
                insert(e.key, std::move(e.value));
        }
    }
    void clear()
    {
        m_entries.clear();
        m_size = 0;
        m_mask = 0;
        m_shift = 60;
    }
    // Calls `f(key, value)` for every entry.
    template<typename F>
    void forEach(F &&f) const
    {
        for (const Entry &e : m_entries) {
            if (e.used)
                f(e.key, e.value);
        }
    }

private:
    struct Entry {
        quint64 key = 0;
        Value value{};
        bool used = false;
    };
    std::size_t slotOf(quint64 key) const { return std::size_t((key * 0x9E3779B97F4A7C15ULL) >> m_shift); }
    void grow() { reserve(std::max<std::size_t>(8, m_entries.size())); }

    std::vector<Entry> m_entries;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
    int m_shift = 60;
};

struct NoValue {};
using FlatSet64 = FlatMap64<NoValue>;

// A few characters (the first or last ones of a part's variants), each once: a folded bitmap answers most
// look-ups, the list the rest.
class CharSet
{
public:
    void insert(char16_t c)
    {
        const std::uint64_t bit = std::uint64_t(1) << (c & 63);
        std::uint64_t &word = m_bits[(c >> 6) & 15];
        if ((word & bit) && std::find(m_chars.cbegin(), m_chars.cend(), c) != m_chars.cend())
            return;
        word |= bit;
        m_chars.push_back(c);
    }
    void unite(const CharSet &other)
    {
        for (const char16_t c : other.m_chars)
            insert(c);
    }
    std::vector<char16_t>::const_iterator begin() const { return m_chars.cbegin(); }
    std::vector<char16_t>::const_iterator end() const { return m_chars.cend(); }

private:
    std::array<std::uint64_t, 16> m_bits{};
    std::vector<char16_t> m_chars;
};

// Texts and pieces of texts are told apart by a polynomial hash of their UTF-16 units: the hash of two texts
// one after the other is worked out from theirs, so a text changed in a few places is hashed from its pieces.
constexpr quint64 pieceHashBase = 1099511628211ULL;

quint64 pieceHash(QStringView text)
{
    quint64 h = 0;
    for (const QChar c : text)
        h = h * pieceHashBase + c.unicode() + 1;
    return h;
}

// pieceHashBase to the powers 0, 1, ..., as far as asked.
class HashPowers
{
public:
    quint64 operator()(qsizetype exponent)
    {
        while (qsizetype(m_powers.size()) <= exponent)
            m_powers.push_back(m_powers.back() * pieceHashBase);
        return m_powers[std::size_t(exponent)];
    }

private:
    std::vector<quint64> m_powers{1};
};

// The forms a keyword's variants are made of: the text itself, its compact form and its shorthand forms, then
// up to three alias steps (an alias found in a form replaced everywhere by each alias of its group, the result
// with its compact and shorthand forms). Each form keeps the fewest steps it takes. The steps are taken from
// the newest forms only: a form's steps give the same results whenever they are taken.
//
// The count of steps grows with the cube of the aliases in the text, so a whole typed title is never expanded
// here: KeywordParts cuts it into parts that do not act on each other, and each part is expanded on its own.
// `maxSteps` bounds a part that is still too large (a text repeating one alias group over and over): what was
// expanded by then is kept, so such a part misses variants but never matches more than the full expansion.
struct KeywordForms {
    QList<std::pair<QString, int>> forms; // form, fewest steps; the text's own forms first
    bool complete = true;
    int steps = 0; // the steps taken
    // Of every form the steps were taken from: the aliases it holds, and where each step leads. The steps of
    // one form and alias are a row, one target per alias of the group (a form's place, -1 for an empty text).
    std::vector<AliasSet> aliases; // by form; read through aliasesOf
    std::vector<bool> expanded;    // by form: steps were taken from it
    FlatMap64<std::uint32_t> stepRows; // form << 8 | alias: where its row starts in stepTargets
    std::vector<int> stepTargets;

    // The aliases of a form steps were taken from; null for any other.
    const AliasSet *aliasesOf(int form) const
    {
        return form >= 0 && std::size_t(form) < expanded.size() && expanded[std::size_t(form)]
                   ? &aliases[std::size_t(form)]
                   : nullptr;
    }
    AliasSet aliasesAt(int form) const
    {
        const AliasSet *found = aliasesOf(form);
        return found ? *found : AliasSet();
    }
    // Where the step from alias `from` to `to` leads from `form` (0 when it was not taken).
    int step(int form, std::size_t from, std::size_t to) const
    {
        const std::uint32_t *row = stepRows.find(quint64(form) << 8 | from);
        if (!row)
            return 0;
        const AliasIndex &index = aliasIndex();
        return stepTargets[*row + (to - index.groups[index.groupOf[from]].first)];
    }
    // Calls `f(form, from, to, target)` for every step taken.
    template<typename F>
    void forEachStep(F &&f) const
    {
        const AliasIndex &index = aliasIndex();
        stepRows.forEach([&](quint64 key, std::uint32_t row) {
            const int form = int(key >> 8);
            const std::size_t from = std::size_t(key & 0xFF);
            const auto &[first, end] = index.groups[index.groupOf[from]];
            for (std::size_t to = first; to < end; ++to)
                f(form, from, to, stepTargets[row + (to - first)]);
        });
    }
};

// `text` with every `from` (left to right, not overlapping) put as `to`: the texts and aliases are short, where a
// plain search beats QString::replace's matcher, made afresh for every call.
QString replaced(const QString &text, const QString &from, const QString &to)
{
    const QStringView t(text);
    const qsizetype n = from.size();
    QString out;
    out.reserve(text.size() + std::max<qsizetype>(0, to.size() - n) * (text.size() / std::max<qsizetype>(1, n)));
    qsizetype at = 0;
    for (qsizetype i = 0; i + n <= t.size();) {
        if (t[i] == from.front() && t.sliced(i, n) == QStringView(from)) {
            out.append(t.sliced(at, i - at));
            out.append(to);
            i += n;
            at = i;
        } else {
            ++i;
        }
    }
    out.append(t.sliced(at));
    return out;
}

// Whether `form` is `text` with the alias of length `aliasSize` at `places` put as `to` (`size` long).
bool isReplaced(QStringView form, QStringView text, const std::vector<qsizetype> &places, qsizetype aliasSize,
                QStringView to, qsizetype size)
{
    if (form.size() != size)
        return false;
    qsizetype f = 0;
    qsizetype from = 0;
    for (const qsizetype place : places) {
        if (form.sliced(f, place - from) != text.sliced(from, place - from) || form.sliced(f + place - from, to.size()) != to)
            return false;
        f += place - from + to.size();
        from = place + aliasSize;
    }
    return form.sliced(f) == text.sliced(from);
}

KeywordForms expandKeywordForms(const QString &text, int maxSteps)
{
    KeywordForms result;
    const QString n = normalize(text);
    if (n.isEmpty())
        return result;
    // The forms by hash: the first form of each hash, and any later one with a hash taken (kept apart, so that
    // two texts are never taken for one).
    FlatMap64<int> byHash;
    QHash<QString, int> sharedHash;
    QList<int> frontier;
    // Whether a form's compact and shorthand forms were added with it: true for the texts steps made, not for
    // the forms added as another's. Forms come in order of their steps, so a step that makes a text made before
    // (most of them do) adds nothing that text did not add then.
    std::vector<bool> derived;
    const auto addHashed = [&](const QString &form, quint64 h, int depth) {
        const int *first = byHash.find(h);
        if (first && result.forms.at(*first).first == form)
            return *first;
        if (first) {
            const auto found = sharedHash.constFind(form);
            if (found != sharedHash.constEnd())
                return *found;
        }
        const int id = int(result.forms.size());
        if (first)
            sharedHash.insert(form, id);
        else
            byHash.insert(h, id);
        result.forms.append({form, depth});
        derived.push_back(false);
        frontier.append(id);
        return id;
    };
    const auto add = [&](const QString &form, int depth) {
        return form.isEmpty() ? -1 : addHashed(form, pieceHash(form), depth);
    };
    add(n, 0);
    derived[0] = true;
    add(stripSpaces(n), 0);
    for (const QString &form : expandModelShorthand(n))
        add(form, 0);

    const AliasIndex &index = aliasIndex();
    std::vector<quint64> aliasHashes;
    for (const QString &alias : index.aliases)
        aliasHashes.push_back(pieceHash(alias));
    HashPowers power;
    std::vector<quint64> prefix; // prefix[i]: the hash of the form's first i units
    std::vector<qsizetype> places; // where the alias stands in the form, left to right, not overlapping
    int steps = 0;
    for (int depth = 1; depth <= 3 && !frontier.isEmpty(); ++depth) {
        const QList<int> current = std::exchange(frontier, {});
        for (const int rId : current) {
            const QString r = result.forms.at(rId).first;
            const AliasSet present = aliasesIn(r);
            if (result.expanded.size() <= std::size_t(rId)) {
                result.expanded.resize(std::size_t(rId) + 1);
                result.aliases.resize(std::size_t(rId) + 1);
            }
            result.expanded[std::size_t(rId)] = true;
            result.aliases[std::size_t(rId)] = present;
            if (present.none())
                continue;
            const QStringView rv(r);
            prefix.assign(1, 0);
            for (const QChar c : rv)
                prefix.push_back(prefix.back() * pieceHashBase + c.unicode() + 1);
            const auto sliceHash = [&](qsizetype from, qsizetype to) {
                return prefix[std::size_t(to)] - prefix[std::size_t(from)] * power(to - from);
            };
            for (std::size_t at = present._Find_first(); at < maxAliasCount; at = present._Find_next(at)) {
                const auto &[first, end] = index.groups[index.groupOf[at]];
                const QString &a = index.aliases[at];
                places.clear();
                for (qsizetype i = rv.indexOf(a); i >= 0; i = rv.indexOf(a, i + a.size()))
                    places.push_back(i);
                const std::size_t row = result.stepTargets.size();
                result.stepRows.insert(quint64(rId) << 8 | at, std::uint32_t(row));
                result.stepTargets.resize(row + (end - first), 0);
                for (std::size_t to = first; to < end; ++to) {
                    if (++steps > maxSteps) {
                        result.complete = false;
                        return result;
                    }
                    // The text the step makes, hashed from the form's pieces and the alias put in; it is
                    // made only when no form has that text.
                    const QString &b = index.aliases[to];
                    quint64 h = 0;
                    qsizetype from = 0;
                    for (const qsizetype place : places) {
                        h = (h * power(place - from) + sliceHash(from, place)) * power(b.size()) + aliasHashes[to];
                        from = place + a.size();
                    }
                    h = h * power(rv.size() - from) + sliceHash(from, rv.size());
                    const qsizetype size = rv.size() + qsizetype(places.size()) * (b.size() - a.size());
                    const int *known = byHash.find(h);
                    const bool made = known && isReplaced(result.forms.at(*known).first, rv, places, a.size(), b, size);
                    if (made && derived[std::size_t(*known)]) {
                        result.stepTargets[row + (to - first)] = *known;
                        continue;
                    }
                    // A form added as another's (a compact or shorthand form) and made again by a step adds its
                    // own forms now, as every text a step makes does: the step that leaves a form as it is
                    // ("pro max" for "pro max") makes it too.
                    // A normalised text with one normalised alias put for another is normalised already.
                    const QString ns = made ? result.forms.at(*known).first : replaced(r, a, b);
                    const int nsId = made ? *known : ns.isEmpty() ? -1 : addHashed(ns, h, depth);
                    result.stepTargets[row + (to - first)] = nsId;
                    if (nsId < 0 || derived[std::size_t(nsId)])
                        continue;
                    derived[std::size_t(nsId)] = true;
                    if (ns.contains(QLatin1Char(' ')))
                        add(stripSpaces(ns), depth);
                    if (mayHoldModelShorthand(ns)) { // else its only form is the compact one, just added
                        for (const QString &form : expandModelShorthand(ns))
                            add(form, depth);
                    }
                }
            }
        }
    }
    result.steps = steps;
    return result;
}

// A trie of texts by UTF-16 unit: each node's children in a list of edges (a few each), all edges in one array
// (a part's trie has thousands of nodes: one allocation each cost more than the rest of making it), the root
// node 0, and a payload on every node (what ends there).
template<typename Payload>
class Trie
{
public:
    Trie() : m_nodes(1) {}

    // The child of `node` by `c`; 0 (the root, no one's child) when there is none.
    std::uint32_t child(std::uint32_t node, char16_t c) const
    {
        for (std::uint32_t e = m_nodes[node].firstEdge; e != 0; e = m_edges[e].next) {
            if (m_edges[e].c == c)
                return m_edges[e].child;
        }
        return 0;
    }
    // The node where `text` ends, made as needed.
    std::uint32_t add(QStringView text)
    {
        std::uint32_t node = 0;
        for (const QChar ch : text) {
            std::uint32_t next = child(node, ch.unicode());
            if (next == 0) {
                next = std::uint32_t(m_nodes.size());
                m_edges.push_back(Edge{ch.unicode(), next, m_nodes[node].firstEdge});
                m_nodes[node].firstEdge = std::uint32_t(m_edges.size() - 1);
                m_nodes.emplace_back();
            }
            node = next;
        }
        return node;
    }
    Payload &operator[](std::uint32_t node) { return m_nodes[node].payload; }
    const Payload &operator[](std::uint32_t node) const { return m_nodes[node].payload; }

private:
    struct Edge {
        char16_t c;
        std::uint32_t child;
        std::uint32_t next; // the next edge of the same node; 0 ends the list
    };
    struct Node {
        std::uint32_t firstEdge = 0;
        Payload payload{};
    };
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges = std::vector<Edge>(1); // edge 0 stands for none
};

// Where `needle` (two characters or more) first stands in `text` from `from` on; npos when nowhere. The places
// where its first two characters stand side by side are found eight at a time, then compared whole: a list is
// searched item by item on every keystroke, and most places hold neither character.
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

// A needle list reduced to the needles that hold no other needle: when a longer needle is found in a text,
// any needle inside it is found too, so the longer one adds nothing to a "contains any" test. The needles are
// taken shortest first, each looked for in a trie of those kept so far (a brand's name has several hundred).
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
        kept[kept.add(needle)] = true;
    }
    return minimal;
}

// Needles that are looked for together, in a trie: one pass over a text walks it from each position whose
// character starts some needle, and stops at the first needle that ends. "Contains any of them" is the answer
// the needles one by one give, and the work is the text's length times the longest needle however many there
// are (a brand's name has a few hundred, most of them starting with the same few characters).
class NeedleSet
{
public:
    NeedleSet() = default;
    // `needles` hold no other needle (minimalNeedles): the walk stops at the first that ends.
    explicit NeedleSet(const QStringList &needles)
    {
        for (const QString &needle : needles) {
            if (needle.isEmpty())
                continue;
            m_trie[m_trie.add(needle)] = true;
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

    std::size_t size() const { return m_size; }

    bool foundIn(std::u16string_view text) const
    {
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

private:
    // Whether some needle starts at `i`.
    bool needleAt(std::u16string_view text, std::size_t i) const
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

// Lists of form numbers, one per part, each with a number (its fewest steps), in the order they were added:
// found by the numbers packed in 64 bits when there are four at most, each below 65,536, else by the numbers.
class ListIndex
{
public:
    using List = std::pair<std::u32string, int>;

    explicit ListIndex(bool packed = false) : m_packed(packed) {}
    static bool fits(std::size_t parts, std::size_t largestForms) { return parts <= 4 && largestForms < 65536; }

    std::size_t size() const { return m_lists.size(); }
    const int *find(const std::u32string &numbers) const
    {
        if (m_packed) {
            const std::uint32_t *at = m_byPacked.find(pack(numbers));
            return at ? &m_lists[*at].second : nullptr;
        }
        const auto found = m_byNumbers.constFind(numbers);
        return found == m_byNumbers.constEnd() ? nullptr : &m_lists[*found].second;
    }
    bool contains(const std::u32string &numbers) const { return find(numbers) != nullptr; }
    // Adds the list unless it is there; true when added.
    bool insert(const std::u32string &numbers, int value)
    {
        if (contains(numbers))
            return false;
        if (m_packed)
            m_byPacked.insert(pack(numbers), std::uint32_t(m_lists.size()));
        else
            m_byNumbers.insert(numbers, std::uint32_t(m_lists.size()));
        m_lists.emplace_back(numbers, value);
        return true;
    }
    const std::vector<List> &lists() const { return m_lists; }

private:
    static quint64 pack(const std::u32string &numbers)
    {
        quint64 key = 0;
        for (const char32_t n : numbers)
            key = key << 16 | n;
        return key;
    }

    bool m_packed = false;
    FlatMap64<std::uint32_t> m_byPacked;
    QHash<std::u32string, std::uint32_t> m_byNumbers;
    std::vector<List> m_lists;
};

// ---- keyword parts -----------------------------------------------------------------------------------------
//
// A keyword's variants are the keyword with up to three alias steps taken. A step acts on every place of one
// alias and nowhere else, so a keyword made of parts that no step can reach across (no alias spans two parts,
// now or after any step; no alias can turn up in two parts; the shorthand patterns read one part only) has as
// its variants the parts' own variants put together, with their steps added up. The parts are expanded one by
// one (a part holds one or a few aliases, so a few hundred forms) and a haystack is searched for the parts one
// after the other with at most three steps between them, which gives what searching it for every variant of the
// whole keyword would, without making them.

// Two characters next to each other that a shorthand pattern holds as neighbours, or reads as a word
// boundary: where the last character of one part and the first of the next form such a pair, a step could act
// across them. The boundary only counts after a part some variant of which ends in a shorthand (`shorthandEnd`:
// a digit, then "p", "pm" or "promax"): "pro max" before "512g" is no shorthand whatever follows. (Aliases are
// looked at whole: PartVariants::aliasMayLieAcross.)
bool mayActAcross(char16_t left, char16_t right, bool shorthandEnd)
{
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto isWord = [&](char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'z') || c == u'_'; };
    // The shorthand patterns: digits, white space, "p", and the word boundary after "p", "pm" or "promax". A
    // blank between two parts goes in their compact forms, which put them side by side: "15 pm" is read there.
    if (isDigit(left) && right == u'p')
        return true;
    return shorthandEnd && (left == u'p' || left == u'm' || left == u'x') && isWord(right);
}

// A digit, blanks or none, then "p", "pm" or "promax" at the end: a shorthand whose word boundary is the end.
bool formEndsInShorthand(const QString &form)
{
    // Each tail ends in "p", "m" or "x": most forms end in none of them.
    if (form.isEmpty() || (form.back() != QLatin1Char('p') && form.back() != QLatin1Char('m') && form.back() != QLatin1Char('x')))
        return false;
    for (const QLatin1StringView tail : {QLatin1StringView("promax"), QLatin1StringView("pm"), QLatin1StringView("p")}) {
        if (!form.endsWith(tail))
            continue;
        qsizetype at = form.size() - tail.size();
        while (at > 0 && form.at(at - 1) == QLatin1Char(' '))
            --at;
        if (at > 0 && isAsciiDigit(form.at(at - 1)))
            return true;
    }
    return false;
}

// Where an alias can lie across the end of one part and the start of the next: split in two at each place,
// its head must end some variant of the first part (or a whole short variant must end that head) and its tail
// begin some variant of the second (or a whole short variant begin that tail). The pieces are held by their
// 64-bit hashes: two pieces with one hash only make two parts count as acting on each other, which is safe.
// (pieceHash, a polynomial hash: a piece grown by one character at either end is hashed from the piece's own.)

struct AliasPieces {
    struct Split {
        quint64 head;                 // the alias up to the place
        quint64 tail;                 // the rest
        std::vector<quint64> headEnds;  // the head's proper endings
        std::vector<quint64> tailStarts; // the tail's proper beginnings
    };
    FlatSet64 heads;  // every proper beginning of an alias
    FlatSet64 tails;  // every proper ending
    FlatSet64 inner;  // every piece an alias holds inside it or at an end
    // The same pieces, each with what it is (inner, head, tail), in one look-up.
    static constexpr std::uint8_t innerPiece = 1, head = 2, tail = 4;
    FlatMap64<std::uint8_t> kinds;
    std::vector<Split> splits;
    // The aliases with a blank, split at it (head and tail without the blank): where two parts have a blank
    // between them, such an alias lies across it when its head ends the one and its tail begins the other.
    std::vector<Split> blankSplits;
    qsizetype longest = 0;
};

const AliasPieces &aliasPieces()
{
    static const AliasPieces pieces = [] {
        AliasPieces out;
        for (const QString &alias : aliasIndex().aliases) {
            const QStringView w(alias);
            out.longest = std::max(out.longest, w.size());
            for (qsizetype from = 0; from < w.size(); ++from) {
                for (qsizetype to = from + 1; to <= w.size(); ++to)
                    out.inner.insert(pieceHash(w.sliced(from, to - from)));
            }
            for (qsizetype at = 1; at < w.size(); ++at) {
                AliasPieces::Split split;
                split.head = pieceHash(w.first(at));
                split.tail = pieceHash(w.sliced(at));
                out.heads.insert(split.head);
                out.tails.insert(split.tail);
                for (qsizetype from = 1; from < at; ++from)
                    split.headEnds.push_back(pieceHash(w.sliced(from, at - from)));
                for (qsizetype to = at + 1; to < w.size(); ++to)
                    split.tailStarts.push_back(pieceHash(w.sliced(at, to - at)));
                out.splits.push_back(std::move(split));
            }
            for (qsizetype at = 1; at + 1 < w.size(); ++at) {
                if (w[at] != QLatin1Char(' '))
                    continue;
                AliasPieces::Split split;
                split.head = pieceHash(w.first(at));
                split.tail = pieceHash(w.sliced(at + 1));
                for (qsizetype from = 1; from < at; ++from)
                    split.headEnds.push_back(pieceHash(w.sliced(from, at - from)));
                for (qsizetype to = at + 2; to < w.size(); ++to)
                    split.tailStarts.push_back(pieceHash(w.sliced(at + 1, to - at - 1)));
                out.blankSplits.push_back(std::move(split));
            }
        }
        out.inner.forEach([&out](quint64 h, NoValue) {
            out.kinds.insert(h, std::uint8_t(AliasPieces::innerPiece | (out.heads.contains(h) ? AliasPieces::head : 0)
                                             | (out.tails.contains(h) ? AliasPieces::tail : 0)));
        });
        return out;
    }();
    return pieces;
}

// Every variant of one keyword part, in compact form, in a trie: a haystack is walked from a position along it.
class PartVariants;
using PartPointer = std::shared_ptr<const PartVariants>;

class PartVariants
{
public:
    PartVariants(const QString &text, bool modelOnly)
        : m_text(text)
    {
        auto expanded = std::make_shared<KeywordForms>(expandKeywordForms(text, maxStepsFor(text)));
        m_complete = expanded->complete;
        m_steps = expanded->steps;
        bool spaced = false;
        for (int id = 0; id < expanded->forms.size(); ++id) {
            const auto &[form, depth] = expanded->forms.at(id);
            spaced = spaced || form.contains(QLatin1Char(' '));
            m_shorthand = m_shorthand || mayHoldModelShorthand(form);
            m_shorthandEnd = m_shorthandEnd || formEndsInShorthand(form);
            // The forms steps were taken from know their aliases already.
            const AliasSet *known = expanded->aliasesOf(id);
            m_aliases |= known ? *known : aliasesIn(form);
            noteEnds(form); // every form, also those a model keyword cannot use: a step may act across its ends
            const QString c = stripSpaces(form);
            if (modelOnly && !isAsciiWord(c))
                continue;
            if (insert(c, depth, std::uint32_t(id)) && m_compactForms.size() <= maxListedForms)
                m_compactForms.append(c);
        }
        // A part whose forms are its variants as they stand (no blank, no shorthand, all made) can be one of
        // several that are expanded together from their own steps (see the other constructor).
        if (m_complete && !spaced && !m_shorthand && !expanded->forms.isEmpty())
            m_forms = std::move(expanded);
    }

    // Parts no step acts across (no alias or shorthand spans two of them), some of which share aliases, so that
    // one step may act on several of them: their variants together. A variant of the whole is each part's form
    // after the same steps, one after the other: a step acts on every part that holds its alias and moves it to
    // the form that part's own expansion found for that step. These variants are never made: their number is the
    // product of the parts' (for "apple iphone", 2,254 forms each, some 20,000), while a text holds only a few
    // of them. A text is walked along the parts' own tries one after the other, and only a list of forms found
    // there one after the other is asked about: the fewest steps that take every part to its form at once
    // (stepsTo), worked out once per list. A part that shares no alias with any other (the "64g1m" between two
    // "apple") takes its own steps, added to the others'. Null when a part that shares aliases has no steps of
    // its own (a blank, a shorthand, an expansion cut short), or when there are more than twelve parts.
    //
    // A model keyword's parts may have a blank between them (`blankBefore`, one flag per part). Its variants
    // are then the parts' forms put together with those blanks, and the same with none, which are one compact
    // text; only an alias with a blank can act across a blank (an alias without one, or a shorthand pattern,
    // acting across the parts put side by side keeps them from being expanded together), and it is found in the
    // text of the forms with their blanks. Where one may lie across a blank, the lists of forms reached in two
    // steps at most are made to find them (each part's forms then needs steps of its own), such a step is taken
    // on that text, and what follows it by the steps on texts of a single part; those texts go into the part's
    // own trie.
    static PartPointer together(const std::vector<PartPointer> &parts, const std::vector<bool> &blankBefore,
                                bool modelOnly)
    {
        std::vector<PartPointer> slots;
        std::vector<bool> blanks;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const PartPointer &part = parts[i];
            if (!part->m_slots.empty()) {
                for (std::size_t j = 0; j < part->m_slots.size(); ++j) {
                    slots.push_back(part->m_slots[j]);
                    blanks.push_back(j == 0 ? blankBefore[i] : part->m_slotBlanks[j]);
                }
            } else {
                slots.push_back(part);
                blanks.push_back(blankBefore[i]);
            }
        }
        if (slots.size() > maxSlots)
            return nullptr;
        if (!blanks.empty())
            blanks.front() = false;
        std::vector<bool> coupled(slots.size(), false);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            for (std::size_t j = 0; j < slots.size(); ++j) {
                if (i != j && slots[i]->sharesAliasWith(*slots[j]))
                    coupled[i] = true;
            }
            if (coupled[i] && !slots[i]->m_forms)
                return nullptr;
        }
        // Whether an alias with a blank may lie across some blank between two parts.
        bool acrossBlank = false;
        for (std::size_t i = 1; i < slots.size(); ++i)
            acrossBlank = acrossBlank || (blanks[i] && slots[i - 1]->aliasMayLieAcross(*slots[i], true));
        if (acrossBlank && std::any_of(slots.cbegin(), slots.cend(), [](const PartPointer &s) { return !s->m_forms; }))
            return nullptr;

        auto joined = std::make_shared<PartVariants>();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0 && blankBefore[i])
                joined->m_text += QLatin1Char(' ');
            joined->m_text += parts[i]->m_text;
        }
        joined->m_slots = slots;
        joined->m_slotBlanks = blanks;
        joined->m_coupled = coupled;
        std::size_t coupledCount = 0;
        bool small = true;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (coupled[i]) {
                ++coupledCount;
                small = small && slots[i]->m_forms->forms.size() < 65536;
            }
        }
        joined->m_packedLists = coupledCount > 0 && coupledCount <= 4 && small;
        joined->expandCoupled();
        if (acrossBlank)
            joined->expandAcrossBlanks(modelOnly);
        joined->noteSlotEnds();
        return joined;
    }

    PartVariants() = default;

    // The part of `text`, made from the expansion of `sibling`, another part of the same keyword: both are a
    // whole alias of one group that holds no other alias (wholeAliasGroup). One step takes either to every
    // alias of the group and from there the steps are the same, so their forms are the same, each with the same
    // fewest steps, but for the two texts themselves: its own text is the one taken in none, the sibling's in
    // one. "apple" and "iphone" have 742 forms each, 0.9 ms to expand: the second costs a copy. Null when the
    // sibling's expansion was cut short or took more steps than this text may.
    static PartPointer sameGroupAs(const PartVariants &sibling, const QString &text)
    {
        if (!sibling.m_complete || !sibling.m_slots.empty() || sibling.m_steps > maxStepsFor(text))
            return nullptr;
        auto part = std::make_shared<PartVariants>(sibling);
        part->m_text = text;
        part->m_into.clear(); // worked out again, on demand, from the shared expansion
        if (part->m_forms) {
            const auto &forms = part->m_forms->forms;
            const auto own = std::find_if(forms.cbegin(), forms.cend(), [&text](const auto &f) { return f.first == text; });
            if (own == forms.cend())
                return nullptr;
            part->m_root = std::uint32_t(own - forms.cbegin());
        }
        // Forms without blanks (a whole alias has none, and steps that made one left no m_forms but the same
        // trie): a form's compact text is itself.
        const auto nodeOf = [&part](const QString &form) {
            std::uint32_t node = 0;
            for (const QChar ch : form) {
                node = part->m_trie.child(node, ch.unicode());
                if (node == 0)
                    return node;
            }
            return node;
        };
        if (const std::uint32_t node = nodeOf(sibling.m_text); node != 0 && part->m_trie[node].depth != 255)
            part->m_trie[node].depth = 1;
        if (const std::uint32_t node = nodeOf(text); node != 0 && part->m_trie[node].depth != 255)
            part->m_trie[node].depth = 0;
        return part;
    }

    const QString &text() const { return m_text; }
    bool complete() const { return m_complete; }
    bool holdsShorthand() const { return m_shorthand; }
    bool endsInShorthand() const { return m_shorthandEnd; }
    const CharSet &firstChars() const { return m_firstChars; }
    const CharSet &lastChars() const { return m_lastChars; }
    bool sharesAliasWith(const PartVariants &other) const
    {
        return (m_aliases & other.m_aliases).any();
    }
    bool mayStartWith(char16_t c) const { return m_startBits[(c >> 6) & 15] & (std::uint64_t(1) << (c & 63)); }
    // Whether some alias could lie across this part's end and the start of `next`: read just after it, or
    // (`blankBetween`) an alias with a blank, read with one blank between them.
    bool aliasMayLieAcross(const PartVariants &next, bool blankBetween = false) const
    {
        const AliasPieces &pieces = aliasPieces();
        for (const AliasPieces::Split &split : blankBetween ? pieces.blankSplits : pieces.splits) {
            const bool before = m_endings.contains(split.head)
                                || std::any_of(split.headEnds.cbegin(), split.headEnds.cend(),
                                               [this](quint64 h) { return m_shortForms.contains(h); });
            if (!before)
                continue;
            if (next.m_beginnings.contains(split.tail)
                || std::any_of(split.tailStarts.cbegin(), split.tailStarts.cend(),
                               [&next](quint64 h) { return next.m_shortForms.contains(h); }))
                return true;
        }
        return false;
    }
    // Every variant in compact form, each once (listed up to a few hundred: formCount says how many there are;
    // parts expanded together list none).
    const QStringList &compactForms() const { return m_compactForms; }
    std::size_t formCount() const { return m_slots.empty() ? m_formCount : std::size_t(-1); }
    // Lists of variants one of which every variant of this part holds, when they are all listed: its own, or
    // those of the parts it was expanded together from (unless a step across a blank made texts of its own).
    std::vector<const QStringList *> listedForms() const
    {
        std::vector<const QStringList *> lists;
        const auto listed = [](const PartVariants &part) {
            return part.m_slots.empty() && std::size_t(part.m_compactForms.size()) == part.m_formCount;
        };
        if (m_slots.empty()) {
            if (listed(*this))
                lists.push_back(&m_compactForms);
        } else if (m_formCount == 0) {
            for (const PartPointer &slot : m_slots) {
                if (listed(*slot))
                    lists.push_back(&slot->m_compactForms);
            }
        }
        return lists;
    }
    std::size_t longestForm() const { return m_longest; }

    // Calls `found(end, depth, letters, digits)` for every variant that starts at `start` in `text`.
    template<typename Found>
    bool walk(std::u16string_view text, std::size_t start, Found &&found) const
    {
        const bool hit = walkNodes(text, start, [&](std::size_t end, const Node &n) {
            return found(end, int(n.depth), n.letters, n.digits);
        });
        if (hit || m_slots.empty())
            return hit;
        std::array<std::uint32_t, maxSlots> forms{};
        return walkSlots(0, text, start, forms, 0, false, false, found);
    }

private:
    static constexpr qsizetype maxListedForms = 1024;
    static constexpr std::size_t maxSlots = 12;

    // Half a million characters of replacing at most, however long the part: a name's parts take a few
    // thousand steps; a long run of one alias group and shorthands that cannot be cut (a scanned or pasted
    // text of a hundred characters and more) stops there, some tens of milliseconds.
    static int maxStepsFor(const QString &text)
    {
        return int(std::min<qsizetype>(60000, 500000 / std::max<qsizetype>(1, text.size())));
    }

    // What ends at a node of the part's trie: 255 steps when no variant does.
    struct Node {
        std::uint32_t form = 0; // the first form of the part's own expansion that ends here
        std::uint8_t depth = 255;
        bool letters = false;
        bool digits = false;
    };

    static bool isAsciiWord(QStringView text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return isAsciiLetter(ch) || isAsciiDigit(ch); });
    }

    // Calls `found(end, node)` for every variant of the part's own trie that starts at `start`.
    template<typename Found>
    bool walkNodes(std::u16string_view text, std::size_t start, Found &&found) const
    {
        std::uint32_t node = 0;
        for (std::size_t i = start; i < text.size(); ++i) {
            node = m_trie.child(node, text[i]);
            if (node == 0)
                return false;
            const Node &n = m_trie[node];
            if (n.depth <= 3 && found(i + 1, n))
                return true;
        }
        return false;
    }

    // The parts' forms one after the other from `at`: `forms` holds the forms found for the parts before
    // `slot`, `own` the steps the parts that share no alias took.
    template<typename Found>
    bool walkSlots(std::size_t slot, std::u16string_view text, std::size_t at,
                   std::array<std::uint32_t, maxSlots> &forms, int own, bool letters, bool digits, Found &found) const
    {
        const PartVariants &part = *m_slots[slot];
        return part.walkNodes(text, at, [&](std::size_t end, const Node &n) {
            // A part that shares aliases takes at least its own steps to its form, with the others or not.
            const int steps = m_coupled[slot] ? 0 : int(n.depth);
            if (own + int(n.depth) > 3)
                return false;
            forms[slot] = n.form;
            const bool l = letters || n.letters;
            const bool d = digits || n.digits;
            if (slot + 1 < m_slots.size())
                return walkSlots(slot + 1, text, end, forms, own + steps, l, d, found);
            const int depth = own + steps + stepsTo(forms);
            return depth <= 3 && found(end, depth, l, d);
        });
    }

    // The fewest steps (up to three; 4 when more) that take each part that shares aliases to its form in
    // `forms` at once, worked out once per list: the lists of forms two steps reach (made when the parts are
    // put together) hold it, or else one step more takes one of them to it. That step is one that leads to
    // some part's form in that part's own expansion; each part then stands before it at a form that step takes
    // to its form, or at its form itself when the step does not act on it.
    int stepsTo(const std::array<std::uint32_t, maxSlots> &forms) const
    {
        if (!m_packedLists)
            return stepsToList(forms);
        quint64 packed = 0;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
            if (m_coupled[slot])
                packed = packed << 16 | forms[slot];
        }
        if (const int *known = m_listSteps.find(packed))
            return *known;
        const int steps = stepsToList(forms);
        if (m_listSteps.size() > 8191)
            m_listSteps.clear();
        m_listSteps.insert(packed, steps);
        return steps;
    }

    int stepsToList(const std::array<std::uint32_t, maxSlots> &forms) const
    {
        std::u32string key;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
            if (m_coupled[slot])
                key += char32_t(forms[slot]);
        }
        if (key.empty())
            return 0;
        if (const int *near = m_near.find(key))
            return *near;
        const auto found = m_stepsTo.constFind(key);
        if (found != m_stepsTo.constEnd())
            return *found;
        std::vector<const PartVariants *> parts;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
            if (m_coupled[slot])
                parts.push_back(m_slots[slot].get());
        }
        const std::size_t count = parts.size();
        int steps = 4;
        std::vector<std::vector<int>> before(count);
        std::u32string candidate(count, U'\0');
        // Some list of one form before each part's among those two steps reach: the lists of such forms made one
        // after the other, or the lists two steps reach looked through, whichever are fewer.
        const std::function<bool(std::size_t)> anyListed = [&](std::size_t i) {
            if (i == count)
                return m_near.contains(candidate);
            for (const int form : before[i]) {
                candidate[i] = char32_t(form);
                if (anyListed(i + 1))
                    return true;
            }
            return false;
        };
        const auto anyNear = [&] {
            std::size_t lists = 1;
            for (const std::vector<int> &forms : before)
                lists = std::min<std::size_t>(lists * forms.size(), std::size_t(m_near.size()) + 1);
            if (lists <= std::size_t(m_near.size()))
                return anyListed(0);
            for (const ListIndex::List &list : m_near.lists()) {
                bool all = true;
                for (std::size_t i = 0; i < count && all; ++i) {
                    const std::vector<int> &forms = before[i];
                    all = std::find(forms.cbegin(), forms.cend(), int(list.first[i])) != forms.cend();
                }
                if (all)
                    return true;
            }
            return false;
        };
        FlatSet64 tried;
        for (std::size_t i = 0; i < count && steps == 4; ++i) {
            for (const Step &step : parts[i]->stepsInto(int(key[i]))) {
                const quint64 label = quint64(step.from) << 8 | step.to;
                if (tried.contains(label))
                    continue;
                tried.insert(label);
                bool possible = true;
                for (std::size_t j = 0; j < count && possible; ++j) {
                    const int target = int(key[j]);
                    before[j].clear();
                    for (const Step &into : parts[j]->stepsInto(target)) {
                        if (into.from == step.from && into.to == step.to)
                            before[j].push_back(into.source);
                    }
                    const AliasSet *aliases = parts[j]->m_forms->aliasesOf(target);
                    if (aliases && !aliases->test(step.from))
                        before[j].push_back(target); // the step leaves this part as it is
                    possible = !before[j].empty();
                }
                if (possible && anyNear()) {
                    steps = 3;
                    break;
                }
            }
        }
        if (m_stepsTo.size() > 4095)
            m_stepsTo.clear();
        m_stepsTo.insert(key, steps);
        return steps;
    }

    // The parts that share aliases, with the steps taken together, as far as two steps reach.
    void expandCoupled()
    {
        std::vector<const KeywordForms *> parts;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
            if (m_coupled[slot])
                parts.push_back(m_slots[slot]->m_forms.get());
        }
        const std::size_t count = parts.size();
        if (count == 0)
            return;
        const AliasIndex &index = aliasIndex();
        std::size_t largest = 0;
        for (const KeywordForms *part : parts)
            largest = std::max(largest, std::size_t(part->forms.size()));
        m_near = ListIndex(ListIndex::fits(count, largest));
        std::u32string own;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
            if (m_coupled[slot])
                own += char32_t(m_slots[slot]->m_root);
        }
        m_near.insert(own, 0); // each part's own text
        for (std::size_t at = 0; at < m_near.size(); ++at) {
            const std::u32string numbers = m_near.lists()[at].first;
            const int depth = m_near.lists()[at].second;
            if (depth >= 2)
                continue;
            AliasSet present;
            for (std::size_t i = 0; i < count; ++i)
                present |= parts[i]->aliasesAt(int(numbers[i]));
            for (std::size_t from = present._Find_first(); from < maxAliasCount; from = present._Find_next(from)) {
                const auto &[first, end] = index.groups[index.groupOf[from]];
                for (std::size_t to = first; to < end; ++to) {
                    std::u32string moved = numbers;
                    for (std::size_t i = 0; i < count; ++i) {
                        if (parts[i]->aliasesAt(int(numbers[i])).test(from))
                            moved[i] = char32_t(parts[i]->step(int(numbers[i]), from, to));
                    }
                    m_near.insert(moved, depth + 1);
                }
            }
        }
    }

    struct Step {
        int source;
        std::uint8_t from;
        std::uint8_t to;
    };

    // The steps of this part's own expansion that lead to `target` from another form.
    const std::vector<Step> &stepsInto(int target) const
    {
        if (m_into.empty()) {
            m_into.resize(std::size_t(m_forms->forms.size()));
            m_forms->forEachStep([this](int source, std::size_t from, std::size_t to, int target) {
                if (target >= 0 && target != source)
                    m_into[std::size_t(target)].push_back(Step{source, std::uint8_t(from), std::uint8_t(to)});
            });
        }
        return m_into[std::size_t(target)];
    }

    void noteEnds(QStringView form)
    {
        if (form.isEmpty())
            return;
        const char16_t c0 = form.front().unicode();
        m_startBits[(c0 >> 6) & 15] |= std::uint64_t(1) << (c0 & 63);
        m_firstChars.insert(c0);
        m_lastChars.insert(form.back().unicode());
        const AliasPieces &pieces = aliasPieces();
        // The endings and beginnings up to the longest alias, each hashed from the one before; most variants
        // share theirs with another (the same last or first part), so the whole run is looked up once.
        const qsizetype reach = std::min(pieces.longest - 1, form.size());
        std::array<quint64, 64> endings; // the first `counted` are set
        std::array<quint64, 64> beginnings;
        quint64 ending = 0;
        quint64 beginning = 0;
        quint64 power = 1;
        for (qsizetype length = 1; length <= reach && length <= 64; ++length) {
            ending += power * (quint64(form[form.size() - length].unicode()) + 1);
            power *= pieceHashBase;
            beginning = beginning * pieceHashBase + form[length - 1].unicode() + 1;
            endings[std::size_t(length - 1)] = ending;
            beginnings[std::size_t(length - 1)] = beginning;
        }
        const qsizetype counted = std::min<qsizetype>(reach, 64);
        // A piece no alias holds is in no longer piece either (heads and tails are pieces): the walk stops there.
        if (counted > 0 && m_seenEndings.insert(ending)) {
            for (qsizetype k = 0; k < counted; ++k) {
                const quint64 h = endings[std::size_t(k)];
                const std::uint8_t kind = pieces.kinds.value(h);
                if (kind == 0)
                    break;
                if (kind & AliasPieces::head)
                    m_endings.insert(h);
                if (m_innerEndings.insert(h))
                    m_innerEndingList.emplace_back(h, int(k + 1));
            }
        }
        if (counted > 0 && m_seenBeginnings.insert(beginning)) {
            for (qsizetype k = 0; k < counted; ++k) {
                const quint64 h = beginnings[std::size_t(k)];
                const std::uint8_t kind = pieces.kinds.value(h);
                if (kind == 0)
                    break;
                if (kind & AliasPieces::tail)
                    m_beginnings.insert(h);
                if (m_innerBeginnings.insert(h))
                    m_innerBeginningList.emplace_back(h, int(k + 1));
            }
        }
        if (form.size() < pieces.longest) {
            const quint64 whole = pieceHash(form);
            if (pieces.inner.contains(whole) && !m_shortForms.contains(whole)) {
                m_shortForms.insert(whole);
                m_shortFormList.emplace_back(whole, int(form.size()));
            }
        }
    }

    // The ends of parts expanded together, without their variants: the first characters of the first part,
    // the last of the last, and the pieces of an alias that a variant may end or begin with or be, put together
    // from the parts' own (a piece over several parts is some of the first's end, the whole of those between
    // and some of the last's beginning, with the blank between where there is one). Every list of forms counts,
    // not only those the steps reach together: that can only make a neighbour be read as acting on it.
    void noteSlotEnds()
    {
        const PartVariants &first = *m_slots.front();
        const PartVariants &last = *m_slots.back();
        for (std::size_t w = 0; w < m_startBits.size(); ++w)
            m_startBits[w] |= first.m_startBits[w];
        m_firstChars.unite(first.m_firstChars);
        m_lastChars.unite(last.m_lastChars);
        m_shorthandEnd = m_shorthandEnd || last.m_shorthandEnd || m_formCount > 0; // the texts across a blank: any
        for (const PartPointer &slot : m_slots)
            m_aliases |= slot->m_aliases;
        const AliasPieces &pieces = aliasPieces();
        using Pieces = std::vector<std::pair<quint64, int>>;
        const auto power = [](int length) {
            quint64 p = 1;
            for (int i = 0; i < length; ++i)
                p *= pieceHashBase;
            return p;
        };
        const quint64 blank = quint64(u' ') + 1;
        // `left` then, where `spaced`, a blank, then `right`, as far as the result is a piece of some alias.
        const auto join = [&](const Pieces &left, const Pieces &right, bool spaced, Pieces &out, FlatSet64 &seen) {
            for (const auto &[lh, ll] : left) {
                for (const auto &[rh, rl] : right) {
                    for (int withBlank = 0; withBlank <= (spaced ? 1 : 0); ++withBlank) {
                        const int length = ll + withBlank + rl;
                        if (length >= pieces.longest)
                            continue;
                        quint64 h = lh;
                        if (withBlank)
                            h = h * pieceHashBase + blank;
                        h = h * power(rl) + rh;
                        if (pieces.inner.contains(h) && !seen.contains(h)) {
                            seen.insert(h);
                            out.emplace_back(h, length);
                        }
                    }
                }
            }
        };
        const std::size_t count = m_slots.size();
        // Endings: the last part's, then over the parts before it while whole forms can be inside a piece.
        Pieces endings = last.m_innerEndingList;
        FlatSet64 endingSeen = last.m_innerEndings;
        Pieces whole = last.m_shortFormList;
        for (std::size_t i = count - 1; i-- > 0 && !whole.empty();) {
            join(m_slots[i]->m_innerEndingList, whole, m_slotBlanks[i + 1], endings, endingSeen);
            Pieces wider;
            FlatSet64 widerSeen;
            join(m_slots[i]->m_shortFormList, whole, m_slotBlanks[i + 1], wider, widerSeen);
            whole = std::move(wider);
        }
        // Beginnings, the same way from the first part on.
        Pieces beginnings = first.m_innerBeginningList;
        FlatSet64 beginningSeen = first.m_innerBeginnings;
        Pieces leading = first.m_shortFormList;
        for (std::size_t i = 1; i < count && !leading.empty(); ++i) {
            join(leading, m_slots[i]->m_innerBeginningList, m_slotBlanks[i], beginnings, beginningSeen);
            Pieces wider;
            FlatSet64 widerSeen;
            join(leading, m_slots[i]->m_shortFormList, m_slotBlanks[i], wider, widerSeen);
            leading = std::move(wider);
        }
        // Added to what the texts across a blank, if any, noted.
        for (const auto &[h, length] : endings) {
            if (pieces.heads.contains(h))
                m_endings.insert(h);
            if (!m_innerEndings.contains(h)) {
                m_innerEndings.insert(h);
                m_innerEndingList.emplace_back(h, length);
            }
        }
        for (const auto &[h, length] : beginnings) {
            if (pieces.tails.contains(h))
                m_beginnings.insert(h);
            if (!m_innerBeginnings.contains(h)) {
                m_innerBeginnings.insert(h);
                m_innerBeginningList.emplace_back(h, length);
            }
        }
        for (const auto &[h, length] : whole) { // every part's whole form, all inside one piece
            if (!m_shortForms.contains(h)) {
                m_shortForms.insert(h);
                m_shortFormList.emplace_back(h, length);
            }
        }
        std::size_t longest = 0;
        for (const PartPointer &slot : m_slots)
            longest += slot->m_longest;
        m_longest = std::max(m_longest, longest);
    }

    // The parts' forms with their blanks where an alias with a blank lies across one: the lists of forms
    // reached in two steps at most (the steps across a blank are taken from them), and the texts those steps
    // make, expanded as texts, in the part's own trie.
    void expandAcrossBlanks(bool modelOnly)
    {
        const std::size_t count = m_slots.size();
        const AliasIndex &index = aliasIndex();
        std::size_t largest = 0;
        for (const PartPointer &slot : m_slots)
            largest = std::max(largest, std::size_t(slot->m_forms->forms.size()));
        ListIndex variants(ListIndex::fits(count, largest)); // form numbers, fewest steps
        const auto spacedTextOf = [&](const std::u32string &numbers) {
            QString text;
            for (std::size_t slot = 0; slot < count; ++slot) {
                if (m_slotBlanks[slot])
                    text += QLatin1Char(' ');
                text += m_slots[slot]->m_forms->forms.at(int(numbers[slot])).first;
            }
            return text;
        };
        // Texts reached by a step across a blank, with their fewest steps, expanded as texts.
        QHash<QString, int> textDepth;
        std::vector<QString> texts;
        const auto addText = [&](const QString &text, int depth) {
            if (text.isEmpty())
                return;
            const auto found = textDepth.find(text);
            if (found != textDepth.end()) {
                *found = std::min(*found, depth);
                return;
            }
            textDepth.insert(text, depth);
            texts.push_back(text);
        };
        const auto addStep = [&](const QString &ns, int depth) {
            addText(ns, depth);
            addText(stripSpaces(ns), depth);
            if (mayHoldModelShorthand(ns)) {
                for (const QString &form : expandModelShorthand(ns))
                    addText(form, depth);
            }
        };
        // The aliases with a blank: only they can lie across one.
        AliasSet withBlank;
        for (std::size_t id = 0; id < index.aliases.size(); ++id) {
            if (index.aliases[id].contains(QLatin1Char(' ')))
                withBlank.set(id);
        }
        AliasSet acrossBlanks;
        int steps = 0;
        const int maxSteps = 60000;
        std::u32string own;
        for (const PartPointer &slot : m_slots)
            own += char32_t(slot->m_root);
        variants.insert(own, 0); // each part's own text
        for (std::size_t at = 0; at < variants.size() && m_complete; ++at) {
            const std::u32string numbers = variants.lists()[at].first;
            const int depth = variants.lists()[at].second;
            // The parts' forms hold no blank: an alias with a blank in the spaced text lies across one.
            const QString spacedText = spacedTextOf(numbers);
            const AliasSet across = aliasesIn(spacedText) & withBlank;
            acrossBlanks |= across;
            AliasSet present;
            if (depth < 2) {
                for (std::size_t slot = 0; slot < count; ++slot)
                    present |= m_slots[slot]->m_forms->aliasesAt(int(numbers[slot]));
            }
            const AliasSet acting = (present | across);
            for (std::size_t from = acting._Find_first(); from < maxAliasCount && m_complete; from = acting._Find_next(from)) {
                const auto &[first, end] = index.groups[index.groupOf[from]];
                for (std::size_t to = first; to < end && m_complete; ++to) {
                    if (++steps > maxSteps) {
                        m_complete = false; // what was reached is kept, as for a single part
                        break;
                    }
                    if (across.test(from)) {
                        addStep(normalize(QString(spacedText).replace(index.aliases[from], index.aliases[to])),
                                depth + 1);
                        continue;
                    }
                    std::u32string moved = numbers;
                    for (std::size_t slot = 0; slot < count; ++slot) {
                        const KeywordForms &forms = *m_slots[slot]->m_forms;
                        if (forms.aliasesAt(int(numbers[slot])).test(from))
                            moved[slot] = char32_t(forms.step(int(numbers[slot]), from, to));
                    }
                    variants.insert(moved, depth + 1);
                }
            }
        }
        // The texts, by the steps on a text, in the order of their steps (a text reached again by fewer steps
        // than first is taken again).
        for (int depth = 1; depth < 3 && m_complete; ++depth) {
            for (std::size_t at = 0; at < texts.size() && m_complete; ++at) {
                const QString r = texts[at];
                if (textDepth.value(r) != depth)
                    continue;
                const AliasSet present = aliasesIn(r);
                for (std::size_t from = present._Find_first(); from < maxAliasCount && m_complete; from = present._Find_next(from)) {
                    const auto &[first, end] = index.groups[index.groupOf[from]];
                    for (std::size_t to = first; to < end; ++to) {
                        if (++steps > maxSteps) {
                            m_complete = false;
                            break;
                        }
                        addStep(normalize(QString(r).replace(index.aliases[from], index.aliases[to])), depth + 1);
                    }
                }
            }
        }
        // The aliases found across a blank, and those of the texts reached from them (scanned as they are).
        m_aliases |= acrossBlanks;
        for (const QString &text : texts) {
            m_aliases |= aliasesIn(text);
            noteEnds(text);
            const QString c = stripSpaces(text);
            if (modelOnly && !isAsciiWord(c))
                continue;
            insert(c, textDepth.value(text), 0);
        }
    }

    bool insert(const QString &form, int depth, std::uint32_t formId)
    {
        if (form.isEmpty())
            return false;
        const std::uint32_t node = m_trie.add(form);
        m_longest = std::max(m_longest, std::size_t(form.size()));
        Node &end = m_trie[node];
        const bool added = end.depth == 255;
        if (added) {
            ++m_formCount;
            end.form = formId;
        }
        end.depth = std::uint8_t(std::min<int>(end.depth, depth));
        end.letters = std::any_of(form.cbegin(), form.cend(), isAsciiLetter);
        end.digits = std::any_of(form.cbegin(), form.cend(), isAsciiDigit);
        return added;
    }

    QString m_text;
    bool m_complete = true;
    bool m_shorthand = false;
    bool m_shorthandEnd = false; // some variant ends in a shorthand
    CharSet m_firstChars;
    CharSet m_lastChars;
    AliasSet m_aliases; // every alias any variant holds
    Trie<Node> m_trie;
    std::array<std::uint64_t, 16> m_startBits{};
    QStringList m_compactForms;
    std::size_t m_formCount = 0;
    std::size_t m_longest = 0;
    FlatSet64 m_endings;    // endings of variants that begin some alias
    FlatSet64 m_beginnings; // beginnings of variants that end some alias
    FlatSet64 m_shortForms; // whole variants some alias holds
    FlatSet64 m_seenEndings, m_seenBeginnings; // the longest ending and beginning of each variant noted
    // The endings, beginnings and whole variants that are a piece of some alias, with their lengths: the ends of
    // parts expanded together are put together from them.
    FlatSet64 m_innerEndings, m_innerBeginnings;
    std::vector<std::pair<quint64, int>> m_innerEndingList, m_innerBeginningList, m_shortFormList;
    std::shared_ptr<const KeywordForms> m_forms; // kept when the part can be expanded with others
    std::uint32_t m_root = 0; // the part's own text among m_forms' forms (a part made from a sibling's: not the first)
    int m_steps = 0;          // the steps its expansion took
    // Parts expanded together: the parts, whether a blank comes before each, whether each shares aliases with
    // another, and the fewest steps of the lists of their forms asked about.
    std::vector<PartPointer> m_slots;
    std::vector<bool> m_slotBlanks;
    std::vector<bool> m_coupled;
    ListIndex m_near;                           // the lists of their forms two steps reach, with their steps
    mutable QHash<std::u32string, int> m_stepsTo; // the others asked about
    // The steps of every list asked about, by its numbers packed in 64 bits, when they fit (four parts that
    // share aliases at most, each with fewer than 65,536 forms): a text of a list holds many lists of forms
    // one after the other ("苹果手机ipad" for "appleapple"), each looked up here.
    bool m_packedLists = false;
    mutable FlatMap64<int> m_listSteps;
    mutable std::vector<std::vector<Step>> m_into; // a part's own: the steps into each of its forms
};

// Parts recur from keystroke to keystroke (the title typed so far keeps its parts): they are kept per text.
struct KeywordCaches {
    QHash<QString, PartPointer> parts[2];                        // by part text; [1]: model keywords
    QHash<QString, KeywordTestPointer> tests[2]; // by normalised token or keyword
};

KeywordCaches &keywordCaches()
{
    thread_local KeywordCaches caches;
    return caches;
}

// The alias group of which `text` is a whole alias, when it holds no other alias, no blank and no shorthand:
// its variants are then the group's aliases and what steps make of them (PartVariants::sameGroupAs). None else.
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

PartPointer partVariants(const QString &text, bool modelOnly, WholeAliasParts *wholeAliases = nullptr)
{
    QHash<QString, PartPointer> &parts = keywordCaches().parts[modelOnly ? 1 : 0];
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
    if (group != noGroup && !firstOfGroup)
        part = PartVariants::sameGroupAs(*sibling->second, text);
    if (!part)
        part = std::make_shared<const PartVariants>(text, modelOnly);
    if (firstOfGroup)
        wholeAliases->emplace_back(group, part);
    parts.insert(text, part);
    return part;
}

// Parts expanded together, kept under their text like the others (either way of expanding gives the same forms).
PartPointer cachedTogether(const QString &text, const std::vector<PartPointer> &range,
                           const std::vector<bool> &blankBefore, bool modelOnly)
{
    QHash<QString, PartPointer> &parts = keywordCaches().parts[modelOnly ? 1 : 0];
    const auto found = parts.constFind(text);
    if (found != parts.constEnd())
        return *found;
    PartPointer part = PartVariants::together(range, blankBefore, modelOnly);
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
    KeywordParts(const QString &normalized, bool modelOnly)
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
            parts.push_back(partVariants(normalized.mid(from, to - from), modelOnly, &wholeAliases));
        const auto isSpace = [](const PartPointer &part) { return part->text() == QStringLiteral(" "); };
        // Parts [from, to], both not spaces. Parts that only share aliases (no step acts across any two
        // neighbours among them, `apart`) are expanded together from their own steps when they allow it.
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
                joined = cachedTogether(text, range, blankBefore, modelOnly);
            }
            parts.erase(parts.begin() + std::ptrdiff_t(from) + 1, parts.begin() + std::ptrdiff_t(to) + 1);
            parts[from] = joined ? joined : partVariants(text, modelOnly);
        };
        enum class Across { nothing, aliasWithBlank, step };
        const auto actAcross = [](const PartVariants &left, const PartVariants &right, bool spaceBetween) {
            // A blank between disappears in the compact forms, which put the two parts side by side: the
            // shorthand patterns' blanks ("15 pm") and word boundaries are read there too.
            if (left.aliasMayLieAcross(right))
                return Across::step;
            for (const char16_t l : left.lastChars()) {
                for (const char16_t r : right.firstChars()) {
                    if (mayActAcross(l, r, left.endsInShorthand()))
                        return Across::step;
                }
            }
            // Kept with the blank, only an alias with a blank reaches across it ("ch a" over "iwatch apple"):
            // the two can still be expanded together, which takes such a step on their text.
            if (spaceBetween && left.aliasMayLieAcross(right, true))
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
        const PartVariants &first = *m_parts.front();
        if (partCount == 1) {
            // One part: any variant of it, anywhere.
            for (std::size_t at = 0; at < text.size(); ++at) {
                if (first.mayStartWith(text[at])
                    && first.walk(text, at, [this](std::size_t, int, bool l, bool d) { return !m_modelOnly || (l && d); }))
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
            if (first.mayStartWith(text[at]))
                slot[0] |= startMark;
            for (std::size_t part = 0; part < partCount; ++part) {
                const std::uint16_t states = std::exchange(slot[part], std::uint16_t(0));
                if (states == 0)
                    continue;
                const bool last = part + 1 == partCount;
                const bool found = m_parts[part]->walk(text, at, [&](std::size_t end, int depth, bool l, bool d) {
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
    KeywordTest(const QString &normalized, bool modelOnly)
    {
        if (normalized.size() > maxExpandedLength) {
            // Longer than any name typed or scanned: searched as it stands.
            m_needles = NeedleSet(QStringList{stripSpaces(normalized)});
            m_byNeedles = true;
            return;
        }
        m_parts = KeywordParts(normalized, modelOnly);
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

// Per token, as typed keystroke after keystroke (a cache of 256, emptied wholesale at its limit).
KeywordTestPointer cachedKeywordTest(const QString &normalized, bool modelOnly)
{
    QHash<QString, KeywordTestPointer> &tests = keywordCaches().tests[modelOnly ? 1 : 0];
    const auto found = tests.constFind(normalized);
    if (found != tests.constEnd())
        return *found;
    if (tests.size() > 255)
        tests.clear();
    KeywordTestPointer test = std::make_shared<const KeywordTest>(normalized, modelOnly);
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

void clearKeywordCaches()
{
    KeywordCaches &caches = keywordCaches();
    for (int i = 0; i < 2; ++i) {
        caches.parts[i].clear();
        caches.tests[i].clear();
    }
}

} // namespace search_variants

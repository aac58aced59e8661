// The ends of keyword parts (search_part_ends.h). A piece grown by one character at either end is hashed from
// the piece's own (pieceHash, a polynomial hash), so a variant's endings and beginnings up to the longest alias
// cost one multiplication each; each is then found among the alias pieces by its text, and the walk stops at
// the first piece no alias holds (heads and tails are pieces, and a longer piece holds the shorter one).
#include "core/product/search_part_ends.h"

#include "core/product/search_expansion.h"
#include "core/product/search_text.h"

#include <map>
#include <memory>
#include <mutex>

namespace search_variants {

using namespace search_text;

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

AliasPieces::AliasPieces(HashKeys keys) : pieces(keys)
{
    const auto piece = [this](QStringView w) { return pieces.insert(pieceHash(w), unitsOf(w)); };
    const std::vector<QString> &aliases = aliasIndex().aliases;
    for (const QString &alias : aliases) {
        const QStringView w(alias);
        longest = std::max(longest, w.size());
        for (qsizetype from = 0; from < w.size(); ++from) {
            for (qsizetype to = from + 1; to <= w.size(); ++to)
                piece(w.sliced(from, to - from));
        }
    }
    kinds.assign(pieces.size(), 0);
    for (const QString &alias : aliases) {
        const QStringView w(alias);
        for (qsizetype at = 1; at < w.size(); ++at) {
            Split split;
            split.head = piece(w.first(at));
            split.tail = piece(w.sliced(at));
            kinds[std::size_t(split.head)] |= head;
            kinds[std::size_t(split.tail)] |= tail;
            for (qsizetype from = 1; from < at; ++from)
                split.headEnds.push_back(piece(w.sliced(from, at - from)));
            for (qsizetype to = at + 1; to < w.size(); ++to)
                split.tailStarts.push_back(piece(w.sliced(at, to - at)));
            splits.push_back(std::move(split));
        }
        for (qsizetype at = 1; at + 1 < w.size(); ++at) {
            if (w[at] != QLatin1Char(' '))
                continue;
            Split split;
            split.head = piece(w.first(at));
            split.tail = piece(w.sliced(at + 1));
            for (qsizetype from = 1; from < at; ++from)
                split.headEnds.push_back(piece(w.sliced(from, at - from)));
            for (qsizetype to = at + 2; to < w.size(); ++to)
                split.tailStarts.push_back(piece(w.sliced(at + 1, to - at - 1)));
            blankSplits.push_back(std::move(split));
        }
    }
}

const AliasPieces &aliasPieces(HashKeys keys)
{
    static const AliasPieces full{HashKeys{}};
    if (keys.full())
        return full;
    static std::mutex lock;
    static std::map<int, std::unique_ptr<const AliasPieces>> coarse;
    const std::lock_guard<std::mutex> held(lock);
    std::unique_ptr<const AliasPieces> &pieces = coarse[keys.bits];
    if (!pieces)
        pieces = std::make_unique<const AliasPieces>(keys);
    return *pieces;
}

PartEnds::PartEnds(HashKeys keys) : m_pieces(&aliasPieces(keys)), m_seenEndings(keys), m_seenBeginnings(keys) {}

void PartEnds::note(QStringView form)
{
    if (form.isEmpty())
        return;
    const char16_t c0 = form.front().unicode();
    m_startBits[(c0 >> 6) & 15] |= std::uint64_t(1) << (c0 & 63);
    m_firstChars.insert(c0);
    m_lastChars.insert(form.back().unicode());
    const AliasPieces &pieces = *m_pieces;
    const std::u16string_view units = unitsOf(form);
    // The endings and beginnings up to the longest alias, each hashed from the one before.
    const qsizetype reach = std::min(pieces.longest - 1, form.size());
    const qsizetype counted = std::min<qsizetype>(reach, 64);
    std::array<quint64, 64> endings; // the first `counted` are set
    std::array<quint64, 64> beginnings;
    quint64 ending = 0;
    quint64 beginning = 0;
    quint64 power = 1;
    for (qsizetype length = 1; length <= counted; ++length) {
        ending += power * (quint64(form[form.size() - length].unicode()) + 1);
        power *= pieceHashBase;
        beginning = beginning * pieceHashBase + form[length - 1].unicode() + 1;
        endings[std::size_t(length - 1)] = ending;
        beginnings[std::size_t(length - 1)] = beginning;
    }
    bool added = false;
    if (counted > 0)
        m_seenEndings.insert(ending, units.substr(units.size() - std::size_t(counted)), &added);
    for (qsizetype k = 0; added && k < counted; ++k) {
        const int piece = pieces.pieces.find(endings[std::size_t(k)], units.substr(units.size() - std::size_t(k + 1)));
        if (piece < 0)
            break;
        if (pieces.kinds[std::size_t(piece)] & AliasPieces::head)
            m_headEndings.insert(quint64(piece));
        m_pieceEndings.add(piece);
    }
    added = false;
    if (counted > 0)
        m_seenBeginnings.insert(beginning, units.substr(0, std::size_t(counted)), &added);
    for (qsizetype k = 0; added && k < counted; ++k) {
        const int piece = pieces.pieces.find(beginnings[std::size_t(k)], units.substr(0, std::size_t(k + 1)));
        if (piece < 0)
            break;
        if (pieces.kinds[std::size_t(piece)] & AliasPieces::tail)
            m_tailBeginnings.insert(quint64(piece));
        m_pieceBeginnings.add(piece);
    }
    if (form.size() < pieces.longest) {
        const int piece = pieces.pieces.find(pieceHash(form), units);
        if (piece >= 0)
            m_wholePieces.add(piece);
    }
}

void PartEnds::noteJoined(const std::vector<const PartEnds *> &parts, const std::vector<bool> &blankBefore)
{
    const PartEnds &first = *parts.front();
    const PartEnds &last = *parts.back();
    for (std::size_t w = 0; w < m_startBits.size(); ++w)
        m_startBits[w] |= first.m_startBits[w];
    m_firstChars.unite(first.m_firstChars);
    m_lastChars.unite(last.m_lastChars);
    const AliasPieces &pieces = *m_pieces;
    const auto power = [](std::size_t length) {
        quint64 p = 1;
        for (std::size_t i = 0; i < length; ++i)
            p *= pieceHashBase;
        return p;
    };
    const quint64 blank = quint64(u' ') + 1;
    std::u16string text;
    // `left` then, where `spaced`, a blank, then `right`, as far as the result is a piece of some alias.
    const auto join = [&](const std::vector<int> &left, const std::vector<int> &right, bool spaced,
                          std::vector<int> &out, FlatSet64 &seen) {
        for (const int l : left) {
            const std::u16string_view lt = pieces.pieces.textOf(l);
            for (const int r : right) {
                const std::u16string_view rt = pieces.pieces.textOf(r);
                for (int withBlank = 0; withBlank <= (spaced ? 1 : 0); ++withBlank) {
                    if (qsizetype(lt.size() + std::size_t(withBlank) + rt.size()) >= pieces.longest)
                        continue;
                    quint64 h = pieces.pieces.hashOf(l);
                    if (withBlank)
                        h = h * pieceHashBase + blank;
                    h = h * power(rt.size()) + pieces.pieces.hashOf(r);
                    text.assign(lt);
                    if (withBlank)
                        text += u' ';
                    text += rt;
                    const int piece = pieces.pieces.find(h, text);
                    if (piece >= 0 && seen.insert(quint64(piece)))
                        out.push_back(piece);
                }
            }
        }
    };
    const std::size_t count = parts.size();
    // Endings: the last part's, then over the parts before it while whole forms can be inside a piece.
    std::vector<int> endings = last.m_pieceEndings.list;
    FlatSet64 endingSeen = last.m_pieceEndings.set;
    std::vector<int> whole = last.m_wholePieces.list;
    for (std::size_t i = count - 1; i-- > 0 && !whole.empty();) {
        join(parts[i]->m_pieceEndings.list, whole, blankBefore[i + 1], endings, endingSeen);
        std::vector<int> wider;
        FlatSet64 widerSeen;
        join(parts[i]->m_wholePieces.list, whole, blankBefore[i + 1], wider, widerSeen);
        whole = std::move(wider);
    }
    // Beginnings, the same way from the first part on.
    std::vector<int> beginnings = first.m_pieceBeginnings.list;
    FlatSet64 beginningSeen = first.m_pieceBeginnings.set;
    std::vector<int> leading = first.m_wholePieces.list;
    for (std::size_t i = 1; i < count && !leading.empty(); ++i) {
        join(leading, parts[i]->m_pieceBeginnings.list, blankBefore[i], beginnings, beginningSeen);
        std::vector<int> wider;
        FlatSet64 widerSeen;
        join(leading, parts[i]->m_wholePieces.list, blankBefore[i], wider, widerSeen);
        leading = std::move(wider);
    }
    // Added to what was noted already (the texts across a blank, if any).
    for (const int piece : endings) {
        if (pieces.kinds[std::size_t(piece)] & AliasPieces::head)
            m_headEndings.insert(quint64(piece));
        m_pieceEndings.add(piece);
    }
    for (const int piece : beginnings) {
        if (pieces.kinds[std::size_t(piece)] & AliasPieces::tail)
            m_tailBeginnings.insert(quint64(piece));
        m_pieceBeginnings.add(piece);
    }
    for (const int piece : whole) // every part's whole form, all inside one piece
        m_wholePieces.add(piece);
}

bool PartEnds::aliasMayLieAcross(const PartEnds &next, bool blankBetween) const
{
    const AliasPieces &pieces = *m_pieces;
    for (const AliasPieces::Split &split : blankBetween ? pieces.blankSplits : pieces.splits) {
        const bool before = m_headEndings.contains(quint64(split.head))
                            || std::any_of(split.headEnds.cbegin(), split.headEnds.cend(),
                                           [this](int piece) { return m_wholePieces.set.contains(quint64(piece)); });
        if (!before)
            continue;
        if (next.m_tailBeginnings.contains(quint64(split.tail))
            || std::any_of(split.tailStarts.cbegin(), split.tailStarts.cend(),
                           [&next](int piece) { return next.m_wholePieces.set.contains(quint64(piece)); }))
            return true;
    }
    return false;
}

} // namespace search_variants

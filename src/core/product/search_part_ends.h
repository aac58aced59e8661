// What a keyword part shows its neighbours: whether an alias step or a shorthand pattern could act across the
// end of one part and the start of the next. A step acts on every place of one alias, so two parts are cut
// apart only where no alias can lie across them: split in two at each place, an alias's head must end some
// variant of the first part (or a whole short variant must end that head) and its tail begin some variant of
// the second (or a whole short variant begin that tail). Every piece of an alias has a number (AliasPieces),
// found by its hash and then compared as text, and a part's ends hold those numbers: two pieces with one hash
// are two pieces, so no alias head is dropped. Tested on its own in tests/core/product/search_part_ends_test.cpp.
#pragma once

#include "core/product/search_flat_tables.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace search_variants {

// Two characters next to each other that a shorthand pattern holds as neighbours, or reads as a word
// boundary: where the last character of one part and the first of the next form such a pair, a step could act
// across them. The boundary only counts after a part some variant of which ends in a shorthand (`shorthandEnd`:
// a digit, then "p", "pm" or "promax"): "pro max" before "512g" is no shorthand whatever follows. (Aliases are
// looked at whole: PartEnds::aliasMayLieAcross.)
bool mayActAcross(char16_t left, char16_t right, bool shorthandEnd);

// A digit, blanks or none, then "p", "pm" or "promax" at the end: a shorthand whose word boundary is the end.
bool formEndsInShorthand(const QString &form);

// Every piece of every alias (each text an alias holds inside it or at an end), numbered, with what it is.
struct AliasPieces {
    struct Split {
        int head;                    // the alias up to the place
        int tail;                    // the rest
        std::vector<int> headEnds;   // the head's proper endings
        std::vector<int> tailStarts; // the tail's proper beginnings
    };
    static constexpr std::uint8_t head = 1, tail = 2; // a proper beginning, a proper ending of some alias

    explicit AliasPieces(HashKeys keys);

    HashedTexts pieces;
    std::vector<std::uint8_t> kinds; // by piece: head, tail, both or neither
    std::vector<Split> splits;
    // The aliases with a blank, split at it (head and tail without the blank): where two parts have a blank
    // between them, such an alias lies across it when its head ends the one and its tail begins the other.
    std::vector<Split> blankSplits;
    qsizetype longest = 0;
};

// The pieces with their hashes' keys as `keys` makes them: made once per setting.
const AliasPieces &aliasPieces(HashKeys keys);

// The ends of one part's variants, noted form by form, or put together from the parts of a joined part.
class PartEnds
{
public:
    explicit PartEnds(HashKeys keys = {});

    // Notes the ends of one variant (every form, also those a model keyword cannot use: a step may act across
    // its ends).
    void note(QStringView form);
    // The ends of parts put one after the other, where a blank stands before a part (`blankBefore`): the first
    // characters of the first part, the last of the last, and the pieces of an alias that a variant may end or
    // begin with or be, put together from the parts' own (a piece over several parts is some of the first's end,
    // the whole of those between and some of the last's beginning, with the blank between where there is one).
    // Every list of forms counts, not only those the steps reach together: that can only make a neighbour be
    // read as acting on it.
    void noteJoined(const std::vector<const PartEnds *> &parts, const std::vector<bool> &blankBefore);

    bool mayStartWith(char16_t c) const { return m_startBits[(c >> 6) & 15] & (std::uint64_t(1) << (c & 63)); }
    const CharSet &firstChars() const { return m_firstChars; }
    const CharSet &lastChars() const { return m_lastChars; }
    // Whether some alias could lie across these ends and the start of `next`: read just after it, or
    // (`blankBetween`) an alias with a blank, read with one blank between them.
    bool aliasMayLieAcross(const PartEnds &next, bool blankBetween = false) const;

    // The pieces noted, by number: for tests.
    bool endsWithHead(int piece) const { return m_headEndings.contains(quint64(piece)); }
    bool beginsWithTail(int piece) const { return m_tailBeginnings.contains(quint64(piece)); }
    const AliasPieces &pieces() const { return *m_pieces; }

private:
    // A piece by number, once, in a set and in the list of the order noted.
    struct PieceList {
        FlatSet64 set;
        std::vector<int> list;
        bool add(int piece)
        {
            if (!set.insert(quint64(piece)))
                return false;
            list.push_back(piece);
            return true;
        }
    };

    const AliasPieces *m_pieces;
    std::array<std::uint64_t, 16> m_startBits{};
    CharSet m_firstChars;
    CharSet m_lastChars;
    FlatSet64 m_headEndings;    // endings of variants that begin some alias
    FlatSet64 m_tailBeginnings; // beginnings of variants that end some alias
    // The longest ending and beginning of each variant noted (up to the longest alias): most variants share
    // theirs with another, so the whole run is looked up once.
    HashedTexts m_seenEndings, m_seenBeginnings;
    // The endings, beginnings and whole variants that are a piece of some alias: the ends of joined parts are
    // put together from them.
    PieceList m_pieceEndings, m_pieceBeginnings, m_wholePieces;
};

} // namespace search_variants

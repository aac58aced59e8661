// A keyword part's forms and the alias steps between them (the expansion), and the polynomial hash that tells
// its texts apart. The forms are the text itself, its compact form and its shorthand forms, then up to three
// alias steps (an alias found in a form replaced everywhere by each alias of its group, the result with its
// compact and shorthand forms). Each form keeps the fewest steps it takes. The parts, their tries and the
// matcher are built on it (search_part_variants, search_joined_part); tested on its own in
// tests/core/product/search_expansion_test.cpp.
#pragma once

#include "core/product/search_flat_tables.h"
#include "core/product/search_text.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace search_variants {

// Texts and pieces of texts are told apart by a polynomial hash of their UTF-16 units: the hash of two texts
// one after the other is worked out from theirs, so a text changed in a few places is hashed from its pieces.
// Every table keyed by it compares the texts on a hit.
constexpr quint64 pieceHashBase = 1099511628211ULL;

quint64 pieceHash(QStringView text);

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

// The steps are taken from the newest forms only: a form's steps give the same results whenever they are taken.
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
    std::vector<search_text::AliasSet> aliases; // by form; read through aliasesOf
    std::vector<bool> expanded;                 // by form: steps were taken from it
    FlatMap64<std::uint32_t> stepRows;          // form << 8 | alias: where its row starts in stepTargets
    std::vector<int> stepTargets;

    // The aliases of a form steps were taken from; null for any other.
    const search_text::AliasSet *aliasesOf(int form) const
    {
        return form >= 0 && std::size_t(form) < expanded.size() && expanded[std::size_t(form)]
                   ? &aliases[std::size_t(form)]
                   : nullptr;
    }
    search_text::AliasSet aliasesAt(int form) const
    {
        const search_text::AliasSet *found = aliasesOf(form);
        return found ? *found : search_text::AliasSet();
    }
    // Where the step from alias `from` to `to` leads from `form` (0 when it was not taken).
    int step(int form, std::size_t from, std::size_t to) const
    {
        const std::uint32_t *row = stepRows.find(quint64(form) << 8 | from);
        if (!row)
            return 0;
        const search_text::AliasIndex &index = search_text::aliasIndex();
        return stepTargets[*row + (to - index.groups[index.groupOf[from]].first)];
    }
    // Calls `f(form, from, to, target)` for every step taken.
    template<typename F>
    void forEachStep(F &&f) const
    {
        const search_text::AliasIndex &index = search_text::aliasIndex();
        stepRows.forEach([&](quint64 key, std::uint32_t row) {
            const int form = int(key >> 8);
            const std::size_t from = std::size_t(key & 0xFF);
            const auto &[first, end] = index.groups[index.groupOf[from]];
            for (std::size_t to = first; to < end; ++to)
                f(form, from, to, stepTargets[row + (to - first)]);
        });
    }
};

// `text`'s forms with at most `maxSteps` steps; the forms are told apart by their hashes' keys (`keys`), then
// by their texts.
KeywordForms expandKeywordForms(const QString &text, int maxSteps, HashKeys keys = {});

// `text` with every `from` (left to right, not overlapping) put as `to`.
QString replaced(const QString &text, const QString &from, const QString &to);

} // namespace search_variants

// A keyword part's variants, in compact form, in a trie that a text is walked along from a position. A part is
// either one text expanded on its own (PartVariants) or several parts that share aliases, joined and walked
// one after the other (JoinedPart, search_joined_part.h); KeywordPart is what both show the keyword's cut and
// its matcher (search_keyword_variants.cpp). Tested on its own in tests/core/product/search_part_variants_test.cpp.
#pragma once

#include "core/product/search_expansion.h"
#include "core/product/search_flat_tables.h"
#include "core/product/search_part_ends.h"
#include "core/product/search_text.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

namespace search_variants {

class JoinedPart;
class PartVariants;

class KeywordPart
{
public:
    // What ends at a node of the part's trie: 255 steps when no variant does.
    struct Node {
        std::uint32_t form = 0; // the first form of the part's own expansion that ends here
        std::uint8_t depth = 255;
        bool letters = false;
        bool digits = false;
    };

    const QString &text() const { return m_text; }
    bool complete() const { return m_complete; }
    bool holdsShorthand() const { return m_shorthand; }
    bool endsInShorthand() const { return m_shorthandEnd; }
    const PartEnds &ends() const { return m_ends; }
    const search_text::AliasSet &aliases() const { return m_aliases; }
    bool sharesAliasWith(const KeywordPart &other) const { return (m_aliases & other.m_aliases).any(); }
    // Every variant in compact form, each once (listed up to a few hundred: formCount says how many there are;
    // joined parts list none).
    const QStringList &compactForms() const { return m_compactForms; }
    std::size_t formCount() const { return joined() ? std::size_t(-1) : m_formCount; }
    // Lists of variants one of which every variant of this part holds, when they are all listed: its own, or
    // those of the parts it was joined from (unless a step across a blank made texts of its own).
    std::vector<const QStringList *> listedForms() const;
    std::size_t longestForm() const { return m_longest; }

    const JoinedPart *joined() const;
    const PartVariants *single() const;

    // Calls `found(end, node)` for every variant of the part's own trie that starts at `start`; stops at the
    // first call that returns true.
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

protected:
    KeywordPart(HashKeys keys, bool isJoined) : m_ends(keys), m_keys(keys), m_isJoined(isJoined) {}
    // Adds a compact variant with its steps; true when it is new.
    bool insert(const QString &form, int depth, std::uint32_t formId);
    static bool isAsciiWord(QStringView text);

    QString m_text;
    bool m_complete = true;
    bool m_shorthand = false;
    bool m_shorthandEnd = false;   // some variant ends in a shorthand
    search_text::AliasSet m_aliases; // every alias any variant holds
    PartEnds m_ends;
    Trie<Node> m_trie;
    QStringList m_compactForms;
    std::size_t m_formCount = 0;
    std::size_t m_longest = 0;
    HashKeys m_keys;

private:
    bool m_isJoined;
};

using PartPointer = std::shared_ptr<const KeywordPart>;

// One text's variants, from its own expansion.
class PartVariants : public KeywordPart
{
public:
    PartVariants(const QString &text, bool modelOnly, HashKeys keys);

    // The part of `text`, made from the expansion of `sibling`, another part of the same keyword: both are a
    // whole alias of one group that holds no other alias (wholeAliasGroup). One step takes either to every
    // alias of the group and from there the steps are the same, so their forms are the same, each with the same
    // fewest steps, but for the two texts themselves: its own text is the one taken in none, the sibling's in
    // one. The second costs a copy. Null when the sibling's expansion was cut short or took more steps than
    // this text may.
    static std::shared_ptr<const PartVariants> fromGroupSibling(const PartVariants &sibling, const QString &text);

    // The expansion, kept when its forms are the part's variants as they stand (no blank, no shorthand, all
    // made): such a part can be joined with others and walked from its own steps. Null otherwise.
    const KeywordForms *expansion() const { return m_forms.get(); }
    // The part's own text among the expansion's forms (for a part made from a sibling's: not the first).
    std::uint32_t ownForm() const { return m_ownForm; }

    struct Step {
        int source;
        std::uint8_t from;
        std::uint8_t to;
    };
    // The steps of the expansion that lead to `target` from another form.
    const std::vector<Step> &stepsInto(int target) const;

private:
    // Half a million characters of replacing at most, however long the part: a name's parts take a few
    // thousand steps; a long run of one alias group and shorthands that cannot be cut (a scanned or pasted
    // text of a hundred characters and more) stops there.
    static int maxStepsFor(const QString &text)
    {
        return int(std::min<qsizetype>(60000, 500000 / std::max<qsizetype>(1, text.size())));
    }

    std::shared_ptr<const KeywordForms> m_forms;
    std::uint32_t m_ownForm = 0;
    int m_steps = 0; // the steps its expansion took
    mutable std::vector<std::vector<Step>> m_stepsIntoForm; // by form, worked out at the first question
};

inline const PartVariants *KeywordPart::single() const
{
    return m_isJoined ? nullptr : static_cast<const PartVariants *>(this);
}

} // namespace search_variants

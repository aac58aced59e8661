// Parts no step acts across (no alias or shorthand spans two of them), some of which share aliases, so that one
// step may act on several of them: their variants together, never made. A variant of the whole is each part's
// form after the same steps, one after the other: a step acts on every part that holds its alias and moves it
// to the form that part's own expansion found for that step. Their number is the product of the parts' (for
// "apple iphone" some 20,000), while a text holds only a few of them: a text is walked along the parts' own
// tries one after the other, and only a list of forms found there one after the other is asked about (the
// fewest steps that take every part to its form at once, worked out once per list). A part that shares no
// alias with any other takes its own steps, added to the others'. Tested on its own in
// tests/core/product/search_joined_part_test.cpp.
#pragma once

#include "core/product/search_part_variants.h"

#include <QHash>

#include <array>
#include <string>

namespace search_variants {

// Lists of form numbers, one per part, each with a number (its fewest steps), in the order they were added:
// found by the numbers packed in 64 bits when there are four at most, each below 65,536, else by the numbers.
class FormLists
{
public:
    using List = std::pair<std::u32string, int>;

    explicit FormLists(bool packed = false) : m_packed(packed) {}
    static bool fits(std::size_t parts, std::size_t largestForms) { return parts <= 4 && largestForms < 65536; }

    std::size_t size() const { return m_lists.size(); }
    const int *find(const std::u32string &numbers) const;
    bool contains(const std::u32string &numbers) const { return find(numbers) != nullptr; }
    // Adds the list unless it is there; true when added.
    bool insert(const std::u32string &numbers, int value);
    const std::vector<List> &lists() const { return m_lists; }

private:
    static quint64 pack(const std::u32string &numbers);

    bool m_packed = false;
    FlatMap64<std::uint32_t> m_byPacked;
    QHash<std::u32string, std::uint32_t> m_byNumbers;
    std::vector<List> m_lists;
};

class JoinedPart : public KeywordPart
{
public:
    static constexpr std::size_t maxParts = 12;

    // The parts (joined ones give theirs), each with whether a blank comes before it. Null when a part that
    // shares aliases has no steps of its own (a blank, a shorthand, an expansion cut short), or when there are
    // more than twelve parts.
    //
    // A model keyword's parts may have a blank between them. Its variants are then the parts' forms put together
    // with those blanks, and the same with none, which are one compact text; only an alias with a blank can act
    // across a blank (an alias without one, or a shorthand pattern, acting across the parts put side by side
    // keeps them from being joined), and it is found in the text of the forms with their blanks. Where one may
    // lie across a blank, the lists of forms reached in two steps at most are made to find them (each part's
    // forms then needs steps of its own), such a step is taken on that text, and what follows it by the steps on
    // texts of a single part; those texts go into the joined part's own trie.
    static std::shared_ptr<const JoinedPart> join(const std::vector<PartPointer> &parts,
                                                  const std::vector<bool> &blankBefore, bool modelOnly, HashKeys keys);

    explicit JoinedPart(HashKeys keys) : KeywordPart(keys, true) {}

    const std::vector<std::shared_ptr<const PartVariants>> &parts() const { return m_parts; }

    // Calls `found(end, depth, letters, digits)` for every variant that starts at `start` in `text`.
    template<typename Found>
    bool walk(std::u16string_view text, std::size_t start, Found &&found) const
    {
        const bool hit = walkNodes(text, start, [&](std::size_t end, const Node &n) {
            return found(end, int(n.depth), n.letters, n.digits);
        });
        if (hit)
            return true;
        std::array<std::uint32_t, maxParts> forms{};
        return walkParts(0, text, start, forms, 0, false, false, found);
    }

    // The fewest steps (up to three; 4 when more) that take each part that shares aliases to its form in
    // `forms` at once.
    int fewestSteps(const std::array<std::uint32_t, maxParts> &forms) const;

private:
    // The parts' forms one after the other from `at`: `forms` holds the forms found for the parts before
    // `part`, `apartSteps` the steps the parts that share no alias took.
    template<typename Found>
    bool walkParts(std::size_t part, std::u16string_view text, std::size_t at, std::array<std::uint32_t, maxParts> &forms,
                   int apartSteps, bool letters, bool digits, Found &found) const
    {
        return m_parts[part]->walkNodes(text, at, [&](std::size_t end, const Node &n) {
            // A part that shares aliases takes at least its own steps to its form, with the others or not.
            const int steps = m_sharesAliases[part] ? 0 : int(n.depth);
            if (apartSteps + int(n.depth) > 3)
                return false;
            forms[part] = n.form;
            const bool l = letters || n.letters;
            const bool d = digits || n.digits;
            if (part + 1 < m_parts.size())
                return walkParts(part + 1, text, end, forms, apartSteps + steps, l, d, found);
            const int depth = apartSteps + steps + fewestSteps(forms);
            return depth <= 3 && found(end, depth, l, d);
        });
    }

    int workOutFewestSteps(const std::array<std::uint32_t, maxParts> &forms) const;
    void listTwoStepLists();
    void expandAcrossBlanks(bool modelOnly);
    void noteJoinedEnds();

    std::vector<std::shared_ptr<const PartVariants>> m_parts;
    std::vector<bool> m_blankBefore;
    std::vector<bool> m_sharesAliases; // by part: it shares aliases with another
    FormLists m_listsInTwoSteps;        // the lists of their forms two steps reach, with their steps
    mutable QHash<std::u32string, int> m_fewestStepsByList; // the others asked about
    // The steps of every list asked about, by its numbers packed in 64 bits, when they fit (four parts that
    // share aliases at most, each with fewer than 65,536 forms): a text of a list holds many lists of forms
    // one after the other ("苹果手机ipad" for "appleapple"), each looked up here.
    bool m_packedLists = false;
    mutable FlatMap64<int> m_packedListSteps;
};

} // namespace search_variants

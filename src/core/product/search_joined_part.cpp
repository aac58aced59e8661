// Joined parts (search_joined_part.h): the lists of the parts' forms two steps reach, made when the parts are
// joined (the steps taken on lists of form numbers, each step moving every part that holds its alias to where
// that part's own expansion took the same step); any other list needs three steps when one step more takes one
// of them to it. The texts a step across a blank makes are expanded as texts, into the joined part's own trie.
#include "core/product/search_joined_part.h"

#include <algorithm>
#include <functional>

namespace search_variants {

using namespace search_text;

const int *FormLists::find(const std::u32string &numbers) const
{
    if (m_packed) {
        const std::uint32_t *at = m_byPacked.find(pack(numbers));
        return at ? &m_lists[*at].second : nullptr;
    }
    const auto found = m_byNumbers.constFind(numbers);
    return found == m_byNumbers.constEnd() ? nullptr : &m_lists[*found].second;
}

bool FormLists::insert(const std::u32string &numbers, int value)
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

quint64 FormLists::pack(const std::u32string &numbers)
{
    quint64 key = 0;
    for (const char32_t n : numbers)
        key = key << 16 | n;
    return key;
}

std::shared_ptr<const JoinedPart> JoinedPart::join(const std::vector<PartPointer> &parts,
                                                   const std::vector<bool> &blankBefore, bool modelOnly, HashKeys keys)
{
    std::vector<std::shared_ptr<const PartVariants>> singles;
    std::vector<bool> blanks;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (const JoinedPart *whole = parts[i]->joined()) {
            for (std::size_t j = 0; j < whole->m_parts.size(); ++j) {
                singles.push_back(whole->m_parts[j]);
                blanks.push_back(j == 0 ? blankBefore[i] : whole->m_blankBefore[j]);
            }
        } else {
            singles.push_back(std::static_pointer_cast<const PartVariants>(parts[i]));
            blanks.push_back(blankBefore[i]);
        }
    }
    if (singles.size() > maxParts)
        return nullptr;
    if (!blanks.empty())
        blanks.front() = false;
    std::vector<bool> sharesAliases(singles.size(), false);
    for (std::size_t i = 0; i < singles.size(); ++i) {
        for (std::size_t j = 0; j < singles.size(); ++j) {
            if (i != j && singles[i]->sharesAliasWith(*singles[j]))
                sharesAliases[i] = true;
        }
        if (sharesAliases[i] && !singles[i]->expansion())
            return nullptr;
    }
    // Whether an alias with a blank may lie across some blank between two parts.
    bool acrossBlank = false;
    for (std::size_t i = 1; i < singles.size(); ++i)
        acrossBlank = acrossBlank || (blanks[i] && singles[i - 1]->ends().aliasMayLieAcross(singles[i]->ends(), true));
    if (acrossBlank && std::any_of(singles.cbegin(), singles.cend(), [](const auto &s) { return !s->expansion(); }))
        return nullptr;

    auto joined = std::make_shared<JoinedPart>(keys);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && blankBefore[i])
            joined->m_text += QLatin1Char(' ');
        joined->m_text += parts[i]->text();
    }
    joined->m_parts = std::move(singles);
    joined->m_blankBefore = std::move(blanks);
    joined->m_sharesAliases = std::move(sharesAliases);
    std::size_t sharing = 0;
    bool small = true;
    for (std::size_t i = 0; i < joined->m_parts.size(); ++i) {
        if (joined->m_sharesAliases[i]) {
            ++sharing;
            small = small && joined->m_parts[i]->expansion()->forms.size() < 65536;
        }
    }
    joined->m_packedLists = sharing > 0 && sharing <= 4 && small;
    joined->listTwoStepLists();
    if (acrossBlank)
        joined->expandAcrossBlanks(modelOnly);
    joined->noteJoinedEnds();
    return joined;
}

// Worked out once per list: the packed numbers of a list asked about before are looked up first.
int JoinedPart::fewestSteps(const std::array<std::uint32_t, maxParts> &forms) const
{
    if (!m_packedLists)
        return workOutFewestSteps(forms);
    quint64 packed = 0;
    for (std::size_t part = 0; part < m_parts.size(); ++part) {
        if (m_sharesAliases[part])
            packed = packed << 16 | forms[part];
    }
    if (const int *known = m_packedListSteps.find(packed))
        return *known;
    const int steps = workOutFewestSteps(forms);
    if (m_packedListSteps.size() > 8191)
        m_packedListSteps.clear();
    m_packedListSteps.insert(packed, steps);
    return steps;
}

// The lists of forms two steps reach hold it, or else one step more takes one of them to it. That step is one
// that leads to some part's form in that part's own expansion; each part then stands before it at a form that
// step takes to its form, or at its form itself when the step does not act on it.
int JoinedPart::workOutFewestSteps(const std::array<std::uint32_t, maxParts> &forms) const
{
    std::u32string key;
    for (std::size_t part = 0; part < m_parts.size(); ++part) {
        if (m_sharesAliases[part])
            key += char32_t(forms[part]);
    }
    if (key.empty())
        return 0;
    if (const int *inTwo = m_listsInTwoSteps.find(key))
        return *inTwo;
    const auto found = m_fewestStepsByList.constFind(key);
    if (found != m_fewestStepsByList.constEnd())
        return *found;
    std::vector<const PartVariants *> sharing;
    for (std::size_t part = 0; part < m_parts.size(); ++part) {
        if (m_sharesAliases[part])
            sharing.push_back(m_parts[part].get());
    }
    const std::size_t count = sharing.size();
    int steps = 4;
    std::vector<std::vector<int>> before(count); // by part: the forms from which the step leads to its form
    std::u32string candidate(count, U'\0');
    // Some list of one form before each part's among those two steps reach: the lists of such forms made one
    // after the other, or the lists two steps reach looked through, whichever are fewer.
    const std::function<bool(std::size_t)> anyListed = [&](std::size_t i) {
        if (i == count)
            return m_listsInTwoSteps.contains(candidate);
        for (const int form : before[i]) {
            candidate[i] = char32_t(form);
            if (anyListed(i + 1))
                return true;
        }
        return false;
    };
    const auto anyListInTwoSteps = [&] {
        std::size_t lists = 1;
        for (const std::vector<int> &partForms : before)
            lists = std::min<std::size_t>(lists * partForms.size(), std::size_t(m_listsInTwoSteps.size()) + 1);
        if (lists <= std::size_t(m_listsInTwoSteps.size()))
            return anyListed(0);
        for (const FormLists::List &list : m_listsInTwoSteps.lists()) {
            bool all = true;
            for (std::size_t i = 0; i < count && all; ++i) {
                const std::vector<int> &partForms = before[i];
                all = std::find(partForms.cbegin(), partForms.cend(), int(list.first[i])) != partForms.cend();
            }
            if (all)
                return true;
        }
        return false;
    };
    FlatSet64 tried;
    for (std::size_t i = 0; i < count && steps == 4; ++i) {
        for (const PartVariants::Step &step : sharing[i]->stepsInto(int(key[i]))) {
            const quint64 label = quint64(step.from) << 8 | step.to;
            if (tried.contains(label))
                continue;
            tried.insert(label);
            bool possible = true;
            for (std::size_t j = 0; j < count && possible; ++j) {
                const int target = int(key[j]);
                before[j].clear();
                for (const PartVariants::Step &into : sharing[j]->stepsInto(target)) {
                    if (into.from == step.from && into.to == step.to)
                        before[j].push_back(into.source);
                }
                const AliasSet *aliases = sharing[j]->expansion()->aliasesOf(target);
                if (aliases && !aliases->test(step.from))
                    before[j].push_back(target); // the step leaves this part as it is
                possible = !before[j].empty();
            }
            if (possible && anyListInTwoSteps()) {
                steps = 3;
                break;
            }
        }
    }
    if (m_fewestStepsByList.size() > 4095)
        m_fewestStepsByList.clear();
    m_fewestStepsByList.insert(key, steps);
    return steps;
}

// The parts that share aliases, with the steps taken together, as far as two steps reach.
void JoinedPart::listTwoStepLists()
{
    std::vector<const KeywordForms *> sharing;
    for (std::size_t part = 0; part < m_parts.size(); ++part) {
        if (m_sharesAliases[part])
            sharing.push_back(m_parts[part]->expansion());
    }
    const std::size_t count = sharing.size();
    if (count == 0)
        return;
    const AliasIndex &index = aliasIndex();
    std::size_t largest = 0;
    for (const KeywordForms *forms : sharing)
        largest = std::max(largest, std::size_t(forms->forms.size()));
    m_listsInTwoSteps = FormLists(FormLists::fits(count, largest));
    std::u32string ownTexts;
    for (std::size_t part = 0; part < m_parts.size(); ++part) {
        if (m_sharesAliases[part])
            ownTexts += char32_t(m_parts[part]->ownForm());
    }
    m_listsInTwoSteps.insert(ownTexts, 0);
    for (std::size_t at = 0; at < m_listsInTwoSteps.size(); ++at) {
        const std::u32string numbers = m_listsInTwoSteps.lists()[at].first;
        const int depth = m_listsInTwoSteps.lists()[at].second;
        if (depth >= 2)
            continue;
        AliasSet present;
        for (std::size_t i = 0; i < count; ++i)
            present |= sharing[i]->aliasesAt(int(numbers[i]));
        for (std::size_t from = present._Find_first(); from < maxAliasCount; from = present._Find_next(from)) {
            const auto &[first, end] = index.groups[index.groupOf[from]];
            for (std::size_t to = first; to < end; ++to) {
                std::u32string moved = numbers;
                for (std::size_t i = 0; i < count; ++i) {
                    if (sharing[i]->aliasesAt(int(numbers[i])).test(from))
                        moved[i] = char32_t(sharing[i]->step(int(numbers[i]), from, to));
                }
                m_listsInTwoSteps.insert(moved, depth + 1);
            }
        }
    }
}

// The parts' forms with their blanks where an alias with a blank lies across one: the lists of forms reached in
// two steps at most (the steps across a blank are taken from them), and the texts those steps make, expanded as
// texts, in the joined part's own trie.
void JoinedPart::expandAcrossBlanks(bool modelOnly)
{
    const std::size_t count = m_parts.size();
    const AliasIndex &index = aliasIndex();
    std::size_t largest = 0;
    for (const auto &part : m_parts)
        largest = std::max(largest, std::size_t(part->expansion()->forms.size()));
    FormLists variants(FormLists::fits(count, largest)); // form numbers, fewest steps
    const auto spacedTextOf = [&](const std::u32string &numbers) {
        QString text;
        for (std::size_t part = 0; part < count; ++part) {
            if (m_blankBefore[part])
                text += QLatin1Char(' ');
            text += m_parts[part]->expansion()->forms.at(int(numbers[part])).first;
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
    std::u32string ownTexts;
    for (const auto &part : m_parts)
        ownTexts += char32_t(part->ownForm());
    variants.insert(ownTexts, 0);
    for (std::size_t at = 0; at < variants.size() && m_complete; ++at) {
        const std::u32string numbers = variants.lists()[at].first;
        const int depth = variants.lists()[at].second;
        // The parts' forms hold no blank: an alias with a blank in the spaced text lies across one.
        const QString spacedText = spacedTextOf(numbers);
        const AliasSet across = aliasesIn(spacedText) & withBlank;
        acrossBlanks |= across;
        AliasSet present;
        if (depth < 2) {
            for (std::size_t part = 0; part < count; ++part)
                present |= m_parts[part]->expansion()->aliasesAt(int(numbers[part]));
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
                    addStep(normalize(QString(spacedText).replace(index.aliases[from], index.aliases[to])), depth + 1);
                    continue;
                }
                std::u32string moved = numbers;
                for (std::size_t part = 0; part < count; ++part) {
                    const KeywordForms &forms = *m_parts[part]->expansion();
                    if (forms.aliasesAt(int(numbers[part])).test(from))
                        moved[part] = char32_t(forms.step(int(numbers[part]), from, to));
                }
                variants.insert(moved, depth + 1);
            }
        }
    }
    // The texts, by the steps on a text, in the order of their steps (a text reached again by fewer steps than
    // first is taken again).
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
        m_ends.note(text);
        const QString c = stripSpaces(text);
        if (modelOnly && !isAsciiWord(c))
            continue;
        insert(c, textDepth.value(text), 0);
    }
}

// The ends a joined part shows its neighbours, put together from its parts' own (PartEnds::noteJoined), added
// to what the texts across a blank, if any, noted.
void JoinedPart::noteJoinedEnds()
{
    std::vector<const PartEnds *> ends;
    for (const auto &part : m_parts) {
        ends.push_back(&part->ends());
        m_aliases |= part->aliases();
    }
    m_ends.noteJoined(ends, m_blankBefore);
    m_shorthandEnd = m_shorthandEnd || m_parts.back()->endsInShorthand() || m_formCount > 0; // across a blank: any
    std::size_t longest = 0;
    for (const auto &part : m_parts)
        longest += part->longestForm();
    m_longest = std::max(m_longest, longest);
}

} // namespace search_variants

// One part's variants (search_part_variants.h): the forms of its expansion, each in compact form, in the
// part's trie with the fewest steps that make it, and the ends every form shows its neighbours.
#include "core/product/search_part_variants.h"

#include "core/product/search_joined_part.h"

#include <algorithm>

namespace search_variants {

using namespace search_text;

namespace {

constexpr qsizetype maxListedForms = 1024;

} // namespace

const JoinedPart *KeywordPart::joined() const
{
    return m_isJoined ? static_cast<const JoinedPart *>(this) : nullptr;
}

std::vector<const QStringList *> KeywordPart::listedForms() const
{
    std::vector<const QStringList *> lists;
    const auto listed = [](const KeywordPart &part) {
        return std::size_t(part.m_compactForms.size()) == part.m_formCount;
    };
    if (const JoinedPart *whole = joined()) {
        if (m_formCount == 0) {
            for (const std::shared_ptr<const PartVariants> &part : whole->parts()) {
                if (listed(*part))
                    lists.push_back(&part->m_compactForms);
            }
        }
    } else if (listed(*this)) {
        lists.push_back(&m_compactForms);
    }
    return lists;
}

bool KeywordPart::insert(const QString &form, int depth, std::uint32_t formId)
{
    if (form.isEmpty())
        return false;
    const std::uint32_t node = m_trie.add(unitsOf(form));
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

bool KeywordPart::isAsciiWord(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return isAsciiLetter(ch) || isAsciiDigit(ch); });
}

PartVariants::PartVariants(const QString &text, bool modelOnly, HashKeys keys) : KeywordPart(keys, false)
{
    m_text = text;
    auto expanded = std::make_shared<KeywordForms>(expandKeywordForms(text, maxStepsFor(text), keys));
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
        m_ends.note(form); // every form, also those a model keyword cannot use: a step may act across its ends
        const QString c = stripSpaces(form);
        if (modelOnly && !isAsciiWord(c))
            continue;
        if (insert(c, depth, std::uint32_t(id)) && m_compactForms.size() <= maxListedForms)
            m_compactForms.append(c);
    }
    // A part whose forms are its variants as they stand (no blank, no shorthand, all made) can be one of
    // several that are joined and walked from their own steps (JoinedPart).
    if (m_complete && !spaced && !m_shorthand && !expanded->forms.isEmpty())
        m_forms = std::move(expanded);
}

std::shared_ptr<const PartVariants> PartVariants::fromGroupSibling(const PartVariants &sibling, const QString &text)
{
    if (!sibling.m_complete || sibling.m_steps > maxStepsFor(text))
        return nullptr;
    auto part = std::make_shared<PartVariants>(sibling);
    part->m_text = text;
    part->m_stepsIntoForm.clear(); // worked out again, on demand, from the shared expansion
    if (part->m_forms) {
        const auto &forms = part->m_forms->forms;
        const auto ownText = std::find_if(forms.cbegin(), forms.cend(), [&text](const auto &f) { return f.first == text; });
        if (ownText == forms.cend())
            return nullptr;
        part->m_ownForm = std::uint32_t(ownText - forms.cbegin());
    }
    // Forms without blanks (a whole alias has none, and steps that made one left no m_forms but the same
    // trie): a form's compact text is itself.
    if (const std::uint32_t node = part->m_trie.nodeOf(unitsOf(sibling.m_text)); node != 0 && part->m_trie[node].depth != 255)
        part->m_trie[node].depth = 1;
    if (const std::uint32_t node = part->m_trie.nodeOf(unitsOf(text)); node != 0 && part->m_trie[node].depth != 255)
        part->m_trie[node].depth = 0;
    return part;
}

const std::vector<PartVariants::Step> &PartVariants::stepsInto(int target) const
{
    if (m_stepsIntoForm.empty()) {
        m_stepsIntoForm.resize(std::size_t(m_forms->forms.size()));
        m_forms->forEachStep([this](int source, std::size_t from, std::size_t to, int into) {
            if (into >= 0 && into != source)
                m_stepsIntoForm[std::size_t(into)].push_back(Step{source, std::uint8_t(from), std::uint8_t(to)});
        });
    }
    return m_stepsIntoForm[std::size_t(target)];
}

} // namespace search_variants

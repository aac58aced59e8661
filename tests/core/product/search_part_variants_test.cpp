// One part's trie walked along a text: every variant that starts at a place, with its fewest steps; a part
// made from its group sibling's expansion walks as the part made on its own does.
#include "core/product/search_part_variants.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace search_variants;

namespace {

// (end, steps) of every variant of `part` that starts at 0 in `text`.
std::vector<std::pair<std::size_t, int>> variantsAt(const KeywordPart &part, const QString &text)
{
    std::vector<std::pair<std::size_t, int>> found;
    part.walkNodes(unitsOf(text), 0, [&](std::size_t end, const KeywordPart::Node &n) {
        found.emplace_back(end, int(n.depth));
        return false;
    });
    return found;
}

} // namespace

TEST(SearchPartVariants, APartFindsItsVariantsWithTheirFewestSteps)
{
    using Found = std::vector<std::pair<std::size_t, int>>;
    const struct {
        QString part;
        QString text;
        Found found;
    } cases[] = {
        {u"黑"_s, u"黑色x"_s, {{1, 0}, {2, 1}}},
        {u"黑"_s, u"亮黑x"_s, {{2, 1}}},
        {u"iphone"_s, u"apple15"_s, {{5, 1}}},
        {u"15pm"_s, u"15promax"_s, {{8, 0}}}, // the shorthand's compact form, no step
        {u"15pm"_s, u"15pro"_s, {}},
        {u"128g"_s, u"128gb"_s, {{3, 1}, {4, 0}, {5, 1}}},
        {u"x"_s, u"y"_s, {}},
    };
    for (const int bits : {64, 0}) {
        for (const auto &c : cases) {
            const PartVariants part(c.part, false, HashKeys{bits});
            EXPECT_TRUE(part.complete());
            EXPECT_EQ(variantsAt(part, c.text), c.found) << qPrintable(c.part) << " in " << qPrintable(c.text);
        }
    }
}

TEST(SearchPartVariants, APartMadeFromItsGroupSiblingWalksAsOneMadeOnItsOwn)
{
    const PartVariants apple(u"apple"_s, false, HashKeys{});
    const auto iphone = PartVariants::fromGroupSibling(apple, u"iphone"_s);
    ASSERT_TRUE(iphone);
    const PartVariants own(u"iphone"_s, false, HashKeys{});
    EXPECT_EQ(iphone->text(), u"iphone"_s);
    EXPECT_EQ(iphone->formCount(), own.formCount());
    ASSERT_EQ(own.compactForms().size(), iphone->compactForms().size());
    for (const QString &form : own.compactForms())
        EXPECT_EQ(variantsAt(*iphone, form), variantsAt(own, form)) << qPrintable(form);
    EXPECT_EQ(iphone->expansion()->forms.at(int(iphone->ownForm())).first, u"iphone"_s);
    // A model keyword's part keeps only its variants of letters and digits.
    const PartVariants model(u"15pm"_s, true, HashKeys{});
    for (const QString &form : model.compactForms())
        EXPECT_FALSE(form.contains(u' ')) << qPrintable(form);
}

// Parts that share aliases, joined: a text of the whole keyword's forms one after the other is found with the
// fewest steps the whole keyword's own expansion gives it (one step acts on every part that holds its alias), and
// a text no step list makes is not found. With the hashes' keys whole and with none of them.
#include "core/product/search_joined_part.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace search_variants;

namespace {

// The fewest steps of a variant of `part` that covers all of `text` from 0; -1 when none does.
int stepsOfWhole(const JoinedPart &part, const QString &text)
{
    int fewest = -1;
    part.walk(unitsOf(text), 0, [&](std::size_t end, int depth, bool, bool) {
        if (end == std::size_t(text.size()) && (fewest < 0 || depth < fewest))
            fewest = depth;
        return false;
    });
    return fewest;
}

std::shared_ptr<const JoinedPart> joined(const QStringList &texts, HashKeys keys)
{
    std::vector<PartPointer> parts;
    for (const QString &text : texts)
        parts.push_back(std::make_shared<const PartVariants>(text, false, keys));
    return JoinedPart::join(parts, std::vector<bool>(parts.size(), false), false, keys);
}

} // namespace

TEST(SearchJoinedPart, JoinedPartsFindTheFormsOfTheWholeWithTheirFewestSteps)
{
    const struct {
        QStringList parts;
        QString text;
        int steps; // -1: not found
    } cases[] = {
        {{u"apple"_s, u"apple"_s}, u"appleapple"_s, 0},
        {{u"apple"_s, u"apple"_s}, u"iphoneiphone"_s, 1},
        {{u"apple"_s, u"apple"_s}, u"iphoneapple"_s, -1}, // one step changes both
        {{u"黑"_s, u"x"_s, u"黑"_s}, u"黑色x黑色"_s, 1},
        {{u"黑"_s, u"x"_s, u"黑"_s}, u"白x黑"_s, -1},
        {{u"红"_s, u"粉"_s, u"128"_s, u"红"_s}, u"红色粉色128g红色"_s, 3},
        {{u"红"_s, u"粉"_s, u"128"_s, u"国行"_s}, u"红色粉色128g国版"_s, -1}, // four steps
    };
    for (const int bits : {64, 0}) {
        for (const auto &c : cases) {
            const auto part = joined(c.parts, HashKeys{bits});
            ASSERT_TRUE(part) << qPrintable(c.parts.join(u'|'));
            EXPECT_EQ(stepsOfWhole(*part, c.text), c.steps) << qPrintable(c.text) << " bits " << bits;
        }
    }
}

// Against the expansion of the whole text: every form it makes (all without blanks here) is found with its
// fewest steps, the lists three steps reach included.
TEST(SearchJoinedPart, EveryFormOfTheWholeIsFoundWithItsSteps)
{
    for (const int bits : {64, 0}) {
        const auto part = joined({u"apple"_s, u"512g"_s, u"mac"_s}, HashKeys{bits});
        ASSERT_TRUE(part);
        const KeywordForms whole = expandKeywordForms(u"apple512gmac"_s, 60000);
        ASSERT_TRUE(whole.complete);
        for (const auto &[form, steps] : whole.forms)
            ASSERT_EQ(stepsOfWhole(*part, form), steps) << qPrintable(form) << " bits " << bits;
    }
}

// A part's expansion on its own: the forms a text makes with their fewest steps, the same forms in the same
// order when every form's hash shares one key (each then told apart by its text), and the polynomial hash that
// hashes a text from its pieces.
#include "core/product/search_expansion.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace search_variants;

namespace {

// The fewest steps of `form` among the forms; -1 when it is none of them.
int stepsOf(const KeywordForms &expansion, const QString &form)
{
    for (const auto &[text, steps] : expansion.forms) {
        if (text == form)
            return steps;
    }
    return -1;
}

} // namespace

TEST(SearchExpansion, FormsWithTheirFewestStepsWhateverTheHashKeys)
{
    const struct {
        QString text;
        QString form;
        int steps; // -1: not a form
    } cases[] = {
        {u"黑"_s, u"黑"_s, 0},
        {u"黑"_s, u"黑色"_s, 1},
        {u"黑"_s, u"白"_s, -1},
        {u"15pm"_s, u"15 pro max"_s, 0},     // the shorthand, no step
        {u"15pm"_s, u"15promax"_s, 0},
        {u"iphone"_s, u"苹果"_s, 1},
        {u"午夜色色"_s, u"黑色"_s, 1},          // a step makes a text that holds another alias
        {u"午夜色色"_s, u"玄黑"_s, 2},            // "黑色" first, then "黑色" put as "玄黑"
        {u"黑x黑"_s, u"白x黑"_s, -1},          // one step acts on every place of its alias
        {u"黑x黑"_s, u"黑色x黑色"_s, 1},
        {u"pro max"_s, u"pm"_s, 1},
        {u"128g黑"_s, u"128gb黑色"_s, 2},
        {u"128g黑"_s, u"128白色"_s, -1},
    };
    for (const auto &c : cases) {
        const KeywordForms full = expandKeywordForms(c.text, 60000);
        EXPECT_TRUE(full.complete);
        EXPECT_EQ(stepsOf(full, c.form), c.steps) << qPrintable(c.text) << " -> " << qPrintable(c.form);
        const KeywordForms collided = expandKeywordForms(c.text, 60000, HashKeys{0});
        EXPECT_EQ(collided.forms, full.forms) << qPrintable(c.text);
        EXPECT_EQ(collided.steps, full.steps) << qPrintable(c.text);
    }
}

// Cut short, an expansion keeps what it made: fewer forms, each of them a form of the whole.
TEST(SearchExpansion, AnExpansionCutShortKeepsOnlyFormsOfTheWhole)
{
    const QString text = u"红粉128国行"_s;
    const KeywordForms full = expandKeywordForms(text, 60000);
    const KeywordForms cut = expandKeywordForms(text, 20);
    EXPECT_FALSE(cut.complete);
    EXPECT_LT(cut.forms.size(), full.forms.size());
    for (const auto &[form, steps] : cut.forms)
        EXPECT_EQ(stepsOf(full, form), steps) << qPrintable(form);
}

TEST(SearchExpansion, APieceHashIsWorkedOutFromThePiecesHashes)
{
    HashPowers power;
    for (const auto &[left, right] : {std::pair(u"apple"_s, u"15"_s), std::pair(u""_s, u"x"_s), std::pair(u"苹果"_s, u" pro"_s)}) {
        EXPECT_EQ(pieceHash(left + right), pieceHash(left) * power(right.size()) + pieceHash(right));
    }
    EXPECT_NE(pieceHash(u"ab"_s), pieceHash(u"ba"_s));
    EXPECT_NE(pieceHash(u"a"_s), pieceHash(u"a "_s));
}

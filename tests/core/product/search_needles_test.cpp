// The needle searches against std::u16string_view::find, where the SSE2 blocks of eight meet the text: a needle
// at 0, 7, 8, 15 and 16, past the last whole block, at the very end, in texts shorter than a block, with decoys
// (the first character alone, the first two without the rest) around it; and an empty needle set.
#include "core/product/search_needles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace search_variants;

namespace {

// Texts of `size` units of filler with `needle` at `at` and decoys elsewhere; the std::u16string is on the
// heap (longer than its inline room) so that a read past its end is seen by the address sanitizer.
std::u16string textWith(std::size_t size, std::u16string_view needle, std::size_t at)
{
    std::u16string text(size, u'.');
    for (std::size_t i = 0; i + 1 < size; i += 5) {
        text[i] = needle[0]; // a decoy: the first character alone, or the first two without the rest
        if (i % 2 == 0 && needle.size() > 2)
            text[i + 1] = needle[1];
    }
    if (at + needle.size() <= size)
        std::copy(needle.begin(), needle.end(), text.begin() + std::ptrdiff_t(at));
    return text;
}

} // namespace

TEST(SearchNeedles, FindNeedleAgreesWithThePlainSearchAtTheBlockEdges)
{
    for (const std::u16string_view needle : {std::u16string_view(u"xy"), std::u16string_view(u"xyz"),
                                             std::u16string_view(u"苹果手机")}) {
        for (const std::size_t size : {2, 3, 5, 7, 8, 9, 10, 15, 16, 17, 18, 24, 25, 31, 33, 40}) {
            for (const std::size_t at : {0, 1, 6, 7, 8, 9, 14, 15, 16, 17, 23, 24, 32}) {
                for (const std::size_t end : {at, size - std::min(size, needle.size())}) {
                    const std::u16string text = textWith(size, needle, end);
                    const std::u16string_view view(text);
                    for (const std::size_t from : {std::size_t(0), end, end + 1, std::size_t(8)}) {
                        const std::size_t expected = from > view.size() ? std::u16string_view::npos : view.find(needle, from);
                        ASSERT_EQ(findNeedle(view, needle, from), expected)
                            << "size " << size << ", needle at " << end << ", from " << from << ", needle "
                            << needle.size();
                    }
                }
            }
        }
    }
}

TEST(SearchNeedles, NeedleSetsAnswerAsTheirNeedlesOneByOne)
{
    const QList<QStringList> sets = {
        {},                                          // none: found nowhere
        {u"x"_s},                                    // one character
        {u"xyz"_s},                                  // one needle
        {u"xyz"_s, u"xyw"_s},                        // a beginning they all share
        {u"ab"_s, u"cd"_s, u"xy"_s},                 // few first characters: looked for eight at a time
        {u"ab"_s, u"cd"_s, u"ef"_s, u"gh"_s, u"xy"_s}, // more first characters than a block compares
        {u"q"_s, u"xy"_s},                           // one of one character beside longer ones
    };
    for (const QStringList &needles : sets) {
        const NeedleSet set(needles);
        EXPECT_EQ(set.size(), std::size_t(needles.size()));
        for (const std::size_t size : {0, 1, 2, 7, 8, 9, 15, 16, 17, 33}) {
            for (const std::size_t at : {0, 7, 8, 15, 16, 31}) {
                for (const QString &planted : needles.isEmpty() ? QStringList{u"xy"_s} : needles) {
                    const std::u16string text = textWith(size, planted.toStdU16String(), at);
                    const bool expected = std::any_of(needles.cbegin(), needles.cend(), [&](const QString &n) {
                        return std::u16string_view(text).find(n.toStdU16String()) != std::u16string_view::npos;
                    });
                    ASSERT_EQ(set.foundIn(text), expected)
                        << qPrintable(needles.join(u',')) << " in a text of " << size << " with " << qPrintable(planted)
                        << " at " << at;
                }
            }
        }
    }
}

TEST(SearchNeedles, MinimalNeedlesKeepOnlyThoseThatHoldNoOther)
{
    const struct {
        QStringList needles;
        QStringList minimal;
    } cases[] = {
        {{u"ab"_s, u"abc"_s, u"b"_s}, {u"b"_s}},
        {{u""_s, u"x"_s, u"x"_s}, {u"x"_s}},
        {{u"15pro"_s, u"15p"_s, u"5p"_s, u"pm"_s}, {u"5p"_s, u"pm"_s}},
        {{u"苹果手机"_s, u"iphone"_s, u"苹果"_s}, {u"苹果"_s, u"iphone"_s}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(minimalNeedles(c.needles), c.minimal) << qPrintable(c.needles.join(u','));
}

// Where an alias can lie across two parts: its head must end a variant of the one and its tail begin a variant
// of the next (or a whole short variant stand inside the head or tail), with a blank between only for an alias
// that has one; parts joined show the ends put together from theirs. Asked with the pieces keyed by the whole
// hash and by none of it (every piece then shares one key and is found by its text), with the same answers.
#include "core/product/search_part_ends.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace search_variants;

namespace {

PartEnds endsOf(const QStringList &forms, HashKeys keys)
{
    PartEnds ends(keys);
    for (const QString &form : forms)
        ends.note(form);
    return ends;
}

} // namespace

TEST(SearchPartEnds, AnAliasLiesAcrossWhereItsHeadEndsOnePartAndItsTailBeginsTheNext)
{
    const struct {
        QStringList left;
        QStringList right;
        bool blankBetween;
        bool across;
    } cases[] = {
        {{u"15ip"_s}, {u"hone"_s}, false, true},       // "iphone"
        {{u"xx"_s, u"黑ip"_s}, {u"adx"_s}, false, true}, // "ipad", from one of the forms
        {{u"ip"_s}, {u"x"_s}, false, false},
        {{u"x"_s}, {u"hone"_s}, false, false},
        {{u"i"_s}, {u"phone"_s}, false, true},         // a whole short variant ends the head
        {{u"黑"_s}, {u"色"_s}, false, true},            // "黑色"
        {{u"国行ch"_s}, {u"a1"_s}, true, true},         // "ch a", across the blank
        {{u"国行ch"_s}, {u"a1"_s}, false, false},       // "cha" is no alias
        {{u"ip"_s}, {u"hone"_s}, true, false},         // "ip hone" is none either
        {{u"pro"_s}, {u"max"_s}, true, true},          // "pro max"
    };
    for (const int bits : {64, 0}) {
        for (const auto &c : cases) {
            const PartEnds left = endsOf(c.left, HashKeys{bits});
            const PartEnds right = endsOf(c.right, HashKeys{bits});
            EXPECT_EQ(left.aliasMayLieAcross(right, c.blankBetween), c.across)
                << qPrintable(c.left.join(u',')) << " | " << qPrintable(c.right.join(u',')) << " bits " << bits;
        }
    }
}

// Parts joined: a piece over several of them is the end of the first, the whole of those between and the
// beginning of the last ("i" "p" then "hone": "iphone" lies across the joined part and the next).
TEST(SearchPartEnds, JoinedPartsShowTheEndsPutTogetherFromTheirs)
{
    for (const int bits : {64, 0}) {
        const HashKeys keys{bits};
        const PartEnds i = endsOf({u"i"_s}, keys);
        const PartEnds p = endsOf({u"p"_s}, keys);
        const PartEnds x = endsOf({u"x"_s}, keys);
        const PartEnds hone = endsOf({u"hone"_s}, keys);
        PartEnds ip(keys);
        ip.noteJoined({&i, &p}, {false, false});
        EXPECT_TRUE(ip.aliasMayLieAcross(hone)) << bits;
        PartEnds ix(keys);
        ix.noteJoined({&i, &x}, {false, false});
        EXPECT_FALSE(ix.aliasMayLieAcross(hone)) << bits;
        // "pro" and "ma" with a blank between: the joined part ends in "pro ma", the head of "pro max".
        const PartEnds pro = endsOf({u"pro"_s}, keys);
        const PartEnds ma = endsOf({u"ma"_s}, keys);
        PartEnds spaced(keys);
        spaced.noteJoined({&pro, &ma}, {false, true});
        EXPECT_TRUE(spaced.aliasMayLieAcross(endsOf({u"x1"_s}, keys))) << bits;
        EXPECT_FALSE(spaced.aliasMayLieAcross(endsOf({u"y1"_s}, keys))) << bits;
        EXPECT_EQ(ip.firstChars().begin()[0], u'i');
        EXPECT_EQ(ip.lastChars().begin()[0], u'p');
    }
}

TEST(SearchPartEnds, ShorthandPatternsActAcrossTheirNeighbours)
{
    EXPECT_TRUE(mayActAcross(u'5', u'p', false));  // "15" then "p..."
    EXPECT_FALSE(mayActAcross(u'a', u'p', false));
    EXPECT_TRUE(mayActAcross(u'p', u'1', true));   // the word boundary after "15p"
    EXPECT_FALSE(mayActAcross(u'p', u'1', false)); // no variant ends in a shorthand
    EXPECT_FALSE(mayActAcross(u'm', u'黑', true));  // a boundary stands there anyway
    const struct {
        QString form;
        bool shorthand;
    } ends[] = {{u"15p"_s, true}, {u"15 pm"_s, true}, {u"15promax"_s, true}, {u"pm"_s, false},
                {u"15x"_s, false}, {u""_s, false}, {u"1 p"_s, true}};
    for (const auto &e : ends)
        EXPECT_EQ(formEndsInShorthand(e.form), e.shorthand) << qPrintable(e.form);
}

/*
 * Holds SearchMatcher to fixed answers on how typed keywords match an item's texts and how search
 * text, server keywords and scanned codes are cleaned. Most tests walk a table of inputs with the
 * answers expected for them. Matching is asked in two ways: matchesKeyword takes the raw values,
 * as strings or as a JSON array, while prepareHaystack first turns them into a SearchHaystack that
 * matchesPreparedHaystack can test against one keyword after another. The two ways can differ for
 * the same keyword and item, so neither stands in for the other.
 */
#include "core/product/search_matcher.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace Qt::Literals::StringLiterals;


namespace {

// One item and one keyword. The values belong together, so the words of a keyword may be met by
// different entries: "华为 黑色" finds its brand in "HUAWEI Mate 60" and its colour in "雅黑".
struct MatchCase {
    QString keyword;
    QStringList values;
    bool matches;
};

} // namespace

TEST(SearchMatcher, MatchesKeywordsAgainstItemValues)
{
    // Several rows mark a limit from both sides. "15pm" is found in "iPhone 15 Pro Max" but not in
    // "iPhone 15 Pro", so the shorthand has to be read as a whole; a blank keyword matches even an
    // item without values, while "iphone" does not.
    const MatchCase cases[] = {
        {u"15pm"_s, {u"iPhone 15 Pro Max"_s}, true},
        {u"15promax"_s, {u"iPhone 15 Pro Max"_s}, true},
        {u"15p"_s, {u"15 Pro"_s}, true},
        {u"15pm"_s, {u"iPhone 15 Pro"_s}, false},
        {u"iphone15"_s, {u"iPhone 15"_s}, true},
        {u"国行"_s, {u"CH/A"_s}, true},
        {u"ch/a"_s, {u"国行"_s}, true},
        {u"ＩＰＨＯＮＥ　１５"_s, {u"iPhone 15"_s}, true},
        {u"苹果15"_s, {u"iPhone 15 Pro"_s}, true},
        {u"苹果15"_s, {u"苹果"_s, u"15 Pro"_s}, false}, // brand and model must share one value
        {u"256"_s, {u"256GB"_s}, true},
        {u"256gb"_s, {u"256"_s}, true},
        {u"1t"_s, {u"1TB"_s}, true},
        {u"1t"_s, {u"1024G"_s}, true},
        {u"黑"_s, {u"午夜色"_s}, true},
        {u"黑"_s, {u"雅黑"_s}, true},
        {u"小米"_s, {u"iPhone 13 mini"_s}, true}, // "mi" inside "mini" pulls in the Xiaomi group
        {u"华为 黑色"_s, {u"HUAWEI Mate 60"_s, u"雅黑"_s}, true},
        {u"华为 白色"_s, {u"HUAWEI Mate 60"_s, u"雅黑"_s}, false},
        {u"—"_s, {u"iPhone"_s}, true}, // punctuation only: any item with text
        {u"/"_s, {u"--"_s}, false},     // ... but not one made of punctuation
        {u"  "_s, {}, true},
        {u"iphone"_s, {}, false},
        {u"samsung"_s, {u"三星 Galaxy S24"_s}, true},
        {u"oppo"_s, {u"vivo X100"_s}, false},
    };
    for (const MatchCase &c : cases) {
        // The keyword and the joined values are printed because every row fails at the same source
        // line.
        EXPECT_EQ(SearchMatcher::matchesKeyword(c.keyword, c.values), c.matches)
            << qPrintable(c.keyword) << " / " << qPrintable(c.values.join(u'|'));
    }
}

// An English name typed with blanks is a model keyword, searched as one whole with its shorthand and storage
// steps ("pm" read as "pro max", "256g" as "256gb"); as a brand-plus-model keyword, matchesKeyword asks for its
// model text as typed in one value.
TEST(SearchMatcher, EnglishNamesTypedWithBlanks)
{
    const QString keyword = u"apple iphone 15 pm 256g 512g"_s;
    const QStringList hit = {u"Apple iPhone 15 Pro Max 256GB 512GB"_s};
    // Differs from the hit only in 14 for 15, so agreement on "Pro Max" and both storage sizes
    // must not be enough.
    const QStringList miss = {u"Apple iPhone 14 Pro Max 256GB 512GB"_s};
    EXPECT_TRUE(SearchMatcher::matchesPreparedHaystack(keyword, SearchMatcher::prepareHaystack(hit)));
    EXPECT_FALSE(SearchMatcher::matchesPreparedHaystack(keyword, SearchMatcher::prepareHaystack(miss)));
    EXPECT_FALSE(SearchMatcher::matchesKeyword(keyword, hit));
    EXPECT_TRUE(SearchMatcher::matchesKeyword(keyword, QStringList{u"Apple iPhone 15pm256g512g"_s}));
}

TEST(SearchMatcher, JsonValuesAreCollectedRecursively)
{
    // "Galaxy" lies one level down and 256 two levels down, between a null and a fraction. The
    // numbers have to become text before they can match: "256gb" meets the integer 256, and "12.5"
    // the double.
    const json::array values = {nullptr, json::array{"Galaxy", json::array{256}}, 12.5};
    EXPECT_TRUE(SearchMatcher::matchesKeyword(u"三星"_s, values));
    EXPECT_TRUE(SearchMatcher::matchesKeyword(u"256gb"_s, values));
    EXPECT_TRUE(SearchMatcher::matchesKeyword(u"12.5"_s, values));
    // A null and an empty array add no text, so a keyword with letters finds nothing.
    EXPECT_FALSE(SearchMatcher::matchesKeyword(u"x"_s, json::array{nullptr, json::array{}}));
}

TEST(SearchMatcher, PreparedHaystacksMatchAsTheirValuesDo)
{
    const SearchHaystack item = SearchMatcher::prepareHaystack(QStringList{u"iPhone 15 Pro Max 远峰蓝"_s, u"256GB"_s});
    // The 21 characters are 17 for "iphone 15 pro max", one blank and three for "远峰蓝". What
    // follows them, such as the second value, is left out of the comparison.
    EXPECT_EQ(item.normalizedText().left(21), u"iphone 15 pro max 远峰蓝"_s);
    EXPECT_FALSE(item.compactText().contains(u' '));
    for (const QString &keyword : {u"15pm"_s, u"苹果 蓝色"_s, u"256g"_s, u"PRO-MAX"_s, u""_s})
        EXPECT_TRUE(SearchMatcher::matchesPreparedHaystack(keyword, item)) << qPrintable(keyword);
    // "15p 黑" fails on its second word: the item's only colour is a blue, and each word of the
    // keyword has to be found.
    for (const QString &keyword : {u"15p 黑"_s, u"512"_s, u"华为"_s})
        EXPECT_FALSE(SearchMatcher::matchesPreparedHaystack(keyword, item)) << qPrintable(keyword);

    // The same keyword over and over (every item of a list) keeps giving the same answers.
    const SearchHaystack other = SearchMatcher::prepareHaystack(QStringList{u"Mate 60"_s});
    // The order hit, miss, hit matters: an answer carried over from the item asked before would
    // show at the second or third call.
    EXPECT_TRUE(SearchMatcher::matchesPreparedHaystack(u"蓝"_s, item));
    EXPECT_FALSE(SearchMatcher::matchesPreparedHaystack(u"蓝"_s, other));
    EXPECT_TRUE(SearchMatcher::matchesPreparedHaystack(u"蓝"_s, item));

    // A value of one blank leaves no text, so this haystack counts as empty. It still matches a
    // blank keyword, but not "/", which needs an item with some text.
    const SearchHaystack empty = SearchMatcher::prepareHaystack(QStringList{u" "_s});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(SearchMatcher::matchesPreparedHaystack(u" "_s, empty));
    EXPECT_FALSE(SearchMatcher::matchesPreparedHaystack(u"/"_s, empty));
    EXPECT_FALSE(SearchMatcher::matchesPreparedHaystack(u"a"_s, SearchHaystack()));
}

TEST(SearchMatcher, OneTextHaystacksComeFromTheCache)
{
    // The two inputs differ only in their outer blanks and must give the same compact text.
    const SearchHaystack first = SearchMatcher::prepareHaystack(QStringList{u"  Redmi K70 "_s});
    const SearchHaystack second = SearchMatcher::prepareHaystack(QStringList{u"Redmi K70"_s});
    EXPECT_EQ(first.compactText(), second.compactText());
    EXPECT_TRUE(second.compactText().startsWith(u"redmik70"_s));
    // The cache is emptied wholesale at its limit and keeps answering correctly afterwards.
    for (int i = 0; i < 5000; ++i)
        SearchMatcher::prepareHaystack(QStringList{QString::number(i)});
    // The haystack named second was taken before the loop and is read after it, so its text has to
    // outlive the emptying of the cache.
    EXPECT_EQ(SearchMatcher::prepareHaystack(QStringList{u"Redmi K70"_s}).compactText(), second.compactText());
}

TEST(SearchMatcher, NormalisesText)
{
    // Full-width letters fold to plain lower case, and a run of signs and blanks becomes one
    // blank: "）【" between "国行" and "新" leaves a single one. Blanks at either end go.
    EXPECT_EQ(SearchMatcher::normalizeSearchText(u"  ＩＰＨＯＮＥ　15 Pro-Max（国行）【新】  "_s), u"iphone 15 pro max 国行 新"_s);
    EXPECT_EQ(SearchMatcher::normalizeSearchText(u"a\u00a0\u2003b\tc"_s), u"a b c"_s);
    // The compact form drops signs and blanks altogether, so "15" and "256" run together.
    EXPECT_EQ(SearchMatcher::compactSearchText(u"15+ / 256"_s), u"15256"_s);
    EXPECT_EQ(SearchMatcher::normalizeSearchText(u"---"_s), QString());
}

TEST(SearchMatcher, BuildsTheServerSearchKeyword)
{
    // A brand word on its own gives an empty keyword, yet "苹果 15" keeps its brand. A blank goes
    // between Latin letters and the digits after them, "mate60" to "mate 60", whereas "苹果15" stays
    // as typed.
    const std::pair<QString, QString> cases[] = {
        {u"iphone15"_s, u"iphone 15"_s},
        {u"苹果"_s, u""_s},
        {u"Apple"_s, u""_s},
        {u"huawei"_s, u""_s},
        {u"xiaomi"_s, u"xiao"_s},
        {u"ABC1/D2E3"_s, u""_s},
        {u"AB/12CD"_s, u""_s},
        {u"A/123"_s, u"a 123"_s},
        {u"黑色苹果 256"_s, u"黑色 256"_s},
        {u"二手苹果"_s, u"二手"_s},
        {u"苹果 15"_s, u"苹果 15"_s},
        {u"华为mate60"_s, u"华为mate 60"_s},
        {u"苹果15"_s, u"苹果15"_s},
        {u"Apple Watch"_s, u"apple watch"_s},
        {u"mate60"_s, u"mate 60"_s},
        {u"mate 60"_s, u"mate 60"_s},
        {u"红色 256"_s, u"红色 256"_s},
        {u"abc"_s, u"abc"_s},
        {u" -- "_s, u""_s},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(SearchMatcher::buildServerSearchKeyword(input), expected) << qPrintable(input);
    EXPECT_EQ(SearchMatcher::buildInventoryServerSearchKeyword(u"ＩＰＨＯＮＥ　15 Pro-Max"_s), u"iphone 15 pro max"_s);
}

TEST(SearchMatcher, NormalisesScannedCodes)
{
    // The innermost link is percent-encoded twice, once with each link around it, so every level
    // has to be decoded before the next "url" value can be read.
    const QString nested2 = u"https://a.example/s?url="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(
            u"https://b.example/t?url="_s
            + QString::fromLatin1(QUrl::toPercentEncoding(u"https://c.example/p?code=ABC123"_s))));
    const QString nested3 = u"https://z.example/?link="_s + QString::fromLatin1(QUrl::toPercentEncoding(nested2));

    // Each raw scan goes through both cleanups, which differ in case and in joining.
    // "ABC123\nDEF4567\r\nX" becomes the single run "abc123def4567x" in the compact form, while
    // the QR form keeps one piece, "DEF4567", the longest of the three. A link that yields no code
    // comes back from both with its case and signs untouched, apart from outer blanks.
    struct {
        QString raw;
        QString compact;
        QString qr;
    } const cases[] = {
        {u"  \ufeff  "_s, u""_s, u""_s},
        {u"]C1ABC-12345"_s, u"abc12345"_s, u"ABC-12345"_s},
        {u"IMEI:356938035643809"_s, u"356938035643809"_s, u"IMEI:356938035643809"_s}, // QR: labels stay outside links
        {u"IMEI 1: 356938035643809"_s, u"356938035643809"_s, u"IMEI 1: 356938035643809"_s},
        {u"https://shop.example/p?code=ABC123"_s, u"abc123"_s, u"ABC123"_s},
        {u"https://shop.example/p?code=AB1&id=77"_s, u"77"_s, u"77"_s},
        {u"https://mp.example/p?scene=id%3D88"_s, u"88"_s, u"88"_s},
        {u"https://shop.example/#/pages/p?sn=XYZ789"_s, u"xyz789"_s, u"XYZ789"_s},
        {u" https://shop.example/about?x=1 "_s, u"https://shop.example/about?x=1"_s,
         u"https://shop.example/about?x=1"_s},
        {u"ABC123\nDEF4567\r\nX"_s, u"abc123def4567x"_s, u"DEF4567"_s},
        {u"]Q3"_s, u""_s, u""_s},
        {u"AB\u001dCD-12\tEF"_s, u"abcd12ef"_s, u"CD-12"_s},
        {u"https://mp.example/p?scene=%ZZfoo"_s, u"https://mp.example/p?scene=%ZZfoo"_s,
         u"https://mp.example/p?scene=%ZZfoo"_s}, // undecodable scene: no code, no failure
        {nested2, u"abc123"_s, u"ABC123"_s},
        {nested3, nested3, nested3}, // one level too deep: the link itself
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SearchMatcher::normalizeScannedResult(c.raw), c.compact) << qPrintable(c.raw);
        EXPECT_EQ(SearchMatcher::normalizeQrScannedResult(c.raw), c.qr) << qPrintable(c.raw);
    }
}

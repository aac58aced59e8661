// The keyword matcher against the plain expansion it stands for: every variant of the keyword made (up to three
// alias passes over the whole keyword), then searched for in the item's texts. That expansion is kept here as
// the reference, as first written, and the matcher must give its answers on the search tables and on random
// titles typed with and without blanks: with its tables keyed by the whole hash of a text, and keyed by a few of
// its bits, where texts collide all the time and every table must tell them apart by their texts.
#include "core/product/search_matcher.h"
#include "core/product/search_text.h"
#include "core/utils/ecma_regex.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

const QList<QStringList> &referenceAliasTable()
{
    static const QList<QStringList> table = {
        {u"苹果"_s, u"apple"_s, u"iphone"_s, u"苹果手机"_s, u"ipad"_s, u"苹果平板"_s, u"macbook"_s, u"mac"_s,
         u"苹果电脑"_s, u"airpods"_s, u"苹果耳机"_s, u"applewatch"_s, u"iwatch"_s, u"苹果手表"_s},
        {u"华为"_s, u"huawei"_s}, {u"荣耀"_s, u"honor"_s}, {u"小米"_s, u"xiaomi"_s, u"mi"_s}, {u"红米"_s, u"redmi"_s},
        {u"oppo"_s}, {u"vivo"_s, u"iqoo"_s}, {u"一加"_s, u"oneplus"_s}, {u"真我"_s, u"realme"_s},
        {u"三星"_s, u"samsung"_s, u"galaxy"_s}, {u"魅族"_s, u"meizu"_s}, {u"摩托罗拉"_s, u"motorola"_s, u"moto"_s},
        {u"诺基亚"_s, u"nokia"_s}, {u"谷歌"_s, u"google"_s}, {u"索尼"_s, u"sony"_s},
        {u"pro max"_s, u"promax"_s, u"pm"_s}, {u"plus"_s, u"+"_s}, {u"mini"_s, u"迷你"_s},
        {u"ultra"_s, u"至尊"_s, u"至臻"_s}, {u"黑"_s, u"黑色"_s, u"雅黑"_s, u"午夜色"_s, u"玄黑"_s, u"亮黑"_s},
        {u"白"_s, u"白色"_s, u"银白"_s, u"星光色"_s}, {u"金"_s, u"金色"_s, u"香槟金"_s},
        {u"蓝"_s, u"蓝色"_s, u"远峰蓝"_s, u"海蓝"_s}, {u"紫"_s, u"紫色"_s, u"暗紫"_s}, {u"红"_s, u"红色"_s},
        {u"绿"_s, u"绿色"_s, u"苍岭绿"_s}, {u"粉"_s, u"粉色"_s}, {u"灰"_s, u"灰色"_s, u"钛灰"_s, u"深空灰"_s},
        {u"128"_s, u"128g"_s, u"128gb"_s}, {u"256"_s, u"256g"_s, u"256gb"_s}, {u"512"_s, u"512g"_s, u"512gb"_s},
        {u"1t"_s, u"1tb"_s, u"1024g"_s, u"1024gb"_s}, {u"国行"_s, u"国版"_s, u"大陆版"_s, u"ch/a"_s},
        {u"美版"_s, u"ll/a"_s}, {u"日版"_s, u"j/a"_s}, {u"港版"_s, u"zp/a"_s}, {u"全新"_s, u"新机"_s, u"未激活"_s},
        {u"二手"_s, u"旧机"_s, u"已激活"_s}, {u"无锁"_s, u"无网络锁"_s}, {u"有锁"_s, u"网络锁"_s},
    };
    return table;
}

// ---- the reference: the keyword's variants made one by one --------------------------------------------------

QString norm(const QString &text)
{
    return SearchMatcher::normalizeSearchText(text);
}

QString compactOf(const QString &text)
{
    return SearchMatcher::compactSearchText(text);
}

const QList<QStringList> &referenceGroups()
{
    static const QList<QStringList> groups = [] {
        QList<QStringList> out;
        for (const QStringList &aliases : referenceAliasTable()) {
            QStringList group;
            for (const QString &alias : aliases) {
                const QString n = norm(alias);
                if (!n.isEmpty() && !group.contains(n))
                    group.append(n);
            }
            std::stable_sort(group.begin(), group.end(),
                             [](const QString &a, const QString &b) { return a.size() > b.size(); });
            if (!group.isEmpty())
                out.append(group);
        }
        return out;
    }();
    return groups;
}

class Ordered
{
public:
    bool add(const QString &text)
    {
        if (m_seen.contains(text))
            return false;
        m_seen.insert(text);
        m_items.append(text);
        return true;
    }
    const QStringList &items() const { return m_items; }

private:
    QStringList m_items;
    QSet<QString> m_seen;
};

QStringList referenceShorthand(const QString &text)
{
    static const QRegularExpression proMax = ecmaRegex(QStringLiteral(R"((\d{1,2})\s*(?:pm|promax)\b)"));
    static const QRegularExpression pro = ecmaRegex(QStringLiteral(R"((\d{1,2})\s*p\b)"));
    const QString n = norm(text);
    if (n.isEmpty())
        return {};
    const QString c = compactOf(n);
    Ordered set;
    set.add(n);
    set.add(c);
    for (const QString &start : {n, c}) {
        QString a = start;
        a.replace(proMax, QStringLiteral("\\1 pro max"));
        QString b = start;
        b.replace(pro, QStringLiteral("\\1 pro"));
        set.add(a);
        set.add(compactOf(a));
        set.add(b);
        set.add(compactOf(b));
    }
    QStringList forms;
    for (const QString &s : set.items()) {
        const QString t = norm(s);
        if (!t.isEmpty() && t != n)
            forms.append(t);
        const QString u = compactOf(t);
        if (!u.isEmpty() && u != c)
            forms.append(u);
    }
    return forms;
}

QStringList referenceVariants(const QString &keyword)
{
    static QHash<QString, QStringList> cache;
    const auto found = cache.constFind(keyword);
    if (found != cache.constEnd())
        return *found;
    QStringList result;
    const QString n = norm(keyword);
    if (!n.isEmpty()) {
        Ordered set;
        set.add(n);
        set.add(compactOf(n));
        for (const QString &form : referenceShorthand(n))
            set.add(form);
        for (int pass = 0; pass < 3; ++pass) {
            const QStringList snapshot = set.items();
            bool added = false;
            for (const QString &r : snapshot) {
                for (const QStringList &group : referenceGroups()) {
                    for (const QString &a : group) {
                        if (!r.contains(a))
                            continue;
                        for (const QString &b : group) {
                            const QString ns = norm(QString(r).replace(a, b));
                            if (!ns.isEmpty())
                                added |= set.add(ns);
                            const QString cs = compactOf(ns);
                            if (!cs.isEmpty())
                                added |= set.add(cs);
                            for (const QString &form : referenceShorthand(ns))
                                added |= set.add(form);
                        }
                    }
                }
            }
            if (!added)
                break;
        }
        result = set.items();
    }
    cache.insert(keyword, result);
    return result;
}

bool looksLikeModel(const QString &c)
{
    bool letter = false;
    bool digit = false;
    for (const QChar ch : c) {
        if (ch >= u'a' && ch <= u'z')
            letter = true;
        else if (ch >= u'0' && ch <= u'9')
            digit = true;
        else
            return false;
    }
    return letter && digit;
}

// The variants' normalised and compact forms, as the matching step reads them (worked out once per keyword).
const QList<std::pair<QString, QString>> &referenceVariantForms(const QString &keyword)
{
    static QHash<QString, QList<std::pair<QString, QString>>> cache;
    auto found = cache.find(keyword);
    if (found == cache.end()) {
        QList<std::pair<QString, QString>> forms;
        for (const QString &v : referenceVariants(keyword))
            forms.append({norm(v), compactOf(v)});
        found = cache.insert(keyword, forms);
    }
    return *found;
}

bool referenceMatches(const QString &keyword, const SearchHaystack &haystack)
{
    if (ecmaTrim(keyword).isEmpty())
        return true;
    if (haystack.isEmpty())
        return false;
    const QString n = norm(keyword);
    const QStringList tokens = n.split(u' ', Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return true;
    const QString &N = haystack.normalizedText();
    const QString &C = haystack.compactText();
    const QString c = compactOf(n);
    if (N.contains(n) || (c != n && C.contains(c)))
        return true;
    if (!looksLikeModel(c)) {
        return std::all_of(tokens.cbegin(), tokens.cend(), [&](const QString &token) {
            if (N.contains(norm(token)) || C.contains(compactOf(token)))
                return true;
            const auto &variants = referenceVariantForms(token);
            return std::any_of(variants.cbegin(), variants.cend(), [&](const auto &v) {
                return (!v.first.isEmpty() && N.contains(v.first)) || (!v.second.isEmpty() && C.contains(v.second));
            });
        });
    }
    const auto &variants = referenceVariantForms(keyword);
    return std::any_of(variants.cbegin(), variants.cend(), [&](const auto &v) {
        return !v.second.isEmpty() && looksLikeModel(v.second) && C.contains(v.second);
    });
}

// How many alias places a keyword's tokens hold at most: the reference's work grows with the cube of it.
int aliasPlaces(const QString &keyword)
{
    int most = 0;
    for (const QString &token : norm(keyword).split(u' ', Qt::SkipEmptyParts)) {
        int places = 0;
        for (const QStringList &group : referenceGroups()) {
            for (const QString &alias : group)
                places += int(token.count(alias));
        }
        most = std::max(most, places);
    }
    return most;
}

// The hash widths the matcher's tables are tried with: all 64 bits, and few enough that most texts share a key.
constexpr int hashWidths[] = {64, 8};

// Each width on matchers of its own, made empty (as at start-up).
void expectSameAnswers(const QStringList &keywords, const QList<QStringList> &items)
{
    for (const int bits : hashWidths) {
        KeywordMatcher matcher(KeywordMatcher::Options{bits});
        for (const QStringList &values : items) {
            const SearchHaystack haystack = SearchMatcher::prepareHaystack(values);
            for (const QString &keyword : keywords) {
                ASSERT_EQ(matcher.matchesPreparedHaystack(keyword, haystack), referenceMatches(keyword, haystack))
                    << qPrintable(keyword) << " / " << qPrintable(values.join(u'|')) << " / hash bits " << bits;
            }
        }
    }
}

// Titles made of the given words, with and without blanks between them; keywords cut from them as a shop owner
// types or pastes (a typed beginning, a piece from the middle), each checked against every item. Returns how
// many keywords were compact model keywords, so that a caller can see that the mode it aims at was tried.
int compareOnRandomTitles(const QStringList &words, unsigned seed, int keywordCount, int longestKeyword,
                          int maxAliasPlaces)
{
    std::mt19937 random(seed);
    const auto pick = [&](int size) { return int(std::uniform_int_distribution<int>(0, size - 1)(random)); };

    QList<QStringList> items;
    QStringList titles;
    for (int i = 0; i < 60; ++i) {
        QString title;
        const int count = 2 + pick(5);
        for (int w = 0; w < count; ++w) {
            if (w > 0 && pick(2) == 0)
                title += u' ';
            title += words.at(pick(int(words.size())));
        }
        titles.append(title);
        items.append(pick(4) == 0 ? QStringList{title, words.at(pick(int(words.size())))} : QStringList{title});
    }

    QStringList keywords;
    QSet<QString> seen;
    while (keywords.size() < keywordCount) {
        const QString title = titles.at(pick(int(titles.size())));
        const QString source = pick(2) == 0 ? title : compactOf(title);
        const int from = pick(3) == 0 ? pick(int(source.size())) : 0; // mostly a typed beginning
        const QString keyword = source.mid(from, 1 + pick(longestKeyword));
        // The reference makes every variant: kept to keywords it expands in a moment under the sanitizers.
        if (aliasPlaces(keyword) > maxAliasPlaces || seen.contains(keyword))
            continue;
        seen.insert(keyword);
        keywords.append(keyword);
    }
    expectSameAnswers(keywords, items);
    return int(std::count_if(keywords.cbegin(), keywords.cend(),
                             [](const QString &keyword) { return looksLikeModel(compactOf(keyword)); }));
}

// Every alias of the table, numbers and the words and letters that sit next to them in titles.
QStringList titleWords()
{
    QStringList words;
    for (const QStringList &group : referenceAliasTable())
        words += group;
    words += {u"15"_s, u"14"_s, u"1"_s, u"2"_s, u"13"_s, u"pro"_s, u"max"_s, u"note"_s, u"k70"_s, u"x"_s,
              u"p"_s, u"m"_s, u"i"_s, u"mate"_s, u"手机"_s, u"色"_s, u"机"_s, u"新"_s, u"版"_s, u"米"_s, u"gb"_s,
              u"g"_s, u"/"_s, u"a"_s, u"s"_s};
    return words;
}

} // namespace

TEST(SearchKeywordVariants, AnswerAsTheFullExpansionOnTheSearchTables)
{
    const QStringList keywords = {
        u"15pm"_s, u"15promax"_s, u"15p"_s, u"iphone15"_s, u"国行"_s, u"ch/a"_s, u"ＩＰＨＯＮＥ　１５"_s, u"苹果15"_s,
        u"256"_s, u"256gb"_s, u"1t"_s, u"黑"_s, u"小米"_s, u"华为 黑色"_s, u"华为 白色"_s, u"—"_s, u"samsung"_s,
        u"oppo"_s, u"苹果 蓝色"_s, u"256g"_s, u"PRO-MAX"_s, u"15p 黑"_s, u"512"_s, u"华为"_s, u"redmi"_s,
        u"红色米"_s, u"15 pm"_s, u"iphone 15 pm"_s, u"mini"_s, u"xiaomi14"_s, u"黑色国行"_s, u"pmiphone"_s,
        u"15pmi"_s, u"国行ch/a"_s, u"128g黑128"_s, u"苹果iphone"_s,
        u"午夜色色1"_s, // a step turns "午夜色" into "黑", which makes "黑色" with the next character
        u"黑x黑"_s,     // one step acts on both places of "黑"
        u"红粉128国行"_s, // four places: three of them can change, not all four
        // Where the shorthand and the aliases with a blank meet the cut: a digit before "p", a blank between,
        // a word character after "pm", two shorthand places, an alias spread over a blank.
        u"1 5pm"_s, u"15 p"_s, u"p m"_s, u"iphone 15 p"_s, u"15 pro max"_s, u"5pm5pm"_s, u"15pmmini"_s,
        u"mi15pm"_s, u"xiaomi15p"_s, u"pmpm"_s, u"promaxpm"_s, u"15pm黑"_s, u"国行ch a"_s, u"ch a国行"_s,
        u"黑色黑"_s, u"午夜色黑色"_s, u"1t1tb"_s, u"128128g"_s, u"256gb256"_s, u"iphone15pm256g"_s,
        // Model keywords of two parts whose only letters are a storage size's: the variant without them
        // ("25612") holds no letter, so it is no model keyword and finds nothing.
        u"256g12"_s, u"12256g"_s,
        // Model keywords with blanks: an alias with a blank may lie across one after steps ("ch a" in "iwatch
        // apple", two parts of one alias group), or a blank stands between shorthand and storage.
        u"iwatch apple 15"_s, u"iwatch a15"_s, u"apple iphone 15"_s, u"iphone 15 pm 256g"_s, u"ch a15"_s,
        u"zp a1"_s, u"15 pm 1t"_s,
        // Parts that share aliases, matched together: one step moves every part that holds its alias (the two
        // "apple" stay alike), three steps take some lists of forms the parts reach in two one step further, and
        // a part between that shares none takes its own steps.
        u"appleapple"_s, u"apple mac15"_s, u"mac apple 1"_s, u"apple 64g 512gapple"_s, u"512g 1 512g"_s,
        u"pro max 512g 512g"_s, u"苹果iphonemac"_s, u"apple 512g mac15"_s,
        u"15poppo"_s, // "p" before a letter is no shorthand: "15p" is one part with "oppo"
    };
    const QList<QStringList> items = {
        {u"iPhone 15 Pro Max"_s}, {u"iPhone 15 Pro"_s}, {u"15 Pro"_s}, {u"iPhone 15"_s}, {u"CH/A"_s}, {u"国行"_s},
        {u"苹果"_s, u"15 Pro"_s}, {u"256GB"_s}, {u"1TB"_s}, {u"1024G"_s}, {u"午夜色"_s}, {u"雅黑"_s},
        {u"iPhone 13 mini"_s}, {u"HUAWEI Mate 60"_s, u"雅黑"_s}, {u"iPhone"_s}, {u"三星 Galaxy S24"_s},
        {u"vivo X100"_s}, {u"iPhone 15 Pro Max 远峰蓝"_s, u"256GB"_s}, {u"Mate 60"_s}, {u"红米 Note 13"_s},
        {u"红色米"_s}, {u"小米 14 Pro"_s}, {u"pm xiaomi phone"_s}, {u"黑色 国版 128GB"_s}, {u"苹果 apple"_s},
        {u"亮黑1"_s}, {u"雅黑x亮黑"_s}, {u"红色 粉色 128g 国版"_s}, {u"红色 粉色 128g 国行"_s},
        {u"小米 15 Pro Max"_s}, {u"5 pro max 5 pro max"_s}, {u"iPhone 15 Pro Max mini"_s}, {u"黑色 雅黑"_s},
        {u"1TB 1024GB"_s}, {u"128G 128GB"_s}, {u"ch a 国版"_s}, {u"iPhone15 pro max 256GB"_s}, {u"25612"_s},
        {u"12256"_s}, {u"iwatch iwatch 15"_s}, {u"iwat国行pple15"_s}, {u"ipad ipad 15"_s}, {u"iPhone 15 Pro Max 256G"_s},
        {u"国行15"_s}, {u"ch/a 1"_s}, {u"15 pro max 1tb"_s}, {u"15promax1024gb"_s},
        {u"appleiphone"_s}, {u"iphoneiphone"_s}, {u"iphonewatchiphonewatch"_s}, {u"ipad mac15"_s},
        {u"macbook iphone15"_s}, {u"mac ipad 1"_s}, {u"iphone mac 1"_s}, {u"apple 64g 512apple"_s},
        {u"iphone 64g 512gbiphone"_s}, {u"apple 64g 512gbiphone"_s}, {u"512 1 512gb"_s}, {u"512gb1512gb"_s},
        {u"pm 512 512"_s}, {u"promax512gb512g"_s}, {u"iphone苹果mac"_s}, {u"apple苹果macbook"_s},
        {u"macbook苹果手机iphone"_s}, {u"mac apple15"_s}, {u"mac 512g apple15"_s}, {u"mac 512gb apple15"_s},
        {u"15 pro oppo"_s},
    };
    expectSameAnswers(keywords, items);
}

TEST(SearchKeywordVariants, AnswerAsTheFullExpansionOnRandomTitles)
{
    compareOnRandomTitles(titleWords(), 20261229, 240, 12, 3);
}

// Model names in Latin letters and digits only, where digits meet letters, the shorthand and the storage sizes:
// most keywords cut from them are compact model keywords, searched as one whole.
TEST(SearchKeywordVariants, AnswerAsTheFullExpansionOnRandomModelNames)
{
    const QStringList words = {u"iphone"_s, u"apple"_s, u"15"_s, u"14"_s, u"1"_s, u"5"_s, u"p"_s, u"pm"_s,
                               u"promax"_s, u"pro max"_s, u"pro"_s, u"max"_s, u"mini"_s, u"mi"_s, u"xiaomi"_s,
                               u"redmi"_s, u"1t"_s, u"1tb"_s, u"128"_s, u"128g"_s, u"256gb"_s, u"512"_s, u"1024g"_s,
                               u"k70"_s, u"x"_s, u"s"_s, u"m"_s, u"plus"_s, u"ultra"_s, u"g"_s, u"gb"_s, u"ch/a"_s,
                               u"ll/a"_s, u"moto"_s, u"galaxy"_s, u"s24"_s};
    const int models = compareOnRandomTitles(words, 7, 200, 12, 3);
    EXPECT_GE(models, 60);
}

// A 40-character title typed without blanks against an item whose text is 1 MB: the title less its last
// character over and over (each one a near miss that walks every part), then the title with three of its words
// changed for aliases (a hit) or four (a miss: three steps at most).
TEST(SearchKeywordVariants, LongKeywordAgainstAMegabyteOfNearMisses)
{
    const QString keyword = u"苹果iphone15promax256gb黑色国行全新无锁二手美版双卡双待全网通"_s;
    ASSERT_EQ(keyword.size(), 40);
    const QString nearMiss = keyword.chopped(1) + u" "_s;
    QString text;
    text.reserve(1024 * 1024 + 64);
    while (text.size() < 1024 * 1024)
        text += nearMiss;
    const QString threeSteps = u"appleiphone15pm256gb黑色国版全新无锁二手美版双卡双待全网通"_s;
    const QString fourSteps = u"appleiphone15pm256gb亮黑国版全新无锁二手美版双卡双待全网通"_s;
    EXPECT_TRUE(SearchMatcher::matchesPreparedHaystack(keyword, SearchMatcher::prepareHaystack(QStringList{text + threeSteps})));
    EXPECT_FALSE(SearchMatcher::matchesPreparedHaystack(keyword, SearchMatcher::prepareHaystack(QStringList{text + fourSteps})));
    EXPECT_FALSE(SearchMatcher::matchesPreparedHaystack(keyword, SearchMatcher::prepareHaystack(QStringList{text})));
}

// Whole aliases of one group in one keyword ("apple" and "iphone"): the second is made from the first's
// expansion, with its own text as the one taken in no step. Asked from empty caches, in an order where the
// parts made so are then asked about alone and beside parts that take steps of their own.
TEST(SearchKeywordVariants, WholeAliasesOfOneGroupAnswerAsTheFullExpansion)
{
    const QStringList keywords = {
        u"appleiphone"_s, u"ipad iwatch 15"_s, u"apple iphone 15 pro max 256gb"_s, u"huawei华为"_s,
        u"samsunggalaxy三星"_s, u"iphone"_s, u"iwatch"_s, u"galaxy"_s, u"iphone午夜色色1"_s, u"iwatch黑x黑"_s,
        u"华为红粉128"_s, u"galaxy 1t1tb"_s, u"ipad apple 64g iphone"_s, u"iphone红粉128国行"_s,
    };
    const QList<QStringList> items = {
        {u"apple iphone"_s}, {u"iphoneapple"_s}, {u"iphone"_s}, {u"apple"_s}, {u"苹果手机苹果"_s}, {u"ipad iwatch 15"_s},
        {u"iwatch ipad 15"_s}, {u"iwatch iwatch 15"_s}, {u"mac macbook15"_s}, {u"iPhone 15 Pro Max 256GB"_s},
        {u"apple iphone 15pm 256g"_s}, {u"ipad ipad 15 promax 256"_s}, {u"华为huawei"_s}, {u"huawei华为"_s},
        {u"三星galaxysamsung"_s}, {u"galaxy三星三星"_s}, {u"苹果黑色1"_s}, {u"iphone亮黑1"_s}, {u"ipad雅黑x亮黑"_s},
        {u"iwatch黑x黑"_s}, {u"huawei红色粉色128g"_s}, {u"三星 1tb1024g"_s}, {u"samsung 1t1t"_s},
        {u"iphone apple 64g ipad"_s}, {u"ipad apple 64gb iphone"_s}, {u"mac 苹果 64g ipad"_s}, {u"iphone红色粉色128g国行"_s},
        {u"iphone红色粉色128g国版"_s},
    };
    expectSameAnswers(keywords, items);
}

// A text first added as another's compact or shorthand form and then made by a step ("15 pro max" from "15pm",
// then from "15 pm" by "pm" put as "pro max") adds its own forms as every text a step makes does: keywords whose
// variants need them, with those variants as items.
TEST(SearchKeywordVariants, AFormMadeAgainByAStepAddsItsOwnForms)
{
    const QStringList keywords = {u"256gpro max256gpro max"_s, u"pro maxpro256gpro max"_s, u"pm15 pmapple15 pm"_s};
    const QList<QStringList> items = {{u"256promax256 pm"_s}, {u"promaxpro256 pm"_s}, {u"pm15promaxapplewatch15 pm"_s},
                                      {u"256 pro max 256 pro max"_s}, {u"pm15 pro maxapple15 pro max"_s}};
    expectSameAnswers(keywords, items);
}

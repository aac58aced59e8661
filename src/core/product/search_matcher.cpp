#include "core/product/search_matcher.h"

#include "core/utils/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// ---- text forms --------------------------------------------------------------------------------------------

bool isSearchPunctuation(char16_t u)
{
    switch (u) {
    case u'_': case u'-': case 0x2014: case 0x2013: case u'/': case u'\\': case u'|': case 0x00B7: case 0x2022:
    case u',': case u'.': case 0xFF0C: case 0x3002: case u':': case 0xFF1A: case u';': case 0xFF1B:
    case u'"': case u'\'': case 0x201C: case 0x201D: case 0x2018: case 0x2019: case u'!': case u'?':
    case 0xFF01: case 0xFF1F: case u'(': case u')': case u'[': case u']': case u'{': case u'}': case u'<':
    case u'>': case 0x300A: case 0x300B: case 0x3010: case 0x3011: case u'+': case u'*': case u'=': case u'~':
    case u'`': case u'@': case u'#': case u'$': case u'%': case u'^': case u'&':
        return true;
    default:
        return false;
    }
}

// U+3000 to a space, U+FF01..U+FF5E to ASCII. Both ranges are in the BMP, so surrogate halves pass unchanged.
QString foldFullWidth(const QString &text)
{
    QString out = text;
    QChar *data = nullptr;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        char16_t folded = u;
        if (u == 0x3000)
            folded = u' ';
        else if (u >= 0xFF01 && u <= 0xFF5E)
            folded = char16_t(u - 0xFEE0);
        if (folded != u) {
            if (!data)
                data = out.data();
            data[i] = QChar(folded);
        }
    }
    return out;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

QString normalize(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString lowered = foldFullWidth(text).toLower();
    QString out;
    out.reserve(lowered.size());
    bool pendingSpace = false;
    for (const QChar c : lowered) {
        if (isEcmaWhiteSpace(c) || isSearchPunctuation(c.unicode())) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out += QLatin1Char(' ');
            pendingSpace = false;
        }
        out += c;
    }
    return out;
}

// A normalised text holds no white space but single ASCII spaces.
QString stripSpaces(const QString &normalized)
{
    if (!normalized.contains(QLatin1Char(' ')))
        return normalized;
    QString out = normalized;
    out.remove(QLatin1Char(' '));
    return out;
}

QString compact(const QString &text)
{
    return stripSpaces(normalize(text));
}

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isEcmaWhiteSpace(c); });
}

bool hasWhiteSpace(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isEcmaWhiteSpace(c); });
}

// An insertion-ordered set of texts.
class OrderedTexts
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

// ---- alias tables ------------------------------------------------------------------------------------------

const QList<QStringList> &aliasTable()
{
    static const QList<QStringList> table = {
        {u"苹果"_s, u"apple"_s, u"iphone"_s, u"苹果手机"_s, u"ipad"_s, u"苹果平板"_s, u"macbook"_s, u"mac"_s,
         u"苹果电脑"_s, u"airpods"_s, u"苹果耳机"_s, u"applewatch"_s, u"iwatch"_s, u"苹果手表"_s},
        {u"华为"_s, u"huawei"_s},
        {u"荣耀"_s, u"honor"_s},
        {u"小米"_s, u"xiaomi"_s, u"mi"_s},
        {u"红米"_s, u"redmi"_s},
        {u"oppo"_s},
        {u"vivo"_s, u"iqoo"_s},
        {u"一加"_s, u"oneplus"_s},
        {u"真我"_s, u"realme"_s},
        {u"三星"_s, u"samsung"_s, u"galaxy"_s},
        {u"魅族"_s, u"meizu"_s},
        {u"摩托罗拉"_s, u"motorola"_s, u"moto"_s},
        {u"诺基亚"_s, u"nokia"_s},
        {u"谷歌"_s, u"google"_s},
        {u"索尼"_s, u"sony"_s},
        {u"pro max"_s, u"promax"_s, u"pm"_s},
        {u"plus"_s, u"+"_s},
        {u"mini"_s, u"迷你"_s},
        {u"ultra"_s, u"至尊"_s, u"至臻"_s},
        {u"黑"_s, u"黑色"_s, u"雅黑"_s, u"午夜色"_s, u"玄黑"_s, u"亮黑"_s},
        {u"白"_s, u"白色"_s, u"银白"_s, u"星光色"_s},
        {u"金"_s, u"金色"_s, u"香槟金"_s},
        {u"蓝"_s, u"蓝色"_s, u"远峰蓝"_s, u"海蓝"_s},
        {u"紫"_s, u"紫色"_s, u"暗紫"_s},
        {u"红"_s, u"红色"_s},
        {u"绿"_s, u"绿色"_s, u"苍岭绿"_s},
        {u"粉"_s, u"粉色"_s},
        {u"灰"_s, u"灰色"_s, u"钛灰"_s, u"深空灰"_s},
        {u"128"_s, u"128g"_s, u"128gb"_s},
        {u"256"_s, u"256g"_s, u"256gb"_s},
        {u"512"_s, u"512g"_s, u"512gb"_s},
        {u"1t"_s, u"1tb"_s, u"1024g"_s, u"1024gb"_s},
        {u"国行"_s, u"国版"_s, u"大陆版"_s, u"ch/a"_s},
        {u"美版"_s, u"ll/a"_s},
        {u"日版"_s, u"j/a"_s},
        {u"港版"_s, u"zp/a"_s},
        {u"全新"_s, u"新机"_s, u"未激活"_s},
        {u"二手"_s, u"旧机"_s, u"已激活"_s},
        {u"无锁"_s, u"无网络锁"_s},
        {u"有锁"_s, u"网络锁"_s},
    };
    return table;
}

constexpr int brandGroupCount = 15;

QList<QStringList> prepareGroups(int count, bool stripWhiteSpace)
{
    QList<QStringList> prepared;
    const QList<QStringList> &table = aliasTable();
    for (int g = 0; g < count && g < table.size(); ++g) {
        QStringList group;
        for (const QString &alias : table.at(g)) {
            QString n = normalize(alias);
            if (stripWhiteSpace)
                n = stripSpaces(n);
            if (!n.isEmpty() && !group.contains(n))
                group.append(n);
        }
        std::stable_sort(group.begin(), group.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        if (!group.isEmpty())
            prepared.append(group);
    }
    return prepared;
}

const QList<QStringList> &searchAliasGroups()
{
    static const QList<QStringList> groups = prepareGroups(int(aliasTable().size()), false);
    return groups;
}

const QList<QStringList> &brandAliasGroups()
{
    static const QList<QStringList> groups = prepareGroups(brandGroupCount, true);
    return groups;
}

const QList<QStringList> &serverSearchAliasGroups()
{
    static const QList<QStringList> groups = prepareGroups(brandGroupCount, false);
    return groups;
}

// ---- haystacks ---------------------------------------------------------------------------------------------

void collectValue(const json::value &value, QStringList &out)
{
    if (value.is_null())
        return;
    if (value.is_array()) {
        for (const json::value &item : value.get_array())
            collectValue(item, out);
        return;
    }
    const QString text = ecmaTrim(valueText(value));
    if (!text.isEmpty())
        out.append(text);
}

QStringList collectTexts(const QStringList &values)
{
    QStringList out;
    out.reserve(values.size());
    for (const QString &value : values) {
        const QString text = ecmaTrim(value);
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

QStringList collectTexts(const json::array &values)
{
    QStringList out;
    for (const json::value &value : values)
        collectValue(value, out);
    return out;
}

QString expandAliasText(const QString &text)
{
    const QString n = normalize(text);
    if (n.isEmpty())
        return {};
    OrderedTexts set;
    set.add(n);
    for (const QStringList &group : searchAliasGroups()) {
        const bool found = std::any_of(group.cbegin(), group.cend(),
                                       [&n](const QString &alias) { return n.contains(alias); });
        if (found) {
            for (const QString &alias : group)
                set.add(alias);
        }
    }
    return set.items().join(QLatin1Char(' '));
}

// ---- keyword variants --------------------------------------------------------------------------------------

const QRegularExpression &proMaxShorthandPattern()
{
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral(R"((\d{1,2})\s*(?:pm|promax)\b)"));
    return pattern;
}

const QRegularExpression &proShorthandPattern()
{
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral(R"((\d{1,2})\s*p\b)"));
    return pattern;
}

QStringList expandModelShorthand(const QString &text)
{
    const QString n = normalize(text);
    if (n.isEmpty())
        return {};
    const QString c = stripSpaces(n);
    OrderedTexts set;
    set.add(n);
    set.add(c);
    for (const QString &start : {n, c}) {
        QString a = start;
        a.replace(proMaxShorthandPattern(), QStringLiteral("\\1 pro max"));
        QString b = start;
        b.replace(proShorthandPattern(), QStringLiteral("\\1 pro"));
        set.add(a);
        set.add(compact(a));
        set.add(b);
        set.add(compact(b));
    }
    QStringList forms;
    for (const QString &s : set.items()) {
        const QString t = normalize(s);
        if (!t.isEmpty() && t != n)
            forms.append(t);
        const QString u = stripSpaces(t);
        if (!u.isEmpty() && u != c)
            forms.append(u);
    }
    return forms;
}

QStringList expandKeywordVariants(const QString &keyword)
{
    const QString n = normalize(keyword);
    if (n.isEmpty())
        return {};
    OrderedTexts set;
    set.add(n);
    set.add(stripSpaces(n));
    for (const QString &form : expandModelShorthand(n))
        set.add(form);

    for (int pass = 0; pass < 3; ++pass) {
        const QStringList snapshot = set.items();
        bool added = false;
        for (const QString &r : snapshot) {
            for (const QStringList &group : searchAliasGroups()) {
                for (const QString &a : group) {
                    if (a.isEmpty() || !r.contains(a))
                        continue;
                    for (const QString &b : group) {
                        QString s = r;
                        s.replace(a, b);
                        const QString ns = normalize(s);
                        if (!ns.isEmpty())
                            added |= set.add(ns);
                        const QString cs = stripSpaces(ns);
                        if (!cs.isEmpty())
                            added |= set.add(cs);
                        for (const QString &form : expandModelShorthand(ns))
                            added |= set.add(form);
                    }
                }
            }
        }
        if (!added)
            break;
    }
    QStringList result;
    for (const QString &item : set.items()) {
        if (!item.isEmpty())
            result.append(item);
    }
    return result;
}

QStringList cachedKeywordVariants(const QString &keyword)
{
    static QHash<QString, QStringList> cache;
    const QString key = ecmaTrim(keyword).toLower();
    if (key.isEmpty())
        return {};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QStringList variants = expandKeywordVariants(keyword);
    if (cache.size() > 255)
        cache.clear();
    cache.insert(key, variants);
    return variants;
}

bool looksLikeCompactModelKeyword(const QString &compactKeyword)
{
    if (compactKeyword.isEmpty())
        return false;
    bool letter = false;
    bool digit = false;
    for (const QChar c : compactKeyword) {
        if (isAsciiLetter(c))
            letter = true;
        else if (isAsciiDigit(c))
            digit = true;
        else
            return false;
    }
    return letter && digit;
}

// A needle list reduced to the needles that hold no other needle: when a longer needle is found in a text,
// any needle inside it is found too, so the longer one adds nothing to a "contains any" test.
QStringList minimalNeedles(QStringList needles)
{
    needles.removeAll(QString());
    needles.removeDuplicates();
    std::stable_sort(needles.begin(), needles.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    QStringList kept;
    for (const QString &needle : std::as_const(needles)) {
        const bool covered = std::any_of(kept.cbegin(), kept.cend(),
                                         [&needle](const QString &k) { return needle.contains(k); });
        if (!covered)
            kept.append(needle);
    }
    return kept;
}

struct BrandModelKeyword {
    const QStringList *brandAliases = nullptr; // a whole group of brandAliasGroups()
    QString modelText;
};

std::optional<BrandModelKeyword> detectBrandModelKeyword(const QString &keyword)
{
    const QString k = compact(keyword);
    if (k.isEmpty())
        return std::nullopt;
    for (const QStringList &group : brandAliasGroups()) {
        for (const QString &alias : group) {
            if (!k.startsWith(alias))
                continue;
            const QString rest = k.mid(alias.size());
            const bool hasAlnum = std::any_of(rest.cbegin(), rest.cend(),
                                              [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); });
            if (!rest.isEmpty() && hasAlnum)
                return BrandModelKeyword{&group, rest};
        }
    }
    return std::nullopt;
}

// Everything about one keyword that the per-item tests need, worked out once.
//
// Only the compact haystack text is searched: the normalised text without its spaces *is* the compact text,
// so a normalised needle found in the one means its compact form is found in the other. The tests "n in N or
// c in C" and "variant in N or its compact form in C" therefore reduce to compact needles in C.
// Needles that are looked for together: one pass over a text tries, at each position whose character starts
// some needle, the needles that start with it. "Contains any of them" is the answer the needles one by one give.
class NeedleSet
{
public:
    NeedleSet() = default;
    explicit NeedleSet(const QStringList &needles)
    {
        for (const QString &needle : needles) {
            m_needles.emplace_back(reinterpret_cast<const char16_t *>(needle.constData()), std::size_t(needle.size()));
            const char16_t first = m_needles.back().front(); // minimalNeedles keeps no empty needle
            m_firsts[(first >> 6) & (bitmapWords - 1)] |= std::uint64_t(1) << (first & 63);
        }
    }

    std::size_t size() const { return m_needles.size(); }

    bool foundIn(std::u16string_view text) const
    {
        if (m_needles.size() == 1)
            return text.find(m_needles.front()) != std::u16string_view::npos;
        const char16_t *data = text.data();
        const std::size_t size = text.size();
        for (std::size_t i = 0; i < size; ++i) {
            const char16_t c = data[i];
            if (!(m_firsts[(c >> 6) & (bitmapWords - 1)] & (std::uint64_t(1) << (c & 63))))
                continue;
            for (const std::u16string &needle : m_needles) {
                const std::size_t length = needle.size();
                if (needle[0] == c && length <= size - i
                    && std::char_traits<char16_t>::compare(data + i + 1, needle.data() + 1, length - 1) == 0)
                    return true;
            }
        }
        return false;
    }

private:
    static constexpr std::size_t bitmapWords = 16; // first characters folded onto 1,024 bits

    std::vector<std::u16string> m_needles;
    std::array<std::uint64_t, bitmapWords> m_firsts{};
};

struct PreparedKeyword {
    QString keyword;
    bool matchesAll = false;        // blank keyword, or punctuation only
    QString compact;                // the whole keyword
    bool compactModel = false;
    QList<NeedleSet> tokenNeedles;  // every token must find one of its needles
    NeedleSet modelNeedles;         // compact model keywords: any one of them
    std::optional<BrandModelKeyword> brandModel;
};

PreparedKeyword prepareKeyword(const QString &keyword)
{
    PreparedKeyword prepared;
    prepared.keyword = keyword;
    prepared.brandModel = detectBrandModelKeyword(ecmaTrim(keyword));
    const QString n = normalize(keyword);
    if (n.isEmpty()) {
        prepared.matchesAll = true;
        return prepared;
    }
    prepared.compact = stripSpaces(n);
    prepared.compactModel = looksLikeCompactModelKeyword(prepared.compact);
    if (prepared.compactModel) {
        // The whole keyword is one of the needles, so one pass of the needles answers what searching for the
        // keyword and then for its variants would.
        QStringList needles{prepared.compact};
        for (const QString &variant : cachedKeywordVariants(keyword)) {
            const QString c = compact(variant);
            if (looksLikeCompactModelKeyword(c))
                needles.append(c);
        }
        prepared.modelNeedles = NeedleSet(minimalNeedles(needles));
    } else {
        for (const QString &token : n.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QStringList needles{stripSpaces(token)};
            for (const QString &variant : cachedKeywordVariants(token))
                needles.append(compact(variant));
            prepared.tokenNeedles.append(NeedleSet(minimalNeedles(needles)));
        }
        // Every token must be found, in any order: the tokens with fewer needles, quicker to rule an item out,
        // are tried first.
        std::stable_sort(prepared.tokenNeedles.begin(), prepared.tokenNeedles.end(),
                         [](const NeedleSet &a, const NeedleSet &b) { return a.size() < b.size(); });
    }
    return prepared;
}

// Every keystroke asks about one keyword for a whole list: the last prepared keyword is kept.
const PreparedKeyword &preparedKeyword(const QString &keyword)
{
    static PreparedKeyword last = prepareKeyword(QString());
    if (last.keyword != keyword || last.keyword.isNull() != keyword.isNull())
        last = prepareKeyword(keyword);
    return last;
}

// Plain forward search: haystacks are short (tens of characters), where this beats Qt's hashing search.
bool containsText(std::u16string_view text, const QString &needle)
{
    return text.find(std::u16string_view(reinterpret_cast<const char16_t *>(needle.constData()),
                                         std::size_t(needle.size())))
           != std::u16string_view::npos;
}

bool containsAny(const QString &text, const QStringList &needles)
{
    const std::u16string_view view(reinterpret_cast<const char16_t *>(text.constData()), std::size_t(text.size()));
    return std::any_of(needles.cbegin(), needles.cend(),
                       [view](const QString &needle) { return containsText(view, needle); });
}

// A match is the whole compact keyword found, or else its needles: the model needles or every token's. The
// whole keyword needs no search of its own: it is one of the model needles, and where it is found every token
// is found too (the compact keyword is its tokens one after the other, and each token's needles hold the token
// or a part of it).
bool matchesPrepared(const PreparedKeyword &keyword, const SearchHaystack &haystack)
{
    const QString &c = haystack.compactText();
    const std::u16string_view view(reinterpret_cast<const char16_t *>(c.constData()), std::size_t(c.size()));
    if (keyword.compactModel)
        return keyword.modelNeedles.foundIn(view);
    return std::all_of(keyword.tokenNeedles.cbegin(), keyword.tokenNeedles.cend(),
                       [view](const NeedleSet &needles) { return needles.foundIn(view); });
}

// The normalised and compact texts of an item's haystack.
std::pair<QString, QString> buildHaystackTexts(const QStringList &texts)
{
    QStringList spaced;
    QString compactText;
    for (const QString &text : texts) {
        const QString expanded = expandAliasText(text);
        if (expanded.isEmpty())
            continue;
        spaced.append(expanded);
        compactText += stripSpaces(expanded);
    }
    return {spaced.join(QLatin1Char(' ')), compactText};
}

} // namespace

QString SearchMatcher::normalizeSearchText(const QString &text)
{
    return normalize(text);
}

QString SearchMatcher::compactSearchText(const QString &text)
{
    return compact(text);
}

SearchHaystack SearchMatcher::prepareHaystack(const QStringList &values)
{
    const QStringList texts = collectTexts(values);
    if (texts.isEmpty())
        return {};
    if (texts.size() > 1) {
        auto [normalized, compactText] = buildHaystackTexts(texts);
        return SearchHaystack(std::move(normalized), std::move(compactText));
    }
    static QHash<QString, SearchHaystack> cache;
    const QString &text = texts.constFirst();
    const auto found = cache.constFind(text);
    if (found != cache.constEnd())
        return *found;
    auto [normalized, compactText] = buildHaystackTexts(texts);
    const SearchHaystack built(std::move(normalized), std::move(compactText));
    if (cache.size() > 4095)
        cache.clear();
    cache.insert(text, built);
    return built;
}

SearchHaystack SearchMatcher::prepareHaystack(const json::array &values)
{
    return prepareHaystack(collectTexts(values));
}

bool SearchMatcher::matchesPreparedHaystack(const QString &keyword, const SearchHaystack &haystack)
{
    if (isBlank(keyword))
        return true;
    if (haystack.isEmpty())
        return false;
    const PreparedKeyword &prepared = preparedKeyword(keyword);
    if (prepared.matchesAll)
        return true; // punctuation only: no token to test
    return matchesPrepared(prepared, haystack);
}

bool SearchMatcher::isSingleValueKeyword(const QString &keyword)
{
    const QString trimmed = ecmaTrim(keyword);
    return !trimmed.isEmpty() && preparedKeyword(trimmed).brandModel.has_value();
}

bool SearchMatcher::matchesKeyword(const QString &keyword, const QStringList &values)
{
    const QString trimmed = ecmaTrim(keyword);
    if (trimmed.isEmpty())
        return true;
    const QStringList texts = collectTexts(values);
    if (texts.isEmpty())
        return false;
    const PreparedKeyword &prepared = preparedKeyword(trimmed);
    if (prepared.brandModel) {
        // Brand and model must sit in one value: '苹果15' is no match for the values '苹果' and '15 Pro'.
        const BrandModelKeyword &brandModel = *prepared.brandModel;
        for (const QString &text : texts) {
            // The one-text haystack's compact text is the alias-expanded text without white space.
            const QString v = prepareHaystack(QStringList{text}).compactText();
            if (containsAny(v, *brandModel.brandAliases) && v.contains(brandModel.modelText))
                return true;
        }
        return false;
    }
    return matchesPreparedHaystack(trimmed, prepareHaystack(texts));
}

bool SearchMatcher::matchesKeyword(const QString &keyword, const json::array &values)
{
    return matchesKeyword(keyword, collectTexts(values));
}

// ---- server search keyword ---------------------------------------------------------------------------------

namespace {

QString expandCompactModelSpacing(const QString &text)
{
    const QString n = normalize(text);
    if (n.isEmpty() || n.contains(QLatin1Char(' ')))
        return n;
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral(R"(\b([a-z]{2,})(\d+[a-z]*)\b)"));
    QString spaced = n;
    spaced.replace(pattern, QStringLiteral("\\1 \\2"));
    return spaced;
}

bool isAsciiAlphanumeric(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); });
}

} // namespace

QString SearchMatcher::buildInventoryServerSearchKeyword(const QString &text)
{
    return normalize(text);
}

QString SearchMatcher::buildServerSearchKeyword(const QString &text)
{
    const QString t = ecmaTrim(text);
    const QString n = normalize(t);
    const QString c = stripSpaces(n);
    if (n.isEmpty())
        return {};

    // A long code with a slash (a part number such as "MQ2Y3CH/A") is no search term.
    if ((t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('\\'))) && c.size() >= 6 && isAsciiAlphanumeric(c))
        return {};

    const bool hasSpace = n.contains(QLatin1Char(' '));
    if (detectBrandModelKeyword(t)) {
        if (hasSpace)
            return n;
        const QString spaced = expandCompactModelSpacing(c);
        return spaced.isEmpty() ? c : spaced;
    }

    QStringList candidates;
    QSet<QString> candidateKeys;
    const auto pushCandidate = [&](const QString &x) {
        const QString s = expandCompactModelSpacing(normalize(x));
        const QString k = compact(s);
        if (k.isEmpty() || candidateKeys.contains(k))
            return;
        candidateKeys.insert(k);
        candidates.append(s);
    };
    for (const QStringList &group : serverSearchAliasGroups()) {
        for (const QString &alias : group) {
            if (alias.isEmpty())
                continue;
            if (n.contains(alias))
                pushCandidate(QString(n).replace(alias, QStringLiteral(" ")));
            if (c.contains(alias))
                pushCandidate(QString(c).remove(alias));
        }
    }
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&c](const QString &candidate) { return compact(candidate) == c; }),
                     candidates.end());
    std::stable_sort(candidates.begin(), candidates.end(), [hasSpace](const QString &a, const QString &b) {
        if (hasSpace) {
            const bool aSpace = hasWhiteSpace(a);
            const bool bSpace = hasWhiteSpace(b);
            if (aSpace != bSpace)
                return aSpace;
        }
        return compact(a).size() < compact(b).size();
    });
    if (!candidates.isEmpty())
        return candidates.constFirst();

    for (const QStringList &group : serverSearchAliasGroups()) {
        if (group.contains(n) || group.contains(c))
            return {}; // a bare brand name
    }
    const QString spaced = expandCompactModelSpacing(c);
    if (!spaced.isEmpty() && spaced != c)
        return spaced;
    return (!hasSpace && !c.isEmpty()) ? c : n;
}

// ---- scanned codes -----------------------------------------------------------------------------------------

namespace {

using QueryParameters = QList<std::pair<QString, QStringList>>;

const QStringList codeKeys = {u"imei"_s,     u"imei1"_s,   u"imei2"_s,        u"sn"_s,        u"serial"_s,
                              u"serial_no"_s, u"serialNumber"_s, u"barcode"_s, u"bar_code"_s,
                              u"product_code"_s, u"goods_code"_s, u"code"_s,   u"keyword"_s,  u"q"_s,
                              u"search"_s};
const QStringList idKeys = {u"product_id"_s, u"productId"_s, u"productid"_s,
                            u"inventory_id"_s, u"pid"_s, u"id"_s};
const QStringList sceneKeys = {u"scene"_s, u"qrscene"_s, u"qr_scene"_s};
const QStringList linkKeys = {u"url"_s, u"link"_s, u"target"_s, u"redirect"_s,
                              u"path"_s, u"page"_s, u"route"_s};

constexpr int maxLinkDepth = 2;

QString stripScannerPrefix(const QString &text)
{
    QString t = text;
    t.remove(QChar(0xFEFF));
    t = ecmaTrim(t);
    if (t.isEmpty())
        return {};
    // A symbology identifier such as "]C1" (Code 128) or "]Q3" (QR).
    if (t.size() >= 3 && t.at(0) == QLatin1Char(']') && isAsciiLetter(t.at(1)) && isAsciiDigit(t.at(2)))
        t = ecmaTrim(t.mid(3));
    QString out;
    out.reserve(t.size());
    bool inSeparators = false;
    for (const QChar c : std::as_const(t)) {
        const char16_t u = c.unicode();
        if (u == 0x1D || u == 0x1E || u == 0x1F) {
            if (!inSeparators)
                out += QLatin1Char(' ');
            inSeparators = true;
            continue;
        }
        inSeparators = false;
        out += c;
    }
    return ecmaTrim(out);
}

bool looksLikeUrl(const QString &text)
{
    return ecmaTrim(text).toLower().contains(QLatin1String("://"));
}

bool looksLikeSearchCode(const QString &text)
{
    return text.size() >= 6 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c.unicode() >= u'a' && c.unicode() <= u'z') || isAsciiDigit(c);
           });
}

const QRegularExpression &indexedImeiLabelPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^imei(?:\s+|[-_:：]+)([12])(?:[\s:：\-]+)(.+)$)"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &plainImeiLabelPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^imei(?:[\s:：\-]+)(.+)$)"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &looseImeiLabelPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^imei[-_:：\s]*(.+)$)"), {.caseInsensitive = true});
    return pattern;
}

QString stripKnownCodePrefix(const QString &text)
{
    const QString n = normalize(text);
    if (n.isEmpty())
        return {};
    for (const QRegularExpression *pattern : {&indexedImeiLabelPattern(), &plainImeiLabelPattern()}) {
        const QRegularExpressionMatch match = pattern->match(n);
        if (match.hasMatch())
            return compact(match.captured(match.lastCapturedIndex()));
    }
    if (n.startsWith(QLatin1String("imei")))
        return compact(n.mid(4));
    return stripSpaces(n);
}

QString stripKnownCodePrefixPreservingFormat(const QString &text)
{
    const QString t = ecmaTrim(text);
    if (t.isEmpty())
        return {};
    for (const QRegularExpression *pattern :
         {&indexedImeiLabelPattern(), &plainImeiLabelPattern(), &looseImeiLabelPattern()}) {
        const QRegularExpressionMatch match = pattern->match(t);
        if (match.hasMatch())
            return ecmaTrim(match.captured(match.lastCapturedIndex()));
    }
    return t;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded (and "+" read as a space for query components); nullopt for a "%" that starts no
// valid escape.
std::optional<QString> percentDecode(const QString &text, bool plusIsSpace)
{
    if (!text.contains(QLatin1Char('%')) && !(plusIsSpace && text.contains(QLatin1Char('+'))))
        return text;
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '%') {
            if (i + 2 >= utf8.size())
                return std::nullopt;
            const int high = hexValue(utf8.at(i + 1));
            const int low = hexValue(utf8.at(i + 2));
            if (high < 0 || low < 0)
                return std::nullopt;
            out += char(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

QString firstQueryValue(const QueryParameters &parameters, const QString &key)
{
    const QString wanted = key.toLower();
    for (const auto &[name, values] : parameters) {
        if (name.toLower() != wanted)
            continue;
        for (const QString &value : values) {
            const QString trimmed = ecmaTrim(value);
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return {};
}

// Reads codes out of links, query texts and mini-program scenes. The compact reader gives search codes; the
// format-preserving one (for QR reads) gives the code as written.
class ScanCodeReader
{
public:
    explicit ScanCodeReader(bool preserveFormat) : m_preserveFormat(preserveFormat) {}

    QString fromUrlText(const QString &text, int depth) const
    {
        const QString t = ecmaTrim(text);
        if (depth > maxLinkDepth || t.isEmpty())
            return {};
        const QUrl url(t, QUrl::TolerantMode);
        if (url.isValid()) {
            const QString code = fromUrl(url, depth);
            if (!code.isEmpty())
                return code;
        }
        const qsizetype question = t.indexOf(QLatin1Char('?'));
        if (question >= 0 && question < t.size() - 1)
            return fromQueryText(t.mid(question + 1), depth);
        return {};
    }

private:
    QString stripLabel(const QString &value) const
    {
        return m_preserveFormat ? stripKnownCodePrefixPreservingFormat(value) : stripKnownCodePrefix(value);
    }

    bool isSearchCode(const QString &code) const
    {
        return looksLikeSearchCode(m_preserveFormat ? compact(code) : code);
    }

    QString fromParameters(const QueryParameters &parameters, int depth) const
    {
        if (parameters.isEmpty())
            return {};
        for (const QString &key : codeKeys) {
            const QString value = stripScannerPrefix(firstQueryValue(parameters, key));
            if (value.isEmpty())
                continue;
            const QString code = stripLabel(value);
            if (isSearchCode(code))
                return code;
        }
        for (const QString &key : idKeys) {
            const QString value = stripScannerPrefix(firstQueryValue(parameters, key));
            if (value.isEmpty())
                continue;
            const QString code = stripLabel(value);
            if (!code.isEmpty())
                return code; // ids may be short
        }
        for (const QString &key : sceneKeys) {
            const QString code = fromSceneText(firstQueryValue(parameters, key), depth);
            if (!code.isEmpty())
                return code;
        }
        for (const QString &key : linkKeys) {
            const QString code = fromUrlText(firstQueryValue(parameters, key), depth + 1);
            if (!code.isEmpty())
                return code;
        }
        return {};
    }

    QString fromUrl(const QUrl &url, int depth) const
    {
        QueryParameters parameters;
        const QString query = url.query(QUrl::FullyEncoded);
        for (const QString &piece : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            const QString rawKey = equals < 0 ? piece : piece.left(equals);
            const QString rawValue = equals < 0 ? QString() : piece.mid(equals + 1);
            const QString key = percentDecode(rawKey, true).value_or(rawKey);
            const QString value = percentDecode(rawValue, true).value_or(rawValue);
            auto existing = std::find_if(parameters.begin(), parameters.end(),
                                         [&key](const auto &entry) { return entry.first == key; });
            if (existing == parameters.end())
                parameters.append({key, QStringList{value}});
            else
                existing->second.append(value);
        }
        QString code = fromParameters(parameters, depth);
        if (!code.isEmpty())
            return code;
        const QString fragment = ecmaTrim(url.fragment(QUrl::FullyDecoded));
        if (!fragment.isEmpty())
            return fromUrlText(fragment, depth + 1);
        return {};
    }

    QString fromQueryText(const QString &text, int depth) const
    {
        if (ecmaTrim(text).isEmpty())
            return {};
        QueryParameters parameters;
        bool splitFailed = false;
        for (const QString &piece : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            if (piece.startsWith(QLatin1Char('=')))
                continue;
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            const std::optional<QString> key = percentDecode(equals < 0 ? piece : piece.left(equals), true);
            const std::optional<QString> value =
                percentDecode(equals < 0 ? QString() : piece.mid(equals + 1), true);
            if (!key || !value) {
                splitFailed = true;
                break;
            }
            auto existing = std::find_if(parameters.begin(), parameters.end(),
                                         [&key](const auto &entry) { return entry.first == *key; });
            if (existing == parameters.end())
                parameters.append({*key, QStringList{*value}});
            else
                existing->second = QStringList{*value}; // a repeated key keeps its last value
        }
        if (splitFailed)
            return fromSceneText(text, depth);
        return fromParameters(parameters, depth);
    }

    QString fromSceneText(const QString &text, int depth) const
    {
        const QString t = ecmaTrim(text);
        if (depth > maxLinkDepth || t.isEmpty())
            return {};
        // A scene that cannot be percent-decoded is read as it stands.
        const QString s = percentDecode(t, false).value_or(t);
        if (s != t) {
            const QString code = fromSceneText(s, depth + 1);
            if (!code.isEmpty())
                return code;
        }
        if (s.contains(QLatin1String("://")) || s.contains(QLatin1Char('?'))) {
            const QString code = fromUrlText(s, depth + 1);
            if (!code.isEmpty())
                return code;
        }
        if (s.contains(QLatin1Char('='))) {
            static const QRegularExpression separators = ecmaRegex(QStringLiteral(R"([;,|]+)"));
            static const QRegularExpression spaces = ecmaRegex(QStringLiteral(R"(\s+)"));
            QString query = s;
            query.replace(separators, QStringLiteral("&"));
            query.replace(spaces, QStringLiteral("&"));
            const QString code = fromQueryText(query, depth + 1);
            if (!code.isEmpty())
                return code;
        }
        static const QRegularExpression keyValue = ecmaRegex(
            QStringLiteral(R"((?:^|[&;,|\s])(?:imei|imei1|imei2|sn|serial|serial_no|barcode|bar_code|product_code|)"
                           R"(goods_code|code|product_id|productid|productId|pid|inventory_id|id)[:=]([^&;,|\s]+))"),
            {.caseInsensitive = true});
        const QRegularExpressionMatch match = keyValue.match(s);
        if (!match.hasMatch())
            return {};
        const QString value = stripScannerPrefix(match.captured(1));
        return value.isEmpty() ? QString() : stripLabel(value);
    }

    bool m_preserveFormat;
};

// Steps shared by both scan readers: control characters split lines, each line loses its scanner prefix.
QStringList scanLines(const QString &raw, QString *controlSplitText)
{
    QString text = raw;
    text.remove(QChar(0xFEFF));
    text = ecmaTrim(text);
    if (text.isEmpty())
        return {};
    QString split;
    split.reserve(text.size());
    bool inControl = false;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (u <= 0x1F || u == 0x7F) {
            if (!inControl)
                split += QLatin1Char('\n');
            inControl = true;
            continue;
        }
        inControl = false;
        split += c;
    }
    *controlSplitText = split;
    QStringList lines;
    for (const QString &piece : split.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = stripScannerPrefix(piece);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString longestText(const QStringList &texts)
{
    QString longest;
    for (const QString &text : texts) {
        if (text.size() > longest.size())
            longest = text;
    }
    return longest;
}

} // namespace

QString SearchMatcher::normalizeScannedResult(const QString &raw)
{
    QString controlSplit;
    const QStringList lines = scanLines(raw, &controlSplit);
    if (lines.isEmpty())
        return stripScannerPrefix(controlSplit);
    const ScanCodeReader reader(false);
    for (const QString &line : lines) {
        if (looksLikeUrl(line)) {
            const QString code = reader.fromUrlText(line, 0);
            return code.isEmpty() ? line : code;
        }
    }
    // A code printed over several lines.
    const QString joined = stripKnownCodePrefix(lines.join(QString()));
    if (looksLikeSearchCode(joined))
        return joined;
    QStringList codes;
    for (const QString &line : lines) {
        const QString code = stripKnownCodePrefix(line);
        if (looksLikeSearchCode(code))
            codes.append(code);
    }
    if (!codes.isEmpty())
        return longestText(codes);
    return longestText(lines);
}

QString SearchMatcher::normalizeQrScannedResult(const QString &raw)
{
    QString controlSplit;
    const QStringList lines = scanLines(raw, &controlSplit);
    if (lines.isEmpty())
        return stripScannerPrefix(controlSplit);
    const ScanCodeReader reader(true);
    for (const QString &line : lines) {
        if (looksLikeUrl(line)) {
            const QString code = reader.fromUrlText(line, 0);
            return code.isEmpty() ? line : code;
        }
    }
    return longestText(lines);
}

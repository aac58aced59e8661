// The text forms of the search (normalised, compact), the alias tables and the model shorthand, shared by the
// matcher (search_matcher.cpp) and the keyword variants (search_keyword_variants.cpp).
#include "core/product/search_text.h"

#include "core/utils/ecma_regex.h"

#include <algorithm>
#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace search_text {

namespace {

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


} // namespace

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Already normalised and of the characters that no step of normalising changes (ASCII lower-case letters and
// digits, CJK ideographs, single inner spaces): the variants are made of such texts, normalised again and again.
bool isPlainNormalized(const QString &text)
{
    if (text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || (u >= 0x4E00 && u <= 0x9FFF)
                           || (u == u' ' && previous != u' ');
        if (!plain)
            return false;
        previous = u;
    }
    return true;
}

QString normalize(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (isPlainNormalized(text))
        return text;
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

const QList<QStringList> &searchAliasGroups()
{
    static const QList<QStringList> groups = prepareGroups(int(aliasTable().size()), false);
    return groups;
}

const AliasIndex &aliasIndex()
{
    static const AliasIndex index = [] {
        AliasIndex out;
        for (const QStringList &group : searchAliasGroups()) {
            const std::size_t first = out.aliases.size();
            for (const QString &alias : group) {
                if (out.aliases.size() == maxAliasCount)
                    break; // the table holds about 110: never reached
                out.groupOf.push_back(out.groups.size());
                out.aliases.push_back(alias);
            }
            out.groups.emplace_back(first, out.aliases.size());
        }
        // The character classes, then the trie of the aliases (class edges), then the failure links breadth
        // first, which fill in every missing edge and the aliases each state ends.
        out.classOf.assign(0x10000, 0);
        for (const QString &alias : out.aliases) {
            for (const QChar c : alias) {
                if (out.classOf[c.unicode()] == 0)
                    out.classOf[c.unicode()] = std::uint16_t(out.classCount++);
            }
        }
        const std::size_t classes = out.classCount;
        constexpr std::uint32_t none = 0xFFFFFFFFu;
        out.next.assign(classes, none);
        out.ending.assign(1, AliasSet());
        for (std::size_t id = 0; id < out.aliases.size(); ++id) {
            std::uint32_t state = 0;
            for (const QChar c : out.aliases[id]) {
                std::uint32_t &edge = out.next[state * classes + out.classOf[c.unicode()]];
                if (edge == none) {
                    edge = std::uint32_t(out.ending.size());
                    out.ending.emplace_back();
                    out.next.resize(out.next.size() + classes, none);
                }
                state = out.next[state * classes + out.classOf[c.unicode()]];
            }
            out.ending[state].set(id);
        }
        std::vector<std::uint32_t> fail(out.ending.size(), 0);
        std::vector<std::uint32_t> queue;
        for (std::size_t k = 0; k < classes; ++k) {
            std::uint32_t &edge = out.next[k];
            if (k == 0 || edge == none) {
                edge = 0;
            } else {
                fail[edge] = 0;
                queue.push_back(edge);
            }
        }
        for (std::size_t at = 0; at < queue.size(); ++at) {
            const std::uint32_t state = queue[at];
            out.ending[state] |= out.ending[fail[state]];
            for (std::size_t k = 0; k < classes; ++k) {
                std::uint32_t &edge = out.next[state * classes + k];
                if (k == 0) {
                    edge = 0;
                } else if (edge == none) {
                    edge = out.next[fail[state] * classes + k];
                } else {
                    fail[edge] = out.next[fail[state] * classes + k];
                    queue.push_back(edge);
                }
            }
        }
        out.endsAlias.resize(out.ending.size());
        for (std::size_t state = 0; state < out.ending.size(); ++state)
            out.endsAlias[state] = out.ending[state].any();
        return out;
    }();
    return index;
}

AliasSet aliasesIn(QStringView text)
{
    const AliasIndex &index = aliasIndex();
    AliasSet found;
    const std::size_t classes = index.classCount;
    std::uint32_t state = 0;
    for (const QChar c : text) {
        state = index.next[state * classes + index.classOf[c.unicode()]];
        if (index.endsAlias[state])
            found |= index.ending[state];
    }
    return found;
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

namespace {

bool isWordCharacter(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_');
}

// Where the shorthand's word that starts at `at` ("pm" or "promax" when `proMax`, else "p") ends, with a word
// boundary after it; -1 when none stands there. Compared unit by unit: both readers ask this at every digit of
// every text a keyword's expansion makes.
qsizetype shorthandWordEnd(QStringView view, qsizetype at, bool proMax)
{
    const auto wordEnd = [&view, at](std::u16string_view word) -> qsizetype {
        const qsizetype end = at + qsizetype(word.size());
        if (end > view.size())
            return -1;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (view.at(at + qsizetype(k)).unicode() != word[k])
                return -1;
        }
        return end == view.size() || !isWordCharacter(view.at(end)) ? end : -1;
    };
    if (!proMax)
        return wordEnd(u"p");
    const qsizetype end = wordEnd(u"pm");
    return end >= 0 ? end : wordEnd(u"promax");
}

} // namespace

// The model shorthand is one or two digits, white space or nothing, then "pm" or "promax" ("15pm": 15 pro max)
// or "p" ("15p": 15 pro), with a word boundary after it, as in the patterns (\d{1,2})\s*(?:pm|promax)\b and
// (\d{1,2})\s*p\b. Whether a text holds one: a digit, white space or nothing, then "p", "pm" or "promax" and no
// ASCII letter, digit or "_" after it. Most texts have none ("15 pro max" has "p" before "r").
bool mayHoldModelShorthand(const QString &text)
{
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        if (!isAsciiDigit(view.at(i)))
            continue;
        qsizetype j = i + 1;
        while (j < view.size() && isEcmaWhiteSpace(view.at(j)))
            ++j;
        if (j < view.size() && view.at(j) == QLatin1Char('p')
            && (shorthandWordEnd(view, j, false) >= 0 || shorthandWordEnd(view, j, true) >= 0))
            return true;
    }
    return false;
}

namespace {

// One shorthand pattern replaced everywhere in a normalised text, as the pattern's global replace does it: one
// or two digits, blanks or none, then "pm" or "promax" (`proMax`) or "p", with a word boundary after; the match
// becomes the digits followed by " pro max" or " pro". Leftmost first, the next search from the match's end;
// two digits are taken where there are two (with one, the second digit would have to be a blank or "p").
QString replaceShorthand(const QString &text, bool proMax)
{
    const QStringView view(text);
    const qsizetype size = view.size();
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < size;) {
        if (!isAsciiDigit(view.at(i))) {
            ++i;
            continue;
        }
        const qsizetype digits = i + 1 < size && isAsciiDigit(view.at(i + 1)) ? 2 : 1;
        qsizetype j = i + digits;
        while (j < size && (isEcmaWhiteSpace(view.at(j)) || isEcmaLineTerminator(view.at(j))))
            ++j;
        const qsizetype end = shorthandWordEnd(view, j, proMax);
        if (end < 0) {
            ++i;
            continue;
        }
        out.append(view.sliced(copied, i + digits - copied));
        out.append(proMax ? QLatin1StringView(" pro max") : QLatin1StringView(" pro"));
        i = copied = end;
    }
    if (copied == 0)
        return text;
    out.append(view.sliced(copied));
    return out;
}

} // namespace

QStringList expandModelShorthand(const QString &text)
{
    const QString n = normalize(text);
    if (n.isEmpty())
        return {};
    const QString c = stripSpaces(n);
    if (!mayHoldModelShorthand(n)) {
        // Neither pattern matches: the forms are n and c, and only c can differ from n.
        if (c != n)
            return {c};
        return {};
    }
    // The texts in order, each once: ten at most, where a list beats a set (a keyword's expansion asks this of
    // every text its steps make).
    std::array<QString, 10> texts;
    std::size_t count = 0;
    const auto add = [&](const QString &t) {
        if (std::find(texts.begin(), texts.begin() + std::ptrdiff_t(count), t) == texts.begin() + std::ptrdiff_t(count))
            texts[count++] = t;
    };
    add(n);
    add(c);
    for (const QString &start : {n, c}) {
        const QString a = replaceShorthand(start, true);
        const QString b = replaceShorthand(start, false);
        add(a);
        add(compact(a));
        add(b);
        add(compact(b));
    }
    QStringList forms;
    for (std::size_t i = 0; i < count; ++i) {
        const QString &s = texts[i];
        const QString t = normalize(s);
        if (!t.isEmpty() && t != n)
            forms.append(t);
        const QString u = stripSpaces(t);
        if (!u.isEmpty() && u != c)
            forms.append(u);
    }
    return forms;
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

} // namespace search_text

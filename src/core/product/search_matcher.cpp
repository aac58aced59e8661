#include "core/product/search_matcher.h"

#include "core/utils/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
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

// The aliases of searchAliasGroups() numbered in table order, for finding all of them in a text in one pass: at
// each position only the aliases that begin with its character are compared.
constexpr std::size_t maxAliasCount = 256;
using AliasSet = std::bitset<maxAliasCount>;

struct AliasIndex {
    std::vector<QString> aliases;                       // by number
    std::vector<std::pair<std::size_t, std::size_t>> groups; // [first, end) numbers of each group
    std::array<std::uint64_t, 16> firsts{};             // first characters folded onto 1,024 bits
    QHash<char16_t, std::vector<std::size_t>> byFirst;
};

const AliasIndex &aliasIndex()
{
    static const AliasIndex index = [] {
        AliasIndex out;
        for (const QStringList &group : searchAliasGroups()) {
            const std::size_t first = out.aliases.size();
            for (const QString &alias : group) {
                if (out.aliases.size() == maxAliasCount)
                    break; // the table holds about 110: never reached
                const char16_t c = alias.front().unicode();
                out.firsts[(c >> 6) & 15] |= std::uint64_t(1) << (c & 63);
                out.byFirst[c].push_back(out.aliases.size());
                out.aliases.push_back(alias);
            }
            out.groups.emplace_back(first, out.aliases.size());
        }
        return out;
    }();
    return index;
}

// Which aliases the text holds (as substrings, overlapping ones too).
AliasSet aliasesIn(const QString &text)
{
    const AliasIndex &index = aliasIndex();
    AliasSet found;
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t c = view[i].unicode();
        if (!(index.firsts[(c >> 6) & 15] & (std::uint64_t(1) << (c & 63))))
            continue;
        const auto candidates = index.byFirst.constFind(c);
        if (candidates == index.byFirst.constEnd())
            continue;
        for (const std::size_t id : *candidates) {
            if (view.mid(i).startsWith(index.aliases[id]))
                found.set(id);
        }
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

// A digit, then white space or nothing, then "p": the only place either shorthand pattern can match. Most
// texts have none, and the patterns are then not run at all.
bool mayHoldModelShorthand(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isAsciiDigit(text.at(i)))
            continue;
        qsizetype j = i + 1;
        while (j < text.size() && isEcmaWhiteSpace(text.at(j)))
            ++j;
        if (j < text.size() && text.at(j) == QLatin1Char('p'))
            return true;
    }
    return false;
}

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

// The forms a keyword's variants are made of: the text itself, its compact form and its shorthand forms, then
// up to three alias steps (an alias found in a form replaced everywhere by each alias of its group, the result
// with its compact and shorthand forms). Each form keeps the fewest steps it takes. The steps are taken from
// the newest forms only: a form's steps give the same results whenever they are taken.
//
// The count of steps grows with the cube of the aliases in the text, so a whole typed title is never expanded
// here: KeywordUnits cuts it into parts that do not act on each other, and each part is expanded on its own.
// `maxSteps` bounds a part that is still too large (a text repeating one alias group over and over): what was
// expanded by then is kept, so such a part misses variants but never matches more than the full expansion.
struct KeywordForms {
    QList<std::pair<QString, int>> forms; // form, fewest steps; the text's own forms first
    bool complete = true;
    // Of every form the steps were taken from: the aliases it holds, and where each step leads (stepKey).
    QHash<int, AliasSet> aliasesOf;
    QHash<quint64, int> next;
};

quint64 stepKey(int form, std::size_t from, std::size_t to)
{
    return quint64(form) << 16 | quint64(from) << 8 | quint64(to);
}

KeywordForms expandKeywordForms(const QString &text, int maxSteps)
{
    KeywordForms result;
    const QString n = normalize(text);
    if (n.isEmpty())
        return result;
    QHash<QString, int> seen; // form: its place in result.forms
    QList<int> frontier;
    const auto add = [&](const QString &form, int depth) {
        if (form.isEmpty())
            return -1;
        const auto found = seen.constFind(form);
        if (found != seen.constEnd())
            return *found;
        const int id = int(result.forms.size());
        seen.insert(form, id);
        result.forms.append({form, depth});
        frontier.append(id);
        return id;
    };
    add(n, 0);
    add(stripSpaces(n), 0);
    for (const QString &form : expandModelShorthand(n))
        add(form, 0);

    int steps = 0;
    for (int depth = 1; depth <= 3 && !frontier.isEmpty(); ++depth) {
        const QList<int> current = std::exchange(frontier, {});
        const AliasIndex &index = aliasIndex();
        for (const int rId : current) {
            const QString r = result.forms.at(rId).first;
            const AliasSet present = aliasesIn(r);
            result.aliasesOf.insert(rId, present);
            if (present.none())
                continue;
            for (const auto &[first, end] : index.groups) {
                for (std::size_t at = first; at < end; ++at) {
                    if (!present.test(at))
                        continue;
                    const QString &a = index.aliases[at];
                    for (std::size_t to = first; to < end; ++to) {
                        if (++steps > maxSteps) {
                            result.complete = false;
                            return result;
                        }
                        const QString ns = normalize(QString(r).replace(a, index.aliases[to]));
                        result.next.insert(stepKey(rId, at, to), add(ns, depth));
                        add(stripSpaces(ns), depth);
                        for (const QString &form : expandModelShorthand(ns))
                            add(form, depth);
                    }
                }
            }
        }
    }
    return result;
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

// ---- keyword parts -----------------------------------------------------------------------------------------
//
// A keyword's variants are the keyword with up to three alias steps taken. A step acts on every place of one
// alias and nowhere else, so a keyword made of parts that no step can reach across (no alias spans two parts,
// now or after any step; no alias can turn up in two parts; the shorthand patterns read one part only) has as
// its variants the parts' own variants put together, with their steps added up. The parts are expanded one by
// one (a part holds one or a few aliases, so a few hundred forms) and a haystack is searched for the parts one
// after the other with at most three steps between them, which gives what searching it for every variant of the
// whole keyword would, without making them.

// Two characters next to each other that a shorthand pattern holds as neighbours, or reads as a word
// boundary: where the last character of one part and the first of the next form such a pair, a step could act
// across them. (Aliases are looked at whole: PartVariants::aliasMayLieAcross.)
bool mayActAcross(char16_t left, char16_t right)
{
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto isWord = [&](char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'z') || c == u'_'; };
    // The shorthand patterns: digits, white space, "p", and the word boundary after "p", "pm" or "promax". A
    // blank between two parts goes in their compact forms, which put them side by side: "15 pm" is read there.
    if (isDigit(left) && right == u'p')
        return true;
    return (left == u'p' || left == u'm' || left == u'x') && isWord(right);
}

// Where an alias can lie across the end of one part and the start of the next: split in two at each place,
// its head must end some variant of the first part (or a whole short variant must end that head) and its tail
// begin some variant of the second (or a whole short variant begin that tail). The pieces are held by their
// 64-bit hashes: two pieces with one hash only make two parts count as acting on each other, which is safe.
quint64 pieceHash(QStringView text)
{
    quint64 h = 1469598103934665603ULL;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

struct AliasPieces {
    struct Split {
        quint64 head;                 // the alias up to the place
        quint64 tail;                 // the rest
        std::vector<quint64> headEnds;  // the head's proper endings
        std::vector<quint64> tailStarts; // the tail's proper beginnings
    };
    QSet<quint64> heads;  // every proper beginning of an alias
    QSet<quint64> tails;  // every proper ending
    QSet<quint64> inner;  // every piece an alias holds inside it or at an end
    std::vector<Split> splits;
    // The aliases with a blank, split at it (head and tail without the blank): where two parts have a blank
    // between them, such an alias lies across it when its head ends the one and its tail begins the other.
    std::vector<Split> blankSplits;
    qsizetype longest = 0;
};

const AliasPieces &aliasPieces()
{
    static const AliasPieces pieces = [] {
        AliasPieces out;
        for (const QString &alias : aliasIndex().aliases) {
            const QStringView w(alias);
            out.longest = std::max(out.longest, w.size());
            for (qsizetype from = 0; from < w.size(); ++from) {
                for (qsizetype to = from + 1; to <= w.size(); ++to)
                    out.inner.insert(pieceHash(w.sliced(from, to - from)));
            }
            for (qsizetype at = 1; at < w.size(); ++at) {
                AliasPieces::Split split;
                split.head = pieceHash(w.first(at));
                split.tail = pieceHash(w.sliced(at));
                out.heads.insert(split.head);
                out.tails.insert(split.tail);
                for (qsizetype from = 1; from < at; ++from)
                    split.headEnds.push_back(pieceHash(w.sliced(from, at - from)));
                for (qsizetype to = at + 1; to < w.size(); ++to)
                    split.tailStarts.push_back(pieceHash(w.sliced(at, to - at)));
                out.splits.push_back(std::move(split));
            }
            for (qsizetype at = 1; at + 1 < w.size(); ++at) {
                if (w[at] != QLatin1Char(' '))
                    continue;
                AliasPieces::Split split;
                split.head = pieceHash(w.first(at));
                split.tail = pieceHash(w.sliced(at + 1));
                for (qsizetype from = 1; from < at; ++from)
                    split.headEnds.push_back(pieceHash(w.sliced(from, at - from)));
                for (qsizetype to = at + 2; to < w.size(); ++to)
                    split.tailStarts.push_back(pieceHash(w.sliced(at + 1, to - at - 1)));
                out.blankSplits.push_back(std::move(split));
            }
        }
        return out;
    }();
    return pieces;
}

bool holdsModelShorthand(const QString &text)
{
    return mayHoldModelShorthand(text)
           && (proMaxShorthandPattern().match(text).hasMatch() || proShorthandPattern().match(text).hasMatch());
}

// Every variant of one keyword part, in compact form, in a trie: a haystack is walked from a position along it.
class PartVariants;
using PartPointer = std::shared_ptr<const PartVariants>;

class PartVariants
{
public:
    PartVariants(const QString &text, bool modelOnly)
        : m_text(text)
    {
        // About 4 million characters of replacing at most, however long the part.
        const int maxSteps = int(std::min<qsizetype>(60000, 4000000 / std::max<qsizetype>(1, text.size())));
        auto expanded = std::make_shared<KeywordForms>(expandKeywordForms(text, maxSteps));
        m_complete = expanded->complete;
        m_nodes.emplace_back();
        bool spaced = false;
        for (const auto &[form, depth] : std::as_const(expanded->forms)) {
            spaced = spaced || form.contains(QLatin1Char(' '));
            m_shorthand = m_shorthand || holdsModelShorthand(form);
            m_aliases |= aliasesIn(form);
            noteEnds(form); // every form, also those a model keyword cannot use: a step may act across its ends
            const QString c = stripSpaces(form);
            if (modelOnly && !isAsciiWord(c))
                continue;
            if (insert(c, depth) && m_compactForms.size() <= maxListedForms)
                m_compactForms.append(c);
        }
        // A part whose forms are its variants as they stand (no blank, no shorthand, all made) can be one of
        // several that are expanded together from their own steps (see the other constructor).
        if (m_complete && !spaced && !m_shorthand && !expanded->forms.isEmpty())
            m_forms = std::move(expanded);
    }

    // Parts no step acts across (no alias or shorthand spans two of them) that share aliases, so that one step
    // may act on several of them: their variants together. A variant of the whole is each part's form after the
    // same steps, one after the other: a step acts on every part that holds its alias and moves it to the form
    // that part's own expansion found for that step. The steps are thus taken on lists of form numbers, not on
    // texts, and only what they reach is made into text. Null when some part is not such a part.
    //
    // A model keyword's parts may have a blank between them (`blankBefore`, one flag per part). Its variants
    // are then the parts' forms put together with those blanks, and the same with none (a step's result comes
    // with its compact form); only an alias with a blank can act across a blank (an alias without one, or a
    // shorthand pattern, acting across the parts put side by side keeps them from being expanded together), and
    // it is found in the text of the forms with their blanks. Such a step is taken on that text, and what
    // follows it by the steps on texts of a single part.
    static PartPointer together(const std::vector<PartPointer> &parts, const std::vector<bool> &blankBefore,
                                bool modelOnly)
    {
        std::vector<const PartVariants *> slots;
        std::vector<bool> blanks;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const PartPointer &part = parts[i];
            if (!part->m_slots.empty()) {
                for (std::size_t j = 0; j < part->m_slots.size(); ++j) {
                    slots.push_back(part->m_slots[j].get());
                    blanks.push_back(j == 0 ? blankBefore[i] : part->m_slotBlanks[j]);
                }
            } else if (part->m_forms) {
                slots.push_back(part.get());
                blanks.push_back(blankBefore[i]);
            } else {
                return nullptr;
            }
        }
        if (!blanks.empty())
            blanks.front() = false;
        auto joined = std::make_shared<PartVariants>();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0 && blankBefore[i])
                joined->m_text += QLatin1Char(' ');
            joined->m_text += parts[i]->m_text;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const PartPointer &part = parts[i];
            if (!part->m_slots.empty()) {
                joined->m_slots.insert(joined->m_slots.end(), part->m_slots.begin(), part->m_slots.end());
            } else {
                joined->m_slots.push_back(part);
            }
        }
        joined->m_slotBlanks = blanks;
        joined->expandTogether(slots, blanks, modelOnly);
        return joined;
    }

    PartVariants() = default;

    const QString &text() const { return m_text; }
    bool complete() const { return m_complete; }
    bool holdsShorthand() const { return m_shorthand; }
    const QSet<char16_t> &firstChars() const { return m_firstChars; }
    const QSet<char16_t> &lastChars() const { return m_lastChars; }
    bool sharesAliasWith(const PartVariants &other) const
    {
        return (m_aliases & other.m_aliases).any();
    }
    bool mayStartWith(char16_t c) const { return m_startBits[(c >> 6) & 15] & (std::uint64_t(1) << (c & 63)); }
    // Whether some alias could lie across this part's end and the start of `next`: read just after it, or
    // (`blankBetween`) an alias with a blank, read with one blank between them.
    bool aliasMayLieAcross(const PartVariants &next, bool blankBetween = false) const
    {
        const AliasPieces &pieces = aliasPieces();
        for (const AliasPieces::Split &split : blankBetween ? pieces.blankSplits : pieces.splits) {
            const bool before = m_endings.contains(split.head)
                                || std::any_of(split.headEnds.cbegin(), split.headEnds.cend(),
                                               [this](quint64 h) { return m_shortForms.contains(h); });
            if (!before)
                continue;
            if (next.m_beginnings.contains(split.tail)
                || std::any_of(split.tailStarts.cbegin(), split.tailStarts.cend(),
                               [&next](quint64 h) { return next.m_shortForms.contains(h); }))
                return true;
        }
        return false;
    }
    // Every variant in compact form, each once (listed up to a few hundred: formCount says how many there are).
    const QStringList &compactForms() const { return m_compactForms; }
    std::size_t formCount() const { return m_formCount; }
    std::size_t longestForm() const { return m_longest; }

    // Calls `found(end, depth, letters, digits)` for every variant that starts at `start` in `text`.
    template<typename Found>
    bool walk(std::u16string_view text, std::size_t start, Found &&found) const
    {
        std::uint32_t node = 0;
        for (std::size_t i = start; i < text.size(); ++i) {
            node = child(node, text[i]);
            if (node == 0)
                return false;
            const Node &n = m_nodes[node];
            if (n.depth <= 3 && found(i + 1, int(n.depth), n.letters, n.digits))
                return true;
        }
        return false;
    }

private:
    static constexpr qsizetype maxListedForms = 1024;

    static bool isAsciiWord(QStringView text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return isAsciiLetter(ch) || isAsciiDigit(ch); });
    }

    void noteEnds(QStringView form)
    {
        if (form.isEmpty())
            return;
        const char16_t c0 = form.front().unicode();
        m_startBits[(c0 >> 6) & 15] |= std::uint64_t(1) << (c0 & 63);
        m_firstChars.insert(c0);
        m_lastChars.insert(form.back().unicode());
        const AliasPieces &pieces = aliasPieces();
        for (qsizetype length = 1; length < pieces.longest && length <= form.size(); ++length) {
            const quint64 ending = pieceHash(form.last(length));
            if (pieces.heads.contains(ending))
                m_endings.insert(ending);
            const quint64 beginning = pieceHash(form.first(length));
            if (pieces.tails.contains(beginning))
                m_beginnings.insert(beginning);
        }
        if (form.size() < pieces.longest) {
            const quint64 whole = pieceHash(form);
            if (pieces.inner.contains(whole))
                m_shortForms.insert(whole);
        }
    }

    void expandTogether(const std::vector<const PartVariants *> &slots, const std::vector<bool> &blankBefore,
                        bool modelOnly)
    {
        const std::size_t count = slots.size();
        const AliasIndex &index = aliasIndex();
        const bool blanks = std::find(blankBefore.begin(), blankBefore.end(), true) != blankBefore.end();
        // A variant: the form number of each part, then whether the blanks between parts are kept (1) or not
        // (0), kept as a text of numbers for hashing.
        QHash<std::u32string, int> seen;
        std::vector<std::pair<std::u32string, int>> variants; // numbers, fewest steps
        const auto add = [&](std::u32string numbers, int depth) {
            if (seen.contains(numbers))
                return;
            seen.insert(numbers, depth);
            variants.emplace_back(std::move(numbers), depth);
        };
        const auto textOf = [&](const std::u32string &numbers) {
            QString text;
            const bool spaced = numbers[count] != U'\0';
            for (std::size_t slot = 0; slot < count; ++slot) {
                if (spaced && blankBefore[slot])
                    text += QLatin1Char(' ');
                text += slots[slot]->m_forms->forms.at(int(numbers[slot])).first;
            }
            return text;
        };
        // Texts reached by a step across a blank, with their fewest steps, expanded as texts.
        QHash<QString, int> textDepth;
        std::vector<QString> texts;
        const auto addText = [&](const QString &text, int depth) {
            if (text.isEmpty())
                return;
            const auto found = textDepth.find(text);
            if (found != textDepth.end()) {
                *found = std::min(*found, depth);
                return;
            }
            textDepth.insert(text, depth);
            texts.push_back(text);
        };
        const auto addStep = [&](const QString &ns, int depth) {
            addText(ns, depth);
            addText(stripSpaces(ns), depth);
            for (const QString &form : expandModelShorthand(ns))
                addText(form, depth);
        };
        // The aliases with a blank: only they can lie across one.
        AliasSet withBlank;
        for (std::size_t id = 0; id < index.aliases.size(); ++id) {
            if (index.aliases[id].contains(QLatin1Char(' ')))
                withBlank.set(id);
        }
        int steps = 0;
        const int maxSteps = 60000;
        std::u32string start(count + 1, U'\0'); // each part's own text is its first form
        add(start, 0);
        if (blanks) {
            start[count] = U'\1';
            add(start, 0);
        }
        m_nodes.emplace_back();
        for (std::size_t at = 0; at < variants.size() && m_complete; ++at) {
            const std::u32string numbers = variants[at].first;
            const int depth = variants[at].second;
            if (depth >= 3)
                continue;
            AliasSet present;
            for (std::size_t slot = 0; slot < count; ++slot)
                present |= slots[slot]->m_forms->aliasesOf.value(int(numbers[slot]));
            // The parts' forms hold no blank: an alias with a blank in the spaced text lies across one.
            AliasSet across;
            QString spacedText;
            if (numbers[count] != U'\0') {
                spacedText = textOf(numbers);
                across = aliasesIn(spacedText) & withBlank;
            }
            for (const auto &[first, end] : index.groups) {
                for (std::size_t from = first; from < end && m_complete; ++from) {
                    if (!present.test(from) && !across.test(from))
                        continue;
                    for (std::size_t to = first; to < end && m_complete; ++to) {
                        if (++steps > maxSteps) {
                            m_complete = false; // what was reached is kept, as for a single part
                            break;
                        }
                        if (across.test(from)) {
                            addStep(normalize(QString(spacedText).replace(index.aliases[from], index.aliases[to])),
                                    depth + 1);
                            continue;
                        }
                        std::u32string moved = numbers;
                        for (std::size_t slot = 0; slot < count; ++slot) {
                            const KeywordForms &forms = *slots[slot]->m_forms;
                            if (forms.aliasesOf.value(int(numbers[slot])).test(from))
                                moved[slot] = char32_t(forms.next.value(stepKey(int(numbers[slot]), from, to)));
                        }
                        if (moved[count] != U'\0') {
                            add(moved, depth + 1);
                            moved[count] = U'\0'; // and its compact form
                        }
                        add(std::move(moved), depth + 1);
                    }
                }
            }
        }
        // The texts, by the steps on a text, in the order of their steps (a text reached again by fewer steps
        // than first is taken again).
        for (int depth = 1; depth < 3 && m_complete; ++depth) {
            for (std::size_t at = 0; at < texts.size() && m_complete; ++at) {
                const QString r = texts[at];
                if (textDepth.value(r) != depth)
                    continue;
                const AliasSet present = aliasesIn(r);
                for (const auto &[first, end] : index.groups) {
                    for (std::size_t from = first; from < end && m_complete; ++from) {
                        if (!present.test(from))
                            continue;
                        for (std::size_t to = first; to < end; ++to) {
                            if (++steps > maxSteps) {
                                m_complete = false;
                                break;
                            }
                            addStep(normalize(QString(r).replace(index.aliases[from], index.aliases[to])), depth + 1);
                        }
                    }
                }
            }
        }
        const auto note = [&](const QString &text, int depth) {
            m_aliases |= aliasesIn(text);
            noteEnds(text);
            const QString c = stripSpaces(text);
            if (modelOnly && !isAsciiWord(c))
                return;
            if (insert(c, depth) && m_compactForms.size() <= maxListedForms)
                m_compactForms.append(c);
        };
        for (const auto &[numbers, depth] : variants)
            note(textOf(numbers), depth);
        for (const QString &text : texts)
            note(text, textDepth.value(text));
    }

    struct Node {
        std::vector<std::pair<char16_t, std::uint32_t>> children;
        std::uint8_t depth = 255;
        bool letters = false;
        bool digits = false;
    };

    std::uint32_t child(std::uint32_t node, char16_t c) const
    {
        for (const auto &[key, next] : m_nodes[node].children) {
            if (key == c)
                return next;
        }
        return 0;
    }

    bool insert(const QString &form, int depth)
    {
        if (form.isEmpty())
            return false;
        std::uint32_t node = 0;
        for (const QChar ch : form) {
            std::uint32_t next = child(node, ch.unicode());
            if (next == 0) {
                next = std::uint32_t(m_nodes.size());
                m_nodes[node].children.emplace_back(ch.unicode(), next);
                m_nodes.emplace_back();
            }
            node = next;
        }
        m_longest = std::max(m_longest, std::size_t(form.size()));
        Node &end = m_nodes[node];
        const bool added = end.depth == 255;
        if (added)
            ++m_formCount;
        end.depth = std::uint8_t(std::min<int>(end.depth, depth));
        end.letters = std::any_of(form.cbegin(), form.cend(), isAsciiLetter);
        end.digits = std::any_of(form.cbegin(), form.cend(), isAsciiDigit);
        return added;
    }

    QString m_text;
    bool m_complete = true;
    bool m_shorthand = false;
    QSet<char16_t> m_firstChars;
    QSet<char16_t> m_lastChars;
    AliasSet m_aliases; // every alias any variant holds
    std::vector<Node> m_nodes;
    std::array<std::uint64_t, 16> m_startBits{};
    QStringList m_compactForms;
    std::size_t m_formCount = 0;
    std::size_t m_longest = 0;
    QSet<quint64> m_endings;    // endings of variants that begin some alias
    QSet<quint64> m_beginnings; // beginnings of variants that end some alias
    QSet<quint64> m_shortForms; // whole variants some alias holds
    std::shared_ptr<const KeywordForms> m_forms; // kept when the part can be expanded with others
    std::vector<PartPointer> m_slots;            // the parts this one was expanded together from
    std::vector<bool> m_slotBlanks;              // whether a blank comes before each of them
};

// Parts recur from keystroke to keystroke (the title typed so far keeps its parts): they are kept per text.
struct KeywordCaches {
    QHash<QString, PartPointer> parts[2];                        // by part text; [1]: model keywords
    QHash<QString, std::shared_ptr<const class KeywordTest>> tests[2]; // by normalised token or keyword
};

KeywordCaches &keywordCaches()
{
    thread_local KeywordCaches caches;
    return caches;
}

PartPointer partVariants(const QString &text, bool modelOnly)
{
    QHash<QString, PartPointer> &parts = keywordCaches().parts[modelOnly ? 1 : 0];
    const auto found = parts.constFind(text);
    if (found != parts.constEnd())
        return *found;
    if (parts.size() > 1023)
        parts.clear();
    PartPointer part = std::make_shared<const PartVariants>(text, modelOnly);
    parts.insert(text, part);
    return part;
}

// Parts expanded together, kept under their text like the others (either way of expanding gives the same forms).
PartPointer cachedTogether(const QString &text, const std::vector<PartPointer> &range,
                           const std::vector<bool> &blankBefore, bool modelOnly)
{
    QHash<QString, PartPointer> &parts = keywordCaches().parts[modelOnly ? 1 : 0];
    const auto found = parts.constFind(text);
    if (found != parts.constEnd())
        return *found;
    PartPointer part = PartVariants::together(range, blankBefore, modelOnly);
    if (!part)
        return nullptr;
    if (parts.size() > 1023)
        parts.clear();
    parts.insert(text, part);
    return part;
}

// A normalised keyword (or one token of it) cut into parts that no step acts across, spaces left out.
class KeywordParts
{
public:
    KeywordParts() = default;
    KeywordParts(const QString &normalized, bool modelOnly)
    {
        // First cut: each run of overlapping alias places is a part, each run of other characters between them
        // another, a space on its own.
        std::vector<std::pair<qsizetype, qsizetype>> places; // [start, end)
        for (const QStringList &group : searchAliasGroups()) {
            for (const QString &alias : group) {
                for (qsizetype at = normalized.indexOf(alias); at >= 0; at = normalized.indexOf(alias, at + 1))
                    places.emplace_back(at, at + alias.size());
            }
        }
        std::sort(places.begin(), places.end());
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        std::size_t next = 0;
        for (qsizetype i = 0; i < normalized.size();) {
            if (next < places.size() && places[next].first == i) {
                qsizetype end = places[next].second;
                while (next < places.size() && places[next].first < end)
                    end = std::max(end, places[next++].second);
                spans.emplace_back(i, end);
                i = end;
                continue;
            }
            const qsizetype until = next < places.size() ? places[next].first : normalized.size();
            if (normalized.at(i) == QLatin1Char(' ')) {
                spans.emplace_back(i, i + 1);
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < until && normalized.at(end) != QLatin1Char(' '))
                ++end;
            spans.emplace_back(i, end);
            i = end;
        }

        // Then the parts a step could act across are joined, until none is left.
        std::vector<PartPointer> parts;
        for (const auto &[from, to] : spans)
            parts.push_back(partVariants(normalized.mid(from, to - from), modelOnly));
        const auto isSpace = [](const PartPointer &part) { return part->text() == QStringLiteral(" "); };
        // Parts [from, to], both not spaces. Parts that only share aliases (no step acts across any two
        // neighbours among them, `apart`) are expanded together from their own steps when they allow it.
        const auto join = [&](std::size_t from, std::size_t to, bool apart) {
            QString text;
            for (std::size_t i = from; i <= to; ++i)
                text += parts[i]->text();
            PartPointer joined;
            if (apart) {
                // The parts, each with whether a blank comes before it.
                std::vector<PartPointer> range;
                std::vector<bool> blankBefore;
                bool blank = false;
                for (std::size_t i = from; i <= to; ++i) {
                    if (isSpace(parts[i])) {
                        blank = true;
                        continue;
                    }
                    range.push_back(parts[i]);
                    blankBefore.push_back(std::exchange(blank, false));
                }
                joined = cachedTogether(text, range, blankBefore, modelOnly);
            }
            parts.erase(parts.begin() + std::ptrdiff_t(from) + 1, parts.begin() + std::ptrdiff_t(to) + 1);
            parts[from] = joined ? joined : partVariants(text, modelOnly);
        };
        enum class Across { nothing, aliasWithBlank, step };
        const auto actAcross = [](const PartVariants &left, const PartVariants &right, bool spaceBetween) {
            // A blank between disappears in the compact forms, which put the two parts side by side: the
            // shorthand patterns' blanks ("15 pm") and word boundaries are read there too.
            if (left.aliasMayLieAcross(right))
                return Across::step;
            for (const char16_t l : left.lastChars()) {
                for (const char16_t r : right.firstChars()) {
                    if (mayActAcross(l, r))
                        return Across::step;
                }
            }
            // Kept with the blank, only an alias with a blank reaches across it ("ch a" over "iwatch apple"):
            // the two can still be expanded together, which takes such a step on their text.
            if (spaceBetween && left.aliasMayLieAcross(right, true))
                return Across::aliasWithBlank;
            return Across::nothing;
        };
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i + 1 < parts.size();) {
                const bool spaceBetween = isSpace(parts[i + 1]);
                const std::size_t next = spaceBetween ? i + 2 : i + 1;
                const Across across = !isSpace(parts[i]) && next < parts.size()
                                          ? actAcross(*parts[i], *parts[next], spaceBetween)
                                          : Across::nothing;
                if (across != Across::nothing) {
                    // The joined part may act across its new neighbour: looked at again.
                    join(i, next, across == Across::aliasWithBlank);
                    joined = true;
                    continue;
                }
                ++i;
            }
            for (std::size_t i = 0; i < parts.size() && !joined; ++i) {
                for (std::size_t j = parts.size(); j-- > i + 1 && !joined;) {
                    if (isSpace(parts[i]) || isSpace(parts[j]))
                        continue;
                    // One step acts on every place of its alias, and the shorthand patterns on every match.
                    if (parts[i]->sharesAliasWith(*parts[j])
                        || (parts[i]->holdsShorthand() && parts[j]->holdsShorthand())) {
                        join(i, j, true);
                        joined = true;
                    }
                }
            }
        }
        for (PartPointer &part : parts) {
            if (!isSpace(part))
                m_parts.push_back(std::move(part));
        }
        m_modelOnly = modelOnly;
        // Every part is found where the keyword is: the part of fewest variants, when they are few and all
        // listed, rules most texts out in one pass before the walk (one variant of it must be in the text).
        const PartVariants *rarest = nullptr;
        for (const PartPointer &part : m_parts) {
            if (std::size_t(part->compactForms().size()) == part->formCount()
                && (!rarest || part->formCount() < rarest->formCount()))
                rarest = part.get();
        }
        if (m_parts.size() > 1 && rarest) {
            const QStringList needles = minimalNeedles(rarest->compactForms());
            if (!needles.isEmpty() && needles.size() <= 64)
                m_filter = NeedleSet(needles);
        }
    }

    const std::vector<PartPointer> &parts() const { return m_parts; }

    // Whether the text holds the parts one after the other, each as one of its variants, with three steps at
    // most between them (and, for a model keyword, letters and digits somewhere in what was found).
    //
    // One pass over the text: at each position, the parts that may start there (the first one anywhere, a
    // later one where the one before it ended) are walked once along their tries, and where a variant ends the
    // next part is marked as started there, with the steps left and whether letters and digits were seen. A
    // mark lies at most one variant's length ahead, so the marks are kept in a ring of that many positions: the
    // work is the text's length times the parts times the longest variant, and the memory the parts times the
    // longest variant, whatever the text.
    bool foundIn(std::u16string_view text) const
    {
        if (m_parts.empty())
            return false;
        if (m_filter.size() > 0 && !m_filter.foundIn(text))
            return false;
        const std::size_t partCount = m_parts.size();
        const PartVariants &first = *m_parts.front();
        if (partCount == 1) {
            // One part: any variant of it, anywhere.
            for (std::size_t at = 0; at < text.size(); ++at) {
                if (first.mayStartWith(text[at])
                    && first.walk(text, at, [this](std::size_t, int, bool l, bool d) { return !m_modelOnly || (l && d); }))
                    return true;
            }
            return false;
        }
        std::size_t window = 1;
        for (const PartPointer &part : m_parts)
            window = std::max(window, part->longestForm() + 1);
        // Per position in the ring and part: one bit per (steps left, letters seen, digits seen). Most keywords
        // fit in a buffer on the stack (the matcher runs per item of a list).
        std::array<std::uint16_t, 1024> small{};
        std::vector<std::uint16_t> large;
        std::uint16_t *marks = small.data();
        if (window * partCount > small.size()) {
            large.assign(window * partCount, 0);
            marks = large.data();
        }
        const std::uint16_t startMark = std::uint16_t(1) << stateBit(3, false, false);
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::uint16_t *slot = marks + (at % window) * partCount;
            if (first.mayStartWith(text[at]))
                slot[0] |= startMark;
            for (std::size_t part = 0; part < partCount; ++part) {
                const std::uint16_t states = std::exchange(slot[part], std::uint16_t(0));
                if (states == 0)
                    continue;
                const bool last = part + 1 == partCount;
                const bool found = m_parts[part]->walk(text, at, [&](std::size_t end, int depth, bool l, bool d) {
                    for (int bit = 0; bit < 16; ++bit) {
                        if (!(states & (1 << bit)))
                            continue;
                        const int budget = bit >> 2;
                        if (depth > budget)
                            continue;
                        // Only a model keyword asks for letters and digits: other searches keep no flags.
                        const bool letters = m_modelOnly && ((bit & 2) || l);
                        const bool digits = m_modelOnly && ((bit & 1) || d);
                        if (last) {
                            if (!m_modelOnly || (letters && digits))
                                return true;
                            continue;
                        }
                        marks[(end % window) * partCount + part + 1] |=
                            std::uint16_t(1) << stateBit(budget - depth, letters, digits);
                    }
                    return false;
                });
                if (found)
                    return true;
            }
        }
        return false;
    }

private:
    static constexpr int stateBit(int budget, bool letters, bool digits)
    {
        return budget * 4 + (letters ? 2 : 0) + (digits ? 1 : 0);
    }

    std::vector<PartPointer> m_parts;
    bool m_modelOnly = false;
    NeedleSet m_filter; // empty: none
};

// One token's test (or, for a model keyword, the whole keyword's): a needle set when the keyword is one part of
// few variants, else the parts one after the other.
class KeywordTest
{
public:
    KeywordTest(const QString &normalized, bool modelOnly)
    {
        if (normalized.size() > maxExpandedLength) {
            // Longer than any name typed or scanned: searched as it stands.
            m_needles = NeedleSet(QStringList{stripSpaces(normalized)});
            m_byNeedles = true;
            return;
        }
        m_parts = KeywordParts(normalized, modelOnly);
        const std::vector<PartPointer> &parts = m_parts.parts();
        // One part of up to a thousand variants (a brand's name: "苹果" has 742) is searched for the few that hold
        // no other, when they are few: one pass over a text tries them together.
        if (parts.size() != 1 || parts.front()->formCount() > 1024)
            return;
        QStringList needles;
        for (const QString &form : parts.front()->compactForms()) {
            if (!modelOnly || looksLikeCompactModelKeyword(form))
                needles.append(form);
        }
        needles = minimalNeedles(needles);
        if (needles.size() > 256)
            return;
        m_needles = NeedleSet(needles);
        m_byNeedles = true;
    }

    bool foundIn(std::u16string_view text) const
    {
        return m_byNeedles ? m_needles.foundIn(text) : m_parts.foundIn(text);
    }
    // How soon a test is likely to rule an item out: fewer needles first.
    std::size_t weight() const { return m_byNeedles ? m_needles.size() : std::size_t(-1); }

private:
    static constexpr qsizetype maxExpandedLength = 256;

    KeywordParts m_parts;
    NeedleSet m_needles;
    bool m_byNeedles = false;
};

using KeywordTestPointer = std::shared_ptr<const KeywordTest>;

// Per token, as typed keystroke after keystroke (a cache of 256, emptied wholesale at its limit).
KeywordTestPointer cachedKeywordTest(const QString &normalized, bool modelOnly)
{
    QHash<QString, KeywordTestPointer> &tests = keywordCaches().tests[modelOnly ? 1 : 0];
    const auto found = tests.constFind(normalized);
    if (found != tests.constEnd())
        return *found;
    if (tests.size() > 255)
        tests.clear();
    KeywordTestPointer test = std::make_shared<const KeywordTest>(normalized, modelOnly);
    tests.insert(normalized, test);
    return test;
}

struct PreparedKeyword {
    QString keyword;
    bool matchesAll = false;        // blank keyword, or punctuation only
    QString compact;                // the whole keyword
    bool compactModel = false;
    QList<KeywordTestPointer> tokenTests;  // every token must be found
    KeywordTestPointer modelTest;   // compact model keywords: the whole keyword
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
        // The whole keyword is one of the variants, so one search for them answers what searching for the
        // keyword and then for its variants would.
        prepared.modelTest = cachedKeywordTest(n, true);
    } else {
        for (const QString &token : n.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            prepared.tokenTests.append(cachedKeywordTest(token, false));
        // Every token must be found, in any order: the tokens quicker to rule an item out are tried first.
        std::stable_sort(prepared.tokenTests.begin(), prepared.tokenTests.end(),
                         [](const KeywordTestPointer &a, const KeywordTestPointer &b) { return a->weight() < b->weight(); });
    }
    return prepared;
}

// Every keystroke asks about one keyword for a whole list: the last prepared keyword is kept.
PreparedKeyword &lastPreparedKeyword()
{
    thread_local PreparedKeyword last = prepareKeyword(QString());
    return last;
}

const PreparedKeyword &preparedKeyword(const QString &keyword)
{
    PreparedKeyword &last = lastPreparedKeyword();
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
        return keyword.modelTest->foundIn(view);
    return std::all_of(keyword.tokenTests.cbegin(), keyword.tokenTests.cend(),
                       [view](const KeywordTestPointer &test) { return test->foundIn(view); });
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
    thread_local QHash<QString, SearchHaystack> cache;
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

void SearchMatcher::clearKeywordCachesForTesting()
{
    lastPreparedKeyword() = prepareKeyword(QString());
    KeywordCaches &caches = keywordCaches();
    for (int i = 0; i < 2; ++i) {
        caches.parts[i].clear();
        caches.tests[i].clear();
    }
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

// Brand and model reading: the brand alias table, the canonical model form and the model readers of About
// screen lines.
#include "core/product/smart_brand_category.h"
#include "core/utils/ecma_regex.h"
#include "features/smart_entry/presentation/smart_entry_reader_support.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_model_readers {

using namespace smart_entry::detail;

// Replaces the first match only.
QString replaceFirst(const QString &text, const QRegularExpression &re, const QString &replacement)
{
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    // Groups are filled in from the highest number down, so that "\1" cannot eat the start of a
    // two-digit reference such as "\10". Text before and after the match stays as it was.
    QString expanded = replacement;
    for (int g = m.lastCapturedIndex(); g >= 1; --g)
        expanded.replace(u'\\' + QString::number(g), m.captured(g));
    return text.left(m.capturedStart(0)) + expanded + text.mid(m.capturedEnd(0));
}

// "x 100 Pro" -> "X100 Pro": a single letter and the number after it join.
QString joinLetterAndNumber(const QString &text)
{
    // The lookahead joins the pair only before a known variant word or at the end: "x 100 Pro"
    // joins, "x 100 abc" does not, and neither does a number of four digits. The matches are
    // rebuilt by hand because the letter is also upper-cased, which a replacement string cannot
    // do.
    static const QRegularExpression re = ecmaRegex(
        uR"(\b([A-Z])\s+(\d{1,3})(?=\s*(?:Pro\s*Max|Pro\+?|Ultra|Max|Plus|mini|SE|Fold|Flip|Power|Turbo|$)))"_s, ci);
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart(0) - last) + m.captured(1).toUpper() + m.captured(2);
        last = m.capturedEnd(0);
    }
    return out + text.mid(last);
}

// Words that end a model name: `stripModelNoise` cuts at the earliest of them that does not open
// the text. Both sides are upper-cased there, so the Latin labels match in either case.
const QStringList &modelNoiseLabels()
{
    static const QStringList labels = {u"颜色"_s, u"机身颜色"_s, u"外观颜色"_s, u"容量"_s, u"存储"_s, u"内存"_s,
                                       u"版本"_s, u"网络"_s, u"IMEI"_s, u"IMEI1"_s, u"IMEI2"_s, u"MEID"_s,
                                       u"序列号"_s, u"S/N"_s, u"SN"_s, u"条码"_s, u"保修信息"_s, u"生产日期"_s};
    return labels;
}

struct BrandPattern {
    QRegularExpression re;
    bool samsungDefault = false;
};

// Group 1 is the brand, group 2 the series with its number and variant. In the last pattern the
// brand is optional, so a bare "Galaxy S24" still matches; the caller then puts "Samsung" in
// front.
const QList<QRegularExpression> &knownSeriesPatterns()
{
    static const QList<QRegularExpression> patterns = {
        ecmaRegex(uR"(\b(OPPO)\s*((?:Find\s*X|Find\s*N|Reno|Ace|K|A)\s*[1-9]\d?(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e))?))"_s, ci),
        ecmaRegex(uR"(\b(vivo|iQOO|IQOO|IQO0|IQ00)\s*((?:X|S|Y|V|Z|Neo|T|U|NEX)\s*[1-9]\d{0,2}(?:\s*(?:Pro\s*Max|Pro\+?|Ultra|Max|Plus|mini|SE|s|e))?))"_s, ci),
        ecmaRegex(uR"(\b(HONOR|荣耀)\s*((?:Magic|X|Play|畅玩|数字)\s*[A-Za-z0-9]+(?:\s*(?:RSR|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|GT|SE|s|e))?))"_s, ci),
        ecmaRegex(uR"(\b(HUAWEI|华为)\s*((?:Mate|Pura|Nova|nova|P|Enjoy|畅享|麦芒)\s*[A-Za-z0-9]+(?:\s*(?:RS|Ultimate|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|Art|SE|s|e))?|Pocket\s*[A-Za-z0-9]*(?:\s*(?:S|Pro))?))"_s, ci),
        ecmaRegex(uR"(\b(MEIZU|魅族)\s*([0-9]{1,2}(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|Note|mini))?))"_s, ci),
        ecmaRegex(uR"(\b(Redmi|REDMI|红米)\s*((?:K|Note|Turbo|A|Pad|Book)\s*[A-Za-z0-9]+(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e|至尊版))?))"_s, ci),
        ecmaRegex(uR"(\b(Xiaomi|小米)\s*((?:MIX\s*(?:Fold|Flip)?\s*[A-Za-z0-9]*|Civi\s*[A-Za-z0-9]+|Note\s*[A-Za-z0-9]+|[1-9]\d?)(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e|青春版|至尊版))?))"_s, ci),
        ecmaRegex(uR"(\b(OnePlus|一加)\s*((?:(?:Ace\s*)?[1-9]\d?|Open)(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|T|R|RT|V|Turbo|SE|s|e))?))"_s, ci),
        ecmaRegex(uR"(\b(Samsung|三星)\s*((?:Galaxy\s*)?(?:S|Z|A|M)\s*[0-9]{1,2}(?:\s*(?:Ultra|Plus|FE|Fold|Flip))?))"_s, ci),
        ecmaRegex(uR"(\b(Samsung|三星)?\s*(Galaxy\s*(?:S|Z|A|M)\s*[0-9]{1,2}(?:\s*(?:Ultra|Plus|FE|Fold|Flip))?))"_s, ci),
    };
    return patterns;
}

struct GluedPattern {
    QRegularExpression re;
    int shape; // 1: brand + space + trimmed group 2 + group 3; 2: Samsung; 3: "Google " + g1; 4: "Nothing " + g1; 5: g1 + " " + g2
};

// Patterns for a model number that runs straight into the memory figure. The lookahead demands the
// figure and its "/" but leaves them out of the match: in "Redmi K7012GB/256GB" the greedy two
// digits take "70", the lookahead is content with "12GB/", and the parts give "Redmi K70". The
// first pattern that matches wins, so the order of the list matters.
const QList<GluedPattern> &gluedPatterns()
{
    static const QList<GluedPattern> patterns = {
        {ecmaRegex(uR"(\b(MEIZU|魅族|Xiaomi|小米|Redmi|红米|iQOO)\s*([A-Za-z]*\s*)?([0-9]{1,2})(?=\d{1,3}(?:\.\d+)?\s*(?:GB|G|TB)\s*\/))"_s, ci), 1},
        {ecmaRegex(uR"(\b(Samsung|三星)?\s*((?:Galaxy\s*)?S\s*[0-9]{1,2}(?:\s*(?:Ultra|Plus|FE))?)(?=\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/))"_s, ci), 2},
        {ecmaRegex(uR"(\b(?:Google\s*)?(Pixel\s*(?:1[0-9]|[1-9])(?:\s*(?:Pro\s*Fold|Pro|XL|Fold|a))?)(?=(?:[1-9]\d{0,2}(?:\.\d+)?|0?\.\d+)\s*(?:GB|G|TB)\s*\/))"_s, ci), 3},
        {ecmaRegex(uR"(\b(?:Nothing\s*)?(Phone\s*(?:1[0-9]|[1-9])(?:\s*(?:a|Pro))?)(?=(?:[1-9]\d{0,2}(?:\.\d+)?|0?\.\d+)\s*(?:GB|G|TB)\s*\/))"_s, ci), 4},
        {ecmaRegex(uR"(\b(OnePlus|一加)\s*((?:Ace\s*)?[1-9]\d?(?:\s*(?:Pro|T|R|RT|V|Turbo|Ultra|Max))?)(?=(?:[1-9]\d{0,2}(?:\.\d+)?|0?\.\d+)\s*(?:GB|G|TB)\s*\/))"_s, ci), 5},
        {ecmaRegex(uR"(\b(HUAWEI|华为|HONOR|荣耀)\s*((?:Mate|Pura|Nova|Magic|P)\s*[1-9]\d?(?:\s*(?:Pro\s*Max|Pro\+?|Ultra|Max|Plus|RS|Pocket|SE|s|e))?)(?=(?:[1-9]\d{0,2}(?:\.\d+)?|0?\.\d+)\s*(?:GB|G|TB)\s*\/))"_s, ci), 5},
        {ecmaRegex(uR"(\b(OPPO)\s*((?:Find\s*X|Find\s*N|Reno|Ace|K|A)\s*[1-9]\d?(?:\s*(?:Pro\+?|Ultra|Max|Plus|SE|s|e))?)(?=(?:[1-9]\d{0,2}(?:\.\d+)?|0?\.\d+)\s*(?:GB|G|TB)\s*\/))"_s, ci), 5},
        {ecmaRegex(uR"(\b(vivo|iQOO)\s*((?:X|S|Y|V|Z|Neo|T|U|NEX)\s*[1-9]\d{0,2}(?:\s*(?:Pro\s*Max|Pro\+?|Ultra|Max|Plus|mini|SE|s|e))?)(?=(?:[1-9]\d{0,2}(?:\.\d+)?|0?\.\d+)\s*(?:GB|G|TB)\s*\/))"_s, ci), 5},
        {ecmaRegex(uR"(\b(HUAWEI|华为|HONOR|荣耀|OPPO|OnePlus|一加|vivo|realme|真我|Google|Pixel|Nothing)\s*((?:Mate|Pura|Nova|Magic|Find\s*X|Find\s*N|Reno|Ace|GT|X|Y|S|A|Pixel|Phone)\s*[0-9]{1,3}(?:\s*(?:Pro\s*Max|Pro\+?|Ultra|Max|Plus|mini|Fold|Flip|FE|SE|Turbo|Power|s|e))?)(?=\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/))"_s, ci), 5},
        {ecmaRegex(uR"(\b(HUAWEI|华为|HONOR|荣耀|OPPO|OnePlus|一加|vivo|realme|真我|Samsung|三星|Google|Pixel|Nothing)\s*((?:Mate|Pura|Nova|Magic|Find\s*X|Find\s*N|Reno|Ace|GT|X|Y|S|A|Galaxy\s*S|Galaxy\s*Z|Note|Pixel|Phone)\s*[0-9]{1,3})(?=\d{1,3}(?:\.\d+)?\s*(?:GB|G|TB)\s*\/))"_s, ci), 5},
    };
    return patterns;
}

// Series patterns for a line that does not name its brand. The argument must be the lower-cased
// display name, which for several brands is Chinese. A brand without a row, such as "苹果", gives
// nullptr, so the caller must check. The pointer leads into a static list and stays valid.
const QRegularExpression *seriesPatternFor(const QString &brandLower)
{
    static const QList<std::pair<QString, QRegularExpression>> patterns = {
        {u"oppo"_s, ecmaRegex(uR"(((?:Find\s*X|Find\s*N|Reno|Ace|K|A)\s*[1-9]\d?(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e))?))"_s, ci)},
        {u"vivo"_s, ecmaRegex(uR"(((?:X|S|Y|V|Z|Neo|T|U|NEX)\s*[1-9]\d{0,2}(?:\s*(?:Pro\s*Max|Pro\+?|Ultra|Max|Plus|mini|SE|s|e))?))"_s, ci)},
        {u"iqoo"_s, ecmaRegex(uR"(((?:Z|Neo|T|U|NEX)\s*[1-9]\d{0,2}(?:\s*(?:Pro\s*Max|Pro\+?|Ultra|Max|Plus|Turbo|mini|SE|s|e))?))"_s, ci)},
        {u"荣耀"_s, ecmaRegex(uR"(((?:Magic|X|Play|畅玩|数字)\s*[A-Za-z0-9]+(?:\s*(?:RSR|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|GT|SE|s|e))?))"_s, ci)},
        {u"华为"_s, ecmaRegex(uR"(((?:Mate|Pura|Nova|nova|P|Enjoy|畅享|麦芒)\s*[A-Za-z0-9]+(?:\s*(?:RS|Ultimate|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|Art|SE|s|e))?|Pocket\s*[A-Za-z0-9]*(?:\s*(?:S|Pro))?))"_s, ci)},
        {u"魅族"_s, ecmaRegex(uR"(((?:MEIZU\s*)?[0-9]{1,2}(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|Note|mini))?))"_s, ci)},
        {u"红米"_s, ecmaRegex(uR"(((?:K|Note|Turbo|A|Pad|Book)\s*[A-Za-z0-9]+(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e|至尊版))?))"_s, ci)},
        {u"小米"_s, ecmaRegex(uR"(((?:MIX\s*(?:Fold|Flip)?\s*[A-Za-z0-9]*|Civi\s*[A-Za-z0-9]+|Note\s*[A-Za-z0-9]+|[1-9]\d?)(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e|青春版|至尊版))?))"_s, ci)},
        {u"一加"_s, ecmaRegex(uR"(((?:(?:Ace\s*)?[1-9]\d?|Open)(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|T|R|RT|V|Turbo|SE|s|e))?))"_s, ci)},
    };
    for (const auto &[brand, re] : patterns) {
        if (brand == brandLower)
            return &re;
    }
    return nullptr;
}

// `row` is an index into `brandAliasGroups()`, so the two lists must keep the same row order.
struct NormalizedAlias {
    int row;
    QString key;
};

// Every alias of the table in its normal form, row by row.
const QList<NormalizedAlias> &normalizedAliases()
{
    // Built once, on first use. Aliases of one row stand next to each other, and
    // `findBrandAliasGroups` relies on that to report a brand once.
    static const QList<NormalizedAlias> aliases = [] {
        QList<NormalizedAlias> out;
        const QList<smart_entry::SmartBrandAliasGroup> &rows = smart_entry::brandAliasGroups();
        for (int r = 0; r < rows.size(); ++r) {
            for (const QString &alias : rows.at(r).aliases) {
                const QString key = smart_entry::normalizeBrandAlias(alias);
                // An alias with no letter, digit or ideograph normalizes to nothing. It has to be
                // dropped, because an empty key is contained in any text and would make its brand
                // match everything.
                if (!key.isEmpty())
                    out.append({r, key});
            }
        }
        return out;
    }();
    return aliases;
}

// Where a storage tail written with blanks ("8 GB / 256 GB") may start when it is to reach the last line. Only a
// run of blanks joins its lines, so the tail's words before the blanks that end at the last line lie, from the
// last to the first, among: the size's digits, blanks, a "/", blanks, a unit of two letters, blanks, the digits.
qsizetype storageTailSearchStart(const QString &text, qsizetype lastLine)
{
    // Walks backwards from the last line, and each step may find nothing. In "X 8 GB /\n256 GB"
    // the last line starts at 9; the walk passes the break, the "/", a blank, "GB", a blank and
    // "8", and returns 2. The result is just a lower bound for the search, the pattern itself
    // decides whether a tail is there. With a single line it is 0.
    qsizetype i = lastLine;
    const auto skipBlanks = [&] {
        while (i > 0 && isEcmaWhiteSpace(text.at(i - 1)))
            --i;
    };
    const auto skipNumber = [&] {
        while (i > 0 && ((text.at(i - 1) >= u'0' && text.at(i - 1) <= u'9') || text.at(i - 1) == u'.'))
            --i;
    };
    skipBlanks();
    skipNumber();
    skipBlanks();
    if (i > 0 && text.at(i - 1) == u'/')
        --i;
    skipBlanks();
    for (int letters = 0; letters < 2 && i > 0 && QStringLiteral("GgBbTt").contains(text.at(i - 1)); ++letters)
        --i;
    skipBlanks();
    skipNumber();
    return i;
}

} // namespace smart_entry_model_readers
} // namespace

namespace smart_entry {

using namespace smart_entry::detail;

// ---- brand --------------------------------------------------------------------------------------------------

const QList<SmartBrandAliasGroup> &brandAliasGroups()
{
    static const QList<SmartBrandAliasGroup> rows = [] {
        QList<SmartBrandAliasGroup> out;
        // Apple is row 0, so it comes first wherever the table is searched in order. Its aliases
        // include product names, which is why `stripBrandFromModelText` treats this row apart.
        out.append({u"apple"_s,
                    u"苹果"_s,
                    {u"Apple"_s, u"苹果"_s, u"iPhone"_s, u"iPad"_s, u"MacBook"_s, u"Mac"_s, u"AirPods"_s, u"Apple Watch"_s,
                     u"iWatch"_s}});
        const QList<BrandAliasGroup> &shared = SmartBrandCategory::brandAliasGroups();
        // The shared table's first row is left out, the row above stands in its place. A change in
        // the order of the shared rows would therefore change which brand is dropped here.
        for (qsizetype i = 1; i < shared.size(); ++i)
            out.append({shared.at(i).key, shared.at(i).display, shared.at(i).aliases});
        return out;
    }();
    return rows;
}

// Table and searched text both pass through this, so blanks, hyphens and case do not hinder a
// match: "One-Plus 12" becomes "oneplus12". Word boundaries are lost with them, and brands are
// found by containment.
QString normalizeBrandAlias(const QString &text)
{
    // Lower case; only a-z, 0-9 and the CJK ideographs U+4E00..U+9FA5 kept.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.toLower().unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || (u >= 0x4E00 && u <= 0x9FA5))
            out += QChar(u);
    }
    return out;
}

// Returns the brands in table order, not in the order the text names them, and none for a text
// that normalizes to nothing.
QList<SmartBrandAliasGroup> findBrandAliasGroups(const QString &text)
{
    const QString n = normalizeBrandAlias(text);
    QList<SmartBrandAliasGroup> rows;
    if (n.isEmpty())
        return rows;
    int lastRow = -1;
    for (const auto &alias : smart_entry_model_readers::normalizedAliases()) {
        // One hit settles a row, so its remaining aliases are passed over. This holds because a
        // row's aliases are adjacent.
        if (alias.row == lastRow)
            continue;
        if (n.contains(alias.key)) {
            rows.append(brandAliasGroups().at(alias.row));
            lastRow = alias.row;
        }
    }
    return rows;
}

// The first row of the table with an alias in the text wins, wherever the alias stands: "华为
// iPhone" gives "苹果", since Apple is row 0. Moving rows changes the answer for texts that name two
// brands.
QString extractBrand(const QString &text)
{
    const QString n = normalizeBrandAlias(text);
    if (n.isEmpty())
        return {};
    for (const auto &alias : smart_entry_model_readers::normalizedAliases()) {
        if (n.contains(alias.key))
            return brandAliasGroups().at(alias.row).displayName;
    }
    return {};
}

QString detectBrandFromModel(const QString &text)
{
    return extractBrand(text);
}

// A brand the table does not know comes back trimmed but otherwise unchanged, so the caller keeps
// what was read; empty means that there was nothing but blanks.
QString normalizeBrandDisplay(const QString &text)
{
    const QString t = ecmaTrim(text);
    if (t.isEmpty())
        return {};
    const QString brand = extractBrand(t);
    return brand.isEmpty() ? t : brand;
}

// ---- canonical model form -----------------------------------------------------------------------------------

QString stripModelNoise(const QString &text)
{
    // Each tail runs to the end of the text on one line (".*$", and "." stops at a line break): a cut starts on
    // the last line, or just before it for the tails that begin with a character before the number, or earlier
    // only through the blanks of a storage tail. Each pattern is tried from there, so that a text of many
    // candidates followed by a line break is not read to that break once per candidate; the storage tails
    // start only where a number starts (a match inside a number is one from its start too). Each pattern comes
    // with the characters it cannot match without (none: always tried), so a short model text skips the
    // patterns that cannot cut it.
    enum class From { lastLine, beforeLastLine, storageTail };
    struct Tail {
        QRegularExpression re;
        QString needed;
        From from;
    };
    static const QList<Tail> tails = {
        {ecmaRegex(u"(?:4G|5G|全网通|双卡全网通).*$"_s, ci), u"Gg全"_s, From::lastLine},
        {ecmaRegex(uR"((?<![0-9])\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/\s*(?:(?:64|128|256|512)\s*(?:GB|G)|[12]\s*TB).*$)"_s, ci),
         u"/"_s, From::storageTail},
        {ecmaRegex(uR"((?<![0-9])\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/.*$)"_s, ci), u"/"_s, From::storageTail},
        {ecmaRegex(uR"((?:^|[^0-9])(?:[2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)?[+\/|｜丨].*$)"_s, ci), u"+/|｜丨"_s,
         From::beforeLastLine},
        {ecmaRegex(uR"((?:^|[^0-9])(?:[2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)(?:64|128|256|512)(?:GB|G).*$)"_s, ci), u"Gg"_s,
         From::beforeLastLine},
        {ecmaRegex(uR"(\b(?:64|128|256|512)(?:GB|G)\b.*$)"_s, ci), u"Gg"_s, From::lastLine},
        {ecmaRegex(uR"(\b[12]TB\b.*$)"_s, ci), u"Tt"_s, From::lastLine},
        {ecmaRegex(uR"(\b\d{15,17}\b.*$)"_s), QString(), From::lastLine},
    };
    // A colour name past the start ends the model, and what stands before it is returned at once,
    // without the cuts below. Fewer than three characters are too little for a model, so the
    // search then goes on. A colour at index 0 cuts nothing.
    const int i = findColorAliasIndex(text);
    if (i > 0) {
        const QString before = ecmaTrim(normalizeOcrText(text).left(i));
        if (before.size() >= 3)
            return before;
    }
    // Second try on the compacted text, for a colour name that shows only there. The result is
    // then taken from the compacted text too.
    const QString c = compactText(text);
    const int j = findColorAliasIndex(c);
    if (j > 0) {
        const QString before = ecmaTrim(c.left(j));
        if (before.size() >= 3)
            return before;
    }
    // The earliest label wins. A label at index 0 does not cut, as nothing would be left of the
    // text.
    const QString upper = text.toUpper();
    qsizetype cut = text.size();
    for (const QString &label : smart_entry_model_readers::modelNoiseLabels()) {
        const qsizetype p = upper.indexOf(label.toUpper());
        if (p > 0 && p < cut)
            cut = p;
    }
    QString out = text.left(cut);
    // The tails run in order, each on what the earlier ones left. With "Mate 60 12+512" the first
    // three are skipped for want of their characters, the fourth matches " 12+512", and "Mate 60"
    // remains.
    for (const Tail &tail : tails) {
        if (!tail.needed.isEmpty()
            && std::none_of(tail.needed.begin(), tail.needed.end(), [&out](QChar c) { return out.contains(c); }))
            continue;
        // Start of the last line; it equals the length when the text ends in a line break. It is
        // found anew for each tail because the cut before may have removed lines.
        qsizetype lastLine = out.size();
        while (lastLine > 0 && !isEcmaLineTerminator(out.at(lastLine - 1)))
            --lastLine;
        qsizetype from = lastLine;
        // One character earlier, because these patterns consume the non-digit before the number,
        // and that may be the line break itself.
        if (tail.from == From::beforeLastLine)
            from = std::max<qsizetype>(0, lastLine - 1);
        else if (tail.from == From::storageTail)
            from = smart_entry_model_readers::storageTailSearchStart(out, lastLine);
        // The search starts at an offset in the whole text instead of in a cut copy, so `\b`, `^`
        // and the lookbehind still judge by the characters before the offset. In a copy, the rest
        // of a longer number could pass for its start.
        const QRegularExpressionMatch m = tail.re.match(out, from);
        if (m.hasMatch())
            out = out.left(m.capturedStart(0));
    }
    return ecmaTrim(out);
}

QString cleanModelText(const QString &text)
{
    // These labels are removed wherever they stand, unlike the ones in `stripModelNoise`, which
    // cut off everything after them.
    static const QRegularExpression labels = ecmaRegex(u"(产品名称|设备名称|手机名称|颜色|机身颜色|外观颜色)[:：]?"_s);
    static const QRegularExpression lead = ecmaRegex(uR"(^[>›〉:：\s]+)"_s);
    static const QRegularExpression trail = ecmaRegex(u"[,，;；>›〉]+$"_s);
    // Puts one blank between a number and its variant word: "Mate60Pro" becomes "Mate60 Pro". The
    // lookahead wants the word to end there, so a longer word that merely begins with "Pro" or
    // "Max" is not split off.
    static const QRegularExpression variant = ecmaRegex(
        uR"(([0-9])\s*(Pro\s*Max|Pro\+?|Ultra|Max|Plus|mini|SE|Fold|Flip|Power|Turbo)(?=$|[^A-Za-z]))"_s, ci);
    QString t = text;
    t.remove(labels);
    t.remove(lead);
    t.remove(trail);
    // Noise goes before the spelling steps, because the letter-number join looks for a variant
    // word or the end of the text right after the number, and a storage tail there would prevent
    // it.
    t = stripModelNoise(ecmaTrim(t));
    t = collapseSpaces(t);
    t = smart_entry_model_readers::joinLetterAndNumber(t);
    t.replace(variant, u"\\1 \\2"_s);
    return ecmaTrim(t);
}

// Settles the spelling of iPhone and iPad names and of the variant words, then cleans the result.
// "ipad pro 11 英寸 (第 4 代)" loses its brackets, gets its product and variant names in their usual
// case, has the generation closed up, and ends as "iPad Pro 11 英寸 第4代".
QString normalizePhoneModel(const QString &text)
{
    static const QRegularExpression iphone = ecmaRegex(u"iphone"_s, ci);
    static const QRegularExpression ipad = ecmaRegex(u"ipad"_s, ci);
    static const QRegularExpression brackets = ecmaRegex(uR"(\(\s*([^)]*?)\s*\))"_s);
    static const QRegularExpression family = ecmaRegex(uR"(\b(iPad)\s*(Pro|Air|mini)\b)"_s, ci);
    static const QRegularExpression inches = ecmaRegex(uR"(\b(iPad(?:\s+(?:Pro|Air|mini))?)\s*(\d+(?:\.\d+)?\s*英寸))"_s, ci);
    static const QRegularExpression generation = ecmaRegex(uR"(第\s*(\d+)\s*代)"_s);
    static const QRegularExpression proMax = ecmaRegex(uR"(\bpro max\b)"_s, ci);
    static const QRegularExpression pro = ecmaRegex(uR"(\bpro\b)"_s, ci);
    static const QRegularExpression plus = ecmaRegex(uR"(\bplus\b)"_s, ci);
    static const QRegularExpression mini = ecmaRegex(uR"(\bmini\b)"_s, ci);
    QString t = collapseSpaces(text);
    t.replace(iphone, u"iPhone"_s);
    t.replace(ipad, u"iPad"_s);
    // The blanks put around the bracket's content keep it apart from its neighbours; doubled ones
    // are collapsed later in `cleanModelText`.
    t.replace(brackets, u" \\1 "_s);
    t.replace(family, u"\\1 \\2"_s);
    t.replace(inches, u"\\1 \\2"_s);
    t.replace(generation, u"第\\1代"_s);
    t.replace(proMax, u"Pro Max"_s);
    t.replace(pro, u"Pro"_s);
    t.replace(plus, u"Plus"_s);
    t.replace(mini, u"mini"_s);
    t = smart_entry_model_readers::joinLetterAndNumber(t);
    return cleanModelText(t);
}

bool isApplePartNumber(const QString &text)
{
    static const QRegularExpression device = ecmaRegex(u"IPHONE|IPAD|WATCH|MAC"_s, ci);
    // With the slash removed the shape takes 6 to 13 characters that begin and end with a letter,
    // so "MU773CH/A" fits as "MU773CHA".
    static const QRegularExpression shape = ecmaRegex(u"^[A-Z]{1,4}[A-Z0-9]{4,8}[A-Z]$"_s);
    QString t = compactText(text);
    t.remove(u'/');
    t = t.toUpper();
    // A plain word such as "GALAXY" fits the shape as well. Texts that hold a device word or a
    // known brand are therefore refused before the shape is tried.
    if (t.isEmpty() || found(device, t) || !findBrandAliasGroups(text).isEmpty())
        return false;
    return found(shape, t);
}

// Brings a model to one spelling so that different readings of the same phone agree. It first
// separates everything that may be glued, then joins back the series whose letter and number
// belong together. "OPPOFindX8Pro" goes through "OPPO FindX8Pro" and "OPPO Find X 8Pro" to "OPPO
// Find X8 Pro". Empty means that no model was left, or that the text was an Apple part number.
QString normalizeKnownModel(const QString &text)
{
    static const QRegularExpression sizePair =
        ecmaRegex(uR"((?:64|128|125|256|512)\s*(?:GB|G)\s*/\s*(?:64|128|256|512)\s*(?:GB|G))"_s, ci);
    static const QRegularExpression size = ecmaRegex(uR"((?:64|128|125|256|512)\s*(?:GB|G)\b)"_s, ci);
    static const QList<std::pair<QRegularExpression, QString>> glued = {
        {ecmaRegex(u"^OPPO(?=[A-Za-z0-9])"_s, ci), u"OPPO "_s},     {ecmaRegex(u"^MEIZU(?=[A-Za-z0-9])"_s, ci), u"MEIZU "_s},
        {ecmaRegex(u"^HUAWEI(?=[A-Za-z0-9])"_s, ci), u"HUAWEI "_s}, {ecmaRegex(u"^HONOR(?=[A-Za-z0-9])"_s, ci), u"HONOR "_s},
        {ecmaRegex(u"^Xiaomi(?=[A-Za-z0-9])"_s, ci), u"Xiaomi "_s}, {ecmaRegex(u"^Redmi(?=[A-Za-z0-9])"_s, ci), u"Redmi "_s},
        {ecmaRegex(u"^(?:IQOO|IQO0|IQ00|iQOO)(?=[A-Za-z0-9])"_s, ci), u"iQOO "_s},
        {ecmaRegex(u"^iPhone(?=[A-Za-z0-9])"_s, ci), u"iPhone "_s},
    };
    static const QRegularExpression findX = ecmaRegex(u"FindX"_s, ci);
    static const QRegularExpression findN = ecmaRegex(u"FindN"_s, ci);
    static const QRegularExpression letterDigit = ecmaRegex(uR"(([A-Za-z])(\d))"_s);
    static const QRegularExpression vivoSeries = ecmaRegex(uR"(\b(iQOO|IQOO|IQO0|IQ00|vivo)\s+([A-Z])\s+(\d+))"_s, ci);
    static const QRegularExpression galaxy = ecmaRegex(uR"(Galaxy\s*([SZAFM])\s*(\d+))"_s, ci);
    static const QRegularExpression startsOppo = ecmaRegex(u"^OPPO"_s, ci);
    static const QRegularExpression oppoFindX = ecmaRegex(uR"(^OPPO\s*Find\s*X\s*(\d+))"_s, ci);
    static const QRegularExpression oppoFindN = ecmaRegex(uR"(^OPPO\s*Find\s*N\s*(\d+))"_s, ci);
    static const QRegularExpression oppoAK = ecmaRegex(uR"(^OPPO\s*([AK])\s+(\d+))"_s, ci);
    static const QRegularExpression oppoAKVariant = ecmaRegex(uR"(^(OPPO\s*[AK]\d+)\s*(Pro\+?|Ultra|Max|Plus|SE|s|e)\b)"_s, ci);
    static const QRegularExpression oppoReno = ecmaRegex(uR"(^OPPO\s*Reno\s+(\d+))"_s, ci);

    QString t = text;
    // Pairs go before single sizes; the other way round, "256GB/512GB" would leave its slash
    // behind.
    t.remove(sizePair);
    t.remove(size);
    // The patterns are anchored at the start and ask for a letter or digit right after the brand,
    // so an already spaced name is left alone. Misread forms of iQOO are corrected here too.
    for (const auto &[re, replacement] : glued)
        t = smart_entry_model_readers::replaceFirst(t, re, replacement);
    t.replace(findX, u"Find X"_s);
    t.replace(findN, u"Find N"_s);
    // Splits every letter from a digit that follows it, which suits "Mate60" but also turns "X100"
    // into "X 100". The steps below must undo that for single-letter series.
    t.replace(letterDigit, u"\\1 \\2"_s);
    {
        // Needed beside `joinLetterAndNumber`, which joins only before its own variant words or at
        // the end: "vivo X 100s" would stay split there, because "s" is not among them, and
        // becomes "vivo X100s" here. Any brand match other than vivo is written "iQOO".
        QString out;
        qsizetype last = 0;
        QRegularExpressionMatchIterator it = vivoSeries.globalMatch(t);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString brand = m.captured(1).compare(u"vivo"_s, Qt::CaseInsensitive) == 0 ? u"vivo"_s : u"iQOO"_s;
            out += t.mid(last, m.capturedStart(0) - last) + brand + u' ' + m.captured(2).toUpper() + m.captured(3);
            last = m.capturedEnd(0);
        }
        t = out + t.mid(last);
    }
    {
        // The same rejoining for Galaxy, which also supplies the blank before the series letter:
        // "galaxys 24 ultra" becomes "Galaxy S24 ultra".
        QString out;
        qsizetype last = 0;
        QRegularExpressionMatchIterator it = galaxy.globalMatch(t);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += t.mid(last, m.capturedStart(0) - last) + u"Galaxy "_s + m.captured(1).toUpper() + m.captured(2);
            last = m.capturedEnd(0);
        }
        t = out + t.mid(last);
    }
    QString m = cleanModelText(t);
    // A part number is not a model. The empty result lets `extractModel` go on to its patterns
    // after a labelled value of this kind.
    if (isApplePartNumber(m) && extractBrand(m).isEmpty())
        return {};
    // Names that do not begin with OPPO finish in `normalizePhoneModel`; OPPO names take the steps
    // below instead.
    if (!found(startsOppo, m))
        return normalizePhoneModel(m);
    using smart_entry_model_readers::replaceFirst;
    m = replaceFirst(m, oppoFindX, u"OPPO Find X\\1"_s);
    m = replaceFirst(m, oppoFindN, u"OPPO Find N\\1"_s);
    // Rejoins the A and K series where the general join does not reach, as in "OPPO K 12x", which
    // becomes "OPPO K12x".
    if (const QRegularExpressionMatch ak = oppoAK.match(m); ak.hasMatch())
        m = m.left(ak.capturedStart(0)) + u"OPPO "_s + ak.captured(1).toUpper() + ak.captured(2) + m.mid(ak.capturedEnd(0));
    // Must follow the join above, since it expects the digits directly after the letter. Here the
    // short variants are set apart as well: "OPPO K9s" becomes "OPPO K9 s".
    m = replaceFirst(m, oppoAKVariant, u"\\1 \\2"_s);
    m = replaceFirst(m, oppoReno, u"OPPO Reno\\1"_s);
    return m;
}

// Keeps Latin letters and "+". Only "pro" and "ultra" get mixed case, all else is upper-cased: "t"
// becomes "T" and "turbo" becomes "TURBO".
QString normalizeOnePlusVariant(const QString &text)
{
    QString v;
    for (const QChar c : text) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'+')
            v += c;
    }
    if (v.isEmpty() || v == u"+"_s)
        return v;
    if (v.size() >= 2 && v.compare(u"pro"_s, Qt::CaseInsensitive) == 0)
        return u"Pro"_s;
    if (v.size() >= 2 && v.compare(u"ultra"_s, Qt::CaseInsensitive) == 0)
        return u"Ultra"_s;
    return v.toUpper();
}

QString extractOnePlusModel(const QString &text)
{
    // The brand may be missing before Ace but is required before a plain number, which alone would
    // say too little. A variant has at most eight characters; a longer word after a blank is left
    // out, and the model ends at its number.
    static const QRegularExpression ace = ecmaRegex(uR"((?:一加|OnePlus)?\s*Ace\s*(\d{1,2})\s*([A-Za-z+]{0,8})\b)"_s, ci);
    static const QRegularExpression numbered = ecmaRegex(uR"((?:一加|OnePlus)\s*(Open|\d{1,2})\s*([A-Za-z+]{0,8})\b)"_s, ci);
    const QString t = collapseSpaces(text);
    if (t.isEmpty())
        return {};
    // A single character is attached, a longer variant gets a blank: "OnePlus 9R" gives "一加 9R"
    // and "OnePlus Ace 3 pro" gives "一加 Ace 3 Pro". The brand is written in Chinese whichever way
    // it was read.
    const auto withVariant = [](const QString &base, const QString &variant) {
        if (variant.isEmpty())
            return base;
        return variant.size() == 1 ? base + variant : base + u' ' + variant;
    };
    if (const QRegularExpressionMatch m = ace.match(t); m.hasMatch())
        return withVariant(u"一加 Ace "_s + m.captured(1), normalizeOnePlusVariant(m.captured(2))); // joined-text: ok (a model name)
    if (const QRegularExpressionMatch m = numbered.match(t); m.hasMatch()) {
        if (m.captured(1).compare(u"open"_s, Qt::CaseInsensitive) == 0)
            return u"一加 Open"_s;
        return withVariant(u"一加 "_s + m.captured(1), normalizeOnePlusVariant(m.captured(2))); // joined-text: ok (a model name)
    }
    return {};
}

// Looks first for a value behind a device-name label, then tries the patterns on the text as
// given. Empty when neither yields a model.
QString extractModel(const QString &text)
{
    // The order of this list decides, not the position in the text: an iPhone anywhere goes before
    // a Mate. The lookahead after "iPad" keeps "iPadOS" from being read as a device.
    static const QList<QRegularExpression> patterns = {
        ecmaRegex(uR"(iPhone\s*\d{1,2}\s*(?:Pro\s*Max|Pro|Plus|mini)?)"_s, ci),
        ecmaRegex(uR"(iPad(?!\s*OS|OS)\s*(?:Pro|Air|mini)?\s*\d{0,2})"_s, ci),
        ecmaRegex(uR"((?:Mate|Pura|P|Nova)\s*\d{1,3}\s*(?:Pro\+?|Ultra|RS)?)"_s, ci),
        ecmaRegex(uR"((?:Magic|荣耀)\s*\d{1,3}\s*(?:Pro\+?|至臻版|RSR)?)"_s, ci),
        ecmaRegex(uR"((?:Xiaomi|小米|Redmi|红米)\s*[A-Za-z0-9\s]+(?:Pro|Ultra|至尊版)?)"_s, ci),
        ecmaRegex(uR"((?:一加|OnePlus)\s*(?:Ace\s*)?[A-Za-z0-9\s]+)"_s, ci),
        ecmaRegex(uR"(Ace\s*\d{1,2}\s*(?:Pro|Ultra|V|T|R|\+)?)"_s, ci),
        ecmaRegex(uR"((?:OPPO|vivo|iQOO|三星|Samsung)\s*[A-Za-z0-9\s]+)"_s, ci),
    };
    const QString n = normalizeOcrText(text);
    // The second list holds the labels at which the value ends, because the compacted text no
    // longer has blanks to mark its end.
    const QString v = extractTextBetweenLabels(
        compactText(n), {u"本机名称"_s, u"设备名称"_s, u"型号名称"_s, u"手机名称"_s, u"机型名称"_s},
        {u"存储空间"_s, u"存储容量"_s, u"机身存储"_s, u"总容量"_s, u"容量"_s, u"处理器"_s, u"运行内存"_s, u"型号"_s,
         u"系统版本"_s, u"Android版本"_s, u"iOS版本"_s, u"屏幕尺寸"_s, u"屏幕分辨率"_s, u"IMEI"_s, u"MEID"_s, u"序列号"_s});
    if (!v.isEmpty()) {
        const QString k = normalizeKnownModel(v);
        if (!k.isEmpty() && !isApplePartNumber(k))
            return k;
    }
    for (const QRegularExpression &re : patterns) {
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            continue;
        const QString match = collapseSpaces(m.captured(0));
        // Two characters, such as "P9", are too weak a sign of a model, so the next pattern is
        // tried.
        if (match.size() < 3)
            continue;
        // OnePlus names go their own way, since `normalizeKnownModel` has no rule for their
        // variants. The first match of enough length ends the search, even if its normal form is
        // empty.
        const QString onePlus = extractOnePlusModel(match);
        return onePlus.isEmpty() ? normalizeKnownModel(match) : onePlus;
    }
    return {};
}

// Takes one brand word off the front of a model, because brand and model are separate fields. The
// words come from the hint's brands and from those found in the text, so an empty hint still
// works. A text with no known brand comes back cleaned.
QString stripBrandFromModelText(const QString &model, const QString &brandHint)
{
    static const QRegularExpression meizuDigit = ecmaRegex(uR"(^MEIZU\s*\d)"_s, ci);
    const QString text = cleanModelText(model);
    if (text.isEmpty())
        return {};
    QList<SmartBrandAliasGroup> rows;
    QStringList seen;
    for (const SmartBrandAliasGroup &row : findBrandAliasGroups(brandHint) + findBrandAliasGroups(text)) {
        if (!seen.contains(row.id)) {
            seen.append(row.id);
            rows.append(row);
        }
    }
    if (rows.isEmpty())
        return text;
    QStringList words;
    for (const SmartBrandAliasGroup &row : rows) {
        // For Apple only the company name may go. Its aliases also hold "iPhone" and "iPad", and
        // with those "Apple iPhone 15" could end as "15" instead of "iPhone 15".
        if (row.id == u"apple"_s)
            words << u"Apple"_s << u"苹果"_s;
        else
            words << row.displayName << row.id << row.aliases;
    }
    // Longest first, so that a short alias cannot cut into a longer one that begins with it and
    // leave half a word behind.
    std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // The word must open the text (after blanks) and be followed by blanks or a letter, digit or CJK ideograph.
    qsizetype start = 0;
    while (start < text.size() && isEcmaWhiteSpace(text.at(start)))
        ++start;
    for (const QString &raw : words) {
        const QString word = ecmaTrim(raw);
        if (word.isEmpty() || !QStringView(text).mid(start).startsWith(word, Qt::CaseInsensitive))
            continue;
        const qsizetype after = start + word.size();
        // A text that consists of the brand alone is kept, as cutting it would leave an empty
        // model.
        if (after >= text.size())
            continue;
        const QChar next = text.at(after);
        const char16_t u = next.unicode();
        const bool spaced = isEcmaWhiteSpace(next);
        const bool joined = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
                            || (u >= 0x4E00 && u <= 0x9FA5);
        if (!spaced && !joined)
            continue;
        // "MEIZU 21" keeps its brand, because the rest would be a bare number.
        if (word.compare(u"MEIZU"_s, Qt::CaseInsensitive) == 0 && found(meizuDigit, text))
            continue;
        return cleanModelText(ecmaTrim(text.mid(after)));
    }
    return cleanModelText(text);
}

// ---- About-screen model lines -------------------------------------------------------------------------------

bool isProcessorSpecLine(const QString &line)
{
    // Chip names carry letters and numbers much like a model does, so the looser About readers
    // turn such lines away.
    static const QRegularExpression re = ecmaRegex(u"处理器|芯片|CPU|SoC|骁龙|麒麟|天玑|Snapdragon|Dimensity|Kirin"_s, ci);
    return found(re, normalizeOcrText(line));
}

// Tells a line that is merely a label, status or measured value from one that may name a model.
// The patterns span the whole text: "85%", "12:30", "2400×1080" and "35GB/512GB" are noise, while
// a label with a value after it is not. Empty text counts as noise, which spares callers a
// separate test.
bool isLikelyAboutValueNoise(const QString &text)
{
    static const QRegularExpression label = ecmaRegex(
        u"^(?:关于手机|关于设备|设备信息|手机信息|系统版本|软件版本|Android版本|存储空间|存储容量|机身存储|总容量|容量|运行内存|运存|RAM|处理器|屏幕尺寸|屏幕分辨率|分辨率|IMEI|MEID|序列号|电池|电量)$"_s,
        ci);
    static const QRegularExpression status =
        ecmaRegex(u"^(?:当前已是最新版本|已是最新版本|可用空间|可用容量|已用空间|已用容量|剩余空间|剩余容量)$"_s);
    static const QRegularExpression usedTotal =
        ecmaRegex(uR"(^\d+(?:\.\d+)?(?:GB|G|TB)\/(?:(?:64|128|256|512)(?:GB|G)|[12]TB)$)"_s, ci);
    static const QRegularExpression capacity = ecmaRegex(u"^(?:(?:64|128|256|512)(?:GB|G)|[12]TB)$"_s, ci);
    static const QRegularExpression clock = ecmaRegex(uR"(^\d{1,2}:\d{2}$)"_s);
    static const QRegularExpression percent = ecmaRegex(uR"(^\d{1,3}%$)"_s);
    static const QRegularExpression resolution = ecmaRegex(uR"(^\d{3,4}\s*[xX×]\s*\d{3,4}$)"_s);
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return true;
    // The size patterns allow no blanks, hence the compacted form; the others are tested on the
    // normalized line.
    const QString c = compactText(n);
    return found(label, n) || found(status, n) || found(usedTotal, c) || found(capacity, c) || found(clock, n)
           || found(percent, n) || found(resolution, n);
}

QString extractGluedStorageAboutModel(const QString &text)
{
    // Every pattern needs a memory figure followed by "/".
    static const QRegularExpression figure = ecmaRegex(uR"(\d\s*(?:GB|G|TB)\s*\/)"_s, ci);
    const QString n = normalizeOcrText(text);
    if (!found(figure, n))
        return {};
    for (const auto &p : smart_entry_model_readers::gluedPatterns()) {
        const QRegularExpressionMatch m = p.re.match(n);
        if (!m.hasMatch())
            continue;
        QString result;
        switch (p.shape) {
        case 1:
            result = m.captured(1) + u' ' + ecmaTrim(m.captured(2)) + m.captured(3);
            break;
        case 2:
            // The brand is optional in this pattern: "Galaxy S2412GB/256GB" yields "Galaxy S24"
            // without one and becomes "Samsung Galaxy S24".
            result = (m.captured(1).isEmpty() ? u"Samsung"_s : m.captured(1)) + u' ' + m.captured(2);
            break;
        case 3:
            // The brand stands outside the captured group, so it is put back whether or not the
            // line showed it: "Pixel 912GB/256GB" gives "Google Pixel 9".
            result = u"Google "_s + m.captured(1);
            break;
        case 4:
            result = u"Nothing "_s + m.captured(1);
            break;
        default:
            result = m.captured(1) + u' ' + m.captured(2);
            break;
        }
        return cleanModelText(result);
    }
    return {};
}

// Reads a brand followed by one of its known series. If a match cleans down to nothing or to a
// mere value, the later patterns still get their turn.
QString extractKnownBrandSeriesModel(const QString &line)
{
    const QString t = normalizeOcrText(line);
    if (t.isEmpty())
        return {};
    const QList<QRegularExpression> &patterns = smart_entry_model_readers::knownSeriesPatterns();
    for (const QRegularExpression &re : patterns) {
        const QRegularExpressionMatch m = re.match(t);
        if (!m.hasMatch())
            continue;
        const QString brand = ecmaTrim(m.captured(1)).isEmpty() ? u"Samsung"_s : m.captured(1);
        const QString v = cleanModelText(brand + u' ' + m.captured(2));
        if (!v.isEmpty() && !isLikelyAboutValueNoise(v))
            return normalizeKnownModel(v);
    }
    return {};
}

// Tries the known series first and falls back on a loose pattern: a listed brand with 2 to 24
// characters after it. The fallback's result is cleaned but does not pass through
// `normalizeKnownModel`.
QString extractBrandedModelFromAboutLine(const QString &line)
{
    static const QRegularExpression memory = ecmaRegex(
        uR"(\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/\s*(?:(?:64|128|256|512)\s*(?:GB|G)|[12]\s*TB))"_s, ci);
    static const QRegularExpression branded = ecmaRegex(
        uR"(\b(?:HUAWEI|HONOR|OPPO|vivo|iQOO|Redmi|Xiaomi|OnePlus|realme|Samsung|Galaxy|Google|Pixel|Nothing|ROG|ASUS|TECNO|Infinix|itel|nubia|RedMagic)\s*[A-Za-z0-9+\- ]{2,24}\b)"_s,
        ci);
    QString t = normalizeOcrText(line);
    if (t.isEmpty() || isLikelyAboutValueNoise(t))
        return {};
    const QString known = extractKnownBrandSeriesModel(t);
    if (!known.isEmpty())
        return known;
    // This test comes after the series reader on purpose: a line that names both phone and chip
    // still gives its model, and just the loose pattern is withheld from chip lines.
    if (isProcessorSpecLine(t))
        return {};
    // The loose pattern would run on into the memory figure, so the line is cut before it. A
    // figure at the very start is left, since nothing stands before it.
    if (const QRegularExpressionMatch m = memory.match(t); m.hasMatch() && m.capturedStart(0) > 0)
        t = ecmaTrim(t.left(m.capturedStart(0)));
    const QRegularExpressionMatch m = branded.match(t);
    return m.hasMatch() ? cleanModelText(m.captured(0)) : QString();
}

// For lines that name a series without its brand: with a hint that resolves to "华为", "Mate 60 Pro"
// gives "华为 Mate 60 Pro". Without a hint there is no telling whose series it is, and the result is
// empty.
QString extractSeriesModelFromAboutLine(const QString &line, const QString &brandHint)
{
    static const QRegularExpression lead =
        ecmaRegex(uR"(^(?:本机名称|设备名称|手机名称|机型名称|型号名称|设备型号|型号)[>›〉:：\s-]*)"_s, ci);
    static const QRegularExpression trail = ecmaRegex(u"(?:本机名称|设备名称|手机名称|机型名称|型号名称|设备型号|型号)$"_s, ci);
    QString s = normalizeOcrText(line);
    const QString d = normalizeBrandDisplay(brandHint);
    if (s.isEmpty() || d.isEmpty() || isLikelyAboutValueNoise(s) || isProcessorSpecLine(s))
        return {};
    // The label may stand on either side of the value, so both ends are cleared. What remains is
    // tested for noise again, because a bare value may have been hidden behind the label.
    s.remove(lead);
    s.remove(trail);
    s = ecmaTrim(s);
    if (s.isEmpty() || isLikelyAboutValueNoise(s))
        return {};
    const QRegularExpression *re = smart_entry_model_readers::seriesPatternFor(d.toLower());
    if (!re)
        return {};
    const QRegularExpressionMatch m = re->match(s);
    if (!m.hasMatch())
        return {};
    const QString series = m.captured(1).isNull() ? m.captured(0) : m.captured(1);
    const QString v = cleanModelText(d + u' ' + series);
    if (v.isEmpty() || isLikelyAboutValueNoise(v))
        return {};
    return normalizeKnownModel(v);
}

// Goes through the lines from the top and returns the first model found. Within a line the
// stricter readers come first, the one that leans on the brand hint last.
QString extractModelFromAndroidAboutLines(const QStringList &lines, const QString &brandHint)
{
    static const QRegularExpression identifier = ecmaRegex(
        uR"(\b(?:imei|ime[il1]?|meid|sn|serial|s/n|条码|编码|型号号码|设备识别码)\b|序列号|移动设备识别码)"_s, ci);
    static const QRegularExpression meizu = ecmaRegex(uR"(\bMEIZU\s*([0-9]{1,2})(?:\s*(?:Pro|Pro\+|Ultra|Max|Note|mini))?\b)"_s, ci);
    const QString hint = normalizeBrandDisplay(brandHint);
    for (const QString &line : lines) {
        const QString s = normalizeOcrText(line);
        // Serial and identifier lines are passed over before any reader sees them, because their
        // letters and digits can look like a series and number.
        if (s.isEmpty() || found(identifier, s) || isLikelyAboutValueNoise(s))
            continue;
        // Must run before the series readers. They accept any letters and digits after "Mate", so
        // "HUAWEI Mate6012GB/512GB" would give them "Mate6012GB", while this reader stops at
        // "HUAWEI Mate60".
        QString v = extractGluedStorageAboutModel(s);
        if (!v.isEmpty())
            return v;
        // Meizu models are plain numbers, so the match is returned together with its brand.
        if (const QRegularExpressionMatch m = meizu.match(s); m.hasMatch())
            return cleanModelText(m.captured(0));
        v = extractBrandedModelFromAboutLine(s);
        if (!v.isEmpty())
            return v;
        if (!isProcessorSpecLine(s)) {
            v = extractSeriesModelFromAboutLine(s, hint);
            if (!v.isEmpty())
                return v;
        }
    }
    return {};
}

} // namespace smart_entry

// Normalisation, identifiers, memory and storage, and colours of recognised phone text.
#include "features/smart_entry/presentation/smart_entry_readers.h"
#include "features/smart_entry/presentation/smart_entry_reader_support.h"

#include "core/recognition/local_text_recognition.h"
#include "core/utils/ecma_regex.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_text_readers {

using namespace smart_entry::detail;

// Cleans recognised phone text and reads facts from it: IMEI, barcode, condition, battery,
// network, sales region, RAM, storage and colour. Several readers search the strip after a printed
// label first and turn to the whole text only when that strip is empty or holds no answer. Blanks
// are collapsed where word borders matter and removed where a phrase may be broken up by them.
// Line-based readers need the text with its line breaks, so it must not be normalised before it
// reaches them. Tables and patterns are function-local constants, built on first use and only read
// afterwards, and a reader that finds nothing says so through its return value.
struct VersionAliasGroup {
    QString displayName;
    QStringList aliases;
};

// Row order matters: versionPatterns stores row numbers that index this list, and
// matchVersionAlias tries the rows from the top, so when a text names two regions the upper row
// wins.
const QList<VersionAliasGroup> &versionAliasGroups()
{
    static const QList<VersionAliasGroup> rows = {
        {u"国行"_s, {u"国行"_s, u"大陆版"_s, u"中国大陆"_s, u"CH/A"_s, u"CH-A"_s, u"CHA"_s}},
        {u"美版"_s, {u"美版"_s, u"美国版"_s, u"LL/A"_s, u"LL-A"_s, u"LLA"_s}},
        {u"港版"_s, {u"港版"_s, u"香港版"_s, u"ZP/A"_s, u"ZP-A"_s, u"ZPA"_s}},
        {u"日版"_s, {u"日版"_s, u"日本版"_s, u"J/A"_s, u"J-A"_s, u"JA"_s}},
        {u"韩版"_s, {u"韩版"_s, u"韩国版"_s, u"KH/A"_s, u"KH-A"_s, u"KHA"_s}},
        {u"台版"_s, {u"台版"_s, u"台湾版"_s, u"TA/A"_s, u"TA-A"_s, u"TAA"_s}},
        {u"新加坡版"_s, {u"新加坡版"_s, u"ZA/A"_s, u"ZA-A"_s, u"ZAA"_s}},
        {u"澳版"_s, {u"澳版"_s, u"澳洲版"_s, u"X/A"_s, u"X-A"_s, u"XA"_s}},
        {u"英版"_s, {u"英版"_s, u"英国版"_s, u"B/A"_s, u"B-A"_s, u"BA"_s}},
        {u"加拿大版"_s, {u"加拿大版"_s, u"C/A"_s, u"C-A"_s, u"CA"_s}},
        {u"欧版"_s, {u"欧版"_s, u"欧洲版"_s, u"ZD/A"_s, u"ZD-A"_s, u"ZDA"_s, u"DN/A"_s, u"DN-A"_s, u"DNA"_s}},
    };
    return rows;
}

// One compiled pattern per code alias of the version table ("CH/A" finds CH/A, CH-A and CHA standing alone).
struct VersionCodePattern {
    // Index into versionAliasGroups, from which matchVersionAlias takes the display name.
    int row;
    QString chineseAlias; // set for word aliases, compared by containment
    // Written for upper-case text, as it is compiled without the case-insensitive option. Left
    // empty for word aliases.
    QRegularExpression code;
    QString needle; // the code's first part, which any match contains
};

// Splits the alias table into two kinds of test. An alias made only of letters, digits, slashes
// and hyphens becomes a pattern that must stand alone; anything else is stored compacted and found
// by containment.
const QList<VersionCodePattern> &versionPatterns()
{
    static const QList<VersionCodePattern> patterns = [] {
        static const QRegularExpression codeShape = ecmaRegex(u"^[A-Z0-9/-]+$"_s);
        static const QRegularExpression separators = ecmaRegex(u"[/-]+"_s);
        QList<VersionCodePattern> out;
        const QList<VersionAliasGroup> &rows = versionAliasGroups();
        for (int r = 0; r < rows.size(); ++r) {
            for (const QString &alias : rows.at(r).aliases) {
                // The same clean-up and upper-casing that matchVersionAlias gives its input, so
                // both sides of the comparison have one form.
                const QString a = collapseSpaces(QString(alias).replace(QChar(0xFEFF), u' ')).toUpper();
                if (a.isEmpty())
                    continue;
                if (!codeShape.match(a).hasMatch()) {
                    out.append({r, smart_entry::compactText(a), {}, {}});
                    continue;
                }
                // CH/A splits into CH and A, which gives CH[/-]?A between two borders that are not
                // A-Z or 0-9. An alias without a separator, such as CHA, stays one part and
                // matches only that spelling.
                const QStringList raw = a.split(separators, Qt::SkipEmptyParts);
                QStringList parts;
                for (const QString &part : raw)
                    parts.append(QRegularExpression::escape(part));
                // Each part is escaped before joining, so only the optional separator and the two
                // borders act as pattern syntax. The first part is kept as the needle for a cheap
                // containment test ahead of the pattern.
                out.append({r, {}, ecmaRegex(u"(^|[^A-Z0-9])"_s + parts.join(u"[/-]?"_s) + u"([^A-Z0-9]|$)"_s),
                            raw.isEmpty() ? QString() : raw.first()});
            }
        }
        return out;
    }();
    return patterns;
}

struct ColorAliasEntry {
    QString alias;   // normalised
    QString display;
    // Chooses which fields are filled and which text is searched: needle and pattern against
    // lower-case text with its blanks, or compactLower against compacted text.
    bool ascii = false;
    QString compactLower;       // for non-ASCII aliases
    QString needle;             // for ASCII aliases: their first word, which any match contains
    QString lower;              // the alias in lower case
    QRegularExpression pattern; // for ASCII aliases: "(^|[^a-z0-9])words([^a-z0-9]|$)"
};

// Every alias of the table, longest first (the table's order among equal lengths).
const QList<ColorAliasEntry> &colorAliasEntries()
{
    // Built once, since compiling a pattern per alias on each lookup would be costly. The list is
    // finished and sorted before the constant is set, so callers see only the final order.
    static const QList<ColorAliasEntry> entries = [] {
        QList<ColorAliasEntry> out;
        for (const smart_entry::ColorAliasGroup &row : smart_entry::colorAliasGroups()) {
            for (const QString &raw : row.aliases) {
                ColorAliasEntry e;
                e.alias = smart_entry::normalizeOcrText(raw);
                if (e.alias.isEmpty())
                    continue;
                e.display = row.displayName;
                e.lower = e.alias.toLower();
                e.ascii = isAsciiOnly(e.alias);
                if (e.ascii) {
                    // The generated pattern begins with this word in literal form, so a text
                    // without it cannot match and the pattern need not run. For "space black" the
                    // needle is "space".
                    e.needle = e.alias.toLower().section(u' ', 0, 0).section(u'/', 0, 0);
                    e.pattern = ecmaRegex(u"(^|[^a-z0-9])"_s + smart_entry::asciiAliasPattern(e.alias) + u"([^a-z0-9]|$)"_s, ci);
                } else {
                    e.compactLower = smart_entry::compactText(e.alias).toLower();
                }
                out.append(e);
            }
        }
        // Longest first lets "space black" be tried before "black" and 深空黑色 before 黑色; otherwise
        // the plain colour would hide the specific one. The stable sort keeps the table's order
        // among equal lengths, so results do not depend on the sort's internals.
        std::stable_sort(out.begin(), out.end(),
                         [](const ColorAliasEntry &a, const ColorAliasEntry &b) { return a.alias.size() > b.alias.size(); });
        return out;
    }();
    return entries;
}

// Both texts must already be in lower case. ASCII aliases need the blanks, because their borders
// are what keeps "red" from matching inside a longer word; other aliases are searched in compacted
// text, so 黑 色 still counts as 黑色.
bool entryMatches(const ColorAliasEntry &e, const QString &compactLowerText, const QString &lowerText)
{
    if (e.ascii)
        return lowerText.contains(e.needle) && e.pattern.match(lowerText).hasMatch();
    return compactLowerText.contains(e.compactLower);
}

} // namespace smart_entry_text_readers
} // namespace

namespace smart_entry {

using namespace smart_entry::detail;

// ---- normalisation ------------------------------------------------------------------------------------------

QString compactText(const QString &text)
{
    // Text without blanks is returned as it is, which shares the string's data and allocates
    // nothing.
    if (std::none_of(text.begin(), text.end(), isSpace))
        return text;
    // Reserves room for the case where nothing is dropped and leaves it unfilled. The truncate
    // below is therefore required: characters beyond the written length have no defined value.
    QString out(text.size(), Qt::Uninitialized);
    QChar *write = out.data();
    qsizetype length = 0;
    for (const QChar c : text) {
        if (!isSpace(c))
            write[length++] = c;
    }
    out.truncate(length);
    return out;
}

QString normalizeOcrText(const QString &text)
{
    // U+FEFF is ECMAScript white space, so collapsing the runs turns it into a blank like the others: one
    // pass over the text, and none at all beyond the check when it is already in form.
    return collapseSpaces(text);
}

// Must be given text that still has its line breaks, since normalizeOcrText would turn them into
// blanks and leave a single line. Blank lines are dropped, so positions in the result are not line
// numbers of the input.
QStringList normalizedOcrLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // The index runs one past the end so that the end of the text closes the last line like a
    // break does. For "\r\n" the second character closes an empty piece, which is then dropped.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        const QString line = collapseSpaces(text.mid(start, i - start));
        if (!line.isEmpty())
            lines.append(line);
        start = i + 1;
    }
    return lines;
}

// Takes the text from the first occurrence of a start label up to the nearest end label behind it,
// or to the end of the text. Start labels are tried in the given order, and the next one gets its
// turn when the value is empty or longer than 40 characters, as happens when no end label follows
// soon.
QString extractTextBetweenLabels(const QString &text, const QStringList &startLabels, const QStringList &endLabels)
{
    static const QRegularExpression separators = ecmaRegex(u"[>›〉:：]+"_s);
    for (const QString &label : startLabels) {
        const qsizetype at = text.indexOf(label);
        if (label.isEmpty() || at < 0)
            continue;
        const qsizetype start = at + label.size();
        qsizetype end = text.size();
        for (const QString &endLabel : endLabels) {
            if (endLabel.isEmpty())
                continue;
            // Searches from behind the start label, so an end label printed earlier in the text
            // cannot cut the value short. The smallest position wins, whatever the order of the
            // end labels.
            const qsizetype p = text.indexOf(endLabel, start);
            if (p >= 0 && p < end)
                end = p;
        }
        QString value = text.mid(start, end - start);
        // Removes separators anywhere in the value, not just at its front: 网络制式：5G with the label
        // 网络 leaves 制式5G, a form that extractNetwork's patterns expect.
        value.remove(separators);
        value = ecmaTrim(value);
        if (!value.isEmpty() && value.size() <= 40)
            return value;
    }
    return {};
}

// ---- IMEI ---------------------------------------------------------------------------------------------------

bool hasExplicitImeiCue(const QString &text)
{
    // Allows blanks between the letters, 1 or l in place of the last I, and a slot number, so "I M
    // E 1" and "IMEI2" both count as the label.
    static const QRegularExpression re = ecmaRegex(uR"(\bi\s*m\s*e\s*[i1l]\s*(?:[12])?\b|移动设备识别码|设备识别码)"_s, ci);
    const QString n = normalizeOcrText(text);
    return !n.isEmpty() && re.match(n).hasMatch();
}

// Wider than hasExplicitImeiCue: it accepts whatever that accepts and also MEID, again with blanks
// and a misread or absent I. The two results are kept apart because extractAboutPageImeiFallback
// trusts a plain MEID label less.
bool hasAboutPageDeviceIdCue(const QString &text)
{
    static const QRegularExpression re = ecmaRegex(uR"(\bm\s*e\s*[i1l]?\s*d\b|移动设备识别码|设备识别码)"_s, ci);
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return false;
    return hasExplicitImeiCue(n) || re.match(n).hasMatch();
}

QString extractLabeledImei(const QString &text)
{
    static const QRegularExpression re = ecmaRegex(uR"(\bi\s*m\s*e\s*[i1l]\b|移动设备识别码|设备识别码)"_s, ci);
    const QString n = normalizeOcrText(text);
    return re.match(n).hasMatch() ? LocalTextRecognition::extractBestImei(n) : QString();
}

// Replaces one character by one character, so length and positions stay the same. Full-width
// digits map by their distance from U+FF10, as ３ (U+FF13) becomes 3, and both cases of the letter
// O become 0.
QString normalizeDigitLookalikes(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == u'O' || u == u'o')
            c = u'0';
    }
    return out;
}

// Counts the different 15-digit windows, not the printed numbers. A run of 16 digits holds two
// windows and one of 17 holds three, so a single long run can already count as several candidates.
// Runs of 18 or more digits do not match and add nothing, and equal windows are counted once.
int countPossibleImeiCandidates(const QString &text)
{
    static const QRegularExpression re = ecmaRegex(uR"((?:\D|^)(\d{15,17})(?:\D|$))"_s);
    const QString s = normalizeDigitLookalikes(text);
    QSet<QString> windows;
    // One global match: it checks the text once, where a match per run from an offset checks the whole rest
    // of it each time. The matches are never empty, so each one starts where the last ended, as before.
    QRegularExpressionMatchIterator runs = re.globalMatch(s);
    while (runs.hasNext()) {
        const QString run = runs.next().captured(1);
        for (qsizetype i = 0; i + 15 <= run.size(); ++i)
            windows.insert(run.mid(i, 15));
    }
    return int(windows.size());
}

// Luhn check over exactly 15 digits after trimming. Text of another length or with other
// characters is refused before the loop, which lets the loop index 15 places without a bounds
// test.
bool isValidImei(const QString &value)
{
    static const QRegularExpression re = ecmaRegex(uR"(^\d{15}$)"_s);
    const QString v = ecmaTrim(value);
    if (!re.match(v).hasMatch())
        return false;
    int total = 0;
    for (int i = 0; i < 15; ++i) {
        int d = v.at(i).unicode() - u'0';
        // Every second digit counted from the left is doubled, and 9 is taken off a two-digit
        // result, which equals adding its digits: 7 becomes 14 and then 5, the same as 1 + 4.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        total += d;
    }
    return total % 10 == 0;
}

// Reads an IMEI when the label may be missing or damaged. Without a label it goes on only if
// countPossibleImeiCandidates finds more than one window, so a lone 15-digit number with no label
// is never reported.
QString extractAboutPageImeiFallback(const QString &text)
{
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return {};
    const bool explicitCue = hasExplicitImeiCue(n);
    const bool deviceId = hasAboutPageDeviceIdCue(n);
    const int count = countPossibleImeiCandidates(n);
    if (!explicitCue && !deviceId && count <= 1)
        return {};
    const QString v = LocalTextRecognition::extractBestImei(n);
    // A number that fails the check digit is still accepted beside an explicit IMEI label or among
    // several candidates. What this turns away is a single failing number whose only support is an
    // MEID label.
    if (!v.isEmpty() && (isValidImei(v) || explicitCue || count > 1))
        return v;
    return {};
}

// ---- barcode and plain facts --------------------------------------------------------------------------------

QString normalizeBarcodeValue(const QString &text)
{
    static const QRegularExpression blanks = ecmaRegex(uR"([\r\n\t ]+)"_s);
    QString v = ecmaTrim(text);
    if (v.isEmpty())
        return {};
    v.remove(blanks);
    return v.left(128);
}

// Tries the strongest evidence first: a labelled code, then a free-standing run of 8 to 14 digits,
// then a looser label, and last any code-like word. The bounds on the digit run keep a 15-digit
// IMEI from being taken in part at that step.
QString extractBarcode(const QString &text)
{
    static const QRegularExpression labelled = ecmaRegex(
        uR"((?:条码|编码|货号|商品码|Barcode|BarCode|SKU|Code)[:：#编号-]*([A-Z0-9][A-Z0-9._-]{1,63}))"_s, ci);
    static const QRegularExpression digits = ecmaRegex(uR"((?:^|[^0-9])([0-9]{8,14})(?:[^0-9]|$))"_s);
    static const QRegularExpression loose = ecmaRegex(uR"((?:barcode|条码|编码|sn|serial)[:：\s-]*([A-Za-z0-9-]{6,}))"_s, ci);
    static const QRegularExpression candidate = ecmaRegex(uR"([A-Z0-9][A-Z0-9._-]{3,63})"_s, ci);
    static const QRegularExpression hasDigit = ecmaRegex(uR"(\d)"_s);
    static const QRegularExpression word = ecmaRegex(uR"(^(?:IMEI|MEID|SN|SERIAL)$)"_s, ci);
    static const QRegularExpression size = ecmaRegex(uR"(^(?:64|128|256|512)G(?:B)?$)"_s, ci);

    const QString n = normalizeOcrText(text);
    // Compacting joins a number printed in groups, so 6901 234 567892 is seen as one run of 13
    // digits.
    const QString c = compactText(n);
    if (const QRegularExpressionMatch m = labelled.match(c); m.hasMatch())
        return normalizeBarcodeValue(m.captured(1));
    if (const QRegularExpressionMatch m = digits.match(c); m.hasMatch())
        return normalizeBarcodeValue(m.captured(1));
    if (const QRegularExpressionMatch m = loose.match(n); m.hasMatch())
        return normalizeBarcodeValue(m.captured(1));
    QRegularExpressionMatchIterator it = candidate.globalMatch(c);
    while (it.hasNext()) {
        const QString value = normalizeBarcodeValue(it.next().captured(0));
        // The last resort needs a digit, which drops ordinary words, and refuses storage sizes
        // such as 256GB, which would otherwise look like a short code.
        if (hasDigit.match(value).hasMatch() && !word.match(value).hasMatch() && !size.match(value).hasMatch())
            return value;
    }
    return {};
}

// Returns the condition word that stands first in the text. 未激活 is folded into 全新, so callers meet
// one value for both.
QString extractCondition(const QString &text)
{
    static const QRegularExpression re = ecmaRegex(u"(全新|未激活|99新|95新|9成新|8成新|有瑕疵)"_s);
    const QString word = firstGroup(re, normalizeOcrText(text));
    return word == u"未激活"_s ? u"全新"_s : word;
}

QString extractBattery(const QString &text)
{
    // Accepts up to four digits although a percentage has at most three, so a capacity such as
    // 3349mAh is read whole and refused by the range check instead of being cut to a believable
    // 33. The label part also tolerates look-alike characters in 容量.
    static const QRegularExpression labelled = ecmaRegex(
        uR"((?:最大(?:容[量里]|客量)|电池健康度?|健康度|电池容量|MaximumCapacity|BatteryHealth)[^0-9]{0,16}(\d{2,4})(?!\d)%?)"_s, ci);
    static const QRegularExpression plain = ecmaRegex(uR"((?:电池|battery)[^\d]{0,12}(\d{2,3})(?!\d)\s*%?)"_s, ci);
    QString t = normalizeOcrText(text);
    t.replace(u'％', u'%');
    t = compactText(t);
    // Tries the specific labels before the bare word for battery and keeps going past values
    // outside 1 to 100. In 电池容量3349mAh最大容量87% the first match gives 3349 and is skipped, and the
    // second gives 87%.
    for (const QRegularExpression *re : {&labelled, &plain}) {
        QRegularExpressionMatchIterator it = re->globalMatch(t);
        while (it.hasNext()) {
            const int value = it.next().captured(1).toInt();
            if (value >= 1 && value <= 100)
                return QString::number(value) + u'%';
        }
    }
    return {};
}

// Searches the value behind a network label, or the whole text when there is none. The order of
// the tests decides the answer: 5G全网通 gives 全网通, and a phone that lists several generations gets
// the highest one found.
QString extractNetwork(const QString &text)
{
    static const QRegularExpression all = ecmaRegex(u"全网通|全网|双卡全网通|移动联通电信|三网通"_s, ci);
    static const QRegularExpression g5 =
        ecmaRegex(u"5G(?:数字移动电话机|手机|网络|制式|移动通信)|第五代移动通信|网络.*5G|制式.*5G"_s, ci);
    static const QRegularExpression g4 = ecmaRegex(u"4G(?:手机|网络|制式|移动通信)|LTE|网络.*4G|制式.*4G"_s, ci);
    static const QRegularExpression g3 = ecmaRegex(u"3G|WCDMA|CDMA2000|TD-SCDMA"_s, ci);
    const QString t = compactText(normalizeOcrText(text));
    if (t.isEmpty())
        return {};
    QString v = extractTextBetweenLabels(t, {u"网络"_s, u"网络制式"_s, u"蜂窝网络"_s, u"移动网络"_s},
                                         {u"颜色"_s, u"版本"_s, u"容量"_s, u"存储"_s, u"内存"_s, u"型号"_s, u"IMEI"_s,
                                          u"序列号"_s, u"电池"_s, u"成色"_s});
    if (v.isEmpty())
        v = t;
    if (all.match(v).hasMatch())
        return u"全网通"_s;
    if (g5.match(v).hasMatch())
        return u"5G"_s;
    if (g4.match(v).hasMatch())
        return u"4G"_s;
    if (g3.match(v).hasMatch())
        return u"3G"_s;
    return {};
}

// Returns the display name of the first alias in table order that matches, not of the one printed
// first. Codes are tested on text that keeps its blanks, since they need visible borders, while
// words are tested on compacted text so that 国 行 is found.
QString matchVersionAlias(const QString &text)
{
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return {};
    const QString upper = n.toUpper();
    const QString compact = compactText(upper);
    for (const smart_entry_text_readers::VersionCodePattern &p : smart_entry_text_readers::versionPatterns()) {
        const bool found = p.chineseAlias.isEmpty() ? upper.contains(p.needle) && p.code.match(upper).hasMatch()
                                                    : compact.contains(p.chineseAlias);
        if (found)
            return smart_entry_text_readers::versionAliasGroups().at(p.row).displayName;
    }
    return {};
}

// Goes from the surest source to the weakest: the strip after a region label, then an alias
// anywhere, then the ending of a part number. The last step is needed because matchVersionAlias
// wants a border before the code, and in MYTM3CH/A the character before CH is a 3.
QString extractVersion(const QString &text)
{
    // For MYTM3CH/A the engine gives back characters until MY and TM3 fill the two leading
    // classes, which leaves CH as the captured region followed by /A.
    static const QRegularExpression partSuffix =
        ecmaRegex(uR"(\b[A-Z]{1,4}[A-Z0-9]{3,8}(CH|LL|ZP|J|KH|TA|ZA|X|B|C|ZD|DN)\/?A\b)"_s);
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return {};
    const QString u = compactText(n).toUpper();
    QString r = matchVersionAlias(extractTextBetweenLabels(
        u, {u"版本"_s, u"销售地区"_s, u"型号地区"_s, u"地区版本"_s, u"版别"_s},
        {u"网络"_s, u"颜色"_s, u"容量"_s, u"存储"_s, u"内存"_s, u"型号"_s, u"IMEI"_s, u"序列号"_s, u"电池"_s, u"成色"_s}));
    if (!r.isEmpty())
        return r;
    r = matchVersionAlias(n);
    if (!r.isEmpty())
        return r;
    const QString code = firstGroup(partSuffix, u);
    static const QList<std::pair<QString, QString>> regions = {
        {u"CH"_s, u"国行"_s}, {u"LL"_s, u"美版"_s},   {u"ZP"_s, u"港版"_s},     {u"J"_s, u"日版"_s},
        {u"KH"_s, u"韩版"_s}, {u"TA"_s, u"台版"_s},   {u"ZA"_s, u"新加坡版"_s}, {u"X"_s, u"澳版"_s},
        {u"B"_s, u"英版"_s},  {u"C"_s, u"加拿大版"_s}, {u"ZD"_s, u"欧版"_s},     {u"DN"_s, u"欧版"_s},
    };
    // Compares the whole captured code, so C and CH or X and ZA cannot be mistaken for each other
    // and the order of the list has no effect.
    for (const auto &[suffix, name] : regions) {
        if (code == suffix)
            return name;
    }
    return {};
}

// ---- memory and storage -------------------------------------------------------------------------------------

bool isValidRamSize(int gigabytes)
{
    static const QList<int> sizes = {2, 3, 4, 6, 8, 12, 16, 18, 24, 32};
    return sizes.contains(gigabytes);
}

// Brings one complete capacity to the form used across these readers: 256, 256G and 256GB become
// 256G, and 1TB stays 1TB. The patterns are anchored, so 32GB or a text with anything around the
// capacity gives an empty string.
QString normalizeStorageText(const QString &text)
{
    static const QRegularExpression tb = ecmaRegex(u"^([12])TB$"_s);
    static const QRegularExpression gb = ecmaRegex(u"^(64|128|256|512)(?:GB|G)?$"_s);
    const QString t = compactText(text.toUpper());
    if (const QRegularExpressionMatch m = tb.match(t); m.hasMatch())
        return m.captured(1) + u"TB"_s;
    if (const QRegularExpressionMatch m = gb.match(t); m.hasMatch())
        return m.captured(1) + u"G"_s;
    return {};
}

// Joins the two parts as in 8G+256G. Shortens only a trailing GB, so a TB value passes unchanged;
// the RAM size is not checked here and must be validated by the caller.
QString buildMemorySpec(int ram, const QString &storage)
{
    static const QRegularExpression gbEnd = ecmaRegex(u"GB$"_s, ci);
    QString s = storage;
    s.replace(gbEnd, u"G"_s);
    return QString::number(ram) + u"G+"_s + s;
}

// Accepts a pair or a capacity alone: 8+256 becomes 8G+256G and 256GB becomes 256G. When the RAM
// part is not a known size, as in 9+256, the whole text goes to normalizeStorageText, which
// refuses it, so no half of a bad pair survives.
QString normalizeMemorySpecValue(const QString &text)
{
    static const QRegularExpression pair =
        ecmaRegex(uR"(^([2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)?[+\/|\-]((?:64|128|256|512)(?:GB|G)?|[12]TB)$)"_s, ci);
    QString t = compactText(ecmaTrim(text).toUpper());
    // Turns full-width plus and bar signs, and the character 丨 that resembles a bar, into the
    // ASCII signs the pattern knows.
    t.replace(u'＋', u'+').replace(u'｜', u'|').replace(u'丨', u'|');
    if (t.isEmpty())
        return {};
    if (const QRegularExpressionMatch m = pair.match(t); m.hasMatch()) {
        const int ram = m.captured(1).toInt();
        const QString storage = normalizeStorageText(m.captured(2));
        if (isValidRamSize(ram) && !storage.isEmpty())
            return buildMemorySpec(ram, storage);
    }
    return normalizeStorageText(t);
}

// Works line by line so that a number ending one line is not paired with one starting the next.
// Lines matched by identifierLinePattern are left out, because digits in them could pass for a
// memory pair.
std::optional<MemoryPair> extractMemoryCombo(const QString &text)
{
    static const QRegularExpression breaks = ecmaRegex(uR"([\r\n]+)"_s);
    // The border before the RAM number stops it from starting inside a longer one: 128+256 does
    // not read as 8+256. The border at the end does the same for the storage number.
    static const QRegularExpression separated = ecmaRegex(
        uR"((?:^|[^0-9])([2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)?[+\/|｜丨-]((?:64|128|256|512)(?:GB|G)?|[12]TB)(?:[^0-9]|$))"_s);
    static const QRegularExpression worded = ecmaRegex(
        uR"((?:^|[^0-9])([2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)(?:内存|RAM)?((?:64|128|256|512)(?:GB|G)?|[12]TB)(?:存储|ROM)?(?:[^0-9]|$))"_s);
    static const QRegularExpression glued = ecmaRegex(
        uR"((?:^|[^0-9])([2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)((?:64|128|256|512)(?:GB|G)|[12]TB)(?:[^0-9]|$))"_s);
    for (const QString &raw : text.split(breaks)) {
        const QString line = ecmaTrim(raw);
        if (line.isEmpty() || identifierLinePattern().match(line).hasMatch())
            continue;
        const QString u = compactText(line).toUpper();
        for (const QRegularExpression *re : {&separated, &worded, &glued}) {
            const QRegularExpressionMatch m = re->match(u);
            if (!m.hasMatch())
                continue;
            const int ram = m.captured(1).toInt();
            const QString storage = normalizeStorageText(m.captured(2));
            if (isValidRamSize(ram) && !storage.isEmpty())
                return MemoryPair{ram, storage};
        }
    }
    return std::nullopt;
}

QString extractMemorySpec(const QString &text)
{
    const std::optional<MemoryPair> pair = extractMemoryCombo(text);
    return pair ? buildMemorySpec(pair->ram, pair->storage) : QString();
}

// A complete pair is preferred because its storage half confirms that the other number is RAM. The
// later patterns allow decimals, so their number goes through roundedNumber and must then be a
// size isValidRamSize accepts.
QString extractRam(const QString &text)
{
    static const QRegularExpression labelled = ecmaRegex(uR"((?:运行内存|运存|RAM)(?:>|›|〉|:|：)?([0-9]+(?:\.[0-9]+)?)(?:GB|G))"_s, ci);
    static const QRegularExpression plus = ecmaRegex(uR"((?:^|[^0-9+])([0-9]+(?:\.[0-9]+)?)(?:GB|G)\+(?:64|128|256|512)(?:GB|G))"_s, ci);
    if (const std::optional<MemoryPair> pair = extractMemoryCombo(text))
        return QString::number(pair->ram) + u'G';
    const QString c = compactText(normalizeOcrText(text));
    for (const QRegularExpression *re : {&labelled, &plus}) {
        const QRegularExpressionMatch m = re->match(c);
        if (!m.hasMatch())
            continue;
        const int value = roundedNumber(m.captured(1));
        if (isValidRamSize(value))
            return QString::number(value) + u'G';
    }
    return {};
}

// Looks at the label's line and the two after it, for layouts that print the label and the amount
// on separate lines. A label without a usable amount does not end the search; later label lines
// are tried too.
QString extractRamNearLabel(const QStringList &lines)
{
    static const QRegularExpression label = ecmaRegex(u"运行内存|运存|RAM"_s, ci);
    // Captures a leading plus sign so that the loop can recognise an added amount. With +8GB 12GB
    // after the label, the first is skipped and 12G is returned.
    static const QRegularExpression amount = ecmaRegex(uR"([+]?[0-9]+(?:\.[0-9]+)?\s*(?:GB|G))"_s, ci);
    static const QRegularExpression number = ecmaRegex(uR"([0-9]+(?:\.[0-9]+)?)"_s);
    for (int i = 0; i < lines.size(); ++i) {
        if (!label.match(normalizeOcrText(lines.at(i))).hasMatch())
            continue;
        QStringList window;
        for (int j = i; j < lines.size() && j <= i + 2; ++j)
            window.append(normalizeOcrText(lines.at(j)));
        QRegularExpressionMatchIterator it = amount.globalMatch(window.join(u' '));
        while (it.hasNext()) {
            const QString found = it.next().captured(0);
            if (found.startsWith(u'+'))
                continue;
            const int value = roundedNumber(firstGroup(number, found, 0));
            if (isValidRamSize(value))
                return QString::number(value) + u'G';
        }
    }
    return {};
}

// Finds RAM without a label, so any amount of a valid RAM size on a line that is not an identifier
// line is accepted, first one first.
QString extractStandaloneAboutRam(const QStringList &lines, const QString &storage)
{
    static const QRegularExpression amount = ecmaRegex(uR"([0-9]+(?:\.[0-9]+)?\s*(?:GB|G))"_s, ci);
    static const QRegularExpression number = ecmaRegex(uR"([0-9]+(?:\.[0-9]+)?)"_s);
    const QString s = normalizeStorageText(storage);
    // Zero means no upper bound. It stays zero when the storage is unknown or given in TB; for
    // 256G it becomes 256 and the RAM must be below that.
    double bound = 0;
    if (s.endsWith(u'G'))
        bound = s.chopped(1).toDouble();
    for (const QString &raw : lines) {
        const QString line = normalizeOcrText(raw);
        if (line.isEmpty() || identifierLinePattern().match(line).hasMatch())
            continue;
        QRegularExpressionMatchIterator it = amount.globalMatch(line);
        while (it.hasNext()) {
            const QString text = firstGroup(number, it.next().captured(0), 0);
            const double parsed = text.toDouble();
            const int value = roundedNumber(text);
            if (isValidRamSize(value) && (bound <= 0 || parsed < bound))
                return QString::number(value) + u'G';
        }
    }
    return {};
}

// Prefers the second number of a used/total pair: 128GB/256GB gives 256G, where the plain capacity
// pattern would stop at 128GB.
QString extractStorageValue(const QString &text)
{
    // The text is compacted, so whatever followed the total now touches it. The lookahead
    // therefore allows a RAM amount or a memory word directly behind the total, besides the end of
    // the text or a character that is neither letter nor digit.
    static const QRegularExpression usedTotal = ecmaRegex(
        uR"([0-9.]+(?:GB|G|TB)\/((?:64|128|256|512)(?:GB|G)|[12]TB)(?=$|[^A-Z0-9]|(?:[2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)|RAM|ROM|运行内存|运存|内存))"_s,
        ci);
    static const QRegularExpression capacity = ecmaRegex(u"((?:64|128|256|512)(?:GB|G)|[12]TB)"_s, ci);
    const QString c = compactText(text);
    QString taken = firstGroup(usedTotal, c);
    if (taken.isEmpty())
        taken = firstGroup(capacity, c);
    return taken.isEmpty() ? QString() : normalizeStorageText(taken);
}

// Accepts a line only if the capacity is all it holds, apart from one arrow on either side. Lines
// that speak of available, remaining or used space are refused, as their amount is not the size of
// the phone.
QString extractStandaloneStorageValue(const QString &line)
{
    static const QRegularExpression whole = ecmaRegex(u"^((?:64|128|256|512)(?:GB|G)|[12]TB)$"_s, ci);
    static const QRegularExpression arrow =
        ecmaRegex(u"^((?:64|128|256|512)(?:GB|G)|[12]TB)[>›〉]?$|^[>›〉]?((?:64|128|256|512)(?:GB|G)|[12]TB)$"_s, ci);
    const QString c = compactText(normalizeOcrText(line));
    if (c.isEmpty() || c.contains(u"可用"_s) || c.contains(u"剩余"_s) || c.contains(u"已用"_s))
        return {};
    QString taken = firstGroup(whole, c);
    if (taken.isEmpty()) {
        const QRegularExpressionMatch m = arrow.match(c);
        // Only one of the two groups is filled: 256GB> fills the first and >256GB the second.
        if (m.hasMatch())
            taken = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    }
    return taken.isEmpty() ? QString() : normalizeStorageText(taken);
}


// Expects the second argument already compacted, because the fallback pattern allows no blanks
// between label and amount. A line that carries a total label and a free-space label together is
// passed over, since its amount could belong to either.
QString extractStorageNearTotalLabel(const QStringList &lines, const QString &compactWholeText)
{
    static const QRegularExpression labelled =
        ecmaRegex(u"(?:总容量|存储空间|存储容量|机身存储)(?:>|›|〉|:|：)?((?:64|128|256|512)(?:GB|G)|[12]TB)"_s, ci);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!containsAny(line, totalStorageLabels()) || containsAny(line, freeStorageLabels()))
            continue;
        QString found = extractStorageValue(line);
        if (!found.isEmpty())
            return found;
        QStringList window{line};
        // Free-space lines are left out of the window but still use up one of the two places. With
        // a total label, then a free-space line, then 256GB, the window keeps the 256GB.
        for (int j = i + 1; j < lines.size() && j <= i + 2; ++j) {
            if (!containsAny(lines.at(j), freeStorageLabels()))
                window.append(lines.at(j));
        }
        found = extractStorageValue(window.join(u' '));
        if (!found.isEmpty())
            return found;
    }
    const QString taken = firstGroup(labelled, compactWholeText);
    return taken.isEmpty() ? QString() : normalizeStorageText(taken);
}

// The result can be a whole memory pair such as 8G+256G, not just a capacity, because
// extractMemorySpec is asked before the plain patterns. Callers that need storage alone must be
// ready for both forms.
QString extractStorage(const QString &text)
{
    static const QRegularExpression usedTotal = ecmaRegex(
        uR"([0-9.]+(?:GB|G|TB)\/((?:64|128|256|512)(?:GB|G)|[12]TB)(?=$|[^A-Z0-9]|(?:[2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)|RAM|ROM|运行内存|运存|内存))"_s,
        ci);
    static const QRegularExpression loose = ecmaRegex(uR"(((?:64|128|256|512)\s*(?:GB|G)|1\s*TB|2\s*TB))"_s, ci);
    const QString compact = compactText(normalizeOcrText(text));
    // Passes the lines of the original text, as the compacted copy no longer has line breaks.
    // extractMemorySpec gets the original text for the same reason.
    QString found = extractStorageNearTotalLabel(normalizedOcrLines(text), compact);
    if (!found.isEmpty())
        return found;
    found = extractMemorySpec(text);
    if (!found.isEmpty())
        return found;
    if (const QRegularExpressionMatch m = usedTotal.match(compact); m.hasMatch())
        return normalizeStorageText(m.captured(1));
    // Runs on the original text and allows blanks inside the amount, so "256 gb" is taken,
    // upper-cased, compacted and shortened to 256G.
    if (const QRegularExpressionMatch m = loose.match(text); m.hasMatch())
        return compactText(m.captured(1).toUpper()).replace(u"GB"_s, u"G"_s);
    return {};
}

// ---- colours ------------------------------------------------------------------------------------------------

const QList<ColorAliasGroup> &colorAliasGroups()
{
    static const QList<ColorAliasGroup> rows = {
        {u"沙漠色钛金属"_s, {u"沙漠色钛金属"_s, u"沙漠钛金属"_s, u"desert titanium"_s}},
        {u"黑色钛金属"_s, {u"黑色钛金属"_s, u"black titanium"_s}},
        {u"原色钛金属"_s, {u"原色钛金属"_s, u"自然钛金属"_s, u"natural titanium"_s}},
        {u"白色钛金属"_s, {u"白色钛金属"_s, u"white titanium"_s}},
        {u"蓝色钛金属"_s, {u"蓝色钛金属"_s, u"blue titanium"_s}},
        {u"深空黑色"_s, {u"深空黑色"_s, u"太空黑色"_s, u"space black"_s}},
        {u"深空灰色"_s, {u"深空灰色"_s, u"太空灰色"_s, u"space gray"_s, u"space grey"_s}},
        {u"石墨色"_s, {u"石墨色"_s, u"graphite"_s}},
        {u"暗紫色"_s, {u"暗紫色"_s, u"深紫色"_s, u"deep purple"_s}},
        {u"远峰蓝色"_s, {u"远峰蓝色"_s, u"天峰蓝色"_s, u"sierra blue"_s}},
        {u"苍岭绿色"_s, {u"苍岭绿色"_s, u"alpine green"_s}},
        {u"玫瑰金色"_s, {u"玫瑰金色"_s, u"玫瑰金"_s, u"rose gold"_s}},
        {u"午夜色"_s, {u"午夜色"_s, u"midnight"_s}},
        {u"星光色"_s, {u"星光色"_s, u"starlight"_s}},
        {u"群青色"_s, {u"群青色"_s, u"ultramarine"_s}},
        {u"湖绿色"_s, {u"湖绿色"_s, u"teal"_s}},
        {u"珊瑚色"_s, {u"珊瑚色"_s, u"coral"_s}},
        {u"幻紫银"_s, {u"幻紫银"_s}},
        {u"钛空灰"_s, {u"钛空灰"_s}},
        {u"纯粹可可"_s, {u"纯粹可可"_s}},
        {u"黑色"_s, {u"黑色"_s, u"星芒黑"_s, u"亮黑色"_s, u"曜石黑"_s, u"玄黑"_s, u"墨黑"_s, u"black"_s, u"jet black"_s}},
        {u"白色"_s, {u"白色"_s, u"云白"_s, u"雪白"_s, u"white"_s}},
        {u"蓝色"_s, {u"蓝色"_s, u"海蓝"_s, u"冰蓝"_s, u"blue"_s}},
        {u"金色"_s, {u"金色"_s, u"香槟金"_s, u"gold"_s}},
        {u"紫色"_s, {u"紫色"_s, u"purple"_s}},
        {u"绿色"_s, {u"绿色"_s, u"green"_s}},
        // Plain colours the marketing rows above lack.
        {u"银色"_s, {u"银色"_s, u"silver"_s}},
        {u"灰色"_s, {u"灰色"_s, u"gray"_s, u"grey"_s}},
        {u"红色"_s, {u"红色"_s, u"red"_s}},
        {u"粉色"_s, {u"粉色"_s, u"pink"_s}},
        {u"橙色"_s, {u"橙色"_s, u"orange"_s}},
        {u"黄色"_s, {u"黄色"_s, u"yellow"_s}},
        {u"青色"_s, {u"青色"_s, u"cyan"_s}},
    };
    return rows;
}

// Turns an alias into a pattern without borders; callers add those. Blanks between words become an
// optional run of blanks or hyphens, so "space gray" also finds space-gray and spacegray. The last
// form matters to extractColor, which passes on compacted text.
QString asciiAliasPattern(const QString &alias)
{
    static const QRegularExpression spaces = ecmaRegex(uR"(\s+)"_s);
    QStringList words;
    for (const QString &word : alias.toLower().split(spaces, Qt::SkipEmptyParts)) {
        QString escaped;
        for (const QChar c : word) {
            // A slash in an alias may appear as blanks, slashes or hyphens, or be absent. Other
            // characters with a meaning in patterns are escaped to stand for themselves.
            if (c == u'/')
                escaped += uR"([\s/-]*)"_s;
            else if (QStringView(u"$()*+.?[]\\^{}|").contains(c))
                escaped += u'\\' + QString(c);
            else
                escaped += c;
        }
        words.append(escaped);
    }
    return words.join(uR"([\s-]*)"_s);
}

// Tests one alias by the same rules as the table lookup, but compiles its pattern on each call.
// Going through the whole table is cheaper with matchColorAlias, which uses the prepared entries.
bool containsColorAlias(const QString &text, const QString &alias)
{
    const QString a = normalizeOcrText(alias);
    if (a.isEmpty())
        return false;
    if (!isAsciiOnly(a))
        return compactText(text).toLower().contains(compactText(a).toLower());
    const QRegularExpression re = ecmaRegex(u"(^|[^a-z0-9])"_s + asciiAliasPattern(a) + u"([^a-z0-9]|$)"_s, ci);
    return re.match(text.toLower()).hasMatch();
}

// The longest alias wins, wherever it stands: "白色 space black" gives 深空黑色.
QString matchColorAlias(const QString &text)
{
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return {};
    const QString lower = n.toLower();
    const QString compactLower = compactText(lower);
    for (const smart_entry_text_readers::ColorAliasEntry &e : smart_entry_text_readers::colorAliasEntries()) {
        if (smart_entry_text_readers::entryMatches(e, compactLower, lower))
            return e.display;
    }
    return {};
}

QString extractColor(const QString &text)
{
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return {};
    const QString between = extractTextBetweenLabels(
        compactText(n), {u"颜色"_s, u"机身颜色"_s, u"外观颜色"_s, u"色彩"_s},
        {u"容量"_s, u"存储"_s, u"内存"_s, u"版本"_s, u"网络"_s, u"型号"_s, u"IMEI"_s, u"序列号"_s, u"电池"_s, u"成色"_s});
    // Once a label has a value, only that value is searched. If it holds no known alias the result
    // is empty, even when a colour is named elsewhere in the text.
    return matchColorAlias(between.isEmpty() ? n : between);
}

// The position refers to the text as normalizeOcrText returns it, so a caller that cuts at it must
// cut the normalised text. Returns the leftmost hit over all aliases, and -1 when there is none
// behind the first character.
int findColorAliasIndex(const QString &text)
{
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return -1;
    const QString lower = n.toLower();
    int best = -1;
    for (const smart_entry_text_readers::ColorAliasEntry &e : smart_entry_text_readers::colorAliasEntries()) {
        qsizetype position = -1;
        if (e.ascii) {
            if (!lower.contains(e.needle))
                continue;
            const QRegularExpressionMatch m = e.pattern.match(lower);
            // The match includes the border character before the alias, so that is stepped over:
            // in "iphone black" the match starts at 6 and the colour at 7. At the start of the
            // text the border is empty and nothing is added.
            if (m.hasMatch())
                position = m.capturedStart(0) + (m.capturedLength(1) > 0 ? 1 : 0);
        } else {
            // Searches the text with its blanks rather than the compacted copy used by
            // matchColorAlias, because positions in compacted text would not fit the normalised
            // text.
            position = lower.indexOf(e.lower);
        }
        if (position > 0 && (best < 0 || position < best))
            best = int(position);
    }
    return best;
}

// Drops a leading label and everything from the first bar or slash, so 颜色：黑色|8GB+256GB leaves 黑色.
QString normalizePackageColor(const QString &text)
{
    static const QRegularExpression label = ecmaRegex(u"^(颜色|机身颜色|外观颜色)[:：]?"_s);
    static const QRegularExpression tail = ecmaRegex(u"[|/].*$"_s);
    QString t = text;
    t.remove(label);
    t.remove(tail);
    t = ecmaTrim(t);
    if (t.isEmpty())
        return {};
    const QString color = extractColor(t);
    // ASCII names and texts of at most two characters are replaced by the table's name, so Black
    // becomes 黑色. A longer Chinese name keeps its printed form: 曜石黑 stays 曜石黑 although the table
    // would make it 黑色.
    if (!color.isEmpty() && (isAsciiOnly(t) || t.size() <= 2))
        return color;
    // Without a replacement the printed text is kept, cut to 16 characters, even when no alias was
    // recognised.
    return t.left(16);
}

// Goes from known to merely possible names: a table alias, then Chinese text ending in a colour
// word, then any two to six Chinese characters free of the excluded words. A short unknown phrase
// is therefore accepted unless an excluded word rules it out.
bool isLikelyExactColor(const QString &text)
{
    static const QRegularExpression ending =
        ecmaRegex(uR"(^[\u4e00-\u9fa5]{2,6}(?:色|黑|白|蓝|绿|紫|银|金|灰|红|粉|橙|青|黄)$)"_s);
    static const QRegularExpression chinese = ecmaRegex(uR"(^[\u4e00-\u9fa5]{2,6}$)"_s);
    static const QRegularExpression excluded =
        ecmaRegex(u"(内存|存储|型号|全网|移动|电话|合格|中国|标准|日期|代码|许可|版本|活力|青春|畅享|超级|增强)"_s);
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return false;
    if (!matchColorAlias(n).isEmpty())
        return true;
    // Must come before the exclusion test: 活力橙 contains the excluded word 活力 but is accepted for
    // its ending, while 活力版 gets past this line and is refused below.
    if (ending.match(n).hasMatch())
        return true;
    if (!chinese.match(n).hasMatch())
        return false;
    return !excluded.match(n).hasMatch();
}

} // namespace smart_entry

// Retail-box labels: product name, colour, memory and the printed codes of a phone's box.
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_reader_support.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_package_readers {

using namespace smart_entry::detail;
using smart_entry::PackageInfo;

// Turns the recognised text of a box label into one PackageInfo by trying readers from the most
// specific to the most general. extractPackageInfo normalises the lines and collects the printed
// codes with packageDetails first. It then tries the Apple reader, the table of known codes with
// the OnePlus scan, the lines that start with a brand, and last a model pieced together from
// separate lines. The first reader that finds a model ends the search, and mergePackageInfo fills
// its empty fields from the codes. An empty model means "try the next reader". Between calls,
// function-local statics keep the compiled patterns and the code table.
struct KnownPackageModel {
    QString code;
    QString brand;
    QString model;
};

const QList<KnownPackageModel> &knownModels()
{
    // Codes must be upper case, with letters and digits only: they are searched as substrings of
    // text that has been stripped of punctuation and upper-cased, so a code written with a hyphen
    // or in lower case would not match. The first row that matches wins.
    static const QList<KnownPackageModel> rows = {
        {u"PJF110"_s, u"一加"_s, u"一加 Ace 3V"_s},
        {u"PJY110"_s, u"OPPO"_s, u"OPPO A3 Pro"_s},
        {u"V2419A"_s, u"vivo"_s, u"vivo X200 Pro mini"_s},
        {u"SERAN00"_s, u"荣耀"_s, u"荣耀 Power 2"_s},
    };
    return rows;
}

// Address and contact lines often carry a brand name too, as in a web address, so readers that
// look for a model or colour use this to pass over them.
const QRegularExpression &makerAddressPattern()
{
    static const QRegularExpression re = ecmaRegex(
        uR"(制造商|地址|服务热线|邮编|官网|官方社区|官方微信|维沃移动通信有限公司|www\.|\.com|contains\s*soy)"_s, ci);
    return re;
}

// Anchored at the start of the line, unlike brandWordPattern, which accepts a brand anywhere. IQO0
// and IQ00 accept a zero read in place of the letter O.
const QRegularExpression &boxBrandPattern()
{
    static const QRegularExpression re = ecmaRegex(
        u"^(REDMI|Redmi|小米|Xiaomi|一加|OnePlus|OPPO|vivo|iQOO|IQOO|IQO0|IQ00|荣耀|HONOR|华为|HUAWEI|realme|真我|三星|Samsung|TECNO|Infinix|itel)"_s,
        ci);
    return re;
}

const QRegularExpression &brandWordPattern()
{
    static const QRegularExpression re = ecmaRegex(
        u"(REDMI|Redmi|小米|Xiaomi|一加|OnePlus|OPPO|vivo|iQOO|IQOO|IQO0|IQ00|荣耀|HONOR|华为|HUAWEI|realme|真我|三星|Samsung)"_s,
        ci);
    return re;
}

// Chip names end in numbers that look like models. Without this filter "骁龙8" on a box whose brand
// is 小米 would be read as the model "小米 8", because the brand word is optional in the box patterns.
const QRegularExpression &chipPattern()
{
    static const QRegularExpression re = ecmaRegex(u"处理器|芯片|CPU|SoC|骁龙|麒麟|天玑|Snapdragon|Dimensity|Kirin"_s, ci);
    return re;
}

// Used by nearbyColorLine to drop lines of certificates, network marks and labels before they are
// tested as a colour.
const QRegularExpression &boxNoisePattern()
{
    static const QRegularExpression re =
        ecmaRegex(u"(?:数字移动电话机|全网通|双卡|5G|4G|合格证|进网许可|CMIIT|型号|生产日期|执行标准|SKU|IMEI|SN|S/N)"_s, ci);
    return re;
}

// Makes a label literal for use inside a pattern, except that a space becomes \s*: "Part No" also
// matches "PartNo" and "Part  No".
QString escapedLabel(const QString &label)
{
    QString out;
    for (const QChar c : label) {
        if (c == u' ')
            out += uR"(\s*)"_s;
        else if (QStringView(u"$()*+.?[]\\^{}|").contains(c))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out;
}

// Collects the distinct cleaned values printed after the given labels. Results follow the order of
// the labels first, then of the lines, so an earlier label outranks one that stands higher on the
// box. In one candidate text only the first hit of a label is read.
QStringList codeValues(const QStringList &lines, const QString &joined, const QStringList &labels)
{
    QStringList candidates;
    for (const QString &line : lines)
        candidates.append(smart_entry::normalizeOcrText(line));
    // The joined text comes after the single lines, so what it yields ranks behind the line hits
    // of the same label.
    candidates.append(smart_entry::normalizeOcrText(joined));
    // The readers ask for a fixed set of labels: each pattern is compiled once.
    static QHash<QString, QRegularExpression> patterns;
    QStringList values;
    for (const QString &label : labels) {
        auto cached = patterns.constFind(label);
        if (cached == patterns.constEnd())
            cached = patterns.insert(label, ecmaRegex(escapedLabel(label) + uR"(\s*[:：]?\s*([^\n\r]+))"_s, ci)); // joined-text: ok (a pattern)
        // The reference stays valid through the inner loop, since the hash is not changed again
        // until the next label is looked up.
        const QRegularExpression &re = *cached;
        for (const QString &candidate : candidates) {
            const QRegularExpressionMatch m = re.match(candidate);
            if (!m.hasMatch())
                continue;
            const QString value = smart_entry::cleanPackageValue(m.captured(1));
            // A value usually turns up twice, in its own line and in the joined text; the contains
            // test keeps one copy.
            if (!value.isEmpty() && !values.contains(value))
                values.append(value);
        }
    }
    return values;
}

QString codeValue(const QStringList &lines, const QString &joined, const QStringList &labels)
{
    const QStringList values = codeValues(lines, joined, labels);
    return values.isEmpty() ? QString() : values.first();
}

// Finds a label, then reads the digits after it on the same line or, if there are none, on the
// next line. If no line gives a value, the whole text is searched from the first place where the
// label occurs.
QString packageImei(const QStringList &lines, const QString &joined, bool second)
{
    static const QRegularExpression secondLabel = ecmaRegex(uR"(\bIMEI\s*2\b|IMEI2|IMEI二)"_s, ci);
    static const QRegularExpression firstLabel = ecmaRegex(uR"(\bIMEI\s*1\b|IMEI1|IMEI\/MEID|\bIMEI\b)"_s, ci);
    const QRegularExpression &label = second ? secondLabel : firstLabel;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = smart_entry::normalizeOcrText(lines.at(i));
        const QRegularExpressionMatch m = label.match(line);
        if (!m.hasMatch())
            continue;
        // "IMEI 2" also satisfies the plain IMEI of the first label, so without this check the
        // second number would be returned as the first. A line that holds both labels is skipped
        // as well and left to the search in the joined text, which starts at the first label.
        if (!second && found(secondLabel, line))
            continue;
        QString value = smart_entry::extractLongDigitCode(line.mid(m.capturedEnd(0)));
        // Covers boxes that print the label above its number; the last line has no successor,
        // hence the bound.
        if (value.isEmpty() && i + 1 < lines.size())
            value = smart_entry::extractLongDigitCode(lines.at(i + 1));
        if (!value.isEmpty())
            return value;
    }
    const QString n = smart_entry::normalizeOcrText(joined);
    const QRegularExpressionMatch m = label.match(n);
    return m.hasMatch() ? smart_entry::extractLongDigitCode(n.mid(m.capturedEnd(0))) : QString();
}

// Reads the codes that do not depend on the brand. Each field stays empty if its reader finds
// nothing, and the result serves as the fallback side of the later merges.
PackageInfo packageDetails(const QStringList &lines, const QString &joined)
{
    PackageInfo info;
    info.imei2 = packageImei(lines, joined, true);
    info.imei = packageImei(lines, joined, false);
    // A box on which just the second number could be read still gets a main IMEI; both fields then
    // hold the same number.
    if (info.imei.isEmpty())
        info.imei = info.imei2;
    info.meid = codeValue(lines, joined, {u"MEID"_s});
    info.serialNumber = smart_entry::extractSerialNumber(joined);
    info.productionDate = smart_entry::extractProductionDate(lines, joined);
    // The Apple part number takes precedence over a value found behind a label.
    info.partNumber = smart_entry::detail::firstFilled({smart_entry::extractApplePartNumber(joined),
                                     codeValue(lines, joined, {u"料号"_s, u"型号代码"_s, u"Part No"_s, u"Part Number"_s})});
    info.regulatoryModel = smart_entry::extractRegulatoryModel(lines, joined);
    // extractCmiitId looks for "CMIITID" in one piece and in upper case, so the text is compacted
    // and upper-cased first.
    info.cmiitId = smart_entry::extractCmiitId(smart_entry::compactText(joined).toUpper());
    info.materialCode = codeValue(lines, joined, {u"物料代码"_s, u"物料编码"_s});
    info.standard = codeValue(lines, joined, {u"执行标准"_s});
    info.network = smart_entry::extractNetwork(joined);
    return info;
}

// Falls back to its own patterns when extractStorageValue finds nothing. The size must be followed
// by MOD or MODEL, an A with four digits, a character that is no letter or digit, or the end:
// "256GMODELA1234" gives "256G", while "256GX" gives nothing.
QString applePackageStorage(const QString &text)
{
    // Accepts 250 as well as 256, so "250GB" is reported as "256G".
    static const QRegularExpression stolen = ecmaRegex(u"25[06](?:GB|G8|G)(?:M[O0]D(?:EL)?|A\\d{4}|[^A-Z0-9]|$)"_s);
    QString value = smart_entry::extractStorageValue(text);
    if (!value.isEmpty())
        return value;
    QString t = smart_entry::compactText(smart_entry::normalizeDigitLookalikes(smart_entry::normalizeOcrText(text))).toUpper();
    // Full-width letters are mapped to ASCII because the patterns below are written with ASCII
    // letters and are case-sensitive.
    t.replace(u'Ｇ', u'G').replace(u'Ｂ', u'B').replace(u'Ｔ', u'T');
    if (t.isEmpty())
        return {};
    static const QList<std::pair<QString, QRegularExpression>> sizes = [] {
        QList<std::pair<QString, QRegularExpression>> out;
        for (const char *size : {"64", "128", "256", "512"})
            out.append({QString::fromLatin1(size) + u'G',
                        ecmaRegex(QString::fromLatin1(size) + u"(?:GB|G8|G)(?:M[O0]D(?:EL)?|A\\d{4}|[^A-Z0-9]|$)"_s)});
        return out;
    }();
    for (const auto &[storage, re] : sizes) {
        if (found(re, t))
            return storage;
    }
    return found(stolen, t) ? u"256G"_s : QString();
}

// Needs a part number and an iPhone or iPad name in the same candidate; either one alone is not
// enough. The text after the name is split at commas: for "iPhone 15, 黑色, 128GB" the first part
// gives the colour and the remaining parts the storage. Returns nullopt when no candidate has
// both.
std::optional<PackageInfo> applePackageInfo(const QStringList &lines, const QString &oneLine, const PackageInfo &codes)
{
    static const QRegularExpression model = ecmaRegex(
        uR"(\b((?:iPhone|iPad)\s*(?:SE\s*)?(?:1[0-9]|[6-9]|XR|XS|X)(?:\s*(?:Pro\s*Max|Pro|Plus|mini|Max|e))?)\b)"_s, ci);
    static const QRegularExpression leadingCommas = ecmaRegex(uR"(^[,，\s]+)"_s);
    static const QRegularExpression commas = ecmaRegex(u"[,，]"_s);
    QStringList candidates;
    for (const QString &line : lines)
        candidates.append(smart_entry::normalizeOcrText(line));
    // The whole text as a last candidate lets a part number and a name on different lines still be
    // paired.
    candidates.append(smart_entry::normalizeOcrText(oneLine));
    for (const QString &candidate : candidates) {
        const QString part = smart_entry::extractApplePartNumber(candidate);
        if (part.isEmpty())
            continue;
        const QRegularExpressionMatch m = model.match(candidate);
        if (!m.hasMatch())
            continue;
        const QString name = smart_entry::normalizePhoneModel(m.captured(1));
        if (name.isEmpty())
            continue;
        QString rest = ecmaTrim(candidate.mid(m.capturedEnd(0)));
        // The comma straight after the name would otherwise produce an empty first field; empty
        // fields inside the list are dropped below for the same reason, as the colour is taken by
        // position.
        rest.remove(leadingCommas);
        QStringList parts;
        for (const QString &p : rest.split(commas)) {
            const QString n = smart_entry::normalizeOcrText(p);
            if (!n.isEmpty())
                parts.append(n);
        }
        PackageInfo info;
        info.brand = u"苹果"_s;
        info.model = name;
        info.color = parts.isEmpty() ? QString() : smart_entry::normalizePackageColor(parts.first());
        // With a single part there is no separate storage field, so all of the text after the name
        // is searched.
        info.storage = applePackageStorage(parts.size() >= 2 ? parts.mid(1).join(u' ') : rest);
        info.partNumber = part;
        return smart_entry::mergePackageInfo(info, codes);
    }
    return std::nullopt;
}

// Leaves info as it is when no combination was found. Otherwise ram gets the bare size, 12
// becoming "12G", and storage is built from both numbers.
void applyCombo(PackageInfo &info, const std::optional<smart_entry::MemoryPair> &combo)
{
    if (!combo)
        return;
    info.ram = QString::number(combo->ram) + u'G';
    info.storage = smart_entry::buildMemorySpec(combo->ram, combo->storage);
}

// Looks at up to four lines below index, never at the line itself. Skipped lines count towards the
// four, so a colour in the fifth line below is not found.
QString nearbyColorLine(const QStringList &lines, int index)
{
    for (int i = index + 1; i < lines.size() && i <= index + 4; ++i) {
        const QString n = smart_entry::normalizeOcrText(lines.at(i));
        if (n.isEmpty() || found(identifierLinePattern(), n) || found(makerAddressPattern(), n) || found(boxNoisePattern(), n))
            continue;
        if (smart_entry::isLikelyExactColor(n))
            return smart_entry::normalizePackageColor(n);
    }
    return {};
}

PackageInfo knownAndroidPackageInfo(const QStringList &lines)
{
    // Chinese characters are kept, so they still separate letters and digits; spaces, hyphens and
    // line breaks go, and "PJF-110" becomes "PJF110".
    static const QRegularExpression other = ecmaRegex(uR"([^A-Za-z0-9\u4e00-\u9fa5]+)"_s);
    if (lines.isEmpty())
        return {};
    const QString joined = lines.join(u'\n');
    QString compact = joined;
    compact.remove(other);
    compact = compact.toUpper();
    const std::optional<smart_entry::MemoryPair> combo = smart_entry::extractMemoryCombo(joined);
    const QString color = smart_entry::detail::firstFilled({smart_entry::normalizePackageColor(smart_entry::extractColor(joined)),
                                         nearbyColorLine(lines, 0)});
    // A known code decides brand and model without reading the product name, so this runs ahead of
    // the scan for a OnePlus name.
    for (const KnownPackageModel &row : knownModels()) {
        if (compact.contains(row.code)) {
            PackageInfo info;
            info.brand = row.brand;
            info.model = row.model;
            info.color = color;
            applyCombo(info, combo);
            return info;
        }
    }
    for (const QString &raw : lines) {
        const QString line = collapseSpaces(raw);
        if (line.isEmpty() || found(identifierLinePattern(), line))
            continue;
        const smart_entry::ModelColorSplit split = smart_entry::splitModelAndColor(line);
        const QString model = smart_entry::extractOnePlusModel(split.model.isEmpty() ? line : split.model);
        if (model.isEmpty())
            continue;
        PackageInfo info;
        info.brand = u"一加"_s;
        info.model = model;
        info.color = split.color.isEmpty() ? color : smart_entry::normalizePackageColor(split.color);
        const std::optional<smart_entry::MemoryPair> own = smart_entry::extractMemoryCombo(line);
        // Memory printed on the product line beats a combination found elsewhere on the box; the
        // colour above follows the same rule.
        applyCombo(info, own ? own : combo);
        return info;
    }
    return {};
}

// Returns the model pattern for a lower-cased brand display name, or null if the brand has none.
// The pointer refers to a static list and stays valid. The keys must be in lower case. The brand
// word is optional in these patterns, so callers have to choose the lines they pass: a bare "12
// Pro" matches the one for 小米.
const QRegularExpression *boxModelPatternFor(const QString &displayLower)
{
    static const QList<std::pair<QString, QRegularExpression>> patterns = {
        {u"华为"_s, ecmaRegex(uR"((?:\bHUAWEI\b|华为)?\s*((?:Mate|Pura|Nova|nova|P|Enjoy|畅享|麦芒)\s*[A-Za-z0-9]+(?:\s*(?:RS|Ultimate|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|Art|SE|s|e))?|Pocket\s*[A-Za-z0-9]*(?:\s*(?:S|Pro))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"荣耀"_s, ecmaRegex(uR"((?:\bHONOR\b|荣耀)?\s*((?:Magic|X|Play|畅玩|数字)\s*[A-Za-z0-9]+(?:\s*(?:RSR|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|GT|SE|s|e))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"小米"_s, ecmaRegex(uR"((?:\bXiaomi\b|小米)?\s*((?:MIX\s*(?:Fold|Flip)?\s*[A-Za-z0-9]*|Civi\s*[A-Za-z0-9]+|Note\s*[A-Za-z0-9]+|[1-9]\d?)(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e|青春版|至尊版))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"红米"_s, ecmaRegex(uR"((?:\bREDMI\b|\bRedmi\b|红米)?\s*((?:K|Note|Turbo|A|Pad|Book)\s*[A-Za-z0-9]+(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e|至尊版))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        // Group 1 ends after the number here; the variant words after it belong to the model.
        {u"一加"_s, ecmaRegex(uR"((?:\bOnePlus\b|一加)?\s*((?:Ace\s*)?[1-9]\d?|Open)((?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|T|R|RT|V|Turbo|SE|s|e))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"oppo"_s, ecmaRegex(uR"((?:\bOPPO\b\s*)?((?:Find\s*X|Find\s*N|Reno|Ace|K|A)\s*[1-9]\d?(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"vivo"_s, ecmaRegex(uR"((?:\bvivo\b\s*)?((?:X|S|Y|V|Z|NEX|T|U)\s*[1-9]\d{0,2}(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|mini|SE|s|e))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"iqoo"_s, ecmaRegex(uR"((?:\biQOO\b|\bIQOO\b|\bIQO0\b|\bIQ00\b)?\s*((?:Neo\s*)?[1-9]\d{0,2}|(?:Z|U|T)\s*[1-9]\d{0,2})((?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|mini|SE|s|e))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"真我"_s, ecmaRegex(uR"((?:\brealme\b\s*)?((?:GT|Q|V|X|Narzo|真我)\s*[A-Za-z0-9]+(?:\s*(?:Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|SE|s|e))?)(?:\s*(?:4G|5G))?)"_s, ci)},
        {u"三星"_s, ecmaRegex(uR"((?:\bSamsung\b|三星)?\s*((?:Galaxy\s*)?(?:S|Z|A|M|F|Note)\s*[A-Za-z0-9]+(?:\s*(?:Ultra|Plus|FE|Fold|Flip|Pro|Max))?)(?:\s*(?:4G|5G))?)"_s, ci)},
    };
    for (const auto &[name, re] : patterns) {
        if (name == displayLower)
            return &re;
    }
    return nullptr;
}

QString modelNearBrand(const QString &line, const QString &brand)
{
    const QString display = smart_entry::normalizeBrandDisplay(brand);
    const QString lower = display.toLower();
    const QRegularExpression *re = boxModelPatternFor(lower);
    if (!re)
        return {};
    const QRegularExpressionMatch m = re->match(line);
    if (!m.hasMatch())
        return {};
    QString modelText = m.captured(1);
    // These two patterns keep the variant in a second group. "一加 Ace 3 Pro" gives "Ace 3" and "
    // Pro"; without the second group the model would end at "Ace 3".
    if (lower == u"一加"_s || lower == u"iqoo"_s)
        modelText += m.captured(2);
    const QString model = smart_entry::normalizeKnownModel(display + u' ' + modelText);
    // A result that is no more than the brand counts as no match, so the caller goes on looking.
    return smart_entry::isBrandOnlyModel(model) ? QString() : model;
}

// First takes a line that names a brand and searches it, then the three lines below it, for a
// model of that brand. If that fails everywhere, the brand is taken from the whole text and the
// lines are searched from the top, which also reaches a model printed above its brand.
QString splitBrandModelFromBoxLines(const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = smart_entry::normalizeOcrText(lines.at(i));
        if (line.isEmpty() || found(identifierLinePattern(), line))
            continue;
        const QString brand = smart_entry::extractBrand(line);
        if (brand.isEmpty())
            continue;
        QString model = modelNearBrand(line, brand);
        if (!model.isEmpty())
            return model;
        for (int j = i + 1; j < lines.size() && j <= i + 3; ++j) {
            const QString next = smart_entry::normalizeOcrText(lines.at(j));
            if (next.isEmpty() || found(identifierLinePattern(), next))
                continue;
            model = modelNearBrand(next, brand);
            if (!model.isEmpty())
                return model;
        }
    }
    const QString brand = smart_entry::extractBrand(lines.join(u'\n'));
    if (brand.isEmpty())
        return {};
    for (const QString &raw : lines) {
        const QString line = smart_entry::normalizeOcrText(raw);
        // Lines here need not mention the brand, so chip lines are left out as well as identifier
        // lines.
        if (line.isEmpty() || found(identifierLinePattern(), line) || found(chipPattern(), line))
            continue;
        const QString model = modelNearBrand(line, brand);
        if (!model.isEmpty())
            return model;
    }
    return {};
}

// Tries three sources in order of reliability: a labelled product name, a brand with a model
// nearby, and last the model part of a line that contains a brand word. Returns an empty string if
// all of them fail.
QString modelFromBoxLines(const QStringList &lines)
{
    const QString joined = lines.join(u'\n');
    for (const QString &value : codeValues(lines, joined, {u"产品名称"_s, u"设备名称"_s, u"手机名称"_s})) {
        const QString model = smart_entry::normalizeKnownModel(value);
        if (!model.isEmpty() && !smart_entry::isBrandOnlyModel(model))
            return model;
    }
    QString model = splitBrandModelFromBoxLines(lines);
    if (!model.isEmpty())
        return model;
    for (const QString &raw : lines) {
        const QString line = smart_entry::normalizeOcrText(raw);
        if (line.isEmpty() || found(identifierLinePattern(), line) || found(makerAddressPattern(), line)
            || !found(brandWordPattern(), line))
            continue;
        const QString part = smart_entry::splitModelAndColor(line).model;
        if (part.isEmpty())
            continue;
        model = smart_entry::normalizeKnownModel(part);
        // isBrandOnlyModel is also true for empty text, so an empty result is rejected here too.
        if (!smart_entry::isBrandOnlyModel(model))
            return model;
    }
    return {};
}

// A labelled colour wins. Otherwise the colour is split off a line that contains the first word of
// the model, "一加" for "一加 Ace 3". With an empty model there is no such word and lines are not
// filtered.
QString exactColorFromBoxLines(const QStringList &lines, const QString &model)
{
    const QString joined = lines.join(u'\n');
    for (const QString &value : codeValues(lines, joined, {u"颜色"_s, u"机身颜色"_s, u"外观颜色"_s})) {
        const QString color = smart_entry::normalizePackageColor(value);
        if (!color.isEmpty())
            return color;
    }
    QString key;
    for (const QString &word : model.split(u' ')) {
        if (!word.isEmpty()) {
            key = word;
            break;
        }
    }
    for (const QString &raw : lines) {
        const QString line = smart_entry::normalizeOcrText(raw);
        if (line.isEmpty() || (!key.isEmpty() && !line.contains(key)))
            continue;
        const smart_entry::ModelColorSplit split = smart_entry::splitModelAndColor(line);
        if (!split.color.isEmpty())
            return smart_entry::normalizePackageColor(split.color);
    }
    return {};
}

} // namespace smart_entry_package_readers
} // namespace

namespace smart_entry {

using namespace smart_entry::detail;

// True as soon as one field holds more than white space. A field added to PackageInfo must be
// listed here and in mergePackageInfo, or it is ignored here and lost in a merge.
bool hasPackageInfo(const PackageInfo &info)
{
    for (const QString *field : {&info.brand, &info.model, &info.color, &info.storage, &info.ram, &info.imei, &info.imei2,
                                 &info.meid, &info.serialNumber, &info.productionDate, &info.partNumber,
                                 &info.regulatoryModel, &info.cmiitId, &info.materialCode, &info.standard, &info.network}) {
        if (!ecmaTrim(*field).isEmpty())
            return true;
    }
    return false;
}

// Chooses field by field, so the result can mix both sides. A primary value is replaced only if it
// is empty; one made of spaces counts as filled here, though not in hasPackageInfo.
PackageInfo mergePackageInfo(const PackageInfo &primary, const PackageInfo &fallback)
{
    const auto pick = [](const QString &a, const QString &b) { return a.isEmpty() ? b : a; };
    PackageInfo out;
    out.brand = pick(primary.brand, fallback.brand);
    out.model = pick(primary.model, fallback.model);
    out.color = pick(primary.color, fallback.color);
    out.storage = pick(primary.storage, fallback.storage);
    out.ram = pick(primary.ram, fallback.ram);
    out.imei = pick(primary.imei, fallback.imei);
    out.imei2 = pick(primary.imei2, fallback.imei2);
    out.meid = pick(primary.meid, fallback.meid);
    out.serialNumber = pick(primary.serialNumber, fallback.serialNumber);
    out.productionDate = pick(primary.productionDate, fallback.productionDate);
    out.partNumber = pick(primary.partNumber, fallback.partNumber);
    out.regulatoryModel = pick(primary.regulatoryModel, fallback.regulatoryModel);
    out.cmiitId = pick(primary.cmiitId, fallback.cmiitId);
    out.materialCode = pick(primary.materialCode, fallback.materialCode);
    out.standard = pick(primary.standard, fallback.standard);
    out.network = pick(primary.network, fallback.network);
    return out;
}

// Compares the normalised text with the display name and the aliases of each brand group. Empty
// text returns true, so callers can treat it as "no usable model".
bool isBrandOnlyModel(const QString &text)
{
    const QString n = normalizeCategoryName(text);
    if (n.isEmpty())
        return true;
    for (const SmartBrandAliasGroup &row : brandAliasGroups()) {
        if (normalizeCategoryName(row.displayName) == n)
            return true;
        for (const QString &alias : row.aliases) {
            if (normalizeCategoryName(alias) == n)
                return true;
        }
    }
    return false;
}

// Cuts a captured value down to the part before the next label or punctuation mark, since a
// label's capture runs to the end of its line: "ABC123 SN:456" becomes "ABC123".
QString cleanPackageValue(const QString &text)
{
    static const QRegularExpression lead = ecmaRegex(uR"(^[>›〉:：\s]+)"_s);
    static const QRegularExpression nextLabel = ecmaRegex(
        uR"(\s+(?:IMEI1?|IMEI2|MEID|S\/N|SN|Serial|序列号|物料代码|物料编码|执行标准|CMIIT|型号|颜色|日期|合格证|本产品).*)"_s, ci);
    static const QRegularExpression gluedLabel = ecmaRegex(
        uR"((?:IMEI1?|IMEI2|MEID|S\/N|SN|Serial|序列号|物料代码|物料编码|执行标准|CMIIT|型号|颜色|日期|合格证|本产品).*$)"_s, ci);
    static const QRegularExpression punctuation = ecmaRegex(u"[，,;；。].*$"_s);
    QString v = normalizeOcrText(text);
    v.remove(lead);
    // Each pattern works on what the one before it left. The first needs white space in front of
    // the label, the second also cuts a label glued to the value, and the third drops everything
    // from the first comma, semicolon or full stop.
    for (const QRegularExpression *re : {&nextLabel, &gluedLabel, &punctuation}) {
        const QRegularExpressionMatch m = re->match(v);
        if (m.hasMatch())
            v = v.left(m.capturedStart(0)) + v.mid(m.capturedEnd(0));
    }
    return collapseSpaces(v);
}

// Prefers an unbroken run of 15 to 17 digits and returns its first 15. Without one it gathers all
// digits of the text, so a number printed in groups is still read: "861234 05 678901 2" gives
// "861234056789012". Fewer than 15 digits give an empty string.
QString extractLongDigitCode(const QString &text)
{
    static const QRegularExpression run = ecmaRegex(uR"((?:\D|^)(\d{15,17})(?:\D|$))"_s);
    const QString t = normalizeDigitLookalikes(text);
    QString digits = firstGroup(run, t);
    if (digits.isEmpty()) {
        for (const QChar c : t) {
            if (c >= u'0' && c <= u'9')
                digits += c;
        }
        if (digits.size() < 15)
            return {};
    }
    return digits.left(15);
}

// Takes the first labelled value and accepts it if it looks like a model code; otherwise it falls
// back to an Apple number such as "Model A1234" in the whole text.
QString extractRegulatoryModel(const QStringList &lines, const QString &joined)
{
    static const QRegularExpression words = ecmaRegex(u"^(?:iPhone|iPad|名称|型号名称|本机名称)$"_s, ci);
    static const QRegularExpression chinese = ecmaRegex(uR"([\u4e00-\u9fa5]{2,})"_s);
    static const QRegularExpression other = ecmaRegex(u"[^A-Za-z0-9-]"_s);
    static const QRegularExpression shape = ecmaRegex(u"^[A-Za-z]{1,5}-?[A-Za-z0-9]{3,12}$"_s);
    static const QRegularExpression appleModel = ecmaRegex(uR"(\bM(?:odel|od)\s*(A\d{4})\b)"_s, ci);
    const QString value = smart_entry_package_readers::codeValue(lines, joined, {u"入网型号"_s, u"设备型号"_s, u"型号"_s, u"Model"_s});
    // Part numbers, bare label or product words, and values with two or more Chinese characters in
    // a row are turned away before the shape test, because stripping the other characters could
    // leave something that passes it.
    if (!value.isEmpty() && extractApplePartNumber(value).isEmpty() && !found(words, value) && !found(chinese, value)) {
        QString code = value;
        code.remove(other);
        // One to five letters, an optional hyphen, then 3 to 12 letters or digits: "PJF110"
        // passes, a value that starts with a digit does not.
        if (found(shape, code))
            return code.toUpper();
    }
    return firstGroup(appleModel, normalizeOcrText(joined)).toUpper();
}

// Expects text without spaces: "CMIITID:2023CP1234" gives "2023CP1234".
QString extractCmiitId(const QString &compactUpperJoined)
{
    static const QRegularExpression re = ecmaRegex(u"CMIITID[:：]?([A-Z0-9-]{6,24})"_s, ci);
    return firstGroup(re, compactUpperJoined).toUpper();
}

// Returns the date as printed, without unifying separators or checking month and day:
// "生产日期:2024.05" gives "2024.05". The century and the day are optional. A labelled year alone is
// used only when no date was found.
QString extractProductionDate(const QStringList &lines, const QString &joined)
{
    static const QRegularExpression date =
        ecmaRegex(uR"((?:生产日期|生产年月|日期|Date)\s*[:：]?\s*((?:20)?\d{2}[./-]\d{1,2}(?:[./-]\d{1,2})?))"_s, ci);
    static const QRegularExpression year = ecmaRegex(uR"((?:生产年份|生产年)\s*[:：]?\s*(20\d{2}))"_s, ci);
    const QString text = normalizeOcrText(ecmaTrim(joined).isEmpty() ? lines.join(u'\n') : joined);
    QString value = firstGroup(date, text);
    if (value.isEmpty())
        value = firstGroup(year, text);
    return value;
}

// Removes the memory pair, then looks for the colour by label, by known colour name and by the
// last word, in that order. What stands before the colour becomes the model. Without a colour, all
// the remaining text is the model. The results are built with the colour first, in the order of
// the struct's members.
ModelColorSplit splitModelAndColor(const QString &line)
{
    static const QRegularExpression lead = ecmaRegex(uR"(^[\s\-_.]+)"_s);
    static const QRegularExpression spaces = ecmaRegex(uR"(\s{2,})"_s);
    static const QRegularExpression pair = ecmaRegex(
        uR"((?:[2-9]|1[0-9]|2[0-9]|3[0-2])\s*(?:GB|G)?\s*[|+/]\s*(?:64|128|256|512)\s*(?:GB|G)?)"_s, ci);
    static const QRegularExpression colorLabel = ecmaRegex(uR"((?:颜色|机身颜色|外观颜色)[:：]?\s*([^\s,，;；]+))"_s);
    static const QRegularExpression blank = ecmaRegex(uR"(\s+)"_s);
    QString t = line;
    t.remove(lead);
    t.replace(spaces, u" "_s);
    t = ecmaTrim(t);
    if (t.isEmpty())
        return {};
    // Must come before the colour tests: in "Find X7 黑色 12GB+256GB" the last word would otherwise
    // be the memory, and on lines without a colour the sizes would stay in the model.
    t.remove(pair);
    t = ecmaTrim(t);
    if (const QRegularExpressionMatch m = colorLabel.match(t); m.hasMatch())
        return {normalizePackageColor(m.captured(1)), cleanModelText(t.left(m.capturedStart(0)))};
    const int at = findColorAliasIndex(t);
    // Zero is excluded because a colour at the very start would leave no text for the model; such
    // a line goes on to the last-word test.
    if (at > 0) {
        // The position is counted in the normalised text; the text here is already normalised.
        return {normalizePackageColor(ecmaTrim(t.mid(at))), cleanModelText(t.left(at))};
    }
    const QStringList words = t.split(blank, Qt::SkipEmptyParts);
    // At least two words are needed, so that a line consisting of a colour alone does not give an
    // empty model.
    if (words.size() >= 2 && isLikelyExactColor(words.last()))
        return {words.last(), cleanModelText(words.mid(0, words.size() - 1).join(u' '))};
    return {{}, cleanModelText(t)};
}

// The codes are read before any product reader because every successful path merges them in. If
// nothing at all was found, an empty PackageInfo is returned.
PackageInfo extractPackageInfo(const QString &text)
{
    using namespace smart_entry_package_readers;
    const QString oneLine = collapseSpaces(text);
    const QStringList lines = normalizedOcrLines(text);
    const QString joined = lines.join(u'\n');
    const PackageInfo codes = packageDetails(lines, joined);
    if (const std::optional<PackageInfo> apple = applePackageInfo(lines, oneLine, codes))
        return *apple;
    const PackageInfo known = knownAndroidPackageInfo(lines);
    if (!known.model.isEmpty())
        return mergePackageInfo(known, codes);
    const QString boxModel = modelFromBoxLines(lines);
    // Depends on boxModel, whose first word selects the lines searched for a colour.
    const QString boxColor = exactColorFromBoxLines(lines, boxModel);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = collapseSpaces(lines.at(i));
        if (!found(boxBrandPattern(), line) || found(identifierLinePattern(), line) || found(makerAddressPattern(), line))
            continue;
        const ModelColorSplit split = splitModelAndColor(line);
        std::optional<MemoryPair> combo = extractMemoryCombo(line);
        // Memory is often printed under the product name, so the next line is tried when this one
        // has no combination.
        if (!combo && i + 1 < lines.size())
            combo = extractMemoryCombo(lines.at(i + 1));
        if (split.model.isEmpty())
            continue;
        const QString color = smart_entry::detail::firstFilled(
            {normalizePackageColor(split.color), nearbyColorLine(lines, i)});
        const QString model = normalizeKnownModel(split.model);
        // A line with just the brand does not end the search; a later line may carry the full
        // name.
        if (isBrandOnlyModel(model))
            continue;
        PackageInfo info;
        info.brand = extractBrand(line);
        info.model = model;
        info.color = color;
        applyCombo(info, combo);
        return mergePackageInfo(info, codes);
    }
    // Reached when no single line gave a product. Brand, model, colour and memory may now come
    // from different places, and a brand without a model is kept.
    PackageInfo info;
    info.brand = smart_entry::detail::firstFilled({extractBrand(boxModel), extractBrand(joined)});
    info.model = boxModel;
    info.color = boxColor;
    applyCombo(info, extractMemoryCombo(joined));
    info = mergePackageInfo(info, codes);
    return hasPackageInfo(info) ? info : PackageInfo{};
}

} // namespace smart_entry

namespace smart_entry {

// Tells whether a text holds a code from the table, without reading the rest of the label.
// Everything except ASCII letters and digits is removed, Chinese characters included, so "pjf 110"
// matches PJF110, and so does a code with other letters directly around it.
bool containsKnownPackageModelCode(const QString &text)
{
    QString compact = text;
    static const QRegularExpression other = ecmaRegex(u"[^A-Za-z0-9]+"_s);
    compact.remove(other);
    compact = compact.toUpper();
    for (const auto &row : smart_entry_package_readers::knownModels()) {
        if (compact.contains(row.code))
            return true;
    }
    return false;
}

} // namespace smart_entry

// About screens: telling Android and Apple About pages apart, the scored device-name search of Android pages,
// and the Apple model, part-number, storage and serial-number readers.
#include "features/smart_entry/presentation/smart_entry_reader_support.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_about_readers {

using namespace smart_entry::detail;

const QStringList &deviceNameLabels()
{
    // Order matters: extractAboutValueAfterLabel takes the first of these found in a line and cuts
    // the line there. "设备型号" must stand before "型号", which it contains, or "设备" would be left over
    // as a value.
    static const QStringList labels = {u"本机名称"_s, u"设备名称"_s, u"手机名称"_s, u"机型名称"_s,
                                       u"型号名称"_s, u"设备型号"_s, u"型号"_s};
    return labels;
}

QString joinedFirst(const QStringList &lines, int count)
{
    return lines.mid(0, count).join(u' ');
}

QStringList cleanLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        const QString n = smart_entry::normalizeOcrText(line);
        if (!n.isEmpty())
            out.append(n);
    }
    return out;
}

// Returns the first line that holds a label and none of the ignored ones, or -1. A line with both
// kinds is passed over, which keeps a line about free storage from passing as the total.
int findLabelIndex(const QStringList &lines, const QStringList &labels, const QStringList &ignoreLabels = {})
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString n = smart_entry::normalizeOcrText(lines.at(i));
        if (!n.isEmpty() && !containsAny(n, ignoreLabels) && containsAny(n, labels))
            return i;
    }
    return -1;
}

using LineReader = std::function<QString(const QString &line, int index)>;

QString valueNearLabel(const QStringList &lines, const QStringList &labels, const LineReader &reader)
{
    const int at = findLabelIndex(lines, labels);
    if (at < 0)
        return {};
    for (int i = at; i < lines.size() && i <= at + 12; ++i) {
        const QString n = smart_entry::normalizeOcrText(lines.at(i));
        if (n.isEmpty())
            continue;
        const QString value = reader(n, i);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString nearbyStorageValue(const QStringList &lines, int index)
{
    // The model is read from all lines so that the loop can pass over those naming it; a number in
    // such a line is not taken as the storage size.
    const QString model = smart_entry::extractModel(lines.join(u'\n'));
    // Starts below the label, since appleAboutStorage has already tried the label's own line with
    // the more lenient reader.
    for (int i = index + 1; i < lines.size() && i <= index + 16; ++i) {
        const QString n = smart_entry::normalizeOcrText(lines.at(i));
        if (n.isEmpty() || containsAny(n, freeStorageLabels()))
            continue;
        const QString value = smart_entry::extractStandaloneStorageValue(n);
        if (!value.isEmpty() && (model.isEmpty() || !n.contains(model)))
            return value;
    }
    return {};
}

// Goes from the strongest evidence to the weakest: a model near a name label, a label and model
// run together, then a model anywhere on the page.
QString appleAboutModel(const QStringList &lines, const QString &compact)
{
    // Written for text without spaces, such as "型号名称iPhone13ProMax", which yields
    // "iPhone13ProMax". "ProMax" must stand before "Pro" among the choices, or the match would
    // stop at "iPhone13Pro".
    static const QRegularExpression glued = ecmaRegex(
        u"(?:型号名称|机型名称|设备名称|手机名称|本机名称)(iPhone(?:SE)?(?:1[1-9]|XR|XS|X|8|7|6)(?:ProMax|Pro|Plus|mini|Max|e)?)"_s, ci);
    const QString labelled =
        valueNearLabel(lines, {u"型号名称"_s, u"机型名称"_s, u"设备名称"_s, u"手机名称"_s, u"本机名称"_s},
                       [](const QString &line, int) { return smart_entry::extractAppleModelFromText(line); });
    if (!labelled.isEmpty())
        return labelled;
    if (const QRegularExpressionMatch m = glued.match(compact); m.hasMatch())
        return smart_entry::normalizePhoneModel(m.captured(1));
    return smart_entry::extractAppleModelFromText(lines.join(u' '));
}

QString appleAboutPartNumber(const QStringList &lines, const QString &compact)
{
    // Four to eight letters or digits, a region code, then "A" with or without the slash:
    // "型号MLDP3CH/A" yields "MLDP3CH/A".
    static const QRegularExpression glued =
        ecmaRegex(uR"((?:型号|型号号码|型号代码|料号)([A-Z0-9]{4,8}(?:CH|LL|ZP|J|KH|TA|ZA|X|B|C|ZD|DN)\/?A))"_s, ci);
    const QString labelled = valueNearLabel(lines, {u"型号号码"_s, u"型号代码"_s, u"料号"_s, u"型号"_s},
                                            [](const QString &line, int) {
                                                // The label "型号" is also part of "型号名称", so the
                                                // search may start on the line of the model's name.
                                                // Giving nothing for that line lets it go on to the
                                                // ones below.
                                                if (line.contains(u"型号名称"_s) || line.contains(u"机型名称"_s))
                                                    return QString();
                                                return smart_entry::extractApplePartNumber(line);
                                            });
    if (!labelled.isEmpty())
        return labelled;
    const QString code = firstGroup(glued, compact);
    return code.isEmpty() ? QString() : smart_entry::normalizeApplePartNumber(code);
}

QString appleAboutStorage(const QStringList &lines, const QString &compact)
{
    // The free-storage labels are passed as ignored ones, so the available space is not reported
    // as the capacity.
    const int at = findLabelIndex(lines, totalStorageLabels(), freeStorageLabels());
    if (at >= 0) {
        QString value = smart_entry::extractStorageValue(lines.at(at));
        if (value.isEmpty())
            value = nearbyStorageValue(lines, at);
        if (!value.isEmpty())
            return value;
    }
    // Also reached when a total label was found but no value near it. From here the first line
    // that reads as a storage value on its own wins, whatever its label.
    for (const QString &line : lines) {
        const QString value = smart_entry::extractStandaloneStorageValue(line);
        if (!value.isEmpty())
            return value;
    }
    return smart_entry::extractStorageNearTotalLabel(lines, compact);
}

} // namespace smart_entry_about_readers
} // namespace

namespace smart_entry {

using namespace smart_entry::detail;

// ---- telling the screens apart ------------------------------------------------------------------------------

bool looksLikeAndroidAboutText(const QStringList &lines)
{
    // A broad test: labels such as "设备名称" and "型号名称" can stand on an Apple page too. A caller that
    // must tell the two apart has to ask looksLikeAppleAboutText as well.
    static const QRegularExpression re = ecmaRegex(
        uR"(关于手机|关于设备|设备信息|手机信息|Flyme|HarmonyOS|MagicOS|HyperOS|ColorOS|OriginOS|FuntouchOS|One\s*UI|Android版本|系统版本|软件版本|本机名称|设备名称|手机名称|机型名称|型号名称|存储空间|运行内存|处理器)"_s,
        ci);
    return !lines.isEmpty() && found(re, smart_entry_about_readers::joinedFirst(lines, 100));
}

bool looksLikeAppleAboutText(const QStringList &lines)
{
    static const QRegularExpression other = ecmaRegex(
        uR"(HarmonyOS|鸿蒙|Flyme|MagicOS|HyperOS|ColorOS|OriginOS|FuntouchOS|One\s*UI|Android\s*版本|Android版本)"_s, ci);
    static const QRegularExpression apple = ecmaRegex(uR"(iPhone|iPad|Apple|苹果|iOS\s*版本|iOS版本|iPadOS\s*版本|iPadOS版本)"_s, ci);
    static const QRegularExpression about =
        ecmaRegex(uR"(关于本机|型号号码|总容量|可用容量|iOS\s*版本|iOS版本|iPadOS\s*版本|iPadOS版本)"_s, ci);
    if (lines.isEmpty())
        return false;
    const QString text = smart_entry_about_readers::joinedFirst(lines, 80);
    // The name of an Android or HarmonyOS system rules the page out, even if an Apple word appears
    // on it.
    if (found(other, text))
        return false;
    // Both an Apple word and an About word are needed, so an advert naming an iPhone is not
    // enough. "iOS版本" is in both lists and meets both conditions alone.
    return found(apple, text) && found(about, text);
}

bool isAndroidAboutPartialMemoryResult(const ExtractedInfo &facts, const QString &text)
{
    const QStringList lines = normalizedOcrLines(text);
    // The Apple test comes first because the Android one can also be true of an Apple page. What
    // remains is a page whose model and storage were read while the RAM was not.
    return !looksLikeAppleAboutText(lines) && looksLikeAndroidAboutText(lines) && !facts.model.isEmpty()
           && !facts.storage.isEmpty() && facts.ram.isEmpty();
}

// ---- Android About screens ----------------------------------------------------------------------------------

int scoreAboutModelCandidate(const QString &foundText, const QString &cleaned)
{
    // Adds points for signs of a model name and takes some off for bare numbers. "Find X7" gets 45
    // for the brand word, 35 for the series, 25 for the variant word, 20 for letters with digits
    // and -15 for its single digit, 110 in all. A bare "12" with no brand gets 10 - 45 - 35 = -70.
    // The result is only a ranking and may be negative.
    static const QRegularExpression label = ecmaRegex(u"(?:本机名称|设备名称|手机名称|机型名称|型号名称|设备型号|型号)"_s, ci);
    static const QRegularExpression brandWord =
        ecmaRegex(u"(?:Find|Magic|Mate|Pura|Nova|Reno|Turbo|MEIZU|iQOO|Xiaomi|Redmi|OPPO|vivo|荣耀|华为|HONOR|HUAWEI)"_s, ci);
    static const QRegularExpression series = ecmaRegex(uR"(\b(?:MEIZU|Find|Magic|Mate|Pura|Nova|Reno|Ace|Neo|K|X|S|Y|V|Z|T|U)\s*\d)"_s, ci);
    static const QRegularExpression variant = ecmaRegex(uR"(\b(?:Pro|Ultra|Max|Plus|Turbo|Magic|Find|Reno|Mate|Nova)\b)"_s, ci);
    static const QRegularExpression letter = ecmaRegex(u"[A-Za-z]"_s);
    static const QRegularExpression digit = ecmaRegex(uR"(\d)"_s);
    static const QRegularExpression digitRun = ecmaRegex(uR"(\d+)"_s);
    static const QRegularExpression shortCode = ecmaRegex(uR"(^[A-Z]?\d{1,2}$)"_s, ci);
    static const QRegularExpression twoDigits = ecmaRegex(uR"(^\d{1,2}$)"_s);
    // The label and short-code tests look at the text as found, the series, variant and digit
    // tests at the cleaned value; the brand test reads both.
    const QString f = normalizeOcrText(foundText);
    const QString c = compactText(f);
    const QString v = normalizeOcrText(cleaned);
    int score = 0;
    if (found(label, f))
        score += 60;
    if (!extractBrand(v).isEmpty() || found(brandWord, f + u' ' + v))
        score += 45;
    if (found(series, v))
        score += 35;
    if (found(variant, v))
        score += 25;
    if (found(letter, v) && found(digit, v))
        score += 20;
    // Only the longest run of digits counts: three or more speak for a model number, a single one
    // slightly against.
    qsizetype longest = 0;
    QRegularExpressionMatchIterator it = digitRun.globalMatch(v);
    while (it.hasNext())
        longest = std::max(longest, it.next().capturedLength(0));
    if (longest >= 3)
        score += 35;
    else if (longest == 2)
        score += 10;
    else if (longest == 1)
        score -= 15;
    if (found(shortCode, c))
        score -= 45;
    if (found(twoDigits, v))
        score -= 35;
    return score;
}

QString cleanAboutModelValue(const QString &text)
{
    static const QRegularExpression lead =
        ecmaRegex(uR"(^(?:本机名称|设备名称|手机名称|机型名称|型号名称|设备型号|型号)[>›〉:：\s-]*)"_s, ci);
    static const QRegularExpression separators = ecmaRegex(uR"(^[>›〉:：\s-]+)"_s);
    static const QRegularExpression memory = ecmaRegex(
        uR"(\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/\s*(?:(?:64|128|256|512)\s*(?:GB|G)|[12]\s*TB))"_s, ci);
    // Each pattern with the characters it cannot match without (none: always tried); a text holding none of
    // them skips the pattern, which spares most of the matching on the many candidates of an About screen.
    static const QList<std::pair<QRegularExpression, QString>> tails = {
        {ecmaRegex(u"(?:本机名称|设备名称|手机名称|机型名称|型号名称|设备型号|型号)$"_s, ci), u"称号"_s},
        {ecmaRegex(u"(?:存储空间|存储容量|机身存储|总容量|容量|运行内存|运存|RAM|处理器|系统版本|软件版本|Android版本|屏幕尺寸|屏幕分辨率|分辨率|IMEI|MEID|序列号|电池).*$"_s, ci), QString()},
        {ecmaRegex(uR"(\b\d{1,2}:\d{2}\b.*)"_s), u":"_s},
        {ecmaRegex(uR"(\b\d{1,3}%.*)"_s), u"%"_s},
        {ecmaRegex(uR"(\b\d{3,4}\s*[xX×]\s*\d{3,4}\b.*)"_s), u"xX×"_s},
        {ecmaRegex(u"[，,。:：；;].*"_s), u"，,。:：；;"_s},
    };
    if (text.isEmpty())
        return {};
    QString t = normalizeOcrText(text);
    t.remove(lead);
    t.remove(separators);
    t = ecmaTrim(t);
    // Tested before any cutting, while the line still has the words that mark it as a processor
    // line or noise.
    if (t.isEmpty() || isProcessorSpecLine(t) || isLikelyAboutValueNoise(t))
        return {};
    const QString glued = extractGluedStorageAboutModel(t);
    if (!glued.isEmpty())
        return glued;
    // Cuts a memory pair and all after it: "Find X7 12GB/256GB" leaves "Find X7". A pair at the
    // very start is left alone, as cutting there would leave nothing.
    if (const QRegularExpressionMatch m = memory.match(t); m.hasMatch() && m.capturedStart(0) > 0)
        t = t.left(m.capturedStart(0));
    const QString branded = extractBrandedModelFromAboutLine(t);
    // Taken only when it is shorter than the line, that is when it really picked out a part.
    // Otherwise the line goes through the tail patterns.
    if (!branded.isEmpty() && branded.size() < t.size())
        return branded;
    for (const auto &[re, needed] : tails) {
        // The needed characters must be kept in step with their pattern: a new alternative
        // containing none of them would be skipped without notice.
        if (!needed.isEmpty() && std::none_of(needed.begin(), needed.end(), [&t](QChar c) { return t.contains(c); }))
            continue;
        // Each pattern works on what the one before left, so their order counts. In "Find X7
        // 10:30" the clock pattern removes "10:30"; the punctuation pattern, if first, would cut
        // at the colon and leave "Find X7 10".
        const QRegularExpressionMatch m = re.match(t);
        if (m.hasMatch())
            t = t.left(m.capturedStart(0)) + t.mid(m.capturedEnd(0));
    }
    t = cleanModelText(ecmaTrim(t));
    // The noise test is repeated because the cuts can reduce a line to noise that it did not look
    // like before.
    return t.isEmpty() || isLikelyAboutValueNoise(t) ? QString() : t;
}

QString extractAboutValueAfterLabel(const QStringList &lines)
{
    static const QRegularExpression lead = ecmaRegex(uR"(^[>›〉:：\s-]+)"_s);
    static const QRegularExpression trail = ecmaRegex(uR"([>›〉:：\s-]+$)"_s);
    const QStringList &labels = smart_entry_about_readers::deviceNameLabels();
    QString best;
    int bestScore = -1000000;
    bool haveBest = false;
    // Cleans and scores one candidate and keeps it if it beats the best so far. The comparison is
    // strict, so on a tie the earlier candidate stays.
    const auto consider = [&](const QString &candidate, bool sameLine, bool prefix, int offset) {
        const QString cleaned = cleanAboutModelValue(candidate);
        if (cleaned.isEmpty())
            return;
        // Nearness to the label is added to the text's own score: a candidate worth 110 gets 110 +
        // 45 = 155 on the label's line and 110 + 25 - 6 = 129 one line below.
        const int score = scoreAboutModelCandidate(candidate, cleaned) + (sameLine ? 45 : 25) + (prefix ? 10 : 0) - 6 * offset;
        if (!haveBest || score > bestScore) {
            best = cleaned;
            bestScore = score;
            haveBest = true;
        }
    };
    // Each line normalised and its first label found once; the look-ahead below reads them again.
    QStringList shown;
    QList<qsizetype> labelOf;
    shown.reserve(lines.size());
    labelOf.reserve(lines.size());
    for (const QString &raw : lines) {
        shown.append(normalizeOcrText(raw));
        // Searches in the order of the label list, not by position in the line; -1 marks a line
        // without a label.
        const auto hit = std::find_if(labels.begin(), labels.end(), [&](const QString &l) { return shown.last().contains(l); });
        labelOf.append(hit == labels.end() ? -1 : hit - labels.begin());
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = shown.at(i);
        if (labelOf.at(i) < 0)
            continue;
        const QString &label = labels.at(labelOf.at(i));
        const qsizetype at = line.indexOf(label);
        QString value = line.mid(at + label.size());
        value.remove(lead);
        QString prefix = line.left(at);
        prefix.remove(trail);
        consider(ecmaTrim(value), true, false, 0);
        // The text before the label is tried too, for lines where the value was read first.
        consider(ecmaTrim(prefix), true, true, 0);
        for (int offset = 1; offset <= 3 && i + offset < lines.size(); ++offset) {
            const QString &next = shown.at(i + offset);
            // A line with a label of its own is skipped, since its value belongs to that label and
            // it gets its own turn in the outer loop. It still uses up one of the three steps.
            if (next.isEmpty() || labelOf.at(i + offset) >= 0)
                continue;
            consider(next, false, false, offset);
        }
    }
    // A negative best is worse than no answer: a lone "12" under a label ends at -70 + 25 - 6 =
    // -51 and is dropped. The starting value also falls here when there was no candidate.
    return bestScore < 0 ? QString() : best;
}

QString extractHonorMagicAboutModel(const QStringList &lines)
{
    static const QList<QRegularExpression> patterns = {
        // A match never starts inside a run of separators (one from the run's start is found first): each run
        // is read once, not once per character.
        ecmaRegex(uR"((?!(?<=[>›〉:：\s-])[>›〉:：\s-])(?:本机名称|设备名称|手机名称|机型名称|型号名称|设备型号|型号)?[>›〉:：\s-]*(荣耀|HONOR)\s*(Magic)\s*([1-9]\d?)(?:\s*(RSR|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|GT|SE|s|e))?)"_s, ci),
        ecmaRegex(uR"((荣耀|HONOR)\s*(Magic)\s*([1-9]\d?)(?:\s*(RSR|Pro\s*Max|Pro\+?|Pro|Ultra|Max|Plus|GT|SE|s|e))?)"_s, ci),
    };
    const QStringList clean = smart_entry_about_readers::cleanLines(lines);
    // A cheap way out: both patterns require one of these two words, so other pages are spared the
    // matching.
    const QString joined = clean.join(u'\n');
    if (!joined.contains(u"荣耀"_s) && !joined.contains(u"honor"_s, Qt::CaseInsensitive))
        return {};
    // The same page in three forms: lines kept, lines joined by spaces, and compacted. The first
    // form that gives a usable name wins.
    const QStringList texts = {normalizeOcrText(joined), normalizeOcrText(clean.join(u' ')),
                               normalizeOcrText(compactText(joined))};
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        for (const QRegularExpression &re : patterns) {
            const QRegularExpressionMatch m = re.match(text);
            if (!m.hasMatch())
                continue;
            // Puts the parts together with single spaces, whatever stood between them:
            // "荣耀Magic6Pro" becomes "荣耀 Magic 6 Pro" before cleaning.
            QString name = m.captured(1) + u' ' + m.captured(2) + u' ' + m.captured(3);
            if (!ecmaTrim(m.captured(4)).isEmpty())
                name += u' ' + ecmaTrim(m.captured(4));
            name = cleanModelText(name);
            if (!name.isEmpty() && !isLikelyAboutValueNoise(name))
                return name;
        }
    }
    return {};
}

AndroidAboutInfo extractAndroidAboutInfo(const QStringList &rawLines)
{
    const QStringList lines = smart_entry_about_readers::cleanLines(rawLines);
    if (!looksLikeAndroidAboutText(lines))
        return {};
    const QString whole = lines.join(u'\n');
    const QString compact = compactText(whole);
    // Three readers from the narrowest to the widest; a later one runs only when those before it
    // found nothing.
    QString model = extractHonorMagicAboutModel(lines);
    if (model.isEmpty())
        model = extractAboutValueAfterLabel(lines);
    if (model.isEmpty())
        model = extractModelFromAndroidAboutLines(lines, extractBrand(whole));
    model = normalizeKnownModel(model);
    // Must be read before the RAM, because the last RAM reader below takes the storage found here
    // as an argument.
    const QString storage = extractStorageNearTotalLabel(lines, compact);
    QString ram = extractRamNearLabel(lines);
    if (ram.isEmpty())
        ram = extractRam(whole);
    if (ram.isEmpty())
        ram = extractStandaloneAboutRam(lines, storage);
    const QString version = extractTextBetweenLabels(
        compact, {u"系统版本"_s, u"软件版本"_s, u"Flyme版本"_s, u"Android版本"_s},
        {u"本机名称"_s, u"设备名称"_s, u"手机名称"_s, u"机型名称"_s, u"型号名称"_s, u"存储空间"_s, u"运行内存"_s,
         u"屏幕尺寸"_s, u"屏幕分辨率"_s, u"IMEI"_s, u"MEID"_s, u"序列号"_s});
    // The brand is not among these conditions: a page that gives no other fact yields an empty
    // result, even if it names a maker.
    if (model.isEmpty() && storage.isEmpty() && ram.isEmpty() && version.isEmpty())
        return {};
    // The model is asked before the whole page, where other makers may be named. The text "null"
    // counts as no brand in both answers.
    QString brand = ecmaTrim(extractBrand(model));
    if (brand.isEmpty() || brand == u"null"_s)
        brand = ecmaTrim(extractBrand(whole));
    if (brand == u"null"_s)
        brand.clear();
    return {brand, model, storage, ram, version};
}

// ---- Apple About screens and serial numbers ------------------------------------------------------------------

AppleAboutInfo extractAppleAboutInfo(const QString &text)
{
    // Unlike extractAndroidAboutInfo, this does not test first which kind of screen it has. The
    // caller must know, since a storage size alone is enough to set the brand.
    const QStringList lines = normalizedOcrLines(text);
    const QString compact = compactText(lines.join(u'\n'));
    AppleAboutInfo info;
    info.model = smart_entry_about_readers::appleAboutModel(lines, compact);
    info.partNumber = smart_entry_about_readers::appleAboutPartNumber(lines, compact);
    info.serialNumber = extractAppleAboutSerialNumber(lines, compact);
    info.storage = smart_entry_about_readers::appleAboutStorage(lines, compact);
    if (info.model.isEmpty() && info.partNumber.isEmpty() && info.serialNumber.isEmpty() && info.storage.isEmpty())
        return {};
    info.brand = u"苹果"_s;
    return info;
}

QString extractIpadModelFromText(const QString &text)
{
    // The look-ahead keeps "iPadOS" from being read as a model. Up to three bracketed parts and a
    // generation such as "第 6 代" are taken along with the name.
    static const QRegularExpression ipad =
        ecmaRegex(uR"(iPad(?!\s*OS|OS)\s*(?:Pro|Air|mini)?(?:\s*\([^()\n]{1,20}\)){0,3}(?:\s*第\s*\d+\s*代)?)"_s, ci);
    static const QRegularExpression shape = ecmaRegex(uR"(^iPad(?!OS)(?:\s+(?:Pro|Air|mini)|\s+\d|.*英寸|.*第\s*\d+\s*代))"_s, ci);
    const QString n = normalizeOcrText(text);
    if (n.isEmpty())
        return {};
    QRegularExpressionMatchIterator it = ipad.globalMatch(n);
    // Each mention is tried until one has more than the bare word: a lone "iPad" fails the shape
    // test, and a later "iPad Pro" is returned.
    while (it.hasNext()) {
        const QString model = normalizePhoneModel(it.next().captured(0));
        if (found(shape, normalizeOcrText(model)))
            return model;
    }
    return {};
}

QString extractAppleModelFromText(const QString &text)
{
    // Longer variants come before shorter ones, so that "iPhone 15 Pro Max" is not cut to "iPhone
    // 15 Pro". Any mention in the text counts, as no word boundary is required.
    static const QRegularExpression iphone =
        ecmaRegex(uR"(iPhone\s*(?:SE\s*)?(?:1[1-9]|XR|XS|X|8|7|6)\s*(?:Pro\s*Max|Pro|Plus|mini|Max|e)?)"_s, ci);
    const QString ipad = extractIpadModelFromText(text);
    if (!ipad.isEmpty())
        return ipad;
    const QRegularExpressionMatch m = iphone.match(text);
    return m.hasMatch() ? normalizePhoneModel(m.captured(0)) : QString();
}

bool looksLikeAppleModelText(const QString &text)
{
    // Stricter than the search in extractAppleModelFromText: word boundaries are required at both
    // ends, so "iPhone 13x" does not match. It knows iPhones only, not iPads.
    static const QRegularExpression re =
        ecmaRegex(uR"(\biPhone\s*(?:SE\s*)?(?:1[1-9]|XR|XS|X|8|7|6)\s*(?:Pro\s*Max|Pro|Plus|mini|Max|e)?\b)"_s, ci);
    return found(re, text);
}

QString normalizeApplePartNumber(const QString &text)
{
    static const QRegularExpression other = ecmaRegex(u"[^A-Za-z0-9/]"_s);
    static const QRegularExpression shape = ecmaRegex(uR"(^([A-Z0-9]{4,8})(CH|LL|ZP|J|KH|TA|ZA|X|B|C|ZD|DN)\/?A$)"_s);
    // Other characters go first, then the case is raised, because the shape test accepts capitals
    // only. "mldp3ch a" becomes "MLDP3CHA" and is returned as "MLDP3CH/A"; what does not fit gives
    // an empty string.
    QString t = text;
    t.remove(other);
    t = t.toUpper();
    if (t.isEmpty())
        return {};
    const QRegularExpressionMatch m = shape.match(t);
    return m.hasMatch() ? m.captured(1) + m.captured(2) + u"/A"_s : QString();
}

QString extractApplePartNumber(const QString &text)
{
    static const QRegularExpression re = ecmaRegex(uR"(\b([A-Z0-9]{4,8}(?:CH|LL|ZP|J|KH|TA|ZA|X|B|C|ZD|DN)\/?A)\b)"_s, ci);
    // Finds the code inside a longer line, where it must stand as a word of its own, then brings
    // it to the one form with "/A".
    const QString code = firstGroup(re, collapseSpaces(text));
    return code.isEmpty() ? QString() : normalizeApplePartNumber(code);
}

QString cleanSerialNumber(const QString &text)
{
    static const QRegularExpression label = ecmaRegex(
        uR"(^(?:\(S\)\s*)?(?:Serial\s*No\.?|Serial)\s*[:：.]?\s*|^(?:S\/N|SN|序列号)\s*[:：]?\s*)"_s, ci);
    static const QRegularExpression other = ecmaRegex(u"[^A-Za-z0-9]"_s);
    static const QRegularExpression shape = ecmaRegex(u"^[A-Z0-9]{8,24}$"_s);
    static const QRegularExpression imei = ecmaRegex(uR"(^\d{15,17}$)"_s);
    static const QRegularExpression meid = ecmaRegex(u"^A[0-9A-F]{13,15}$"_s, ci);
    static const QRegularExpression device = ecmaRegex(u"^IPHONE|IPAD$"_s, ci);
    QString v = normalizeOcrText(text);
    if (const QRegularExpressionMatch m = label.match(v); m.hasMatch())
        v = v.left(m.capturedStart(0)) + v.mid(m.capturedEnd(0));
    // Tested before the spaces are removed, as a model name is recognised by its word boundaries;
    // squeezed together, it could pass for a serial number.
    if (looksLikeAppleModelText(v) || !extractModelFromAndroidAboutLines({v}).isEmpty())
        return {};
    QString u = v;
    u.remove(other);
    u = u.toUpper();
    // Having 8 to 24 letters and digits is not enough, since other codes on the page fit that too.
    // A number of 15 to 17 digits is refused as an IMEI, "A" with 13 to 15 hexadecimal digits as a
    // MEID, and part numbers are refused as well.
    if (!found(shape, u) || found(imei, u) || found(meid, u) || !extractApplePartNumber(u).isEmpty() || found(device, u))
        return {};
    return u;
}

QString extractAppleAboutSerialNumber(const QStringList &lines, const QString &compact)
{
    static const QRegularExpression glued = ecmaRegex(uR"((?:序列号|S\/N|SN|SerialNo\.?|Serial)([A-Z0-9]{6,24}))"_s, ci);
    // Any line in the window below the label can be taken, so it is the refusals in
    // cleanSerialNumber that keep a neighbouring IMEI or part number from being returned.
    const QString labelled = smart_entry_about_readers::valueNearLabel(
        lines, {u"序列号"_s, u"S/N"_s, u"SN"_s, u"Serial No."_s, u"Serial No"_s, u"Serial"_s},
        [](const QString &line, int) {
            const QString c = cleanSerialNumber(line);
            return c.isEmpty() || !extractApplePartNumber(c).isEmpty() ? QString() : c;
        });
    if (!labelled.isEmpty())
        return labelled;
    // The capture runs on to the first character that is neither letter nor digit, or to 24
    // characters. Codes of six or seven match here but are then refused by cleanSerialNumber,
    // which wants at least eight.
    const QString code = firstGroup(glued, compact);
    return code.isEmpty() ? QString() : cleanSerialNumber(code);
}

QString extractSerialNumber(const QString &text)
{
    // The label search gets normalised lines, while the fallback gets the compacted raw text,
    // unlike in extractAppleAboutInfo, where both come from the normalised lines.
    return extractAppleAboutSerialNumber(normalizedOcrLines(text), compactText(text));
}

} // namespace smart_entry

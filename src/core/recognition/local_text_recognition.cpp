#include "core/recognition/local_text_recognition.h"

#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

const QString LocalTextRecognition::channelName = QStringLiteral("qnz/local_text_recognition");

namespace {
namespace local_text_recognition {

using Line = LocalTextRecognitionLine;
using Lines = QList<LocalTextRecognitionLine>;

// ---- shared text rules -------------------------------------------------------------------------------------

bool isFullWidth(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x3000 || (u >= 0xFF01 && u <= 0xFF5E);
}

QString toHalfWidth(const QString &text)
{
    // A text without full-width characters (most of them) is given back as it is, not copied.
    if (std::none_of(text.cbegin(), text.cend(), isFullWidth))
        return text;
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == 0x3000)
            c = QLatin1Char(' ');
        else if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
    }
    return out;
}

QString normalizeOcrText(const QString &text)
{
    QString out = toHalfWidth(text);
    out.remove(QChar(0xFEFF));
    return ecmaTrim(out);
}

QString withoutWhiteSpace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isEcmaWhiteSpace(c))
            out += c;
    }
    return out;
}

int focusKeywordScore(const QString &text)
{
    const QString t = ecmaTrim(text).toLower();
    int score = 0;
    if (withoutWhiteSpace(t).contains(QLatin1String("imei")))
        score += 12;
    for (const char *keyword : {"sn", "serial"}) {
        if (t.contains(QLatin1String(keyword)))
            score += 8;
    }
    if (t.contains(QStringLiteral("序列号")))
        score += 8;
    for (const QString &penalty : {QStringLiteral("无线局域网"), QStringLiteral("wifi"), QStringLiteral("bluetooth"),
                                   QStringLiteral("蓝牙")}) {
        if (t.contains(penalty))
            score -= 10;
    }
    return score;
}

// Lines whose box reaches into the band of 0.07 around `centerY`, nearest first; then the more telling,
// then the longer.
Lines focusedLines(const Lines &lines, double centerY)
{
    struct Keyed {
        Line line;
        double distance;
        int score;
    };
    QList<Keyed> kept;
    for (const Line &line : lines) {
        if (!line.rect())
            continue;
        if (line.rect()->bottom >= centerY - 0.07 && line.rect()->top <= centerY + 0.07)
            kept.append({line, std::abs(line.centerY() - centerY), focusKeywordScore(line.text())});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed &a, const Keyed &b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.score != b.score)
            return a.score > b.score;
        return a.line.text().size() > b.line.text().size();
    });
    Lines out;
    for (const Keyed &k : kept)
        out.append(k.line);
    return out;
}

QStringList splitLines(const QString &text)
{
    static const QRegularExpression lineBreaks = ecmaRegex(QStringLiteral(R"([\r\n]+)"));
    QStringList pieces;
    for (const QString &piece : text.split(lineBreaks)) {
        const QString trimmed = ecmaTrim(piece);
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

QString firstMatch(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiUpperOrDigit(QChar c)
{
    return isAsciiDigit(c) || (c.unicode() >= u'A' && c.unicode() <= u'Z');
}

using Span = std::pair<qsizetype, qsizetype>; // a label's start and end

// What one pick has read so far. The pickers try the same texts again and again: the primary labels of the
// result, then of the lines in focus, then of every line and of the result's text joined with them; a line as it
// is and trimmed; each line scored and then read. Each text is walked once for each kind of value and the answer
// serves every picker after it (the readers are plain functions of their text). Keys are the texts as read.
struct Readings {
    QHash<QString, QString> primaryImei; // after a primary label, by normalised text
    QHash<QString, QString> genericImei; // after any IMEI label, by normalised text
    QHash<QString, QList<Span>> imeiLabels; // where every IMEI label is, once a walk over all of them found nothing
    QHash<QString, QString> looseImei;
    QHash<QString, QString> labelledSerial; // by normalised text
    QHash<QString, QString> looseSerial;
    QHash<QString, int> serialScore;
};

template<typename Value, typename Read>
Value remembered(QHash<QString, Value> &seen, const QString &text, Read &&read)
{
    const auto known = seen.constFind(text);
    if (known != seen.cend())
        return *known;
    const Value value = read();
    seen.insert(text, value);
    return value;
}

// Whether a section label may start in `view`: each one (an IMEI label, SN, S/N, serial, MEID, EID, 序列号)
// starts with i, m, e or s in either case, or with 序. Other ASCII characters start none; anything else is
// searched.
bool maySectionLabelStartIn(QStringView view)
{
    for (const QChar c : view) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return true;
        switch (u | 0x20) {
        case u'i': case u'm': case u'e': case u's': return true;
        default: break;
        }
    }
    return false;
}

// For each match of `label` in `text`, the text after it up to the next section label (or the next `label`,
// which starts a section of its own), read by `extract`; the first value found. The sections do not overlap and
// the search for the next section label is shared by the labels before it, so a text of many labels is read in
// one walk. `mayHold` (when given) says whether a section can hold a value at all: most sections of a text of
// many labels are a few characters that cannot, and are then neither copied nor read. `labels` (when given)
// collects where each label stands.
QString firstHitAfterLabels(const QString &text, const QRegularExpression &label, const QRegularExpression &boundary,
                            const std::function<QString(const QString &)> &extract,
                            bool (*mayHold)(QStringView) = nullptr, QList<Span> *labels = nullptr)
{
    // Qt checks the whole subject for valid UTF-16 on every match it is asked for, from the offset to the end:
    // a search per label would read the rest of the text once per label. The text is checked once here.
    const QRegularExpression::MatchOptions checked = text.isValidUtf16()
                                                         ? QRegularExpression::DontCheckSubjectStringMatchOption
                                                         : QRegularExpression::NoMatchOption;
    qsizetype searchedFrom = -1;
    qsizetype boundaryAt = -1; // the first section label at or after searchedFrom; text.size() for none
    const auto nextBoundary = [&](qsizetype from) {
        if (searchedFrom < 0 || from < searchedFrom || boundaryAt < from) {
            const QRegularExpressionMatch found =
                boundary.match(text, from, QRegularExpression::NormalMatch, checked);
            boundaryAt = found.hasMatch() ? found.capturedStart() : text.size();
            searchedFrom = from;
        }
        return boundaryAt;
    };
    QRegularExpressionMatchIterator matches = label.globalMatch(text);
    QRegularExpressionMatch current = matches.hasNext() ? matches.next() : QRegularExpressionMatch();
    while (current.hasMatch()) {
        QRegularExpressionMatch next = matches.hasNext() ? matches.next() : QRegularExpressionMatch();
        const qsizetype from = current.capturedEnd();
        const qsizetype until = next.hasMatch() ? next.capturedStart() : text.size();
        if (labels)
            labels->append({current.capturedStart(), from});
        // Blanks up to the next label: nothing to read, and no section label to look for.
        const QStringView ahead = QStringView(text).sliced(from, until - from);
        if (std::all_of(ahead.begin(), ahead.end(), isEcmaWhiteSpace)) {
            current = std::move(next);
            continue;
        }
        // No section label can start before the next label: the section runs to it, unsearched.
        const qsizetype to = maySectionLabelStartIn(ahead) ? std::min(until, nextBoundary(from)) : until;
        const QStringView section = ahead.first(to - from);
        if (!std::all_of(section.begin(), section.end(), isEcmaWhiteSpace) && (!mayHold || mayHold(section))) {
            const QString found = extract(section.toString());
            if (!found.isEmpty())
                return found;
        }
        current = std::move(next);
    }
    return {};
}

// ---- IMEI --------------------------------------------------------------------------------------------------

const QRegularExpression &primaryImeiLabelPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"(\bi\s*m\s*e\s*i(?:\s*[-_:：]?\s*1\b|(?=\s*[-_:：]\s*(?![12]\b)|\s+(?![12]\b)|$)))"),
        {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &genericImeiLabelPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"(\bi\s*m\s*e\s*i(?:\s*[-_:：]?\s*[12]\b)?(?=\s|[-_:：]|$))"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &imeiSectionBoundaryPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"(\b(?:i\s*m\s*e\s*i(?:\s*[-_:：]?\s*[12])?|sn|serial|meid|eid)\b)"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &imeiLooseChunkPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"((?:[0-9OoIiLlSsZzBb][ \t\-_:：.,/\\]*){15,17})"));
    return pattern;
}

const QRegularExpression &exactImeiPattern()
{
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral(R"((?<!\d)\d{15}(?!\d))"));
    return pattern;
}


QString replaceDigitLookalikes(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case u'O': case u'o': c = QLatin1Char('0'); break;
        case u'I': case u'i': case u'L': case u'l': c = QLatin1Char('1'); break;
        case u'Z': case u'z': c = QLatin1Char('2'); break;
        case u'S': case u's': c = QLatin1Char('5'); break;
        case u'B': case u'b': c = QLatin1Char('8'); break;
        default: break;
        }
    }
    return out;
}

QString normalizeDigitLookalikes(const QString &text)
{
    return replaceDigitLookalikes(normalizeOcrText(text));
}

// Whether the text holds 15 characters that can read as digits (the digits, their look-alikes, in half or full
// width): an IMEI, exact or loose, needs that many. Most sections after a label hold far fewer.
bool mayHoldImeiDigits(QStringView text)
{
    int count = 0;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            u = char16_t(u - 0xFEE0);
        switch (u) {
        case u'0': case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': case u'8': case u'9':
        case u'O': case u'o': case u'I': case u'i': case u'L': case u'l': case u'S': case u's': case u'Z': case u'z':
        case u'B': case u'b':
            if (++count >= 15)
                return true;
            break;
        default: break;
        }
    }
    return false;
}

// The text with each of the spans (in order, apart) replaced by one blank.
QString blankedAt(const QString &text, const QList<Span> &spans)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const auto &[start, end] : spans) {
        out += QStringView(text).sliced(at, start - at);
        out += QLatin1Char(' ');
        at = end;
    }
    out += QStringView(text).sliced(at);
    return out;
}

// `labels`, when given, holds where the IMEI labels of the text are, found by a walk over it.
QString extractLooseImei(const QString &text, const QHash<QString, QList<Span>> *labels = nullptr)
{
    if (!mayHoldImeiDigits(text))
        return {};
    const QString t = normalizeOcrText(text);
    if (t.isEmpty())
        return {};
    const QString exact = firstMatch(exactImeiPattern(), normalizeDigitLookalikes(t));
    if (!exact.isEmpty() && LocalTextRecognition::isValidImei(exact))
        return exact;
    // Labels blanked first, so that the I of "IMEI" is not read as a 1.
    QString unlabeled;
    const auto walked = labels ? labels->constFind(t) : QHash<QString, QList<Span>>::const_iterator();
    if (labels && walked != labels->cend()) {
        unlabeled = blankedAt(t, *walked);
    } else {
        unlabeled = t;
        unlabeled.replace(genericImeiLabelPattern(), QStringLiteral(" "));
    }
    const QString chunk = firstMatch(imeiLooseChunkPattern(), unlabeled);
    if (chunk.isEmpty())
        return {};
    QString digits;
    for (const QChar c : replaceDigitLookalikes(chunk)) {
        if (isAsciiDigit(c))
            digits += c;
    }
    return digits.left(15);
}

QString looseImeiOfSection(const QString &section)
{
    return extractLooseImei(section);
}

QString looseImei(const QString &text, Readings &seen)
{
    return remembered(seen.looseImei, text, [&] { return extractLooseImei(text, &seen.imeiLabels); });
}

QString extractLabeledImei(const QString &text, bool primaryOnly, Readings &seen)
{
    const QString t = normalizeOcrText(text);
    if (t.isEmpty())
        return {};
    const QString primary = remembered(seen.primaryImei, t, [&] {
        return firstHitAfterLabels(t, primaryImeiLabelPattern(), imeiSectionBoundaryPattern(), looseImeiOfSection,
                                   mayHoldImeiDigits);
    });
    if (!primary.isEmpty() || primaryOnly)
        return primary;
    // The walk over every generic label also tells the loose reader where to blank them.
    return remembered(seen.genericImei, t, [&] {
        QList<Span> labels;
        const QString found = firstHitAfterLabels(t, genericImeiLabelPattern(), imeiSectionBoundaryPattern(),
                                                  looseImeiOfSection, mayHoldImeiDigits, &labels);
        if (found.isEmpty())
            seen.imeiLabels.insert(t, labels);
        return found;
    });
}

QString bestImeiInText(const QString &text, Readings &seen)
{
    const QString t = normalizeOcrText(text);
    if (t.isEmpty())
        return {};
    const QString labeled = extractLabeledImei(t, false, seen);
    return labeled.isEmpty() ? looseImei(t, seen) : labeled;
}

QString bestImeiInLines(const Lines &lines, Readings &seen)
{
    for (const Line &line : lines) {
        const QString found = extractLabeledImei(line.text(), true, seen);
        if (!found.isEmpty())
            return found;
    }
    for (const Line &line : lines) {
        const QString trimmed = ecmaTrim(line.text());
        if (trimmed.isEmpty())
            continue;
        const QString found = extractLabeledImei(trimmed, false, seen);
        if (!found.isEmpty())
            return found;
    }
    for (const Line &line : lines) {
        const QString trimmed = ecmaTrim(line.text());
        if (trimmed.isEmpty())
            continue;
        const QString found = looseImei(trimmed, seen);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString joinedText(const LocalTextRecognitionResult &result)
{
    QStringList parts{result.text()};
    for (const Line &line : result.lines())
        parts.append(line.text());
    return parts.join(QLatin1Char('\n'));
}

QString bestImei(const LocalTextRecognitionResult &result, Readings &seen)
{
    const QString inLines = bestImeiInLines(result.lines(), seen);
    return inLines.isEmpty() ? bestImeiInText(joinedText(result), seen) : inLines;
}

QString bestPrimaryImei(const LocalTextRecognitionResult &result, Readings &seen)
{
    for (const Line &line : result.lines()) {
        const QString found = extractLabeledImei(line.text(), true, seen);
        if (!found.isEmpty())
            return found;
    }
    const QString text = ecmaTrim(result.text());
    const QString reading = ecmaTrim(result.readingText());
    QStringList texts;
    for (const QString &candidate : {text, reading}) {
        if (!candidate.isEmpty() && !texts.contains(candidate))
            texts.append(candidate);
    }
    for (const QString &candidate : std::as_const(texts)) {
        const QString found = extractLabeledImei(candidate, true, seen);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// ---- serial numbers ----------------------------------------------------------------------------------------

const QRegularExpression &serialLabelPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"((?:\b(?:s\s*/?\s*n|sn|serial(?:\s*(?:no|number))?)\b|序列号))"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &serialSectionBoundaryPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"((?:\b(?:i\s*m\s*e\s*i(?:\s*[-_:：]?\s*[12])?|sn|s\s*/?\s*n|serial(?:\s*(?:no|number))?|meid|eid)\b|序列号))"),
        {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &serialLooseChunkPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"((?:[A-Z0-9][ \t\-_:：.,/\\]*){8,14})"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &nonSerialContextPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"((?:名称|型号名称|型号|IOS版本|设备名称|总容量|可用容量|有限保修|无线局域网地址|蓝牙|歌曲|视频|照片|应用程序|版本|)"
                       R"(调制解调器固件|CAPACITY|WARRANTY|WIFI|WI[\s-]?FI|WLAN|BLUETOOTH|MAC ADDRESS|MODEL NAME|)"
                       R"(MODEL NUMBER|PART NUMBER|MODEM FIRMWARE))"),
        {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &commonModelTokenPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"(^(?:I?PHONE|IPAD|MACBOOK|MAC|WATCH|IWATCH|AIRPODS|IMAC|ANDROID|HUAWEI|HONOR|OPPO|VIVO|)"
                       R"(XIAOMI|REDMI|MEIZU|SAMSUNG|GALAXY|PIXEL|ONEPLUS|IQOO|REALME)[A-Z0-9]*$)"),
        {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &modelFamilyWithSuffixPattern()
{
    static const QRegularExpression pattern = ecmaRegex(
        QStringLiteral(R"(^(?:I?PHONE|IPAD|MACBOOK|MAC|WATCH|IWATCH|GALAXY|PIXEL)[A-Z0-9]*)"
                       R"((?:PRO(?:MAX)?|PLUS|MINI|ULTRA|MAX|SE)[A-Z0-9]*$)"),
        {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &modelSuffixOnlyPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^\d{1,2}(?:PRO(?:MAX)?|PLUS|MINI|ULTRA|MAX|SE)$)"), {.caseInsensitive = true});
    return pattern;
}

bool matches(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

// Only A-Z and 0-9 of the upper-cased OCR text.
QString compactIdentifier(const QString &text)
{
    QString out;
    for (const QChar c : normalizeOcrText(text).toUpper()) {
        if (isAsciiUpperOrDigit(c))
            out += c;
    }
    return out;
}

bool isCompactAlphanumeric(const QString &t, qsizetype minSize, qsizetype maxSize)
{
    if (t.size() < minSize || t.size() > maxSize || !std::all_of(t.cbegin(), t.cend(), isAsciiUpperOrDigit))
        return false;
    const bool letter = std::any_of(t.cbegin(), t.cend(), [](QChar c) { return !isAsciiDigit(c); });
    const bool digit = std::any_of(t.cbegin(), t.cend(), isAsciiDigit);
    return letter && digit;
}

bool looksLikeCompactMacCandidate(const QString &text)
{
    const QString t = ecmaTrim(text).toUpper();
    return t.size() == 12 && std::all_of(t.cbegin(), t.cend(), [](QChar c) {
               return isAsciiDigit(c) || (c.unicode() >= u'A' && c.unicode() <= u'F');
           });
}

bool looksLikeMacAddressFragment(const QString &text)
{
    static const QRegularExpression separated = ecmaRegex(QStringLiteral(R"(\b(?:[0-9A-F]{2}[:-]){5}[0-9A-F]{2}\b)"));
    static const QRegularExpression spaced = ecmaRegex(QStringLiteral(R"(\b(?:[0-9A-F]{2}\s+){5}[0-9A-F]{2}\b)"));
    const QString t = normalizeOcrText(text).toUpper();
    return !t.isEmpty() && (matches(separated, t) || matches(spaced, t));
}

bool looksLikeAppleModelNumberFragment(const QString &text)
{
    static const QRegularExpression partNumber = ecmaRegex(QStringLiteral(R"(\b[A-Z0-9]{5,10}/A\b)"));
    static const QRegularExpression modelNumber = ecmaRegex(QStringLiteral(R"(\bA\d{4}\b)"));
    const QString t = normalizeOcrText(text).toUpper();
    return !t.isEmpty() && (matches(partNumber, t) || matches(modelNumber, t));
}

bool looksLikeNonSerialContext(const QString &text)
{
    const QString t = ecmaTrim(text).toUpper();
    return !t.isEmpty() && matches(nonSerialContextPattern(), t);
}

bool looksLikeCommonModelName(const QString &text)
{
    const QString t = ecmaTrim(text).toUpper();
    return !t.isEmpty() && matches(commonModelTokenPattern(), t);
}

bool looksLikeModelDescriptorLine(const QString &text)
{
    const QString c = compactIdentifier(text);
    if (c.isEmpty())
        return false;
    return looksLikeCommonModelName(c) || matches(modelSuffixOnlyPattern(), c)
           || matches(modelFamilyWithSuffixPattern(), c);
}

bool looksLikeSerialNumber(const QString &text)
{
    const QString t = ecmaTrim(text).toUpper();
    return isCompactAlphanumeric(t, 8, 14) && !looksLikeCompactMacCandidate(t) && !looksLikeModelDescriptorLine(t);
}

bool looksLikeLikelyAppleSerial(const QString &text)
{
    return isCompactAlphanumeric(ecmaTrim(text).toUpper(), 10, 12);
}

QString extractLooseSerialNumber(const QString &text)
{
    QString s = normalizeOcrText(text).toUpper();
    if (s.isEmpty() || looksLikeNonSerialContext(s))
        return {};
    s.replace(serialLabelPattern(), QStringLiteral(" "));
    s.replace(genericImeiLabelPattern(), QStringLiteral(" "));
    QRegularExpressionMatchIterator chunks = serialLooseChunkPattern().globalMatch(s);
    while (chunks.hasNext()) {
        const QString chunk = ecmaTrim(chunks.next().captured(0));
        if (chunk.isEmpty() || looksLikeMacAddressFragment(chunk) || looksLikeAppleModelNumberFragment(chunk))
            continue;
        QString compact;
        for (const QChar c : chunk) {
            if (isAsciiUpperOrDigit(c))
                compact += c;
        }
        if (looksLikeSerialNumber(compact))
            return compact;
    }
    return {};
}

// Whether the text may hold the 8 letters or digits of a serial number: an ASCII text needs 8 of them (its other
// characters are dropped), any other character may become some once half-width and upper-cased.
bool mayHoldSerialCharacters(QStringView text)
{
    int count = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return true;
        if (((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) && ++count >= 8)
            return true;
    }
    return false;
}

QString looseSerial(const QString &text, Readings &seen)
{
    return remembered(seen.looseSerial, text, [&] { return extractLooseSerialNumber(text); });
}

QString extractLabeledSerialNumber(const QString &text, Readings &seen)
{
    const QString t = normalizeOcrText(text);
    if (t.isEmpty())
        return {};
    return remembered(seen.labelledSerial, t, [&] {
        return firstHitAfterLabels(t, serialLabelPattern(), serialSectionBoundaryPattern(), extractLooseSerialNumber,
                                   mayHoldSerialCharacters);
    });
}

// An About screen: the label on one line, the value on one of the next three.
QString extractSerialNumberNearLabel(const QStringList &texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!matches(serialLabelPattern(), normalizeOcrText(texts.at(i))))
            continue;
        for (qsizetype j = i + 1; j <= i + 3 && j < texts.size(); ++j) {
            const QString next = normalizeOcrText(texts.at(j));
            if (next.isEmpty())
                continue;
            if (matches(nonSerialContextPattern(), texts.at(j).toUpper()))
                break;
            // The next label's own line is no value: compacted whole it would read as "SNA1B2C3..." (the
            // recogniser's full text followed by its lines puts a label line right after itself).
            if (matches(serialLabelPattern(), next))
                break;
            const QString compact = compactIdentifier(texts.at(j));
            if (looksLikeSerialNumber(compact))
                return compact;
        }
    }
    return {};
}

int serialLineScore(const QString &text, Readings &seen)
{
    const QString t = normalizeOcrText(text);
    if (t.isEmpty())
        return -1000;
    int score = focusKeywordScore(t);
    if (looksLikeMacAddressFragment(t))
        score -= 80;
    if (looksLikeAppleModelNumberFragment(t))
        score -= 24;
    if (looksLikeModelDescriptorLine(t))
        score -= 80;
    const QString serial = looseSerial(t, seen);
    if (!serial.isEmpty()) {
        score += int(serial.size()) + 40;
        if (looksLikeLikelyAppleSerial(serial))
            score += 12;
    }
    return score;
}

// The texts ordered by their serial score, highest first; equal scores longer first, then in list order.
QStringList byLineScore(const QStringList &texts, Readings &seen)
{
    struct Keyed {
        QString text;
        int score;
    };
    QList<Keyed> keyed;
    for (const QString &text : texts)
        keyed.append({text, remembered(seen.serialScore, text, [&] { return serialLineScore(text, seen); })});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.text.size() > b.text.size();
    });
    QStringList out;
    for (const Keyed &k : keyed)
        out.append(k.text);
    return out;
}

QString firstLooseSerial(const QStringList &texts, Readings &seen)
{
    for (const QString &text : texts) {
        const QString serial = looseSerial(text, seen);
        if (!serial.isEmpty())
            return serial;
    }
    return {};
}

QString bestSerialNumberInText(const QString &text, Readings &seen)
{
    const QString t = normalizeOcrText(text);
    if (t.isEmpty())
        return {};
    const QString labeled = extractLabeledSerialNumber(t, seen);
    if (!labeled.isEmpty())
        return labeled;
    const QStringList pieces = splitLines(t);
    if (pieces.size() < 2)
        return looseSerial(t, seen);
    const QString near = extractSerialNumberNearLabel(pieces);
    if (!near.isEmpty())
        return near;
    return firstLooseSerial(byLineScore(pieces, seen), seen);
}

// The boxes beside the label boxes, found for all labels together. A box is beside a label when it overlaps the
// label's height and starts to its right (0.04 back over it still counts); of those, the leftmost wins, the
// earlier in the list at the same left.
//
// Each label asked every box once: a page of many label boxes and many serial boxes (13,000 lines of "SN x"
// under the fuzzer's sanitizers took 35 s, and a label looking only at the boxes that read as serials was still
// labels times serials). Here the labels are taken rightmost reach first and the boxes leftmost-last, so the
// boxes far enough to the right of a label are exactly those added so far, and a box overlaps a label's height
// [top, bottom] when it holds the label's top or its own top lies in (top, bottom]: one tree of the boxes by the
// span of their heights answers the first, one by their tops the second. Each keeps in every node the two best
// boxes (the label's own box may be one and must be passed over). Work: (labels + boxes) times the log of their
// number. Boxes whose height runs backwards (bottom above top: the recogniser's reply never gives one, its boxes
// are checked when read) are compared with each label one by one.
struct PairedBox {
    double left;
    qsizetype index;
    bool operator<(const PairedBox &other) const
    {
        return left < other.left || (left == other.left && index < other.index);
    }
};

// The two best boxes (leftmost, then earliest), of two different lines.
struct BestTwo {
    std::optional<PairedBox> first;
    std::optional<PairedBox> second;

    void add(const PairedBox &box)
    {
        if (first && first->index == box.index)
            return;
        if (!first || box < *first) {
            second = first;
            first = box;
        } else if (!second || box < *second) {
            if (second && second->index == box.index)
                return;
            second = box;
        }
    }
    // The best that is not the line `excluded`.
    std::optional<PairedBox> bestBut(qsizetype excluded) const
    {
        if (first && first->index != excluded)
            return first;
        return second;
    }
};

std::optional<PairedBox> better(const std::optional<PairedBox> &a, const std::optional<PairedBox> &b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return *b < *a ? b : a;
}

QString extractPairedSerialNumber(const Lines &lines, Readings &seen)
{
    QList<qsizetype> labels;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).rect() && matches(serialLabelPattern(), normalizeOcrText(lines.at(i).text())))
            labels.append(i);
    }
    if (labels.isEmpty())
        return {};
    QHash<qsizetype, QString> serials;
    QList<qsizetype> boxes;         // read as a serial number, height top to bottom
    QList<qsizetype> backwardBoxes; // bottom above top
    std::vector<double> heights;    // every box's top and bottom, every label's top
    for (qsizetype j = 0; j < lines.size(); ++j) {
        if (!lines.at(j).rect())
            continue;
        const LocalTextRecognitionRect &r = *lines.at(j).rect();
        // A box with an undefined edge is beside nothing.
        if (std::isnan(r.left) || std::isnan(r.top) || std::isnan(r.bottom))
            continue;
        const QString serial = looseSerial(lines.at(j).text(), seen);
        if (serial.isEmpty())
            continue;
        serials.insert(j, serial);
        if (r.top <= r.bottom) {
            boxes.append(j);
            heights.push_back(r.top);
            heights.push_back(r.bottom);
        } else {
            backwardBoxes.append(j);
        }
    }
    if (serials.isEmpty())
        return {};
    // A label with an undefined edge has nothing beside it.
    QList<qsizetype> byReach;
    for (const qsizetype i : std::as_const(labels)) {
        const LocalTextRecognitionRect &r = *lines.at(i).rect();
        if (std::isnan(r.top) || std::isnan(r.bottom) || std::isnan(r.right))
            continue;
        byReach.append(i);
        heights.push_back(r.top);
    }
    std::sort(heights.begin(), heights.end(), [](double a, double b) { return a < b; });
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    const auto place = [&heights](double y) {
        return std::size_t(std::lower_bound(heights.begin(), heights.end(), y) - heights.begin());
    };
    // The last place at or below `y`, plus one.
    const auto placeAfter = [&heights](double y) {
        return std::size_t(std::upper_bound(heights.begin(), heights.end(), y) - heights.begin());
    };
    std::size_t size = 1;
    while (size < std::max<std::size_t>(1, heights.size()))
        size *= 2;
    std::vector<BestTwo> spans(2 * size); // a box is kept in the nodes that cover its height's span
    std::vector<BestTwo> tops(2 * size);  // a box is kept in its top's leaf and the nodes above it

    std::sort(boxes.begin(), boxes.end(), [&lines](qsizetype a, qsizetype b) {
        return lines.at(b).rect()->left < lines.at(a).rect()->left; // rightmost first
    });
    std::stable_sort(byReach.begin(), byReach.end(), [&lines](qsizetype a, qsizetype b) {
        return lines.at(b).rect()->right < lines.at(a).rect()->right;
    });
    QHash<qsizetype, PairedBox> found; // by label
    qsizetype added = 0;
    for (const qsizetype i : std::as_const(byReach)) {
        const LocalTextRecognitionRect &box = *lines.at(i).rect();
        const double reach = box.right - 0.04;
        for (; added < boxes.size() && lines.at(boxes.at(added)).rect()->left >= reach; ++added) {
            const qsizetype j = boxes.at(added);
            const LocalTextRecognitionRect &r = *lines.at(j).rect();
            const PairedBox value{r.left, j};
            for (std::size_t lo = place(r.top) + size, hi = place(r.bottom) + size + 1; lo < hi; lo /= 2, hi /= 2) {
                if (lo & 1)
                    spans[lo++].add(value);
                if (hi & 1)
                    spans[--hi].add(value);
            }
            for (std::size_t node = place(r.top) + size; node >= 1; node /= 2)
                tops[node].add(value);
        }
        std::optional<PairedBox> best;
        if (box.top <= box.bottom) {
            const std::size_t top = place(box.top);
            for (std::size_t node = top + size; node >= 1; node /= 2)
                best = better(best, spans[node].bestBut(i));
            for (std::size_t lo = top + 1 + size, hi = placeAfter(box.bottom) + size; lo < hi; lo /= 2, hi /= 2) {
                if (lo & 1)
                    best = better(best, tops[lo++].bestBut(i));
                if (hi & 1)
                    best = better(best, tops[--hi].bestBut(i));
            }
        } else {
            // A label whose height runs backwards: its boxes one by one.
            for (const qsizetype j : std::as_const(boxes)) {
                const LocalTextRecognitionRect &r = *lines.at(j).rect();
                if (j != i && r.bottom >= box.top && r.top <= box.bottom && r.left >= reach)
                    best = better(best, PairedBox{r.left, j});
            }
        }
        for (const qsizetype j : std::as_const(backwardBoxes)) {
            const LocalTextRecognitionRect &r = *lines.at(j).rect();
            if (j != i && r.bottom >= box.top && r.top <= box.bottom && r.left >= reach)
                best = better(best, PairedBox{r.left, j});
        }
        if (best)
            found.insert(i, *best);
    }
    for (const qsizetype i : std::as_const(labels)) {
        const auto hit = found.constFind(i);
        if (hit != found.constEnd())
            return serials.value(hit->index);
    }
    return {};
}

QString bestSerialNumberInLines(const Lines &lines, Readings &seen)
{
    const QString paired = extractPairedSerialNumber(lines, seen);
    if (!paired.isEmpty())
        return paired;
    QStringList allTexts;
    QStringList nonEmpty;
    for (const Line &line : lines) {
        const QString trimmed = ecmaTrim(line.text());
        allTexts.append(trimmed);
        if (!trimmed.isEmpty())
            nonEmpty.append(trimmed);
    }
    for (const QString &text : std::as_const(nonEmpty)) {
        const QString serial = extractLabeledSerialNumber(text, seen);
        if (!serial.isEmpty())
            return serial;
    }
    const QString near = extractSerialNumberNearLabel(allTexts);
    if (!near.isEmpty())
        return near;
    return firstLooseSerial(byLineScore(nonEmpty, seen), seen);
}

QString bestSerialNumber(const LocalTextRecognitionResult &result, Readings &seen)
{
    const QString inLines = bestSerialNumberInLines(result.lines(), seen);
    return inLines.isEmpty() ? bestSerialNumberInText(joinedText(result), seen) : inLines;
}

// ---- the most telling line ---------------------------------------------------------------------------------

int alphanumericScore(const QString &text)
{
    int digits = 0;
    int letters = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            ++digits;
        else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            ++letters;
    }
    return 3 * digits + letters + 2 * focusKeywordScore(text) + std::min(digits + letters, 24);
}

QString bestAlphanumericLine(const Lines &lines)
{
    static const QRegularExpression spaces = ecmaRegex(QStringLiteral(R"(\s+)"));
    static const QRegularExpression alphanumeric = ecmaRegex(QStringLiteral(R"([A-Za-z0-9])"));
    QString best;
    int bestScore = 0;
    bool found = false;
    for (const Line &line : lines) {
        QString text = ecmaTrim(line.text());
        if (text.isEmpty())
            continue;
        text.replace(spaces, QStringLiteral(" "));
        if (!matches(alphanumeric, text))
            continue;
        const int score = alphanumericScore(text);
        if (!found || score > bestScore || (score == bestScore && text.size() > best.size())) {
            best = text;
            bestScore = score;
            found = true;
        }
    }
    return best;
}

// ---- the channel -------------------------------------------------------------------------------------------

QString channelText(const ChannelValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull())
        return {};
    return valueText(value.toJson());
}

std::optional<double> asDouble(const ChannelValue &value)
{
    if (value.isInt() || value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = ecmaTrim(value.toString()).toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<LocalTextRecognitionRect> parseRect(const ChannelValue &map)
{
    const std::optional<double> left = asDouble(map.value(QStringLiteral("left")));
    const std::optional<double> top = asDouble(map.value(QStringLiteral("top")));
    const std::optional<double> right = asDouble(map.value(QStringLiteral("right")));
    const std::optional<double> bottom = asDouble(map.value(QStringLiteral("bottom")));
    if (!left || !top || !right || !bottom)
        return std::nullopt;
    const LocalTextRecognitionRect rect{std::clamp(*left, 0.0, 1.0), std::clamp(*top, 0.0, 1.0),
                                        std::clamp(*right, 0.0, 1.0), std::clamp(*bottom, 0.0, 1.0)};
    if (rect.left < rect.right && rect.top < rect.bottom)
        return rect;
    return std::nullopt;
}

LocalTextRecognitionResult parseReply(const ChannelValue &reply)
{
    const QString text = ecmaTrim(channelText(reply.value(QStringLiteral("text"))));
    Lines lines;
    const ChannelValue rawLines = reply.value(QStringLiteral("lines"));
    if (rawLines.isList()) {
        for (const ChannelValue &element : rawLines.toList()) {
            if (element.isNull())
                continue;
            if (element.isMap()) {
                const QString lineText = ecmaTrim(channelText(element.value(QStringLiteral("text"))));
                if (!lineText.isEmpty())
                    lines.append(Line(lineText, parseRect(element)));
                continue;
            }
            const QString lineText = ecmaTrim(channelText(element));
            if (!lineText.isEmpty())
                lines.append(Line(lineText));
        }
    }
    return {text, lines};
}

// Whether `a` reads before `b`: rows top to bottom, where two boxes whose middles lie within about a line's
// height of each other share a row; left to right within a row; lines without a box by their text.
double rowTolerance(double heightA, double heightB)
{
    return std::clamp((heightA + heightB) / 2, 0.015, 0.06);
}

bool readsBefore(const Line &a, const Line &b)
{
    if (!a.rect() || !b.rect())
        return a.text() < b.text();
    const LocalTextRecognitionRect &ra = *a.rect();
    const LocalTextRecognitionRect &rb = *b.rect();
    if (ra.top != rb.top) {
        const double tolerance = rowTolerance(ra.bottom - ra.top, rb.bottom - rb.top);
        if (std::abs(a.centerY() - b.centerY()) > tolerance)
            return ra.top < rb.top;
    }
    return ra.left < rb.left;
}

// The row of every line when the lines fall into rows clearly apart: all of them with a finite box, every two
// boxes of a row near each other (the row's middles span no more than the tolerance of its lowest box), every
// two boxes of different rows far apart (the gap between two neighbouring rows' middles beyond the tolerance of
// their highest box, which also holds for rows further apart) and the tops of a row all above those of the
// next. readsBefore is then "by row, then by left", a strict weak order. Empty otherwise.
std::vector<std::size_t> rowsApart(const Lines &lines)
{
    const std::size_t n = std::size_t(lines.size());
    std::vector<std::size_t> byMiddle(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<LocalTextRecognitionRect> &r = lines[qsizetype(i)].rect();
        if (!r || !std::isfinite(r->left) || !std::isfinite(r->top) || !std::isfinite(r->bottom))
            return {};
        byMiddle[i] = i;
    }
    const auto middle = [&](std::size_t i) { return lines[qsizetype(i)].centerY(); };
    const auto height = [&](std::size_t i) { return lines[qsizetype(i)].rect()->bottom - lines[qsizetype(i)].rect()->top; };
    const auto top = [&](std::size_t i) { return lines[qsizetype(i)].rect()->top; };
    std::stable_sort(byMiddle.begin(), byMiddle.end(), [&](std::size_t a, std::size_t b) { return middle(a) < middle(b); });
    struct Row {
        double firstMiddle, lastMiddle, lowest, highest, firstTop, lastTop;
    };
    std::vector<Row> rows;
    std::vector<std::size_t> rowOf(n);
    for (const std::size_t i : byMiddle) {
        const double m = middle(i);
        const double h = height(i);
        if (rows.empty() || m - rows.back().firstMiddle > rowTolerance(std::min(rows.back().lowest, h), std::min(rows.back().lowest, h)))
            rows.push_back(Row{m, m, h, h, top(i), top(i)});
        Row &row = rows.back();
        row.lastMiddle = m;
        row.lowest = std::min(row.lowest, h);
        row.highest = std::max(row.highest, h);
        row.firstTop = std::min(row.firstTop, top(i));
        row.lastTop = std::max(row.lastTop, top(i));
        rowOf[i] = rows.size() - 1;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        // Added while within the tolerance of the row's lowest box so far: checked again with its lowest of all.
        if (!(row.lastMiddle - row.firstMiddle <= rowTolerance(row.lowest, row.lowest)))
            return {};
        if (r == 0)
            continue;
        const Row &above = rows[r - 1];
        const double highest = std::max(above.highest, row.highest);
        if (!(row.firstMiddle - above.lastMiddle > rowTolerance(highest, highest)) || !(above.lastTop < row.firstTop))
            return {};
    }
    return rowOf;
}

// A merge sort that stays within bounds whatever `before` says (std::stable_sort may not: its insertion steps
// trust the comparison to stop them).
template<typename Before>
void mergeSort(std::vector<std::size_t> &items, Before before)
{
    std::vector<std::size_t> buffer(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t from = 0; from < items.size(); from += 2 * width) {
            const std::size_t middle = std::min(from + width, items.size());
            const std::size_t end = std::min(from + 2 * width, items.size());
            std::size_t a = from;
            std::size_t b = middle;
            std::size_t out = from;
            while (a < middle && b < end)
                buffer[out++] = before(items[b], items[a]) ? items[b++] : items[a++];
            while (a < middle)
                buffer[out++] = items[a++];
            while (b < end)
                buffer[out++] = items[b++];
        }
        items.swap(buffer);
    }
}

// The lines in reading order. The tolerance makes readsBefore no strict weak order in general (rows that overlap
// like stairs: a before b before c before a). The order has always been that of an insertion sort, which stays
// within bounds whatever the comparison says; it is kept: where the comparison is a strict weak order (rows
// clearly apart, or no line with a box) it is the stable sort by row and left, or by text, worked out in
// n log n; otherwise a list of up to a few thousand lines is insertion sorted, and a longer one merge sorted with
// the comparison (an order the comparison cannot decide may then differ from the insertion sort's).
Lines inReadingOrder(const Lines &lines)
{
    const std::size_t n = std::size_t(lines.size());
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    const auto line = [&](std::size_t i) -> const Line & { return lines[qsizetype(i)]; };
    const bool noBoxes = std::none_of(lines.cbegin(), lines.cend(), [](const Line &l) { return l.rect().has_value(); });
    if (noBoxes) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return line(a).text() < line(b).text(); });
    } else if (const std::vector<std::size_t> rowOf = rowsApart(lines); !rowOf.empty()) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return rowOf[a] != rowOf[b] ? rowOf[a] < rowOf[b] : line(a).rect()->left < line(b).rect()->left;
        });
    } else if (n <= 4096) {
        for (std::size_t i = 1; i < n; ++i) {
            for (std::size_t j = i; j > 0 && readsBefore(line(order[j]), line(order[j - 1])); --j)
                std::swap(order[j], order[j - 1]);
        }
    } else {
        mergeSort(order, [&](std::size_t a, std::size_t b) { return readsBefore(line(a), line(b)); });
    }
    Lines sorted;
    sorted.reserve(lines.size());
    for (const std::size_t i : order)
        sorted.append(line(i));
    return sorted;
}

} // namespace local_text_recognition
} // namespace

double LocalTextRecognitionLine::centerY() const
{
    if (!m_rect)
        return 0.5;
    return m_rect->top + (m_rect->bottom - m_rect->top) / 2;
}

QString LocalTextRecognitionResult::readingText() const
{
    if (m_lines.isEmpty())
        return m_text;
    const local_text_recognition::Lines sorted = local_text_recognition::inReadingOrder(m_lines);
    QStringList texts;
    for (const local_text_recognition::Line &line : std::as_const(sorted))
        texts.append(line.text());
    return texts.join(QLatin1Char('\n'));
}

QString toString(LocalTextRecognitionValueKind kind)
{
    switch (kind) {
    case LocalTextRecognitionValueKind::any:
        return QStringLiteral("LocalTextRecognitionValueKind.any");
    case LocalTextRecognitionValueKind::imeiDigitsOnly:
        return QStringLiteral("LocalTextRecognitionValueKind.imeiDigitsOnly");
    case LocalTextRecognitionValueKind::serialNumberOnly:
        return QStringLiteral("LocalTextRecognitionValueKind.serialNumberOnly");
    case LocalTextRecognitionValueKind::imeiPreferredThenSerial:
        return QStringLiteral("LocalTextRecognitionValueKind.imeiPreferredThenSerial");
    }
    return {};
}

QCoro::Task<LocalTextRecognitionResult> LocalTextRecognition::recognizeText(QString path,
                                                                            LocalTextRecognitionOptions options)
{
    ChannelValue request;
    request.insert(QStringLiteral("path"), path);
    request.insert(QStringLiteral("fast"), options.fast);
    request.insert(QStringLiteral("preferChinese"), options.preferChinese);
    if (options.maxPixelSize && *options.maxPixelSize > 0)
        request.insert(QStringLiteral("maxPixelSize"), *options.maxPixelSize);
    if (options.minTextHeight && *options.minTextHeight > 0)
        request.insert(QStringLiteral("minTextHeight"), *options.minTextHeight);
    if (std::abs(options.rotationDegrees) > 0.01)
        request.insert(QStringLiteral("rotationDegrees"), options.rotationDegrees);
    if (options.cropRect)
        request.insert(QStringLiteral("cropRect"), *options.cropRect);
    if (options.timeLimit && options.timeLimit->count() > 0)
        request.insert(QStringLiteral("timeLimitMs"), double(options.timeLimit->count()));
    MethodChannel channel(channelName);
    const ChannelValue reply = co_await channel.invokeMethod(QStringLiteral("recognizeText"), request);
    co_return local_text_recognition::parseReply(reply);
}

QString LocalTextRecognition::bestCandidate(const LocalTextRecognitionResult &result, LocalTextRecognitionValueKind kind,
                                            std::optional<double> preferredCenterY, std::optional<double>)
{
    const local_text_recognition::Lines focused = preferredCenterY ? local_text_recognition::focusedLines(result.lines(), *preferredCenterY) : local_text_recognition::Lines();
    local_text_recognition::Readings seen;
    const auto serial = [&]() {
        const QString inFocus = local_text_recognition::bestSerialNumberInLines(focused, seen);
        return inFocus.isEmpty() ? local_text_recognition::bestSerialNumber(result, seen) : inFocus;
    };
    if (kind == LocalTextRecognitionValueKind::serialNumberOnly)
        return serial();

    for (const auto &pick : std::initializer_list<std::function<QString()>>{
             [&] { return local_text_recognition::bestPrimaryImei(result, seen); },
             [&] { return local_text_recognition::bestImeiInLines(focused, seen); },
             [&] { return local_text_recognition::bestImei(result, seen); }}) {
        const QString imei = pick();
        if (!imei.isEmpty())
            return imei;
    }
    switch (kind) {
    case LocalTextRecognitionValueKind::imeiDigitsOnly:
        return {};
    case LocalTextRecognitionValueKind::imeiPreferredThenSerial:
        return serial();
    case LocalTextRecognitionValueKind::serialNumberOnly:
    case LocalTextRecognitionValueKind::any:
        break;
    }
    for (const local_text_recognition::Lines *lines : {&focused, &result.lines()}) {
        const QString line = local_text_recognition::bestAlphanumericLine(*lines);
        if (!line.isEmpty())
            return line;
    }
    QString longest;
    for (const local_text_recognition::Line &line : result.lines()) {
        const QString trimmed = ecmaTrim(line.text());
        if (trimmed.size() > longest.size())
            longest = trimmed;
    }
    return longest.isEmpty() ? ecmaTrim(result.text()) : longest;
}

QString LocalTextRecognition::extractBestImei(const QString &text)
{
    QString t = text;
    t.remove(QChar(0xFEFF));
    t = ecmaTrim(t);
    if (t.isEmpty())
        return {};
    local_text_recognition::Lines lines;
    for (const QString &piece : local_text_recognition::splitLines(t))
        lines.append(local_text_recognition::Line(piece));
    local_text_recognition::Readings seen;
    const QString inLines = local_text_recognition::bestImeiInLines(lines, seen);
    return inLines.isEmpty() ? local_text_recognition::bestImeiInText(t, seen) : inLines;
}

QString LocalTextRecognition::normalizeSerialIdentifierInput(const QString &text)
{
    return local_text_recognition::compactIdentifier(text);
}

bool LocalTextRecognition::looksLikeManualSerialIdentifier(const QString &text)
{
    if (local_text_recognition::looksLikeAppleModelNumberFragment(local_text_recognition::normalizeOcrText(text).toUpper()))
        return false;
    const QString v = normalizeSerialIdentifierInput(text);
    if (v.size() < 8 || v.size() > 14)
        return false;
    if (std::all_of(v.cbegin(), v.cend(), local_text_recognition::isAsciiDigit))
        return false;
    return !local_text_recognition::looksLikeCompactMacCandidate(v) && !local_text_recognition::looksLikeModelDescriptorLine(v);
}

QString LocalTextRecognition::pairedSerialNumber(const LocalTextRecognitionResult &result)
{
    local_text_recognition::Readings seen;
    return local_text_recognition::extractPairedSerialNumber(result.lines(), seen);
}

bool LocalTextRecognition::isValidImei(const QString &text)
{
    if (text.size() != 15 || !std::all_of(text.cbegin(), text.cend(), local_text_recognition::isAsciiDigit))
        return false;
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        int digit = text.at(i).unicode() - u'0';
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit = digit / 10 + digit % 10;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

/*
 * Turns one photo into recognised text for smart entry, through passes that run one after the
 * other and stop once the text holds enough. SmartImageReader::read starts with the whole image,
 * then may go on to a fast retry, cropped readings and turned readings. Each answer is reduced by
 * normalizeRecognizedText to unique lines; scoreSmartOcrText weighs the facts in them and
 * shouldRetrySmartOcr decides whether another pass is due. Only the first reading can fail the
 * photo: an error in a later pass is traced and the best text so far stands.
 */
#include "features/smart_entry/presentation/smart_entry_recognition.h"

#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/timeout_exception.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPromise>
#include <QSet>
#include <qcoro/qcorosignal.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSmartEntryOcr, "qnz.smart_entry.ocr")

namespace {
namespace smart_entry_recognition {

constexpr EcmaRegexOptions ci{.caseInsensitive = true};

bool matches(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

// The time shown runs from the caller's last start or restart of the timer, so a caller that wants
// the cost of one pass must reset it first.
void trace(const QString &stage, const QElapsedTimer &started, const QString &details)
{
    qCDebug(lcSmartEntryOcr).noquote() << u"[smart-entry-app]"_s << stage
                                       << (QString::number(started.elapsed()) + u"ms"_s) << details;
}

// Keeps line i (a label) with the next line and, when short, the one after it; other lines by `test`.
QStringList keptLines(const QStringList &lines, const std::function<bool(const QString &)> &isLabel,
                      const std::function<bool(const QString &)> &isFact)
{
    // A line can be taken twice, as the follower of a label and again on its own turn, because the
    // index does not jump ahead. Both callers pass the result through joinUniqueLines, which drops
    // the repeats.
    QStringList kept;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (isLabel(line)) {
            kept.append(line);
            if (i + 1 < lines.size())
                kept.append(lines.at(i + 1));
            if (i + 2 < lines.size()) {
                // Measured after trimming: a blank line (0) is left out, one of 28 characters is
                // still kept, one of 29 is not.
                const int length = int(ecmaTrim(lines.at(i + 2)).size());
                if (length >= 1 && length <= 28)
                    kept.append(lines.at(i + 2));
            }
        } else if (isFact(line)) {
            kept.append(line);
        }
    }
    return kept;
}


QString angleText(double angle)
{
    return QString::number(angle, 'f', 0);
}

// A reading merged into the best text so far: kept when it scores higher or brings the first code.
struct Best {
    // These three always describe the same text: score and hasCode are worked out from it and must
    // be replaced together with it.
    QString text;
    int score = 0;
    bool hasCode = false;

    explicit Best(const QString &start)
        : text(start), score(smart_entry::scoreSmartOcrText(start)), hasCode(smart_entry::hasSmartOcrPrimaryCode(start))
    {
    }

    // Returns the score of the text chosen in this round, for the trace. The candidate is joined
    // to the text so far rather than set against it, so facts from different crops or angles add
    // up.
    int merge(const LocalTextRecognitionResult &result)
    {
        const QString candidate = smart_entry::normalizeRecognizedText(result);
        const QString chosen =
            smart_entry::selectBetterSmartOcrText(text, smart_entry::joinUniqueLines({text, candidate}));
        const int s = smart_entry::scoreSmartOcrText(chosen);
        const bool c = smart_entry::hasSmartOcrPrimaryCode(chosen);
        // A joined text that only brings more lines at an equal score is dropped here, although
        // selectBetterSmartOcrText prefers it. An equal score is enough only when the first IMEI
        // or barcode comes with it.
        if (score < s || (!hasCode && c)) {
            text = chosen;
            score = s;
            hasCode = c;
        }
        return s;
    }
};

// The edges are fractions of the image, not pixels, so the same crop fits a photo of any size.
ChannelValue cropValue(const LocalTextRecognitionRect &rect)
{
    ChannelValue crop;
    crop.insert(u"left"_s, rect.left);
    crop.insert(u"top"_s, rect.top);
    crop.insert(u"right"_s, rect.right);
    crop.insert(u"bottom"_s, rect.bottom);
    return crop;
}

LocalTextRecognitionOptions options(bool fast, double maxPixelSize)
{
    LocalTextRecognitionOptions o;
    o.fast = fast;
    o.preferChinese = true;
    o.maxPixelSize = maxPixelSize;
    o.minTextHeight = 0;
    return o;
}

// A reading is scored, tested for a code and for a retry one after the other; the facts of the last text are
// kept (per thread) so that they are read once.
const smart_entry::ExtractedInfo &factsOf(const QString &text)
{
    // The reference returned holds only until the next call with another text on the same thread.
    // Callers copy the record, and must not keep the reference across a co_await, where another
    // reading may replace it.
    thread_local QString lastText;
    thread_local smart_entry::ExtractedInfo lastFacts;
    // Tells "nothing read yet" from an empty text: without it a first call with an empty text
    // would match the initial lastText and skip extractInfo.
    thread_local bool known = false;
    if (!known || lastText.size() != text.size() || lastText != text) {
        lastFacts = smart_entry::extractInfo(text);
        lastText = text;
        known = true;
    }
    return lastFacts;
}

bool looksLikeAbout(const QString &text)
{
    const QStringList lines = smart_entry::normalizedOcrLines(text);
    return smart_entry::looksLikeAndroidAboutText(lines) || smart_entry::looksLikeAppleAboutText(lines);
}

} // namespace smart_entry_recognition
} // namespace

namespace smart_entry {


// A part may be a single line or a whole text, since each is split again at line breaks. Lines are
// compared trimmed and without regard to case, and the first spelling and place win: "SN A1", "sn
// a1", "8GB" gives "SN A1" and "8GB".
QString joinUniqueLines(const QStringList &parts)
{
    static const QRegularExpression breaks = ecmaRegex(uR"([\r\n]+)"_s);
    QStringList lines;
    QSet<QString> seen;
    for (const QString &part : parts) {
        for (const QString &raw : part.split(breaks)) {
            const QString line = ecmaTrim(raw);
            if (line.isEmpty())
                continue;
            const QString key = line.toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            lines.append(line);
        }
    }
    return lines.join(u'\n');
}

// Accepts a line that holds nothing but a size, and rounds it before the check: "7.6 GB" becomes 8
// and is tested as 8. "8GB+256GB" does not match, as the pattern spans the whole line.
bool isStandaloneRamValueLine(const QString &line)
{
    static const QRegularExpression re = ecmaRegex(uR"(^\s*([0-9]+(?:\.[0-9]+)?)\s*(?:GB|G)\s*$)"_s, smart_entry_recognition::ci);
    const QRegularExpressionMatch m = re.match(normalizeOcrText(line));
    if (!m.hasMatch())
        return false;
    // A figure too large for an int counts as 0 here.
    return isValidRamSize(intOfNumber(std::round(m.captured(1).toDouble())).value_or(0));
}

// A text that is not such an About screen loses only its repeated lines; the reduction to labels
// and facts applies to About screens alone.
QString compactAppleAboutText(const QString &text)
{
    const QStringList lines = normalizedOcrLines(text);
    if (!looksLikeAppleAboutText(lines))
        return joinUniqueLines(lines);
    // Some labels are misread forms of 最大容量, listed so that the battery figure after them is kept
    // too. The comparison is a plain, case-sensitive search within the line.
    static const QStringList labels = {u"名称"_s,       u"手机名称"_s,   u"型号名称"_s,       u"型号号码"_s,
                                       u"iPadOS 版本"_s, u"iPadOS版本"_s, u"序列号"_s,         u"总容量"_s,
                                       u"存储空间"_s,   u"电池"_s,       u"电池健康"_s,       u"最大容量"_s,
                                       u"最大容里"_s,   u"最大客量"_s,   u"峰值性能容量"_s,   u"Battery Health"_s,
                                       u"Maximum Capacity"_s};
    static const QRegularExpression model = ecmaRegex(
        uR"(\biPhone\s*(?:SE\s*)?(?:1[1-9]|XR|XS|X|8|7|6)\s*(?:Pro\s*Max|Pro|Plus|mini|Max|e)?\b)"_s, smart_entry_recognition::ci);
    const QStringList kept = smart_entry_recognition::keptLines(
        lines,
        [](const QString &line) {
            return std::any_of(labels.begin(), labels.end(), [&line](const QString &label) { return line.contains(label); });
        },
        [](const QString &line) {
            return smart_entry_recognition::matches(model, line) || !extractApplePartNumber(line).isEmpty() ||
                   !cleanSerialNumber(line).isEmpty() || !normalizeStorageText(line).isEmpty();
        });
    // When no line qualifies, the first 24 stand in, so an About screen never comes out empty just
    // because its labels were unreadable.
    return joinUniqueLines(kept.isEmpty() ? lines.mid(0, 24) : kept);
}

QString compactSmartAboutText(const QString &text)
{
    const QStringList lines = normalizedOcrLines(text);
    // This test comes first, so a text that passes both About checks is reduced by the rules of
    // compactAppleAboutText.
    if (looksLikeAppleAboutText(lines))
        return compactAppleAboutText(text);
    if (!looksLikeAndroidAboutText(lines))
        return joinUniqueLines(lines);
    static const QRegularExpression label = ecmaRegex(
        uR"(关于手机|关于设备|设备信息|手机信息|本机名称|设备名称|手机名称|机型名称|型号名称|设备型号|型号|存储空间|存储容量|机身存储|总容量|运行内存|运存|RAM|系统版本|软件版本|Android版本|Flyme|HarmonyOS|MagicOS|HyperOS|ColorOS|OriginOS|FuntouchOS|One\s*UI|IMEI|MEID|序列号|设备识别码|移动设备识别码)"_s,
        smart_entry_recognition::ci);
    const QStringList kept = smart_entry_recognition::keptLines(
        lines, [](const QString &line) { return smart_entry_recognition::matches(label, line); },
        [](const QString &line) {
            // Values are also kept on their own merit, as recognition may place "12 GB" far from
            // its label; the label rule reaches only two lines down.
            return !extractModelFromAndroidAboutLines({line}).isEmpty() || !extractStorageValue(line).isEmpty() ||
                   !extractRam(line).isEmpty() || isStandaloneRamValueLine(line) || !cleanSerialNumber(line).isEmpty() ||
                   hasAboutPageDeviceIdCue(line) || !extractLongDigitCode(line).isEmpty();
        });
    return joinUniqueLines(kept.isEmpty() ? lines.mid(0, 32) : kept);
}

// True when a fact can point to a particular product. Brand, colour, memory, battery and condition
// are left out because many different phones share them.
bool hasRecognizedProductIdentity(const ExtractedInfo &info)
{
    for (const QString *fact : {&info.model, &info.imei, &info.imei2, &info.meid, &info.barcode, &info.serialNumber,
                                &info.partNumber, &info.regulatoryModel, &info.cmiitId, &info.materialCode}) {
        if (!ecmaTrim(*fact).isEmpty())
            return true;
    }
    return false;
}

// Tests every field of ExtractedInfo but the brand, so a reading that found only a brand counts as
// empty. A field added to the record has to be added here as well.
bool hasRecognizedWritablePayload(const ExtractedInfo &info)
{
    for (const QString *fact :
         {&info.model, &info.color, &info.storage, &info.battery, &info.condition, &info.imei, &info.barcode,
          &info.serialNumber, &info.partNumber, &info.ram, &info.imei2, &info.meid, &info.productionDate,
          &info.regulatoryModel, &info.cmiitId, &info.materialCode, &info.standard, &info.version, &info.network}) {
        if (!ecmaTrim(*fact).isEmpty())
            return true;
    }
    return false;
}

// Joins RAM and storage into one memory text where both are known. Without a usable storage value
// the result is empty, even if the RAM was read.
QString recognizedMemorySpecValue(const ExtractedInfo &info)
{
    const QString memory = normalizeMemorySpecValue(info.storage);
    if (memory.isEmpty())
        return {};
    // Takes RAM only in the form "8G" or "12G"; with "12GB" the memory is returned without it.
    static const QRegularExpression ram = ecmaRegex(u"^([0-9]{1,2})G$"_s, smart_entry_recognition::ci);
    const QRegularExpressionMatch m = ram.match(ecmaTrim(info.ram));
    if (!m.hasMatch() || !isValidRamSize(m.captured(1).toInt()))
        return memory;
    // RAM is added only if the memory reads the same as a plain storage size. Otherwise it is
    // returned as it stands, so that RAM is not put in twice.
    if (normalizeMemorySpecValue(memory) == normalizeStorageText(memory))
        return buildMemorySpec(m.captured(1).toInt(), memory);
    return memory;
}

// Adds fixed points for each fact found, from 0 for a blank text up to 188. The weights are tied
// to the limit of 55 in shouldRetrySmartOcr: model, brand and three lines give 35 + 10 + 5 = 50,
// which is still short of it.
int scoreSmartOcrText(const QString &text)
{
    const QStringList lines = normalizedOcrLines(text);
    if (lines.isEmpty())
        return 0;
    const ExtractedInfo info = smart_entry_recognition::factsOf(text);
    const auto points = [](const QString &fact, int value) { return fact.isEmpty() ? 0 : value; };
    return points(info.model, 35) + points(info.brand, 10) + points(info.storage, 20) + points(info.ram, 10) +
           points(info.color, 8) + points(info.battery, 5) + points(info.imei, 35) + points(info.barcode, 25) +
           points(info.serialNumber, 20) + points(info.partNumber, 15) + (lines.size() >= 3 ? 5 : 0);
}

// The first argument is the text already held and wins ties, unless the second has more lines.
// Pass the current best first, or equal readings will keep replacing it.
QString selectBetterSmartOcrText(const QString &a, const QString &b)
{
    const int scoreA = scoreSmartOcrText(a);
    const int scoreB = scoreSmartOcrText(b);
    if (scoreA < scoreB)
        return b;
    // One or two lines without any fact score 0, the same as a blank text; this prefers them to
    // nothing.
    if (!ecmaTrim(b).isEmpty() && ecmaTrim(a).isEmpty())
        return b;
    if (scoreA == scoreB && normalizedOcrLines(b).size() > normalizedOcrLines(a).size())
        return b;
    return a;
}

bool hasBatteryHealthCueText(const QString &text)
{
    static const QRegularExpression cue = ecmaRegex(
        uR"(电池健康|最大(?:容[量里]|客量)|峰值性能容量|Battery\s*Health|Maximum\s*Capacity)"_s, smart_entry_recognition::ci);
    return smart_entry_recognition::matches(cue, normalizeOcrText(text));
}

bool hasKnownPackageModelCode(const QString &text)
{
    return !ecmaTrim(text).isEmpty() && containsKnownPackageModelCode(text);
}

// Only the main IMEI and the barcode count; a second IMEI, a MEID or a serial number does not.
bool hasSmartOcrPrimaryCode(const QString &text)
{
    const ExtractedInfo info = smart_entry_recognition::factsOf(text);
    return !info.imei.isEmpty() || !info.barcode.isEmpty();
}

// True for an Android About screen whose model was read but whose IMEI was not, if another fact or
// a device-id label suggests that the screen was read well enough to try again.
bool androidAboutNeedsImeiRetry(const QStringList &lines, const ExtractedInfo &info)
{
    if (looksLikeAppleAboutText(lines) || !looksLikeAndroidAboutText(lines))
        return false;
    if (info.model.isEmpty() || !info.imei.isEmpty())
        return false;
    if (!info.storage.isEmpty() || !info.ram.isEmpty() || !info.serialNumber.isEmpty())
        return true;
    return hasAboutPageDeviceIdCue(lines.join(u'\n'));
}

// The order of the tests is the rule: each one settles the texts it matches, and the later ones
// rely on what has already been ruled out. True means that another pass is wanted.
bool shouldRetrySmartOcr(const QString &text)
{
    const QStringList lines = normalizedOcrLines(text);
    if (lines.isEmpty())
        return true;
    const ExtractedInfo info = smart_entry_recognition::factsOf(text);
    // On a battery screen only the battery figure matters, so a missing model or code does not
    // cause more passes.
    if (hasBatteryHealthCueText(text))
        return info.battery.isEmpty();
    const auto any = [](std::initializer_list<const QString *> facts) {
        return std::any_of(facts.begin(), facts.end(), [](const QString *fact) { return !fact->isEmpty(); });
    };
    const bool model = !info.model.isEmpty();
    // This comes before the IMEI test below, so an Android About screen with model and storage is
    // complete even without an IMEI.
    if (model && any({&info.storage, &info.serialNumber, &info.partNumber}))
        return false;
    // Storage has been dealt with just above, so what this adds is a model with RAM plus one of
    // the codes.
    if (model && any({&info.storage, &info.ram}) &&
        any({&info.imei, &info.serialNumber, &info.regulatoryModel, &info.cmiitId, &info.materialCode}))
        return false;
    // With model and storage or serial number already settled, this is reached by screens that
    // gave the model with RAM, or with a device-id label only.
    if (androidAboutNeedsImeiRetry(lines, info))
        return true;
    const bool android = looksLikeAndroidAboutText(lines);
    if (android && model && any({&info.ram, &info.serialNumber, &info.partNumber, &info.imei, &info.barcode}))
        return false;
    // A code without brand and model is enough for a bare barcode label. Another pass is due only
    // if the text also looks like a retail box, for instance through "12GB+256" or a known model
    // code.
    if (any({&info.imei, &info.barcode})) {
        if (!info.brand.isEmpty() && model)
            return false;
        static const QRegularExpression packageCue = ecmaRegex(
            uR"(型号|CMIIT|入网|物料|执行标准|Q/OPPO|Snapdragon|(?:[2-9]|1[0-9]|2[0-9]|3[0-2])\s*(?:GB|G)?\s*[|+/]\s*(?:64|128|256|512))"_s,
            smart_entry_recognition::ci);
        return hasKnownPackageModelCode(text) || smart_entry_recognition::matches(packageCue, text);
    }
    if (looksLikeAppleAboutText(lines) || android)
        return true;
    if (model && any({&info.storage, &info.ram, &info.serialNumber, &info.partNumber, &info.color}))
        return false;
    // Left here are texts without IMEI or barcode that are not About screens. Brand, storage,
    // serial number and three lines give 10 + 20 + 20 + 5 = 55 and pass; without the brand they
    // give 45 and are read again.
    return scoreSmartOcrText(text) < 55;
}

// Decides whether an ordinary, not deep, reading may go on to the costly passes. Unlike
// shouldRetrySmartOcr it answers false for a blank text, so a photo without text costs one
// reading.
bool shouldAutoDeepenSmartOcr(const QString &text)
{
    const QStringList lines = normalizedOcrLines(text);
    if (lines.isEmpty())
        return false;
    const ExtractedInfo info = smart_entry_recognition::factsOf(text);
    if (hasBatteryHealthCueText(text) && info.battery.isEmpty())
        return true;
    return androidAboutNeedsImeiRetry(lines, info);
}

QString normalizeRecognizedText(const LocalTextRecognitionResult &result)
{
    // The same words may come in three arrangements. All are kept, as a label and its value may be
    // neighbours in only one of them, and joinUniqueLines removes the overlap.
    QStringList parts{result.readingText(), result.text()};
    for (const LocalTextRecognitionLine &line : result.lines())
        parts.append(line.text());
    return compactSmartAboutText(joinUniqueLines(parts));
}

} // namespace smart_entry

// ---- the passes -----------------------------------------------------------------------------------------------

SmartImageReader::SmartImageReader(SmartTextRecognizer recognize, std::chrono::milliseconds primary,
                                   std::chrono::milliseconds retry, std::chrono::milliseconds focus)
    : m_recognize(std::move(recognize)), m_primary(primary), m_retry(retry), m_focus(focus)
{
}

// The order matters: callers take the first two, five or all seven entries. The list must stay
// static, because readDeskewed hands out pointers to its entries that are used after a suspension.
const QList<LocalTextRecognitionRect> &SmartImageReader::focusCrops()
{
    static const QList<LocalTextRecognitionRect> crops = {
        {0.0, 0.16, 1.0, 0.88},  {0.06, 0.22, 0.98, 0.96}, {0.0, 0.28, 1.0, 0.78}, {0.04, 0.42, 0.96, 0.94},
        {0.16, 0.46, 0.92, 0.86}, {0.0, 0.08, 0.94, 0.74},  {0.12, 0.18, 1.0, 0.86},
    };
    return crops;
}

// Pairs of opposite turns in degrees. Callers cut the list from the front, so the first two must
// remain the pair wanted for cropped readings and the first four the set for Android About
// screens.
const QList<double> &SmartImageReader::angles()
{
    static const QList<double> list = {-25, 25, -35, 35, -15, 15};
    return list;
}

QCoro::Task<LocalTextRecognitionResult> SmartImageReader::readOnce(QString path, LocalTextRecognitionOptions options,
                                                                    std::chrono::milliseconds limit) const
{
    // The recogniser learns the limit too and stops a reading that runs past it; here the photo gives up on it
    // at the limit in any case, and a late answer is dropped.
    options.timeLimit = limit;
    // Shared with the detached reading, which may outlive this coroutine after a timeout and still
    // needs a live promise to write its late answer to.
    auto promise = std::make_shared<QPromise<LocalTextRecognitionResult>>();
    QFuture<LocalTextRecognitionResult> future = promise->future();
    promise->start();
    QFutureWatcher<LocalTextRecognitionResult> watcher;
    // The wait is set up before the reading starts and before setFuture, so the finished signal
    // cannot be missed; the limit counts from here.
    QCoro::Task<std::optional<std::tuple<>>> finished =
        qCoro(static_cast<QFutureWatcherBase *>(&watcher), &QFutureWatcherBase::finished, limit);
    // Everything is passed as a parameter and nothing captured: parameters are copied into the
    // coroutine frame, whereas the lambda object itself is gone once this statement ends.
    startDetached(
        [](std::shared_ptr<QPromise<LocalTextRecognitionResult>> promise, SmartTextRecognizer recognize, QString path,
           LocalTextRecognitionOptions options) -> QCoro::Task<void> {
            try {
                QCoro::Task<LocalTextRecognitionResult> reading = recognize(path, options);
                promise->addResult(co_await std::move(reading));
            } catch (...) {
                // Stored in the promise so that future.result() below throws it in the waiting
                // coroutine instead of losing it in the detached one.
                promise->setException(std::current_exception());
            }
            promise->finish();
        }(promise, m_recognize, path, options),
        u"smart entry reading"_s);
    watcher.setFuture(future);
    const std::optional<std::tuple<>> done = co_await std::move(finished);
    // The wait can run out just as the answer arrives. If the future is finished by then, the
    // answer is used and no timeout is raised.
    if (!done && !future.isFinished())
        throw TimeoutException(u"识别超时"_s);
    try {
        co_return future.result();
    } catch (const PlatformException &error) {
        // The recogniser gave the reading up at the same limit.
        if (error.code() == u"TIMEOUT"_s)
            throw TimeoutException(u"识别超时"_s);
        // Other errors of the recogniser go on unchanged; only a timeout is brought to the one
        // type used for it here.
        throw;
    }
}

// The index serves the trace alone. With deep set, the first image is read at a larger size and
// each pass follows whenever shouldRetrySmartOcr asks for it.
QCoro::Task<QString> SmartImageReader::read(QString path, bool deep, int index) const
{
    using smart_entry_recognition::trace;
    const QString at = u"index="_s + QString::number(index);
    QElapsedTimer started;
    started.start();
    const LocalTextRecognitionOptions first = smart_entry_recognition::options(false, deep ? 2400 : 1800);
    // Not caught, unlike the later passes: with no first text there is nothing to fall back on, so
    // the error reaches the caller.
    const LocalTextRecognitionResult primary = co_await readOnce(path, first, m_primary);
    QString best = smart_entry::normalizeRecognizedText(primary);
    trace(u"ocrImagePrimary"_s, started, at + u" lines="_s + QString::number(primary.lines().size()));
    if (!smart_entry::shouldRetrySmartOcr(best))
        co_return best;
    // Without deep, the remaining passes run only for a missing battery figure or a missing IMEI
    // on an Android About screen.
    if (!deep && !smart_entry::shouldAutoDeepenSmartOcr(best))
        co_return best;

    started.restart();
    std::optional<LocalTextRecognitionResult> retry;
    try {
        const LocalTextRecognitionOptions fast = smart_entry_recognition::options(true, 2800);
        retry = co_await readOnce(path, fast, m_retry);
    } catch (...) {
        retry.reset();
    }
    if (retry) {
        // The retry is compared with the first text as a whole, not joined to it as in the crop
        // and angle passes.
        best = smart_entry::selectBetterSmartOcrText(best, smart_entry::normalizeRecognizedText(*retry));
        trace(u"ocrImageRetry"_s, started, at + u" lines="_s + QString::number(retry->lines().size()));
    } else {
        trace(u"ocrImageRetry"_s, started, at + u" failed"_s);
    }
    if (!smart_entry::shouldRetrySmartOcr(best))
        co_return best;
    best = co_await readFocusCrops(path, index, best);
    if (!smart_entry::shouldRetrySmartOcr(best))
        co_return best;
    co_return co_await readDeskewed(path, index, best);
}

QCoro::Task<QString> SmartImageReader::readFocusCrops(QString path, int index, QString text) const
{
    smart_entry_recognition::Best best(text);
    // Fixed by the text on entry. Five or seven readings run in turn, each with its own limit, so
    // the worst case is seven times m_focus.
    const int count = smart_entry_recognition::looksLikeAbout(text) ? 5 : 7;
    for (int k = 0; k < count; ++k) {
        QElapsedTimer started;
        started.start();
        const QString at = u"index="_s + QString::number(index) + u" crop="_s + QString::number(k);
        LocalTextRecognitionOptions cropped = smart_entry_recognition::options(false, 2800);
        cropped.cropRect = smart_entry_recognition::cropValue(focusCrops().at(k));
        std::optional<LocalTextRecognitionResult> result;
        try {
            result = co_await readOnce(path, cropped, m_focus);
        } catch (...) {
            // A failed crop, timeouts included, costs only its own turn; the loop goes on with the
            // next one.
            result.reset();
        }
        if (!result) {
            smart_entry_recognition::trace(u"ocrImageFocus"_s, started, at + u" failed"_s);
            continue;
        }
        const int score = best.merge(*result);
        smart_entry_recognition::trace(u"ocrImageFocus"_s, started,
                                       at + u" lines="_s + QString::number(result->lines().size()) + u" score="_s +
                                           QString::number(score));
        if (!smart_entry::shouldRetrySmartOcr(best.text))
            co_return best.text;
    }
    co_return best.text;
}

QCoro::Task<QString> SmartImageReader::readDeskewed(QString path, int index, QString text) const
{
    smart_entry_recognition::Best best(text);
    const bool android = smart_entry::looksLikeAndroidAboutText(smart_entry::normalizedOcrLines(text));
    // Android About screens skip the turns of 15 degrees either way.
    const QList<double> turns = android ? angles().mid(0, 4) : angles();
    const QString at = u"index="_s + QString::number(index);
    // One reading of the turned image, cropped when `crop` is given (the fractions refer to the turned image).
    const auto readTurned = [&](double angle, const LocalTextRecognitionRect *crop,
                                const QString &stage) -> QCoro::Task<bool> {
        QElapsedTimer started;
        started.start();
        const QString where = at + u" angle="_s + smart_entry_recognition::angleText(angle);
        LocalTextRecognitionOptions turned = smart_entry_recognition::options(false, 2800);
        turned.rotationDegrees = angle;
        if (crop)
            turned.cropRect = smart_entry_recognition::cropValue(*crop);
        std::optional<LocalTextRecognitionResult> result;
        try {
            result = co_await readOnce(path, turned, m_focus);
        } catch (...) {
            result.reset();
        }
        if (!result) {
            smart_entry_recognition::trace(stage, started, where + u" failed"_s);
            co_return false;
        }
        const int score = best.merge(*result);
        smart_entry_recognition::trace(stage, started,
                                       where + u" lines="_s + QString::number(result->lines().size()) + u" score="_s +
                                           QString::number(score));
        co_return !smart_entry::shouldRetrySmartOcr(best.text);
    };
    // Named variables, not literals in the call: readTurned takes the stage by reference and reads
    // it after a suspension, when a temporary would be gone.
    const QString deskewStage = u"ocrImageDeskew"_s;
    const QString deskewFocusStage = u"ocrImageDeskewFocus"_s;
    for (const double angle : turns) {
        QCoro::Task<bool> reading = readTurned(angle, nullptr, deskewStage);
        const bool enough = co_await std::move(reading);
        if (enough)
            co_return best.text;
    }
    // Judged on the text after the turns, which may have become an About screen meanwhile. With
    // two angles per crop this adds up to ten readings for an About screen and four otherwise.
    const int crops = smart_entry_recognition::looksLikeAbout(best.text) ? 5 : 2;
    for (int k = 0; k < crops; ++k) {
        for (const double angle : angles().mid(0, 2)) {
            QCoro::Task<bool> reading = readTurned(angle, &focusCrops().at(k), deskewFocusStage);
            const bool enough = co_await std::move(reading);
            if (enough)
                co_return best.text;
        }
    }
    co_return best.text;
}

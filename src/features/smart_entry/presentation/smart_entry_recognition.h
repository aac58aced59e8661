// Reading the text of one smart stock-in photo in passes (whole image, fast, focus crops, turned image, turned
// crops) until the text is good enough to fill the form, and the text functions that decide it: the score of a
// text, whether to read again, and the compaction of a recognised text to its fact lines.
#pragma once

#include "core/recognition/local_text_recognition.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace smart_entry {

struct ExtractedInfo;

// Splits at line breaks, trims, drops empty lines and later lines equal ignoring case; joined with "\n".
QString joinUniqueLines(const QStringList &parts);
bool isStandaloneRamValueLine(const QString &line);
QString compactAppleAboutText(const QString &text);
// The fact lines of an About screen (Apple or Android); any other text normalised whole.
QString compactSmartAboutText(const QString &text);

// Model or any code (IMEI, MEID, barcode, serial, part, regulatory model, CMIIT, material code) was read.
bool hasRecognizedProductIdentity(const ExtractedInfo &info);
// Any fact but the brand was read.
bool hasRecognizedWritablePayload(const ExtractedInfo &info);
// The storage text, turned into RAM+storage when a real RAM size was read beside a storage alone ("8G+256G").
QString recognizedMemorySpecValue(const ExtractedInfo &info);

int scoreSmartOcrText(const QString &text);
QString selectBetterSmartOcrText(const QString &a, const QString &b);
bool shouldRetrySmartOcr(const QString &text);
bool shouldAutoDeepenSmartOcr(const QString &text);
bool androidAboutNeedsImeiRetry(const QStringList &lines, const ExtractedInfo &info);
bool hasBatteryHealthCueText(const QString &text);
bool hasKnownPackageModelCode(const QString &text);
bool hasSmartOcrPrimaryCode(const QString &text);
// One recogniser result as text: reading order, full text and lines joined, then compacted.
QString normalizeRecognizedText(const LocalTextRecognitionResult &result);

} // namespace smart_entry

using SmartTextRecognizer =
    std::function<QCoro::Task<LocalTextRecognitionResult>(QString path, LocalTextRecognitionOptions options)>;

// The passes of one photo. Each reading has its own time limit: `primary` for the first, `retry` for the fast
// second one, `focus` for every crop, angle and crop-and-angle reading.
// A reader outlives its coroutines: it is a local of the coroutine that awaits read() to its end.
class SmartImageReader
{
public:
    explicit SmartImageReader(SmartTextRecognizer recognize,
                              std::chrono::milliseconds primary = std::chrono::milliseconds(15'000),
                              std::chrono::milliseconds retry = std::chrono::milliseconds(14'000),
                              std::chrono::milliseconds focus = std::chrono::milliseconds(12'000));

    // The best text of all passes. The first reading's failure is the photo's: it reaches the caller
    // (TimeoutException past its limit); later readings that fail are skipped. `deep` reads the first pass at
    // 2400 pixels and goes on even when the automatic-deepening test says no.
    QCoro::Task<QString> read(QString path, bool deep, int index) const;

    // The focus crops (fractions of the image that is read) and the angles, in the order they are tried.
    static const QList<LocalTextRecognitionRect> &focusCrops();
    static const QList<double> &angles();

private:
    QCoro::Task<LocalTextRecognitionResult> readOnce(QString path, LocalTextRecognitionOptions options,
                                                     std::chrono::milliseconds limit) const;
    QCoro::Task<QString> readFocusCrops(QString path, int index, QString text) const;
    QCoro::Task<QString> readDeskewed(QString path, int index, QString text) const;

    SmartTextRecognizer m_recognize;
    std::chrono::milliseconds m_primary;
    std::chrono::milliseconds m_retry;
    std::chrono::milliseconds m_focus;
};

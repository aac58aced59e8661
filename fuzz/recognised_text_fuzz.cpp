// Recognised text: what text recognition returns for a photo of a phone's about page, a box or a label, read by
// the smart entry and the IMEI picker (every line also given a place on the page).
#include "fuzz_support.h"

#include "core/recognition/local_text_recognition.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_support::textOf(data, size);
    smart_entry::normalizeOcrText(text);
    smart_entry::normalizedOcrLines(text);
    smart_entry::compactText(text);
    smart_entry::hasExplicitImeiCue(text);
    smart_entry::hasAboutPageDeviceIdCue(text);
    smart_entry::extractCondition(text);
    smart_entry::extractBattery(text);
    smart_entry::extractNetwork(text);
    smart_entry::extractVersion(text);
    smart_entry::matchVersionAlias(text);
    smart_entry::normalizeStorageText(text);
    smart_entry::extractTextBetweenLabels(text, {QStringLiteral("型号"), QStringLiteral("Model")},
                                          {QStringLiteral("版本"), QStringLiteral("Version")});

    QList<LocalTextRecognitionLine> lines;
    double y = 0;
    for (const QString &line : fuzz_support::linesOf(data, size)) {
        lines.append(LocalTextRecognitionLine(line, LocalTextRecognitionRect{0, y, 300, y + 20}));
        y += 24;
    }
    const LocalTextRecognitionResult result(text, lines);
    result.readingText();
    for (const auto kind : {LocalTextRecognitionValueKind::any, LocalTextRecognitionValueKind::imeiDigitsOnly,
                            LocalTextRecognitionValueKind::serialNumberOnly,
                            LocalTextRecognitionValueKind::imeiPreferredThenSerial})
        LocalTextRecognition::bestCandidate(result, kind, 100.0, 40.0);
    return 0;
}

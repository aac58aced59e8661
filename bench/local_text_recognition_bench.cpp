// Picking the IMEI out of a long recognised text (a box label or an About screen read whole: ~2,000 characters
// of noise, labels and look-alike letters) runs once per photo on the UI thread. The label reader is also run
// on 256 KB of labels without a value (IMEI lines, and "IMEI: " over and over) beside the same reader on 256 KB
// of plain text: each within 10x of its baseline. The reading order of a result's boxes: 256 KB of lines (65,536
// boxes) in one row, given right to left, beside as many lines one per row in reading order: within 10x.
#include "core/recognition/local_text_recognition.h"

#include <benchmark/benchmark.h>

namespace {

QString recognisedLabelText()
{
    QString text;
    int row = 0;
    while (text.size() < 1900) {
        text += QStringLiteral("型号名称 iPhone 15 Pro Max 容量 256GB 颜色 原色钛金属 MQ2Y3CH/A Wi-Fi 地址 A1:B2:C3:D4:E5:%1\n")
                    .arg(row++ % 90 + 10);
    }
    text += QStringLiteral("SN: DDH325X29T\nIMEI 2: 49 015420 323751 8\nIMEI 1: 35 693803 564380 9\n");
    return text;
}

void extractImeiFromLongText(benchmark::State &state)
{
    const QString text = recognisedLabelText();
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalTextRecognition::extractBestImei(text));
    state.counters["chars"] = double(text.size());
}

void pickImeiFromRecognitionResult(benchmark::State &state)
{
    const QString text = recognisedLabelText();
    QList<LocalTextRecognitionLine> lines;
    double top = 0;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        lines.append(LocalTextRecognitionLine(line, LocalTextRecognitionRect{0.05, top, 0.95, top + 0.02}));
        top += 0.025;
    }
    const LocalTextRecognitionResult result(text, lines);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LocalTextRecognition::bestCandidate(result, LocalTextRecognitionValueKind::imeiPreferredThenSerial, 0.5));
    }
}

QString labelsWithoutValue(const QString &piece)
{
    QString text;
    text.reserve(256 * 1024 + piece.size());
    while (text.size() < 256 * 1024)
        text += piece;
    return text;
}

void pickImeiAfterLabels(benchmark::State &state, const QString &piece)
{
    const LocalTextRecognitionResult result(labelsWithoutValue(piece), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalTextRecognition::bestCandidate(result, LocalTextRecognitionValueKind::imeiDigitsOnly));
    state.counters["chars"] = double(result.text().size());
}

// 65,536 lines of three characters and a line break: 256 KB of text.
LocalTextRecognitionResult pageOfBoxes(bool oneRow)
{
    const int count = 65'536;
    QList<LocalTextRecognitionLine> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString text = QString::number(i % 1000).rightJustified(3, QLatin1Char('0'));
        if (oneRow) {
            const double left = double(count - 1 - i) / count;
            lines.append(LocalTextRecognitionLine(text, LocalTextRecognitionRect{left, 0.5, left + 0.5 / count, 0.52}));
        } else {
            const double top = double(i) / count;
            lines.append(LocalTextRecognitionLine(text, LocalTextRecognitionRect{0.1, top, 0.9, top + 0.5 / count}));
        }
    }
    return LocalTextRecognitionResult(QString(), lines);
}

void readingOrder(benchmark::State &state, bool oneRow)
{
    const LocalTextRecognitionResult result = pageOfBoxes(oneRow);
    for (auto _ : state)
        benchmark::DoNotOptimize(result.readingText());
}

} // namespace

BENCHMARK_CAPTURE(readingOrder, one_row_right_to_left, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readingOrder, one_line_per_row_baseline, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pickImeiAfterLabels, imei_lines, QStringLiteral("IMEI x\n"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pickImeiAfterLabels, repeated_labels, QStringLiteral("IMEI: "))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pickImeiAfterLabels, plain_text_baseline, QStringLiteral("型号名称 iPhone 容量 颜色 钛金属\n"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(extractImeiFromLongText)->Unit(benchmark::kMicrosecond);
BENCHMARK(pickImeiFromRecognitionResult)->Unit(benchmark::kMicrosecond);

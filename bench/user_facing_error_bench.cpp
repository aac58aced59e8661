// A failure text whose prefixes are nested so that each removal makes the one around it whole ("Excep" +
// "Exception: " + "tion: ", 1,000, 2,000 and 4,000 levels: 11, 22 and 44 KB), turned into the user's sentence,
// beside one pass of the cleaning rules over the same three texts. Repeating the pass until nothing changed took
// a pass per level: 0.25 s, 1 s and 4.2 s.
#include "core/utils/message_cleaning.h"
#include "core/utils/user_facing_error.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <array>
#include <cstdint>

namespace {

std::array<QString, 3> nestedPrefixMessages()
{
    std::array<QString, 3> texts;
    const int levels[] = {1000, 2000, 4000};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = QStringLiteral("Excep").repeated(levels[i]) + QStringLiteral("Exception: ")
                   + QStringLiteral("tion: ").repeated(levels[i]) + QStringLiteral("库存不足");
    }
    return texts;
}

void BM_SanitizeNestedPrefixMessages(benchmark::State &state)
{
    const std::array<QString, 3> texts = nestedPrefixMessages();
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(sanitizeUserFacingMessage(text));
    }
    state.counters["kb"] = double(texts[0].size() + texts[1].size() + texts[2].size()) / 1000;
}
BENCHMARK(BM_SanitizeNestedPrefixMessages)->Unit(benchmark::kMillisecond);

void BM_SanitizeNestedPrefixMessagesBaseline(benchmark::State &state)
{
    const std::array<QString, 3> texts = nestedPrefixMessages();
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(messageCleaningPass(text));
    }
}
BENCHMARK(BM_SanitizeNestedPrefixMessagesBaseline)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A broken or hostile backend's failure body of 1 MB (2^20 characters), each of the three forms that once
// went quadratic past some hundred kilobytes (70 s, 153 s and more than 290 s), beside 1 MB of plain text.
QString megabyteOf(const QString &piece)
{
    constexpr qsizetype size = qsizetype(1) << 20;
    return piece.repeated(size / piece.size() + 1).left(size);
}

QString hostileMegabyte(std::int64_t form)
{
    switch (form) {
    case 0:
        return megabyteOf(QStringLiteral("HttpClientError ["));
    case 1:
        return megabyteOf(QStringLiteral("http://a?"));
    default:
        return QStringLiteral("http://") + megabyteOf(QStringLiteral("?")).sliced(7);
    }
}

void BM_SanitizeHostileMegabyte(benchmark::State &state)
{
    const QString text = hostileMegabyte(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sanitizeUserFacingMessage(text));
}
BENCHMARK(BM_SanitizeHostileMegabyte)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SanitizeHostileMegabyteBaseline(benchmark::State &state)
{
    const QString text = megabyteOf(QStringLiteral("库存不足，请联系店长补货 "));
    for (auto _ : state)
        benchmark::DoNotOptimize(sanitizeUserFacingMessage(text));
}
BENCHMARK(BM_SanitizeHostileMegabyteBaseline)->Unit(benchmark::kMillisecond);

} // namespace

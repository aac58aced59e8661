// A failure text whose prefixes are nested so that each removal makes the one around it whole ("Excep" +
// "Exception: " + "tion: ", 1,000, 2,000 and 4,000 levels: 11, 22 and 44 KB), turned into the user's sentence,
// beside one pass of the cleaning rules over the same three texts. Repeating the pass until nothing changed took
// a pass per level: 0.25 s, 1 s and 4.2 s.
#include "core/utils/message_cleaning.h"
#include "core/utils/user_facing_error.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <array>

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

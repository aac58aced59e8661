#include "core/localization/composed_sentence.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <deque>

namespace {
namespace composed_sentence {

// Enough for every failure line and toast a session has on screen at once, small enough to stay cheap.
constexpr std::size_t maxRemembered = 512;

struct Store {
    QMutex mutex;
    QHash<QString, ComposedSentence> byChinese;
    std::deque<QString> order; // oldest first; each sentence once
};

Store &store()
{
    static Store s;
    return s;
}

} // namespace composed_sentence
} // namespace

void rememberComposedSentence(const QString &chinese, ComposedSentence sentence)
{
    if (chinese.isEmpty())
        return;
    composed_sentence::Store &s = composed_sentence::store();
    const QMutexLocker lock(&s.mutex);
    const auto it = s.byChinese.find(chinese);
    if (it != s.byChinese.end()) {
        // The same text composed again: the latest composition describes it (a reason may have come from the
        // backend once and be the client's own sentence the next time).
        *it = std::move(sentence);
        std::erase(s.order, chinese);
        s.order.push_back(chinese);
        return;
    }
    s.byChinese.insert(chinese, std::move(sentence));
    s.order.push_back(chinese);
    while (s.order.size() > composed_sentence::maxRemembered) {
        s.byChinese.remove(s.order.front());
        s.order.pop_front();
    }
}

std::optional<ComposedSentence> composedSentence(const QString &chinese)
{
    composed_sentence::Store &s = composed_sentence::store();
    const QMutexLocker lock(&s.mutex);
    const auto it = s.byChinese.constFind(chinese);
    if (it == s.byChinese.constEnd())
        return std::nullopt;
    return *it;
}

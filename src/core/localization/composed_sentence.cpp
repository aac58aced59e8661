#include "core/localization/composed_sentence.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <deque>
#include <utility>

namespace {
namespace composed_sentence {

// The sentences nothing holds any more that are still kept: a text copied elsewhere (a toast, a status line that is
// no text element) keeps reading in the user's language for a while. Held sentences do not count.
constexpr std::size_t maxRemembered = 512;

struct Entry {
    ComposedSentence sentence;
    int holds = 0;
};

struct Store {
    QMutex mutex;
    QHash<QString, Entry> byChinese;
    std::deque<QString> order; // the sentences nothing holds, oldest first; each once
};

// Forgets the oldest sentences nothing holds beyond the bound. Called with the mutex locked.
void trim(Store &s)
{
    while (s.order.size() > maxRemembered) {
        s.byChinese.remove(s.order.front());
        s.order.pop_front();
    }
}

Store &store()
{
    static Store s;
    return s;
}

// Holds `chinese` and the composed sentences among its translated parts (a sentence renders them by looking them
// up again). Called with the mutex locked; the depth only guards against a sentence made of itself.
void hold(Store &s, const QString &chinese, QList<QString> &held, int depth)
{
    const auto it = s.byChinese.find(chinese);
    if (it == s.byChinese.end() || depth > 8)
        return;
    if (it->holds++ == 0)
        std::erase(s.order, chinese);
    held.append(chinese);
    const QList<ComposedSentence::Part> parts = it->sentence.parts; // the hash may change below
    for (const ComposedSentence::Part &part : parts) {
        if (part.clientWords && !part.text.isEmpty())
            hold(s, part.text, held, depth + 1);
    }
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
        it->sentence = std::move(sentence);
        if (it->holds == 0) {
            std::erase(s.order, chinese);
            s.order.push_back(chinese);
        }
        return;
    }
    s.byChinese.insert(chinese, {std::move(sentence), 0});
    s.order.push_back(chinese);
    composed_sentence::trim(s);
}

std::optional<ComposedSentence> composedSentence(const QString &chinese)
{
    composed_sentence::Store &s = composed_sentence::store();
    const QMutexLocker lock(&s.mutex);
    const auto it = s.byChinese.constFind(chinese);
    if (it == s.byChinese.constEnd())
        return std::nullopt;
    return it->sentence;
}

QString composeSentence(const QString &key, const QString &chinese, QList<ComposedSentence::Part> parts)
{
    // Filled in the parts' order, as the translator fills the row's other languages.
    QString sentence = chinese;
    for (const ComposedSentence::Part &part : std::as_const(parts))
        sentence.replace(QLatin1Char('{') + part.name + QLatin1Char('}'), part.text);
    rememberComposedSentence(sentence, {.key = key, .parts = std::move(parts)});
    return sentence;
}

QString countSentence(const QString &key, const QString &chinese, qint64 count)
{
    return composeSentence(key, chinese, {{.name = QStringLiteral("count"), .text = QString::number(count)}});
}

namespace {
namespace composed_sentence {

// `items` joined from the last by the row `key` ("{first}<sign>{rest}").
QString joinedSentence(const QString &key, const QString &chinese, const QStringList &items, bool clientWords)
{
    if (items.isEmpty())
        return {};
    QString rest = items.last();
    bool restIsClients = clientWords;
    for (qsizetype i = items.size() - 2; i >= 0; --i) {
        rest = composeSentence(key, chinese,
                               {{.name = QStringLiteral("first"), .text = items[i], .clientWords = clientWords},
                                {.name = QStringLiteral("rest"), .text = rest, .clientWords = restIsClients}});
        restIsClients = true; // from here on the rest is a list composed here
    }
    return rest;
}

} // namespace composed_sentence
} // namespace

QString listSentence(const QStringList &items, bool clientWords)
{
    return composed_sentence::joinedSentence(QStringLiteral("sentence.list"), QStringLiteral("{first}、{rest}"), items,
                                             clientWords);
}

QString clausesSentence(const QStringList &clauses, bool clientWords)
{
    return composed_sentence::joinedSentence(QStringLiteral("sentence.clausesList"), QStringLiteral("{first}；{rest}"),
                                             clauses, clientWords);
}

ComposedSentenceHold::ComposedSentenceHold(const QString &chinese)
{
    if (chinese.isEmpty())
        return;
    composed_sentence::Store &s = composed_sentence::store();
    const QMutexLocker lock(&s.mutex);
    composed_sentence::hold(s, chinese, m_held, 0);
}

ComposedSentenceHold::ComposedSentenceHold(const ComposedSentenceHold &other)
{
    if (!other.holds())
        return;
    composed_sentence::Store &s = composed_sentence::store();
    const QMutexLocker lock(&s.mutex);
    // A held sentence is never forgotten, so each of them is held once more.
    for (const QString &text : other.m_held) {
        const auto it = s.byChinese.find(text);
        if (it == s.byChinese.end())
            continue;
        ++it->holds;
        m_held.append(text);
    }
}

ComposedSentenceHold::ComposedSentenceHold(ComposedSentenceHold &&other) noexcept
    : m_held(std::exchange(other.m_held, {}))
{
}

ComposedSentenceHold &ComposedSentenceHold::operator=(ComposedSentenceHold other) noexcept
{
    m_held.swap(other.m_held);
    return *this;
}

ComposedSentenceHold::~ComposedSentenceHold()
{
    if (!holds())
        return;
    composed_sentence::Store &s = composed_sentence::store();
    const QMutexLocker lock(&s.mutex);
    for (const QString &text : std::as_const(m_held)) {
        const auto it = s.byChinese.find(text);
        if (it == s.byChinese.end() || --it->holds > 0)
            continue;
        // Released: it now ages like any other sentence, as the most recent one.
        s.order.push_back(text);
    }
    composed_sentence::trim(s);
}

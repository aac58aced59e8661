#include "core/utils/message_cleaning.h"

#include "core/utils/ecma_regex.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {
namespace message_cleaning {

constexpr std::u16string_view apiWord = u"ApiException";
constexpr std::u16string_view httpWord = u"HttpClientError";
constexpr std::u16string_view uploadWord = u"AppImageUploadException";
constexpr std::u16string_view exceptionWord = u"Exception";

bool isColon(char16_t c)
{
    return c == u':' || c == u'\uff1a';
}

bool startsWithAt(const QString &text, qsizetype at, std::u16string_view word)
{
    return QStringView(text).sliced(at).startsWith(QStringView(word.data(), qsizetype(word.size())));
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The moment of a removal in the repeated passes: pass * 8 + the removal's step, the steps in the order a pass
// takes the prefixes. 0 stands for two characters that were side by side from the start.
enum Step { apiStep = 1, httpStep = 2, uploadStep = 3, exceptionStep = 4 };

// When the passes take a prefix of `step` whose characters came together at `latestJoin` at the latest: in the
// same pass when its step comes later in the pass, else in the next one (one removal of a pass never sees the
// joins of the others of its own step).
int momentOf(int step, int latestJoin)
{
    const int pass = std::max(1, latestJoin / 8);
    return (latestJoin % 8 < step ? pass : pass + 1) * 8 + step;
}

// The passes repeated, in one walk over the text: a prefix is removed as soon as its colon arrives, so that one
// joined by a removal goes at once instead of a pass later, blanks are folded and repeated colons merged as they
// come. Where the passes could do things in an order that changes the result, the walk follows their order
// through the moments of its removals:
// - which of two prefixes that end at one colon goes ("ApiException:" or its "Exception:"), when the colon only
//   followed after an earlier removal: the one the passes reach first;
// - colons after a removed prefix that the passes merged into its colon before they removed it, one run of
//   colons a pass, which then go with it.
class PrefixStripper
{
public:
    QString run(const QString &text);

private:
    struct Cell {
        char16_t c = 0;
        int join = 0;        // when this character came to stand right after the one before it
        int digitStart = -1; // a digit: where its run of digits starts
        int digitJoin = 0;   // a digit: the latest join from the character before its run up to it
        int bracket = -1;    // "[" and after it until "]": where the leftmost "HttpClientError [" still open here
                             // starts; "]": that of the bracket it closes
    };

    bool endsWith(std::u16string_view word, std::size_t end) const;
    int latestJoinInside(std::size_t from, std::size_t to) const;
    void push(char16_t c);
    bool removePrefixAtColon();
    bool mergeIntoRemovedColon(char16_t c);

    std::vector<Cell> m_out;
    int m_pendingJoin = 0; // the join of the next character kept
    bool m_skippingBlanks = false;
    // The colon of the prefix removed last, while only blanks and merged colons followed it.
    bool m_afterRemovedColon = false;
    int m_removedColonPass = 0;
    int m_mergedRuns = 0;
    bool m_colonJustMerged = false;
};

bool PrefixStripper::endsWith(std::u16string_view word, std::size_t end) const
{
    if (end < word.size())
        return false;
    const std::size_t from = end - word.size();
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (m_out[from + i].c != word[i])
            return false;
    }
    return true;
}

// The latest join between the characters from `from` to `to` (excluded): the joins of from + 1 .. to - 1.
int PrefixStripper::latestJoinInside(std::size_t from, std::size_t to) const
{
    int latest = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        latest = std::max(latest, m_out[i].join);
    return latest;
}

void PrefixStripper::push(char16_t c)
{
    const std::size_t n = m_out.size();
    Cell cell;
    cell.c = c;
    cell.join = m_pendingJoin;
    m_pendingJoin = 0;
    if (isDigit(c)) {
        const bool continues = n > 0 && isDigit(m_out[n - 1].c);
        cell.digitStart = continues ? m_out[n - 1].digitStart : int(n);
        cell.digitJoin = continues ? std::max(m_out[n - 1].digitJoin, cell.join) : cell.join;
    }
    const int open = n > 0 && m_out[n - 1].c != u']' ? m_out[n - 1].bracket : -1;
    cell.bracket = open;
    if (c == u'[' && open < 0) {
        const std::size_t end = n > 0 && m_out[n - 1].c == u' ' ? n - 1 : n;
        if (endsWith(httpWord, end))
            cell.bracket = int(end - httpWord.size());
    }
    m_out.push_back(cell);
}

// An ASCII colon arrives: the prefix it ends, if any, is removed with the blanks after it.
bool PrefixStripper::removePrefixAtColon()
{
    const std::size_t n = m_out.size();
    const int colonJoin = m_pendingJoin;
    std::size_t start = n;
    int moment = 0;
    const auto offer = [&](std::size_t from, int latestJoin, int step) {
        const int at = momentOf(step, std::max(latestJoin, colonJoin));
        if (start == n || at < moment) {
            start = from;
            moment = at;
        }
    };
    for (const auto &[word, step] : {std::pair{apiWord, apiStep}, std::pair{httpWord, httpStep},
                                     std::pair{uploadWord, uploadStep}, std::pair{exceptionWord, exceptionStep}}) {
        if (endsWith(word, n))
            offer(n - word.size(), latestJoinInside(n - word.size(), n), step);
    }
    // "ApiException (400):": every join inside counts, the digits' too.
    if (n >= 3 && m_out[n - 1].c == u')' && isDigit(m_out[n - 2].c)) {
        const auto digits = std::size_t(m_out[n - 2].digitStart);
        if (digits >= 1 && m_out[digits - 1].c == u'(') {
            std::size_t end = digits - 1;
            if (end > 0 && m_out[end - 1].c == u' ')
                --end;
            if (endsWith(apiWord, end)) {
                const std::size_t from = end - apiWord.size();
                offer(from, std::max({latestJoinInside(from, digits), m_out[n - 2].digitJoin, m_out[n - 1].join}),
                      apiStep);
            }
        }
    }
    // "HttpClientError [...]:": what stands in the brackets does not matter, nor when it came together.
    if (n >= 1 && m_out[n - 1].c == u']' && m_out[n - 1].bracket >= 0) {
        const auto from = std::size_t(m_out[n - 1].bracket);
        std::size_t bracket = from + httpWord.size();
        if (m_out[bracket].c == u' ')
            ++bracket;
        offer(from, latestJoinInside(from, bracket + 1), httpStep);
    }
    if (start == n)
        return false;
    // What stood before the prefix and what comes after it meet once both the prefix and whatever stood between
    // them earlier are gone.
    m_pendingJoin = std::max(start < n ? m_out[start].join : 0, moment);
    m_out.resize(start);
    m_skippingBlanks = true;
    m_afterRemovedColon = true;
    m_removedColonPass = moment / 8;
    m_mergedRuns = 0;
    m_colonJustMerged = false;
    return true;
}

// A colon right after the colon of a removed prefix (blanks and merged colons between) was merged into it by a
// pass before that prefix went, when one came: the first run of colons in the first pass, the next run in the
// next, a run being colons with no blank between them.
bool PrefixStripper::mergeIntoRemovedColon(char16_t c)
{
    if (!m_afterRemovedColon || !isColon(c))
        return false;
    const int run = m_mergedRuns == 0 ? 1 : (m_colonJustMerged ? m_mergedRuns : m_mergedRuns + 1);
    if (run >= m_removedColonPass)
        return false;
    m_mergedRuns = run;
    m_colonJustMerged = true;
    return true;
}

QString PrefixStripper::run(const QString &text)
{
    m_out.clear();
    m_out.reserve(std::size_t(text.size()));
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (isEcmaWhiteSpace(character)) {
            m_colonJustMerged = false;
            if (m_skippingBlanks || (!m_out.empty() && m_out.back().c == u' '))
                continue;
            push(u' ');
            continue;
        }
        if (mergeIntoRemovedColon(c))
            continue;
        m_skippingBlanks = false;
        m_afterRemovedColon = false;
        if (c == u':' && removePrefixAtColon())
            continue;
        if (isColon(c)) {
            // A colon after a colon, blanks between: the first one stays.
            const std::size_t end = !m_out.empty() && m_out.back().c == u' ' ? m_out.size() - 1 : m_out.size();
            if (end > 0 && isColon(m_out[end - 1].c)) {
                m_out.resize(end);
                continue;
            }
        }
        push(c);
    }
    QString out;
    out.reserve(qsizetype(m_out.size()));
    for (const Cell &cell : m_out)
        out.append(QChar(cell.c));
    return ecmaTrim(out);
}

// ---- one pass, as scans -------------------------------------------------------------------------------
// Each rule of a pass looks at a bounded stretch of the text after the place it tries, except the kind in
// brackets of "HttpClientError [...]:", whose search for its "]" is shared by every place tried (the next "]"
// only moves forward), so that a pass is linear in its text.

qsizetype blanksEnd(const QString &text, qsizetype at)
{
    while (at < text.size() && isEcmaWhiteSpace(text.at(at)))
        ++at;
    return at;
}

// After "<word>" at `at`: the end of "<word>:" and the blanks after it, or -1.
qsizetype colonAndBlanksEnd(const QString &text, qsizetype at)
{
    if (at < text.size() && text.at(at) == QLatin1Char(':'))
        return blanksEnd(text, at + 1);
    return -1;
}

// "ApiException:" or "ApiException (400):", `at` just after the word.
qsizetype apiPrefixEnd(const QString &text, qsizetype at)
{
    qsizetype i = blanksEnd(text, at);
    if (i < text.size() && text.at(i) == QLatin1Char('(')) {
        const qsizetype digits = ++i;
        while (i < text.size() && isDigit(text.at(i).unicode()))
            ++i;
        if (i > digits && i < text.size() && text.at(i) == QLatin1Char(')')) {
            const qsizetype end = colonAndBlanksEnd(text, i + 1);
            if (end >= 0)
                return end;
        }
    }
    return colonAndBlanksEnd(text, at);
}

qsizetype plainPrefixEnd(const QString &text, qsizetype at)
{
    return colonAndBlanksEnd(text, at);
}

// "HttpClientError:" or "HttpClientError [kind]:"; the kind is anything up to the first "]".
struct HttpPrefixEnd {
    qsizetype nextClose = -1; // the first "]" at or after `searchedFrom`, text.size() for none
    qsizetype searchedFrom = -1;

    qsizetype operator()(const QString &text, qsizetype at)
    {
        const qsizetype open = blanksEnd(text, at);
        if (open < text.size() && text.at(open) == QLatin1Char('[')) {
            const qsizetype from = open + 1;
            if (searchedFrom < 0 || from < searchedFrom || (nextClose < from && nextClose < text.size())) {
                const qsizetype found = text.indexOf(QLatin1Char(']'), from);
                nextClose = found < 0 ? text.size() : found;
                searchedFrom = from;
            }
            if (nextClose < text.size()) {
                const qsizetype end = colonAndBlanksEnd(text, nextClose + 1);
                if (end >= 0)
                    return end;
            }
        }
        return colonAndBlanksEnd(text, at);
    }
};

// Every "<word>..." that `endOf` reads as a prefix, left to right, each match taken from the text as it was.
template<typename EndOf>
void removeEveryPrefix(QString &text, std::u16string_view word, EndOf endOf)
{
    const QString needle = QString::fromUtf16(word.data(), qsizetype(word.size()));
    qsizetype at = text.indexOf(needle);
    if (at < 0)
        return;
    QString out;
    out.reserve(text.size());
    qsizetype kept = 0;
    while (at >= 0) {
        const qsizetype end = endOf(text, at + needle.size());
        if (end < 0) {
            at = text.indexOf(needle, at + 1);
            continue;
        }
        out.append(QStringView(text).sliced(kept, at - kept));
        kept = end;
        at = text.indexOf(needle, end);
    }
    out.append(QStringView(text).sliced(kept));
    text = std::move(out);
}

// Every run of white space one blank.
QString foldedBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEcmaWhiteSpace(text.at(i))) {
            out.append(text.at(i));
            continue;
        }
        out.append(QLatin1Char(' '));
        i = blanksEnd(text, i) - 1;
    }
    return out;
}

// A colon, blanks, then a run of colons: the first colon alone, the blanks after the run kept.
QString mergedColons(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out.append(c);
        if (!isColon(c.unicode()))
            continue;
        qsizetype j = blanksEnd(text, i + 1);
        if (j >= text.size() || !isColon(text.at(j).unicode()))
            continue;
        while (j < text.size() && isColon(text.at(j).unicode()))
            ++j;
        i = j - 1;
    }
    return out;
}

} // namespace message_cleaning
} // namespace

QString messageCleaningPass(const QString &text)
{
    using namespace message_cleaning;
    QString next = text;
    removeEveryPrefix(next, apiWord, apiPrefixEnd);
    removeEveryPrefix(next, httpWord, HttpPrefixEnd{});
    removeEveryPrefix(next, uploadWord, plainPrefixEnd);
    removeEveryPrefix(next, exceptionWord, plainPrefixEnd);
    return ecmaTrim(mergedColons(foldedBlanks(next)));
}

// Repeating the pass until it changes nothing takes one pass per level of prefixes joined by removals: a text
// built as "Excep" + "Exception: " + "tion: " nested a thousand times (11 KB) took a thousand passes over the
// whole text. One pass is taken as it stands (a text it leaves unchanged is clean); what it changed goes through
// the walk, which gives what the further passes would, in one go. The tests compare the two on generated nested
// texts.
QString cleanedMessageText(const QString &text)
{
    const QString once = messageCleaningPass(text);
    if (once == text)
        return once;
    message_cleaning::PrefixStripper stripper;
    return stripper.run(once);
}

QString withoutLeadingFailurePrefixes(const QString &text, std::initializer_list<std::u16string_view> kinds)
{
    using namespace message_cleaning;
    message_cleaning::HttpPrefixEnd bracketed;
    qsizetype at = blanksEnd(text, 0);
    for (;;) {
        qsizetype end = -1;
        if (startsWithAt(text, at, apiWord))
            end = apiPrefixEnd(text, at + qsizetype(apiWord.size()));
        if (end < 0 && startsWithAt(text, at, exceptionWord))
            end = plainPrefixEnd(text, at + qsizetype(exceptionWord.size()));
        for (const std::u16string_view kind : kinds) {
            if (end < 0 && startsWithAt(text, at, kind))
                end = bracketed(text, at + qsizetype(kind.size()));
        }
        if (end < 0)
            return ecmaTrim(text.sliced(at));
        at = blanksEnd(text, end);
    }
}

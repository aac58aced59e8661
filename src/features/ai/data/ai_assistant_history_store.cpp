/*
 * Keeps the assistant's chat in the application's storage as one JSON record per account, with
 * long digit runs masked. Both load() and save() derive the record's key from the signed-in user;
 * an empty key means there is no place to store, and they then do nothing. load() reads the
 * current record or, failing that, the older v1 one, and schedules a clear() for a record it
 * cannot use or a save() for one that needs rewriting. save() writes only the v2 form and then
 * removes the v1 record.
 */
#include "features/ai/data/ai_assistant_history_store.h"

#include "core/storage/app_storage.h"
#include "core/storage/identity_rules.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QTimer>

#include <boost/json.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>

namespace {
namespace ai_assistant_history_store {

// Thirty days, 2,592,000,000 ms. That exceeds a 32-bit int, so the product has to start from a
// 64-bit literal.
constexpr qint64 retentionMs = 30LL * 24 * 60 * 60 * 1000;

// Drops every character but ASCII letters, digits, underscore and hyphen. A colon inside an id can
// therefore not be taken for one of the separators keyFor() puts into the key.
QString storagePart(const QString &text)
{
    QString out;
    for (const QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            out.append(c);
    }
    return out;
}

// Collects the candidates in order of preference, the staff record, then the user record, then the
// separately stored value, and returns the first that is not blank. The bare "id" is accepted from
// the staff record only.
QString staffId()
{
    QStringList candidates;
    if (const auto staff = AppStorage::staffInfo())
        for (const char *key : {"staff_id", "staffId", "id"})
            candidates.append(valueText(member(*staff, key)));
    if (const auto user = AppStorage::userInfo())
        for (const char *key : {"staff_id", "staffId"})
            candidates.append(valueText(member(*user, key)));
    candidates.append(AppStorage::getString(QStringLiteral("staff_id")).value_or(QString()));
    for (const QString &candidate : candidates)
        if (!candidate.trimmed().isEmpty())
            return candidate.trimmed();
    return {};
}

// User 42 as the owner gets the prefix followed by "42:owner:owner", and staff member 7 of the
// same user "42:staff:7". A staff session without a usable staff id gets an empty key and so never
// falls back to the owner's record.
QString keyFor(const QString &prefix)
{
    const QString user = storagePart(AppStorage::userId());
    if (user.isEmpty())
        return {};
    if (!AppStorage::isStaff())
        return prefix + user + QStringLiteral(":owner:owner");
    const QString staff = storagePart(staffId());
    if (staff.isEmpty())
        return {};
    return prefix + user + QStringLiteral(":staff:") + staff;
}

QString v2Key() { return keyFor(QStringLiteral("ai_assistant_chat_history:v2:")); }
QString v1Key() { return keyFor(QStringLiteral("ai_assistant_chat_history:v1:")); }

// Returns milliseconds, or nothing for a missing, unreadable, zero or negative value. Numbers and
// numeric text are both accepted.
std::optional<qint64> readTimestamp(const json::value *value)
{
    if (!value)
        return std::nullopt;
    std::optional<qint64> n;
    if (value->is_int64())
        n = value->get_int64();
    else if (value->is_uint64())
        n = qint64(std::min<std::uint64_t>(value->get_uint64(), std::uint64_t(LLONG_MAX)));
    else if (value->is_double() && std::isfinite(value->get_double()))
        n = int64OfNumber(value->get_double());
    else {
        bool ok = false;
        const qint64 parsed = valueText(*value).trimmed().toLongLong(&ok);
        if (ok)
            n = parsed;
    }
    if (!n || *n <= 0)
        return std::nullopt;
    // Values up to 100,000,000,000 are taken as seconds and larger ones as milliseconds:
    // 1,700,000,000 becomes 1,700,000,000,000, while 1,700,000,000,000 is returned unchanged.
    return *n <= 100'000'000'000LL ? *n * 1000 : *n;
}

} // namespace ai_assistant_history_store
} // namespace

// Returns whether anything was masked, which load() uses to decide on a rewrite. A run of 14 to 20
// digits becomes six asterisks and its last four digits, so 1234567890123456 gives ******3456. An
// 11-digit run starting with 13 to 19 keeps three digits in front and four behind, so 13900001234
// gives 139****1234.
bool maskAiAssistantLocalTextInPlace(QString &text)
{
    // One pass over the maximal runs of ASCII digits: masking a long run leaves asterisks before its last four
    // digits, so it never makes a new mobile number, and the two rules can be applied run by run. A masked run
    // is never longer than the run itself, so the text is compacted front to back inside its own buffer: the
    // writing stays behind the reading. The buffer is taken (and detached when shared) only at the first run
    // that is masked; a text without one is left untouched.
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    QChar *buffer = nullptr;
    qsizetype written = 0; // the finished front part, once `buffer` is set
    qsizetype copied = 0;  // the text before this point is in the front part
    const auto isDigit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    const auto move = [&](qsizetype from, qsizetype length) {
        // Source and target may overlap, which rules out memcpy. Until a masked run has shortened
        // the text both positions are equal and nothing needs moving.
        if (from != written)
            std::memmove(buffer + written, buffer + from, std::size_t(length) * sizeof(QChar));
        written += length;
    };
    for (qsizetype i = 0; i < size;) {
        if (!isDigit(data[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && isDigit(data[end]))
            ++end;
        const qsizetype length = end - i;
        const bool longRun = length >= 14 && length <= 20;
        // The length is compared first, so reading the second digit cannot go past the end of the
        // text.
        const bool mobile = length == 11 && data[i] == u'1' && data[i + 1].unicode() >= '3' && data[i + 1].unicode() <= '9';
        if (longRun || mobile) {
            if (!buffer) {
                // data() may give the text a new buffer when it was shared, so the reading pointer
                // has to follow it. Everything before this run is already in place, hence both
                // positions start at i.
                buffer = text.data();
                data = buffer;
                written = copied = i;
            }
            move(copied, i - copied);
            if (longRun) {
                std::fill_n(buffer + written, 6, QChar(u'*'));
                written += 6;
            } else {
                move(i, 3);
                std::fill_n(buffer + written, 4, QChar(u'*'));
                written += 4;
            }
            // The asterisks written so far end at or before this point, so the last four digits
            // are still intact when they are moved.
            move(end - 4, 4);
            copied = end;
        }
        i = end;
    }
    if (!buffer)
        return false;
    // Brings up the text after the last masked run; without it the truncation would cut off the
    // tail.
    move(copied, size - copied);
    text.truncate(written);
    return true;
}

QString maskAiAssistantLocalText(const QString &text)
{
    QString masked = text;
    maskAiAssistantLocalTextInPlace(masked);
    return masked;
}

QString AiAssistantHistoryStore::storageKey()
{
    return ai_assistant_history_store::v2Key();
}

QList<AiAssistantMessage> AiAssistantHistoryStore::load()
{
    using namespace ai_assistant_history_store;
    const QDateTime now = QDateTime::currentDateTime();
    const QString key = v2Key();
    if (key.isEmpty())
        return {};
    QString text = AppStorage::getString(key).value_or(QString());
    bool legacy = false;
    if (text.trimmed().isEmpty()) {
        text = AppStorage::getString(v1Key()).value_or(QString());
        legacy = !text.trimmed().isEmpty();
    }
    if (text.trimmed().isEmpty())
        return {};
    // Deferred to the event loop, so the caller has its empty list before the storage is touched.
    const auto dropRecord = [] {
        QTimer::singleShot(0, qApp, [] { startDetached(clear(), QStringLiteral("ai history clear")); });
    };
    const std::optional<json::value> parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) {
        dropRecord();
        return {};
    }
    const json::object &record = parsed->get_object();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // A record without a readable time is not treated as expired here; it goes on to the checks of
    // its messages.
    if (const auto updated = readTimestamp(member(record, "updated_at")); updated && nowMs - *updated > retentionMs) {
        dropRecord();
        return {};
    }
    const json::array *list = memberArray(record, "messages");
    if (!list) {
        dropRecord();
        return {};
    }
    QList<AiAssistantMessage> messages;
    messages.reserve(qsizetype(list->size()));
    bool masked = false;
    for (const json::value &element : *list) {
        auto message = AiAssistantMessage::fromJson(element, now, retentionMs, nowMs);
        if (!message)
            continue;
        // One message without a valid time discards the whole record, whereas an element that
        // fromJson() refuses is merely skipped.
        if (!message->createdAt.isValid()) {
            dropRecord();
            return {};
        }
        // The text was just read, so it is masked in its own buffer.
        if (maskAiAssistantLocalTextInPlace(message->text))
            masked = true;
        messages.append(std::move(*message));
    }
    // Keeps the end of the list, where the messages added last stand.
    if (messages.size() > maxMessages)
        messages = messages.mid(messages.size() - maxMessages);
    const json::value *version = member(record, "version");
    const bool current = version && version->is_number() && version->to_number<double>() == 2;
    // Rewriting moves a v1 record to the new key, brings the version to 2 and replaces stored text
    // that was still unmasked.
    if (legacy || !current || masked) {
        // After the list has been handed back: the rewrite is no part of opening the chat.
        QTimer::singleShot(0, qApp, [messages] { startDetached(save(messages), QStringLiteral("ai history rewrite")); });
    }
    return messages;
}

// Takes the list by value because the coroutine can outlive the caller's copy. Messages pass
// through toJson() and fromJson() again, so those the reader would refuse are left out.
QCoro::Task<void> AiAssistantHistoryStore::save(QList<AiAssistantMessage> messages)
{
    using namespace ai_assistant_history_store;
    const QString key = v2Key();
    if (key.isEmpty())
        co_return;
    const QString legacyKey = v1Key();
    const QDateTime now = QDateTime::currentDateTime();
    json::array list;
    QList<json::object> kept;
    for (const AiAssistantMessage &message : messages) {
        auto again = AiAssistantMessage::fromJson(message.toJson(), now);
        if (!again)
            continue;
        again->text = maskAiAssistantLocalText(again->text);
        kept.append(again->toJson());
    }
    if (kept.size() > maxMessages)
        kept = kept.mid(kept.size() - maxMessages);
    // An empty history is stored as no record at all, which also removes a v1 record that load()
    // would otherwise pick up.
    if (kept.isEmpty()) {
        co_await clear();
        co_return;
    }
    for (json::object &object : kept)
        list.push_back(std::move(object));
    json::object record;
    record["version"] = 2;
    record["updated_at"] = now.toMSecsSinceEpoch();
    record["messages"] = std::move(list);
    const QString text = toJsonText(record);
    co_await AppStorage::setString(key, text);
    // The old record goes only after the new one is written; if the write throws, this line is not
    // reached and the v1 record remains.
    co_await AppStorage::remove(legacyKey);
}

QCoro::Task<void> AiAssistantHistoryStore::clear()
{
    using namespace ai_assistant_history_store;
    // Both keys are worked out before the first wait, so they belong to the same account even if
    // the session changes meanwhile.
    const QString key = v2Key();
    const QString legacyKey = v1Key();
    if (!key.isEmpty())
        co_await AppStorage::remove(key);
    if (!legacyKey.isEmpty())
        co_await AppStorage::remove(legacyKey);
}

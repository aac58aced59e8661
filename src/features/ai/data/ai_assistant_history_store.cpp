#include "features/ai/data/ai_assistant_history_store.h"

#include "core/storage/app_storage.h"
#include "core/storage/identity_rules.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"

#include <QDateTime>
#include <QRegularExpression>

#include <boost/json.hpp>

#include <climits>
#include <cmath>

namespace {
namespace ai_assistant_history_store {

constexpr qint64 retentionMs = 30LL * 24 * 60 * 60 * 1000;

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
        n = qint64(std::trunc(value->get_double()));
    else {
        bool ok = false;
        const qint64 parsed = valueText(*value).trimmed().toLongLong(&ok);
        if (ok)
            n = parsed;
    }
    if (!n || *n <= 0)
        return std::nullopt;
    return *n <= 100'000'000'000LL ? *n * 1000 : *n;
}

} // namespace ai_assistant_history_store
} // namespace

QString maskAiAssistantLocalText(const QString &text)
{
    static const QRegularExpression longRun(QStringLiteral("(?<![0-9])[0-9]{14,20}(?![0-9])"));
    static const QRegularExpression mobile(QStringLiteral("(?<![0-9])1[3-9][0-9]{9}(?![0-9])"));
    if (text.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = longRun.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out.append(QStringView(text).mid(last, match.capturedStart() - last));
        out.append(QStringLiteral("******") + match.captured().right(4));
        last = match.capturedEnd();
    }
    out.append(QStringView(text).mid(last));
    QString second;
    second.reserve(out.size());
    last = 0;
    for (auto it = mobile.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        second.append(QStringView(out).mid(last, match.capturedStart() - last));
        const QString number = match.captured();
        second.append(number.left(3) + QStringLiteral("****") + number.right(4));
        last = match.capturedEnd();
    }
    second.append(QStringView(out).mid(last));
    return second;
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
    const auto dropRecord = [] { startDetached(clear(), QStringLiteral("ai history clear")); };
    const std::optional<json::value> parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) {
        dropRecord();
        return {};
    }
    const json::object &record = parsed->get_object();
    if (const auto updated = readTimestamp(member(record, "updated_at"));
        updated && now.toMSecsSinceEpoch() - *updated > retentionMs) {
        dropRecord();
        return {};
    }
    const json::array *list = memberArray(record, "messages");
    if (!list) {
        dropRecord();
        return {};
    }
    QList<AiAssistantMessage> messages;
    bool masked = false;
    for (const json::value &element : *list) {
        auto message = AiAssistantMessage::fromJson(element, now, retentionMs);
        if (!message)
            continue;
        if (!message->createdAt.isValid()) {
            dropRecord();
            return {};
        }
        const QString clean = maskAiAssistantLocalText(message->text);
        if (clean != message->text) {
            message->text = clean;
            masked = true;
        }
        messages.append(std::move(*message));
    }
    if (messages.size() > maxMessages)
        messages = messages.mid(messages.size() - maxMessages);
    const json::value *version = member(record, "version");
    const bool current = version && version->is_number() && version->to_number<double>() == 2;
    if (legacy || !current || masked)
        startDetached(save(messages), QStringLiteral("ai history rewrite"));
    return messages;
}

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
    co_await AppStorage::remove(legacyKey);
}

QCoro::Task<void> AiAssistantHistoryStore::clear()
{
    using namespace ai_assistant_history_store;
    const QString key = v2Key();
    const QString legacyKey = v1Key();
    if (!key.isEmpty())
        co_await AppStorage::remove(key);
    if (!legacyKey.isEmpty())
        co_await AppStorage::remove(legacyKey);
}

#include "features/account/data/deletion_log_service.h"

#include "build_config.h"
#include "core/images/local_image_path.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/response_parser.h"
#include "core/utils/json_value.h"

#include <QSet>
#include <QUrl>

#include <cmath>

namespace {
namespace deletion_log_service {

QString lowerTrim(const QString &text)
{
    return text.trimmed().toLower();
}

// A restored or purged marker: true, a number not 0, or a text that is not blank, "0" or "null".
bool markerSet(const json::object &record, std::string_view timeKey, std::string_view flagKey)
{
    const json::value *value = record.if_contains(timeKey);
    if (!value)
        value = record.if_contains(flagKey);
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = lowerTrim(valueText(*value));
    return !text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("null");
}

bool filled(const QString &trimmed)
{
    return !trimmed.isEmpty() && trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

// `snapshot`, else `payload`, else `data`; JSON text decoded (left as text when it is not JSON).
json::value snapshotOf(const json::object &record)
{
    const json::value *value = record.if_contains("snapshot");
    if (!value)
        value = record.if_contains("payload");
    if (!value)
        value = record.if_contains("data");
    if (!value)
        return nullptr;
    if (value->is_string()) {
        const QString text = valueText(*value).trimmed();
        if (text.isEmpty())
            return nullptr;
        if (std::optional<json::value> decoded = parseJson(text))
            return *decoded;
    }
    return *value;
}

struct PhotoCollector {
    DeletionLogRecords::LocalImageRule allowLocal;
    QStringList found;
    QSet<QString> seen;

    void push(const json::value *value)
    {
        if (!value)
            return;
        if (const json::array *list = value->if_array()) {
            for (const json::value &element : *list)
                push(&element);
            return;
        }
        if (const json::object *map = value->if_object()) {
            for (std::string_view key : {"url", "src", "path", "image", "photo", "thumb", "cover"}) {
                if (const json::value *inner = map->if_contains(key); inner && !inner->is_null()) {
                    push(inner);
                    return;
                }
            }
            for (const auto &entry : *map) {
                const QString key = toQString(entry.key()).toLower();
                for (const char *part : {"url", "src", "path", "image", "photo"}) {
                    if (key.contains(QLatin1String(part))) {
                        push(&entry.value());
                        break;
                    }
                }
            }
            return;
        }
        pushText(valueText(*value).trimmed());
    }

    void pushText(QString s)
    {
        if (s.isEmpty() || s.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 || s == QLatin1String("[]"))
            return;
        if ((s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
            || (s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}')))) {
            if (std::optional<json::value> decoded = parseJson(s)) {
                push(&*decoded);
                return;
            }
        }
        if (s.contains(QLatin1Char(','))
            && (s.contains(QLatin1String("http")) || s.contains(QLatin1Char('/')))) {
            for (const QString &part : s.split(QLatin1Char(',')))
                pushText(part.trimmed());
            return;
        }
        if (s.size() >= 2
            && ((s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
                || (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))))) {
            s = s.mid(1, s.size() - 2).trimmed();
        }
        const QString lower = s.toLower();
        if (lower.startsWith(QLatin1String("file:")) || lower.startsWith(QLatin1String("wxfile://"))) {
            // A record names a file on this machine: shown only when it lies in our own cache or temporary
            // folders, never any other file the backend's data happens to name.
            QString path = s;
            if (lower.startsWith(QLatin1String("file:")))
                path = QUrl(s).toLocalFile();
            else
                path = s.mid(int(qstrlen("wxfile://")));
            if (path.isEmpty() || !allowLocal(path))
                return;
        } else if (lower.startsWith(QLatin1String("//"))) {
            s = QStringLiteral("https:") + s;
        } else if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://"))
                   && !lower.startsWith(QLatin1Char('/')) && !lower.startsWith(QLatin1String("data:image"))) {
            return;
        }
        if (seen.contains(s))
            return;
        seen.insert(s);
        found << s;
    }
};

bool defaultLocalRule(const QString &path)
{
    return isAllowedLocalImagePath(path);
}

} // namespace deletion_log_service
} // namespace

namespace DeletionLogRecords {

const QList<std::pair<QString, QString>> &entityTypes()
{
    static const QList<std::pair<QString, QString>> types = {
        {QStringLiteral("product"), QStringLiteral("商品")}, {QStringLiteral("customer"), QStringLiteral("客户")},
        {QStringLiteral("supplier"), QStringLiteral("供应商")}, {QStringLiteral("repair"), QStringLiteral("维修")},
        {QStringLiteral("recycle"), QStringLiteral("回收")}, {QStringLiteral("debt"), QStringLiteral("欠款")},
        {QStringLiteral("finance"), QStringLiteral("记账")}, {QStringLiteral("staff"), QStringLiteral("店员")},
    };
    return types;
}

QString pick(const json::object &record, std::initializer_list<std::string_view> keys, const QString &fallback)
{
    const QString text = firstNonEmptyText(record, keys, EmptyTexts::blankOrNull);
    return text.isEmpty() ? fallback : text;
}

bool isSuccess(const json::object &reply)
{
    if (const json::value *success = reply.if_contains("success")) {
        if (success->is_bool() && success->get_bool())
            return true;
        if (success->is_number() && success->to_number<double>() == 1)
            return true;
        if (success->is_string()) {
            const QString text = valueText(*success);
            if (text == QLatin1String("1") || text == QLatin1String("true"))
                return true;
        }
    }
    if (const json::value *code = reply.if_contains("code")) {
        if (code->is_number()) {
            const double value = code->to_number<double>();
            return value == 0 || value == 200;
        }
        if (code->is_string()) {
            const QString text = valueText(*code);
            return text == QLatin1String("0") || text == QLatin1String("200");
        }
    }
    return false;
}

QString messageOf(const json::object &reply, const QString &fallback)
{
    return pick(reply, {"message", "msg", "error", "error_message"}, fallback);
}

bool truthy(const json::value *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = deletion_log_service::lowerTrim(valueText(*value));
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

QMap<QString, int> parseCountMap(const json::value *value)
{
    QMap<QString, int> counts;
    const json::object *map = value ? value->if_object() : nullptr;
    if (!map)
        return counts;
    for (const auto &entry : *map) {
        const QString key = toQString(entry.key()).trimmed();
        if (key.isEmpty())
            continue;
        const json::value &count = entry.value();
        if (count.is_number()) {
            counts.insert(key, intOfNumber(count).value_or(0));
        } else {
            bool ok = false;
            const int parsed = valueText(count).trimmed().toInt(&ok);
            counts.insert(key, ok ? parsed : 0);
        }
    }
    return counts;
}

int typeCount(const QMap<QString, int> &counts, int total, const QString &type)
{
    if (type != QLatin1String("all"))
        return counts.value(type, 0);
    if (counts.isEmpty())
        return total;
    int sum = 0;
    for (int count : counts)
        sum = saturatingAdd(sum, count);
    return sum;
}

bool isForbidden(const json::object &reply)
{
    QString code = pick(reply, {"error_code"});
    if (code.isEmpty())
        code = pick(reply, {"code"});
    if (code.toUpper().contains(QLatin1String("FORBIDDEN")))
        return true;
    const QString message = messageOf(reply, QStringLiteral("加载失败"));
    return message.contains(QStringLiteral("仅店主")) || message.contains(QStringLiteral("获授权"))
           || message.contains(QStringLiteral("无权限"));
}

bool isForbidden(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException &exception) {
        if (const json::object *reply = exception.payload().if_object())
            return isForbidden(*reply);
    } catch (...) {
    }
    return false;
}

QString logIdOf(const json::object &record)
{
    return pick(record, {"id", "log_id", "deletion_log_id"});
}

QString entityTypeOf(const json::object &record)
{
    return pick(record, {"entity_type", "type"}).toLower();
}

QString titleOf(const json::object &record)
{
    const QString title = pick(record, {"entity_title", "entity_name", "title", "name", "display_name",
                                        "snapshot_name", "product_name"});
    if (!title.isEmpty())
        return title;
    const QString entityId = pick(record, {"entity_id", "target_id", "biz_id"});
    return entityId.isEmpty() ? QStringLiteral("未命名记录") : QStringLiteral("#") + entityId;
}

QString summaryOf(const json::object &record)
{
    return pick(record, {"entity_summary", "summary", "subtitle", "desc"});
}

QString timeOf(const json::object &record)
{
    return pick(record, {"created_at_text", "created_at", "deleted_at", "create_time", "operate_time"});
}

QString operatorNameOf(const json::object &record)
{
    return pick(record, {"operator_name", "operator", "deleted_by_name", "user_name"});
}

QString statusOf(const json::object &record)
{
    const QString s = pick(record, {"status", "record_status"}).toLower();
    if (s.contains(QLatin1String("restor")))
        return QStringLiteral("restored");
    if (s.contains(QLatin1String("purg")) || s.contains(QLatin1String("hard")))
        return QStringLiteral("purged");
    if (!s.isEmpty() && s != QLatin1String("active"))
        return s;
    if (deletion_log_service::markerSet(record, "restored_at", "is_restored"))
        return QStringLiteral("restored");
    if (deletion_log_service::markerSet(record, "purged_at", "is_purged"))
        return QStringLiteral("purged");
    return QStringLiteral("active");
}

QString statusTextOf(const json::object &record)
{
    const QString label = pick(record, {"status_label"});
    if (!label.isEmpty())
        return label;
    const QString status = statusOf(record);
    if (status == QLatin1String("active"))
        return QStringLiteral("可恢复");
    if (status == QLatin1String("restored"))
        return QStringLiteral("已恢复");
    if (status == QLatin1String("purged"))
        return QStringLiteral("已清理");
    if (status == QLatin1String("all"))
        return QStringLiteral("全部记录");
    return status;
}

QString typeLabel(const QString &type)
{
    for (const auto &[code, label] : entityTypes())
        if (code == type)
            return label;
    return QStringLiteral("全部");
}

QString detailTypeLabel(const QString &type)
{
    for (const auto &[code, label] : entityTypes())
        if (code == type)
            return label;
    return type.trimmed().isEmpty() ? QStringLiteral("记录") : type;
}

QString operatorTypeLabel(const QString &type)
{
    const QString value = deletion_log_service::lowerTrim(type);
    if (value == QLatin1String("staff"))
        return QStringLiteral("店员");
    if (value == QLatin1String("owner") || value == QLatin1String("boss"))
        return QStringLiteral("店主");
    return value.isEmpty() ? QStringLiteral("未知") : type.trimmed();
}

QString sourceLabel(const QString &source)
{
    const QString value = deletion_log_service::lowerTrim(source);
    static const QStringList mini = {QStringLiteral("miniapp"), QStringLiteral("miniprogram"), QStringLiteral("wechat")};
    static const QStringList app = {QStringLiteral("app"), QStringLiteral("ios"), QStringLiteral("android"),
                                    QString::fromUtf8(BuildConfig::platformToken).toLower()};
    static const QStringList web = {QStringLiteral("web"), QStringLiteral("desktop"), QStringLiteral("pc")};
    if (mini.contains(value))
        return QStringLiteral("小程序");
    if (!value.isEmpty() && app.contains(value))
        return QStringLiteral("App");
    if (web.contains(value))
        return QStringLiteral("网页版");
    return source.trimmed();
}

QString detailStatusLabel(const json::object &record)
{
    const QString s = pick(record, {"status_label", "status", "record_status"}).toLower();
    if (s.contains(QLatin1String("restor")) || s.contains(QStringLiteral("已恢复")))
        return QStringLiteral("已恢复");
    if (s.contains(QLatin1String("purg")) || s.contains(QLatin1String("hard")) || s.contains(QStringLiteral("已清理")))
        return QStringLiteral("已清理");
    if (s.isEmpty() || s.contains(QLatin1String("active")) || s.contains(QStringLiteral("可恢复")))
        return QStringLiteral("可恢复");
    return pick(record, {"status_label", "status"}, QStringLiteral("可恢复"));
}

bool canRestore(const json::object &record)
{
    return truthy(record.if_contains("can_restore")) || detailStatusLabel(record) == QStringLiteral("可恢复");
}

bool canPurge(const json::object &record)
{
    const QString label = detailStatusLabel(record);
    if (label == QStringLiteral("已清理"))
        return false;
    return truthy(record.if_contains("can_purge")) || label == QStringLiteral("可恢复")
           || label == QStringLiteral("已恢复");
}

QString detailTitleOf(const json::object &record)
{
    return pick(record, {"entity_title", "entity_name", "title", "name"});
}

QList<std::pair<QString, QString>> snapshotFields(const json::object &record)
{
    using deletion_log_service::filled;
    QList<std::pair<QString, QString>> rows;
    if (const json::array *list = record.contains("snapshot_fields") ? record.at("snapshot_fields").if_array() : nullptr) {
        for (const json::value &element : *list) {
            const json::object *field = element.if_object();
            if (!field)
                continue;
            const QString label = firstNonEmptyText({valueText(field->if_contains("label")).trimmed(),
                                                     valueText(field->if_contains("key")).trimmed()},
                                                    EmptyTexts::blank);
            const QString value = firstNonEmptyText({valueText(field->if_contains("value")).trimmed(),
                                                     valueText(field->if_contains("text")).trimmed()},
                                                    EmptyTexts::blank);
            if (label.isEmpty() && value.isEmpty())
                continue;
            rows.append({label.isEmpty() ? QStringLiteral("字段") : label,
                         value.isEmpty() ? QStringLiteral("-") : value});
        }
        if (!rows.isEmpty())
            return rows;
    }
    const json::value snapshot = deletion_log_service::snapshotOf(record);
    const json::object *map = snapshot.if_object();
    if (!map)
        return rows;
    static const QList<std::pair<const char *, const char *>> table = {
        {"name", "名称"},       {"title", "标题"},         {"phone", "手机号"},  {"mobile", "手机号"},
        {"amount", "金额"},     {"price", "价格"},         {"cost", "成本"},      {"imei", "IMEI"},
        {"barcode", "条码"},    {"model", "型号"},         {"brand", "品牌"},     {"address", "地址"},
        {"remark", "备注"},     {"notes", "备注"},         {"category", "分类"},  {"category_name", "分类"},
        {"customer_name", "客户"}, {"supplier_name", "供应商"},
    };
    for (const auto &[key, label] : table) {
        if (const json::value *value = map->if_contains(key)) {
            const QString text = valueText(*value).trimmed();
            if (filled(text))
                rows.append({QString::fromUtf8(label), text});
        }
    }
    if (!rows.isEmpty())
        return rows;
    for (const auto &entry : *map) {
        if (rows.size() >= 20)
            break;
        const QString key = toQString(entry.key()).trimmed();
        if (key.isEmpty() || key.contains(QLatin1String("password")) || key.contains(QLatin1String("token")))
            continue;
        const QString text = valueText(entry.value()).trimmed();
        if (!filled(text) || text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')))
            continue;
        rows.append({key, text});
    }
    return rows;
}

QStringList extractPhotos(const json::object &record, LocalImageRule allowLocal)
{
    deletion_log_service::PhotoCollector collector{allowLocal ? allowLocal : deletion_log_service::defaultLocalRule,
                                                   {}, {}};
    for (std::string_view key : {"photos", "images", "photo_list", "image_list", "avatar", "pickup_images", "cover",
                                 "thumb", "thumbnail"}) {
        if (const json::value *value = record.if_contains(key))
            collector.push(value);
    }
    const json::value snapshot = deletion_log_service::snapshotOf(record);
    if (const json::object *map = snapshot.if_object()) {
        for (std::string_view key : {"photos", "images", "photo_list", "image_list", "avatar", "pickup_images",
                                     "image", "photo", "cover", "thumb", "thumbnail"}) {
            if (const json::value *value = map->if_contains(key))
                collector.push(value);
        }
    }
    return collector.found.mid(0, 12);
}

QString displayImageUrl(const QString &address)
{
    if (address.startsWith(QLatin1Char('/')) && !address.startsWith(QLatin1String("//")))
        return ApiClient::instance().adminUrl(address);
    if (address.startsWith(QLatin1String("file:")))
        return QUrl(address).toLocalFile();
    if (address.startsWith(QLatin1String("wxfile://")))
        return address.mid(int(qstrlen("wxfile://")));
    return address;
}

bool listHasMore(const json::object &reply, int heldBefore, int received, int pageSize)
{
    const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    for (std::string_view key : {"has_more", "hasMore"}) {
        const json::value *flag = data.if_contains(key);
        if (!flag)
            flag = reply.if_contains(key);
        if (flag && flag->is_bool() && flag->get_bool())
            return true;
    }
    if (received < pageSize)
        return false;
    bool ok = false;
    const int total = valueText(data.if_contains("total")).trimmed().toInt(&ok);
    return heldBefore + received < (ok ? total : heldBefore + received);
}

} // namespace DeletionLogRecords

DeletionLogService::DeletionLogService(ApiClient *client)
    : m_client(client)
{
}

ApiClient &DeletionLogService::client() const
{
    return m_client ? *m_client : ApiClient::instance();
}

QCoro::Task<json::object> DeletionLogService::postChecked(QString endpoint, json::object body, QString fallback)
{
    ApiPostOptions options;
    options.body = std::move(body);
    json::object reply = co_await client().post(endpoint, std::move(options));
    if (!DeletionLogRecords::isSuccess(reply))
        throw ApiException(DeletionLogRecords::messageOf(reply, fallback), std::nullopt, reply);
    co_return reply;
}

QCoro::Task<json::object> DeletionLogService::fetchList(ListQuery query)
{
    json::object body;
    body["page"] = query.page;
    body["page_size"] = query.pageSize;
    const QString type = query.entityType.trimmed();
    if (!type.isEmpty() && type != QLatin1String("all"))
        body["entity_type"] = toJsonString(type);
    body["status"] = "active";
    if (!query.operatorType.trimmed().isEmpty())
        body["operator_type"] = toJsonString(query.operatorType.trimmed());
    if (!query.keyword.trimmed().isEmpty())
        body["keyword"] = toJsonString(query.keyword.trimmed());
    co_return co_await postChecked(QStringLiteral("/api/get-deletion-logs.php"), std::move(body),
                                   QStringLiteral("加载失败"));
}

QCoro::Task<json::object> DeletionLogService::fetchDetail(QString id)
{
    ApiPostOptions options;
    options.body["id"] = toJsonString(id.trimmed());
    const json::object reply = co_await client().post(QStringLiteral("/api/get-deletion-log-detail.php"), options);
    if (!DeletionLogRecords::isSuccess(reply) && !reply.contains("data") && !reply.contains("detail"))
        throw ApiException(DeletionLogRecords::messageOf(reply, QStringLiteral("加载失败")), std::nullopt, reply);
    for (std::string_view key : {"detail", "data", "log"}) {
        if (const json::value *value = reply.if_contains(key)) {
            json::object record = ResponseParser::asMap(*value);
            // A data map that only wraps the record under `detail` or `log` is unwrapped once more.
            for (std::string_view inner : {"detail", "log"}) {
                if (key == "data" && record.size() == 1 && record.contains(inner) && record.at(inner).is_object()) {
                    json::object unwrapped = record.at(inner).as_object();
                    record = std::move(unwrapped);
                    break;
                }
            }
            if (!record.empty())
                co_return record;
            break;
        }
    }
    co_return reply;
}

QCoro::Task<json::object> DeletionLogService::restore(QString id)
{
    json::object body{{"id", toJsonString(id.trimmed())}};
    co_return co_await postChecked(QStringLiteral("/api/restore-deletion-log.php"), std::move(body),
                                   QStringLiteral("恢复失败"));
}

QCoro::Task<json::object> DeletionLogService::purge(QString id)
{
    json::object body{{"id", toJsonString(id.trimmed())}};
    co_return co_await postChecked(QStringLiteral("/api/purge-deletion-log.php"), std::move(body),
                                   QStringLiteral("清理失败"));
}

QCoro::Task<json::object> DeletionLogService::clearAll(QString entityType)
{
    json::object body{{"confirm", 1}, {"clear_all", 1}};
    const QString type = entityType.trimmed();
    if (!type.isEmpty() && type != QLatin1String("all"))
        body["entity_type"] = toJsonString(type);
    co_return co_await postChecked(QStringLiteral("/api/purge-all-deletion-logs.php"), std::move(body),
                                   QStringLiteral("清空失败"));
}

bool DeletionLogService::purgeRemovedLog(const json::object &reply)
{
    const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    const json::value *removed = data.if_contains("removed");
    const json::value *deleted = data.if_contains("deleted");
    if ((removed && removed->is_bool() && removed->get_bool()) || (deleted && deleted->is_bool() && deleted->get_bool()))
        return true;
    return !data.contains("log");
}

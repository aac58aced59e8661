// Deletion logs: what the backend keeps of deleted products, customers, suppliers, repair orders, trade-ins,
// debts, ledger entries and staff accounts, and what can be done with them (restore from the snapshot, purge,
// clear all of a kind). The service sends the five requests; the readers in DeletionLogRecords turn a record
// (a map exactly as the backend sent it) into the texts and states the screens show. No UI here: the
// recently-deleted list, the detail page and the desktop's recently-deleted workbench all use it.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

class ApiClient;

namespace DeletionLogRecords {

// The eight kinds in the order the list offers them, after "all".
const QList<std::pair<QString, QString>> &entityTypes(); // code, label

// The first key whose value, as trimmed text, is neither blank nor "null" (any case); else `fallback`.
QString pick(const boost::json::object &record, std::initializer_list<std::string_view> keys,
             const QString &fallback = {});
// `success` true, 1, "1" or "true"; else `code` 0, "0", 200 or "200".
bool isSuccess(const boost::json::object &reply);
// The first filled of `message`, `msg`, `error`, `error_message`; else `fallback`.
QString messageOf(const boost::json::object &reply, const QString &fallback);
// A boolean itself; a number not 0; a text "1", "true" or "yes" (trimmed, any case).
bool truthy(const boost::json::value *value);
// A map of kind to count: numbers truncated, texts parsed (0 when not a number), blank keys dropped.
QMap<QString, int> parseCountMap(const boost::json::value *value);
// The count a kind's chip shows: for "all" the sum of the counts (kept at the largest value), or `total` when
// there are none; for a kind its count, else 0.
int typeCount(const QMap<QString, int> &counts, int total, const QString &type);
// A refused list read: `error_code` (else `code`) naming FORBIDDEN, or a message about missing rights.
bool isForbidden(const boost::json::object &reply);
bool isForbidden(std::exception_ptr error);

QString logIdOf(const boost::json::object &record);
QString entityTypeOf(const boost::json::object &record); // lower-cased
// The list's title: the title keys, else "#<entity id>", else "未命名记录".
QString titleOf(const boost::json::object &record);
QString summaryOf(const boost::json::object &record);
QString timeOf(const boost::json::object &record);
QString operatorNameOf(const boost::json::object &record);
// "active", "restored", "purged" or the backend's own code.
QString statusOf(const boost::json::object &record);
QString statusTextOf(const boost::json::object &record);
// The list's label: the eight labels, "全部" for anything else.
QString typeLabel(const QString &type);
// The detail's label: the eight labels, any other value itself, "记录" for blank.
QString detailTypeLabel(const QString &type);
QString operatorTypeLabel(const QString &type);
QString sourceLabel(const QString &source);

// The detail screen's status: "可恢复", "已恢复", "已清理" or the backend's own text.
QString detailStatusLabel(const boost::json::object &record);
bool canRestore(const boost::json::object &record);
bool canPurge(const boost::json::object &record);
// The detail screen's title: `entity_title`, `entity_name`, `title`, `name`.
QString detailTitleOf(const boost::json::object &record);

// The snapshot rows to show (label, value); passwords and tokens never appear.
QList<std::pair<QString, QString>> snapshotFields(const boost::json::object &record);

// The picture addresses of a record and its snapshot, at most 12, without repeats. Remote addresses
// ("http(s)://", "//" made https, "data:image") are kept as they are; "/" paths are kept for the caller to place
// under the admin address; local file addresses ("file:", "wxfile://") are kept only when `allowLocal` accepts
// the file (by default isAllowedLocalImagePath): backend data must not make a screen read arbitrary files.
using LocalImageRule = bool (*)(const QString &path);
QStringList extractPhotos(const boost::json::object &record, LocalImageRule allowLocal = nullptr);
// The address a screen loads for one of extractPhotos' entries: "/" paths under the admin address.
QString displayImageUrl(const QString &address);

// Whether a list reply leaves more pages: the reply's own flag when it is true, else a full page while the
// records held before plus these stay under the total.
bool listHasMore(const boost::json::object &reply, int heldBefore, int received, int pageSize);

} // namespace DeletionLogRecords

class DeletionLogService
{
public:
    struct ListQuery {
        int page = 1;
        int pageSize = 20;
        QString entityType;   // "all" or empty: every kind
        QString operatorType; // "staff", "owner" or empty
        QString keyword;
    };

    explicit DeletionLogService(ApiClient *client = nullptr);

    // The list reply as sent. A reply that fails the success test is thrown as ApiException carrying it.
    QCoro::Task<boost::json::object> fetchList(ListQuery query);
    // The record of one log; a refused reply throws ApiException with the backend's message ("加载失败").
    QCoro::Task<boost::json::object> fetchDetail(QString id);
    // The replies of the actions; a reply that fails the success test throws with its message, else the
    // fallback ("恢复失败", "清理失败").
    QCoro::Task<boost::json::object> restore(QString id);
    QCoro::Task<boost::json::object> purge(QString id);
    QCoro::Task<boost::json::object> clearAll(QString entityType);

    // A purge reply that says the log no longer exists (`removed` or `deleted` true, or no `log`).
    static bool purgeRemovedLog(const boost::json::object &reply);

private:
    ApiClient &client() const;
    QCoro::Task<boost::json::object> postChecked(QString endpoint, boost::json::object body, QString fallback);

    ApiClient *m_client;
};

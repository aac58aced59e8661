// "最近删除": the active deletion logs twenty at a time, filtered by kind, by the kind of operator and by a
// keyword, with the retention period, "一键清空" for every active log of the chosen kind, and the detail page of
// one log (the list re-reads its first page quietly when that page closes). Embedded (the desktop's
// recently-deleted workbench) it has no title bar; its owner reloads it through reload().
#pragma once

#include <QMap>
#include <QString>
#include <QWidget>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <memory>

class Debouncer;
class DeletionLogCardDelegate;
class DeletionLogListModel;
class DeletionLogService;
class PagedListLoader;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class Text;

class DeletionLogsPage : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        bool embedded = false;
        int keywordDelayMs = 350;
    };

    explicit DeletionLogsPage(QWidget *parent = nullptr);
    explicit DeletionLogsPage(Options options, QWidget *parent = nullptr);
    ~DeletionLogsPage() override;

    // Empties the list and loads page 1 with the current filters.
    void reload();

    bool isLoading() const { return m_loading; }
    bool isForbidden() const { return m_forbidden; }
    bool hasMore() const;
    int total() const { return m_total; }
    QString error() const { return m_error; }
    QString entityType() const { return m_entityType; }
    QString operatorType() const { return m_operatorType; }
    int typeCountOf(const QString &type) const;
    const boost::json::array &records() const;
    QListView *listView() const { return m_list; }
    DeletionLogListModel *model() const { return m_model; }

    void setEntityType(const QString &type);
    void setOperatorType(const QString &type);
    QCoro::Task<void> loadMore();
    QCoro::Task<void> softRefresh(bool force);
    QCoro::Task<void> clearAll();
    QCoro::Task<void> openDetail(int row);

Q_SIGNALS:
    // Embedded without a navigator: the owner opens the detail of `logId` itself.
    void detailRequested(const QString &logId);

private:
    QCoro::Task<void> runReload();
    QCoro::Task<boost::json::object> fetch(int page, int limit);
    void applyMeta(const boost::json::object &reply);
    void refresh();
    void checkNearEnd();

    Options m_options;
    std::unique_ptr<DeletionLogService> m_service;
    PagedListLoader *m_loader = nullptr;
    Debouncer *m_keywordDebounce = nullptr;
    DeletionLogListModel *m_model = nullptr;
    DeletionLogCardDelegate *m_delegate = nullptr;
    boost::json::object m_lastReply;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_forbidden = false;
    QString m_error;
    int m_total = 0;
    QString m_entityType = QStringLiteral("all");
    QString m_operatorType;
    int m_retentionDays = 30;
    QString m_retentionNote;
    QMap<QString, int> m_typeCounts;
    bool m_countsKnown = false; // the last first page brought the counts; a failed one leaves them unknown

    QPushButton *m_clearAll = nullptr;
    QLabel *m_retention = nullptr;
    QList<QPushButton *> m_typeChips;
    QList<QPushButton *> m_operatorChips;
    QLineEdit *m_keyword = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_forbiddenNotice = nullptr;
    QWidget *m_main = nullptr;
    Text *m_stateText = nullptr;
    Text *m_stateSubtext = nullptr;
    QPushButton *m_retry = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_moreRow = nullptr;
};

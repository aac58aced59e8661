// One deletion log: what was deleted, when, by whom and from which client, its restoration or purge, the deleted
// data as label and value rows and its pictures, with "恢复" and "彻底清理" where the record allows them. The
// route closes with true after a purge that removed the log, so the list re-reads its first page.
#pragma once

#include <QString>
#include <QWidget>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class DeletionLogService;
class QPushButton;
class QVBoxLayout;

class DeletionLogDetailPage : public QWidget
{
    Q_OBJECT
public:
    explicit DeletionLogDetailPage(QString logId, QWidget *parent = nullptr);
    ~DeletionLogDetailPage() override;

    bool isLoading() const { return m_loading; }
    bool isActing() const { return m_acting; }
    QString error() const { return m_error; }
    const std::optional<boost::json::object> &detail() const { return m_detail; }

    QCoro::Task<void> load();
    // Runs the restore (true) or the purge (false) without asking; the buttons ask first.
    QCoro::Task<void> runAction(bool restore);

Q_SIGNALS:
    // The log no longer exists (closing the route with true).
    void logRemoved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QWidget *buildContent();
    QCoro::Task<void> confirmAndRun(bool restore);

    QString m_logId;
    std::unique_ptr<DeletionLogService> m_service;
    bool m_loading = true;
    bool m_acting = false;
    QString m_error;
    std::optional<boost::json::object> m_detail;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_current = nullptr;
};

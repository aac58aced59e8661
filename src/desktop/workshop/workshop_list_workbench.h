// The frame and load cycle the repair, trade-in and staff modules share: a toolbar (count, an optional add
// button, refresh) over an error line and the record table, and the module token rule. Built by the main
// window, a workbench waits for its first arguments and loads then (short caches allowed); a later token while
// it is active reloads past the caches. A newer load voids the reply of an older one, and a failed load keeps
// the rows already shown beside its sentence; rows the client answered from its earlier copy of a failed read show
// under the line that says so.
#pragma once

#include "core/lists/load_generation.h"
#include "core/utils/json_value.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class DesktopLoadFailureLine;
class DesktopDataTable;
class DesktopMetricPill;
class DesktopRecordTableModel;
class QPushButton;
class QToolButton;
class Text;
struct DesktopRecordColumn;

// What a fetch brought: the rows, and the failure sentence when they are the client's earlier copy.
struct WorkshopRows {
    json::array rows;
    std::optional<QString> copyReason;
};

struct WorkshopListSpec {
    QString objectPrefix; // "repair" -> repairTable, repairRefresh, repairAdd, repairError, repairCount
    QString title;
    QString subtitle;
    QString countLabel;
    QString empty;        // the table's text without rows
    QString addCaption;   // none: no add button
    QString addIcon;
    QString loadAction;   // the failure sentence's action ("加载维修单")
};

class WorkshopListWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    void updateModuleArgs(const DesktopModuleArgs &args) override;

    // Loads the whole list; `forceRefresh` goes past the read caches.
    QCoro::Task<void> load(bool forceRefresh);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    // The failed read's sentence while the rows shown are the client's earlier copy.
    const std::optional<QString> &copyReason() const { return m_copyReason; }
    int rowCount() const;
    DesktopRecordTableModel *model() const { return m_model; }
    DesktopDataTable *table() const { return m_table; }

Q_SIGNALS:
    void stateChanged();

protected:
    WorkshopListWorkbench(WorkshopListSpec spec, QList<DesktopRecordColumn> columns, int refreshToken, bool isActive,
                          QWidget *parent);

    // Called last by the derived constructor: loads at once, or (`waitForArgs`, built by the main window) with
    // the first arguments.
    void begin(bool waitForArgs);

    // The rows of the list; throws on a failed request.
    virtual QCoro::Task<WorkshopRows> fetchRows(bool forceRefresh) = 0;
    // A row action chip; the add button.
    virtual void rowAction(const json::object &record, const QString &actionId);
    virtual void addRequested();

    QString literal(const QString &zh) const;

private:
    void refresh();

    WorkshopListSpec m_spec;
    DesktopModuleArgs m_args;
    bool m_waitingForArgs = false;
    bool m_loading = false;
    LoadGeneration m_generation;
    std::optional<QString> m_error;
    std::optional<QString> m_copyReason;

    DesktopMetricPill *m_count = nullptr;
    QToolButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
    Text *m_errorText = nullptr; // the sentence of m_failure
    DesktopLoadFailureLine *m_failure = nullptr;
    Text *m_emptyText = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
};

// The suppliers module of the desktop main window ("供应商"): the shop's suppliers in one list, filtered
// locally by a search text, a detail dialog, the add and edit form, and deletion for accounts with the right.
#pragma once

#include "core/lists/load_generation.h"
#include "core/utils/json_value.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class Debouncer;
class DesktopDataTable;
class DesktopMetricPill;
class DesktopRecordTableModel;
class DesktopSearchField;
class QToolButton;
class Text;

class DesktopSupplierWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    // `waitForArgs`: built by the shell, which hands the real arguments right after; the first load waits for
    // them.
    DesktopSupplierWorkbench(int refreshToken, bool isActive, QWidget *parent = nullptr, bool waitForArgs = false);

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    const json::array &suppliers() const { return m_suppliers; }
    json::array visibleSuppliers() const;
    QString selectedId() const { return m_selectedId; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    DesktopDataTable *table() const { return m_table; }

    QCoro::Task<void> load(bool forceRefresh = false);
    void setSearchText(const QString &text);
    void select(const json::object &supplier);
    QCoro::Task<void> openDetail(json::object supplier);
    QCoro::Task<void> showEditor(std::optional<json::object> item = std::nullopt);
    QCoro::Task<void> deleteSupplier(json::object supplier);

    static QString idOf(const json::object &supplier);

Q_SIGNALS:
    void stateChanged();

private:
    void refresh();
    void showRows();
    QString tr(const QString &zh) const;

    DesktopModuleArgs m_args;
    bool m_waitingForArgs = false;
    QString m_search;
    Debouncer *m_searchDebounce = nullptr;
    bool m_loading = true;
    // Overlapping loads (a refresh while one runs): only the newest one lands.
    LoadGeneration m_loadGeneration;
    std::optional<QString> m_error;
    json::array m_suppliers;
    QString m_selectedId;

    DesktopSearchField *m_searchField = nullptr;
    DesktopMetricPill *m_countPill = nullptr;
    QToolButton *m_refresh = nullptr;
    Text *m_errorText = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
};

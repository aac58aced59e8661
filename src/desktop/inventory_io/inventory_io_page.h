// The shop owner's inventory import and export page: three tabs - "导出" (filters, a live count and totals of
// what they select, the export that opens the preview), "导入" (a file or pasted CSV, checked by the backend
// before it is committed) and "使用说明". A staff account or a signed-out user sees only a notice.
//
// The live summary follows every filter change after a short wait (320 ms after typing and most choices,
// 120 ms after quick ones, none at the start); only the newest request's reply counts.
#pragma once

#include "core/lists/load_generation.h"
#include "desktop/inventory_io/inventory_io_rules.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class AppScope;
class Debouncer;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ShareDesktopServices;
class Text;

struct InventoryIoPageOptions {
    std::chrono::milliseconds typingDelay{320};
    std::chrono::milliseconds quickDelay{120};
    // The desktop behind the share road (tests replace it); null: the system's.
    std::shared_ptr<ShareDesktopServices> shareDesktop;
};

class InventoryIoPage : public QWidget
{
    Q_OBJECT
public:
    explicit InventoryIoPage(InventoryIoPageOptions options = {}, QWidget *parent = nullptr);
    ~InventoryIoPage() override;

    // State, as the screen shows it.
    bool blocked() const { return m_blocked; }
    int tab() const { return m_tab; }
    const inventory_io::ExportFilters &filters() const { return m_filters; }
    const inventory_io::ExportSummary &summary() const { return m_summary; }
    bool summaryLoading() const { return m_summaryLoading; }
    bool summaryReady() const { return m_summary.loaded; }
    QString summaryError() const { return m_summaryError; }
    bool exporting() const { return m_exporting; }
    QString exportButtonText() const;
    bool exportButtonEnabled() const;

    // What the filter card's controls do.
    void setTab(int tab);
    void setStatus(const QString &status);
    void setProductType(const QString &type);
    void setSort(const QString &sort);
    void setTimeRange(const QString &range);
    void setCustomDate(bool start, const QDate &date);
    void clearKeyword();
    void clearCategory();
    void applyCategorySelection(const json::object &selection);

    QCoro::Task<void> exportInventory();
    QCoro::Task<void> openCategoryPicker();

    // The import.
    std::optional<QString> pickedName() const { return m_pickedName; }
    const std::optional<json::object> &importPreview() const { return m_preview; }
    // Takes a picked file; fails with "读取文件失败" (empty) or "文件过大，请控制在 5MB 以内或拆分导入".
    void takeImportFile(const QString &name, const QByteArray &bytes);
    void clearPicked();
    void setPastedText(const QString &text);
    // The body of "preview" or "commit", or nothing when there is nothing to import.
    std::optional<json::object> importBody(const QString &action) const;
    QCoro::Task<void> pickImportFile();
    QCoro::Task<void> runPreview();
    QCoro::Task<void> commit();
    QCoro::Task<void> downloadTemplate();
    QCoro::Task<void> downloadTemplateAs(QString format);

    // Texts of the import.
    // In Chinese, or in the language of `context`'s scope when one is given.
    static QString commitConfirmation(const json::object &preview, const QObject *context = nullptr);
    static QString commitReport(const json::object &data, const QObject *context = nullptr);
    static QStringList failingRowLines(const json::object &preview);

Q_SIGNALS:
    // Anything the screen shows changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void buildBlocked();
    void buildTabs();
    QWidget *buildExportTab();
    QWidget *buildFilterCard();
    QWidget *buildSummaryPanel();
    QWidget *buildImportTab();
    QWidget *buildGuideTab();
    void refresh();
    void refreshSummary();
    void refreshImport();
    void refreshFilterCard();
    void scheduleSummary(std::chrono::milliseconds delay);
    QCoro::Task<void> fetchSummary();
    QCoro::Task<void> pickCustomDate(bool start);
    void toast(const QString &chinese);

    InventoryIoPageOptions m_options;
    QPointer<AppScope> m_scope;
    bool m_blocked = false;
    int m_tab = 0;
    inventory_io::ExportFilters m_filters;
    inventory_io::ExportSummary m_summary;
    bool m_summaryLoading = false;
    QString m_summaryError;
    LoadGeneration m_summaryGeneration;
    Debouncer *m_summaryTimer = nullptr;
    bool m_exporting = false;
    bool m_categoryLoading = false;

    std::optional<QString> m_pickedName;
    std::optional<QString> m_pickedBase64;
    std::optional<json::object> m_preview;
    bool m_picking = false;
    bool m_previewing = false;
    bool m_committing = false;
    bool m_templateLoading = false;
    bool m_showPaste = false;
    bool m_settingPaste = false;

    // Widgets that change with the state.
    QStackedWidget *m_stack = nullptr;
    QList<QPushButton *> m_tabButtons;
    QWidget *m_filterCard = nullptr;
    QLineEdit *m_keyword = nullptr;
    QWidget *m_summaryPanel = nullptr;
    QVBoxLayout *m_summaryFigures = nullptr;
    QPushButton *m_exportButton = nullptr;
    QWidget *m_importLeft = nullptr;
    QVBoxLayout *m_importLeftLayout = nullptr;
    QPlainTextEdit *m_paste = nullptr;
    Text *m_pickedLine = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_commitButton = nullptr;
};

/*
 * Turns one set of filters into paged inventory requests and shows the answers as a table with
 * count pills, an error banner and a side panel for the selected row. A change of filter updates
 * m_filters and starts load, which settles the account, lets the paged loader call fetchPage,
 * converts the loader's raw rows into m_rows and ends in applyRows, the common redraw. Loads may
 * overlap, so a generation counter decides whose answer counts. Coroutines that use members after
 * a wait first check a QPointer, because the widget can be destroyed meanwhile.
 */
#include "desktop/inventory/desktop_inventory_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/lists/debouncer.h"
#include "core/lists/paged_list_loader.h"
#include "core/localization/left_to_right_runs.h"
#include "core/network/api_reply.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory/desktop_smart_entry_dialog.h"
#include "desktop/inventory/inventory_categories.h"
#include "desktop/inventory/inventory_date_range_dialog.h"
#include "desktop/inventory/inventory_filter_bar.h"
#include "desktop/inventory/inventory_row_actions.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/inventory/inventory_side_panel.h"
#include "desktop/inventory/inventory_table_columns.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "features/inventory/inventory_list_reply.h"
#include "features/inventory/inventory_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {
namespace desktop_inventory_workbench {

// Goes both into the loader's options and into the service request, so the two count pages alike.
constexpr int pageSize = 20;
// Pixels of the split area, not of the window: at 1100 the side panel is visible, at 1099 it is
// hidden.
constexpr int sidePanelBreakpoint = 1100;

} // namespace desktop_inventory_workbench
} // namespace

// Builds the loader, the row actions and the widgets, but requests nothing yet. The first load
// waits for the event loop, which gives the creator time to place the widget under the window's
// scope, where fetchPage looks for its service.
DesktopInventoryWorkbench::DesktopInventoryWorkbench(int refreshToken, bool isActive, DesktopInventoryHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_refreshToken(refreshToken)
    , m_isActive(isActive)
{
    setObjectName(QStringLiteral("desktopInventoryWorkbench"));
    PagedListLoader::Options options;
    options.pageSize = desktop_inventory_workbench::pageSize;
    options.dedupeById = false;
    options.listKeys = {"products", "inventory", "list", "items", "data", "rows"};
    m_loader = new PagedListLoader(
        [this](int page, int limit) -> QCoro::Task<json::object> {
            (void)limit;
            // The loader hands over just a page and a limit, so the wish to bypass stored answers
            // travels through m_pendingForce, set by load beforehand. It counts for page 1 alone:
            // after load(true, true) page 1 is forced, and page 2 on scrolling is not.
            return fetchPage(page, desktop_inventory_workbench::pageSize, m_pendingForce && page == 1);
        },
        options, this);
    m_searchDebounce = new Debouncer(320ms, this);
    InventoryRowActions::Host host;
    // Read at the moment of asking, so the actions follow a later change of tab.
    host.soldTab = [this] { return m_filters.sold(); };
    host.select = [this](const json::object &row) {
        m_selected = row;
        refreshDetailPanel();
    };
    host.reload = [this] { return load(true, true); };
    host.dropProduct = [this](const QString &productId) { dropProductRows(productId); };
    // Taken from the member, because the hooks parameter was already moved from in the initialiser
    // list.
    host.pushRoute = m_hooks.pushRoute;
    m_actions = new InventoryRowActions(this, std::move(host));
    buildUi();
    // Built before it is placed under the window's scope, and kept across language switches: its own texts
    // follow the scope.
    m_scopeBinding = new AppScopeBinding(this, [this] { retranslate(); });
    // The first page loads right away, shown or not; a pending scan keyword becomes the search first.
    QTimer::singleShot(0, this, [this] {
        // Runs while m_started is still false, so a found keyword just changes the filters and
        // starts no load of its own. The load started below then carries it, giving one request
        // instead of two.
        takePendingScanKeyword();
        m_started = true;
        startDetached(bootstrapFilters(), QStringLiteral("inventory filters"));
        startDetached(syncPermissionsAndReload(false), QStringLiteral("inventory first load"));
    });
}

DesktopInventoryWorkbench::~DesktopInventoryWorkbench() = default;

// The filter dates and the range dialog take their current day from here, so a hook that supplies
// a date moves them together.
QDate DesktopInventoryWorkbench::today() const
{
    return m_hooks.today ? m_hooks.today() : QDate::currentDate();
}

// A changed token on an active, started module means the user came back to it, and the list is
// fetched afresh. Going from token 3 to 4 reloads; a second call with 4 does not. Before m_started
// is set, the timer of the constructor brings the first load anyway.
void DesktopInventoryWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    const bool changed = args.refreshToken != m_refreshToken;
    m_refreshToken = args.refreshToken;
    m_isActive = args.isActive;
    if (changed && args.isActive && m_started) {
        // With m_started set, a found keyword starts its own load besides the one below; the
        // generation check in load keeps just the answer of the latest.
        takePendingScanKeyword();
        startDetached(syncPermissionsAndReload(true), QStringLiteral("inventory reselect"));
    }
}

// The shell is looked for here because the constructor may run before the widget has its final
// parents. Show events recur, so m_shellConnected prevents a second connection; while no shell is
// found the flag stays false and the next show searches again.
void DesktopInventoryWorkbench::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shellConnected)
        return;
    // Asked for again while current: a keyword scanned meanwhile becomes the search.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *shell = qobject_cast<DesktopRootShell *>(up)) {
            m_shellConnected = true;
            connect(shell, &DesktopRootShell::moduleRequestedAgain, this, [this](const QString &id) {
                if (id == QLatin1String("inventory"))
                    takePendingScanKeyword();
            });
            break;
        }
    }
}

// Takes over a keyword that a scan left in storage, once. Missing storage, a missing record or a
// blank keyword leave the filters untouched.
void DesktopInventoryWorkbench::takePendingScanKeyword()
{
    if (!AppStorage::isInitialized())
        return;
    const QString key = QString(StorageKeys::pendingScanOutbound);
    const std::optional<json::object> stored = AppStorage::getJson(key);
    const QString keyword = stored ? firstNonEmptyText(*stored, {"keyword"}, EmptyTexts::blankOrNull) : QString();
    if (keyword.isEmpty())
        return;
    // Removed before it is applied, so that the next request for this module does not bring the
    // same keyword back over what the user has typed since.
    startDetached(AppStorage::remove(key), QStringLiteral("scan keyword taken"));
    m_filters.status = QStringLiteral("in_stock");
    m_filters.searchKeyword = keyword;
    if (m_filterBar)
        m_filterBar->setSearchTextQuietly(keyword);
    rebuildFilterBar();
    // Before the start the caller is about to load anyway.
    if (m_started)
        startLoad(true);
}

// ---- screen ------------------------------------------------------------------------------------------------

void DesktopInventoryWorkbench::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *body = new QWidget;
    m_pageLayout = new QVBoxLayout(body);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(8);

    m_banner = new QFrame(body);
    m_banner->setObjectName(QStringLiteral("inventoryErrorBanner"));
    // The selector names the frame because QLabel is itself a QFrame: a plain QFrame rule would
    // draw the border around labels inside the banner too.
    m_banner->setStyleSheet(QStringLiteral("QFrame#inventoryErrorBanner { background: #FFF7E6; border: 1px solid #F6D27A; border-radius: 8px; }"));
    auto *bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(12, 6, 8, 6);
    m_bannerText = new Text(QString(), m_banner);
    m_bannerText->setStyleSheet(QStringLiteral("color: #92400E;"));
    m_bannerRetry = new QPushButton(AppScope::literal(this, QStringLiteral("重试")), m_banner);
    m_bannerRetry->setObjectName(QStringLiteral("inventoryBannerRetry"));
    m_bannerRetry->setFlat(true);
    connect(m_bannerRetry, &QPushButton::clicked, this, [this] { startLoad(true, true); });
    bannerLayout->addWidget(m_bannerText, 1);
    bannerLayout->addWidget(m_bannerRetry);
    m_banner->hide();
    m_pageLayout->addWidget(m_banner);

    m_split = new QWidget(body);
    m_split->setObjectName(QStringLiteral("inventorySplit"));
    m_splitLayout = new QHBoxLayout(m_split);
    m_splitLayout->setContentsMargins(0, 0, 0, 0);
    m_splitLayout->setSpacing(12);

    m_tablePanel = new QFrame(m_split);
    m_tablePanel->setObjectName(QStringLiteral("inventoryTablePanel"));
    m_tablePanel->setStyleSheet(QStringLiteral("QFrame#inventoryTablePanel { background: white; border-radius: 12px; }"));
    m_tablePanelLayout = new QVBoxLayout(m_tablePanel);
    m_tablePanelLayout->setContentsMargins(0, 0, 0, 6);
    m_tablePanelLayout->setSpacing(0);
    auto *pillRow = new QHBoxLayout;
    pillRow->setContentsMargins(12, 8, 12, 4);
    pillRow->addStretch(1);
    m_pillCount = new QLabel(m_tablePanel);
    m_pillCount->setObjectName(QStringLiteral("inventoryPillCount"));
    m_pillValue = new QLabel(m_tablePanel);
    m_pillValue->setObjectName(QStringLiteral("inventoryPillValue"));
    pillRow->addWidget(m_pillCount);
    pillRow->addSpacing(4);
    pillRow->addWidget(m_pillValue);
    m_tablePanelLayout->addLayout(pillRow);
    m_footer = new QLabel(m_tablePanel);
    m_footer->setObjectName(QStringLiteral("inventoryListFooter"));
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 12px; padding: 4px;"));
    // The side panel is added later without a stretch factor, so spare width goes to the table.
    m_splitLayout->addWidget(m_tablePanel, 7);
    m_pageLayout->addWidget(m_split, 1);

    auto *scaffold = new DesktopModuleScaffold(QStringLiteral("库存管理"), QStringLiteral("在库商品工作台"), buildFilterBar(), body, this);
    outer->addWidget(scaffold);

    // Comes last: the table is inserted into the panel's layout and moves the footer below itself,
    // and applyRows writes to the footer, pills, banner and side panel, so their widgets and
    // layouts must exist by now.
    rebuildTableIfNeeded();
    applyRows();
}

// Creates the bar and routes its signals to the filter setters and dialogs. Menus and dialogs are
// coroutines, which a signal cannot wait for, so they are started detached.
QWidget *DesktopInventoryWorkbench::buildFilterBar()
{
    m_filterBar = new InventoryFilterBar(this);
    connect(m_filterBar, &InventoryFilterBar::statusChosen, this, [this](const QString &status) { setStatus(status); });
    connect(m_filterBar, &InventoryFilterBar::menuAsked, this, [this](QPushButton *chip, const QString &which) {
        startDetached(showAnchoredFilterMenu(chip, which), which + QStringLiteral(" menu"));
    });
    connect(m_filterBar, &InventoryFilterBar::categoryAsked, this,
            [this] { startDetached(showCategoryPicker(), QStringLiteral("category picker")); });
    connect(m_filterBar, &InventoryFilterBar::clearAsked, this, [this] { clearAllFilters(); });
    connect(m_filterBar, &InventoryFilterBar::searchEdited, this, [this](const QString &text) { onSearchChanged(text); });
    connect(m_filterBar, &InventoryFilterBar::stockInAsked, this, [this] { startDetached(openSmartEntry(), QStringLiteral("smart entry")); });
    rebuildFilterBar();
    return m_filterBar;
}

// Redraws the chips from m_filters and fits them again, since a new label can change the width a
// chip needs. Call it after changing a filter that the bar shows.
void DesktopInventoryWorkbench::rebuildFilterBar()
{
    if (!m_filterBar)
        return;
    m_filterBar->showFilters(m_filters);
    m_filterBar->fitToWidth(width());
}

// Replaces table and model when the columns may differ, otherwise returns at once. A new model
// starts without rows; applyRows notices the exchange and has syncModelRows fill it.
void DesktopInventoryWorkbench::rebuildTableIfNeeded()
{
    const bool sold = m_filters.status == QLatin1String("sold");
    const bool cost = inventoryCostShown();
    // The columns depend on the sold tab and on the right to see costs, so both are in the key:
    // moving from "in_stock|1" to "sold|1" rebuilds, and so does losing the cost right,
    // "in_stock|1" to "in_stock|0".
    const QString signature = QStringLiteral("%1|%2").arg(m_filters.status).arg(cost);
    if (signature == m_tableSignature && m_table)
        return;
    m_tableSignature = signature;
    if (m_table) {
        // The old table may be the sender of the signal being handled, so it is deleted once
        // control is back in the event loop. Hiding it keeps it off the screen until then.
        m_table->hide();
        m_table->deleteLater();
        m_table = nullptr;
    }
    if (m_model) {
        m_model->deleteLater();
        m_model = nullptr;
    }
    QList<DesktopRecordColumn> columns = inventoryTableColumns(sold, cost);
    // Painting reads the rights as they were at the last refresh of the list, not the stored record per cell.
    columns.append(inventoryActionColumn(sold, [this](const json::object &r) { return actionLabelsFor(r, m_paintMayDelete, m_paintMaySell); }));
    m_model = new DesktopRecordTableModel(columns, this);
    // Compared by row id instead of position, so the highlight stays with its record when a reload
    // moves it. The invalid colour returned otherwise means no special background.
    m_model->setRowBackground([this](const json::object &record, int) {
        if (m_selected && InventoryRows::rowId(*m_selected) == InventoryRows::rowId(record))
            return QColor(0xFFFBEA);
        return QColor();
    });
    m_table = new DesktopDataTable(m_model->tableColumns(), m_tablePanel);
    m_table->setObjectName(QStringLiteral("inventoryTable"));
    m_table->setModel(m_model);
    m_table->setRowHeight(56);
    // Four rows are 224 px: the 240 px rule of the scroll position decides, the table's own signal only
    // covers a first page too short to scroll.
    m_table->setNearEndThreshold(4);

    m_emptyState = new QWidget;
    auto *emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->addStretch(1);
    auto *icon = new QLabel(m_emptyState);
    icon->setPixmap(appIcon(QStringLiteral("inventory"), QColor(0xD1D5DB)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(icon);
    m_emptyText = new Text(QStringLiteral("暂无库存数据"), m_emptyState);
    m_emptyText->setObjectName(QStringLiteral("inventoryEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    emptyLayout->addWidget(m_emptyText);
    m_emptyRetry = new DesktopGhostButton(QStringLiteral("重试"), appIcon(QStringLiteral("sync")), m_emptyState);
    m_emptyRetry->setObjectName(QStringLiteral("inventoryEmptyRetry"));
    connect(m_emptyRetry, &QPushButton::clicked, this, [this] { startLoad(true, true); });
    emptyLayout->addWidget(m_emptyRetry, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_table->setEmptyPlaceholder(m_emptyState);

    connect(m_table, &DesktopDataTable::rowClicked, this, [this](int row) { selectRow(row); });
    connect(m_table->view(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // openSelectedDetail reads m_selected, so the row has to be selected before it starts.
        selectRow(index.row());
        startDetached(openSelectedDetail(), QStringLiteral("inventory detail"));
    });
    connect(m_table, &DesktopDataTable::actionTriggered, this, [this](int row, const QString &id) {
        // A copy, because the action may outlast the row: a reload during its dialogs can replace
        // the model's contents.
        const json::object record = m_model->recordAt(row);
        // The action column was appended last, so the last cell of the row is where a menu should
        // open. visualRect answers in viewport coordinates, while the action is given m_table as
        // its reference widget, hence the mapping below, which keeps the size.
        QRect anchor = m_table->view()->visualRect(m_model->index(row, m_model->columnCount() - 1));
        anchor.moveTopLeft(m_table->view()->viewport()->mapTo(m_table, anchor.topLeft()));
        startDetached(runRowAction(record, id, anchor), QStringLiteral("inventory row action"));
    });
    connect(m_table, &DesktopDataTable::nearEnd, this, [this] {
        // An empty table is near its end too; without this test it could ask for a further page
        // before the first has arrived.
        if (!m_rows.empty())
            startLoad(false);
    });
    connect(m_table->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_table->view()->verticalScrollBar();
        // With a maximum of 1000 the next page is requested from 760 on. The flags are tested here
        // because valueChanged fires many times during one scroll.
        if (!m_loading && !m_loadingMore && hasMore() && value >= bar->maximum() - 240)
            startLoad(false);
    });
    // Index 0 is the pill row, so the table goes right below it. A replaced table may still sit in
    // the layout until its deletion, and taking the footer out and adding it again keeps it at the
    // bottom.
    m_tablePanelLayout->insertWidget(1, m_table, 1);
    m_tablePanelLayout->removeWidget(m_footer);
    m_tablePanelLayout->addWidget(m_footer);
}

bool DesktopInventoryWorkbench::hasMore() const
{
    return m_loader->hasMore();
}

// Asks for the rights as stored now, whereas the action column paints with the copies made by the
// last applyRows; the two can differ until the next redraw.
QStringList DesktopInventoryWorkbench::rowActionLabels(const json::object &row) const
{
    return actionLabelsFor(row, AppStorage::isInitialized() && checkDeletePermission(),
                           AppStorage::isInitialized() && checkSellPermission());
}

QStringList DesktopInventoryWorkbench::actionLabelsFor(const json::object &row, bool mayDelete, bool maySell) const
{
    return InventoryRowActions::labelsFor(row, m_filters.sold(), mayDelete, maySell);
}

QStringList DesktopInventoryWorkbench::columnLabels() const
{
    QStringList labels;
    for (const DesktopTableColumn &column : m_table->columns())
        labels << column.label;
    return labels;
}

// Brings the widgets in line with m_rows, m_selected and the loading and error fields, so code
// that changes these ends with a call to it. The rights are read first because painting the action
// column uses them.
void DesktopInventoryWorkbench::applyRows()
{
    m_paintMayDelete = AppStorage::isInitialized() && checkDeletePermission();
    m_paintMaySell = AppStorage::isInitialized() && checkSellPermission();
    // Comparing pointers shows whether the table was rebuilt. The old model is still alive at that
    // point, as its deletion is deferred, so a new one cannot have the same address.
    const DesktopRecordTableModel *shownModel = m_model;
    rebuildTableIfNeeded();
    syncModelRows(m_model == shownModel);
    // The loading display is for an empty list; during a reload over existing rows these stay
    // visible.
    m_table->setLoading(m_loading && m_rows.empty());
    if (m_emptyText) {
        QString text = QStringLiteral("暂无库存数据");
        // A missing login is not reported as a failed load: the plain empty text stays and no
        // retry is offered, since repeating the request would not log anyone in.
        if (!m_needsLogin && !m_loadErrorText.isEmpty())
            text = m_loadErrorText;
        m_emptyText->setText(text);
        m_emptyRetry->setVisible(!m_needsLogin && !m_loadErrorText.isEmpty());
    }
    refreshFooter();
    refreshPills();
    refreshBanner();
    refreshDetailPanel();
}

// Shows that a further page is loading, or that the end is reached. The end is announced just
// below existing rows, as an empty list already has its placeholder, and a label without text is
// hidden so that it takes no height.
void DesktopInventoryWorkbench::refreshFooter()
{
    if (m_loadingMore)
        m_footer->setText(AppScope::literal(this, QStringLiteral("加载中…")));
    else if (!m_rows.empty() && !hasMore())
        m_footer->setText(AppScope::literal(this, QStringLiteral("没有更多了")));
    else
        m_footer->clear();
    m_footer->setVisible(!m_footer->text().isEmpty());
}

// Sets again the texts that were translated once when they were written into plain buttons and
// labels, and rebuilds the side panel. The scope binding that calls this is created after buildUi,
// so the split the panel needs is there.
void DesktopInventoryWorkbench::retranslate()
{
    if (m_bannerRetry)
        m_bannerRetry->setText(AppScope::literal(this, QStringLiteral("重试")));
    if (m_filterBar)
        m_filterBar->retranslate();
    rebuildFilterBar();
    if (m_footer)
        refreshFooter();
    if (m_pillCount && m_pillValue)
        refreshPills();
    refreshDetailPanel();
}

// Gives the model what it lacks with as little change as possible. Holding 20 of 40 rows, it gets
// rows 20 to 39 appended, and rows already shown are not reset; with equal counts the view is just
// repainted.
void DesktopInventoryWorkbench::syncModelRows(bool sameModel)
{
    const std::size_t held = std::size_t(m_model->size());
    // Counts alone cannot tell 20 rows from 20 different ones. Code that replaces or removes rows
    // must therefore clear m_modelFollowsRows, or the old records would stay on screen. Appending
    // to m_rows leaves the flag set.
    if (!sameModel || !m_modelFollowsRows || held > m_rows.size()) {
        m_model->setRows(m_rows);
    } else if (held < m_rows.size()) {
        // A further page: only its rows go in, the rows already shown stay as they are.
        m_model->appendRows(json::array(m_rows.begin() + std::ptrdiff_t(held), m_rows.end()));
    } else {
        // Nothing new; the rights and the selection painted in the rows may have changed.
        m_table->view()->viewport()->update();
    }
    m_modelFollowsRows = true;
}

// Chooses labels and figures by tab and by the cost right. Without that right the second pill
// repeats the item count under a quantity label, so the cost is not shown.
void DesktopInventoryWorkbench::refreshPills()
{
    const bool sold = m_filters.sold();
    const bool cost = inventoryCostShown();
    QString countLabel = sold ? QStringLiteral("已售") : QStringLiteral("在库");
    QString valueLabel = sold ? QStringLiteral("金额") : (cost ? QStringLiteral("成本") : QStringLiteral("数量"));
    QString count = sold ? m_soldCount : m_summaryCount;
    QString value = sold ? inventoryMoneyText(m_soldAmount) : (cost ? inventoryMoneyText(m_summaryValue) : m_summaryCount);
    // During a first load the stored figures would belong to the previous list.
    if (m_loading && m_rows.empty()) {
        count = QStringLiteral("--");
        value = QStringLiteral("--");
    }
    const auto pill = [this](QLabel *label, const QString &colour, const QString &name, const QString &shown) {
        // The label's own text becomes translated HTML, so the untranslated name and the plain
        // figure are kept beside it as properties.
        label->setProperty("pillLabel", name);
        label->setProperty("pillValue", shown);
        label->setTextFormat(Qt::RichText);
        // Both texts are escaped because the label renders rich text. Passing the three values in
        // one arg call also means that a "%1" inside a value is not replaced in turn.
        label->setText(QStringLiteral("<span style='color:%1'>%2</span> <b style='color:#111827'>%3</b>")
                           .arg(colour, AppScope::literal(this, name).toHtmlEscaped(),
                                leftToRightRuns(shown, label->layoutDirection()).toHtmlEscaped()));
        // Alpha counts to 255 in Qt style sheets: 18 gives a fill of about 7 percent and 36 a
        // border of about 14 percent of the same colour.
        label->setStyleSheet(QStringLiteral("QLabel { border-radius: 13px; padding: 3px 10px; background: %1; border: 1px solid %2; }")
                                 .arg(colour == QLatin1String("#3B82F6") ? QStringLiteral("rgba(59,130,246,18)") : QStringLiteral("rgba(16,185,129,18)"),
                                      colour == QLatin1String("#3B82F6") ? QStringLiteral("rgba(59,130,246,36)") : QStringLiteral("rgba(16,185,129,36)")));
    };
    pill(m_pillCount, QStringLiteral("#3B82F6"), countLabel, count);
    pill(m_pillValue, QStringLiteral("#10B981"), valueLabel, value);
}

void DesktopInventoryWorkbench::refreshBanner()
{
    // With nothing listed the table's placeholder says it, with its own retry; the banner is for a failure over
    // rows that stay shown, so the sentence is never on screen twice.
    const bool shown = !m_needsLogin && !m_loadErrorText.trimmed().isEmpty() && !m_rows.empty();
    m_banner->setVisible(shown);
    if (shown)
        m_bannerText->setText(m_loadErrorText.trimmed());
    // Disabled during a reload, so that repeated clicks do not pile up requests.
    m_bannerRetry->setEnabled(!m_loading);
}

void DesktopInventoryWorkbench::refreshSplit()
{
    if (m_detailPanel)
        m_detailPanel->setVisible(sidePanelShown());
}

// Measures the split itself, because margins or neighbours can make it narrower than the window.
// False until buildUi has created it.
bool DesktopInventoryWorkbench::sidePanelShown() const
{
    return m_split && m_split->width() >= desktop_inventory_workbench::sidePanelBreakpoint;
}

void DesktopInventoryWorkbench::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_filterBar)
        m_filterBar->fitToWidth(width());
    // The layouts have not passed the new size on to m_split yet, and sidePanelShown reads its
    // width. One turn of the event loop later that width is current; the filter bar needs just
    // this widget's own width and can be fitted at once.
    QTimer::singleShot(0, this, [this] { refreshSplit(); });
}

// Builds the panel anew for the current selection, which may be empty, instead of updating it in
// place. The old panel is deleted later because this can run as a consequence of a click on one of
// its own buttons.
void DesktopInventoryWorkbench::refreshDetailPanel()
{
    if (m_detailPanel) {
        m_detailPanel->hide();
        m_detailPanel->deleteLater();
        m_detailPanel = nullptr;
    }
    InventorySidePanelArgs args;
    args.row = m_selected;
    args.sold = m_filters.sold();
    args.openDetail = [this] { startDetached(openSelectedDetail(), QStringLiteral("panel detail")); };
    args.runAction = [this](const json::object &row, const QString &id) {
        startDetached(runRowAction(row, id), QStringLiteral("panel action"));
    };
    m_detailPanel = buildInventorySidePanel(this, std::move(args), m_split);
    m_splitLayout->addWidget(m_detailPanel);
    m_detailPanel->setVisible(sidePanelShown());
}

// Keeps a copy of the record, so the selection survives a change of rows. The highlight is worked
// out from m_selected while painting, so the view has to be repainted by hand.
void DesktopInventoryWorkbench::selectRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->size())
        return;
    m_selected = m_model->recordAt(row);
    m_table->view()->viewport()->update();
    refreshDetailPanel();
}

// ---- loading -----------------------------------------------------------------------------------------------

QCoro::Task<DesktopInventoryWorkbench::AuthContext> DesktopInventoryWorkbench::resolveAuthContext()
{
    // Finds the user and store ids in three steps: no usable session ends in needsLogin, ids
    // stored locally are returned at once, and otherwise the resolver is awaited. One id may come
    // back without the other, so callers test those they need: loadStaffs the user id,
    // loadCategories the store id, load both.
    AuthContext context;
    if (!AppStorage::isInitialized()) {
        context.needsLogin = true;
        co_return context;
    }
    const QString token = AppStorage::token().value_or(QString()).trimmed();
    const bool sessionMissing = token.isEmpty() || !AppStorage::isLoggedIn();
    const ResolvedAuthContext local = AuthContextResolver::readLocal();
    // A missing token alone is not enough to ask for a login; both locally stored ids must be
    // blank as well.
    if (sessionMissing && local.userId.trimmed().isEmpty() && local.storeId.trimmed().isEmpty()) {
        context.needsLogin = true;
        co_return context;
    }
    if (!local.userId.trimmed().isEmpty() && !local.storeId.trimmed().isEmpty()) {
        context.userId = local.userId.trimmed();
        context.storeId = local.storeId.trimmed();
        co_return context;
    }
    AuthResolveOptions options;
    options.requireStoreId = true;
    const ResolvedAuthContext resolved = co_await AuthContextResolver::resolve(options);
    const QString userId = resolved.userId.trimmed();
    // A known user without a resolved store gets a store id derived from the user id: "42" becomes
    // "store_user_42".
    const QString storeId = InventoryRows::firstNonEmpty(
        {resolved.storeId, userId.isEmpty() ? QString() : QStringLiteral("store_user_") + userId,
         AppStorage::isInitialized() ? AppStorage::storeId() : QString(),
         AppStorage::isInitialized() ? AppStorage::resolveStoreIdByUserId(userId) : QString()});
    context.userId = userId;
    context.storeId = storeId;
    if (!userId.isEmpty() && !storeId.isEmpty())
        co_return context;
    // The session is read again because it may have ended during the wait. A lost login sets
    // needsLogin without an error text, and an intact one with missing ids sets hasError, so the
    // screen shows one or the other.
    context.needsLogin = !AppStorage::isInitialized() || AppStorage::token().value_or(QString()).trimmed().isEmpty()
                         || !AppStorage::isLoggedIn();
    context.hasError = !context.needsLogin;
    context.error = context.needsLogin ? QString() : QStringLiteral("门店信息获取失败，请重新登录后重试");
    co_return context;
}

QCoro::Task<void> DesktopInventoryWorkbench::syncPermissionsAndReload(bool forceRefresh)
{
    // Staff rights are refreshed before the list, so that the cost column and the row actions
    // match them. The redraw below already applies new rights to the rows on screen, without
    // waiting for the load. Other accounts go straight to loading.
    QPointer<DesktopInventoryWorkbench> self(this);
    if (AppStorage::isInitialized() && AppStorage::isStaff()) {
        co_await refreshStaffPermissionsIfNeeded(forceRefresh);
        if (!self)
            co_return;
        rebuildFilterBar();
        applyRows();
    }
    if (self)
        co_await load(true, forceRefresh);
}

// Called by the loader for a page, with the filters as they are now and the ids load put into
// m_context. Failures are thrown: they pass through the loader and reach the catch in load, which
// turns them into the error text.
QCoro::Task<json::object> DesktopInventoryWorkbench::fetchPage(int page, int limit, bool forceRefresh)
{
    InventoryService *service = nullptr;
    if (AppScope *scope = AppScope::maybeOf(this))
        service = scope->inventoryService();
    if (!service)
        throw std::runtime_error("no inventory service");
    InventoryFetchOptions options;
    options.productType = m_filters.type;
    options.search = m_filters.searchKeyword;
    options.categoryId = m_filters.categoryId;
    options.categoryIds = m_filters.categoryIds;
    options.staffId = m_filters.staffId;
    options.creditStatus = m_filters.credit;
    const auto [start, end] = dateTexts();
    options.startDate = start;
    options.endDate = end;
    options.forceRefresh = forceRefresh;
    QPointer<DesktopInventoryWorkbench> self(this);
    QCoro::Task<json::object> fetching =
        service->fetchInventory(page, limit, m_filters.status, m_context.storeId, m_context.userId, std::move(options));
    json::object reply = co_await std::move(fetching);
    // Every request failed: an empty answer is a failed load, not an empty store.
    if (InventoryListReply::isFailedLoad(reply))
        throw std::runtime_error("inventory list unreachable");
    // Kept for load, which takes the totals and the notice about an earlier copy from the whole
    // reply, while the loader provides the rows.
    if (self)
        m_lastReply = reply;
    co_return reply;
}

// Used for the request as well as for the list key, so the key describes the dates that were asked
// for.
std::pair<QString, QString> DesktopInventoryWorkbench::dateTexts() const
{
    return InventoryFilterDates::datesOf(m_filters.time, today(), m_filters.customRange);
}

// For slots and setters, which cannot wait. Coroutines that must continue after the list has
// arrived await load directly.
void DesktopInventoryWorkbench::startLoad(bool reset, bool forceRefresh)
{
    startDetached(load(reset, forceRefresh), QStringLiteral("inventory load"));
}

// Loads the first page anew (reset) or appends the next one. Flags and error text are set and
// drawn before the request; rows, totals and selection change once the answer is in.
QCoro::Task<void> DesktopInventoryWorkbench::load(bool reset, bool forceRefresh)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    // A further page is refused while a load runs or when the end is reached. A reset always goes
    // ahead and makes a running load obsolete.
    if (!reset && (m_loading || m_loadingMore || !hasMore()))
        co_return;
    const AuthContext context = co_await resolveAuthContext();
    if (!self)
        co_return;
    m_needsLogin = context.needsLogin;
    if (context.storeId.isEmpty() || context.userId.isEmpty() || context.hasError) {
        m_loading = false;
        m_loadingMore = false;
        m_loadErrorText = context.needsLogin ? QString()
                                             : (context.error.isEmpty() ? QStringLiteral("门店信息获取失败，请重新登录后重试") : context.error);
        // Without a complete account a reset empties the list and its figures, since they may
        // belong to the previous user. A failed attempt at a further page keeps the rows already
        // shown.
        if (reset) {
            m_loader->cancel();
            m_rows = json::array();
            m_modelFollowsRows = false;
            m_selected.reset();
            m_summaryCount = m_summaryValue = m_soldCount = m_soldAmount = QStringLiteral("--");
        }
        applyRows();
        co_return;
    }
    m_context = context;
    // If load 5 is still waiting when a new search starts load 6, the answer to 5 finds a
    // different number after its wait and returns without touching anything. The flags are then
    // left for load 6 to clear.
    const quint64 generation = ++m_loadGeneration;
    if (reset) {
        m_loading = true;
        m_loadErrorText.clear();
        m_needsLogin = false;
    } else {
        m_loadingMore = true;
    }
    // Must be set before the loader is called, as fetchPage is given its value from there.
    m_pendingForce = forceRefresh && reset;
    applyRows();

    // Counted in the loader's raw rows, not in m_rows, because blank rows are skipped and
    // buildDisplayItems can change the number shown.
    const std::size_t before = m_loader->rows().size();
    bool failed = false;
    bool landed = false;
    try {
        QCoro::Task<bool> loading = reset ? m_loader->reload() : m_loader->loadMore();
        landed = co_await std::move(loading);
    } catch (...) {
        // Just noted here: the generation check comes first, so that the failure of an outdated
        // load does not put an error over newer results.
        failed = true;
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    m_loadingMore = false;
    if (failed) {
        m_loadErrorText = QStringLiteral("库存加载失败，请重试");
        if (reset) {
            // The figures of a list that did not load are unknown, not those of the load before; and the rows
            // of another filter or search are never shown as this one's result.
            m_summaryCount = m_summaryValue = m_soldCount = m_soldAmount = QStringLiteral("--");
            // m_rowsKey describes the filters the shown rows were loaded with. If it still
            // matches, a failed refresh leaves them in place under the banner.
            if (m_rowsKey != m_filters.listKey(dateTexts())) {
                m_rows = json::array();
                m_modelFollowsRows = false;
            }
            if (m_rows.empty())
                m_selected.reset();
        }
        applyRows();
        co_return;
    }
    // The loader took in no page, so the rows stay as they are; the redraw removes the loading
    // display.
    if (!landed) {
        applyRows();
        co_return;
    }
    const json::array &all = m_loader->rows();
    json::array pageRows;
    // With 20 rows before and 37 now, indexes 20 to 36 are converted. Should the loader hold fewer
    // than before, the minimum makes the range empty instead of starting past the end.
    const std::size_t first = reset ? 0 : std::min(before, all.size());
    for (std::size_t i = first; i < all.size(); ++i) {
        const json::object *row = all[i].if_object();
        // Entries that are not objects, or are empty, are dropped here, because the code below
        // reads rows as objects without asking again.
        if (row && !row->empty())
            pageRows.push_back(InventoryRows::normalizeInventoryRow(*row));
    }
    json::array display = m_filters.status == QLatin1String("sold") ? std::move(pageRows)
                                                            : InventoryRows::buildDisplayItems(std::move(pageRows), m_filters.type);
    for (json::value &row : display)
        InventoryRows::rememberImage(row.as_object());
    if (reset) {
        // Rows the client answered from its earlier copy: they stay, under the line that says they are the last ones.
        if (const std::optional<QString> copy = ApiReply::earlierCopyReason(m_lastReply))
            m_loadErrorText = earlierCopySentence(*copy);
        // The totals describe the list as a whole, so they are taken from the first page and left
        // alone when further pages arrive.
        const json::object summary = InventoryListReply::summary(m_lastReply);
        if (m_filters.status == QLatin1String("sold")) {
            m_soldCount = InventoryListReply::pickSummary(summary, {"soldCount", "sold_count", "totalCount", "total_count", "count"});
            m_soldAmount = InventoryListReply::pickSummary(summary, {"soldAmount", "sold_amount", "totalAmount", "total_amount", "amount"});
        } else {
            m_summaryCount = InventoryListReply::pickSummary(summary, {"totalCount", "total_count", "inventoryCount", "count", "qty"});
            m_summaryValue = InventoryListReply::pickSummary(summary, {"totalValue", "total_value", "totalCost", "total_cost", "cost_total"});
            // If the reply has no count, the quantities of the rows just loaded are added up: rows
            // of 1, 1 and 3 give "5".
            if (m_summaryCount == QLatin1String("--") || m_summaryCount.isEmpty()) {
                qint64 sum = 0;
                for (const json::value &row : display)
                    sum += InventoryRows::qty(row.get_object());
                m_summaryCount = QString::number(sum);
            }
        }
        m_rows = std::move(display);
        m_rowsKey = m_filters.listKey(dateTexts());
        m_modelFollowsRows = false;
        // The selected row is searched by id in the new list, so the panel gets the fresh record
        // instead of the old copy. If it is gone, the first row is selected; an empty list leaves
        // nothing selected.
        std::optional<json::object> selection;
        if (m_selected) {
            const QString previous = InventoryRows::rowId(*m_selected);
            for (const json::value &row : m_rows) {
                if (InventoryRows::rowId(row.get_object()) == previous) {
                    selection = row.get_object();
                    break;
                }
            }
        }
        if (!selection && !m_rows.empty())
            selection = m_rows.front().get_object();
        m_selected = selection;
    } else {
        // Added at the end with m_modelFollowsRows left set, so applyRows passes just these rows
        // to the model.
        for (json::value &row : display)
            m_rows.push_back(std::move(row));
    }
    applyRows();
}

// ---- filters -----------------------------------------------------------------------------------------------

void DesktopInventoryWorkbench::applyFiltersAndReload()
{
    // Common end of the simpler filter setters. The reload is forced, unlike those after a change
    // of tab, product type or search text.
    rebuildFilterBar();
    startLoad(true, true);
}

// Choosing the current tab again does nothing. Otherwise the credit filter, which applies to
// sales, falls back to "all" outside the sold tab, and the categories are fetched again because
// their lists depend on the tab.
void DesktopInventoryWorkbench::setStatus(const QString &status)
{
    if (status == m_filters.status)
        return;
    m_filters.status = status;
    m_selected.reset();
    if (status != QLatin1String("sold"))
        m_filters.credit = QStringLiteral("all");
    // Emptied before the redraw, so that rows of the old tab do not appear under the new tab's
    // columns while the request runs.
    m_rows = json::array();
    m_modelFollowsRows = false;
    rebuildFilterBar();
    applyRows();
    startDetached(loadCategories(), QStringLiteral("inventory categories"));
    startLoad(true);
}

// The chosen category is cleared because categories are fetched per product type. The old rows
// stay visible until the answer comes; should it fail, the changed list key makes load remove
// them.
void DesktopInventoryWorkbench::setProductType(const QString &type)
{
    if (type == m_filters.type)
        return;
    m_filters.type = type;
    m_selected.reset();
    m_filters.clearCategory();
    rebuildFilterBar();
    refreshDetailPanel();
    startDetached(loadCategories(), QStringLiteral("inventory categories"));
    startLoad(true);
}

void DesktopInventoryWorkbench::setCustomRange(const InventoryDateRange &range)
{
    m_filters.time = QStringLiteral("custom");
    m_filters.customRange = range;
    m_filters.timeLabel = InventoryFilterDates::chipLabel(range);
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setTimeFilter(const QString &filter, const QString &label)
{
    m_filters.time = filter;
    m_filters.timeLabel = label;
    // Forgetting the range also means that the range dialog opens on the current month next time.
    m_filters.customRange.reset();
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setCreditFilter(const QString &filter)
{
    m_filters.credit = filter;
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setCategoryFilter(const QString &id, const QString &ids, const QString &label)
{
    // The three values are compared together, because a choice of several categories may differ in
    // ids alone.
    if (id == m_filters.categoryId && ids == m_filters.categoryIds && label == m_filters.categoryLabel)
        return;
    m_filters.categoryId = id;
    m_filters.categoryIds = ids;
    m_filters.categoryLabel = label;
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setStaffFilter(const QString &id, const QString &label)
{
    m_filters.staffId = id;
    m_filters.staffLabel = label;
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::clearAllFilters()
{
    m_filters.clearChips();
    applyFiltersAndReload();
}

// A burst of typing ends in one request, 320 ms after the last change. The text is trimmed before
// comparing, so a space added after "abc" asks for nothing.
void DesktopInventoryWorkbench::onSearchChanged(const QString &text)
{
    m_searchDebounce->call([this, text] {
        const QString keyword = text.trimmed();
        if (keyword == m_filters.searchKeyword)
            return;
        m_filters.searchKeyword = keyword;
        startLoad(true);
    });
}

QCoro::Task<void> DesktopInventoryWorkbench::bootstrapFilters()
{
    if (m_filtersBootstrapped)
        co_return;
    // Set before the first wait, so that a second call during loading returns at once.
    m_filtersBootstrapped = true;
    QPointer<DesktopInventoryWorkbench> self(this);
    // Both tasks are started before either is awaited, and QCoro tasks begin running when created,
    // so the two requests overlap instead of following each other.
    QCoro::Task<void> categories = loadCategories();
    QCoro::Task<void> staffs = loadStaffs();
    co_await std::move(categories);
    if (self)
        co_await std::move(staffs);
}

QCoro::Task<void> DesktopInventoryWorkbench::loadStaffs()
{
    // An unknown user or a destroyed widget ends this early; the staff options held so far then
    // remain.
    QPointer<DesktopInventoryWorkbench> self(this);
    const AuthContext context = co_await resolveAuthContext();
    if (!self || context.userId.isEmpty())
        co_return;
    const ApiReadOwner owner(this);
    json::array options = co_await fetchInventoryStaffOptions(context.userId, owner);
    if (!self)
        co_return;
    m_staffOptions = std::move(options);
}

QCoro::Task<void> DesktopInventoryWorkbench::loadCategories()
{
    // Fetches the category lists for the current product type and tab. When the account, the
    // service or the answer is missing, the previous lists are kept.
    QPointer<DesktopInventoryWorkbench> self(this);
    const AuthContext context = co_await resolveAuthContext();
    if (!self || context.storeId.isEmpty())
        co_return;
    InventoryService *service = nullptr;
    if (AppScope *scope = AppScope::maybeOf(this))
        service = scope->inventoryService();
    if (!service)
        co_return;
    const QString status = m_filters.sold() ? QStringLiteral("sold") : QStringLiteral("available");
    std::optional<InventoryCategoryLists> lists = co_await fetchInventoryCategoryLists(service, context.storeId, m_filters.type, status);
    if (!self || !lists)
        co_return;
    m_categoryParents = std::move(lists->parents);
    m_categoryOptions = std::move(lists->children);
    // A chosen category may not exist in the new lists, and then the filter is cleared so that the
    // chip does not name it any more. "all" and "multiple" are not ids of single categories and
    // are left out of the search.
    if (m_filters.categoryId != QLatin1String("all") && m_filters.categoryId != QLatin1String("multiple")) {
        bool found = false;
        for (const json::value &child : m_categoryOptions)
            found = found || firstNonEmptyText(child, {"id"}) == m_filters.categoryId;
        if (!found) {
            m_filters.clearCategory();
            rebuildFilterBar();
        }
    }
}

QCoro::Task<void> DesktopInventoryWorkbench::showCategoryPicker()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    // Both lists being empty means they have not arrived yet, or failed to; opening the picker is
    // the occasion to try again.
    if (m_categoryOptions.empty() && m_categoryParents.empty()) {
        co_await loadCategories();
        if (!self)
            co_return;
    }
    const std::optional<InventoryCategoryChoice> choice =
        co_await showInventoryCategoryPicker(this, m_categoryOptions, m_categoryParents, m_filters.categoryId, m_filters.categoryIds);
    if (!self || !choice)
        co_return;
    // A choice with a blank id or name means no restriction, and is stored under the values that
    // stand for all categories.
    setCategoryFilter(choice->id.isEmpty() ? QStringLiteral("all") : choice->id, choice->ids,
                      choice->name.isEmpty() ? QStringLiteral("全部分类") : choice->name);
}

QCoro::Task<void> DesktopInventoryWorkbench::pickCustomRange()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const QDate now = today();
    // Opens on the range in use, or on the current month if there is none. Dismissing the dialog
    // leaves the filter as it was.
    const InventoryDateRange initial = m_filters.customRange ? *m_filters.customRange : InventoryFilterDates::thisMonth(now);
    const std::optional<InventoryDateRange> range = co_await showInventoryDateRangeDialog(this, initial, now);
    if (self && range)
        setCustomRange(*range);
}

QCoro::Task<void> DesktopInventoryWorkbench::showAnchoredFilterMenu(QPushButton *anchorButton, QString which)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    // The button is watched as well as the widget, since either can disappear while the staff list
    // loads or the menu is open.
    QPointer<QPushButton> anchor(anchorButton);
    if (which == QLatin1String("staff") && m_staffOptions.empty()) {
        co_await loadStaffs();
        if (!self || !anchor)
            co_return;
    }
    // Built after the staff list has been loaded, so that its names are in the menu.
    const InventoryFilterMenu menu = inventoryFilterMenu(which, m_filters, m_staffOptions);
    const std::optional<QString> chosen =
        co_await showInventoryAnchoredMenu(anchor, anchor ? anchor->rect() : QRect(), menu.items, menu.current, menu.minWidth);
    if (!self || !chosen)
        co_return;
    // Tested before the comparison with the current entry, so that choosing "custom" while it is
    // already active opens the dialog again for a different range.
    if (which == QLatin1String("time") && *chosen == QLatin1String("custom")) {
        co_await pickCustomRange();
        co_return;
    }
    if (*chosen == menu.current)
        co_return;
    // The menu returns an id, but the staff and time chips display a name, so it is looked up in
    // the same items.
    QString name;
    for (const InventoryMenuItem &item : menu.items)
        if (item.id == *chosen)
            name = item.name;
    if (which == QLatin1String("type"))
        setProductType(*chosen);
    else if (which == QLatin1String("staff"))
        setStaffFilter(*chosen, name);
    else if (which == QLatin1String("time"))
        setTimeFilter(*chosen, name);
    else
        setCreditFilter(*chosen);
}

QCoro::Task<void> DesktopInventoryWorkbench::openSmartEntry()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (!isVisible())
        co_return;
    // The dialog needs a definite type: a filter of "new" is passed on, while one such as "all"
    // becomes "used".
    const QString type = (m_filters.type == QLatin1String("new") || m_filters.type == QLatin1String("used") || m_filters.type == QLatin1String("accessory"))
                             ? m_filters.type
                             : QStringLiteral("used");
    co_await showDesktopSmartEntryDialog(this, type);
    // Reloads however the dialog ended, as its result is not examined here.
    if (self)
        co_await load(true, true);
}


// ---- row actions -------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopInventoryWorkbench::runRowAction(json::object row, QString actionId, QRect anchor)
{
    // Hands back the task of the row actions without awaiting it. The anchor is a rectangle in
    // m_table's coordinates; the side panel starts actions without giving one.
    return m_actions->run(std::move(row), std::move(actionId), m_table, anchor);
}

QCoro::Task<void> DesktopInventoryWorkbench::openSelectedDetail()
{
    if (!m_selected)
        co_return;
    co_await m_actions->openDetail(*m_selected);
}

// Removes by product id, not row id, so several rows of one product go together, and a selection
// on that product is cleared. The loader keeps its own rows, and load counts those when it
// appends, so the next page still starts at the right place.
void DesktopInventoryWorkbench::dropProductRows(const QString &productId)
{
    json::array kept;
    for (const json::value &value : m_rows)
        if (InventoryRows::productId(value.get_object()) != productId)
            kept.push_back(value);
    m_rows = std::move(kept);
    m_modelFollowsRows = false;
    if (m_selected && InventoryRows::productId(*m_selected) == productId)
        m_selected.reset();
    applyRows();
}

QLineEdit *DesktopInventoryWorkbench::searchField() const
{
    return m_filterBar ? m_filterBar->searchField() : nullptr;
}

#include "desktop/inventory/desktop_inventory_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/lists/debouncer.h"
#include "core/lists/paged_list_loader.h"
#include "core/network/api_client.h"
#include "core/product/product_preview_payload.h"
#include "core/images/app_image_url.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/dashboard_refresh_helper.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/printing/desktop_receipt_dialog.h"
#include "desktop/inventory/desktop_new_phone_units_dialog.h"
#include "desktop/inventory/desktop_product_detail_dialog.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/inventory/desktop_product_edit_dialog.h"
#include "desktop/inventory/desktop_sale_detail_dialog.h"
#include "desktop/inventory/desktop_sale_dialog.h"
#include "desktop/inventory/desktop_smart_entry_dialog.h"
#include "desktop/inventory/inventory_anchored_menu.h"
#include "desktop/inventory/inventory_categories.h"
#include "desktop/inventory/inventory_date_range_dialog.h"
#include "desktop/inventory/inventory_table_columns.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "features/inventory/data/inventory_list_reply.h"
#include "features/inventory/data/inventory_service.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {
namespace desktop_inventory_workbench {

using namespace InventoryRows;

constexpr int pageSize = 20;
constexpr int sidePanelBreakpoint = 1100;

bool canViewCost()
{
    return AppStorage::isInitialized() && resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canViewCost);
}

QString moneyText(const QString &text)
{
    return desktopMoney(json::value(toJsonString(text)));
}

QString segStyle(bool active)
{
    return active ? QStringLiteral("QPushButton { background: #FFEB3B; color: black; border: none; border-radius: 8px; padding: 6px 14px; font-weight: 700; }")
                  : QStringLiteral("QPushButton { background: #F3F4F6; color: #374151; border: none; border-radius: 8px; padding: 6px 14px; }");
}

QString filterStyle(bool active, bool clear)
{
    if (clear)
        return QStringLiteral("QPushButton { background: #F3F4F6; border: 1px solid #E5E7EB; color: #4B5563; border-radius: 8px; padding: 0 10px; }");
    return active ? QStringLiteral("QPushButton { background: #FFF7E0; border: 1px solid #F6D27A; color: #B45309; border-radius: 8px; padding: 0 10px; font-weight: 700; }")
                  : QStringLiteral("QPushButton { background: #F8FAFD; border: 1px solid #E6EAF2; color: #374151; border-radius: 8px; padding: 0 10px; }");
}

struct TypeLook {
    QString text;
    QColor color;
};

TypeLook typeLook(const QString &type)
{
    if (type == QLatin1String("used"))
        return {QStringLiteral("二手"), QColor(0xF59E0B)};
    if (type == QLatin1String("new"))
        return {QStringLiteral("全新"), QColor(0x3B82F6)};
    if (type == QLatin1String("accessory"))
        return {QStringLiteral("配件"), QColor(0x10B981)};
    return {QStringLiteral("其他"), QColor(0x6B7280)};
}

QString soldQuantityText(const json::object &row)
{
    const QString text = firstNonEmpty(row, {"soldQuantity", "quantity"});
    return text.isEmpty() ? QStringLiteral("1") : text;
}

QString priceTextOf(const json::object &row, bool sold)
{
    const QString text = sold ? firstNonEmpty(row, {"sale_price", "salePrice", "retail_price", "retail", "price"})
                              : firstNonEmpty(row, {"retail_price", "retail", "price"});
    return moneyText(text);
}

DesktopChipSpec chip(const QString &id, const QString &label, QColor background, QColor text)
{
    return DesktopChipSpec{id, label, background, text};
}

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString withPreview(const QString &route, const json::object &row)
{
    return appendProductPreviewToRoute(route, row);
}

} // namespace desktop_inventory_workbench
} // namespace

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
            return fetchPage(page, desktop_inventory_workbench::pageSize, m_pendingForce && page == 1);
        },
        options, this);
    m_searchDebounce = new Debouncer(320ms, this);
    buildUi();
    // Built before it is placed under the window's scope, and kept across language switches: its own texts
    // follow the scope.
    m_scopeBinding = new AppScopeBinding(this, [this] { retranslate(); });
    // The first page loads right away, shown or not; a pending scan keyword becomes the search first.
    QTimer::singleShot(0, this, [this] {
        takePendingScanKeyword();
        m_started = true;
        startDetached(bootstrapFilters(), QStringLiteral("inventory filters"));
        startDetached(syncPermissionsAndReload(false), QStringLiteral("inventory first load"));
    });
}

DesktopInventoryWorkbench::~DesktopInventoryWorkbench() = default;

QDate DesktopInventoryWorkbench::today() const
{
    return m_hooks.today ? m_hooks.today() : QDate::currentDate();
}

void DesktopInventoryWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    const bool changed = args.refreshToken != m_refreshToken;
    m_refreshToken = args.refreshToken;
    m_isActive = args.isActive;
    if (changed && args.isActive && m_started) {
        takePendingScanKeyword();
        startDetached(syncPermissionsAndReload(true), QStringLiteral("inventory reselect"));
    }
}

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

void DesktopInventoryWorkbench::takePendingScanKeyword()
{
    if (!AppStorage::isInitialized())
        return;
    const QString key = QString(StorageKeys::pendingScanOutbound);
    const std::optional<json::object> stored = AppStorage::getJson(key);
    const QString keyword = stored ? firstNonEmptyText(*stored, {"keyword"}, EmptyTexts::blankOrNull) : QString();
    if (keyword.isEmpty())
        return;
    startDetached(AppStorage::remove(key), QStringLiteral("scan keyword taken"));
    m_status = QStringLiteral("in_stock");
    m_searchKeyword = keyword;
    if (m_search) {
        const QSignalBlocker block(m_search);
        m_search->setText(keyword);
    }
    rebuildFilterBar();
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
    m_splitLayout->addWidget(m_tablePanel, 7);
    m_pageLayout->addWidget(m_split, 1);

    auto *scaffold = new DesktopModuleScaffold(QStringLiteral("库存管理"), QStringLiteral("在库商品工作台"), buildFilterBar(), body, this);
    outer->addWidget(scaffold);

    rebuildTableIfNeeded();
    applyRows();
}

QWidget *DesktopInventoryWorkbench::buildFilterBar()
{
    m_filterHost = new QFrame;
    m_filterHost->setObjectName(QStringLiteral("inventoryFilterBar"));
    m_filterHost->setStyleSheet(QStringLiteral("QFrame#inventoryFilterBar { background: white; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(m_filterHost);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto *segments = new QWidget(m_filterHost);
    segments->setObjectName(QStringLiteral("inventoryStatusSegments"));
    auto *segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(4);
    row->addWidget(segments);

    auto *scroll = new QScrollArea(m_filterHost);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(40);
    auto *buttons = new QWidget(scroll);
    m_filterButtons = new QHBoxLayout(buttons);
    m_filterButtons->setContentsMargins(0, 0, 0, 0);
    m_filterButtons->setSpacing(6);
    scroll->setWidget(buttons);
    row->addWidget(scroll, 1);

    m_search = new QLineEdit(m_filterHost);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->setPlaceholderText(AppScope::literal(this, QStringLiteral("IMEI / 型号")));
    m_search->setFixedHeight(32);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #F8FAFD; border: 1px solid #E6EAF2; border-radius: 8px; padding: 0 8px; }"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_clearSearch)
            m_clearSearch->setVisible(!text.isEmpty());
        onSearchChanged(text);
    });
    row->addWidget(m_search);
    m_clearSearch = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x9CA3AF)), QString(), m_filterHost);
    m_clearSearch->setObjectName(QStringLiteral("inventorySearchClear"));
    m_clearSearch->setFlat(true);
    m_clearSearch->setFixedSize(24, 24);
    m_clearSearch->hide();
    connect(m_clearSearch, &QPushButton::clicked, this, [this] { m_search->clear(); });
    row->addWidget(m_clearSearch);
    m_stockIn = new DesktopPrimaryButton(QStringLiteral("入库"), appIcon(QStringLiteral("smart_entry"), QColor(0x111827)), m_filterHost);
    m_stockIn->setObjectName(QStringLiteral("inventoryStockIn"));
    connect(m_stockIn, &QPushButton::clicked, this, [this] { startDetached(openSmartEntry(), QStringLiteral("smart entry")); });
    row->addWidget(m_stockIn);
    rebuildFilterBar();
    return m_filterHost;
}

void DesktopInventoryWorkbench::rebuildFilterBar()
{
    if (!m_filterHost)
        return;
    auto *segments = m_filterHost->findChild<QWidget *>(QStringLiteral("inventoryStatusSegments"));
    if (segments) {
        // The pressed button may be the one being replaced: it goes once its signal has returned.
        for (QPushButton *old : segments->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
            segments->layout()->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        auto *layout = static_cast<QHBoxLayout *>(segments->layout());
        for (const auto &[status, label] : {std::pair{QStringLiteral("in_stock"), QStringLiteral("在库")},
                                            std::pair{QStringLiteral("sold"), QStringLiteral("已售")}}) {
            auto *button = new QPushButton(AppScope::literal(this, label), segments);
            button->setObjectName(QStringLiteral("inventoryStatus_") + status);
            button->setStyleSheet(desktop_inventory_workbench::segStyle(m_status == status));
            connect(button, &QPushButton::clicked, this, [this, status = status] { setStatus(status); });
            layout->addWidget(button);
            button->show();
        }
    }
    while (QLayoutItem *item = m_filterButtons->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const auto addButton = [this](const QString &name, const QString &label, bool active, bool clear, std::function<void(QPushButton *)> onTap) {
        QString shown = AppScope::literal(this, label);
        const QFontMetrics metrics(font());
        shown = metrics.elidedText(shown, Qt::ElideRight, 110);
        auto *button = new QPushButton(shown, m_filterButtons->parentWidget());
        if (!clear) {
            button->setIcon(appIcon(QStringLiteral("chevron_down"), active ? QColor(0xB45309) : QColor(0x374151)));
            button->setLayoutDirection(Qt::RightToLeft);
        }
        button->setObjectName(name);
        button->setProperty("sourceLabel", label);
        button->setFixedHeight(32);
        button->setStyleSheet(desktop_inventory_workbench::filterStyle(active, clear));
        connect(button, &QPushButton::clicked, this, [button, onTap] { onTap(button); });
        m_filterButtons->addWidget(button);
        button->show();
    };
    const QString typeLabel = m_type == QLatin1String("used")        ? QStringLiteral("二手")
                              : m_type == QLatin1String("new")       ? QStringLiteral("全新")
                              : m_type == QLatin1String("accessory") ? QStringLiteral("配件")
                                                                     : QStringLiteral("类型");
    addButton(QStringLiteral("inventoryFilterType"), typeLabel, m_type != QLatin1String("all"), false, [this](QPushButton *b) {
        startDetached(showAnchoredFilterMenu(b, QStringLiteral("type")), QStringLiteral("type menu"));
    });
    addButton(QStringLiteral("inventoryFilterCategory"), m_categoryId == QLatin1String("all") ? QStringLiteral("分类") : m_categoryLabel,
              m_categoryId != QLatin1String("all"), false,
              [this](QPushButton *) { startDetached(showCategoryPicker(), QStringLiteral("category picker")); });
    addButton(QStringLiteral("inventoryFilterStaff"), m_staffId == QLatin1String("all") ? QStringLiteral("店员") : m_staffLabel,
              m_staffId != QLatin1String("all"), false, [this](QPushButton *b) {
                  startDetached(showAnchoredFilterMenu(b, QStringLiteral("staff")), QStringLiteral("staff menu"));
              });
    addButton(QStringLiteral("inventoryFilterTime"), m_time == QLatin1String("all") ? QStringLiteral("时间") : m_timeLabel,
              m_time != QLatin1String("all"), false, [this](QPushButton *b) {
                  startDetached(showAnchoredFilterMenu(b, QStringLiteral("time")), QStringLiteral("time menu"));
              });
    if (m_status == QLatin1String("sold")) {
        addButton(QStringLiteral("inventoryFilterCredit"), m_credit == QLatin1String("unsettled") ? QStringLiteral("未结清") : QStringLiteral("收款"),
                  m_credit == QLatin1String("unsettled"), false, [this](QPushButton *b) {
                      startDetached(showAnchoredFilterMenu(b, QStringLiteral("credit")), QStringLiteral("credit menu"));
                  });
    }
    if (anyFilterSet())
        addButton(QStringLiteral("inventoryFilterClear"), QStringLiteral("清除"), false, true, [this](QPushButton *) { clearAllFilters(); });
    m_filterButtons->addStretch(1);

    const int available = width();
    if (m_search)
        m_search->setFixedWidth(available >= 1200 ? 200 : available >= 900 ? 168 : 140);
    if (m_stockIn)
        m_stockIn->setVisible(AppStorage::isInitialized() && checkAddInventoryPermission());
}

bool DesktopInventoryWorkbench::anyFilterSet() const
{
    return m_type != QLatin1String("all") || m_categoryId != QLatin1String("all") || m_staffId != QLatin1String("all")
           || m_time != QLatin1String("all") || (m_status == QLatin1String("sold") && m_credit != QLatin1String("all"));
}

void DesktopInventoryWorkbench::rebuildTableIfNeeded()
{
    using namespace desktop_inventory_workbench;
    const bool sold = m_status == QLatin1String("sold");
    const bool cost = canViewCost();
    const QString signature = QStringLiteral("%1|%2").arg(m_status).arg(cost);
    if (signature == m_tableSignature && m_table)
        return;
    m_tableSignature = signature;
    if (m_table) {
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
    m_model->setRowBackground([this](const json::object &record, int) {
        if (m_selected && rowId(*m_selected) == rowId(record))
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
        selectRow(index.row());
        startDetached(openSelectedDetail(), QStringLiteral("inventory detail"));
    });
    connect(m_table, &DesktopDataTable::actionTriggered, this, [this](int row, const QString &id) {
        const json::object record = m_model->recordAt(row);
        QRect anchor = m_table->view()->visualRect(m_model->index(row, m_model->columnCount() - 1));
        anchor.moveTopLeft(m_table->view()->viewport()->mapTo(m_table, anchor.topLeft()));
        startDetached(runRowAction(record, id, anchor), QStringLiteral("inventory row action"));
    });
    connect(m_table, &DesktopDataTable::nearEnd, this, [this] {
        if (!m_rows.empty())
            startLoad(false);
    });
    connect(m_table->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_table->view()->verticalScrollBar();
        if (!m_loading && !m_loadingMore && hasMore() && value >= bar->maximum() - 240)
            startLoad(false);
    });
    m_tablePanelLayout->insertWidget(1, m_table, 1);
    m_tablePanelLayout->removeWidget(m_footer);
    m_tablePanelLayout->addWidget(m_footer);
}

bool DesktopInventoryWorkbench::hasMore() const
{
    return m_loader->hasMore();
}

QStringList DesktopInventoryWorkbench::rowActionLabels(const json::object &row) const
{
    return actionLabelsFor(row, AppStorage::isInitialized() && checkDeletePermission(),
                           AppStorage::isInitialized() && checkSellPermission());
}

QStringList DesktopInventoryWorkbench::actionLabelsFor(const json::object &row, bool mayDelete, bool maySell) const
{
    QStringList labels;
    if (m_status == QLatin1String("sold")) {
        if (mayDelete)
            labels << QStringLiteral("编辑");
        labels << QStringLiteral("详情") << QStringLiteral("撤回");
        if (InventoryRows::isCreditSale(row) && InventoryRows::creditAmountOf(row) > 0)
            labels << QStringLiteral("结清");
        labels << QStringLiteral("打印票");
        return labels;
    }
    if (mayDelete)
        labels << QStringLiteral("删除");
    labels << QStringLiteral("详细") << QStringLiteral("推广");
    if (mayDelete)
        labels << QStringLiteral("编辑");
    if (maySell && !InventoryRows::isAccessoryZeroStock(row))
        labels << QStringLiteral("出库");
    return labels;
}

QStringList DesktopInventoryWorkbench::columnLabels() const
{
    QStringList labels;
    for (const DesktopTableColumn &column : m_table->columns())
        labels << column.label;
    return labels;
}

void DesktopInventoryWorkbench::applyRows()
{
    m_paintMayDelete = AppStorage::isInitialized() && checkDeletePermission();
    m_paintMaySell = AppStorage::isInitialized() && checkSellPermission();
    const DesktopRecordTableModel *shownModel = m_model;
    rebuildTableIfNeeded();
    syncModelRows(m_model == shownModel);
    m_table->setLoading(m_loading && m_rows.empty());
    if (m_emptyText) {
        QString text = QStringLiteral("暂无库存数据");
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

void DesktopInventoryWorkbench::retranslate()
{
    if (m_bannerRetry)
        m_bannerRetry->setText(AppScope::literal(this, QStringLiteral("重试")));
    if (m_search)
        m_search->setPlaceholderText(AppScope::literal(this, QStringLiteral("IMEI / 型号")));
    rebuildFilterBar();
    if (m_footer)
        refreshFooter();
    if (m_pillCount && m_pillValue)
        refreshPills();
    refreshDetailPanel();
}

void DesktopInventoryWorkbench::syncModelRows(bool sameModel)
{
    const std::size_t held = std::size_t(m_model->size());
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

void DesktopInventoryWorkbench::refreshPills()
{
    using namespace desktop_inventory_workbench;
    const bool sold = m_status == QLatin1String("sold");
    const bool cost = canViewCost();
    QString countLabel = sold ? QStringLiteral("已售") : QStringLiteral("在库");
    QString valueLabel = sold ? QStringLiteral("金额") : (cost ? QStringLiteral("成本") : QStringLiteral("数量"));
    QString count = sold ? m_soldCount : m_summaryCount;
    QString value = sold ? moneyText(m_soldAmount) : (cost ? moneyText(m_summaryValue) : m_summaryCount);
    if (m_loading && m_rows.empty()) {
        count = QStringLiteral("--");
        value = QStringLiteral("--");
    }
    const auto pill = [this](QLabel *label, const QString &colour, const QString &name, const QString &shown) {
        label->setProperty("pillLabel", name);
        label->setProperty("pillValue", shown);
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<span style='color:%1'>%2</span> <b style='color:#111827'>%3</b>")
                           .arg(colour, AppScope::literal(this, name).toHtmlEscaped(), shown.toHtmlEscaped()));
        label->setStyleSheet(QStringLiteral("QLabel { border-radius: 13px; padding: 3px 10px; background: %1; border: 1px solid %2; }")
                                 .arg(colour == QLatin1String("#3B82F6") ? QStringLiteral("rgba(59,130,246,18)") : QStringLiteral("rgba(16,185,129,18)"),
                                      colour == QLatin1String("#3B82F6") ? QStringLiteral("rgba(59,130,246,36)") : QStringLiteral("rgba(16,185,129,36)")));
    };
    pill(m_pillCount, QStringLiteral("#3B82F6"), countLabel, count);
    pill(m_pillValue, QStringLiteral("#10B981"), valueLabel, value);
}

void DesktopInventoryWorkbench::refreshBanner()
{
    const bool shown = !m_needsLogin && !m_loadErrorText.trimmed().isEmpty();
    m_banner->setVisible(shown);
    if (shown)
        m_bannerText->setText(m_loadErrorText.trimmed());
    m_bannerRetry->setEnabled(!m_loading);
}

void DesktopInventoryWorkbench::refreshSplit()
{
    if (m_detailPanel)
        m_detailPanel->setVisible(sidePanelShown());
}

bool DesktopInventoryWorkbench::sidePanelShown() const
{
    return m_split && m_split->width() >= desktop_inventory_workbench::sidePanelBreakpoint;
}

void DesktopInventoryWorkbench::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_search)
        m_search->setFixedWidth(width() >= 1200 ? 200 : width() >= 900 ? 168 : 140);
    QTimer::singleShot(0, this, [this] { refreshSplit(); });
}

void DesktopInventoryWorkbench::refreshDetailPanel()
{
    using namespace desktop_inventory_workbench;
    if (m_detailPanel) {
        m_detailPanel->hide();
        m_detailPanel->deleteLater();
        m_detailPanel = nullptr;
    }
    const bool sold = m_status == QLatin1String("sold");
    const bool cost = canViewCost();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    QList<QWidget *> actions;
    if (!m_selected) {
        auto *hint = new Text(QStringLiteral("点击表格中的商品查看详情"), content);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
        column->addStretch(1);
        column->addWidget(hint);
        column->addStretch(1);
    } else {
        const json::object &row = *m_selected;
        auto *open = new QPushButton(AppScope::literal(this, sold ? QStringLiteral("完整详情") : QStringLiteral("打开详情")));
        open->setObjectName(QStringLiteral("inventoryPanelOpen"));
        open->setFlat(true);
        connect(open, &QPushButton::clicked, this, [this] { startDetached(openSelectedDetail(), QStringLiteral("panel detail")); });
        actions << open;
        auto *scroll = new QScrollArea(content);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *inner = new QWidget(scroll);
        auto *lines = new QVBoxLayout(inner);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        const QString image = imageOf(row);
        if (!image.isEmpty()) {
            auto *picture = new AppNetworkImage(AppImageUrl::displayUrl(image), AppNetworkImageOptions{}, inner);
            picture->setFixedSize(120, 120);
            lines->addWidget(picture, 0, Qt::AlignHCenter);
        } else {
            auto *placeholder = new QLabel(inner);
            placeholder->setPixmap(appIcon(QStringLiteral("phone"), QColor(0xC0C4CC)).pixmap(56, 56));
            placeholder->setAlignment(Qt::AlignCenter);
            placeholder->setFixedSize(120, 120);
            placeholder->setStyleSheet(QStringLiteral("background: #F3F4F6; border-radius: 12px;"));
            lines->addWidget(placeholder, 0, Qt::AlignHCenter);
        }
        auto *title = new QLabel(titleOf(row), inner);
        title->setObjectName(QStringLiteral("inventoryPanelTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-weight: 800; font-size: 15px;"));
        lines->addWidget(title);
        const TypeLook look = typeLook(productTypeOf(row));
        auto *badge = new Text(look.text, inner);
        badge->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(look.color.name()));
        lines->addWidget(badge, 0, Qt::AlignHCenter);
        const auto kv = [this, inner, lines](const QString &label, const QString &value) {
            auto *line = new QHBoxLayout;
            auto *key = new Text(label, inner);
            key->setFixedWidth(72);
            key->setStyleSheet(QStringLiteral("color: #6B7280;"));
            auto *shown = new QLabel(value.isEmpty() ? QStringLiteral("--") : value, inner);
            shown->setTextFormat(Qt::PlainText);
            shown->setWordWrap(true);
            shown->setStyleSheet(QStringLiteral("color: #111827;"));
            line->addWidget(key, 0, Qt::AlignTop);
            line->addWidget(shown, 1);
            lines->addLayout(line);
            (void)this;
        };
        kv(QStringLiteral("规格/编码"), specText(row));
        if (cost)
            kv(QStringLiteral("进货价"), moneyText(firstNonEmpty(row, {"cost_price", "cost"})));
        kv(sold ? QStringLiteral("售价") : QStringLiteral("零售价"),
           moneyText(sold ? firstNonEmpty(row, {"sale_price", "salePrice", "total_amount", "retail_price", "retail", "price"})
                          : firstNonEmpty(row, {"retail_price", "retail", "price"})));
        if (sold && cost)
            kv(QStringLiteral("毛利"), moneyText(firstNonEmpty(row, {"profit", "gross_profit"})));
        kv(sold ? QStringLiteral("数量") : QStringLiteral("库存"), sold ? soldQuantityText(row) : QString::number(qty(row)));
        if (sold) {
            const QString customer = firstNonEmpty(row, {"customer_name", "customerName"});
            kv(QStringLiteral("客户"), customer.isEmpty() ? AppScope::literal(this, QStringLiteral("散客")) : customer);
            kv(QStringLiteral("收款方式"), firstNonEmpty(row, {"payment_method_label", "payment_method", "paymentMethod"}));
            if (isCreditSale(row) && creditAmountOf(row) > 0)
                kv(QStringLiteral("赊账金额"), desktopMoney(json::value(creditAmountOf(row))));
            kv(QStringLiteral("销售员"), firstNonEmpty(row, {"sale_operator_name", "operator_name", "staff_name", "seller_name"}));
        }
        kv(sold ? QStringLiteral("销售时间") : QStringLiteral("时间"), timeText(row, sold));
        if (sold)
            kv(QStringLiteral("订单号"), firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id", "id"}));
        if (const QString code = firstNonEmpty(row, {"imei", "barcode"}); !code.isEmpty())
            kv(QStringLiteral("IMEI/条码"), code);
        if (const QString remark = firstNonEmpty(row, {"remark", "notes", "note", "sale_remark"}); !remark.isEmpty())
            kv(QStringLiteral("备注"), remark);
        if (sold) {
            auto *buttons = new QHBoxLayout;
            const auto add = [this, inner, buttons, row](const QString &label, const QString &id, const QString &colour) {
                auto *button = new QPushButton(AppScope::literal(this, label), inner);
                button->setObjectName(QStringLiteral("inventoryPanel_") + id);
                button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid #E5E7EB; border-radius: 6px; padding: 4px 8px; }").arg(colour));
                connect(button, &QPushButton::clicked, this, [this, row, id] { startDetached(runRowAction(row, id), QStringLiteral("panel action")); });
                buttons->addWidget(button);
            };
            if (AppStorage::isInitialized() && checkDeletePermission())
                add(QStringLiteral("编辑"), QStringLiteral("edit"), QStringLiteral("#2563EB"));
            add(QStringLiteral("完整详情"), QStringLiteral("saleDetail"), QStringLiteral("#374151"));
            add(QStringLiteral("打印票"), QStringLiteral("printReceipt"), QStringLiteral("#059669"));
            add(QStringLiteral("撤回"), QStringLiteral("return"), QStringLiteral("#EA580C"));
            if (isCreditSale(row) && creditAmountOf(row) > 0)
                add(QStringLiteral("结清"), QStringLiteral("settle"), QStringLiteral("#DC2626"));
            lines->addLayout(buttons);
        }
        lines->addStretch(1);
        scroll->setWidget(inner);
        column->addWidget(scroll, 1);
    }
    const QString title = sold ? QStringLiteral("销售预览") : QStringLiteral("商品详情");
    const QString subtitle = !m_selected ? QStringLiteral("选择左侧一行查看") : sold ? QStringLiteral("已售记录快速预览") : QStringLiteral("快速预览");
    m_detailPanel = new DesktopPanel(title, subtitle, actions, content, QMargins(), true, m_split);
    m_detailPanel->setObjectName(QStringLiteral("inventoryDetailPanel"));
    m_detailPanel->setFixedWidth(320);
    m_splitLayout->addWidget(m_detailPanel);
    m_detailPanel->setVisible(sidePanelShown());
}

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
    AuthContext context;
    if (!AppStorage::isInitialized()) {
        context.needsLogin = true;
        co_return context;
    }
    const QString token = AppStorage::token().value_or(QString()).trimmed();
    const bool sessionMissing = token.isEmpty() || !AppStorage::isLoggedIn();
    const ResolvedAuthContext local = AuthContextResolver::readLocal();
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
    const QString storeId = InventoryRows::firstNonEmpty(
        {resolved.storeId, userId.isEmpty() ? QString() : QStringLiteral("store_user_") + userId,
         AppStorage::isInitialized() ? AppStorage::storeId() : QString(),
         AppStorage::isInitialized() ? AppStorage::resolveStoreIdByUserId(userId) : QString()});
    context.userId = userId;
    context.storeId = storeId;
    if (!userId.isEmpty() && !storeId.isEmpty())
        co_return context;
    context.needsLogin = !AppStorage::isInitialized() || AppStorage::token().value_or(QString()).trimmed().isEmpty()
                         || !AppStorage::isLoggedIn();
    context.hasError = !context.needsLogin;
    context.error = context.needsLogin ? QString() : QStringLiteral("门店信息获取失败，请重新登录后重试");
    co_return context;
}

QCoro::Task<void> DesktopInventoryWorkbench::syncPermissionsAndReload(bool forceRefresh)
{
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

QCoro::Task<json::object> DesktopInventoryWorkbench::fetchPage(int page, int limit, bool forceRefresh)
{
    InventoryService *service = nullptr;
    if (AppScope *scope = AppScope::maybeOf(this))
        service = scope->inventoryService();
    if (!service)
        throw std::runtime_error("no inventory service");
    InventoryFetchOptions options;
    options.productType = m_type;
    options.search = m_searchKeyword;
    options.categoryId = m_categoryId;
    options.categoryIds = m_categoryIds;
    options.staffId = m_staffId;
    options.creditStatus = m_credit;
    const auto [start, end] = dateTexts();
    options.startDate = start;
    options.endDate = end;
    options.forceRefresh = forceRefresh;
    QPointer<DesktopInventoryWorkbench> self(this);
    QCoro::Task<json::object> fetching =
        service->fetchInventory(page, limit, m_status, m_context.storeId, m_context.userId, std::move(options));
    json::object reply = co_await std::move(fetching);
    // Every request failed: an empty answer is a failed load, not an empty store.
    if (InventoryListReply::isFailedLoad(reply))
        throw std::runtime_error("inventory list unreachable");
    if (self)
        m_lastReply = reply;
    co_return reply;
}

std::pair<QString, QString> DesktopInventoryWorkbench::dateTexts() const
{
    return InventoryFilterDates::datesOf(m_time, today(), m_customRange);
}

void DesktopInventoryWorkbench::startLoad(bool reset, bool forceRefresh)
{
    startDetached(load(reset, forceRefresh), QStringLiteral("inventory load"));
}

QCoro::Task<void> DesktopInventoryWorkbench::load(bool reset, bool forceRefresh)
{
    QPointer<DesktopInventoryWorkbench> self(this);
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
    const quint64 generation = ++m_loadGeneration;
    if (reset) {
        m_loading = true;
        m_loadErrorText.clear();
        m_needsLogin = false;
    } else {
        m_loadingMore = true;
    }
    m_pendingForce = forceRefresh && reset;
    applyRows();

    const std::size_t before = m_loader->rows().size();
    bool failed = false;
    bool landed = false;
    try {
        QCoro::Task<bool> loading = reset ? m_loader->reload() : m_loader->loadMore();
        landed = co_await std::move(loading);
    } catch (...) {
        failed = true;
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    m_loadingMore = false;
    if (failed) {
        m_loadErrorText = QStringLiteral("库存加载失败，请重试");
        if (reset && m_rows.empty())
            m_selected.reset();
        applyRows();
        co_return;
    }
    if (!landed) {
        applyRows();
        co_return;
    }
    const json::array &all = m_loader->rows();
    json::array pageRows;
    const std::size_t first = reset ? 0 : std::min(before, all.size());
    for (std::size_t i = first; i < all.size(); ++i) {
        const json::object *row = all[i].if_object();
        if (row && !row->empty())
            pageRows.push_back(InventoryRows::normalizeInventoryRow(*row));
    }
    json::array display = m_status == QLatin1String("sold") ? std::move(pageRows)
                                                            : InventoryRows::buildDisplayItems(std::move(pageRows), m_type);
    for (json::value &row : display)
        InventoryRows::rememberImage(row.as_object());
    if (reset) {
        const json::object summary = InventoryListReply::summary(m_lastReply);
        if (m_status == QLatin1String("sold")) {
            m_soldCount = InventoryListReply::pickSummary(summary, {"soldCount", "sold_count", "totalCount", "total_count", "count"});
            m_soldAmount = InventoryListReply::pickSummary(summary, {"soldAmount", "sold_amount", "totalAmount", "total_amount", "amount"});
        } else {
            m_summaryCount = InventoryListReply::pickSummary(summary, {"totalCount", "total_count", "inventoryCount", "count", "qty"});
            m_summaryValue = InventoryListReply::pickSummary(summary, {"totalValue", "total_value", "totalCost", "total_cost", "cost_total"});
            if (m_summaryCount == QLatin1String("--") || m_summaryCount.isEmpty()) {
                qint64 sum = 0;
                for (const json::value &row : display)
                    sum += InventoryRows::qty(row.get_object());
                m_summaryCount = QString::number(sum);
            }
        }
        m_rows = std::move(display);
        m_modelFollowsRows = false;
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
        for (json::value &row : display)
            m_rows.push_back(std::move(row));
    }
    applyRows();
}

// ---- filters -----------------------------------------------------------------------------------------------

void DesktopInventoryWorkbench::applyFiltersAndReload()
{
    rebuildFilterBar();
    startLoad(true, true);
}

void DesktopInventoryWorkbench::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    m_selected.reset();
    if (status != QLatin1String("sold"))
        m_credit = QStringLiteral("all");
    m_rows = json::array();
    m_modelFollowsRows = false;
    rebuildFilterBar();
    applyRows();
    startDetached(loadCategories(), QStringLiteral("inventory categories"));
    startLoad(true);
}

void DesktopInventoryWorkbench::setProductType(const QString &type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_selected.reset();
    m_categoryId = QStringLiteral("all");
    m_categoryIds.clear();
    m_categoryLabel = QStringLiteral("全部分类");
    rebuildFilterBar();
    refreshDetailPanel();
    startDetached(loadCategories(), QStringLiteral("inventory categories"));
    startLoad(true);
}

void DesktopInventoryWorkbench::setCustomRange(const InventoryDateRange &range)
{
    m_time = QStringLiteral("custom");
    m_customRange = range;
    m_timeLabel = InventoryFilterDates::chipLabel(range);
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setTimeFilter(const QString &filter, const QString &label)
{
    m_time = filter;
    m_timeLabel = label;
    m_customRange.reset();
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setCreditFilter(const QString &filter)
{
    m_credit = filter;
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setCategoryFilter(const QString &id, const QString &ids, const QString &label)
{
    if (id == m_categoryId && ids == m_categoryIds && label == m_categoryLabel)
        return;
    m_categoryId = id;
    m_categoryIds = ids;
    m_categoryLabel = label;
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::setStaffFilter(const QString &id, const QString &label)
{
    m_staffId = id;
    m_staffLabel = label;
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::clearAllFilters()
{
    m_type = QStringLiteral("all");
    m_categoryId = QStringLiteral("all");
    m_categoryIds.clear();
    m_categoryLabel = QStringLiteral("全部分类");
    m_staffId = QStringLiteral("all");
    m_staffLabel = QStringLiteral("全部店员");
    m_time = QStringLiteral("all");
    m_timeLabel = QStringLiteral("全部时间");
    m_credit = QStringLiteral("all");
    m_customRange.reset();
    applyFiltersAndReload();
}

void DesktopInventoryWorkbench::onSearchChanged(const QString &text)
{
    m_searchDebounce->call([this, text] {
        const QString keyword = text.trimmed();
        if (keyword == m_searchKeyword)
            return;
        m_searchKeyword = keyword;
        startLoad(true);
    });
}

QCoro::Task<void> DesktopInventoryWorkbench::bootstrapFilters()
{
    if (m_filtersBootstrapped)
        co_return;
    m_filtersBootstrapped = true;
    QPointer<DesktopInventoryWorkbench> self(this);
    QCoro::Task<void> categories = loadCategories();
    QCoro::Task<void> staffs = loadStaffs();
    co_await std::move(categories);
    if (self)
        co_await std::move(staffs);
}

QCoro::Task<void> DesktopInventoryWorkbench::loadStaffs()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const AuthContext context = co_await resolveAuthContext();
    if (!self || context.userId.isEmpty())
        co_return;
    static const ResponseParser::Keys keys{"staffs", "list", "items", "data", "staff_list"};
    json::array list;
    for (const QString &endpoint : {QStringLiteral("/api/get-staff-list-v3-with-boss.php"), QStringLiteral("/api/get-staff-list.php")}) {
        ApiGetOptions options;
        options.query["user_id"] = toJsonString(context.userId);
        options.dedupe = false;
        json::object reply;
        try {
            reply = co_await ApiClient::instance().get(endpoint, options);
        } catch (...) {
        }
        list = ResponseParser::extractList(reply, keys);
        if (!list.empty())
            break;
    }
    if (!self)
        co_return;
    json::array options;
    QSet<QString> seen;
    for (const json::value &value : list) {
        const json::object &item = objectOrEmpty(value);
        const QString id = InventoryRows::firstNonEmpty(item, {"id", "staff_id", "user_id", "operator_id"});
        const QString name = InventoryRows::firstNonEmpty(item, {"name", "staff_name", "nickname"});
        if (id.isEmpty() || name.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        options.push_back(json::object{{"id", toJsonString(id)}, {"name", toJsonString(name)}});
    }
    m_staffOptions = std::move(options);
}

QCoro::Task<void> DesktopInventoryWorkbench::loadCategories()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const AuthContext context = co_await resolveAuthContext();
    if (!self || context.storeId.isEmpty())
        co_return;
    InventoryService *service = nullptr;
    if (AppScope *scope = AppScope::maybeOf(this))
        service = scope->inventoryService();
    if (!service)
        co_return;
    const QString status = m_status == QLatin1String("sold") ? QStringLiteral("sold") : QStringLiteral("available");
    const QString type = m_type;
    const QString storeId = context.storeId;
    json::array parents;
    json::array children;
    const auto twoLists = [service, storeId, type, status](json::array &outParents, json::array &outChildren) -> QCoro::Task<void> {
        QCoro::Task<json::object> available = service->fetchAvailableCategories(storeId, type, status);
        QCoro::Task<json::object> withStock = service->fetchCategoriesWithStock(storeId, type, status);
        const json::object first = co_await std::move(available);
        const json::object second = co_await std::move(withStock);
        static const ResponseParser::Keys parentKeys{"categories", "list", "items", "data", "parents"};
        static const ResponseParser::Keys childKeys{"categories", "list", "items", "data"};
        outParents = InventoryCategories::normalizeParents(ResponseParser::extractList(first, parentKeys));
        outChildren = InventoryCategories::normalizeChildren(ResponseParser::extractList(second, childKeys), outParents);
    };
    try {
        if (type == QLatin1String("all")) {
            co_await twoLists(parents, children);
        } else {
            try {
                const json::object facets = co_await service->fetchInventoryCategoryFacets(storeId, type, status);
                static const ResponseParser::Keys facetKeys{"categories", "list", "items", "data", "parents", "children"};
                children = InventoryCategories::normalizeChildren(ResponseParser::extractList(facets, facetKeys), json::array());
                parents = InventoryCategories::parentsFromChildren(children);
            } catch (...) {
            }
            if (children.empty()) {
                co_await twoLists(parents, children);
                if (parents.empty())
                    parents = InventoryCategories::parentsFromChildren(children);
            }
        }
    } catch (...) {
        co_return;
    }
    if (parents.empty() && !children.empty())
        parents = InventoryCategories::parentsFromChildren(children);
    if (!self)
        co_return;
    m_categoryParents = std::move(parents);
    m_categoryOptions = std::move(children);
    if (m_categoryId != QLatin1String("all") && m_categoryId != QLatin1String("multiple")) {
        bool found = false;
        for (const json::value &child : m_categoryOptions)
            found = found || firstNonEmptyText(child, {"id"}) == m_categoryId;
        if (!found) {
            m_categoryId = QStringLiteral("all");
            m_categoryIds.clear();
            m_categoryLabel = QStringLiteral("全部分类");
            rebuildFilterBar();
        }
    }
}

QCoro::Task<void> DesktopInventoryWorkbench::showCategoryPicker()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (m_categoryOptions.empty() && m_categoryParents.empty()) {
        co_await loadCategories();
        if (!self)
            co_return;
    }
    const std::optional<InventoryCategoryChoice> choice =
        co_await showInventoryCategoryPicker(this, m_categoryOptions, m_categoryParents, m_categoryId, m_categoryIds);
    if (!self || !choice)
        co_return;
    setCategoryFilter(choice->id.isEmpty() ? QStringLiteral("all") : choice->id, choice->ids,
                      choice->name.isEmpty() ? QStringLiteral("全部分类") : choice->name);
}

QCoro::Task<void> DesktopInventoryWorkbench::pickCustomRange()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const QDate now = today();
    const InventoryDateRange initial = m_customRange ? *m_customRange : InventoryFilterDates::thisMonth(now);
    const std::optional<InventoryDateRange> range = co_await showInventoryDateRangeDialog(this, initial, now);
    if (self && range)
        setCustomRange(*range);
}

QCoro::Task<void> DesktopInventoryWorkbench::showAnchoredFilterMenu(QPushButton *anchorButton, QString which)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    QPointer<QPushButton> anchor(anchorButton);
    QList<InventoryMenuItem> items;
    QString current;
    int minWidth = 120;
    if (which == QLatin1String("type")) {
        items = {{QStringLiteral("all"), QStringLiteral("全部")},
                 {QStringLiteral("used"), QStringLiteral("二手")},
                 {QStringLiteral("new"), QStringLiteral("全新")},
                 {QStringLiteral("accessory"), QStringLiteral("配件")}};
        current = m_type;
    } else if (which == QLatin1String("staff")) {
        if (m_staffOptions.empty()) {
            co_await loadStaffs();
            if (!self || !anchor)
                co_return;
        }
        items = {{QStringLiteral("all"), QStringLiteral("全部店员")}};
        for (const json::value &staff : m_staffOptions)
            items.append({firstNonEmptyText(staff, {"id"}), firstNonEmptyText(staff, {"name"})});
        current = m_staffId;
        minWidth = 140;
    } else if (which == QLatin1String("time")) {
        items = {{QStringLiteral("all"), QStringLiteral("全部时间")},
                 {QStringLiteral("today"), QStringLiteral("今天")},
                 {QStringLiteral("week"), QStringLiteral("本周")},
                 {QStringLiteral("month"), QStringLiteral("本月")},
                 {QStringLiteral("custom"), QStringLiteral("自定义")}};
        current = m_time;
    } else {
        items = {{QStringLiteral("all"), QStringLiteral("全部收款")}, {QStringLiteral("unsettled"), QStringLiteral("未结清")}};
        current = m_credit;
        minWidth = 110;
    }
    const std::optional<QString> chosen = co_await showInventoryAnchoredMenu(anchor, anchor ? anchor->rect() : QRect(), items, current, minWidth);
    if (!self || !chosen)
        co_return;
    if (which == QLatin1String("time") && *chosen == QLatin1String("custom")) {
        co_await pickCustomRange();
        co_return;
    }
    if (*chosen == current)
        co_return;
    if (which == QLatin1String("type")) {
        setProductType(*chosen);
    } else if (which == QLatin1String("staff")) {
        QString name;
        for (const InventoryMenuItem &item : items)
            if (item.id == *chosen)
                name = item.name;
        setStaffFilter(*chosen, name);
    } else if (which == QLatin1String("time")) {
        QString name;
        for (const InventoryMenuItem &item : items)
            if (item.id == *chosen)
                name = item.name;
        setTimeFilter(*chosen, name);
    } else {
        setCreditFilter(*chosen);
    }
}

QCoro::Task<void> DesktopInventoryWorkbench::openSmartEntry()
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (!isVisible())
        co_return;
    const QString type = (m_type == QLatin1String("new") || m_type == QLatin1String("used") || m_type == QLatin1String("accessory"))
                             ? m_type
                             : QStringLiteral("used");
    co_await showDesktopSmartEntryDialog(this, type);
    if (self)
        co_await load(true, true);
}

// ---- row actions -------------------------------------------------------------------------------------------

void DesktopInventoryWorkbench::toast(const QString &chinese)
{
    AppToast::show(this, AppScope::literal(this, chinese));
}

QCoro::Task<void> DesktopInventoryWorkbench::runRowAction(json::object row, QString actionId, QRect anchor)
{
    if (actionId == QLatin1String("sell"))
        co_await sellProduct(row);
    else if (actionId == QLatin1String("edit"))
        co_await editProduct(row);
    else if (actionId == QLatin1String("delete"))
        co_await deleteProduct(row);
    else if (actionId == QLatin1String("detail"))
        co_await openDesktopDetail(row);
    else if (actionId == QLatin1String("promote"))
        co_await promoteProduct(m_table, anchor, row);
    else if (actionId == QLatin1String("saleDetail")) {
        m_selected = row;
        refreshDetailPanel();
        co_await openSelectedDetail();
    } else if (actionId == QLatin1String("return"))
        co_await returnProduct(row);
    else if (actionId == QLatin1String("settle"))
        co_await settleCredit(row);
    else if (actionId == QLatin1String("printReceipt"))
        co_await printSaleReceipt(row);
}

namespace {
namespace desktop_inventory_workbench {

bool isNewPhoneGroupForSale(const json::object &row)
{
    return InventoryRows::isGroupedNewPhone(row) || (InventoryRows::isNewPhoneItem(row) && InventoryRows::productId(row).isEmpty());
}

bool isNewPhoneGroupForDetail(const json::object &row)
{
    return isNewPhoneGroupForSale(row)
           || (InventoryRows::isNewPhoneItem(row) && InventoryRows::groupedNewPhoneItems(row).size() > 1);
}

} // namespace desktop_inventory_workbench
} // namespace

QCoro::Task<void> DesktopInventoryWorkbench::openDesktopDetail(json::object row)
{
    if (!isVisible())
        co_return;
    m_selected = row;
    refreshDetailPanel();
    if (desktop_inventory_workbench::isNewPhoneGroupForDetail(row)) {
        co_await openNewPhoneDetail(row);
        co_return;
    }
    if (InventoryRows::productId(row).isEmpty()) {
        toast(QStringLiteral("未找到商品ID"));
        co_return;
    }
    QPointer<DesktopInventoryWorkbench> self(this);
    DesktopProductDetailArgs args;
    args.item = row;
    args.canViewCost = desktop_inventory_workbench::canViewCost();
    args.canSell = checkSellPermission() && !InventoryRows::isAccessoryZeroStock(row);
    args.canDelete = checkDeletePermission();
    args.onSell = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->sellProduct(r); };
    args.onEdit = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->editProduct(r); };
    args.onPrint = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->printProduct(r); };
    args.onDelete = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->deleteProduct(r); };
    args.onPromote = [self](QWidget *owner, QRect anchor, json::object r) -> QCoro::Task<void> {
        if (self)
            co_await self->promoteProduct(owner, anchor, r);
    };
    co_await showDesktopProductDetailDialog(this, std::move(args));
}

QCoro::Task<void> DesktopInventoryWorkbench::openSelectedDetail()
{
    if (!m_selected)
        co_return;
    const json::object row = *m_selected;
    const QString id = InventoryRows::firstNonEmpty(row, {"id", "product_id", "productId"});
    QPointer<DesktopInventoryWorkbench> self(this);
    if (m_status == QLatin1String("sold")) {
        if (InventoryRows::firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id"}).isEmpty() && id.isEmpty()) {
            toast(QStringLiteral("未找到销售记录"));
            co_return;
        }
        DesktopSaleDetailArgs args;
        args.item = row;
        args.canViewCost = desktop_inventory_workbench::canViewCost();
        if (checkDeletePermission())
            args.onEdit = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->editProduct(r); };
        args.onPrintReceipt = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->printSaleReceipt(r); };
        args.onReturn = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->returnProduct(r); };
        args.onSettle = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->settleCredit(r); };
        co_await showDesktopSaleDetailDialog(this, std::move(args));
        co_return;
    }
    const bool namedNewPhone = InventoryRows::isNewPhoneItem(row)
                               && (!InventoryRows::firstNonEmpty(row, {"brand", "brand_name"}).isEmpty()
                                   || !InventoryRows::firstNonEmpty(row, {"model", "model_name"}).isEmpty())
                               && id.isEmpty();
    if (desktop_inventory_workbench::isNewPhoneGroupForDetail(row) || namedNewPhone) {
        co_await openNewPhoneDetail(row);
        co_return;
    }
    if (id.isEmpty()) {
        toast(QStringLiteral("未找到商品ID"));
        co_return;
    }
    co_await openDesktopDetail(row);
}

QCoro::Task<void> DesktopInventoryWorkbench::openNewPhoneDetail(json::object row, bool preferEditWhenSingle)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (InventoryRows::firstNonEmpty(row, {"brand", "brand_name"}).isEmpty() && InventoryRows::firstNonEmpty(row, {"model", "model_name"}).isEmpty()
        && InventoryRows::groupedNewPhoneItems(row).empty() && InventoryRows::productId(row).isEmpty()) {
        toast(QStringLiteral("没有可操作的新机明细"));
        co_return;
    }
    std::optional<json::object> unit = InventorySale::singleNewPhoneUnit(row);
    json::array fetched;
    if (!unit) {
        fetched = co_await fetchDesktopNewPhoneUnits(row);
        if (!self)
            co_return;
        if (fetched.size() == 1)
            unit = InventorySale::buildNewPhoneSalePayload(row, fetched.front().get_object());
    }
    if (!unit) {
        DesktopNewPhoneUnitsArgs args;
        args.item = row;
        if (!fetched.empty())
            args.units = fetched;
        args.canViewCost = desktop_inventory_workbench::canViewCost();
        args.canSell = checkSellPermission();
        args.canDelete = checkDeletePermission();
        args.onPrint = [self](json::object u) -> QCoro::Task<void> { if (self) co_await self->printProduct(u); };
        args.onPromote = [self](QWidget *owner, QRect anchor, json::object u) -> QCoro::Task<void> {
            if (self)
                co_await self->promoteProduct(owner, anchor, u);
        };
        args.onSell = [self, row](json::object u) -> QCoro::Task<void> {
            if (self)
                co_await self->showSaleDialog(InventorySale::buildNewPhoneSalePayload(row, u), false);
        };
        const json::value result = co_await showDesktopNewPhoneWorkbench(this, std::move(args));
        if (!self)
            co_return;
        if (result.is_object() && firstNonEmptyText(result, {"action"}) == QLatin1String("edit")) {
            const json::object *picked = memberObject(result, "unit");
            if (picked && !picked->empty())
                co_await openNewPhoneEditPage(InventorySale::buildNewPhoneSalePayload(row, *picked));
            co_return;
        }
        if (result.is_bool() && result.get_bool())
            co_await load(true, true);
        co_return;
    }
    if (preferEditWhenSingle && checkDeletePermission()) {
        co_await openNewPhoneEditPage(*unit);
        co_return;
    }
    co_await openDesktopDetail(*unit);
    if (self)
        co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::openNewPhoneEditPage(json::object unit)
{
    const QString brand = InventoryRows::firstNonEmpty(unit, {"brand", "brand_name"});
    const QString model = InventoryRows::firstNonEmpty(unit, {"model", "model_name", "name", "display_name"});
    QString route = QStringLiteral("/pages/new-phone-detail/new-phone-detail?brand=") + desktop_inventory_workbench::percentEncoded(brand)
                    + QStringLiteral("&model=") + desktop_inventory_workbench::percentEncoded(model);
    const QString category = InventoryRows::firstNonEmpty(unit, {"category_id", "categoryId"});
    if (!category.isEmpty())
        route += QStringLiteral("&category_id=") + desktop_inventory_workbench::percentEncoded(category);
    co_await openRouteAndReload(desktop_inventory_workbench::withPreview(route, unit));
}

QCoro::Task<void> DesktopInventoryWorkbench::openRouteAndReload(QString route)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (!isVisible())
        co_return;
    if (m_hooks.pushRoute) {
        co_await m_hooks.pushRoute(route);
    } else if (AppNavigator *navigator = AppNavigator::of(this)) {
        co_await navigator->push(route);
    }
    if (self)
        co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::sellProduct(json::object row)
{
    if (!checkSellPermission()) {
        toast(QStringLiteral("暂无出库权限"));
        co_return;
    }
    if (InventoryRows::isAccessoryZeroStock(row)) {
        toast(QStringLiteral("配件库存为 0，请先补货"));
        co_return;
    }
    if (desktop_inventory_workbench::isNewPhoneGroupForSale(row)) {
        co_await showGroupedNewPhoneSalePicker(row);
        co_return;
    }
    if (!InventoryRows::productId(row).isEmpty()) {
        co_await showSaleDialog(row, false);
        co_return;
    }
    toast(QStringLiteral("未找到商品ID，无法出库"));
}

QCoro::Task<void> DesktopInventoryWorkbench::showSaleDialog(json::object row, bool editing)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (!isVisible())
        co_return;
    if (InventoryRows::productId(row).isEmpty()) {
        toast(editing ? QStringLiteral("未找到销售记录，无法编辑") : QStringLiteral("未找到商品ID，无法出库"));
        co_return;
    }
    if (!editing && InventoryRows::qty(row) <= 0) {
        toast(QStringLiteral("该商品库存不足，无法进行出售操作"));
        co_return;
    }
    const bool done = co_await showDesktopSaleDialog(this, row, editing, desktop_inventory_workbench::canViewCost());
    if (!self || !done)
        co_return;
    toast(editing ? QStringLiteral("更新成功") : QStringLiteral("出库成功"));
    co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::showGroupedNewPhoneSalePicker(json::object group)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (!isVisible())
        co_return;
    const json::array units = InventoryRows::groupedNewPhoneItems(group);
    json::object payload;
    if (units.empty()) {
        if (InventoryRows::firstNonEmpty(group, {"product_id", "productId", "id"}).isEmpty()) {
            co_await openNewPhoneDetail(group);
            co_return;
        }
        payload = group;
    } else {
        json::array kept;
        for (const json::value &unit : units)
            if (!InventoryRows::productId(unit.get_object()).isEmpty())
                kept.push_back(unit);
        if (kept.empty()) {
            toast(QStringLiteral("没有可操作的新机明细"));
            co_return;
        }
        if (kept.size() == 1) {
            payload = InventorySale::buildNewPhoneSalePayload(group, kept.front().get_object());
        } else {
            const std::optional<json::object> chosen = co_await showNewPhoneUnitPicker(this, group, kept);
            if (!self || !chosen)
                co_return;
            payload = *chosen;
        }
    }
    co_await showSaleDialog(payload, false);
}

QCoro::Task<void> DesktopInventoryWorkbench::editProduct(json::object row)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (!checkDeletePermission()) {
        toast(QStringLiteral("暂无编辑权限"));
        co_return;
    }
    if (m_status == QLatin1String("sold")) {
        if (!InventoryRows::productId(row).isEmpty() || !InventoryRows::saleRecordId(row).isEmpty())
            co_await showSaleDialog(row, true);
        else
            toast(QStringLiteral("未找到销售记录，无法编辑"));
        co_return;
    }
    if (InventoryRows::isNewPhoneItem(row)) {
        m_selected = row;
        refreshDetailPanel();
        std::optional<json::object> unit = InventorySale::singleNewPhoneUnit(row);
        if (!unit && (InventoryRows::isGroupedNewPhone(row) || InventoryRows::productId(row).isEmpty() || InventoryRows::qty(row) > 1)) {
            const json::array fetched = co_await fetchDesktopNewPhoneUnits(row);
            if (!self)
                co_return;
            if (fetched.size() == 1) {
                unit = InventorySale::buildNewPhoneSalePayload(row, fetched.front().get_object());
            } else if (fetched.size() > 1) {
                co_await openNewPhoneDetail(row);
                co_return;
            }
        }
        if (unit) {
            co_await openNewPhoneEditPage(*unit);
            co_return;
        }
        if (InventoryRows::productId(row).isEmpty() || InventoryRows::isGroupedNewPhone(row))
            co_await openNewPhoneDetail(row, true);
        else
            co_await openNewPhoneEditPage(row);
        co_return;
    }
    if (InventoryRows::productId(row).isEmpty()) {
        toast(QStringLiteral("未找到商品ID，无法编辑"));
        co_return;
    }
    const bool saved = co_await showDesktopProductEditDialog(this, row, desktop_inventory_workbench::canViewCost(), false);
    if (self && saved)
        co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::deleteProduct(json::object row)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    if (!checkDeletePermission()) {
        toast(QStringLiteral("暂无删除权限"));
        co_return;
    }
    if (desktop_inventory_workbench::isNewPhoneGroupForSale(row)) {
        m_selected = row;
        refreshDetailPanel();
        co_await openNewPhoneDetail(row);
        co_return;
    }
    const QString id = InventoryRows::productId(row);
    if (id.isEmpty()) {
        toast(QStringLiteral("无效商品，无法删除"));
        co_return;
    }
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("确认删除商品");
    question.message = QStringLiteral("确定要删除这个商品吗？删除后无法恢复。");
    question.confirmText = QStringLiteral("删除");
    question.confirmTextColor = QColor(0xDC2626);
    const bool confirmed = co_await showAppConfirmDialog(this, question);
    if (!self || !confirmed)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions post;
        post.body["product_id"] = toJsonString(id);
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-product.php"), post);
        co_await DashboardRefreshHelper::markDirty();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("删除")));
        co_return;
    }
    toast(QStringLiteral("删除成功"));
    json::array kept;
    for (const json::value &value : m_rows)
        if (InventoryRows::productId(value.get_object()) != id)
            kept.push_back(value);
    m_rows = std::move(kept);
    m_modelFollowsRows = false;
    if (m_selected && InventoryRows::productId(*m_selected) == id)
        m_selected.reset();
    applyRows();
    co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::returnProduct(json::object row)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const QString record = InventoryRows::firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id", "id", "product_id"});
    if (record.isEmpty()) {
        toast(QStringLiteral("无效商品，无法撤回"));
        co_return;
    }
    const QString name = InventoryRows::firstNonEmpty(row, {"name", "model", "display_name"});
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("确认撤回销售");
    question.message = QStringLiteral("确定要撤回商品\"%1\"的销售记录吗？").arg(name.isEmpty() ? QStringLiteral("该商品") : name);
    question.confirmText = QStringLiteral("确认");
    question.confirmTextColor = QColor(0x059669);
    const bool confirmed = co_await showAppConfirmDialog(this, question);
    if (!self || !confirmed)
        co_return;
    const json::object user = AppStorage::userInfo().value_or(json::object());
    const QString userId = InventoryRows::firstNonEmpty({AppStorage::userId(), InventoryRows::firstNonEmpty(user, {"id", "user_id"})});
    std::exception_ptr failure;
    try {
        ApiPostOptions post;
        post.body["product_id"] = toJsonString(InventoryRows::firstNonEmpty({InventoryRows::firstNonEmpty(row, {"product_id", "productId"}), record}));
        if (!userId.isEmpty())
            post.body["user_id"] = toJsonString(userId);
        post.body["sale_record_id"] = toJsonString(InventoryRows::firstNonEmpty({InventoryRows::firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id"}), record}));
        co_await ApiClient::instance().post(QStringLiteral("/api/return-product.php"), post);
        co_await DashboardRefreshHelper::markDirty();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("撤回")));
        co_return;
    }
    toast(QStringLiteral("撤回成功"));
    co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::settleCredit(json::object row)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const QString sale = InventoryRows::saleRecordId(row);
    if (sale.isEmpty()) {
        toast(QStringLiteral("无效订单，无法结清"));
        co_return;
    }
    const QString amount = InventoryRows::firstNonEmpty(row, {"credit_amount", "debt_amount", "unpaid_amount"});
    const QString name = InventoryRows::firstNonEmpty(row, {"name", "model", "display_name"});
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("确认结清赊账");
    question.message = QStringLiteral("确定要结清\"%1\"%2 的赊账吗？")
                           .arg(name.isEmpty() ? QStringLiteral("该商品") : name,
                                amount.isEmpty() ? QString() : QStringLiteral(" ¥") + amount);
    question.confirmText = QStringLiteral("结清");
    question.confirmTextColor = QColor(0x059669);
    const bool confirmed = co_await showAppConfirmDialog(this, question);
    if (!self || !confirmed)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions post;
        post.body["sale_record_id"] = toJsonString(sale);
        post.body["id"] = toJsonString(sale);
        co_await ApiClient::instance().post(QStringLiteral("/api/settle-credit.php"), post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("结清")));
        co_return;
    }
    toast(QStringLiteral("赊账已结清"));
    co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::printSaleReceipt(json::object row)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const QString sale = InventoryRows::firstNonEmpty(
        row, {"sale_record_id", "saleRecordId", "sale_id", "saleId", "record_id", "recordId", "order_id", "orderId"});
    QString product = InventoryRows::firstNonEmpty(row, {"product_id", "productId", "goods_id", "goodsId"});
    if (product.isEmpty() && sale.isEmpty())
        product = InventoryRows::firstNonEmpty(row, {"id"});
    if (sale.isEmpty() && product.isEmpty()) {
        toast(QStringLiteral("无法打印票：缺少销售单信息"));
        co_return;
    }
    json::object record;
    record["product"] = row;
    record["sale_record_id"] = toJsonString(sale);
    record["product_id"] = toJsonString(product);
    record["timestamp"] = QDateTime::currentMSecsSinceEpoch();
    try {
        co_await AppStorage::setJson(QString(StorageKeys::receiptPrintData), record);
    } catch (...) {
    }
    if (!self || !isVisible())
        co_return;
    RouteQuery arguments;
    if (!sale.isEmpty())
        arguments.insert(QStringLiteral("saleRecordId"), sale);
    if (!product.isEmpty())
        arguments.insert(QStringLiteral("productId"), product);
    co_await showDesktopReceiptPrintDialog(window(), arguments);
    if (self)
        co_await load(true, true);
}

QCoro::Task<void> DesktopInventoryWorkbench::printProduct(json::object row)
{
    co_await openRouteAndReload(desktop_inventory_workbench::withPreview(QStringLiteral("/pkg-tools/barcode-print/barcode-print"), row));
}

QCoro::Task<void> DesktopInventoryWorkbench::promoteProduct(QWidget *anchorOwner, QRect anchor, json::object row)
{
    QPointer<DesktopInventoryWorkbench> self(this);
    const QList<InventoryMenuItem> items{
        {QStringLiteral("tonghangquan"), InventoryRows::flag(row, "is_published_tonghangquan") ? QStringLiteral("下架同行圈") : QStringLiteral("发布同行圈")},
        {QStringLiteral("shop"), InventoryRows::flag(row, "is_listed") ? QStringLiteral("下架小店") : QStringLiteral("上架小店")},
        {QStringLiteral("share"), QStringLiteral("一键下载")}};
    const std::optional<QString> chosen = co_await showInventoryAnchoredMenu(anchorOwner ? anchorOwner : this, anchor, items, QString(), 128);
    if (!self || !chosen)
        co_return;
    if (*chosen == QLatin1String("tonghangquan"))
        co_await openRouteAndReload(QStringLiteral("/pkg-account/tonghangquan/tonghangquan"));
    else
        co_await openSharePage(row);
}

QCoro::Task<void> DesktopInventoryWorkbench::openSharePage(json::object row)
{
    co_await openRouteAndReload(QStringLiteral("/pkg-tools/product-share/product-share?productData=")
                                + desktop_inventory_workbench::percentEncoded(toJsonText(json::value(row))));
}

/*
 * Draws the inventory filter bar and supplies the data behind its menus. The constructor builds
 * the fixed parts once, while showFilters discards the segments and chips and builds them again,
 * through addChip, from the filters it is handed. The bar keeps no copy of those filters: a press
 * only emits a signal, and the new state shows when the owner calls showFilters again. The free
 * functions hold no state either: fetchInventoryStaffOptions yields the {id, name} objects that
 * inventoryFilterMenu turns into staff items, and fetchInventoryCategoryLists reads parents and
 * children, with a second way of asking when the first brings nothing.
 */
#include "desktop/inventory/inventory_filter_bar.h"

#include "core/auth/staff_permission.h"
#include "core/network/api_client.h"
#include "core/network/api_read_owner.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/widgets/app_icon.h"
#include "desktop/inventory/inventory_categories.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "features/inventory/inventory_service.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>

namespace {
namespace inventory_filter_bar {

// Both states share padding and radius, so choosing a segment changes its colours and font weight
// but not its frame.
QString segStyle(bool active)
{
    return active ? QStringLiteral("QPushButton { background: #FFEB3B; color: black; border: none; border-radius: 8px; padding: 6px 14px; font-weight: 700; }")
                  : QStringLiteral("QPushButton { background: #F3F4F6; color: #374151; border: none; border-radius: 8px; padding: 6px 14px; }");
}

// `clear` wins over `active`: the "清除" chip has one look whatever the second argument says.
QString filterStyle(bool active, bool clear)
{
    if (clear)
        return QStringLiteral("QPushButton { background: #F3F4F6; border: 1px solid #E5E7EB; color: #4B5563; border-radius: 8px; padding: 0 10px; }");
    return active ? QStringLiteral("QPushButton { background: #FFF7E0; border: 1px solid #F6D27A; color: #B45309; border-radius: 8px; padding: 0 10px; font-weight: 700; }")
                  : QStringLiteral("QPushButton { background: #F8FAFD; border: 1px solid #E6EAF2; color: #374151; border-radius: 8px; padding: 0 10px; }");
}

} // namespace inventory_filter_bar
} // namespace

// ---- the bar -----------------------------------------------------------------------------------------------

InventoryFilterBar::InventoryFilterBar(QWidget *scopeOwner, QWidget *parent)
    : QFrame(parent)
    , m_scopeOwner(scopeOwner)
{
    setObjectName(QStringLiteral("inventoryFilterBar"));
    // The rule names the object, not just QFrame: the scroll area below is a QFrame too and would
    // otherwise take the white rounded background as well.
    setStyleSheet(QStringLiteral("QFrame#inventoryFilterBar { background: white; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_segments = new QWidget(this);
    m_segments->setObjectName(QStringLiteral("inventoryStatusSegments"));
    auto *segmentLayout = new QHBoxLayout(m_segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(4);
    row->addWidget(m_segments);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's size, so a short row of chips fills it and the
    // trailing stretch keeps them to the left; a row wider than the viewport scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Chips are 32 px high, which leaves 8 px of this height free.
    scroll->setFixedHeight(40);
    auto *buttons = new QWidget(scroll);
    m_chips = new QHBoxLayout(buttons);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(6);
    scroll->setWidget(buttons);
    // Only the chip area has a stretch factor, so it takes the spare width while the search field
    // and the buttons keep their own.
    row->addWidget(scroll, 1);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    limitDesktopSearchText(m_search);
    m_search->setPlaceholderText(AppScope::literal(scopeOwner, QStringLiteral("IMEI / 型号")));
    m_search->setFixedHeight(32);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #F8FAFD; border: 1px solid #E6EAF2; border-radius: 8px; padding: 0 8px; }"));
    // The handler uses m_clearSearch, which is created further down. That works because it is read
    // at the time of an edit; no text may be put in the field before the constructor has got that
    // far.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.isEmpty());
        Q_EMIT searchEdited(text);
    });
    row->addWidget(m_search);
    m_clearSearch = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x9CA3AF)), QString(), this);
    m_clearSearch->setObjectName(QStringLiteral("inventorySearchClear"));
    m_clearSearch->setFlat(true);
    m_clearSearch->setFixedSize(24, 24);
    m_clearSearch->hide();
    // Clearing goes through the field's textChanged like any typing, so the owner hears
    // searchEdited with an empty text and this button hides itself.
    connect(m_clearSearch, &QPushButton::clicked, this, [this] { m_search->clear(); });
    row->addWidget(m_clearSearch);
    m_stockIn = new DesktopPrimaryButton(QStringLiteral("入库"), appIcon(QStringLiteral("smart_entry"), QColor(0x111827)), this);
    m_stockIn->setObjectName(QStringLiteral("inventoryStockIn"));
    connect(m_stockIn, &QPushButton::clicked, this, [this] { Q_EMIT stockInAsked(); });
    row->addWidget(m_stockIn);
}

void InventoryFilterBar::showFilters(const InventoryFilters &filters)
{
    using namespace inventory_filter_bar;
    // The pressed button may be the one being replaced: it goes once its signal has returned.
    for (QPushButton *old : m_segments->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        // Leaves the layout at once, so the new buttons do not share the row with the old ones
        // until the deferred deletion runs.
        m_segments->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The cast holds because the constructor gives m_segments a QHBoxLayout; another layout type
    // there must be changed here too.
    auto *segmentLayout = static_cast<QHBoxLayout *>(m_segments->layout());
    for (const auto &[status, label] : {std::pair{QStringLiteral("in_stock"), QStringLiteral("在库")},
                                        std::pair{QStringLiteral("sold"), QStringLiteral("已售")}}) {
        auto *button = new QPushButton(AppScope::literal(m_scopeOwner, label), m_segments);
        button->setObjectName(QStringLiteral("inventoryStatus_") + status);
        button->setStyleSheet(segStyle(filters.status == status));
        // The status is copied into the lambda, since the pair it comes from is gone after the
        // loop, long before a click.
        connect(button, &QPushButton::clicked, this, [this, status = status] { Q_EMIT statusChosen(status); });
        segmentLayout->addWidget(button);
        button->show();
    }
    // takeAt hands over the layout item but not the widget in it, so the two are released
    // separately. The trailing stretch is an item without a widget, and a null item means the row
    // is empty.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // A type outside the three known ones, "all" included, shows the chip's neutral name "类型".
    const QString typeLabel = filters.type == QLatin1String("used")        ? QStringLiteral("二手")
                              : filters.type == QLatin1String("new")       ? QStringLiteral("全新")
                              : filters.type == QLatin1String("accessory") ? QStringLiteral("配件")
                                                                           : QStringLiteral("类型");
    // Makes the tap handler of a chip with a menu: menu("staff") returns a function that emits
    // menuAsked(chip, "staff"). The chip travels along so that the receiver can tell which button
    // was pressed.
    const auto menu = [this](const QString &which) { return [this, which](QPushButton *chip) { Q_EMIT menuAsked(chip, which); }; };
    addChip(QStringLiteral("inventoryFilterType"), typeLabel, filters.type != QLatin1String("all"), false, menu(QStringLiteral("type")));
    // An unset filter shows the chip's own name rather than the stored label: categoryId "all"
    // gives "分类", not "全部分类". Staff and time below follow the same rule.
    addChip(QStringLiteral("inventoryFilterCategory"),
            filters.categoryId == QLatin1String("all") ? QStringLiteral("分类") : filters.categoryLabel,
            filters.categoryId != QLatin1String("all"), false, [this](QPushButton *) { Q_EMIT categoryAsked(); });
    addChip(QStringLiteral("inventoryFilterStaff"), filters.staffId == QLatin1String("all") ? QStringLiteral("店员") : filters.staffLabel,
            filters.staffId != QLatin1String("all"), false, menu(QStringLiteral("staff")));
    addChip(QStringLiteral("inventoryFilterTime"), filters.time == QLatin1String("all") ? QStringLiteral("时间") : filters.timeLabel,
            filters.time != QLatin1String("all"), false, menu(QStringLiteral("time")));
    // Payment is a filter of the sold tab only. A leftover "unsettled" therefore shows no chip in
    // stock, and anyChipSet ignores it there in the same way.
    if (filters.sold()) {
        addChip(QStringLiteral("inventoryFilterCredit"),
                filters.credit == QLatin1String("unsettled") ? QStringLiteral("未结清") : QStringLiteral("收款"),
                filters.credit == QLatin1String("unsettled"), false, menu(QStringLiteral("credit")));
    }
    if (filters.anyChipSet())
        addChip(QStringLiteral("inventoryFilterClear"), QStringLiteral("清除"), false, true, [this](QPushButton *) { Q_EMIT clearAsked(); });
    // Added last, after the optional chips, so that the free space gathers at the right end.
    m_chips->addStretch(1);
    // The order matters: while the storage is not initialized the permission check is not reached,
    // and the button stays hidden.
    m_stockIn->setVisible(AppStorage::isInitialized() && checkAddInventoryPermission());
}

// Appends one chip at the end of the row, so the order of the calls in showFilters is the order on
// screen. `onTap` receives the new button.
void InventoryFilterBar::addChip(const QString &name, const QString &label, bool active, bool clear,
                                 std::function<void(QPushButton *)> onTap)
{
    using namespace inventory_filter_bar;
    QString shown = AppScope::literal(m_scopeOwner, label);
    // m_scopeOwner is a QPointer and may have become null; the bar's own font then does the
    // measuring.
    const QFontMetrics metrics(m_scopeOwner ? m_scopeOwner->font() : font());
    // Elided after translation, since it is the translated text that must fit in 110 px.
    shown = metrics.elidedText(shown, Qt::ElideRight, 110);
    auto *button = new QPushButton(shown, m_chips->parentWidget());
    if (!clear) {
        button->setIcon(appIcon(QStringLiteral("chevron_down"), active ? QColor(0xB45309) : QColor(0x374151)));
        // A push button draws its icon before the text; the reversed direction puts the chevron
        // behind it.
        button->setLayoutDirection(Qt::RightToLeft);
    }
    button->setObjectName(name);
    // Keeps the Chinese source text, which can no longer be read from the button once it is
    // translated and elided.
    button->setProperty("sourceLabel", label);
    button->setFixedHeight(32);
    button->setStyleSheet(filterStyle(active, clear));
    // The raw pointer is sound here: the button is the sender, so the lambda cannot run after it
    // is destroyed.
    connect(button, &QPushButton::clicked, this, [button, onTap = std::move(onTap)] { onTap(button); });
    m_chips->addWidget(button);
    button->show();
}

// Segments and chips are not touched here; they get the new language from the next showFilters.
void InventoryFilterBar::retranslate()
{
    m_search->setPlaceholderText(AppScope::literal(m_scopeOwner, QStringLiteral("IMEI / 型号")));
}

void InventoryFilterBar::fitToWidth(int pageWidth)
{
    m_search->setFixedWidth(pageWidth >= 1200 ? 200 : pageWidth >= 900 ? 168 : 140);
}

void InventoryFilterBar::setSearchTextQuietly(const QString &text)
{
    // Holds back textChanged, and with it searchEdited, until the method returns; the field's
    // earlier signal state then comes back by itself.
    const QSignalBlocker block(m_search);
    m_search->setText(text);
}

// ---- the menus and their lists -----------------------------------------------------------------------------

InventoryFilterMenu inventoryFilterMenu(const QString &which, const InventoryFilters &filters, const json::array &staffOptions)
{
    // Item ids are the values InventoryFilters stores, so `current` can be taken straight from the
    // matching field. Staff sets its own least width of 140 and payment 110; type and time keep
    // the default of 120.
    InventoryFilterMenu menu;
    if (which == QLatin1String("type")) {
        menu.items = {{QStringLiteral("all"), QStringLiteral("全部")},
                      {QStringLiteral("used"), QStringLiteral("二手")},
                      {QStringLiteral("new"), QStringLiteral("全新")},
                      {QStringLiteral("accessory"), QStringLiteral("配件")}};
        menu.current = filters.type;
    } else if (which == QLatin1String("staff")) {
        menu.items = {{QStringLiteral("all"), QStringLiteral("全部店员")}};
        for (const json::value &staff : staffOptions)
            menu.items.append({firstNonEmptyText(staff, {"id"}), firstNonEmptyText(staff, {"name"}), true});
        menu.current = filters.staffId;
        menu.minWidth = 140;
    } else if (which == QLatin1String("time")) {
        menu.items = {{QStringLiteral("all"), QStringLiteral("全部时间")},
                      {QStringLiteral("today"), QStringLiteral("今天")},
                      {QStringLiteral("week"), QStringLiteral("本周")},
                      {QStringLiteral("month"), QStringLiteral("本月")},
                      {QStringLiteral("custom"), QStringLiteral("自定义")}};
        menu.current = filters.time;
    } else {
        // Also the answer for a `which` that is none of the above.
        menu.items = {{QStringLiteral("all"), QStringLiteral("全部收款")}, {QStringLiteral("unsettled"), QStringLiteral("未结清")}};
        menu.current = filters.credit;
        menu.minWidth = 110;
    }
    return menu;
}

// Tries the two endpoints in turn and stops at the first list with entries. A failed request
// counts as an empty one, so a caller gets an empty array, not an error, when neither answers. The
// parameters are taken by value because the coroutine goes on after the caller's arguments may be
// gone.
QCoro::Task<json::array> fetchInventoryStaffOptions(QString userId, ApiReadOwner owner)
{
    static const ResponseParser::Keys keys{"staffs", "list", "items", "data", "staff_list"};
    const ApiReadOwner &readOwner = owner;
    json::array list;
    for (const QString &endpoint : {QStringLiteral("/api/get-staff-list-v3-with-boss.php"), QStringLiteral("/api/get-staff-list.php")}) {
        // Checked before each request, so a page closed during the first one does not start the
        // second.
        if (readOwner.gone())
            break;
        ApiGetOptions options;
        options.owner = readOwner;
        options.query["user_id"] = toJsonString(userId);
        options.dedupe = false;
        json::object reply;
        try {
            reply = co_await ApiClient::instance().get(endpoint, options);
        } catch (...) {
        }
        // After a failed request `reply` is still the empty object, which leads on to the next
        // endpoint.
        list = ResponseParser::extractList(reply, keys);
        if (!list.empty())
            break;
    }
    json::array options;
    QSet<QString> seen;
    for (const json::value &value : list) {
        const json::object &item = objectOrEmpty(value);
        // Rows name their id and name differently, and the first key with text wins: {"staff_id":
        // 7, "user_id": 3} gives 7.
        const QString id = InventoryRows::firstNonEmpty(item, {"id", "staff_id", "user_id", "operator_id"});
        const QString name = InventoryRows::firstNonEmpty(item, {"name", "staff_name", "nickname"});
        // A row without an id or a name cannot be offered. Of two rows with the same id the first
        // stays, in the order of the reply.
        if (id.isEmpty() || name.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        options.push_back(json::object{{"id", toJsonString(id)}, {"name", toJsonString(name)}});
    }
    co_return options;
}

// For one type the facets are asked first, and failing or empty facets fall back to the two lists.
// Only a failure of the two lists gives nullopt; lists that were read but hold nothing come back
// as an empty pair. `service` is a plain pointer and must outlive the task.
QCoro::Task<std::optional<InventoryCategoryLists>> fetchInventoryCategoryLists(InventoryService *service, QString storeId,
                                                                              QString type, QString status)
{
    InventoryCategoryLists lists;
    const auto twoLists = [service, storeId, type, status](json::array &outParents, json::array &outChildren) -> QCoro::Task<void> {
        // QCoro tasks start when they are called, so both requests are under way before the first
        // await and the wait is that of the slower one.
        QCoro::Task<json::object> available = service->fetchAvailableCategories(storeId, type, status);
        QCoro::Task<json::object> withStock = service->fetchCategoriesWithStock(storeId, type, status);
        const json::object first = co_await std::move(available);
        const json::object second = co_await std::move(withStock);
        static const ResponseParser::Keys parentKeys{"categories", "list", "items", "data", "parents"};
        static const ResponseParser::Keys childKeys{"categories", "list", "items", "data"};
        outParents = InventoryCategories::normalizeParents(ResponseParser::extractList(first, parentKeys));
        // Needs outParents filled by the line above, so the two must stay in this order.
        outChildren = InventoryCategories::normalizeChildren(ResponseParser::extractList(second, childKeys), outParents);
    };
    try {
        if (type == QLatin1String("all")) {
            co_await twoLists(lists.parents, lists.children);
        } else {
            // A failure of the facets stays in this inner try; it leaves the children empty, which
            // is what triggers the fallback below.
            try {
                const json::object facets = co_await service->fetchInventoryCategoryFacets(storeId, type, status);
                static const ResponseParser::Keys facetKeys{"categories", "list", "items", "data", "parents", "children"};
                lists.children = InventoryCategories::normalizeChildren(ResponseParser::extractList(facets, facetKeys), json::array());
                // The facets are read as children only, so their parents are worked out from them.
                lists.parents = InventoryCategories::parentsFromChildren(lists.children);
            } catch (...) {
            }
            if (lists.children.empty()) {
                co_await twoLists(lists.parents, lists.children);
                if (lists.parents.empty())
                    lists.parents = InventoryCategories::parentsFromChildren(lists.children);
            }
        }
    } catch (...) {
        co_return std::nullopt;
    }
    // Covers the "all" path, where children may arrive without parents.
    if (lists.parents.empty() && !lists.children.empty())
        lists.parents = InventoryCategories::parentsFromChildren(lists.children);
    co_return lists;
}

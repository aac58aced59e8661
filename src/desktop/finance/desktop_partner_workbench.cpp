/*
 * Runs the list screen for one kind of partner, customer or supplier, with search, detail, add,
 * edit and delete. The shared class holds no kind-specific branches: a constant description chosen
 * by kind supplies texts, endpoints, id keys, columns and callbacks, and its page size decides
 * between backend paging and local narrowing. Data flows from load into m_records, from there
 * through visibleRecords into the table model, and refresh then brings the count, failure notice,
 * empty text and "load more" button in line with that state. User actions start detached
 * coroutines, which hold a guarded pointer to the widget and check it after waiting before they
 * touch members. A save ends in a forced reload, while a delete takes the row out of m_records
 * directly.
 */
#include "desktop/finance/desktop_partner_workbench.h"

#include "desktop/widgets/desktop_load_failure.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/lists/debouncer.h"
#include "core/network/api_client.h"
#include "core/network/api_read_owner.h"
#include "core/network/api_reply.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_form.h"
#include "desktop/finance/partner_list_frame.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "core/localization/record_delete_question.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

// What a detail dialog shows: the record (for a customer, merged with its detail from the backend) and, for a
// customer, its purchases.
struct PartnerDetailRecord {
    json::object record;
    // Holds objects only, because gatherCustomerDetail filters out anything else and purchasesBox
    // relies on that. It stays empty for suppliers and for a customer whose purchases could not be
    // read.
    json::array purchases;
};

// The description of one kind of partner: everything the two workbenches do not share.
struct PartnerWorkbenchSpec {
    // Both descriptions in specOf use designated initializers, which C++ requires in declaration
    // order, so moving or inserting a member here must be matched there.
    QString objectName;
    QString logName; // names the background loads in the log: "customers first load"
    PartnerListTexts list;
    QList<DesktopRecordColumn> (*columns)();
    std::string_view idKey;      // the kind's own id member besides `id` ("customer_id"); sent beside `id`
    std::string_view idKeyCamel; // and its camel-case alias, read only
    std::chrono::milliseconds searchPause;
    // Above zero: the list comes in pages of this many, the search is asked of the backend and "加载更多"
    // shows; zero: one whole list that the search narrows locally.
    int pageSize = 0;
    // Used for ordinary loads only; a forced reload passes zero instead.
    std::chrono::milliseconds cacheTtl;
    QString listEndpoint;
    // The reply members under which the list of rows is looked for, handed to
    // ResponseParser::extractList.
    ResponseParser::Keys listKeys;
    QString loadAction;
    // The list query carries the user's id; what a save sends besides the store and the form.
    bool listUserId = false;
    PartnerBodyShape body;
    // Deleting takes the delete right: without it no "删除" shows and a delete is refused.
    bool deleteNeedsRight = false;
    // Marked after a save or a delete, for the other screens that list these partners; none: nothing marked.
    std::optional<QLatin1StringView> refreshFlag = std::nullopt;
    // The form.
    QString nameLabel;
    QString nameHint;
    QString phoneHint;
    QString nameMissing;
    QString addTitle;
    QString editTitle;
    QString addedToast;
    QString updatedToast;
    QString addEndpoint;
    QString updateEndpoint;
    // Deletion: the confirm dialog's title (also the failure toast's action) and its question, naming the record.
    QString removeTitle;
    QString (*removeMessage)(const QString &name) = nullptr;
    QString removeEndpoint;
    // The detail dialog: what is gathered for a record with the given id (none: the record as it is), and the
    // dialog made of it; nothing more is asked once `owner` (the workbench) is gone.
    QCoro::Task<PartnerDetailRecord> (*gatherDetail)(json::object record, QString id, ApiReadOwner owner) = nullptr;
    PartnerDetailSpec (*detailSpec)(const PartnerDetailRecord &detail);
};

namespace {
namespace desktop_partner_workbench {

using finance::firstOf;

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("--") : text;
}

// Gives "--" only when none of the keys is present; an amount of zero that is present is still
// formatted as money.
QString moneyOf(const json::object &record, std::initializer_list<std::string_view> keys)
{
    const json::value *value = finance::firstPresent(record, keys);
    return value ? desktopMoney(*value) : QStringLiteral("--");
}

// The lower-cased join of name, phone, address and notes that a search narrows the rows by.
QString searchTextOf(const json::object &r)
{
    return QStringList{firstOf(r, {"name"}), firstOf(r, {"phone", "mobile"}), firstOf(r, {"address"}),
                       firstOf(r, {"notes", "remark"})}
        .join(QLatin1Char(' '))
        .toLower();
}

// The permission is consulted only for kinds whose description asks for it, so customers pass
// without a check. openDetail uses this to show or hide the dialog's delete button, and remove
// asks again before it does anything.
bool mayDelete(const PartnerWorkbenchSpec &spec)
{
    return !spec.deleteNeedsRight || checkDeletePermission();
}

// The argument repeats the description's deleteNeedsRight: customerColumns passes false and
// supplierColumns true. Keep the two in step, or a row would offer a delete that remove refuses,
// or hide one that it allows.
DesktopRecordColumn actionsColumn(bool deleteNeedsRight)
{
    return DesktopRecordColumn{.title = QStringLiteral("操作"),
                               .flex = 24,
                               .alignment = Qt::AlignRight,
                               .chips = [deleteNeedsRight](const json::object &) {
                                   QList<DesktopChipSpec> chips{
                                       DesktopChipSpec::details(QStringLiteral("detail"), QStringLiteral("详细")),
                                       DesktopChipSpec::edit(QStringLiteral("edit"), QStringLiteral("编辑"))};
                                   if (!deleteNeedsRight || checkDeletePermission())
                                       chips << DesktopChipSpec::remove(QStringLiteral("delete"), QStringLiteral("删除"));
                                   return chips;
                               }};
}

// ---- customers ----------------------------------------------------------------------------------------------------

QList<DesktopRecordColumn> customerColumns()
{
    QList<DesktopRecordColumn> list;
    // An empty name is left empty here so that the column's fallback text can stand in; the phone,
    // address and notes columns use "--" instead.
    list << DesktopRecordColumn{.title = QStringLiteral("客户"),
                                .text = [](const json::object &r) { return firstOf(r, {"name"}); },
                                .shopText = true,
                                .fallback = QStringLiteral("未命名客户"),
                                .flex = 20,
                                .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("手机号"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"phone", "mobile"})); },
                                .shopText = true,
                                .flex = 14};
    list << DesktopRecordColumn{.title = QStringLiteral("地址"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"address"})); },
                                .shopText = true,
                                .flex = 20};
    list << DesktopRecordColumn{.title = QStringLiteral("购买/消费"),
                                .text = [](const json::object &r) {
                                    // The two halves treat missing data differently: a record with
                                    // neither a count nor a total reads "0 / --".
                                    const QString count = firstOf(r, {"purchase_count"});
                                    return (count.isEmpty() ? QStringLiteral("0") : count) + QStringLiteral(" / ") +
                                           moneyOf(r, {"total_amount", "totalAmount"});
                                },
                                .flex = 12,
                                .color = [](const json::object &) { return QColor(0xB45309); },
                                .fontWeight = QFont::DemiBold};
    list << DesktopRecordColumn{.title = QStringLiteral("备注"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"notes", "remark"})); },
                                .shopText = true,
                                .flex = 12,
                                .color = [](const json::object &) { return QColor(0x6B7280); }};
    list << actionsColumn(false);
    return list;
}

// The customer's detail from the backend merged over the row, and its purchases. Whatever fails is left out:
// the dialog shows what was gathered.
QCoro::Task<PartnerDetailRecord> gatherCustomerDetail(json::object customer, QString id, ApiReadOwner owner)
{
    PartnerDetailRecord detail{customer, {}};
    // Without an id there is nothing to ask the backend for, so the row is returned as it is, with
    // no purchases.
    if (id.isEmpty())
        co_return detail;
    try {
        AuthResolveOptions resolve;
        resolve.requireStoreId = true;
        const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
        // Checked after each wait that is followed by more work, so that closing the workbench
        // stops the remaining requests.
        if (owner.gone())
            co_return detail;
        json::object query{{"customer_id", toJsonString(id)}};
        if (!context.storeId.isEmpty())
            query["store_id"] = toJsonString(context.storeId);
        ApiGetOptions options;
        options.owner = owner;
        options.query = query;
        options.dedupe = false;
        const json::object reply =
            co_await ApiClient::instance().get(QStringLiteral("/api/get-customer-detail.php"), options);
        // The detail may sit under one of these members or be the reply itself; when none is
        // present the whole reply is taken as the record.
        const json::value *inner = finance::firstPresent(reply, {"customer", "data", "detail"});
        const json::object record = ResponseParser::asMap(inner ? *inner : json::value(reply));
        // Members from the detail replace those of the row, and members that only the row has
        // survive. A row with a name and a phone, merged with a detail holding a phone and notes,
        // ends up with the row's name, the detail's phone and the notes.
        for (const auto &member : record)
            detail.record[member.key()] = member.value();
        if (owner.gone())
            co_return detail;
        // The merge above is already stored in detail, so if this second request fails the dialog
        // still gets the fuller record, only without purchases.
        ApiGetOptions purchaseOptions;
        purchaseOptions.owner = owner;
        purchaseOptions.query = query;
        purchaseOptions.dedupe = false;
        const json::object purchaseReply =
            co_await ApiClient::instance().get(QStringLiteral("/api/get-customer-purchases.php"), purchaseOptions);
        static const ResponseParser::Keys keys = {"records", "purchases", "list", "items", "data"};
        for (const json::value &value : ResponseParser::extractList(purchaseReply, keys))
            if (value.is_object())
                detail.purchases.push_back(value);
    } catch (...) {
        // The dialog shows what was gathered.
    }
    co_return detail;
}

// "最近购买": the first eight purchases as cards.
QWidget *purchasesBox(const json::array &purchases)
{
    auto *box = new QWidget;
    auto *list = new QVBoxLayout(box);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    auto *heading = new Text(QStringLiteral("最近购买"), box);
    styleDesktopLabel(heading, QColor(0x111827), 14, 800);
    list->addWidget(heading);
    // Limits only the cards. With 12 purchases, 8 cards are built, while customerDetailSpec can
    // still report 12 as the number of purchases.
    for (std::size_t i = 0; i < purchases.size() && i < 8; ++i) {
        const json::object &purchase = purchases[i].as_object();
        auto *card = new QFrame(box);
        card->setObjectName(QStringLiteral("purchaseCard"));
        card->setStyleSheet(QStringLiteral("#purchaseCard { background: #F9FAFB; border-radius: 10px; }"));
        auto *cardRow = new QHBoxLayout(card);
        cardRow->setContentsMargins(12, 8, 12, 8);
        auto *texts = new QVBoxLayout;
        const QString title = firstOf(purchase, {"product_name", "title", "name"});
        auto *titleText = new Text(card);
        if (title.isEmpty())
            titleText->setText(QStringLiteral("购买记录"));
        else
            titleText->setShopText(title);
        styleDesktopLabel(titleText, QColor(0x111827), 13, 700);
        texts->addWidget(titleText);
        const QString time = firstOf(purchase, {"created_at", "sale_time", "sold_at"});
        // The time line is left out altogether when the purchase has none, so the card shrinks to
        // its title and amount.
        if (!time.isEmpty()) {
            auto *timeText = new Text(time, card);
            styleDesktopLabel(timeText, QColor(0x9CA3AF), 12, 500);
            texts->addWidget(timeText);
        }
        cardRow->addLayout(texts, 1);
        auto *amount = new Text(moneyOf(purchase, {"sale_price", "total_amount", "amount"}), card);
        styleDesktopLabel(amount, QColor(0xB45309), 13, 800);
        cardRow->addWidget(amount);
        list->addWidget(card);
    }
    return box;
}

// Turns the merged record into what the dialog displays. It may create a widget for the purchases,
// so call it only when the dialog is really going to be shown, as openDetail does after its check
// that the workbench still exists.
PartnerDetailSpec customerDetailSpec(const PartnerDetailRecord &detail)
{
    const json::object &record = detail.record;
    const QString name = firstOf(record, {"name"});
    // The backend's own count wins, since the gathered list may be only part of the history; the
    // length of that list is used when the record carries no count.
    QString count = firstOf(record, {"purchase_count"});
    if (count.isEmpty())
        count = QString::number(detail.purchases.size());
    // A total of zero is blanked, while a missing total stays "--". The test compares the
    // formatted text, so it depends on how desktopMoney writes zero and must follow any change
    // there.
    QString spend = moneyOf(record, {"total_spend", "total_amount", "purchase_amount"});
    if (spend == QStringLiteral("¥0") || spend == QStringLiteral("¥0.00"))
        spend.clear();
    PartnerDetailSpec spec;
    spec.objectName = QStringLiteral("customerDetailDialog");
    spec.title = QStringLiteral("客户详细");
    spec.icon = QStringLiteral("profile");
    spec.name = name;
    spec.unnamed = QStringLiteral("未命名客户");
    spec.subtitle = firstOf(record, {"phone", "mobile"});
    spec.rows = {{QStringLiteral("手机号"), firstOf(record, {"phone", "mobile"})},
                 {QStringLiteral("地址"), firstOf(record, {"address"})},
                 {QStringLiteral("备注"), firstOf(record, {"notes", "remark"})},
                 {QStringLiteral("购买次数"), count},
                 {QStringLiteral("累计消费"), spend}};
    spec.labelWidth = 72;
    spec.maxWidth = 520;
    spec.narrowBelow = 900;
    // With no purchases the extra part stays unset, so no heading appears above an empty list.
    if (!detail.purchases.empty())
        spec.extra = purchasesBox(detail.purchases);
    return spec;
}

// ---- suppliers ----------------------------------------------------------------------------------------------------

QList<DesktopRecordColumn> supplierColumns()
{
    QList<DesktopRecordColumn> list;
    list << DesktopRecordColumn{.title = QStringLiteral("供应商"),
                                .text = [](const json::object &r) { return firstOf(r, {"name"}); },
                                .shopText = true,
                                .fallback = QStringLiteral("未命名"),
                                .flex = 22,
                                .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("手机号"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"phone", "mobile"})); },
                                .shopText = true,
                                .flex = 16};
    list << DesktopRecordColumn{.title = QStringLiteral("地址"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"address"})); },
                                .shopText = true,
                                .flex = 24,
                                .color = [](const json::object &) { return QColor(0x6B7280); }};
    list << DesktopRecordColumn{.title = QStringLiteral("备注"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"notes", "remark"})); },
                                .shopText = true,
                                .flex = 12,
                                .color = [](const json::object &) { return QColor(0x9CA3AF); }};
    list << actionsColumn(true);
    return list;
}

PartnerDetailSpec supplierDetailSpec(const PartnerDetailRecord &detail)
{
    const json::object &record = detail.record;
    // A stored value of "--" is treated as no value, so the dialog receives an empty string for it
    // just as for a missing field.
    auto line = [](const QString &value) { return value == QLatin1String("--") ? QString() : value; };
    const QString name = firstOf(record, {"name"});
    PartnerDetailSpec spec;
    spec.objectName = QStringLiteral("supplierDetailDialog");
    spec.title = QStringLiteral("供应商详细");
    spec.icon = QStringLiteral("suppliers");
    spec.name = name;
    spec.unnamed = QStringLiteral("未命名供应商");
    spec.rows = {{QStringLiteral("手机号"), line(firstOf(record, {"phone", "mobile"}))},
                 {QStringLiteral("地址"), line(firstOf(record, {"address"}))},
                 {QStringLiteral("备注"), line(firstOf(record, {"notes", "remark"}))}};
    spec.maxWidth = 440;
    spec.heightShare = 0.72;
    return spec;
}

// Both descriptions are function-local statics: built once on first use and alive until the
// program ends. The returned reference can therefore be kept by a workbench and used by coroutines
// that run on after that workbench has closed.
const PartnerWorkbenchSpec &specOf(PartnerKind kind)
{
    static const PartnerWorkbenchSpec customers{
        .objectName = QStringLiteral("desktopCustomerWorkbench"),
        .logName = QStringLiteral("customers"),
        .list = PartnerListTexts{.objectPrefix = QStringLiteral("customer"),
                                 .search = QStringLiteral("姓名 / 手机号 / 地址"),
                                 .countLabel = QStringLiteral("客户"),
                                 .addCaption = QStringLiteral("添加客户"),
                                 .addIcon = QStringLiteral("customers"),
                                 .empty = QStringLiteral("暂无客户"),
                                 .title = QStringLiteral("客户管理"),
                                 .subtitle = QStringLiteral("客户列表工作台"),
                                 .errorWeight = 700},
        .columns = &customerColumns,
        .idKey = "customer_id",
        .idKeyCamel = "customerId",
        .searchPause = 280ms,
        .pageSize = 30,
        .cacheTtl = 12000ms,
        .listEndpoint = QStringLiteral("/api/get-customers.php"),
        .listKeys = {"customers", "list", "items", "data"},
        .loadAction = QStringLiteral("加载客户"),
        .body = {.blankEmail = true},
        .refreshFlag = StorageKeys::needRefreshCustomers,
        .nameLabel = QStringLiteral("姓名"),
        .nameHint = QStringLiteral("客户姓名"),
        .phoneHint = QStringLiteral("11 位手机号"),
        .nameMissing = QStringLiteral("请填写姓名"),
        .addTitle = QStringLiteral("添加客户"),
        .editTitle = QStringLiteral("编辑客户"),
        .addedToast = QStringLiteral("客户已添加"),
        .updatedToast = QStringLiteral("客户已更新"),
        .addEndpoint = QStringLiteral("/api/add-customer.php"),
        .updateEndpoint = QStringLiteral("/api/update-customer.php"),
        .removeTitle = QStringLiteral("删除客户"),
        .removeMessage = &customerDeleteQuestion,
        .removeEndpoint = QStringLiteral("/api/delete-customer.php"),
        .gatherDetail = &gatherCustomerDetail,
        .detailSpec = &customerDetailSpec};
    // Three members are left at their defaults on purpose of this kind's behaviour: without
    // gatherDetail, openDetail shows the row as listed; without refreshFlag, no storage flag is
    // written after a save or delete; and the page size of zero makes the search work on the rows
    // already held.
    static const PartnerWorkbenchSpec suppliers{
        .objectName = QStringLiteral("desktopSupplierWorkbench"),
        .logName = QStringLiteral("suppliers"),
        .list = PartnerListTexts{.objectPrefix = QStringLiteral("supplier"),
                                 .search = QStringLiteral("名称 / 电话 / 地址"),
                                 .countLabel = QStringLiteral("供应商"),
                                 .addCaption = QStringLiteral("添加供应商"),
                                 .addIcon = QStringLiteral("suppliers"),
                                 .empty = QStringLiteral("暂无供应商"),
                                 .title = QStringLiteral("供应商"),
                                 .subtitle = QStringLiteral("供应商工作台")},
        .columns = &supplierColumns,
        .idKey = "supplier_id",
        .idKeyCamel = "supplierId",
        .searchPause = 220ms,
        .pageSize = 0,
        .cacheTtl = 15000ms,
        .listEndpoint = QStringLiteral("/api/get-suppliers.php"),
        .listKeys = {"suppliers", "list", "items", "data"},
        .loadAction = QStringLiteral("加载供应商"),
        .listUserId = true,
        .body = {.userId = true},
        .deleteNeedsRight = true,
        .nameLabel = QStringLiteral("名称"),
        .nameHint = QStringLiteral("供应商名称"),
        .phoneHint = QStringLiteral("联系电话"),
        .nameMissing = QStringLiteral("请填写名称"),
        .addTitle = QStringLiteral("添加供应商"),
        .editTitle = QStringLiteral("编辑供应商"),
        .addedToast = QStringLiteral("供应商已添加"),
        .updatedToast = QStringLiteral("供应商已更新"),
        .addEndpoint = QStringLiteral("/api/add-supplier.php"),
        .updateEndpoint = QStringLiteral("/api/update-supplier.php"),
        .removeTitle = QStringLiteral("删除供应商"),
        .removeMessage = &supplierDeleteQuestion,
        .removeEndpoint = QStringLiteral("/api/delete-supplier.php"),
        .detailSpec = &supplierDetailSpec};
    return kind == PartnerKind::customer ? customers : suppliers;
}

} // namespace desktop_partner_workbench
} // namespace

DesktopPartnerWorkbench::DesktopPartnerWorkbench(PartnerKind kind, int refreshToken, bool isActive, QWidget *parent,
                                                 bool waitForArgs)
    : QWidget(parent)
    , m_kind(kind)
    , m_spec(desktop_partner_workbench::specOf(kind))
{
    setObjectName(m_spec.objectName);
    m_args.refreshToken = refreshToken;
    m_args.isActive = isActive;
    // Stays false for a whole list, which makes load refuse any request for a further page.
    m_hasMore = m_spec.pageSize > 0;
    m_searchDebounce = new Debouncer(m_spec.searchPause, this);

    // The callbacks capture this, and those that start a coroutine hand over the record by value:
    // the reference they receive need not last beyond the first suspension.
    PartnerListActions actions;
    actions.add = [this] { startDetached(showEditor()); };
    actions.refresh = [this] { startDetached(load(true, true)); };
    actions.select = [this](const json::object &record) { select(record); };
    actions.detail = [this](const json::object &record) { startDetached(openDetail(record)); };
    actions.edit = [this](const json::object &record) { startDetached(showEditor(record)); };
    actions.remove = [this](const json::object &record) { startDetached(remove(record)); };
    // The frame asks for the selection through this callback rather than keeping a copy, so a
    // change of m_selectedId needs only a repaint to become visible.
    actions.selectedId = [this] { return m_selectedId; };
    actions.idOf = [this](const json::object &record) { return idOf(record); };
    const PartnerListFrame frame = PartnerListFrame::build(this, m_spec.list, m_spec.columns(), std::move(actions));
    m_searchField = frame.searchField;
    m_countPill = frame.countPill;
    m_refresh = frame.refresh;
    m_errorText = frame.errorText;
    m_failure = frame.failure;
    m_emptyText = frame.emptyText;
    m_table = frame.table;
    m_model = frame.model;
    // The button exists only for paged kinds, so m_loadMore has to be tested for null wherever it
    // is used, as refresh does.
    if (m_spec.pageSize > 0) {
        m_loadMore = new QPushButton;
        m_loadMore->setObjectName(m_spec.list.objectPrefix + QStringLiteral("LoadMore"));
        m_loadMore->setFlat(true);
        m_loadMore->setCursor(Qt::PointingHandCursor);
        m_loadMore->setStyleSheet(QStringLiteral("QPushButton { color: #2563EB; font-weight: 700; border: none; padding: 2px 8px; }"
                                                 "QPushButton:disabled { color: #9CA3AF; }"));
        frame.body->addWidget(m_loadMore, 0, Qt::AlignHCenter);
        connect(m_loadMore, &QPushButton::clicked, this, [this] { startDetached(load(false)); });
    }

    // textEdited fires for typing only, not for setText, so setSearchText can write the field
    // itself without being called again.
    connect(m_searchField, &QLineEdit::textEdited, this, &DesktopPartnerWorkbench::setSearchText);
    // refresh reads the widgets stored above, so the binding and the first call must come after
    // those assignments.
    new AppScopeBinding(this, [this] { refresh(); });
    refresh();
    // When the arguments are still to come, the first load is left to updateModuleArgs; otherwise
    // it starts here. Exactly one of the two places starts it, which avoids asking for the list
    // twice.
    m_waitingForArgs = waitForArgs;
    if (!waitForArgs)
        startDetached(load(), m_spec.logName + QStringLiteral(" first load"));
}

// Returns an empty string when the record has none of the three keys. The rest of the class reads
// that as "no id": nothing counts as selected, and remove stops before asking anything.
QString DesktopPartnerWorkbench::idOf(const json::object &record) const
{
    return finance::firstOf(record, {"id", m_spec.idKey, m_spec.idKeyCamel});
}

// Looks the Chinese text up through the scope around this widget. Captions that should follow a
// language change belong in refresh, which the scope binding calls again; text set once in the
// constructor would keep the old language.
QString DesktopPartnerWorkbench::tr(const QString &zh) const
{
    return AppScope::literal(this, zh);
}

// The first call after a delayed start always loads, whatever the token or the active state. Later
// calls reload only when the token differs from the stored one and the screen is active: going
// from 3 to 4 while active reloads past the cache, while a second call with 4 only stores the
// arguments.
void DesktopPartnerWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    const int previous = m_args.refreshToken;
    m_args = args;
    if (m_waitingForArgs) {
        m_waitingForArgs = false;
        startDetached(load(), m_spec.logName + QStringLiteral(" first load"));
        return;
    }
    if (args.refreshToken != previous && args.isActive)
        startDetached(load(true, true), m_spec.logName + QStringLiteral(" reload"));
}

// Returns a copy of the rows to show and leaves m_records whole, so clearing the search brings
// every row back without a request. For a paged kind the result always equals m_records.
json::array DesktopPartnerWorkbench::visibleRecords() const
{
    // A page of customers was narrowed by the search it was asked with when it landed.
    const QString query = m_spec.pageSize > 0 ? QString() : m_search.trimmed().toLower();
    if (query.isEmpty())
        return m_records;
    json::array rows;
    for (const json::value &value : m_records)
        if (desktop_partner_workbench::searchTextOf(objectOrEmpty(value)).contains(query))
            rows.push_back(value);
    return rows;
}

// Rebuilds the table from m_records and the current search. The model has to be filled before
// refresh, because the count shown is the model's size.
void DesktopPartnerWorkbench::showRows()
{
    m_model->setRows(visibleRecords());
    refresh();
}

// Derives all of the visible state from the members and changes none of them, so it may be called
// after any change and as often as needed. It ends by emitting stateChanged.
void DesktopPartnerWorkbench::refresh()
{
    m_searchField->setPlaceholderText(tr(m_spec.list.search));
    // A failed load with nothing listed says so once, with its retry: no count, no "no records", no "load more".
    const bool nothingLoaded = m_error.has_value() && m_records.empty();
    m_countPill->setValue(nothingLoaded ? DesktopLoadFailure::unknownFigure() : QString::number(m_model->size()));
    m_refresh->setToolTip(tr(QStringLiteral("刷新")));
    m_refresh->setEnabled(!m_loading);
    // An error outranks the notice that an earlier copy of the data is shown; with neither, the
    // failure area is given nothing.
    m_failure->setFailure(m_error ? m_error
                          : m_copyReason ? std::optional<QString>(earlierCopySentence(*m_copyReason))
                                         : std::nullopt,
                          m_loading);
    m_emptyText->setVisible(!nothingLoaded);
    // The table's loading state is reserved for an empty list, so rows already there stay visible
    // during a reload.
    m_table->setLoading(m_loading && m_records.empty());
    if (m_loadMore) {
        m_loadMore->setVisible(m_hasMore && !m_loading && !nothingLoaded);
        m_loadMore->setEnabled(!m_loadingMore);
        m_loadMore->setText(tr(m_loadingMore ? QStringLiteral("加载中…") : QStringLiteral("加载更多")));
    }
    // Selection is not part of the model, so a repaint has to be requested explicitly for the
    // highlight to follow.
    m_table->view()->viewport()->update();
    Q_EMIT stateChanged();
}

// The text is stored at once, but the work waits for a pause in typing. A load that is already
// running reads m_search when it builds its query.
void DesktopPartnerWorkbench::setSearchText(const QString &text)
{
    m_search = text;
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    QPointer<DesktopPartnerWorkbench> self(this);
    m_searchDebounce->call([self] {
        if (!self)
            return;
        // A paged kind starts again at page one with the new search, while a whole list is
        // narrowed from the rows held, with no request.
        if (self->m_spec.pageSize > 0)
            startDetached(self->load(true), self->m_spec.logName + QStringLiteral(" search"));
        else
            self->showRows();
    });
}

// Only the id is kept, not the record, so the selection survives a reload that replaces the rows;
// load clears it when the id is no longer listed.
void DesktopPartnerWorkbench::select(const json::object &record)
{
    m_selectedId = idOf(record);
    m_table->view()->viewport()->update();
    Q_EMIT stateChanged();
}

// Fetches the first page or whole list (reset) or the next page, and puts it into m_records and
// the model together. A reset is never refused: it takes a new generation, which makes any load
// still under way return without effect.
QCoro::Task<void> DesktopPartnerWorkbench::load(bool reset, bool forceRefresh)
{
    QPointer<DesktopPartnerWorkbench> self(this);
    const bool paged = m_spec.pageSize > 0;
    // A further page is pointless while another load runs or when the last page has been reached.
    // Whole lists always stop here, as their m_hasMore is false.
    if (!reset && (m_loading || m_loadingMore || !m_hasMore))
        co_return;
    // A load started before a save can answer after the reload that follows it: only the newest lands.
    const quint64 generation = m_loadGeneration.next();
    AuthResolveOptions resolve;
    resolve.requireStoreId = true;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
    // A superseded load must leave without touching the busy flags, since they now belong to the
    // newer load.
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    if (context.userId.isEmpty() || context.storeId.isEmpty()) {
        m_loading = false;
        m_loadingMore = false;
        m_error = QStringLiteral("请先登录");
        // Without an account a first page clears the list, so nothing from an earlier session
        // stays on screen; a refused further page leaves the rows that are there.
        if (reset) {
            m_records = json::array();
            m_model->clear();
        }
        refresh();
        co_return;
    }
    // m_page is advanced only once the page has landed. If m_page is 2 and the request for page 3
    // fails, the next click asks for page 3 again instead of skipping it.
    const int page = reset ? 1 : m_page + 1;
    if (reset) {
        // A whole list keeps its rows usable while it reloads; a first page replaces them.
        m_loading = paged || m_records.empty();
        m_error.reset();
        m_hasMore = paged;
    } else {
        m_loadingMore = true;
    }
    refresh();
    json::object query{{"store_id", toJsonString(context.storeId)}};
    if (m_spec.listUserId)
        query["user_id"] = toJsonString(context.userId);
    if (paged) {
        query["status"] = "active";
        query["page"] = page;
        query["limit"] = m_spec.pageSize;
        const QString search = m_search.trimmed();
        if (!search.isEmpty())
            query["search"] = toJsonString(search);
    }
    ApiGetOptions options;
    options.owner = this;
    options.query = std::move(query);
    // After a save the old list may still be cached or on its way. A forced load therefore allows
    // no cache age and does not join a request that is already running.
    options.cacheTtl = forceRefresh ? 0ms : m_spec.cacheTtl;
    options.dedupe = !forceRefresh;
    // The failure is kept and handled below, after the generation check, so an outdated request
    // can neither show its error nor clear the rows of a newer one.
    std::exception_ptr failure;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().get(m_spec.listEndpoint, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    m_loading = false;
    m_loadingMore = false;
    if (failure) {
        m_error = userFacingActionErrorMessage(failure, m_spec.loadAction);
        // Rows asked with another search are never this search's result.
        if (reset && paged && m_recordsSearch != m_search.trimmed()) {
            m_records = json::array();
            m_model->clear();
            m_hasMore = false;
        }
        refresh();
        co_return;
    }
    if (reset) {
        // Set by a first page or whole list only; a further page leaves the notice as it was.
        m_copyReason = ApiReply::earlierCopyReason(reply);
        m_recordsSearch = m_search.trimmed();
    }
    const json::array received = ResponseParser::extractList(reply, m_spec.listKeys);
    // A page is narrowed by the search text as well (the backend may match more loosely); a whole list is
    // kept whole and narrowed as it is shown.
    const QString narrow = paged ? m_search.trimmed().toLower() : QString();
    json::array kept;
    for (const json::value &value : received) {
        // Entries that are not objects are dropped here, so m_records holds objects only.
        const json::object *row = value.if_object();
        if (row && (narrow.isEmpty() || desktop_partner_workbench::searchTextOf(*row).contains(narrow)))
            kept.push_back(*row);
    }
    if (reset) {
        // m_records is replaced first because visibleRecords reads it; for a whole list this
        // applies the current search to the new rows at once.
        m_records = kept;
        m_model->setRows(visibleRecords());
    } else {
        for (const json::value &row : kept)
            m_records.push_back(row);
        // Only paged kinds get here, and their model shows m_records unfiltered, so appending the
        // same rows to both keeps them equal and leaves the existing rows in place.
        m_model->appendRows(kept);
    }
    if (paged) {
        m_page = page;
        // Counts what the backend sent, not what was kept after narrowing. With a page size of 30,
        // a reply of 30 rows of which 28 match still means another page may follow; a reply of 29
        // means the end. An exact multiple costs one more request that comes back empty.
        m_hasMore = int(received.size()) >= m_spec.pageSize;
    }
    // Drops a selection whose record is gone, so no id lingers that points at nothing in the list.
    if (!m_selectedId.isEmpty()) {
        bool found = false;
        for (const json::value &row : m_records)
            found = found || idOf(objectOrEmpty(row)) == m_selectedId;
        if (!found)
            m_selectedId.clear();
    }
    refresh();
}

// Selects the row, gathers its detail, shows the dialog and then carries out the button chosen
// there. The record is a copy because the row it came from may be replaced while this waits.
QCoro::Task<void> DesktopPartnerWorkbench::openDetail(json::object record)
{
    QPointer<DesktopPartnerWorkbench> self(this);
    select(record);
    PartnerDetailRecord detail{record, {}};
    // Kinds without a gathering function go straight to the dialog with the listed row.
    if (m_spec.gatherDetail) {
        QCoro::Task<PartnerDetailRecord> gathering = m_spec.gatherDetail(record, idOf(record), ApiReadOwner::of(this));
        detail = co_await std::move(gathering);
    }
    if (!self)
        co_return;
    PartnerDetailSpec spec = m_spec.detailSpec(detail);
    spec.showDelete = desktop_partner_workbench::mayDelete(m_spec);
    const PartnerDetailAction action = co_await showPartnerDetailDialog(this, spec);
    if (!self)
        co_return;
    // The merged record is passed on, not the row, so the edit form starts from the fuller values
    // and the delete question uses the same name as the dialog.
    if (action == PartnerDetailAction::remove)
        co_await remove(detail.record);
    else if (action == PartnerDetailAction::edit)
        co_await showEditor(detail.record);
}

// Serves both adding and editing: without a record the form starts blank and the add endpoint is
// used, with one it is filled and the update endpoint is used. The dialog runs submit itself, and
// only a successful save gets past it to the toast and the reload.
QCoro::Task<void> DesktopPartnerWorkbench::showEditor(std::optional<json::object> item)
{
    using finance::firstOf;
    QPointer<DesktopPartnerWorkbench> self(this);
    // Submit may still be running when the workbench is gone, so it reaches the description
    // through this pointer to static data instead of through the member.
    const PartnerWorkbenchSpec *kind = &m_spec;
    const bool editing = item.has_value();
    const QString id = item ? idOf(*item) : QString();
    PartnerFormSpec formSpec;
    formSpec.nameLabel = m_spec.nameLabel;
    formSpec.nameHint = m_spec.nameHint;
    formSpec.phoneHint = m_spec.phoneHint;
    const PartnerForm form = buildPartnerForm(formSpec, this);
    if (item)
        fillPartnerForm(form, firstOf(*item, {"name"}), firstOf(*item, {"phone", "mobile"}), firstOf(*item, {"address"}),
                        firstOf(*item, {"notes", "remark"}));
    auto validate = [form, self, kind]() { return checkPartnerForm(form, self, kind->nameMissing); };
    // A coroutine lambda reads its captures from the closure object even after suspending, so this
    // object must live until the submit has ended. The captures are copies, except for the guarded
    // pointer, which turns null when the workbench is destroyed.
    std::function<QCoro::Task<std::optional<bool>>()> submit = [form, self, kind, editing,
                                                                 id]() -> QCoro::Task<std::optional<bool>> {
        try {
            QCoro::Task<std::optional<ResolvedAuthContext>> resolving = partnerSaveAccount(self.data());
            const std::optional<ResolvedAuthContext> account = co_await std::move(resolving);
            // An empty result means "not saved": nothing has been posted.
            if (!account)
                co_return std::nullopt;
            json::object body = partnerFormBody(form, *account, kind->body);
            // Both id members are sent when editing, the general one and the kind's own; a new
            // partner is sent without either, as it has no id yet.
            if (editing) {
                body["id"] = toJsonString(id);
                body[kind->idKey] = toJsonString(id);
            }
            ApiPostOptions options;
            options.body = std::move(body);
            co_await ApiClient::instance().post(editing ? kind->updateEndpoint : kind->addEndpoint, options);
            // Written only after the post has succeeded, and before the dialog learns of the
            // success, so the mark is there by the time the list reloads.
            if (kind->refreshFlag) {
                QCoro::Task<void> flag = AppStorage::setBool(QString(*kind->refreshFlag), true);
                co_await std::move(flag);
            }
            co_return true;
        } catch (...) {
            // The form stays open with the input; the user is told why.
            if (self)
                AppToast::show(self, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存")));
        }
        co_return std::nullopt;
    };
    DesktopFormDialogOptions options;
    options.confirmLabel = tr(QStringLiteral("保存"));
    QCoro::Task<std::optional<bool>> dialog = showDesktopFormDialog<bool>(
        this, tr(editing ? m_spec.editTitle : m_spec.addTitle), form.body, validate, submit, options);
    const std::optional<bool> saved = co_await std::move(dialog);
    if (!self || !saved)
        co_return;
    AppToast::show(this, tr(editing ? m_spec.updatedToast : m_spec.addedToast));
    // The reload starts at the first page and goes past the cache, since a cached list would not
    // contain the change just saved.
    co_await load(true, true);
}

// Checks the right and the id before asking the user, posts the delete, then updates the list from
// the rows it already holds. Each refusal or failure leaves the rows and the selection as they
// were.
QCoro::Task<void> DesktopPartnerWorkbench::remove(json::object record)
{
    QPointer<DesktopPartnerWorkbench> self(this);
    // The description outlives the workbench, which may close while the delete is on its way.
    const PartnerWorkbenchSpec &kind = m_spec;
    // Repeated here because this is the one way to the delete request from both the row's chip and
    // the detail dialog.
    if (!desktop_partner_workbench::mayDelete(kind)) {
        AppToast::show(this, tr(QStringLiteral("暂无删除权限")));
        co_return;
    }
    const QString id = idOf(record);
    // A record without an id cannot be named to the backend, so it stops before the question is
    // asked.
    if (id.isEmpty())
        co_return;
    AppConfirmDialogOptions confirm;
    confirm.title = m_spec.removeTitle;
    confirm.message = m_spec.removeMessage(finance::firstOf(record, {"name"}));
    confirm.confirmText = QStringLiteral("删除");
    confirm.confirmTextColor = QColor(0xFF4444);
    const bool confirmed = co_await showAppConfirmDialog(this, confirm);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        json::object body{{"id", toJsonString(id)}};
        body[kind.idKey] = toJsonString(id);
        options.body = std::move(body);
        co_await ApiClient::instance().post(kind.removeEndpoint, options);
        // This comes before the check on the workbench, so the other screens are told of the
        // delete even if this one was closed while the request ran.
        if (kind.refreshFlag) {
            QCoro::Task<void> flag = AppStorage::setBool(QString(*kind.refreshFlag), true);
            co_await std::move(flag);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The error is kept from the catch block until here because the toast needs a living
    // workbench, which has just been confirmed.
    if (failure) {
        AppToast::show(this, userFacingActionErrorMessage(failure, m_spec.removeTitle));
        co_return;
    }
    AppToast::show(this, tr(QStringLiteral("删除成功")));
    json::array rest;
    // Rows are compared by id, not by position, because a load may have replaced or extended
    // m_records while the question or the request was open. Every row with that id goes,
    // duplicates included.
    for (const json::value &row : m_records)
        if (idOf(objectOrEmpty(row)) != id)
            rest.push_back(row);
    m_records = std::move(rest);
    if (m_selectedId == id)
        m_selectedId.clear();
    // The model still holds the deleted row at this point; showRows rebuilds it from the shortened
    // m_records, with the search still applied, and updates the count.
    showRows();
}

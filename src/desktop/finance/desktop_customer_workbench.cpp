/*
 * Builds the customer table and runs the list, detail, edit and delete flows against the backend
 * as QCoro coroutines on one widget. load() fetches pages of 30, narrows them by the search text
 * and puts the same rows into m_customers and the table model, which have to stay in step. State
 * changes end in refresh(), which redraws the controls from the member flags and emits
 * stateChanged(). The widget can be destroyed while a coroutine is suspended, so the methods hold
 * a QPointer to it and test that before touching members again. Overlapping loads are told apart
 * by a generation number, and only the newest may write its result.
 */
#include "desktop/finance/desktop_customer_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/lists/debouncer.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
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
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
namespace desktop_customer_workbench {

// Empty text becomes "--", so a cell with no value still shows that the field was looked at.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("--") : text;
}

// Takes the first of `keys` that finance::firstPresent finds in the record. A record with none of
// them gives "--", while a present zero is formatted as money, so unknown and zero stay
// distinguishable.
QString moneyOf(const json::object &record, std::initializer_list<std::string_view> keys)
{
    const json::value *value = finance::firstPresent(record, keys);
    return value ? desktopMoney(*value) : QStringLiteral("--");
}

QList<DesktopRecordColumn> columns()
{
    using finance::firstOf;
    // The `flex` values are relative shares of the width, not pixels. They add up to 102 here, so
    // a column of 20 gets about a fifth; changing one shifts the others too.
    QList<DesktopRecordColumn> list;
    list << DesktopRecordColumn{.title = QStringLiteral("客户"),
                                .text = [](const json::object &r) {
                                    const QString name = firstOf(r, {"name"});
                                    return name.isEmpty() ? QStringLiteral("未命名客户") : name;
                                },
                                .flex = 20,
                                .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("手机号"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"phone", "mobile"})); },
                                .flex = 14};
    list << DesktopRecordColumn{.title = QStringLiteral("地址"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"address"})); },
                                .flex = 20};
    list << DesktopRecordColumn{.title = QStringLiteral("购买/消费"),
                                .text = [](const json::object &r) {
                                    // Count and amount fall back separately: a record with neither
                                    // reads "0 / --", because a missing count is taken as no
                                    // purchases but a missing amount stays unknown.
                                    const QString count = firstOf(r, {"purchase_count"});
                                    return (count.isEmpty() ? QStringLiteral("0") : count) + QStringLiteral(" / ") +
                                           moneyOf(r, {"total_amount", "totalAmount"});
                                },
                                .flex = 12,
                                .color = [](const json::object &) { return QColor(0xB45309); },
                                .fontWeight = QFont::DemiBold};
    list << DesktopRecordColumn{.title = QStringLiteral("备注"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"notes", "remark"})); },
                                .flex = 12,
                                .color = [](const json::object &) { return QColor(0x6B7280); }};
    list << DesktopRecordColumn{.title = QStringLiteral("操作"),
                                .flex = 24,
                                .alignment = Qt::AlignRight,
                                .chips = [](const json::object &) {
                                    return QList<DesktopChipSpec>{
                                        DesktopChipSpec::details(QStringLiteral("detail"), QStringLiteral("详细")),
                                        DesktopChipSpec::edit(QStringLiteral("edit"), QStringLiteral("编辑")),
                                        DesktopChipSpec::remove(QStringLiteral("delete"), QStringLiteral("删除"))};
                                }};
    return list;
}

// The lower-cased join of name, phone, address and notes that a search narrows the page by.
QString searchTextOf(const json::object &r)
{
    using finance::firstOf;
    // Reads the same aliases as the columns, so a phone stored under `mobile` is found as well as
    // shown. The space keeps fields apart but lets a search span them: name "Li Wei" and phone
    // "138" give "li wei 138", which "wei 138" matches. The caller must lower-case its search text
    // too. The "未命名客户" placeholder of the name column is not part of the text.
    return QStringList{firstOf(r, {"name"}), firstOf(r, {"phone", "mobile"}), firstOf(r, {"address"}),
                       firstOf(r, {"notes", "remark"})}
        .join(QLatin1Char(' '))
        .toLower();
}

} // namespace desktop_customer_workbench
} // namespace

// The widgets from the frame must be stored and m_loadMore created before refresh() runs, since it
// dereferences them unchecked. m_loading starts out true, so this first refresh() already shows
// the loading state, with the refresh button disabled and "load more" hidden, before a request is
// made. With `waitForArgs` the page stays like that until updateModuleArgs() is called.
DesktopCustomerWorkbench::DesktopCustomerWorkbench(int refreshToken, bool isActive, QWidget *parent, bool waitForArgs)
    : QWidget(parent)
{
    using namespace desktop_customer_workbench;
    setObjectName(QStringLiteral("desktopCustomerWorkbench"));
    m_args.refreshToken = refreshToken;
    m_args.isActive = isActive;
    m_searchDebounce = new Debouncer(280ms, this);

    PartnerListActions actions;
    actions.add = [this] { startDetached(showEditor()); };
    actions.refresh = [this] { startDetached(load(true, true)); };
    actions.select = [this](const json::object &record) { select(record); };
    // The record arrives by reference, but openDetail(), showEditor() and deleteCustomer() take
    // theirs by value. The copy lives in the coroutine, so the row behind the reference may be
    // replaced by a reload while a dialog is open.
    actions.detail = [this](const json::object &record) { startDetached(openDetail(record)); };
    actions.edit = [this](const json::object &record) { startDetached(showEditor(record)); };
    actions.remove = [this](const json::object &record) { startDetached(deleteCustomer(record)); };
    // Read through a callback, so the frame sees the current m_selectedId and not the one from
    // construction time.
    actions.selectedId = [this] { return m_selectedId; };
    actions.idOf = &DesktopCustomerWorkbench::idOf;
    const PartnerListFrame frame = PartnerListFrame::build(
        this,
        PartnerListTexts{.objectPrefix = QStringLiteral("customer"),
                         .search = QStringLiteral("姓名 / 手机号 / 地址"),
                         .countLabel = QStringLiteral("客户"),
                         .addCaption = QStringLiteral("添加客户"),
                         .addIcon = QStringLiteral("customers"),
                         .empty = QStringLiteral("暂无客户"),
                         .title = QStringLiteral("客户管理"),
                         .subtitle = QStringLiteral("客户列表工作台"),
                         .errorWeight = 700},
        columns(), std::move(actions));
    m_searchField = frame.searchField;
    m_countPill = frame.countPill;
    m_refresh = frame.refresh;
    m_errorText = frame.errorText;
    m_table = frame.table;
    m_model = frame.model;
    m_loadMore = new QPushButton;
    m_loadMore->setObjectName(QStringLiteral("customerLoadMore"));
    m_loadMore->setFlat(true);
    m_loadMore->setCursor(Qt::PointingHandCursor);
    m_loadMore->setStyleSheet(QStringLiteral("QPushButton { color: #2563EB; font-weight: 700; border: none; }"
                                             "QPushButton:disabled { color: #9CA3AF; }"));
    frame.body->addWidget(m_loadMore, 0, Qt::AlignHCenter);

    // textEdited is emitted for typing but not for setText(), so the setText() inside
    // setSearchText() does not call back into it.
    connect(m_searchField, &QLineEdit::textEdited, this, &DesktopCustomerWorkbench::setSearchText);
    connect(m_loadMore, &QPushButton::clicked, this, [this] { startDetached(load(false)); });
    new AppScopeBinding(this, [this] { refresh(); });
    refresh();
    m_waitingForArgs = waitForArgs;
    if (!waitForArgs)
        startDetached(load(true), QStringLiteral("customers first load"));
}

// Ids come under different names depending on the reply, so comparisons of customers go through
// this method. The result can be empty; openDetail() then skips its requests and deleteCustomer()
// does nothing.
QString DesktopCustomerWorkbench::idOf(const json::object &customer)
{
    return finance::firstOf(customer, {"id", "customer_id", "customerId"});
}

// Takes the Chinese text as a QString and passes it to AppScope together with this widget. It is
// not Qt's tr() for string literals, and being a member it needs a live widget, so coroutines
// check their pointer first.
QString DesktopCustomerWorkbench::tr(const QString &zh) const
{
    return AppScope::literal(this, zh);
}

// The first call after a construction with `waitForArgs` starts the first load whatever the
// arguments say. Later calls reload only when the token differs from the stored one and the page
// is active: 3 to 4 while active reloads, 4 to 4 does not. The previous token has to be read
// before m_args is overwritten.
void DesktopCustomerWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    const int previous = m_args.refreshToken;
    m_args = args;
    if (m_waitingForArgs) {
        m_waitingForArgs = false;
        startDetached(load(true), QStringLiteral("customers first load"));
        return;
    }
    if (args.refreshToken != previous && args.isActive)
        startDetached(load(true, true), QStringLiteral("customers reload"));
}

// Changes no list state itself, so it can be called after any change of the flags, the error or
// the rows. The count pill shows how many rows are loaded, not how many customers the store has.
void DesktopCustomerWorkbench::refresh()
{
    m_searchField->setPlaceholderText(tr(QStringLiteral("姓名 / 手机号 / 地址")));
    m_countPill->setValue(QString::number(m_customers.size()));
    m_refresh->setToolTip(tr(QStringLiteral("刷新")));
    m_refresh->setEnabled(!m_loading);
    m_errorText->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    // The loading state covers the table only while there is nothing to show; a reload over
    // existing rows leaves them visible until the reply replaces them.
    m_table->setLoading(m_loading && m_customers.empty());
    m_loadMore->setVisible(m_hasMore && !m_loading);
    m_loadMore->setEnabled(!m_loadingMore);
    m_loadMore->setText(tr(m_loadingMore ? QStringLiteral("加载中…") : QStringLiteral("加载更多")));
    m_table->view()->viewport()->update();
    Q_EMIT stateChanged();
}

// Works for typing and for calls from code. The field is written only when its text differs,
// because setText() would move the cursor to the end while the user is typing. The request waits
// for 280 ms without another call, and load() reads m_search when it runs, so it uses the latest
// text.
void DesktopCustomerWorkbench::setSearchText(const QString &text)
{
    m_search = text;
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    QPointer<DesktopCustomerWorkbench> self(this);
    m_searchDebounce->call([self] {
        if (self)
            startDetached(self->load(true), QStringLiteral("customers search"));
    });
}

// Only the selected id changes, not the row data, so the viewport is asked to repaint explicitly.
void DesktopCustomerWorkbench::select(const json::object &customer)
{
    m_selectedId = idOf(customer);
    m_table->view()->viewport()->update();
    Q_EMIT stateChanged();
}

// With `reset` it fetches page 1 and replaces the rows, otherwise it appends the page after
// m_page. `forceRefresh` bypasses the reply cache.
QCoro::Task<void> DesktopCustomerWorkbench::load(bool reset, bool forceRefresh)
{
    QPointer<DesktopCustomerWorkbench> self(this);
    // Only a "load more" is turned away while something is running or the end is reached. A reset
    // always goes on, since a new search must be able to overtake a slower request.
    if (!reset && (m_loading || m_loadingMore || !m_hasMore))
        co_return;
    AuthResolveOptions resolve;
    resolve.requireStoreId = true;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
    if (!self)
        co_return;
    // Both flags are lowered here because m_loading is true from the start, and leaving it would
    // keep the refresh button disabled. A reset also empties the list, while a "load more" keeps
    // the rows already shown.
    if (context.userId.isEmpty() || context.storeId.isEmpty()) {
        m_loading = false;
        m_loadingMore = false;
        m_error = QStringLiteral("请先登录");
        if (reset) {
            m_customers = json::array();
            m_model->clear();
        }
        refresh();
        co_return;
    }
    // From here to the request nothing suspends, so the generation, the page number, the flags and
    // the search text sent belong together.
    const quint64 generation = m_loadGeneration.next();
    const int page = reset ? 1 : m_page + 1;
    if (reset) {
        m_loading = true;
        m_error.reset();
        m_hasMore = true;
    } else {
        m_loadingMore = true;
    }
    refresh();
    json::object query{{"store_id", toJsonString(context.storeId)}, {"status", "active"}, {"page", page}, {"limit", 30}};
    const QString search = m_search.trimmed();
    if (!search.isEmpty())
        query["search"] = toJsonString(search);
    ApiGetOptions options;
    options.query = std::move(query);
    // An ordinary load accepts a reply up to 12 seconds old. A forced one takes neither a cached
    // reply nor shares a running request, which could predate the change that led to the reload.
    options.cacheTtl = forceRefresh ? 0ms : 12000ms;
    options.dedupe = !forceRefresh;
    std::exception_ptr failure;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-customers.php"), options);
    } catch (...) {
        // The exception is kept rather than reported at once, so that the check below can drop the
        // failure of an outdated request just like an outdated reply.
        failure = std::current_exception();
    }
    // If a newer load has started, this one leaves without touching rows or flags. For example, a
    // reset begun during a "load more" makes the older reply disappear here, and the reset later
    // lowers both m_loading and m_loadingMore on its behalf.
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    if (failure) {
        m_loading = false;
        m_loadingMore = false;
        // Rows and m_page stay as they were, so after a failed "load more" the next press asks for
        // the same page again.
        m_error = userFacingActionErrorMessage(failure, QStringLiteral("加载客户"));
        refresh();
        co_return;
    }
    static const ResponseParser::Keys keys = {"customers", "list", "items", "data"};
    const json::array received = ResponseParser::extractList(reply, keys);
    // Read again after the request, because the box may have changed meanwhile; the rows are
    // narrowed by what it holds now.
    const QString narrow = m_search.trimmed().toLower();
    json::array kept;
    for (const json::value &value : received) {
        const json::object *row = value.if_object();
        if (!row)
            continue;
        if (narrow.isEmpty() || desktop_customer_workbench::searchTextOf(*row).contains(narrow))
            kept.push_back(*row);
    }
    // m_customers and the model receive the same rows in the same order in either branch; changing
    // one alone would let the count and the table disagree.
    if (reset) {
        m_customers = kept;
        m_model->setRows(kept);
    } else {
        for (const json::value &row : kept)
            m_customers.push_back(row);
        m_model->appendRows(kept);
    }
    m_page = page;
    // Counts the rows received, not those kept: 30 received with 4 matching still means another
    // page may exist, while 12 received ends the list. The 30 must equal the `limit` in the query.
    // With exactly 60 customers a third, empty page is fetched before the button goes away.
    m_hasMore = received.size() >= 30;
    m_loading = false;
    m_loadingMore = false;
    // The model is asked by `id` first; the slower pass over m_customers finds rows whose id sits
    // under another alias. If neither has the customer, the selection is dropped so it does not
    // point at a row that is gone.
    if (!m_selectedId.isEmpty() && m_model->rowOf("id", m_selectedId) < 0) {
        bool found = false;
        for (const json::value &row : m_customers)
            found = found || idOf(objectOrEmpty(row)) == m_selectedId;
        if (!found)
            m_selectedId.clear();
    }
    refresh();
}

// Starts from the list row, enriches it with two requests in sequence, then shows the dialog. A
// failing request does not stop it: if the first throws, the second is skipped and the row's own
// values are shown.
QCoro::Task<void> DesktopCustomerWorkbench::openDetail(json::object customer)
{
    using finance::firstOf;
    QPointer<DesktopCustomerWorkbench> self(this);
    select(customer);
    const QString id = idOf(customer);
    json::object detail = customer;
    json::array purchases;
    if (!id.isEmpty()) {
        try {
            AuthResolveOptions resolve;
            resolve.requireStoreId = true;
            const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
            json::object query{{"customer_id", toJsonString(id)}};
            if (!context.storeId.isEmpty())
                query["store_id"] = toJsonString(context.storeId);
            ApiGetOptions options;
            options.query = query;
            options.dedupe = false;
            const json::object reply =
                co_await ApiClient::instance().get(QStringLiteral("/api/get-customer-detail.php"), options);
            // The customer may be nested under one of these keys or be the reply itself. Its
            // members are laid over the list row: row {name: A, phone: 1} and reply {phone: 2}
            // give {name: A, phone: 2}, so fields the reply lacks survive.
            const json::value *inner = finance::firstPresent(reply, {"customer", "data", "detail"});
            const json::object record = ResponseParser::asMap(inner ? *inner : json::value(reply));
            for (const auto &member : record)
                detail[member.key()] = member.value();
            ApiGetOptions purchaseOptions;
            purchaseOptions.query = query;
            purchaseOptions.dedupe = false;
            const json::object purchaseReply =
                co_await ApiClient::instance().get(QStringLiteral("/api/get-customer-purchases.php"), purchaseOptions);
            // Non-object entries are left out here because the cards below call as_object(), which
            // throws on anything else.
            static const ResponseParser::Keys keys = {"records", "purchases", "list", "items", "data"};
            for (const json::value &value : ResponseParser::extractList(purchaseReply, keys))
                if (value.is_object())
                    purchases.push_back(value);
        } catch (...) {
            // The dialog shows what was gathered.
        }
    }
    if (!self)
        co_return;
    const QString name = firstOf(detail, {"name"});
    // Without a count from the backend the number of fetched purchases stands in, taken from the
    // full list: 12 fetched purchases read "12" although only 8 cards are built.
    QString count = firstOf(detail, {"purchase_count"});
    if (count.isEmpty())
        count = QString::number(purchases.size());
    QString spend = desktop_customer_workbench::moneyOf(detail, {"total_spend", "total_amount", "purchase_amount"});
    // A spend that formats to zero is blanked, compared as text in both forms listed here. A
    // missing spend is still "--" at this point and passes through unchanged.
    if (spend == QLatin1String("¥0") || spend == QLatin1String("¥0.00"))
        spend.clear();

    PartnerDetailSpec spec;
    spec.objectName = QStringLiteral("customerDetailDialog");
    spec.title = QStringLiteral("客户详细");
    spec.icon = QStringLiteral("profile");
    spec.name = name.isEmpty() ? QStringLiteral("未命名客户") : name;
    spec.subtitle = firstOf(detail, {"phone", "mobile"});
    spec.rows = {{QStringLiteral("手机号"), firstOf(detail, {"phone", "mobile"})},
                 {QStringLiteral("地址"), firstOf(detail, {"address"})},
                 {QStringLiteral("备注"), firstOf(detail, {"notes", "remark"})},
                 {QStringLiteral("购买次数"), count},
                 {QStringLiteral("累计消费"), spend}};
    spec.labelWidth = 72;
    spec.maxWidth = 520;
    spec.narrowBelow = 900;
    if (!purchases.empty()) {
        auto *box = new QWidget;
        auto *list = new QVBoxLayout(box);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(8);
        auto *heading = new Text(QStringLiteral("最近购买"), box);
        styleDesktopLabel(heading, QColor(0x111827), 14, 800);
        list->addWidget(heading);
        // At most the first 8 purchases become cards, in the order the backend returned them.
        for (std::size_t i = 0; i < purchases.size() && i < 8; ++i) {
            const json::object &purchase = purchases[i].as_object();
            auto *card = new QFrame(box);
            card->setObjectName(QStringLiteral("purchaseCard"));
            card->setStyleSheet(QStringLiteral("#purchaseCard { background: #F9FAFB; border-radius: 10px; }"));
            auto *cardRow = new QHBoxLayout(card);
            cardRow->setContentsMargins(12, 8, 12, 8);
            auto *texts = new QVBoxLayout;
            const QString title = firstOf(purchase, {"product_name", "title", "name"});
            auto *titleText = new Text(title.isEmpty() ? QStringLiteral("购买记录") : title, card);
            styleDesktopLabel(titleText, QColor(0x111827), 13, 700);
            texts->addWidget(titleText);
            const QString time = firstOf(purchase, {"created_at", "sale_time", "sold_at"});
            if (!time.isEmpty()) {
                auto *timeText = new Text(time, card);
                styleDesktopLabel(timeText, QColor(0x9CA3AF), 12, 500);
                texts->addWidget(timeText);
            }
            cardRow->addLayout(texts, 1);
            auto *amount = new Text(desktop_customer_workbench::moneyOf(purchase, {"sale_price", "total_amount", "amount"}),
                                    card);
            styleDesktopLabel(amount, QColor(0xB45309), 13, 800);
            cardRow->addWidget(amount);
            list->addWidget(card);
        }
        spec.extra = box;
    }
    // The follow-up runs only after the dialog has returned, and gets the merged `detail`, so the
    // edit form opens with the fetched values rather than those of the list row.
    const PartnerDetailAction action = co_await showPartnerDetailDialog(this, spec);
    if (!self)
        co_return;
    if (action == PartnerDetailAction::remove)
        co_await deleteCustomer(detail);
    else if (action == PartnerDetailAction::edit)
        co_await showEditor(detail);
}

// Without `item` it adds a customer, with one it edits. The id is taken before the form opens and
// captured by the submit step, so a changed selection or a reload behind the dialog cannot
// redirect the save.
QCoro::Task<void> DesktopCustomerWorkbench::showEditor(std::optional<json::object> item)
{
    using finance::firstOf;
    QPointer<DesktopCustomerWorkbench> self(this);
    const bool editing = item.has_value();
    const QString id = item ? idOf(*item) : QString();
    PartnerFormSpec formSpec;
    formSpec.nameLabel = QStringLiteral("姓名");
    formSpec.nameHint = QStringLiteral("客户姓名");
    formSpec.phoneHint = QStringLiteral("11 位手机号");
    const PartnerForm form = buildPartnerForm(formSpec, this);
    if (item)
        fillPartnerForm(form, firstOf(*item, {"name"}), firstOf(*item, {"phone", "mobile"}), firstOf(*item, {"address"}),
                        firstOf(*item, {"notes", "remark"}));
    auto validate = [form, self]() { return checkPartnerForm(form, self, QStringLiteral("请填写姓名")); };
    // Returns true once saved and nullopt otherwise. The lambda is itself a coroutine that reads
    // its captures after suspending, so the std::function holding it must outlive the call; the
    // local lives in this method's frame until the dialog has returned.
    std::function<QCoro::Task<std::optional<bool>>()> submit = [form, self, editing,
                                                                 id]() -> QCoro::Task<std::optional<bool>> {
        try {
            AuthResolveOptions resolve;
            resolve.requireStoreId = true;
            const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
            if (context.userId.isEmpty() || context.storeId.isEmpty()) {
                // The workbench may be gone by now, and both tr() and the toast need it, hence the
                // check before each toast in this lambda.
                if (self)
                    AppToast::show(self, self->tr(QStringLiteral("请先登录")));
                co_return std::nullopt;
            }
            json::object body{{"store_id", toJsonString(context.storeId)},
                              {"name", toJsonString(form.name->text().trimmed())},
                              {"phone", toJsonString(form.phone->text().trimmed())},
                              {"address", toJsonString(form.address->text().trimmed())},
                              {"email", ""},
                              {"notes", toJsonString(form.notes->toPlainText().trimmed())}};
            if (editing) {
                body["id"] = toJsonString(id);
                body["customer_id"] = toJsonString(id);
            }
            ApiPostOptions options;
            options.body = std::move(body);
            const QString endpoint = editing ? QStringLiteral("/api/update-customer.php") : QStringLiteral("/api/add-customer.php");
            co_await ApiClient::instance().post(endpoint, options);
            // Reached only when the post did not throw, so a failed save leaves the flag alone.
            QCoro::Task<void> flag = AppStorage::setBool(QString(StorageKeys::needRefreshCustomers), true);
            co_await std::move(flag);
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
        this, tr(editing ? QStringLiteral("编辑客户") : QStringLiteral("添加客户")), form.body, validate, submit, options);
    const std::optional<bool> saved = co_await std::move(dialog);
    // Closing the form without saving ends here, with no toast and no reload.
    if (!self || !saved)
        co_return;
    AppToast::show(this, tr(editing ? QStringLiteral("客户已更新") : QStringLiteral("客户已添加")));
    // Forced, because an ordinary load could be answered from a cached list that lacks the change
    // just saved. It also goes back to page 1.
    co_await load(true, true);
}

// The backend is asked first, and the row leaves the list only after it succeeded; on failure the
// table stays unchanged and a toast gives the reason. A customer without an id returns before the
// confirmation, as there would be nothing to send.
QCoro::Task<void> DesktopCustomerWorkbench::deleteCustomer(json::object customer)
{
    QPointer<DesktopCustomerWorkbench> self(this);
    const QString id = idOf(customer);
    if (id.isEmpty())
        co_return;
    AppConfirmDialogOptions confirm;
    confirm.title = QStringLiteral("删除客户");
    confirm.message = QStringLiteral("确定删除该客户吗？删除后不可恢复。");
    confirm.confirmText = QStringLiteral("删除");
    confirm.confirmTextColor = QColor(0xFF4444);
    const bool confirmed = co_await showAppConfirmDialog(this, confirm);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        options.body = json::object{{"id", toJsonString(id)}, {"customer_id", toJsonString(id)}};
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-customer.php"), options);
        QCoro::Task<void> flag = AppStorage::setBool(QString(StorageKeys::needRefreshCustomers), true);
        co_await std::move(flag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("删除客户")));
        co_return;
    }
    AppToast::show(this, tr(QStringLiteral("删除成功")));
    // The row is removed locally instead of reloading, which keeps the other loaded pages in
    // place. Rows are compared through idOf(), so the alias the id is stored under does not
    // matter, and duplicates of the same id go together.
    json::array rest;
    for (const json::value &row : m_customers)
        if (idOf(objectOrEmpty(row)) != id)
            rest.push_back(row);
    m_customers = std::move(rest);
    m_model->setRows(m_customers);
    // A selection on another customer is kept.
    if (m_selectedId == id)
        m_selectedId.clear();
    refresh();
}

/*
 * Loads the store's whole supplier list into m_suppliers and shows the rows that match the search
 * text in the shared partner frame. Every change of the list or of the search ends in showRows,
 * which refills the model and then lets refresh bring the other widgets in line. The longer
 * actions are coroutines: they hold a QPointer to the widget and test it after a wait before
 * touching any member, since the page can be closed meanwhile. Adding and editing end in a forced
 * reload, while deleting takes the row out of the held list.
 */
#include "desktop/finance/desktop_supplier_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/lists/debouncer.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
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
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
namespace desktop_supplier_workbench {

// For table cells only. The records keep their blanks, so the search, which reads the records,
// does not match a dash that was put in here.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("--") : text;
}

// Phone and notes are each read under two keys. The search, the detail dialog and the editor read
// the same pairs, so a key added here belongs there as well.
QList<DesktopRecordColumn> columns()
{
    using finance::firstOf;
    QList<DesktopRecordColumn> list;
    list << DesktopRecordColumn{.title = QStringLiteral("供应商"),
                                .text = [](const json::object &r) {
                                    const QString name = firstOf(r, {"name"});
                                    return name.isEmpty() ? QStringLiteral("未命名") : name;
                                },
                                .flex = 22,
                                .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("手机号"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"phone", "mobile"})); },
                                .flex = 16};
    list << DesktopRecordColumn{.title = QStringLiteral("地址"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"address"})); },
                                .flex = 24,
                                .color = [](const json::object &) { return QColor(0x6B7280); }};
    list << DesktopRecordColumn{.title = QStringLiteral("备注"),
                                .text = [](const json::object &r) { return orDash(firstOf(r, {"notes", "remark"})); },
                                .flex = 12,
                                .color = [](const json::object &) { return QColor(0x9CA3AF); }};
    // The delete right is asked each time the callback runs, not once when the columns are built,
    // so the chips follow a right that changes while the page is open.
    list << DesktopRecordColumn{.title = QStringLiteral("操作"),
                                .flex = 24,
                                .alignment = Qt::AlignRight,
                                .chips = [](const json::object &) {
                                    QList<DesktopChipSpec> chips{
                                        DesktopChipSpec::details(QStringLiteral("detail"), QStringLiteral("详细")),
                                        DesktopChipSpec::edit(QStringLiteral("edit"), QStringLiteral("编辑"))};
                                    if (checkDeletePermission())
                                        chips << DesktopChipSpec::remove(QStringLiteral("delete"), QStringLiteral("删除"));
                                    return chips;
                                }};
    return list;
}

} // namespace desktop_supplier_workbench
} // namespace

// Builds the frame, takes over its widgets, connects the search and starts the first load. With
// `waitForArgs` that load is left to the first updateModuleArgs call, so the page does not load
// twice on opening.
DesktopSupplierWorkbench::DesktopSupplierWorkbench(int refreshToken, bool isActive, QWidget *parent, bool waitForArgs)
    : QWidget(parent)
{
    using namespace desktop_supplier_workbench;
    setObjectName(QStringLiteral("desktopSupplierWorkbench"));
    m_args.refreshToken = refreshToken;
    m_args.isActive = isActive;
    // Has to exist before the search field is connected, because setSearchText uses it without a
    // check.
    m_searchDebounce = new Debouncer(220ms, this);

    PartnerListActions actions;
    actions.add = [this] { startDetached(showEditor()); };
    // The refresh button forces the load, so it does not get a cached list back.
    actions.refresh = [this] { startDetached(load(true)); };
    actions.select = [this](const json::object &record) { select(record); };
    // The record arrives by reference, but the coroutines take it by value: they go on after this
    // callback has returned.
    actions.detail = [this](const json::object &record) { startDetached(openDetail(record)); };
    actions.edit = [this](const json::object &record) { startDetached(showEditor(record)); };
    actions.remove = [this](const json::object &record) { startDetached(deleteSupplier(record)); };
    // The frame asks for the selection through this callback and holds no copy, so a repaint is
    // enough to show a new one.
    actions.selectedId = [this] { return m_selectedId; };
    actions.idOf = &DesktopSupplierWorkbench::idOf;
    const PartnerListFrame frame = PartnerListFrame::build(
        this,
        PartnerListTexts{.objectPrefix = QStringLiteral("supplier"),
                         .search = QStringLiteral("名称 / 电话 / 地址"),
                         .countLabel = QStringLiteral("供应商"),
                         .addCaption = QStringLiteral("添加供应商"),
                         .addIcon = QStringLiteral("suppliers"),
                         .empty = QStringLiteral("暂无供应商"),
                         .title = QStringLiteral("供应商"),
                         .subtitle = QStringLiteral("供应商工作台")},
        columns(), std::move(actions));
    // These pointers must be set before the first refresh() below, which uses them unchecked.
    m_searchField = frame.searchField;
    m_countPill = frame.countPill;
    m_refresh = frame.refresh;
    m_errorText = frame.errorText;
    m_table = frame.table;
    m_model = frame.model;

    // textEdited reports the user's typing only, so the setText call inside setSearchText does not
    // come back here.
    connect(m_searchField, &QLineEdit::textEdited, this, &DesktopSupplierWorkbench::setSearchText);
    // Running refresh again also fetches the translated placeholder and tooltip anew.
    new AppScopeBinding(this, [this] { refresh(); });
    refresh();
    m_waitingForArgs = waitForArgs;
    if (!waitForArgs)
        startDetached(load(), QStringLiteral("suppliers first load"));
}

// An empty result means that the record cannot be addressed; deleteSupplier stops there.
QString DesktopSupplierWorkbench::idOf(const json::object &supplier)
{
    return finance::firstOf(supplier, {"id", "supplier_id", "supplierId"});
}

// Hides QObject::tr, so a plain tr() in this class goes through AppScope and not through Qt's
// translators.
QString DesktopSupplierWorkbench::tr(const QString &zh) const
{
    return AppScope::literal(this, zh);
}

// The first arguments after a `waitForArgs` construction start the load whatever the token says.
// After that, only a changed token on an active page reloads, and it goes past the cache.
void DesktopSupplierWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    // Read before m_args is overwritten; afterwards the old token could no longer be compared.
    const int previous = m_args.refreshToken;
    m_args = args;
    if (m_waitingForArgs) {
        m_waitingForArgs = false;
        startDetached(load(), QStringLiteral("suppliers first load"));
        return;
    }
    if (args.refreshToken != previous && args.isActive)
        startDetached(load(true), QStringLiteral("suppliers reload"));
}

// A blank search returns everything held. Otherwise the trimmed search, ignoring case, must occur
// in the name, phone, address and notes joined by spaces.
json::array DesktopSupplierWorkbench::visibleSuppliers() const
{
    using finance::firstOf;
    const QString query = m_search.trimmed().toLower();
    if (query.isEmpty())
        return m_suppliers;
    json::array rows;
    for (const json::value &value : m_suppliers) {
        const json::object &r = objectOrEmpty(value);
        // Since the fields form one text, a search may run from one into the next: name "Acme" and
        // phone "123" give "acme 123", which "ACME 12" matches.
        const QString text = QStringList{firstOf(r, {"name"}), firstOf(r, {"phone", "mobile"}), firstOf(r, {"address"}),
                                         firstOf(r, {"notes", "remark"})}
                                 .join(QLatin1Char(' '))
                                 .toLower();
        if (text.contains(query))
            rows.push_back(value);
    }
    return rows;
}

// The model must be filled first, because refresh reads the count from it. The pill therefore
// shows the matching rows: 3 when 3 of 40 suppliers match.
void DesktopSupplierWorkbench::showRows()
{
    m_model->setRows(visibleSuppliers());
    refresh();
}

// Brings every widget except the rows in line with the members, and can be called at any time
// after the frame is built. Whoever changes the list or the search calls showRows instead.
void DesktopSupplierWorkbench::refresh()
{
    m_searchField->setPlaceholderText(tr(QStringLiteral("名称 / 电话 / 地址")));
    m_countPill->setValue(QString::number(m_model->size()));
    m_refresh->setToolTip(tr(QStringLiteral("刷新")));
    m_refresh->setEnabled(!m_loading);
    m_errorText->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    // Rows already held stay visible during a reload; the loading state is for an empty table.
    m_table->setLoading(m_loading && m_suppliers.empty());
    m_table->view()->viewport()->update();
    Q_EMIT stateChanged();
}

// The text is stored at once, so visibleSuppliers answers for it immediately, while the table
// follows after the 220 ms pause.
void DesktopSupplierWorkbench::setSearchText(const QString &text)
{
    m_search = text;
    // When the call comes from typing, the field already holds this text. Setting it again would
    // move the cursor to the end in the middle of an edit.
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    QPointer<DesktopSupplierWorkbench> self(this);
    m_searchDebounce->call([self] {
        if (self)
            self->showRows();
    });
}

// Keeps the id and not the record, so the selection still holds when a reload replaces the rows.
void DesktopSupplierWorkbench::select(const json::object &supplier)
{
    m_selectedId = idOf(supplier);
    m_table->view()->viewport()->update();
    Q_EMIT stateChanged();
}

// Each call takes a new generation number before its first wait, and a run that finds a newer
// number after a wait ends without changing anything. `forceRefresh` skips the cache.
QCoro::Task<void> DesktopSupplierWorkbench::load(bool forceRefresh)
{
    QPointer<DesktopSupplierWorkbench> self(this);
    const quint64 generation = m_loadGeneration.next();
    AuthResolveOptions resolve;
    resolve.requireStoreId = true;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    // Without a login or a store the held rows are dropped as well, so the list of an earlier
    // session does not stay on view below the message.
    if (context.userId.isEmpty() || context.storeId.isEmpty()) {
        m_loading = false;
        m_error = QStringLiteral("请先登录");
        m_suppliers = json::array();
        showRows();
        co_return;
    }
    // True only when there is nothing to show yet, so a reload over existing rows leaves the
    // refresh button enabled.
    m_loading = m_suppliers.empty();
    m_error.reset();
    refresh();
    ApiGetOptions options;
    options.query = json::object{{"store_id", toJsonString(context.storeId)}, {"user_id", toJsonString(context.userId)}};
    // An ordinary load may be answered from a copy up to 15 seconds old. A forced one turns off
    // both the cache and request sharing, since a request already under way may have started
    // before a save.
    options.cacheTtl = forceRefresh ? 0ms : 15000ms;
    options.dedupe = !forceRefresh;
    // The failure is kept aside so that the check below covers it too: the error of an outdated
    // load must not appear over the rows of a newer one.
    std::exception_ptr failure;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-suppliers.php"), options);
    } catch (...) {
        failure = std::current_exception();
    }
    // A load started before a save can answer after the reload that follows it: only the newest lands.
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    m_loading = false;
    // The rows from the last good load are kept, so only the message and the loading state change
    // and refresh is enough.
    if (failure) {
        m_error = userFacingActionErrorMessage(failure, QStringLiteral("加载供应商"));
        refresh();
        co_return;
    }
    static const ResponseParser::Keys keys = {"suppliers", "list", "items", "data"};
    // Entries that are not objects are dropped here, so the code that reads m_suppliers finds
    // records only.
    json::array rows;
    for (const json::value &value : ResponseParser::extractList(reply, keys))
        if (value.is_object())
            rows.push_back(value);
    m_suppliers = std::move(rows);
    // The selection is looked up in the whole list and not in the visible rows. A supplier hidden
    // by the search stays selected, and one that is gone from the server does not.
    if (!m_selectedId.isEmpty()) {
        bool found = false;
        for (const json::value &row : m_suppliers)
            found = found || idOf(objectOrEmpty(row)) == m_selectedId;
        if (!found)
            m_selectedId.clear();
    }
    showRows();
}

// Selects the record, shows its details and carries on with whichever button closed the dialog.
// The record is held by value because the list may be reloaded while the dialog is open.
QCoro::Task<void> DesktopSupplierWorkbench::openDetail(json::object supplier)
{
    using finance::firstOf;
    QPointer<DesktopSupplierWorkbench> self(this);
    select(supplier);
    // A record can itself hold "--" as its text; such a value is passed on as blank.
    auto line = [](const QString &value) { return value == QLatin1String("--") ? QString() : value; };
    const QString name = firstOf(supplier, {"name"});
    PartnerDetailSpec spec;
    spec.objectName = QStringLiteral("supplierDetailDialog");
    spec.title = QStringLiteral("供应商详细");
    spec.icon = QStringLiteral("suppliers");
    spec.name = name.isEmpty() ? QStringLiteral("未命名供应商") : name;
    spec.rows = {{QStringLiteral("手机号"), line(firstOf(supplier, {"phone", "mobile"}))},
                 {QStringLiteral("地址"), line(firstOf(supplier, {"address"}))},
                 {QStringLiteral("备注"), line(firstOf(supplier, {"notes", "remark"}))}};
    spec.showDelete = checkDeletePermission();
    spec.maxWidth = 440;
    spec.heightShare = 0.72;
    const PartnerDetailAction action = co_await showPartnerDetailDialog(this, spec);
    if (!self)
        co_return;
    // deleteSupplier checks the right and asks for confirmation itself, so nothing is asked here.
    if (action == PartnerDetailAction::remove)
        co_await deleteSupplier(supplier);
    else if (action == PartnerDetailAction::edit)
        co_await showEditor(supplier);
}

// Without an item the form adds a supplier, with one it edits that supplier. The dialog runs
// `validate` and `submit`, and the list is reloaded only after a save.
QCoro::Task<void> DesktopSupplierWorkbench::showEditor(std::optional<json::object> item)
{
    using finance::firstOf;
    QPointer<DesktopSupplierWorkbench> self(this);
    const bool editing = item.has_value();
    const QString id = item ? idOf(*item) : QString();
    PartnerFormSpec formSpec;
    formSpec.nameLabel = QStringLiteral("名称");
    formSpec.nameHint = QStringLiteral("供应商名称");
    formSpec.phoneHint = QStringLiteral("联系电话");
    const PartnerForm form = buildPartnerForm(formSpec, this);
    if (item)
        fillPartnerForm(form, firstOf(*item, {"name"}), firstOf(*item, {"phone", "mobile"}), firstOf(*item, {"address"}),
                        firstOf(*item, {"notes", "remark"}));
    auto validate = [form, self]() { return checkPartnerForm(form, self, QStringLiteral("请填写名称")); };
    // Gives true once the server has accepted the data. An empty result, for a missing login as
    // for an error, means not saved.
    std::function<QCoro::Task<std::optional<bool>>()> submit = [form, self, editing,
                                                                 id]() -> QCoro::Task<std::optional<bool>> {
        try {
            AuthResolveOptions resolve;
            resolve.requireStoreId = true;
            // Resolved when the user saves and not when the form opens, so the request carries the
            // login and store of that moment.
            const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
            if (context.userId.isEmpty() || context.storeId.isEmpty()) {
                if (self)
                    AppToast::show(self, self->tr(QStringLiteral("请先登录")));
                co_return std::nullopt;
            }
            json::object body{{"store_id", toJsonString(context.storeId)},
                              {"user_id", toJsonString(context.userId)},
                              {"name", toJsonString(form.name->text().trimmed())},
                              {"phone", toJsonString(form.phone->text().trimmed())},
                              {"address", toJsonString(form.address->text().trimmed())},
                              {"notes", toJsonString(form.notes->toPlainText().trimmed())}};
            // Only an edit sends an id, under both keys; a new supplier has none yet.
            if (editing) {
                body["id"] = toJsonString(id);
                body["supplier_id"] = toJsonString(id);
            }
            ApiPostOptions options;
            options.body = std::move(body);
            const QString endpoint = editing ? QStringLiteral("/api/update-supplier.php") : QStringLiteral("/api/add-supplier.php");
            co_await ApiClient::instance().post(endpoint, options);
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
    QCoro::Task<std::optional<bool>> dialog =
        showDesktopFormDialog<bool>(this, tr(editing ? QStringLiteral("编辑供应商") : QStringLiteral("添加供应商")),
                                    form.body, validate, submit, options);
    const std::optional<bool> saved = co_await std::move(dialog);
    // `saved` is empty when the dialog closed without a save; there is then nothing to report or
    // reload.
    if (!self || !saved)
        co_return;
    AppToast::show(this, tr(editing ? QStringLiteral("供应商已更新") : QStringLiteral("供应商已添加")));
    // Forced, because a cached list of up to 15 seconds ago would not show the change.
    co_await load(true);
}

// Checks the right, asks the user, deletes on the server and only then changes the held list, so a
// refusal or an error leaves the table as it was.
QCoro::Task<void> DesktopSupplierWorkbench::deleteSupplier(json::object supplier)
{
    QPointer<DesktopSupplierWorkbench> self(this);
    // Asked again although the buttons are hidden without the right, since it may have changed
    // after they were drawn.
    if (!checkDeletePermission()) {
        AppToast::show(this, tr(QStringLiteral("暂无删除权限")));
        co_return;
    }
    const QString id = idOf(supplier);
    if (id.isEmpty())
        co_return;
    AppConfirmDialogOptions confirm;
    confirm.title = QStringLiteral("删除供应商");
    confirm.message = QStringLiteral("确定删除该供应商吗？");
    confirm.confirmText = QStringLiteral("删除");
    confirm.confirmTextColor = QColor(0xFF4444);
    const bool confirmed = co_await showAppConfirmDialog(this, confirm);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        options.body = json::object{{"id", toJsonString(id)}, {"supplier_id", toJsonString(id)}};
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-supplier.php"), options);
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested before the failure is looked at, because both outcomes show a toast on this widget.
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("删除供应商")));
        co_return;
    }
    AppToast::show(this, tr(QStringLiteral("删除成功")));
    // The row is taken out by id, without another request. The search text still applies, as
    // showRows filters the shortened list.
    json::array rest;
    for (const json::value &row : m_suppliers)
        if (idOf(objectOrEmpty(row)) != id)
            rest.push_back(row);
    m_suppliers = std::move(rest);
    // Another supplier may have been selected meanwhile; that selection is left alone.
    if (m_selectedId == id)
        m_selectedId.clear();
    showRows();
}

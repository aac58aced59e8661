/*
 * Runs one bookkeeping screen with two sections, a ledger of income and expense records and a list
 * of debts, which share the filters, rows and loading flags. Filter changes go through load(true,
 * true), which resolves the signed-in user and hands over to loadFinance or loadDebts; these store
 * the rows with setItems and show them through rowsChanged. Load generations make a reply that a
 * newer load has overtaken fall away. The coroutines hold a QPointer to the workbench and test it
 * after a wait before touching members, because the widget can be destroyed while they are
 * suspended. A saved, deleted or toggled record leads to a full reload, not to a local edit of the
 * rows.
 */
#include "desktop/finance/desktop_finance_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/lists/debouncer.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/api_reply.h"
#include "core/routing/desktop_module_request.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "desktop/finance/debt_editor_dialog.h"
#include "desktop/finance/finance_debt_view.h"
#include "desktop/finance/finance_detail_dialog.h"
#include "desktop/finance/finance_ledger_view.h"
#include "desktop/finance/finance_record_editor.h"
#include "desktop/inventory_io/export_preview_nav.h"
#include "desktop/widgets/desktop_date_picker.h"
#include "core/localization/record_delete_question.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

DesktopFinanceWorkbench::DesktopFinanceWorkbench(DesktopFinanceMode mode, int refreshToken, bool isActive,
                                                 bool openAddOnStart, DesktopFinanceHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_hooks(std::move(hooks))
    , m_openAddOnStart(openAddOnStart)
{
    setObjectName(mode == DesktopFinanceMode::debt ? QStringLiteral("desktopDebtWorkbench")
                                                   : QStringLiteral("desktopFinanceWorkbench"));
    m_args.refreshToken = refreshToken;
    m_args.isActive = isActive;
    // Must exist before applyPendingFinanceQuery() below, which cancels it.
    m_searchDebounce = new Debouncer(220ms, this);

    // The current month is the default period; a pending query, applied a few lines down, may
    // replace it, so this has to come first.
    const QDate today = now().date();
    m_period.year = today.year();
    m_period.month = today.month();
    m_section = mode == DesktopFinanceMode::debt ? FinanceSection::debt : FinanceSection::detail;
    // Runs before the two views exist, so it may set state but must not call changed() or touch a
    // view.
    applyPendingFinanceQuery();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_ledgerView = new FinanceLedgerView(this);
    m_debtView = new FinanceDebtView(this);
    m_stack->addWidget(m_ledgerView);
    m_stack->addWidget(m_debtView);
    column->addWidget(m_stack);
    // tr() reads its texts through AppScope, so the callback redraws the labels as well as the
    // rows.
    m_scopeBinding = new AppScopeBinding(this, [this] {
        changed();
        rowsChanged();
    });
    // First paint, before any request: m_loading starts as true, so the views are drawn in the
    // loading state rather than as an empty list.
    changed();
    rowsChanged();

    // With startWithFirstArgs the first load is left to the first updateModuleArgs() call. Loading
    // here too would fetch once with the constructor's arguments and again with the real ones.
    m_waitingForArgs = m_hooks.startWithFirstArgs;
    if (!m_waitingForArgs)
        start();
}

// Called once, either from the constructor or from the first updateModuleArgs() when the start had
// to wait. The load runs detached, so the add dialog can open while the rows are still on their
// way.
void DesktopFinanceWorkbench::start()
{
    run(load(true), "finance first load");
    if (m_openAddOnStart && m_section == FinanceSection::detail) {
        // The zero timer puts the dialog off until control is back in the event loop, so the
        // constructor has returned by the time the dialog opens over this widget.
        QPointer<DesktopFinanceWorkbench> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->run(self->showAddFinanceDialog(), "finance add on start");
        });
    }
}

DesktopFinanceWorkbench::~DesktopFinanceWorkbench() = default;

// The first call of a waiting workbench starts it whatever its token says. Later calls reload only
// for a new token on an active page: going from token 4 to 4 does nothing, from 4 to 5 with
// isActive set reloads.
void DesktopFinanceWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    // Copied before m_args is overwritten, since the token comparison below needs the old value.
    const DesktopModuleArgs previous = m_args;
    m_args = args;
    m_openAddOnStart = args.openAdd;
    if (m_waitingForArgs) {
        m_waitingForArgs = false;
        start();
        return;
    }
    if (args.refreshToken == previous.refreshToken || !args.isActive)
        return;
    // Comes before the load because the request is built from the filters this sets.
    applyPendingFinanceQuery();
    changed();
    rowsChanged();
    run(load(true, true), "finance reload");
    if (m_openAddOnStart && m_section == FinanceSection::detail)
        run(showAddFinanceDialog(), "finance add on token");
}

// The source of "today" for the default period, pending queries, the date picker and the record
// editor, so a hook that replaces the clock moves them all together.
QDateTime DesktopFinanceWorkbench::now() const
{
    return m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
}

// Hides QObject::tr: the Chinese text itself is the lookup key. Placeholders such as %1 must
// therefore be filled in after the call, not before.
QString DesktopFinanceWorkbench::tr(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

void DesktopFinanceWorkbench::toast(const QString &chinese)
{
    AppToast::show(this, tr(chinese));
}

// Starts a task nobody awaits. The task still works on this widget's members, which is why the
// coroutines guard themselves with a QPointer.
void DesktopFinanceWorkbench::run(QCoro::Task<void> task, const char *what)
{
    startDetached(std::move(task), QString::fromLatin1(what));
}

QString DesktopFinanceWorkbench::searchText() const
{
    return m_search;
}

QString DesktopFinanceWorkbench::periodLabel() const
{
    return finance::periodLabel(m_period, [this](const QString &text) { return tr(text); });
}

// Takes over a finance query left for this module by another part of the program. With none
// waiting, the state stays as it is; otherwise section, type, category and period come from the
// query. The caller has to redraw and load afterwards.
void DesktopFinanceWorkbench::applyPendingFinanceQuery()
{
    const std::optional<FinanceQuery> query =
        DesktopModuleRequest::takeFinanceQuery(m_mode == DesktopFinanceMode::debt);
    if (!query)
        return;
    m_section = m_mode == DesktopFinanceMode::debt ? FinanceSection::debt : FinanceSection::detail;
    const finance::LedgerFilters filters = finance::filtersFromQuery(*query, now().date());
    m_type = filters.type;
    m_category = filters.category;
    m_categoryName = filters.categoryName;
    // Copied field by field, so the custom start and end dates already held in m_period survive.
    m_period.year = filters.period.year;
    m_period.month = filters.period.month;
    m_period.mode = filters.period.mode;
    // An old search would hide rows the query asks for; the pending debounce call belongs to that
    // search and goes with it.
    m_search.clear();
    m_searchDebounce->cancel();
}

json::array DesktopFinanceWorkbench::visibleItems() const
{
    // A search of blanks counts as no search, the same test rowsChanged() uses.
    if (m_search.trimmed().isEmpty())
        return m_items;
    json::array rows;
    // The positions index m_searchTexts but are used on m_items, so the two lists must match row
    // for row.
    for (int position : finance::filterSearchTexts(m_searchTexts, m_search))
        rows.push_back(m_items[std::size_t(position)]);
    return rows;
}

// Replaces the rows together with their prepared search texts. Assigning m_items without this step
// would leave visibleItems() picking wrong rows or reading past the end. Preparing the texts once
// spares building them again at each search.
void DesktopFinanceWorkbench::setItems(json::array items)
{
    m_items = std::move(items);
    m_searchTexts.clear();
    m_searchTexts.reserve(qsizetype(m_items.size()));
    for (const json::value &record : m_items)
        m_searchTexts << finance::searchTextOf(objectOrEmpty(record));
}

// Shows the view of the current section and refreshes that one alone. The hidden view may be out
// of date, which does no harm because it is refreshed here when its section is shown.
void DesktopFinanceWorkbench::changed()
{
    m_stack->setCurrentWidget(m_section == FinanceSection::debt ? static_cast<QWidget *>(m_debtView)
                                                                : static_cast<QWidget *>(m_ledgerView));
    if (m_section == FinanceSection::debt)
        m_debtView->refresh();
    else
        m_ledgerView->refresh();
    Q_EMIT stateChanged();
}

void DesktopFinanceWorkbench::rowsChanged()
{
    // Without a search the rows go to the table as they are, without another copy.
    const bool all = m_search.trimmed().isEmpty();
    // A named local, because the reference below may bind to it and needs it alive until setRows()
    // returns.
    json::array filtered = all ? json::array() : visibleItems();
    const json::array &rows = all ? m_items : filtered;
    if (m_section == FinanceSection::debt)
        m_debtView->setRows(rows);
    else
        m_ledgerView->setRows(rows);
    // Flags and labels are redrawn too, so a caller that changed both rows and state needs just
    // this one method.
    changed();
}

// Stores the text and updates both search fields at once, but filters only after a pause of 220
// ms. If a load finishes during the pause, its rowsChanged() already filters by the new text.
void DesktopFinanceWorkbench::setSearchText(const QString &text)
{
    m_search = text;
    m_ledgerView->syncSearch(text);
    m_debtView->syncSearch(text);
    QPointer<DesktopFinanceWorkbench> self(this);
    m_searchDebounce->call([self] {
        if (self)
            self->rowsChanged();
    });
}

// ---- loading ----------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopFinanceWorkbench::load(bool reset, bool force)
{
    // A reset starts again at page one and overtakes whatever is running; without reset the next
    // page is added. The second kind gives way while a load is running or when no page is left.
    QPointer<DesktopFinanceWorkbench> self(this);
    if (!reset && (m_loading || m_loadingMore || !m_hasMore))
        co_return;
    quint64 generation = 0;
    if (reset) {
        // A new number makes older loads stale: if two resets take 7 and 8, the first finds 8
        // current after its wait and returns. The statistics generation is invalidated too, since
        // running totals may belong to the old period.
        generation = m_loadGeneration.next();
        m_statsGeneration.invalidate();
    } else {
        // A further page joins the current generation, so a reset that starts meanwhile discards
        // it.
        generation = m_loadGeneration.current();
        // Set before the first wait, so that a second request for more rows is turned away by the
        // guard above.
        m_loadingMore = true;
        changed();
    }
    AuthResolveOptions options;
    options.requireStoreId = true;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(options);
    // A stale load leaves without clearing the flags, because they now belong to the load that
    // replaced it.
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    // Read after the wait. A section switch starts a new generation, so a load that gets this far
    // works for the section now shown.
    const bool debt = m_section == FinanceSection::debt;
    if (context.userId.isEmpty()) {
        m_loading = false;
        m_loadingMore = false;
        // The reset raised the statistics generation; no statistics load follows to stop the spinner.
        m_statsLoading = false;
        m_error = QStringLiteral("请先登录");
        // Without a user a reset clears the list, while a request for a further page keeps the
        // rows already there.
        if (reset)
            setItems({});
        rowsChanged();
        co_return;
    }
    if (reset) {
        m_loading = true;
        m_loadingMore = false;
        m_page = 1;
        m_hasMore = true;
        // The ledger is emptied at once so that old rows and totals do not stand under a new
        // period. Debts keep their rows and counters until loadDebts() replaces them.
        if (!debt) {
            setItems({});
            m_copyReason.reset();
            m_totalCount.reset();
            m_incomeTotal = 0;
            m_expenseTotal = 0;
            m_totalsLoaded = false;
        }
    } else {
        m_loadingMore = true;
    }
    m_error.reset();
    if (reset && !debt)
        rowsChanged();
    else
        changed();

    std::exception_ptr failure;
    try {
        if (debt)
            co_await loadDebts(context.storeId, force, generation);
        else
            co_await loadFinance(force, generation, reset, context.userId);
    } catch (...) {
        failure = std::current_exception();
    }
    // On success the loader has already stored the rows and cleared the flags. A failure of an
    // overtaken load is dropped, so it cannot put an error over newer rows.
    if (!failure || !self || !m_loadGeneration.isCurrent(generation))
        co_return;
    // m_page and m_hasMore are left alone, so after a failed further page the next attempt asks
    // for the same page again.
    m_loading = false;
    m_loadingMore = false;
    if (reset)
        m_statsLoading = false;
    m_error = userFacingActionErrorMessage(failure, debt ? QStringLiteral("加载欠款") : QStringLiteral("加载记账"));
    changed();
}

// userId is taken by value so that it lives in the coroutine frame across the wait.
QCoro::Task<void> DesktopFinanceWorkbench::loadFinance(bool force, quint64 generation, bool reset, QString userId)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    const int page = reset ? 1 : m_page;
    json::object query;
    query["user_id"] = toJsonString(userId);
    query["type"] = toJsonString(m_type);
    query["page"] = page;
    query["limit"] = 100;
    if (!m_category.isEmpty())
        query["category"] = toJsonString(m_category);
    // When the period yields no range, the dates are left out and the request is not limited in
    // time.
    if (const auto range = finance::dateRange(m_period)) {
        query["start_date"] = toJsonString(range->first);
        query["end_date"] = toJsonString(range->second);
    }
    ApiGetOptions options;
    options.owner = this;
    options.query = std::move(query);
    // A forced load accepts no cached reply; otherwise one up to 8 seconds old will do.
    options.cacheTtl = force ? 0ms : 8000ms;
    json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-finance-list.php"), options);
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    // A page answered from the earlier copy makes the list a copy; a later page of the read itself does not undo it.
    std::optional<QString> copyReason = ApiReply::earlierCopyReason(reply);
    if (reset || copyReason)
        m_copyReason = std::move(copyReason);
    finance::LedgerPage result = finance::readLedgerPage(std::move(reply), page);
    if (reset) {
        setItems(std::move(result.records));
        // Totals from the first page are shown straight away; loadMonthStats() replaces them when
        // its figures arrive and leaves them standing if it fails.
        m_incomeTotal = result.income;
        m_expenseTotal = result.expense;
        m_totalsLoaded = true;
    } else {
        setItems(finance::appendNewById(m_items, result.records));
    }
    // A reply without a count keeps the one from an earlier page; a reset has already cleared the
    // count of the previous list.
    if (result.totalCount)
        m_totalCount = result.totalCount;
    // m_page is the page to ask for next while more remain: after page 1 with more to come it is
    // 2, and if page 2 is the last it stays 2.
    m_page = result.hasMore ? page + 1 : page;
    m_hasMore = result.hasMore;
    m_loading = false;
    m_loadingMore = false;
    rowsChanged();
    // The totals depend on the period, not on the page, so further pages do not fetch them again.
    // Detached, so the rows need not wait for them.
    if (reset)
        run(loadMonthStats(userId), "finance statistics");
}

// Fetches income and expense for the whole period; type and category are not sent. It has its own
// generation because it outlives the load that started it.
QCoro::Task<void> DesktopFinanceWorkbench::loadMonthStats(QString userId)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    const quint64 generation = m_statsGeneration.next();
    const auto range = finance::dateRange(m_period);
    json::object query;
    query["user_id"] = toJsonString(userId);
    // This request carries dates even for an unlimited period, so the widest four-digit-year range
    // stands in.
    query["start_date"] = range ? toJsonString(range->first) : json::string("1000-01-01");
    query["end_date"] = range ? toJsonString(range->second) : json::string("9999-12-31");
    m_statsLoading = true;
    changed();
    ApiGetOptions options;
    options.owner = this;
    options.query = std::move(query);
    bool failed = false;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-finance-stats.php"), options);
    } catch (...) {
        // No message is shown: the rows are already there and the totals of the first page remain.
        failed = true;
    }
    // An overtaken run leaves m_statsLoading alone; the newer run or the reset that invalidated
    // this one takes care of it.
    if (!self || !m_statsGeneration.isCurrent(generation))
        co_return;
    if (!failed) {
        if (const auto totals = finance::readStatsTotals(reply)) {
            m_incomeTotal = totals->first;
            m_expenseTotal = totals->second;
        }
    }
    m_statsLoading = false;
    changed();
}

QCoro::Task<void> DesktopFinanceWorkbench::loadDebts(QString storeId, bool force, quint64 generation)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    ApiGetOptions options;
    options.owner = this;
    // Both statuses are requested whichever tab is open, and readDebts() applies the tab from
    // m_type. One reply can thus fill the rows and both counters.
    options.query = json::object{{"store_id", toJsonString(storeId)}, {"status", "all"}};
    options.cacheTtl = force ? 0ms : 10000ms;
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-debts-simple.php"), options);
    if (!self || !m_loadGeneration.isCurrent(generation))
        co_return;
    m_copyReason = ApiReply::earlierCopyReason(reply);
    finance::DebtList debts = finance::readDebts(reply, m_type);
    setItems(std::move(debts.rows));
    m_unpaidCount = debts.unpaidCount;
    m_unpaidAmount = debts.unpaidAmount;
    m_paidCount = debts.paidCount;
    m_loading = false;
    m_loadingMore = false;
    // The debts arrive in one reply, so this makes load(false) return at once in this section.
    m_hasMore = false;
    // No statistics load runs for debts, so a spinner left by the ledger has to be stopped here.
    m_statsLoading = false;
    rowsChanged();
}

// ---- sections, period and filters -------------------------------------------------------------------------------

QCoro::Task<void> DesktopFinanceWorkbench::switchSection(FinanceSection section)
{
    if (section == m_section)
        co_return;
    m_section = section;
    // The other section's rows are gone, and whether they were a copy with them.
    m_copyReason.reset();
    // Both sections keep their filter in m_type, but "paid" and "unpaid" mean nothing to the
    // ledger, nor "income" and "expense" to the debts. Such a value falls back to "all".
    if (section == FinanceSection::detail && (m_type == QLatin1String("unpaid") || m_type == QLatin1String("paid")))
        m_type = QStringLiteral("all");
    if (section == FinanceSection::debt && (m_type == QLatin1String("income") || m_type == QLatin1String("expense")))
        m_type = QStringLiteral("all");
    rowsChanged();
    co_await load(true, true);
}

// Month and year modes jump to the current date, whatever period was shown before. Custom mode
// leaves the loading to pickCustomRange().
QCoro::Task<void> DesktopFinanceWorkbench::setPeriodMode(QString mode)
{
    // Choosing "custom" again is let through so that the user can reopen the picker and change the
    // range.
    if (mode == m_period.mode && mode != QLatin1String("custom"))
        co_return;
    const QDateTime current = now();
    m_period.mode = mode;
    if (mode == QLatin1String("month")) {
        m_period.year = current.date().year();
        m_period.month = current.date().month();
    } else if (mode == QLatin1String("year")) {
        m_period.year = current.date().year();
    } else if (mode == QLatin1String("custom")) {
        // Dates from an earlier choice are kept. Without them the range runs from the first of
        // this month to today: on 17 May, from 1 May to 17 May.
        if (!m_period.customStart.isValid())
            m_period.customStart = QDate(current.date().year(), current.date().month(), 1);
        if (!m_period.customEnd.isValid())
            m_period.customEnd = current.date();
    }
    changed();
    if (mode == QLatin1String("custom"))
        co_await pickCustomRange();
    else
        co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::pickCustomRange()
{
    QPointer<DesktopFinanceWorkbench> self(this);
    const QDate today = now().date();
    const QDate start = m_period.customStart.isValid() ? m_period.customStart : QDate(today.year(), today.month(), 1);
    const QDate end = m_period.customEnd.isValid() ? m_period.customEnd : today;
    const auto titleText = tr(QStringLiteral("选择时间范围"));
    const auto min = QDate(2020, 1, 1);
    // Selectable up to the end of next year, so records dated ahead can be reached.
    const auto max = QDate(today.year() + 1, 12, 31);
    const auto range = co_await showDesktopDateRangePicker(this, titleText, start, end,
                                                           min, max);
    if (!self || !range)
        co_return;
    m_period.mode = QStringLiteral("custom");
    m_period.customStart = range->first;
    m_period.customEnd = range->second;
    m_period.year = range->first.year();
    m_period.month = range->first.month();
    changed();
    co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::shiftPeriod(int step)
{
    // An unlimited period has no neighbour to move to.
    if (m_period.mode == QLatin1String("all"))
        co_return;
    m_period = finance::shiftPeriod(m_period, step);
    changed();
    co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::chooseType(QString type)
{
    // Picking the same type again still counts when a category is set, because the choice also
    // removes the category.
    if (type == m_type && m_category.isEmpty())
        co_return;
    m_type = type;
    m_category.clear();
    m_categoryName.clear();
    changed();
    co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::chooseDebtTab(QString tab)
{
    if (tab == m_type)
        co_return;
    m_type = tab;
    changed();
    co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::clearCategory()
{
    m_category.clear();
    m_categoryName.clear();
    changed();
    co_await load(true, true);
}

// ---- export -----------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopFinanceWorkbench::exportLedger()
{
    // m_exporting stays set until the preview task ends, so a second export cannot start while the
    // first preview is open.
    if (m_exporting || m_section == FinanceSection::debt)
        co_return;
    if (m_period.mode == QLatin1String("custom") && (!m_period.customStart.isValid() || !m_period.customEnd.isValid())) {
        toast(QStringLiteral("请选择自定义起止日期"));
        co_return;
    }
    QPointer<DesktopFinanceWorkbench> self(this);
    m_exporting = true;
    changed();
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        // The body carries type, category, period and search text, so the search goes to the
        // server here although the list filters it locally.
        options.body = finance::exportBody(m_type, m_category, m_period, m_search);
        const json::object reply = co_await ApiClient::instance().post(QStringLiteral("/api/export-finance.php"),
                                                                       options);
        // Accepts true or the number 1. Anything else, including a missing field or the text "1",
        // counts as failure and throws into the catch below, as an empty file does.
        const json::value *success = reply.if_contains("success");
        const bool ok = success && ((success->is_bool() && success->as_bool()) ||
                                    (success->is_number() && success->to_number<double>() == 1));
        if (!ok) {
            const QString message = firstNonEmptyText(reply, {"message"}, EmptyTexts::blankOrNull);
            throw ApiException(message.isEmpty() ? QStringLiteral("导出失败") : message);
        }
        json::object data = objectOrEmpty(reply.contains("data") ? reply.at("data") : json::value());
        if (valueText(data.if_contains("content_base64")).isEmpty())
            throw ApiException(QStringLiteral("导出内容为空"));
        bool countOk = false;
        // Read through text, so that 120 and "120" give the same number. A value that does not
        // parse is replaced in the message below: 0 for the count, 3000 for the limit.
        const int count = valueText(data.if_contains("count")).trimmed().toInt(&countOk);
        bool limitOk = false;
        const json::value *limitValue = finance::firstPresent(data, {"limit", "export_limit"});
        const int limit = valueText(limitValue).trimmed().toInt(&limitOk);
        const json::value *truncated = data.if_contains("truncated");
        if (self) {
            if (truncated && truncated->is_bool() && truncated->as_bool())
                AppToast::show(this, tr(QStringLiteral("已截断至前 %1 条（上限 %2）"))
                                         .arg(countOk ? count : 0)
                                         .arg(limitOk ? limit : 3000));
            // A local copy, so that the function and anything it captured outlive the preview task
            // even if the workbench and m_hooks are destroyed meanwhile.
            std::function<QCoro::Task<void>(QWidget *, bool, json::object)> open = m_hooks.openExportPreview;
            if (!open)
                open = &openExportPreviewPage;
            QCoro::Task<void> preview = open(this, true, std::move(data));
            co_await std::move(preview);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("导出记账本")));
    // Reached after success and failure alike; an early return above this line would leave the
    // export locked.
    m_exporting = false;
    changed();
}

// ---- records ----------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopFinanceWorkbench::showAddFinanceDialog(std::optional<json::object> initial)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    FinanceEditorSetup setup;
    setup.initial = std::move(initial);
    setup.ledgerType = m_type;
    setup.now = now();
    // A record without an id is only a prefilled form and counts as an addition. Decided before
    // setup is moved into the editor.
    const bool editing = setup.initial && !finance::firstOf(*setup.initial, {"id", "record_id"}).isEmpty();
    const std::optional<bool> saved = co_await showFinanceRecordEditor(this, std::move(setup));
    // A dialog closed without a result and one that reports false are treated alike: no toast, no
    // reload.
    if (!self || !saved.value_or(false))
        co_return;
    toast(editing ? QStringLiteral("保存成功") : QStringLiteral("添加成功"));
    co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::showDetail(json::object record)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    // Remembered before the dialog opens, so the chosen action fits the record even if the section
    // changes while it is open.
    const bool debtView = m_section == FinanceSection::debt;
    const FinanceDetailAction action = co_await showFinanceDetailDialog(this, record, debtView);
    if (!self)
        co_return;
    switch (action) {
    case FinanceDetailAction::remove:
        if (debtView)
            co_await deleteDebtRecord(std::move(record));
        else
            co_await deleteRecord(std::move(record));
        break;
    case FinanceDetailAction::toggleStatus:
        co_await toggleDebtStatus(std::move(record));
        break;
    case FinanceDetailAction::edit:
        if (debtView)
            co_await showAddDebtDialog(std::move(record));
        else
            co_await showAddFinanceDialog(std::move(record));
        break;
    case FinanceDetailAction::none:
        break;
    }
}

// Permission, automatic records and the id are checked before the user is asked, so nobody
// confirms a deletion that is then refused.
QCoro::Task<void> DesktopFinanceWorkbench::deleteRecord(json::object record)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    if (!checkDeletePermission()) {
        toast(QStringLiteral("暂无删除权限"));
        co_return;
    }
    if (finance::isAutoRecord(record)) {
        toast(QStringLiteral("系统自动记账不可删除"));
        co_return;
    }
    const QString id = finance::firstOf(record, {"id", "record_id"});
    if (id.isEmpty())
        co_return;
    AppConfirmDialogOptions confirm;
    confirm.title = QStringLiteral("确认删除");
    confirm.message = ledgerRecordDeleteQuestion(finance::firstOf(record, {"category_name", "category"}),
                                                 finance::hasStandardCategory(record),
                                                 finance::amountOf(record) ? finance::moneyTextOf(record) : QString());
    confirm.confirmText = QStringLiteral("删除");
    confirm.confirmTextColor = QColor(0xFF4444);
    const bool confirmed = co_await showAppConfirmDialog(this, confirm);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        // Inside the try, so a failed sign-in check is reported as a failed deletion. Between the
        // two waits only locals are used, so no test of self is needed there.
        const ResolvedAuthContext context = co_await AuthContextResolver::resolve();
        json::object body{{"id", toJsonString(id)}};
        if (!context.userId.isEmpty())
            body["user_id"] = toJsonString(context.userId);
        ApiPostOptions options;
        options.body = std::move(body);
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-finance-record.php"), options);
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
    // Outside the try, so trouble while reloading is not reported as a failed deletion.
    co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::toggleDebtStatus(json::object record)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    const QString id = finance::debtIdOf(record);
    if (id.isEmpty()) {
        toast(QStringLiteral("无法识别该欠款记录"));
        co_return;
    }
    // The new status is the opposite of the one in the record passed in, and it also chooses the
    // question and the toast.
    const bool toPaid = !finance::isPaidDebt(record);
    AppConfirmDialogOptions confirm;
    confirm.title = QStringLiteral("确认操作");
    confirm.confirmText = QStringLiteral("确认");
    confirm.message = toPaid ? QStringLiteral("确定要标记为\"已还清\"吗？") : QStringLiteral("确定要标记为\"未还清\"吗？");
    const bool confirmed = co_await showAppConfirmDialog(this, confirm);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        // The status sent is "pending", while the matching tab is called "unpaid"; the two words
        // are not interchangeable.
        options.body = json::object{{"id", toJsonString(id)}, {"status", toPaid ? "paid" : "pending"}};
        co_await ApiClient::instance().post(QStringLiteral("/api/debt-update-simple.php"), options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("更新状态")));
        co_return;
    }
    toast(toPaid ? QStringLiteral("已标记为还清") : QStringLiteral("已标记为未还"));
    co_await load(true, true);
}

// Unlike deleteRecord(), this has no check for automatic records, tells the user when the id is
// missing, and sends the id without a user.
QCoro::Task<void> DesktopFinanceWorkbench::deleteDebtRecord(json::object record)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    if (!checkDeletePermission()) {
        toast(QStringLiteral("暂无删除权限"));
        co_return;
    }
    const QString id = finance::debtIdOf(record);
    if (id.isEmpty()) {
        toast(QStringLiteral("无法识别该欠款记录"));
        co_return;
    }
    AppConfirmDialogOptions confirm;
    confirm.title = QStringLiteral("确认删除");
    confirm.message = debtDeleteQuestion(finance::firstOf(record, {"customer_name", "name"}),
                                         finance::amountOf(record) ? finance::moneyTextOf(record) : QString());
    confirm.confirmText = QStringLiteral("删除");
    confirm.confirmTextColor = QColor(0xFF4444);
    const bool confirmed = co_await showAppConfirmDialog(this, confirm);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        options.body = json::object{{"id", toJsonString(id)}};
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-debt.php"), options);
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
    co_await load(true, true);
}

QCoro::Task<void> DesktopFinanceWorkbench::showAddDebtDialog(std::optional<json::object> initial)
{
    QPointer<DesktopFinanceWorkbench> self(this);
    // Has to come before initial is moved into the setup, which leaves nothing dependable to read
    // the id from.
    const bool editing = initial && !finance::debtIdOf(*initial).isEmpty();
    DebtEditorSetup setup;
    setup.initial = std::move(initial);
    setup.pickImages = m_hooks.pickImages;
    const std::optional<bool> saved = co_await showDebtEditorDialog(this, std::move(setup));
    if (!self || !saved.value_or(false))
        co_return;
    toast(editing ? QStringLiteral("更新成功") : QStringLiteral("保存成功"));
    co_await load(true, true);
}

/*
 * Shows deletion logs as a paged card list that can be filtered by type, operator and keyword,
 * with a clear-all action and a way into one log's detail. A filter change ends in reload(), which
 * empties the model and has the loader call fetch(). That keeps the reply in m_lastReply, and the
 * loader's row signals then pass its metadata to applyMeta() and its rows to the model. refresh()
 * derives the visible state from the member fields, so a field change shows only once it runs. The
 * coroutines hold a QPointer to the page and test it after a wait, because the page can be
 * destroyed meanwhile.
 */
#include "features/account/presentation/deletion_logs_page.h"

#include "core/localization/composed_sentence.h"
#include "core/lists/debouncer.h"
#include "core/lists/paged_list_loader.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/auth_page_background.h"
#include "core/widgets/i18n_text.h"
#include "features/account/data/deletion_log_service.h"
#include "features/account/presentation/account_page_kit.h"
#include "features/account/presentation/deletion_log_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
namespace deletion_logs_page {

namespace R = DeletionLogRecords;

constexpr int kPageSize = 20;
// Distance from the bottom, in scroll bar units, at which the next page is requested. The units
// are pixels only because the list scrolls per pixel.
constexpr int kNearEndPixels = 240;

// Gives the chip order: "all" first, then the codes from entityTypes(). Each code becomes both the
// suffix of a chip's object name and the argument of setEntityType(), so "all" must stay equal to
// the initial m_entityType for its chip to start highlighted.
QStringList typeCodes()
{
    QStringList codes{QStringLiteral("all")};
    for (const auto &[code, label] : R::entityTypes())
        codes << code;
    return codes;
}

// Serves the plain Qt labels and buttons, which hold a finished string. Their text therefore has
// to be fetched and set again when the language changes, which refresh() does.
QString lit(const QObject *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

} // namespace deletion_logs_page
} // namespace

// A separate overload rather than a default argument: the member initialisers of the nested
// Options cannot be used in a default argument while the enclosing class is still incomplete.
DeletionLogsPage::DeletionLogsPage(QWidget *parent)
    : DeletionLogsPage(Options{}, parent)
{
}

DeletionLogsPage::DeletionLogsPage(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_service(std::make_unique<DeletionLogService>())
{
    using namespace deletion_logs_page;
    setObjectName(QStringLiteral("deletionLogsPage"));
    PagedListLoader::Options loaderOptions;
    loaderOptions.pageSize = kPageSize;
    loaderOptions.idKeys = {"id", "log_id", "deletion_log_id"};
    // The loader decides when a page is needed and fetch() adds the current filters, so the loader
    // itself knows nothing of types, operators or keywords.
    m_loader = new PagedListLoader([this](int page, int limit) { return fetch(page, limit); }, loaderOptions, this);
    m_keywordDebounce = new Debouncer(std::chrono::milliseconds(m_options.keywordDelayMs), this);
    m_model = new DeletionLogListModel(this);
    // A reset means page 1 has arrived. The metadata goes first, taken from the reply that fetch()
    // stored just before handing it to the loader.
    connect(m_loader, &PagedListLoader::rowsReset, this, [this] {
        applyMeta(m_lastReply);
        m_model->setRecords(m_loader->rows());
    });
    connect(m_loader, &PagedListLoader::rowsAppended, this, [this](int first, int count) {
        applyMeta(m_lastReply);
        boost::json::array added;
        // Copies only the new rows, so the cards already shown stay in the model untouched. With
        // first = 20 and count = 5, this takes rows 20 to 24.
        for (int i = first; i < first + count; ++i)
            added.push_back(m_loader->rows()[std::size_t(i)]);
        m_model->appendRecords(added);
    });

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("deletionLogsColumn"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // An embedded page gets neither this bar nor the background added at the end of the
    // constructor; its host supplies the surroundings.
    if (!m_options.embedded) {
        auto *title = new Text(QStringLiteral("最近删除"));
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumWidth(280); // room for the title in every language
        auto *bar = new AuthPageNavBar(title);
        bar->setObjectName(QStringLiteral("deletionLogsNavBar"));
        connect(bar, &AuthPageNavBar::backRequested, this, [this] { closeAccountPage(this, {}); });
        columnLayout->addWidget(bar);
    }

    // The outer stack swaps the whole content for the no-permission notice, header and filters
    // included. The inner stack further down only switches between the state box and the cards.
    m_states = new QStackedWidget(column);
    m_forbiddenNotice = new QWidget;
    auto *noticeLayout = new QVBoxLayout(m_forbiddenNotice);
    noticeLayout->addStretch(1);
    auto *noticeTitle = new Text(QStringLiteral("暂无权限"), m_forbiddenNotice);
    noticeTitle->setAlignment(Qt::AlignCenter);
    noticeTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    auto *noticeText = new Text(QStringLiteral("仅店主或获授权店员可查看最近删除"), m_forbiddenNotice);
    noticeText->setAlignment(Qt::AlignCenter);
    noticeText->setStyleSheet(QStringLiteral("font-size: 13px; color: #86909C;"));
    noticeLayout->addWidget(noticeTitle);
    noticeLayout->addWidget(noticeText);
    noticeLayout->addStretch(1);
    m_states->addWidget(m_forbiddenNotice);

    m_main = new QWidget;
    auto *mainLayout = new QVBoxLayout(m_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(10);

    // The dark header card: heading, clear-all, retention text, type chips.
    auto *header = new QWidget(m_main);
    header->setObjectName(QStringLiteral("deletionLogsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the dark background and the rounding off the child widgets. It depends
    // on the object name set above, so the two must change together.
    header->setStyleSheet(QStringLiteral("#deletionLogsHeader { background: #1F2329; border-radius: 16px; }"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 12);
    auto *headRow = new QHBoxLayout;
    auto *heading = new Text(QStringLiteral("最近删除"), header);
    heading->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 800;"));
    m_clearAll = new QPushButton(header);
    m_clearAll->setObjectName(QStringLiteral("deletionLogsClearAll"));
    m_clearAll->setCursor(Qt::PointingHandCursor);
    connect(m_clearAll, &QPushButton::clicked, this, [this] { startDetached(clearAll(), QStringLiteral("clear deletion logs")); });
    headRow->addWidget(heading);
    headRow->addStretch(1);
    headRow->addWidget(m_clearAll);
    headerLayout->addLayout(headRow);
    m_retention = new QLabel(header);
    m_retention->setObjectName(QStringLiteral("deletionLogsRetention"));
    m_retention->setWordWrap(true);
    m_retention->setStyleSheet(QStringLiteral("color: rgba(255,255,255,180); font-size: 12px;"));
    headerLayout->addWidget(m_retention);
    auto *chipScroll = new QScrollArea(header);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setFixedHeight(40);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Covers the scroll area, its viewport and the chip container, since an opaque one among them
    // would hide the dark header behind the chips.
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *chips = new QWidget(chipScroll);
    auto *chipLayout = new QHBoxLayout(chips);
    chipLayout->setContentsMargins(0, 4, 0, 4);
    chipLayout->setSpacing(8);
    for (const QString &code : typeCodes()) {
        auto *chip = new QPushButton(chips);
        // refresh() reads the code back from this name by cutting off the prefix, so the prefix
        // must be the same in both places.
        chip->setObjectName(QStringLiteral("deletionType_") + code);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, code] { setEntityType(code); });
        chipLayout->addWidget(chip);
        m_typeChips << chip;
    }
    chipLayout->addStretch(1);
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    headerLayout->addWidget(chipScroll);
    mainLayout->addWidget(header);

    // Search row with the operator chips.
    auto *search = new QHBoxLayout;
    m_keyword = new QLineEdit(m_main);
    m_keyword->setObjectName(QStringLiteral("deletionLogsKeyword"));
    m_keyword->setMinimumHeight(36);
    m_keyword->setClearButtonEnabled(true);
    m_keyword->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #E5E6EB; border-radius: 18px;"
                                            " padding: 0 12px; }"));
    // textEdited fires for the user's typing but not for setText(), so filling the field from code
    // starts no search. The debouncer delays the reload by keywordDelayMs, 350 ms by default.
    connect(m_keyword, &QLineEdit::textEdited, this, [this] { m_keywordDebounce->call([this] { reload(); }); });
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] {
        // Return searches at once. Without the cancel, the delayed call from the last keystroke
        // would load the same list a second time.
        m_keywordDebounce->cancel();
        reload();
    });
    search->addWidget(m_keyword, 1);
    // Here "everyone" is the empty code, matching the initial m_operatorType, whereas the type
    // filter uses the word "all". Only the object name below turns the empty code into "all".
    const QList<std::pair<QString, QString>> operators = {{QString(), QStringLiteral("全部")},
                                                          {QStringLiteral("staff"), QStringLiteral("店员")},
                                                          {QStringLiteral("owner"), QStringLiteral("店主")}};
    for (const auto &[code, label] : operators) {
        auto *chip = new QPushButton(m_main);
        chip->setObjectName(QStringLiteral("deletionOperator_") + (code.isEmpty() ? QStringLiteral("all") : code));
        // The code and the untranslated label travel with the button, so refresh() can restyle and
        // retranslate the chips without this local list.
        chip->setProperty("code", code);
        chip->setProperty("label", label);
        chip->setCursor(Qt::PointingHandCursor);
        // The init capture copies the code into the handler, which outlives the loop and the list
        // that the binding refers to.
        connect(chip, &QPushButton::clicked, this, [this, code = code] { setOperatorType(code); });
        search->addWidget(chip);
        m_operatorChips << chip;
    }
    mainLayout->addLayout(search);

    // The list area: a state box (loading, error, empty) or the cards.
    auto *area = new QStackedWidget(m_main);
    area->setObjectName(QStringLiteral("deletionLogsArea"));
    auto *stateBox = new QWidget;
    auto *stateLayout = new QVBoxLayout(stateBox);
    stateLayout->addStretch(1);
    m_stateText = new Text(stateBox);
    m_stateText->setObjectName(QStringLiteral("deletionLogsStateText"));
    m_stateText->setAlignment(Qt::AlignCenter);
    m_stateText->setWordWrap(true);
    m_stateText->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #4E5969;"));
    m_stateSubtext = new Text(stateBox);
    m_stateSubtext->setAlignment(Qt::AlignCenter);
    m_stateSubtext->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    m_retry = new QPushButton(stateBox);
    m_retry->setObjectName(QStringLiteral("deletionLogsRetry"));
    connect(m_retry, &QPushButton::clicked, this, &DeletionLogsPage::reload);
    stateLayout->addWidget(m_stateText);
    stateLayout->addWidget(m_stateSubtext);
    stateLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    stateLayout->addStretch(1);
    area->addWidget(stateBox);
    auto *listBox = new QWidget;
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    // refresh() finds the inner stack as the parent of this view's parent. Putting another widget
    // between the list and the stack would make that lookup fail, and the area would no longer
    // switch.
    m_list = new QListView(listBox);
    m_list->setObjectName(QStringLiteral("deletionLogsList"));
    m_list->setModel(m_model);
    m_delegate = new DeletionLogCardDelegate(this, m_list);
    m_list->setItemDelegate(m_delegate);
    // Each card draws a deleted record's title, operator and summary as the backend kept them.
    markShopText(m_list->viewport());
    // Cards differ in height (titles of one or two lines, summaries of up to three); the model keeps each card's
    // measured height, so a relayout of a long list reads them back. Word wrap makes a width change lay out again.
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    // checkNearEnd() compares the bar's value with a pixel distance. Scrolling per item would make
    // the bar count rows, and the threshold would then span 240 rows.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // clicked is emitted even though selection is switched off, so a card opens without ever being
    // shown as selected.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        startDetached(openDetail(index.row()), QStringLiteral("deletion log detail"));
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &DeletionLogsPage::checkNearEnd);
    // A list too short to scroll never changes its value. The range signal covers that case, as
    // well as the growth of the range when rows are added.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DeletionLogsPage::checkNearEnd);
    m_moreRow = new QLabel(listBox);
    m_moreRow->setAlignment(Qt::AlignCenter);
    m_moreRow->setStyleSheet(QStringLiteral("color: #86909C; font-size: 12px; padding: 6px;"));
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(m_moreRow);
    area->addWidget(listBox);
    mainLayout->addWidget(area, 1);
    m_states->addWidget(m_main);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 10, 16, 0);
    bodyLayout->addWidget(m_states);
    columnLayout->addWidget(body, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_options.embedded)
        layout->addWidget(column);
    else
        layout->addWidget(new AuthPageBackground(column, this));

    // Texts set through lit() do not follow the language by themselves, so the callback runs
    // refresh() to set them again. The heights are dropped first, so that the next layout measures
    // the cards with the new texts.
    new AppScopeBinding(this, [this] {
        // The cards' pill texts follow the language, and with them the cards' heights.
        m_model->forgetCardHeights();
        refresh();
    });
    // Must stay last: reload() runs refresh() synchronously, and that touches the chips, the list,
    // the state texts and the other widgets built above.
    reload();
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the full
// DeletionLogService type, which the header only forward-declares.
DeletionLogsPage::~DeletionLogsPage() = default;

bool DeletionLogsPage::hasMore() const
{
    return m_loader->hasMore();
}

// Reads the model, not the loader: reload() empties the model at once, so this is empty from the
// start of a reload until its first page arrives.
const boost::json::array &DeletionLogsPage::records() const
{
    return m_model->records();
}

int DeletionLogsPage::typeCountOf(const QString &type) const
{
    // Counts no load brought are unknown (a chip shows its label alone), never 0.
    return m_countsKnown ? DeletionLogRecords::typeCount(m_typeCounts, m_total, type) : -1;
}

QCoro::Task<json::object> DeletionLogsPage::fetch(int page, int limit)
{
    DeletionLogService::ListQuery query;
    query.page = page;
    query.pageSize = limit;
    query.entityType = m_entityType;
    query.operatorType = m_operatorType;
    query.keyword = m_keyword->text();
    // Rows held before this page, needed to compare with the total. Page 1 replaces the list and
    // so counts from 0; for page 2 with 20 rows loaded it is 20, and a reply of 5 rows brings the
    // holding to 25.
    const int heldBefore = page == 1 ? 0 : int(m_loader->rows().size());
    QPointer<DeletionLogsPage> self(this);
    json::object reply = co_await m_service->fetchList(query);
    const int received = int(ResponseParser::extractList(reply).size());
    // The loader reads the paging flag from the reply: the backend's own true, else the total against what
    // is held.
    reply["has_more"] = DeletionLogRecords::listHasMore(reply, heldBefore, received, limit);
    // Keeps the flag equal at both levels of the reply when there is a nested "data" object. The
    // if_contains test comes first because operator[] on a missing key would insert a null entry.
    if (json::object *data = reply.if_contains("data") ? reply["data"].if_object() : nullptr)
        (*data)["has_more"] = reply["has_more"];
    // Stored before the reply goes back to the loader, since the row handlers read m_lastReply for
    // the totals and counts that belong to the new rows.
    if (self)
        m_lastReply = reply;
    co_return reply;
}

// Takes what the reply offers and otherwise keeps the earlier retention days, note and type
// counts, so a sparse reply does not blank the header. Called for first pages and appended pages
// alike.
void DeletionLogsPage::applyMeta(const json::object &reply)
{
    const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    bool ok = false;
    const int total = valueText(data.if_contains("total")).trimmed().toInt(&ok);
    // A total sent as text such as " 37 " gives 37. If it is missing or not an integer, the number
    // of rows held stands in, so 20 loaded rows give 20.
    m_total = ok ? total : int(m_loader->rows().size());
    const json::value *days = data.if_contains("retention_days");
    if (!days)
        days = data.if_contains("retentionDays");
    const int parsedDays = valueText(days).trimmed().toInt(&ok);
    // ok now refers to the days, not the total. A value that does not parse leaves the previous
    // number, which is 30 at the start.
    if (ok)
        m_retentionDays = parsedDays;
    const QString note = DeletionLogRecords::pick(data, {"note", "retention_tip", "tip"});
    if (!note.isEmpty())
        m_retentionNote = note;
    const json::value *counts = data.if_contains("type_counts");
    if (!counts)
        counts = data.if_contains("typeCounts");
    const QMap<QString, int> parsed = DeletionLogRecords::parseCountMap(counts);
    if (!parsed.isEmpty())
        m_typeCounts = parsed;
    m_countsKnown = true;
    // A reply that arrived proves the list can be read, so an earlier error or refusal ends here,
    // also when the load came from softRefresh().
    m_error.clear();
    m_forbidden = false;
}

void DeletionLogsPage::reload()
{
    // Set before refresh(), because the emptied list would otherwise show the "recycle bin is
    // empty" text while the request is under way.
    m_loading = true;
    m_error.clear();
    m_forbidden = false;
    m_model->setRecords({});
    refresh();
    startDetached(runReload(), QStringLiteral("deletion logs"));
}

QCoro::Task<void> DeletionLogsPage::runReload()
{
    QPointer<DeletionLogsPage> self(this);
    // The exception is kept and handled only after the self test, so that no member is touched in
    // the catch block while the page may already be gone.
    std::exception_ptr error;
    bool landed = false;
    try {
        landed = co_await m_loader->reload();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // A superseded load leaves the flags and the error alone. Clearing m_loading here would end
    // the loading display while the newer load is still running.
    if (!error && !landed)
        co_return; // a newer load took over
    m_loading = false;
    m_loadingMore = false;
    if (error) {
        // A refusal switches to the notice and leaves m_error empty; other failures give a message
        // with a retry button. Both make the counts unknown, so the chips drop their numbers.
        m_forbidden = DeletionLogRecords::isForbidden(error);
        m_error = m_forbidden ? QString() : userFacingErrorMessage(error, QStringLiteral("加载失败，请稍后重试"));
        m_countsKnown = false;
    }
    refresh();
}

QCoro::Task<void> DeletionLogsPage::loadMore()
{
    // Scroll and range signals call this many times near the bottom, so the guard lets one request
    // through at a time. It also keeps a next page from being requested during a first-page load.
    if (!m_loader->hasMore() || m_loadingMore || m_loading || m_forbidden || m_loader->isLoading())
        co_return;
    QPointer<DeletionLogsPage> self(this);
    // Set before refresh(): showing the extra row shrinks the list and can fire rangeChanged,
    // which leads straight back here. The flag stops that nested call.
    m_loadingMore = true;
    refresh();
    std::exception_ptr error;
    try {
        co_await m_loader->loadMore();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    m_loadingMore = false;
    // The cards already loaded stay. refresh() shows the error text only for an empty list, so
    // with rows present the message is available through error() alone.
    if (error)
        m_error = userFacingErrorMessage(error, QStringLiteral("加载失败，请稍后重试"));
    refresh();
}

// Re-reads page 1 while the old cards stay visible, with no loading text. force means that the
// list is known to have changed: it retries even from the refused state and does not accept a
// silent failure.
QCoro::Task<void> DeletionLogsPage::softRefresh(bool force)
{
    if (m_forbidden && !force)
        co_return;
    QPointer<DeletionLogsPage> self(this);
    std::exception_ptr error;
    try {
        co_await m_loader->reload();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // After a removal the old cards are out of date, so a failed quiet load becomes a visible
        // reload. Without force the old list is kept and nothing is reported.
        if (force)
            reload();
        co_return;
    }
    refresh();
}

void DeletionLogsPage::setEntityType(const QString &type)
{
    // Clicking the chip that is already chosen does nothing; the list is neither emptied nor
    // requested again.
    if (type == m_entityType)
        return;
    m_entityType = type;
    reload();
}

void DeletionLogsPage::setOperatorType(const QString &type)
{
    if (type == m_operatorType)
        return;
    m_operatorType = type;
    reload();
}

void DeletionLogsPage::checkNearEnd()
{
    const QScrollBar *bar = m_list->verticalScrollBar();
    // With a maximum of 1000 this holds from 760 on. With a maximum of 240 or less it holds at the
    // very top, so short content pulls in the next page without any scrolling. The row test keeps
    // an emptied list from asking for more.
    if (m_model->rowCount() > 0 && bar->value() >= bar->maximum() - deletion_logs_page::kNearEndPixels)
        startDetached(loadMore(), QStringLiteral("deletion logs page"));
}

QCoro::Task<void> DeletionLogsPage::openDetail(int row)
{
    const json::object *record = m_model->recordAt(row);
    const QString id = record ? DeletionLogRecords::logIdOf(*record) : QString();
    // A row outside the model and a record without a usable id end the same way, with a toast and
    // no navigation.
    if (id.isEmpty()) {
        AppToast::show(this, deletion_logs_page::lit(this, QStringLiteral("无法识别该删除记录")));
        co_return;
    }
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator) {
        Q_EMIT detailRequested(id);
        co_return;
    }
    QPointer<DeletionLogsPage> self(this);
    const QVariantMap arguments{{QStringLiteral("id"), id}};
    const QVariant result =
        co_await navigator->push(QStringLiteral("/pkg-account/deletion-log-detail/deletion-log-detail"), arguments);
    // The type test matters because QVariant would also turn a non-empty string into true. Only a
    // real boolean true forces the refresh; leaving the detail page without a result gives a quiet
    // one.
    if (self)
        co_await softRefresh(result.typeId() == QMetaType::Bool && result.toBool());
}

QCoro::Task<void> DeletionLogsPage::clearAll()
{
    using deletion_logs_page::lit;
    if (m_forbidden || m_loading)
        co_return;
    // Both must be empty to stop here. reload() does not reset m_total, so after a failed load the
    // action can still go ahead on the last known total.
    if (m_model->rowCount() == 0 && m_total <= 0) {
        AppToast::show(this, lit(this, QStringLiteral("没有可清空的记录")));
        co_return;
    }
    QPointer<DeletionLogsPage> self(this);
    // The scope phrase is built first and then placed into {scope} of the question, so a chosen
    // type appears by its label inside the full sentence.
    const QString scope = m_entityType == QLatin1String("all")
                              ? lit(this, QStringLiteral("全部可恢复记录"))
                              : AppScope::t(this, QStringLiteral("sentence.restorableOfType"), QStringLiteral("{type}的可恢复记录"),
                                            {{QStringLiteral("type"), lit(this, DeletionLogRecords::typeLabel(m_entityType))}});
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("一键清空");
    options.message = AppScope::t(this, QStringLiteral("sentence.purgeConfirm"),
                                  QStringLiteral("将物理删除{scope}的快照和图片，并从列表移除，无法再恢复。\n确定继续？"),
                                  {{QStringLiteral("scope"), scope}});
    options.confirmText = QStringLiteral("清空");
    options.confirmTextColor = QColor(0xF5, 0x3F, 0x3F);
    const bool confirmed = co_await showAppConfirmDialog(this, options);
    // The page may have closed while the dialog was open, so self is tested as well as the answer
    // before m_service is used.
    if (!confirmed || !self)
        co_return;
    std::exception_ptr error;
    json::object reply;
    try {
        // Only the type is sent. The keyword and the operator filter do not narrow the clearing,
        // so it can reach more logs than the cards on screen.
        reply = co_await m_service->clearAll(m_entityType);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        AppToast::show(this, userFacingErrorMessage(error, QStringLiteral("清空失败")));
        co_return;
    }
    AppToast::show(this, lit(this, DeletionLogRecords::messageOf(reply, QStringLiteral("已清空"))));
    reload();
}

// Redraws everything from the fields and requests nothing, so it may be called at any time after
// construction and as often as needed.
void DeletionLogsPage::refresh()
{
    using namespace deletion_logs_page;
    m_states->setCurrentWidget(m_forbidden ? m_forbiddenNotice : m_main);
    // Uses the same two sources as the check in clearAll(), the rows and the total, so the button
    // is enabled when either shows something to clear.
    const bool clearable = !m_loading && (m_model->rowCount() > 0 || m_total >= 1);
    m_clearAll->setVisible(!m_forbidden);
    m_clearAll->setEnabled(clearable);
    m_clearAll->setText(lit(this, QStringLiteral("一键清空")));
    m_clearAll->setStyleSheet(clearable ? QStringLiteral("QPushButton { background: #F53F3F; color: white;"
                                                         " border-radius: 14px; padding: 4px 12px; font-weight: 700; }")
                                        : QStringLiteral("QPushButton { background: #4E5969; color: #C9CDD4;"
                                                         " border-radius: 14px; padding: 4px 12px; }"));
    // One label shows either the backend's note or the client's own counted sentence, so the mark
    // is set anew on each run to match the text that follows.
    markShopText(m_retention, !m_retentionNote.isEmpty());
    m_retention->setText(!m_retentionNote.isEmpty()
                             ? m_retentionNote
                             : lit(this, countSentence(QStringLiteral("sentence.deletionRetention"),
                                                       QStringLiteral("仅保留最近{count}天。彻底清理会物理删除数据快照和图片；"
                                                                      "超期由系统自动清理。"),
                                                       m_retentionDays)));
    for (QPushButton *chip : std::as_const(m_typeChips)) {
        // The prefix has 13 characters, so "deletionType_all" gives "all".
        const QString code = chip->objectName().mid(int(qstrlen("deletionType_")));
        const int count = typeCountOf(code);
        const QString label = lit(this, DeletionLogRecords::typeLabel(code));
        // A negative count means unknown and shows the label alone. A known 0 is still written
        // after the label.
        chip->setText(count < 0 ? label : label + QLatin1Char(' ') + QString::number(count));
        chip->setStyleSheet(code == m_entityType
                                ? QStringLiteral("QPushButton { background: #FFE34D; color: #1F2329; border-radius: 14px;"
                                                 " padding: 4px 12px; font-weight: 700; }")
                                : QStringLiteral("QPushButton { background: rgba(255,255,255,30); color: white;"
                                                 " border-radius: 14px; padding: 4px 12px; }"));
    }
    for (QPushButton *chip : std::as_const(m_operatorChips)) {
        const bool chosen = chip->property("code").toString() == m_operatorType;
        chip->setText(lit(this, chip->property("label").toString()));
        chip->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: #1F2329; color: white; border-radius: 16px;"
                                                    " padding: 6px 12px; }")
                                   : QStringLiteral("QPushButton { background: white; color: #4E5969; border: 1px solid"
                                                    " #E5E6EB; border-radius: 16px; padding: 6px 12px; }"));
    }
    m_keyword->setPlaceholderText(lit(this, QStringLiteral("搜索名称/操作人/ID")));

    auto *area = qobject_cast<QStackedWidget *>(m_list->parentWidget()->parentWidget());
    const bool empty = m_model->rowCount() == 0;
    if (area)
        area->setCurrentIndex(empty ? 0 : 1);
    m_retry->setVisible(false);
    // The order of the branches decides: loading hides an older error, and the empty text appears
    // only when there is neither. With rows present none of them runs and the state box stays
    // hidden.
    if (m_loading && empty) {
        m_stateText->setText(QStringLiteral("加载中..."));
        m_stateSubtext->setText(QString());
    } else if (!m_error.isEmpty() && empty) {
        // Separates the client's own failure sentences from other messages, which go through
        // setShopText() instead of the ordinary setText().
        if (!isClientFailureSentence(m_error, QStringLiteral("加载失败，请稍后重试")))
            m_stateText->setShopText(m_error);
        else
            m_stateText->setText(m_error);
        m_stateSubtext->setText(QString());
        m_retry->setText(lit(this, QStringLiteral("重试")));
        m_retry->setVisible(true);
    } else if (empty) {
        m_stateText->setText(QStringLiteral("回收站是空的"));
        m_stateSubtext->setText(QStringLiteral("删除的数据会出现在这里，可恢复或彻底清理"));
    }
    m_moreRow->setVisible(m_loadingMore);
    m_moreRow->setText(lit(this, QStringLiteral("加载中...")));
    // The cards are painted by the delegate, so changed texts appear on them only after the
    // viewport repaints.
    m_list->viewport()->update();
}

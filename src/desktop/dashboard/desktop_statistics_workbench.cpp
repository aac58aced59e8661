/*
 * Builds the statistics workbench with its inventory, sales and finance tabs and fills it from the
 * store's statistics endpoints. `load()` reads the figures of the three tabs, while
 * `loadSalesOnly()` rereads the sales part after a change of period. Each read comes back as a
 * `Read` that carries its own failure, so one endpoint that fails costs its own block and not the
 * page. Two generation counters decide which load may still write: after a wait, a load checks its
 * QPointer and its generation before it touches a member. Results go into members first, and
 * `scheduleRebuild()` then redraws toolbar and body from those members, so a change of state has
 * to end with that call.
 */
#include "desktop/dashboard/desktop_statistics_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/localization/composed_sentence.h"
#include "core/network/api_client.h"
#include "core/network/api_reply.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/dashboard/dashboard_home_rules.h"
#include "desktop/dashboard/desktop_charts.h"
#include "desktop/dashboard/statistics_rules.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_date_picker.h"
#include "desktop/widgets/desktop_load_failure.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace statistics_rules;

namespace {
namespace desktop_statistics_workbench {

const QColor greyText(0x6B, 0x72, 0x80);
const QColor lightGrey(0x9C, 0xA3, 0xAF);
const QColor darkText(0x11, 0x18, 0x27);

// Returned without a parent; the layout that takes the label in gives it one, so a caller must add
// it to a layout or delete it. This holds for the other small builders here as well.
Text *label(const QString &text, const QColor &color, qreal size, int weight)
{
    auto *shown = new Text(text);
    styleDesktopLabel(shown, color, size, weight);
    return shown;
}

// A toggle look made of style alone: the button is not checkable and keeps no state of its own.
// Which chip is selected is decided by the caller when it builds the row, so a change of selection
// shows after the next rebuild.
QPushButton *chip(const QString &text, bool selected, const QString &selectedColor, qreal size)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 14px; padding: 5px 14px;"
                                         " font-size: %1px; color: #111827; background: %2; font-weight: %3; }")
                              .arg(size)
                              .arg(selected ? selectedColor : QStringLiteral("#F3F4F6"))
                              .arg(selected ? 800 : 600));
    return button;
}

// Lays the cards out row by row. With 5 cards and 2 columns, card 4 lands at row 4 / 2 = 2, column
// 4 % 2 = 0.
QWidget *grid(const QList<QWidget *> &cards, int columns, int spacing = 12)
{
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The column count divides the index below, so 0 must not get through.
    columns = std::max(1, columns);
    for (int i = 0; i < cards.size(); ++i)
        layout->addWidget(cards.at(i), i / columns, i % columns, Qt::AlignTop);
    // Equal stretch for each column, filled or not: three cards on four columns keep a quarter of
    // the width each instead of growing to a third.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    return box;
}

QWidget *columnOf(const QList<QWidget *> &rows, int spacing)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *row : rows)
        layout->addWidget(row);
    return box;
}

// What a block shows whose read failed: the mark of a figure no load brought, never 0 or "no data".
QWidget *unknownFigure()
{
    auto *mark = desktop_statistics_workbench::label(DesktopLoadFailure::unknownFigure(), lightGrey, 18, QFont::Bold);
    mark->setObjectName(QStringLiteral("statsUnknown"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setMinimumHeight(80);
    return mark;
}

// "2026年3月" in Chinese; "2026-03" in the other languages.
QString monthText(const QObject *context, int year, int month)
{
    // "2026年3月" in Chinese, "2026-03" in the other languages.
    const AppScope *scope = AppScope::maybeOf(context);
    // Without a scope there is no language to ask, and the month is written the Chinese way, which
    // matches the fallback pattern passed below.
    const bool chinese = !scope || scope->i18n().language().startsWith(QLatin1String("zh"));
    return AppScope::t(context, QStringLiteral("sentence.yearMonth"), QStringLiteral("{year}年{month}月"),
                       {{QStringLiteral("year"), QString::number(year)},
                        {QStringLiteral("month"), chinese ? QString::number(month)
                                                          : QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'))}});
}

// One product-type row: dot, label, count and unit, and the amount right-aligned in 100 px. The name and unit
// are translated here, where the row is built in `page`: a row laid out before it joins the page would keep the
// widths of the Chinese texts.
QWidget *typeRow(const QWidget *page, const QString &amount, const QColor &dot, const QString &count, const QString &name,
                 const QString &unit)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("statsTypeRow"));
    // The selector names the row's own id, so the background and the rounded corners do not spread
    // to the labels inside it.
    row->setStyleSheet(QStringLiteral("#statsTypeRow { background: #F8FAFC; border-radius: 12px; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *mark = new QWidget;
    mark->setFixedSize(10, 10);
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(dot.name()));
    layout->addWidget(mark);
    layout->addWidget(desktop_statistics_workbench::label(AppScope::literal(page, name), darkText, 13.5, QFont::DemiBold));
    layout->addStretch(1);
    layout->addWidget(desktop_statistics_workbench::label(count, darkText, 13.5, QFont::Bold));
    layout->addWidget(desktop_statistics_workbench::label(AppScope::literal(page, unit), greyText, 12.5, QFont::Normal));
    layout->addSpacing(16);
    auto *money = desktop_statistics_workbench::label(amount, darkText, 13.5, QFont::Bold);
    money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The same fixed width in each row puts the amounts under each other, whatever their length.
    money->setFixedWidth(100);
    layout->addWidget(money);
    return row;
}

// The finance composition ring: a grey track and the segments against the total; a share beyond the eight
// largest categories remains grey.
class FinanceRing : public QWidget
{
public:
    // A total of 0 or less becomes 1, because the segments are measured against it; an empty month
    // then leaves the plain grey track. The centre value is handed over as finished text, so the
    // replaced total never shows as a figure.
    FinanceRing(QList<DesktopChartSlice> segments, double total, QString centerLabel, QString centerValue)
        : m_segments(std::move(segments))
        , m_total(total > 0 ? total : 1)
        , m_centerLabel(std::move(centerLabel))
        , m_centerValue(std::move(centerValue))
    {
        setObjectName(QStringLiteral("financeRing"));
        setFixedSize(180, 180);
    }
    int segmentCount() const { return int(m_segments.size()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The pen is centred on the circle it draws, so the radius is reduced by half the stroke
        // to keep the outer edge inside the widget. At 180 px: r = 90, stroke = 25.2, radius =
        // 77.4, and 77.4 + 12.6 gives 90 again.
        const qreal r = std::min(width(), height()) / 2.0;
        const qreal stroke = 0.28 * r;
        const qreal radius = r - stroke / 2;
        const QRectF ring(width() / 2.0 - radius, height() / 2.0 - radius, 2 * radius, 2 * radius);
        painter.setBrush(Qt::NoBrush);
        // The track is drawn as a full circle first and the segments go over it, so whatever the
        // segments leave open stays grey.
        painter.setPen(QPen(QColor(0xF3, 0xF4, 0xF6), stroke, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(ring);
        for (const auto &sweep : desktop_chart_rules::ringSweeps(m_segments, m_total)) {
            painter.setPen(QPen(sweep.color, stroke, Qt::SolidLine, Qt::FlatCap));
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock, whereas the sweeps run clockwise from twelve. A sweep that starts at 90 and
            // spans 45 degrees becomes start (90 - 90) * 16 = 0 and span -720: from three o'clock,
            // clockwise.
            painter.drawArc(ring, qRound((90.0 - sweep.startDegrees) * 16), -qRound(sweep.spanDegrees * 16));
        }
        QFont labelFont = font();
        labelFont.setPixelSize(12);
        labelFont.setWeight(QFont::DemiBold);
        QFont valueFont = font();
        valueFont.setPixelSize(18);
        valueFont.setWeight(QFont::Black);
        const int labelHeight = QFontMetrics(labelFont).height();
        const int valueHeight = QFontMetrics(valueFont).height();
        // Centres the two lines and the 4 px gap between them as one block. With line heights of
        // 16 and 24 in a 180 px ring, the label starts at (180 - 16 - 4 - 24) / 2 = 68 and the
        // value at 88.
        const int top = (height() - labelHeight - 4 - valueHeight) / 2;
        painter.setFont(labelFont);
        painter.setPen(QColor(0x6B, 0x72, 0x80));
        // The label is looked up on each paint, so a repaint picks up the language of the moment.
        // The value is a formatted amount and is drawn as it is.
        painter.drawText(QRect(0, top, width(), labelHeight), Qt::AlignCenter, AppScope::literal(this, m_centerLabel));
        painter.setFont(valueFont);
        painter.setPen(QColor(0x11, 0x18, 0x27));
        painter.drawText(QRect(0, top + labelHeight + 4, width(), valueHeight), Qt::AlignCenter, m_centerValue);
    }

private:
    QList<DesktopChartSlice> m_segments;
    double m_total;
    QString m_centerLabel;
    QString m_centerValue;
};

} // namespace desktop_statistics_workbench
} // namespace

using desktop_statistics_workbench::label;

// Sets up the frame once: toolbar row, body and scaffold live as long as the workbench, and
// rebuilds replace just what is inside them. It draws a first time directly, so the page is not
// blank, and then starts the first load detached from the constructor.
DesktopStatisticsWorkbench::DesktopStatisticsWorkbench(int refreshToken, bool isActive, DesktopStatisticsHooks hooks,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_refreshToken(refreshToken)
    , m_isActive(isActive)
    , m_salesTypes(emptySalesTypes())
{
    setObjectName(QStringLiteral("desktopStatisticsWorkbench"));
    const QDate now = today();
    m_financeYear = now.year();
    m_financeMonth = now.month();

    m_toolbarRow = new QWidget;
    auto *toolbar = new DesktopToolbarCard(m_toolbarRow);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new DesktopModuleScaffold(QStringLiteral("销售统计"), QStringLiteral("大屏数据工作台"), toolbar, m_body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // Pull-to-refresh has no desktop gesture: F5 reloads like the refresh button.
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is in this widget or one of its children, so it does not reload the
    // statistics from another part of the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { startDetached(load(), QStringLiteral("statistics reload")); });
    new AppScopeBinding(this, [this] { scheduleRebuild(); });

    // The finance tab gets no chip without the cost permission, so a start on it would leave the
    // user on a tab the toolbar does not offer.
    if (!canViewCost() && m_tab == QLatin1String("finance"))
        m_tab = QStringLiteral("inventory");
    rebuild();
    startDetached(load(), QStringLiteral("statistics first load"));
}

DesktopStatisticsWorkbench::~DesktopStatisticsWorkbench() = default;

// Read from the stored user information on each call and not cached here, so a changed permission
// takes effect at the next rebuild.
bool DesktopStatisticsWorkbench::canViewCost()
{
    return resolveStaffPermission(AppStorage::userInfo(), "can_view_cost");
}

// The one source of the current date in this class. Periods, picker limits and the trend go
// through it, so a hook can fix the date for all of them at once.
QDate DesktopStatisticsWorkbench::today() const
{
    return m_hooks.today ? m_hooks.today() : QDate::currentDate();
}

// Reloads when a token differs from the last one and the module is active. A token that changes
// while the module is inactive is recorded without a load.
void DesktopStatisticsWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    // The first arguments arrive right after the window built the workbench, which already loads.
    const bool newToken = m_argsReceived && args.refreshToken != m_refreshToken;
    // Set after the comparison above: the first call must see false, otherwise a first token that
    // differs from the constructor's would start a second load beside the first.
    m_argsReceived = true;
    m_refreshToken = args.refreshToken;
    m_isActive = args.isActive;
    if (newToken && args.isActive)
        startDetached(load(), QStringLiteral("statistics reload"));
}

// Switching tabs reads nothing: the figures of the three tabs are kept in members side by side,
// and the rebuild draws the chosen one.
void DesktopStatisticsWorkbench::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    scheduleRebuild();
}

// Expense and income both come out of the finance reply already held, so this too is a redraw
// without a request.
void DesktopStatisticsWorkbench::setFinanceView(const QString &view)
{
    if (view == m_financeView)
        return;
    m_financeView = view;
    scheduleRebuild();
}

// Sends the period's key together with the first and last day it stands for today. The custom
// range is passed along in any case; `periodRange` gets the key and decides from it.
json::object DesktopStatisticsWorkbench::periodQuery(const QString &userId, const QString &storeId) const
{
    const DateRange range = periodRange(m_period, today(), m_customRange);
    json::object query;
    query["user_id"] = toJsonString(userId);
    query["store_id"] = toJsonString(storeId);
    query["period"] = toJsonString(m_period);
    query["start_date"] = toJsonString(dayText(range.first));
    query["end_date"] = toJsonString(dayText(range.second));
    return query;
}

// Turns a request into a value that holds either a reply or a failure, so callers can start
// several reads and look at each result by itself. The endpoint and the query are taken by value
// because the coroutine outlives the call's arguments.
QCoro::Task<DesktopStatisticsWorkbench::Read> DesktopStatisticsWorkbench::safeGet(QObject *owner, QString endpoint, json::object query)
{
    Read read;
    // Asked for a page that is already gone: nothing goes out.
    if (!owner) {
        read.failure = std::make_exception_ptr(std::runtime_error("the statistics page has closed"));
        co_return read;
    }
    try {
        ApiGetOptions options;
        options.query = std::move(query);
        options.cacheTtl = std::chrono::seconds(15);
        options.owner = owner;
        const json::object reply = co_await ApiClient::instance().get(endpoint, std::move(options));
        read.reply = ResponseParser::asMap(json::value(reply));
        read.copyReason = ApiReply::earlierCopyReason(read.reply);
    } catch (...) {
        // The exception is kept and not rethrown. A caller that ignores `failure` sees an empty
        // reply, which looks just like a read without data, so the two must be told apart by this
        // field.
        read.failure = std::current_exception();
    }
    co_return read;
}

// Collects the period's sold items page by page, for stores whose sales reply has no breakdown by
// type. At most 50 pages of 100 rows are asked for, 5000 items in all. Pages are read one after
// another, since each reply says whether there is a next one.
QCoro::Task<DesktopStatisticsWorkbench::Read>
DesktopStatisticsWorkbench::fetchAllSoldInventory(QString storeId, QString userId, std::function<bool()> stillWanted)
{
    // Tested first in the loop condition: the period and the custom range are members and are read
    // again for each page, after a wait during which the page may have been closed.
    QPointer<DesktopStatisticsWorkbench> self(this);
    json::array products;
    Read result;
    // A load that a newer one has superseded asks for no further page.
    for (int page = 1; page <= 50 && self && stillWanted(); ++page) {
        const DateRange range = periodRange(m_period, today(), m_customRange);
        json::object query;
        query["user_id"] = toJsonString(userId);
        query["store_id"] = toJsonString(storeId);
        query["status"] = "sold";
        query["page"] = page;
        query["limit"] = 100;
        query["include_summary"] = 0;
        query["fields"] = "list";
        query["start_date"] = toJsonString(dayText(range.first));
        query["end_date"] = toJsonString(dayText(range.second));
        const Read read = co_await safeGet(self.data(), QStringLiteral("/api/get-inventory.php"), std::move(query));
        // A page that did not come leaves the period's items incomplete: their sums are no figure to show.
        if (read.failure) {
            result.failure = read.failure;
            break;
        }
        // The first reason found is kept: one page from an earlier copy is enough to mark the
        // whole list.
        if (read.copyReason && !result.copyReason)
            result.copyReason = read.copyReason;
        if (read.reply.empty())
            break;
        const json::array rows = ResponseParser::extractList(read.reply, {"products", "list", "items", "records", "data"});
        for (const json::value &row : rows)
            products.push_back(row);
        // Anything but an explicit true ends the loop, so a reply that does not say whether more
        // follows counts as the last page. The check for no rows stops a server that keeps
        // promising more.
        if (rows.empty() || ResponseParser::extractHasMore(read.reply) != true)
            break;
    }
    // The rows gathered so far are handed back in each case, also after a failed page or when
    // `stillWanted` ended the loop. The latter leaves no failure behind, so callers have to check
    // their generation again before they use the list.
    result.reply["products"] = std::move(products);
    result.reply["has_more"] = false;
    co_return result;
}

namespace {
namespace desktop_statistics_workbench {

// The first failure of `failures`, as the sentence of `action`; none when every read went through.
std::optional<QString> failureSentence(std::initializer_list<std::exception_ptr> failures, const QString &action)
{
    // The order of the list is the order of importance: with a failed sales read and a failed
    // staff read, the sentence speaks of the one named first.
    for (const std::exception_ptr &failure : failures)
        if (failure)
            return userFacingActionErrorMessage(failure, action);
    return std::nullopt;
}

// Takes pointers because an initializer list of optionals would copy each string; the optionals
// need to live just for the call.
std::optional<QString> firstCopy(std::initializer_list<const std::optional<QString> *> copies)
{
    for (const std::optional<QString> *copy : copies)
        if (*copy)
            return *copy;
    return std::nullopt;
}

} // namespace desktop_statistics_workbench
} // namespace

// Cuts one block out of the bundle reply and gives it the shape of a read of its own, so later
// code need not know where it came from. None means the bundle lacks the block and the caller must
// ask its separate endpoint. The bundle's copy reason goes along, as the block is as old as the
// bundle.
std::optional<DesktopStatisticsWorkbench::Read> DesktopStatisticsWorkbench::blockOf(const Read &bundle, std::string_view key)
{
    std::optional<json::object> block = bundleBlockOrNull(bundle.reply, key);
    if (!block)
        return std::nullopt;
    return Read{std::move(*block), nullptr, bundle.copyReason};
}

// What the sales tab shows of its reads: the figures of those that came, "--" for those that did not.
struct DesktopStatisticsWorkbench::SalesOutcome {
    json::object sales, daily, types;
    json::array staff, category, sold;
    // Kept per part and beside the figures, because an empty list or object alone cannot tell
    // "nothing sold" from "not read".
    SalesParts failed;
    TabState state;
};

// Loads the figures of the three tabs. The bundle and the finance read go first, then separate
// reads fill in what the bundle lacks, then two fallbacks run one after the other: the sold items
// and the all-time inventory. Nothing is written to the figures until the end, so the old ones
// stay on show during a refresh and no mix of two loads appears.
QCoro::Task<void> DesktopStatisticsWorkbench::load()
{
    // Taking both numbers makes this load the owner of the sales figures too: a sales-only load
    // still running stops at its next check. The reverse is milder, since a sales-only load
    // started later takes over the sales figures and leaves this one the inventory and finance.
    const quint64 full = m_fullGeneration.next();
    const quint64 salesGeneration = m_salesGeneration.next();
    QPointer<DesktopStatisticsWorkbench> self(this);
    AuthResolveOptions resolveOptions;
    resolveOptions.requireStoreId = true;
    const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(resolveOptions);
    // Order matters: `self` has to be tested before `m_fullGeneration`, which is a member of the
    // page that may be gone. The same pair of tests stands before members are used after the later
    // waits.
    if (!self || !m_fullGeneration.isCurrent(full))
        co_return;
    if (auth.userId.isEmpty() || auth.storeId.isEmpty()) {
        m_loading = false;
        m_error = QStringLiteral("请先登录");
        // The body shows a spinner as long as a tab is pending. This load ends here without
        // results, so the marks have to be taken off or the spinner would turn on.
        m_salesState.pending = m_financeState.pending = false;
        scheduleRebuild();
        Q_EMIT loadFinished();
        co_return;
    }
    // True just when there is nothing to show at all. With old figures on screen the reload runs
    // quietly and the refresh button stays enabled.
    m_loading = m_inventory.empty() && m_sales.empty() && m_finance.empty();
    m_error.reset();
    scheduleRebuild();

    using desktop_statistics_workbench::failureSentence;
    std::exception_ptr failure;
    json::object inventory, finance;
    TabState inventoryState, financeState;
    SalesOutcome sales;
    try {
        // Built before the first request goes out, so the separate reads ask for the same period
        // as the bundle even if the user picks another one while the bundle is on its way.
        const json::object common = [&] {
            json::object query = periodQuery(auth.userId, auth.storeId);
            query["include_sales_by_type"] = 1;
            return query;
        }();
        json::object bundleQuery = periodQuery(auth.userId, auth.storeId);
        bundleQuery["include"] = "inventory,sales,staff_ranking,category_ranking";
        bundleQuery["include_sales_by_type"] = 1;
        json::object financeQuery;
        financeQuery["user_id"] = toJsonString(auth.userId);
        financeQuery["store_id"] = toJsonString(auth.storeId);
        financeQuery["year"] = m_financeYear;
        financeQuery["month"] = m_financeMonth;
        financeQuery["period"] = "month";

        // QCoro tasks start running when they are created, so both requests are under way before
        // the first is awaited. Finance has no block in the bundle and need not wait for it.
        auto bundleRead = safeGet(self.data(), QStringLiteral("/api/get-stats-bundle.php"), bundleQuery);
        auto financeRead = safeGet(self.data(), QStringLiteral("/api/get-finance-stats.php"), financeQuery);
        const Read bundle = co_await std::move(bundleRead);
        std::optional<Read> inventoryBlock, salesBlock, staffBlock, categoryBlock;
        // With a bundle that cannot be used the four optionals stay empty and each block is read
        // from its own endpoint. A usable bundle that lacks one block costs one extra request for
        // that block alone.
        if (statsBundleUsable(bundle.reply)) {
            inventoryBlock = blockOf(bundle, "inventory");
            salesBlock = blockOf(bundle, "sales");
            staffBlock = blockOf(bundle, "staff_ranking");
            categoryBlock = blockOf(bundle, "category_ranking");
        }
        json::object inventoryQuery;
        inventoryQuery["user_id"] = toJsonString(auth.userId);
        inventoryQuery["store_id"] = toJsonString(auth.storeId);
        inventoryQuery["type"] = "inventory";
        // Optional because a task exists just for a missing block. The tasks are created together
        // before any is awaited, so the missing blocks are read side by side.
        std::optional<QCoro::Task<Read>> inventoryRead, salesRead, staffRead, categoryRead;
        // `self.data()` is read anew after the wait. It is null once the page is closed, and
        // `safeGet` then returns a failure without sending anything.
        if (!inventoryBlock)
            inventoryRead.emplace(safeGet(self.data(), QStringLiteral("/api/get-statistics.php"), inventoryQuery));
        if (!salesBlock)
            salesRead.emplace(safeGet(self.data(), QStringLiteral("/api/get-dashboard-stats.php"), common));
        if (!staffBlock)
            staffRead.emplace(safeGet(self.data(), QStringLiteral("/api/get-staff-ranking.php"), common));
        if (!categoryBlock)
            categoryRead.emplace(safeGet(self.data(), QStringLiteral("/api/get-category-ranking.php"), common));
        // Where a block came from the bundle it is the reply. The default `Read` stands in for the
        // others and is overwritten by the awaits below.
        Read inventoryReply = inventoryBlock.value_or(Read());
        Read salesReply = salesBlock.value_or(Read());
        Read staffReply = staffBlock.value_or(Read());
        Read categoryReply = categoryBlock.value_or(Read());
        if (inventoryRead)
            inventoryReply = co_await std::move(*inventoryRead);
        if (salesRead)
            salesReply = co_await std::move(*salesRead);
        // The order of these awaits has no effect on speed, as the requests are already running.
        // The generation is checked once after the last of them, since the lines between use
        // locals.
        const Read financeReply = co_await std::move(financeRead);
        if (staffRead)
            staffReply = co_await std::move(*staffRead);
        if (categoryRead)
            categoryReply = co_await std::move(*categoryRead);
        if (!self || !m_fullGeneration.isCurrent(full))
            co_return;

        // Also decides whether up to 50 further requests are needed: a sales reply with its own
        // breakdown by type makes the sold items unnecessary.
        const bool byType = dashboardHasSalesByType(salesReply.reply);
        Read soldRead;
        soldRead.reply["products"] = json::array();
        if (!byType) {
            // The task is built on its own line: the lambda must not be a temporary of the awaited expression.
            auto sold = fetchAllSoldInventory(auth.storeId, auth.userId, [self, this, full, salesGeneration] {
                // `self` comes first here too, because the callback is asked after waits and the
                // generations are members. The sales generation is part of the test: once a new
                // period is picked, the remaining pages would be for figures that this load may no
                // longer set.
                return self && m_fullGeneration.isCurrent(full) && m_salesGeneration.isCurrent(salesGeneration);
            });
            soldRead = co_await std::move(sold);
            if (!self || !m_fullGeneration.isCurrent(full))
                co_return;
        }
        inventory = normalizeInventory(inventoryReply.reply);
        std::exception_ptr inventoryFailure = inventoryReply.failure;
        std::optional<QString> inventoryCopy = inventoryReply.copyReason;
        // The second source for the inventory is the dashboard read over all time. It is awaited
        // alone because it is needed just when the first gave nothing.
        if (inventory.empty()) {
            json::object allQuery;
            allQuery["user_id"] = toJsonString(auth.userId);
            allQuery["store_id"] = toJsonString(auth.storeId);
            allQuery["period"] = "all";
            const Read allTime = co_await safeGet(self.data(), QStringLiteral("/api/get-dashboard-stats.php"), std::move(allQuery));
            if (!self || !m_fullGeneration.isCurrent(full))
                co_return;
            inventory = normalizeInventory(allTime.reply);
            // The first failure is kept. If the first read failed and the second came back empty,
            // the user sees why the first one failed; if the first was merely empty, the failure
            // of the second counts.
            if (!inventoryFailure)
                inventoryFailure = allTime.failure;
            // Replaced and not merged: if there are figures now, they come from this reply, and
            // its age is the one to report.
            inventoryCopy = allTime.copyReason;
        }
        // Figures that came stand; without any, a failed read leaves the tab to say so.
        if (inventory.empty())
            inventoryState.failure = failureSentence({inventoryFailure}, QStringLiteral("加载统计"));
        else
            inventoryState.copyReason = inventoryCopy;
        // A failed finance read leaves an empty reply here, and the failure is recorded beside it.
        // The finance tab goes by that mark and shows "--", not the empty amounts.
        finance = normalizeFinance(financeReply.reply);
        financeState.failure = failureSentence({financeReply.failure}, QStringLiteral("加载统计"));
        financeState.copyReason = financeReply.copyReason;
        sales = salesOutcome(salesReply, staffReply, categoryReply, soldRead, byType);
    } catch (...) {
        // Stored for later because the generation has to be checked first: a load that was
        // superseded must not report its failure either.
        failure = std::current_exception();
    }
    if (!self || !m_fullGeneration.isCurrent(full))
        co_return;
    m_loading = false;
    m_financeState.pending = false;
    if (failure) {
        // Nothing of this load stands: each tab it owned shows the failure, none the figures of before.
        const QString sentence = userFacingActionErrorMessage(failure, QStringLiteral("加载统计"));
        m_inventory = json::object();
        m_inventoryState = TabState{.failure = sentence};
        m_finance = json::object();
        m_financeState = TabState{.failure = sentence};
        // With a sales-only load under way the sales figures are no longer this load's to clear,
        // so its failure stays with the other two tabs.
        if (m_salesGeneration.isCurrent(salesGeneration))
            failSales(sentence);
    } else {
        m_inventory = std::move(inventory);
        m_inventoryState = std::move(inventoryState);
        m_finance = std::move(finance);
        m_financeState = std::move(financeState);
        // A sales-only load started meanwhile owns the sales figures.
        if (m_salesGeneration.isCurrent(salesGeneration))
            applySales(std::move(sales));
        // "No data" is claimed just when nothing failed and the figures and both rankings are
        // empty. It reads the members and not the locals, so sales figures set by another load
        // count as well.
        const bool anyFailure = m_inventoryState.failure || m_financeState.failure || m_salesState.failure;
        if (!anyFailure && m_inventory.empty() && m_sales.empty() && m_finance.empty() && m_staffRanking.empty()
            && m_categoryRanking.empty())
            m_error = QStringLiteral("暂无统计数据");
    }
    scheduleRebuild();
    Q_EMIT loadFinished();
}

// Gathers the sales reads into one value without touching a member, so both loads can use it and
// throw the result away if they were superseded.
DesktopStatisticsWorkbench::SalesOutcome DesktopStatisticsWorkbench::salesOutcome(const Read &salesReply,
                                                                                const Read &staffReply,
                                                                                const Read &categoryReply,
                                                                                const Read &soldRead, bool byType)
{
    using desktop_statistics_workbench::failureSentence;
    using desktop_statistics_workbench::firstCopy;
    SalesOutcome outcome;
    outcome.sales = normalizeSales(salesReply.reply);
    // The raw reply is kept beside the normalized figures, because the trend chart takes its daily
    // series from it.
    outcome.daily = salesReply.reply;
    outcome.staff = extractRanking(staffReply.reply);
    outcome.category = extractRanking(categoryReply.reply);
    outcome.types = salesTypesFromDashboardOrSold(salesReply.reply, soldRead.reply);
    if (!byType)
        outcome.sold = extractSoldItems(soldRead.reply);
    // Without `byType` the sold items are the source for types; with it they were never asked for,
    // and the default `Read` must not count as anything.
    const bool soldFailed = !byType && soldRead.failure;
    // The parts fail one by one. If the sales read fails but the sold items arrive, the cards show
    // "--" while the types and the trend are still drawn from the items. If the staff read alone
    // fails, the staff panel alone loses its figures.
    outcome.failed.figures = bool(salesReply.failure);
    outcome.failed.staff = bool(staffReply.failure);
    outcome.failed.category = bool(categoryReply.failure);
    // The breakdown by type and the trend come from the sales reply, else from the sold items.
    outcome.failed.types = soldFailed;
    // The trend has two sources and is lost when both are missing: sold items that did not come
    // matter less if the sales reply brought a daily series.
    outcome.failed.trend = soldFailed && extractDailySeries(outcome.daily).isEmpty();
    outcome.state.failure = failureSentence({salesReply.failure, staffReply.failure, categoryReply.failure,
                                             soldFailed ? soldRead.failure : nullptr},
                                            QStringLiteral("加载销售统计"));
    outcome.state.copyReason = firstCopy({&salesReply.copyReason, &staffReply.copyReason, &categoryReply.copyReason,
                                          &soldRead.copyReason});
    return outcome;
}

// Leaves no part marked as failed, which separates it from `failSales()`: the figures are gone
// because others are on their way, not because a read went wrong.
void DesktopStatisticsWorkbench::clearSales()
{
    SalesOutcome none;
    none.types = emptySalesTypes();
    applySales(std::move(none));
}

void DesktopStatisticsWorkbench::failSales(const QString &sentence)
{
    SalesOutcome failed;
    failed.types = emptySalesTypes();
    // The five parts are marked together, so each card and panel of the sales tab shows the
    // unknown mark and not a zero or an empty list.
    failed.failed = SalesParts{.figures = true, .types = true, .trend = true, .staff = true, .category = true};
    failed.state.failure = sentence;
    applySales(std::move(failed));
}

// The one place where a sales result reaches the members. Figures, failure marks and notice are
// replaced in one go, so marks from one load never sit beside figures from another. The state that
// comes in also replaces a pending one, which ends the spinner.
void DesktopStatisticsWorkbench::applySales(SalesOutcome outcome)
{
    m_sales = std::move(outcome.sales);
    m_salesDaily = std::move(outcome.daily);
    m_staffRanking = std::move(outcome.staff);
    m_categoryRanking = std::move(outcome.category);
    m_salesTypes = std::move(outcome.types);
    m_soldItems = std::move(outcome.sold);
    m_salesFailed = outcome.failed;
    m_salesState = std::move(outcome.state);
}

// The sales part of `load()` on its own, for a change of period. It leaves the full generation
// alone, so a full load in progress still delivers inventory and finance, while its sales figures
// are dropped because the sales generation has moved on.
QCoro::Task<void> DesktopStatisticsWorkbench::loadSalesOnly()
{
    const quint64 generation = m_salesGeneration.next();
    QPointer<DesktopStatisticsWorkbench> self(this);
    AuthResolveOptions resolveOptions;
    resolveOptions.requireStoreId = true;
    const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(resolveOptions);
    if (!self || !m_salesGeneration.isCurrent(generation))
        co_return;
    if (auth.userId.isEmpty() || auth.storeId.isEmpty()) {
        m_loading = false;
        m_error = QStringLiteral("请先登录");
        // As in `load()`, a mark left set here would keep the sales tab on its spinner, since no
        // result follows.
        m_salesState.pending = false;
        scheduleRebuild();
        Q_EMIT loadFinished();
        co_return;
    }
    // After `setPeriod()` the sales figures are empty, so this is true and the refresh button is
    // disabled until the load ends.
    m_loading = m_sales.empty();
    m_error.reset();
    scheduleRebuild();

    std::exception_ptr failure;
    SalesOutcome sales;
    try {
        json::object common = periodQuery(auth.userId, auth.storeId);
        common["include_sales_by_type"] = 1;
        json::object bundleQuery = periodQuery(auth.userId, auth.storeId);
        bundleQuery["include"] = "sales,staff_ranking,category_ranking";
        bundleQuery["include_sales_by_type"] = 1;
        // Awaited straight away, unlike in `load()`: there is no other read to send at the same
        // time, and which separate reads are needed is known just after this reply.
        const Read bundle = co_await safeGet(self.data(), QStringLiteral("/api/get-stats-bundle.php"), bundleQuery);
        std::optional<Read> salesBlock, staffBlock, categoryBlock;
        if (statsBundleUsable(bundle.reply)) {
            salesBlock = blockOf(bundle, "sales");
            staffBlock = blockOf(bundle, "staff_ranking");
            categoryBlock = blockOf(bundle, "category_ranking");
        }
        std::optional<QCoro::Task<Read>> salesRead, staffRead, categoryRead;
        if (!salesBlock)
            salesRead.emplace(safeGet(self.data(), QStringLiteral("/api/get-dashboard-stats.php"), common));
        if (!staffBlock)
            staffRead.emplace(safeGet(self.data(), QStringLiteral("/api/get-staff-ranking.php"), common));
        if (!categoryBlock)
            categoryRead.emplace(safeGet(self.data(), QStringLiteral("/api/get-category-ranking.php"), common));
        Read salesReply = salesBlock.value_or(Read());
        Read staffReply = staffBlock.value_or(Read());
        Read categoryReply = categoryBlock.value_or(Read());
        if (salesRead)
            salesReply = co_await std::move(*salesRead);
        if (staffRead)
            staffReply = co_await std::move(*staffRead);
        if (categoryRead)
            categoryReply = co_await std::move(*categoryRead);
        if (!self || !m_salesGeneration.isCurrent(generation))
            co_return;
        const bool byType = dashboardHasSalesByType(salesReply.reply);
        Read soldRead;
        soldRead.reply["products"] = json::array();
        if (!byType) {
            auto sold = fetchAllSoldInventory(auth.storeId, auth.userId, [self, this, generation] {
                // One generation is enough here. A full load takes a new sales number as well, so
                // it ends this loop in the same way as another change of period.
                return self && m_salesGeneration.isCurrent(generation);
            });
            soldRead = co_await std::move(sold);
            if (!self || !m_salesGeneration.isCurrent(generation))
                co_return;
        }
        sales = salesOutcome(salesReply, staffReply, categoryReply, soldRead, byType);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_salesGeneration.isCurrent(generation))
        co_return;
    m_loading = false;
    if (failure) {
        failSales(userFacingActionErrorMessage(failure, QStringLiteral("加载销售统计")));
    } else {
        applySales(std::move(sales));
        // The message is set for an empty but successful read. The body shows it as a full page
        // when inventory and finance are empty too; otherwise the sales tab draws its own empty
        // lists.
        if (!m_salesState.failure && m_sales.empty() && m_staffRanking.empty() && m_categoryRanking.empty())
            m_error = QStringLiteral("暂无销售数据");
    }
    scheduleRebuild();
    Q_EMIT loadFinished();
}

// Changes the period of the sales tab and reads its figures anew. Picking the current period again
// is not filtered out: it reloads, and for the custom period it opens the picker so that the range
// can be changed.
QCoro::Task<void> DesktopStatisticsWorkbench::setPeriod(QString key)
{
    QPointer<DesktopStatisticsWorkbench> self(this);
    if (key == QLatin1String("custom")) {
        const QDate now = today();
        // With today at 2026-03-10 the picker runs from 2021-01-01 to 2027-01-01. It opens on the
        // last custom range, or on 2026-03-01 to 2026-03-10 if none was picked yet.
        const QDate min(now.year() - 5, 1, 1);
        const QDate max(now.year() + 1, 1, 1);
        const QDate start = m_customRange ? m_customRange->first : QDate(now.year(), now.month(), 1);
        const QDate end = m_customRange ? m_customRange->second : now;
        const QString title = AppScope::literal(this, QStringLiteral("选择统计区间"));
        std::optional<std::pair<QDate, QDate>> picked;
        if (m_hooks.pickRange) {
            auto pick = m_hooks.pickRange(this, title, start, end, min, max);
            picked = co_await std::move(pick);
        } else {
            auto pick = showDesktopDateRangePicker(this, title, start, end, min, max);
            picked = co_await std::move(pick);
        }
        // A cancelled picker changes nothing, neither the period nor the figures. The members are
        // therefore set below this check and not before the dialog opens.
        if (!self || !picked)
            co_return;
        m_period = key;
        // Kept when another period is chosen later, so the picker opens on this range the next
        // time.
        m_customRange = picked;
    } else {
        m_period = key;
    }
    // The figures of the period before never show under the new one's name.
    clearSales();
    // Has to follow `clearSales()`, which replaces the whole sales state and would wipe the mark.
    // With it set, the sales tab shows the spinner instead of empty cards, even while other tabs
    // have figures.
    m_salesState.pending = true;
    scheduleRebuild();
    // The coroutine takes its new generation before its first wait, in the same run as the change
    // of period. An older load therefore cannot slip its figures in between.
    co_await loadSalesOnly();
}

// Picks a day and keeps its year and month. It then runs the full load, since finance has no load
// of its own; inventory and sales are read again along with it and keep their old figures until
// the reply.
QCoro::Task<void> DesktopStatisticsWorkbench::pickFinanceMonth()
{
    QPointer<DesktopStatisticsWorkbench> self(this);
    const QDate now = today();
    const QDate initial(m_financeYear, m_financeMonth, 1);
    const QDate min(now.year() - 5, 1, 1);
    const QDate max(now.year() + 1, 12, 31);
    const QString title = AppScope::literal(this, QStringLiteral("选择月份"));
    std::optional<QDate> picked;
    if (m_hooks.pickDate) {
        auto pick = m_hooks.pickDate(this, title, initial, min, max);
        picked = co_await std::move(pick);
    } else {
        auto pick = showDesktopDatePicker(this, title, initial, min, max);
        picked = co_await std::move(pick);
    }
    if (!self || !picked)
        co_return;
    m_financeYear = picked->year();
    m_financeMonth = picked->month();
    // Nor the figures of the month before under the new month's.
    m_finance = json::object();
    // Replacing the state also drops a failure or an age notice that belonged to the month before.
    // The full load ends the pending state on each path on which it remains the current one.
    m_financeState = TabState{.pending = true};
    scheduleRebuild();
    co_await load();
}

// ---- screen ------------------------------------------------------------------------------------------------------

int DesktopStatisticsWorkbench::contentWidth() const
{
    // The width that the column counts are worked out from. A body of 1000 px gives 984, one of
    // 200 px is raised to 300, and one of 2000 px is held at 1600. Before the body has a width, an
    // estimate from the page's own is used.
    return std::clamp(m_body->width() > 0 ? m_body->width() - 16 : width() - 56, 300, 1600);
}

void DesktopStatisticsWorkbench::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = contentWidth();
    // Packs what depends on the width into one number: the card columns in the tens, and in the
    // units whether the finance ring stands beside its list. Four columns at 950 px would give 41.
    // A resize that leaves the number alone needs no rebuild, as the layouts stretch by
    // themselves. `rebuild()` stores the same formula, and the two must stay alike.
    const int signature = kpiColumns(w, 6) * 10 + (w >= 900 ? 1 : 0);
    if (signature != m_lastColumns)
        scheduleRebuild();
}

// Folds several changes within one turn of the event loop into one rebuild. The delay also matters
// for clicks: a chip's handler ends before the chip itself is replaced. With `this` as the
// context, the timer does not fire once the page is gone.
void DesktopStatisticsWorkbench::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change made while rebuilding can ask for another one.
        m_rebuildPending = false;
        rebuild();
    });
}

void DesktopStatisticsWorkbench::rebuildToolbar()
{
    // A widget accepts no second layout while it has one, so the old one goes first. Deleting a
    // layout leaves its widgets in place, which is why the children are removed separately below.
    delete m_toolbarRow->layout();
    for (QWidget *child : m_toolbarRow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Hidden at once because `deleteLater()` acts on a later turn of the event loop; until
        // then the old buttons would show through the new row.
        child->hide();
        child->deleteLater();
    }
    auto *row = new QHBoxLayout(m_toolbarRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool cost = canViewCost();
    QList<std::pair<QString, QString>> tabs{{QStringLiteral("库存"), QStringLiteral("inventory")},
                                            {QStringLiteral("销售"), QStringLiteral("sales")}};
    if (cost)
        tabs.append({QStringLiteral("收支"), QStringLiteral("finance")});
    for (const auto &[text, key] : tabs) {
        auto *tab = desktop_statistics_workbench::chip(AppScope::literal(this, text), m_tab == key, QStringLiteral("#FFEB3B"), 13);
        tab->setObjectName(QStringLiteral("statsTab_") + key);
        // The handler outlives this function, while `key` refers into a list that ends with it, so
        // the handler gets a copy of its own.
        const QString tabKey = key;
        connect(tab, &QPushButton::clicked, this, [this, tabKey] { setTab(tabKey); });
        row->addWidget(tab);
    }
    row->addStretch(1);
    if (m_tab == QLatin1String("sales")) {
        const QList<std::pair<QString, QString>> periods{{QStringLiteral("本月"), QStringLiteral("month")},
                                                         {QStringLiteral("上月"), QStringLiteral("lastMonth")},
                                                         {QStringLiteral("本季"), QStringLiteral("quarter")},
                                                         {QStringLiteral("本年"), QStringLiteral("year")},
                                                         {QStringLiteral("自定义"), QStringLiteral("custom")}};
        for (const auto &[text, key] : periods) {
            auto *period = desktop_statistics_workbench::chip(AppScope::literal(this, text), m_period == key,
                                                              QStringLiteral("#FFF3BF"), 12.5);
            period->setObjectName(QStringLiteral("statsPeriod_") + key);
            const QString periodKey = key;
            connect(period, &QPushButton::clicked, this,
                    [this, periodKey] { startDetached(setPeriod(periodKey), QStringLiteral("statistics period")); });
            row->addWidget(period);
        }
    } else if (m_tab == QLatin1String("finance")) {
        auto *monthButton = new DesktopGhostButton(desktop_statistics_workbench::monthText(this, m_financeYear, m_financeMonth),
                                                   appIcon(QStringLiteral("calendar"), QColor(0x37, 0x41, 0x51)));
        monthButton->setObjectName(QStringLiteral("statsFinanceMonth"));
        connect(monthButton, &QPushButton::clicked, this,
                [this] { startDetached(pickFinanceMonth(), QStringLiteral("statistics month")); });
        row->addWidget(monthButton);
    }
    row->addSpacing(8);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("statsRefresh"));
    refresh->setIcon(appIcon(QStringLiteral("sync"), QColor(0x37, 0x41, 0x51)));
    refresh->setToolTip(AppScope::literal(this, QStringLiteral("刷新")));
    refresh->setAutoRaise(true);
    // The button is built anew with each rebuild, so a change of `m_loading` reaches it through
    // `scheduleRebuild()`.
    refresh->setEnabled(!m_loading);
    connect(refresh, &QToolButton::clicked, this, [this] { startDetached(load(), QStringLiteral("statistics reload")); });
    row->addWidget(refresh);
}

void DesktopStatisticsWorkbench::rebuild()
{
    const int w = contentWidth();
    m_lastColumns = kpiColumns(w, 6) * 10 + (w >= 900 ? 1 : 0);
    // The toolbar is rebuilt along with the body because its chips depend on the tab, the period,
    // the month and the permission.
    rebuildToolbar();
    int scrolled = 0;
    // `takeAt()` hands over the layout item but not the widget it holds: the item is deleted here,
    // the widget hidden and deleted later.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            if (auto *area = qobject_cast<QScrollArea *>(widget))
                scrolled = area->verticalScrollBar()->value();
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_bodyLayout->addWidget(buildBody());
    if (auto *area = m_body->findChild<QScrollArea *>(QStringLiteral("statsScroll"))) {
        QPointer<QScrollArea> guard(area);
        QTimer::singleShot(0, this, [guard, scrolled] {
            if (guard)
                guard->verticalScrollBar()->setValue(scrolled);
        });
    }
    Q_EMIT rebuilt();
}

QWidget *DesktopStatisticsWorkbench::errorView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("statsErrorView"));
    auto *layout = new QVBoxLayout(view);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(appIcon(QStringLiteral("warning"), QColor(0x9C, 0xA3, 0xAF)).pixmap(42, 42));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto *text = desktop_statistics_workbench::label(m_error.value_or(QStringLiteral("加载失败")), desktop_statistics_workbench::greyText, 14, QFont::Normal);
    text->setObjectName(QStringLiteral("statsError"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(12);
    auto *retry = new DesktopPrimaryButton(QStringLiteral("重试"));
    retry->setObjectName(QStringLiteral("statsRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { startDetached(load(), QStringLiteral("statistics retry")); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return view;
}

// The strip above a tab that still has something to show. A failure goes before the note that the
// figures are an earlier copy, since there is room for one sentence. Returns null when there is
// nothing to say, and the caller then adds no line.
QWidget *DesktopStatisticsWorkbench::tabNotice(const TabState &state)
{
    if (!state.failure && !state.copyReason)
        return nullptr;
    auto *line = new DesktopLoadFailureLine(QStringLiteral("statsTab"));
    line->setFailure(state.failure ? *state.failure : earlierCopySentence(*state.copyReason), m_loading);
    connect(line, &DesktopLoadFailureLine::retryRequested, this,
            [this] { startDetached(load(), QStringLiteral("statistics retry")); });
    return line;
}

// Goes through the states from the widest to the narrowest: loading with nothing to show, an error
// with nothing to show, the chosen tab waiting for new figures, and at last the tab itself. The
// order keeps a spinner or an error page from hiding figures that are there.
QWidget *DesktopStatisticsWorkbench::buildBody()
{
    const auto spinner = [] {
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->addStretch(1);
        layout->addWidget(new DesktopSpinner(32, 2.4, QColor(0xF5, 0x9E, 0x0B)), 0, Qt::AlignCenter);
        layout->addStretch(2);
        return box;
    };
    if (m_loading && m_inventory.empty() && m_sales.empty())
        return spinner();
    // A message alone is not enough to take over the page: as long as one of the three tabs has
    // figures, they stay reachable.
    if (m_error && m_inventory.empty() && m_sales.empty() && m_finance.empty())
        return errorView();
    const bool cost = canViewCost();
    const bool inventoryTab = m_tab == QLatin1String("inventory");
    const bool salesTab = m_tab == QLatin1String("sales");
    const TabState &state = inventoryTab ? m_inventoryState : salesTab ? m_salesState : m_financeState;
    // A new period's or month's figures on their way: nothing of the one before meanwhile.
    if (state.pending)
        return spinner();
    QWidget *content = nullptr;
    if (inventoryTab)
        content = buildInventory(cost);
    else if (salesTab)
        content = buildSales(cost);
    else
        content = buildFinance(cost);
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 4, 12);
    // The finance tab without the cost permission shows just the refusal, so a notice about a
    // failed or older read would speak of figures the user may not see.
    if (inventoryTab || salesTab || cost) {
        if (QWidget *notice = tabNotice(state))
            layout->addWidget(notice);
    }
    layout->addWidget(content);
    // The area stretches its content to the height of the view; this takes up the rest, so short
    // tabs stay at the top.
    layout->addStretch(1);
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("statsScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    area->setWidget(holder);
    return area;
}

QWidget *DesktopStatisticsWorkbench::buildInventory(bool cost)
{
    using desktop_statistics_workbench::grid;
    const json::object overview = asMap(m_inventory.if_contains("inventory"));
    const json::object types = asMap(m_inventory.if_contains("productTypes"));
    // Replies name the types in two ways, so both keys are offered each time.
    auto typeOf = [&](std::string_view a, std::string_view b) { return asMap(pick(types, {a, b})); };
    const json::object newType = typeOf("new", "new_phone");
    const json::object usedType = typeOf("used", "second_hand");
    const json::object accessoryType = typeOf("accessory", "accessories");
    const json::value *brandsValue = m_inventory.if_contains("topBrands");
    const json::array brands = brandsValue && brandsValue->is_array() ? brandsValue->get_array() : json::array();
    const json::value *suppliersValue = m_inventory.if_contains("supplierStock");
    const json::array suppliers = suppliersValue && suppliersValue->is_array() ? suppliersValue->get_array() : json::array();
    const json::object ages = asMap(m_inventory.if_contains("stockAge"));

    const QString noRight = QStringLiteral("无查看权限");
    const json::value *retailValue = pick(overview, {"totalRetail", "total_retail", "retail_total"});
    const json::value *costValue = pick(overview, {"totalCost", "total_cost"});
    const json::value *profitValue = pick(overview, {"expectedProfit", "expected_profit", "profit"});
    QString expected;
    // Without a profit in the reply, or with a blank one, it is worked out here: a retail total of
    // 12000 and a cost of 9000 give 3000. A 0 that was sent is not blank and stands as it is.
    if (!profitValue || valueText(*profitValue).trimmed().isEmpty()) {
        const json::value difference(toAmount(retailValue) - toAmount(costValue));
        // The retail total is shown to everyone, so the profit must be masked along with the cost:
        // 12000 minus a visible 3000 would give away the cost of 9000.
        expected = money(&difference, !cost);
    } else {
        expected = money(profitValue, !cost);
    }
    auto kpi = [](const QString &name, const QString &value, const QString &hint, const QString &icon, const QColor &accent) {
        auto *card = new DesktopMetricCard(name, value, hint, appIcon(icon, accent), accent, 112);
        // The object name uses the untranslated name, so a card can be found by it in each
        // language.
        card->setObjectName(QStringLiteral("statsKpi_") + name);
        card->setMinimumHeight(100);
        return static_cast<QWidget *>(card);
    };
    // A failed read shows no figure: every card and row "--", the charts and lists the same mark.
    const bool failed = m_inventoryState.failure.has_value();
    const QString unknown = DesktopLoadFailure::unknownFigure();
    const auto shown = [&](const QString &value) { return failed ? unknown : value; };
    QList<QWidget *> cards{
        kpi(QStringLiteral("在库总数"),
            shown(display(pick(overview, {"totalCount", "inventory_total", "total_stock", "total_count", "total"}))),
            QStringLiteral("当前库存台/件数"), QStringLiteral("inventory"), QColor(0x3B82F6)),
        kpi(QStringLiteral("总成本"), shown(money(costValue, !cost)), cost ? QStringLiteral("进货成本合计") : noRight,
            QStringLiteral("document"), QColor(0x8B5CF6)),
        kpi(QStringLiteral("总售价"), shown(money(retailValue)), QStringLiteral("标价合计"), QStringLiteral("sale"),
            QColor(0xF59E0B)),
        kpi(QStringLiteral("预估毛利"), shown(expected), cost ? QStringLiteral("售价 − 成本") : noRight,
            QStringLiteral("statistics"), QColor(0x10B981))};

    auto typeAmount = [&](const json::object &type, std::string_view specific) {
        return shown(money(pick(type, {"cost", specific, "amount"}), !cost));
    };
    auto *typePanel = new DesktopPanel(
        QStringLiteral("商品类型分布"), QStringLiteral("新机 / 二手 / 配件"), {},
        desktop_statistics_workbench::columnOf(
            {desktop_statistics_workbench::typeRow(this, typeAmount(newType, "new_cost"), QColor(0x10B981),
                                                   shown(display(pick(newType, {"count", "new_count"}))),
                                                   QStringLiteral("全新机"), QStringLiteral("台")),
             desktop_statistics_workbench::typeRow(this, typeAmount(usedType, "used_cost"), QColor(0x3B82F6),
                                                   shown(display(pick(usedType, {"count", "used_count"}))),
                                                   QStringLiteral("二手机"), QStringLiteral("台")),
             desktop_statistics_workbench::typeRow(this, typeAmount(accessoryType, "accessory_cost"), QColor(0xF59E0B),
                                                   shown(display(pick(accessoryType, {"count", "accessory_count"}))),
                                                   QStringLiteral("配件"), QStringLiteral("件"))},
            10),
        QMargins(16, 4, 16, 14), false);

    const int w = contentWidth();
    QList<QWidget *> blocks{desktop_statistics_workbench::grid(cards, kpiColumns(w, int(cards.size()))), typePanel};
    // Returns before the charts and rankings are built: fed with empty data they would draw "no
    // data", which a failed read does not prove. The unknown panels keep the same titles and the
    // same places.
    if (failed) {
        blocks << grid({unknownPanel(QStringLiteral("库龄分析"), QStringLiteral("在库时长结构")),
                        unknownPanel(QStringLiteral("品牌库存分布"), QStringLiteral("Top 品牌库存"))},
                       2)
               << grid({unknownPanel(QStringLiteral("品牌明细"), QStringLiteral("数量 / 成本")),
                        unknownPanel(QStringLiteral("供应商库存"), QStringLiteral("按供应商汇总"))},
                       2);
        return desktop_statistics_workbench::columnOf(blocks, 12);
    }

    auto *ageCard = new DesktopDistributionCard(QStringLiteral("库龄分析"), QStringLiteral("在库时长结构"), statsStockAgeSlices(ages),
                                                false, {}, {}, 220);
    ageCard->setObjectName(QStringLiteral("statsAgeCard"));
    auto *brandCard = new DesktopDistributionCard(QStringLiteral("品牌库存分布"), QStringLiteral("Top 品牌库存"),
                                                  dashboard_home::brandSlices(brands), true, QStringLiteral("品牌"),
                                                  QString::number(brands.size()), 220);
    brandCard->setObjectName(QStringLiteral("statsBrandCard"));

    // Static because nothing in it depends on the user or the language: it holds key names and
    // source texts. The lists of keys cover the different field names that replies use for the
    // same thing.
    static const RankPanel brandRanking{
        .title = QStringLiteral("品牌明细"), .subtitle = QStringLiteral("数量 / 成本"),
        .nameKeys = {"brand", "brand_name", "name"}, .countKeys = {"count", "quantity", "stock", "total"},
        .amountKeys = {"cost", "amount", "total_cost"}, .countRow = QStringLiteral("sentence.rankUnits"),
        .countPattern = QStringLiteral("{count}台"),
        .emptyText = QStringLiteral("暂无品牌数据")};
    static const RankPanel supplierRanking{
        .title = QStringLiteral("供应商库存"), .subtitle = QStringLiteral("按供应商汇总"),
        .nameKeys = {"supplier_name", "name", "supplier"}, .countKeys = {"count", "quantity", "stock", "total"},
        .amountKeys = {"cost", "amount", "total_cost"}, .countRow = QStringLiteral("sentence.rankUnits"),
        .countPattern = QStringLiteral("{count}台"),
        .emptyText = QStringLiteral("暂无供应商库存")};
    // The open or closed state is a member passed by pointer. The list is rebuilt on each change,
    // so a state kept in the widget would be lost with it.
    QWidget *brandPanel = rankPanel(brandRanking, brands, &m_brandsExpanded, cost);
    QWidget *supplierPanel = rankPanel(supplierRanking, suppliers, &m_suppliersExpanded, cost);
    blocks << grid({ageCard, brandCard}, 2) << grid({brandPanel, supplierPanel}, 2);
    return desktop_statistics_workbench::columnOf(blocks, 12);
}

QWidget *DesktopStatisticsWorkbench::unknownPanel(const QString &title, const QString &subtitle)
{
    return new DesktopPanel(title, subtitle, {}, desktop_statistics_workbench::unknownFigure(), QMargins(16, 4, 16, 14),
                            false);
}

QWidget *DesktopStatisticsWorkbench::buildSales(bool cost)
{
    using desktop_statistics_workbench::grid;
    QList<QWidget *> blocks;
    if (m_period == QLatin1String("custom") && m_customRange)
        blocks << desktop_statistics_workbench::label(
            composeSentence(QStringLiteral("sentence.customRange"), QStringLiteral("自定义区间：{from} ~ {to}"),
                            {{.name = QStringLiteral("from"), .text = dayText(m_customRange->first)},
                             {.name = QStringLiteral("to"), .text = dayText(m_customRange->second)}}),
                        desktop_statistics_workbench::greyText, 13, QFont::Medium);
    const QString noRight = QStringLiteral("无查看权限");
    auto kpi = [](const QString &name, const QString &value, const QString &hint, const QString &icon, const QColor &accent) {
        auto *card = new DesktopMetricCard(name, value, hint, appIcon(icon, accent), accent, 112);
        card->setObjectName(QStringLiteral("statsKpi_") + name);
        card->setMinimumHeight(100);
        return static_cast<QWidget *>(card);
    };
    // A part whose read failed shows "--", never the figures of another load or "no data".
    const QString unknown = DesktopLoadFailure::unknownFigure();
    const bool figuresFailed = m_salesFailed.figures;
    const auto figure = [&](const QString &value) { return figuresFailed ? unknown : value; };
    QList<QWidget *> cards{
        kpi(QStringLiteral("销量"), figure(display(m_sales.if_contains("sales"))), QStringLiteral("成交台/件数"),
            QStringLiteral("sale"), QColor(0x3B82F6)),
        kpi(QStringLiteral("销售额"), figure(money(m_sales.if_contains("amount"))), QStringLiteral("含赊账成交额"),
            QStringLiteral("statistics"), QColor(0xF59E0B)),
        kpi(QStringLiteral("毛利"), figure(money(m_sales.if_contains("profit"), !cost)),
            cost ? QStringLiteral("销售毛利") : noRight, QStringLiteral("sync"), QColor(0x10B981)),
        kpi(QStringLiteral("毛利率"), figure(cost ? profitRateText(m_sales, cost) + QLatin1Char('%') : QStringLiteral("***")),
            QStringLiteral("毛利 / 销售额"), QStringLiteral("statistics"), QColor(0x8B5CF6)),
        kpi(QStringLiteral("入库数"), figure(display(m_sales.if_contains("inbound"))), QStringLiteral("同期入库"),
            QStringLiteral("inventory"), QColor(0x06B6D4)),
        kpi(QStringLiteral("入库成本"), figure(money(m_sales.if_contains("inboundAmount"), !cost)),
            cost ? QStringLiteral("同期入库成本") : noRight, QStringLiteral("document"), QColor(0xEF4444))};
    blocks << desktop_statistics_workbench::grid(cards, kpiColumns(contentWidth(), int(cards.size())));

    const bool typesFailed = m_salesFailed.types;
    // The breakdown counts when its flag is present, is a bool and is true. If it is missing or
    // false, the rows show "--" under a subtitle that says there are no details; after a failed
    // read they show "--" under the usual subtitle, and the notice above gives the reason.
    const bool available = !typesFailed && m_salesTypes.contains("available") && m_salesTypes.at("available").is_bool()
                           && m_salesTypes.at("available").get_bool();
    auto typeRowOf = [&](std::string_view key, const QColor &dot, const QString &name, const QString &unit) {
        const json::object type = asMap(m_salesTypes.if_contains(key));
        return desktop_statistics_workbench::typeRow(this, available ? money(type.if_contains("amount")) : unknown, dot,
                                                     available ? num(type.if_contains("count")) : unknown, name, unit);
    };
    blocks << new DesktopPanel(QStringLiteral("商品类型销售"),
                               available || typesFailed ? QStringLiteral("按成交商品归类") : QStringLiteral("暂无类型明细"),
                               {},
                               desktop_statistics_workbench::columnOf(
                                   {typeRowOf("new", QColor(0x10B981), QStringLiteral("全新机"), QStringLiteral("台")),
                                    typeRowOf("used", QColor(0x3B82F6), QStringLiteral("二手机"), QStringLiteral("台")),
                                    typeRowOf("accessory", QColor(0xF59E0B), QStringLiteral("配件"), QStringLiteral("件"))},
                                   10),
                               QMargins(16, 4, 16, 14), false);

    if (m_salesFailed.trend) {
        blocks << unknownPanel(QStringLiteral("近30天销售趋势"), QStringLiteral("按日汇总销售额 / 毛利"));
    } else {
        // Gets both sources, the raw sales reply and the sold items. The latter list is filled
        // just when the sales reply had no breakdown by type.
        auto *chart = new DesktopLineChart(salesTrendSeries(m_salesDaily, m_soldItems, today(), cost), 230);
        chart->setObjectName(QStringLiteral("statsTrend"));
        blocks << new DesktopPanel(QStringLiteral("近30天销售趋势"), QStringLiteral("按日汇总销售额 / 毛利"), {}, chart,
                                   QMargins(16, 4, 16, 14), false);
    }

    static const RankPanel staffRanking{
        .objectName = QStringLiteral("statsStaffRanking"), .title = QStringLiteral("店员销售排行"),
        .subtitle = QStringLiteral("按销售额排序"), .nameKeys = {"staff_name", "name", "nickname", "operator_name"},
        .countKeys = {"sales_count", "count", "quantity", "total_quantity"},
        .amountKeys = {"total_amount", "amount", "sales_amount"}, .profitKeys = {"total_profit", "profit"},
        .countRow = QStringLiteral("sentence.rankOrders"), .countPattern = QStringLiteral("{count}单"),
        .emptyText = QStringLiteral("暂无店员销售数据"), .showProfit = true};
    static const RankPanel categoryRanking{
        .objectName = QStringLiteral("statsCategoryRanking"), .title = QStringLiteral("分类销售排行"),
        .subtitle = QStringLiteral("按品类汇总"), .nameKeys = {"category_name", "name", "brand", "title"},
        .countKeys = {"total_quantity", "quantity", "count", "sales_count"},
        .amountKeys = {"total_amount", "amount", "sales_amount"}, .profitKeys = {"total_profit", "profit"},
        .countRow = QStringLiteral("sentence.rankItems"), .countPattern = QStringLiteral("{count}件"),
        .emptyText = QStringLiteral("暂无分类排行"), .showProfit = true};
    // The last argument is this panel's own mark, so a failed staff read does not blank the
    // categories beside it.
    QWidget *staffPanel = rankPanel(staffRanking, m_staffRanking, &m_staffExpanded, cost, m_salesFailed.staff);
    QWidget *categoryPanel = rankPanel(categoryRanking, m_categoryRanking, &m_categoryExpanded, cost,
                                       m_salesFailed.category);
    blocks << grid({staffPanel, categoryPanel}, 2);
    return desktop_statistics_workbench::columnOf(blocks, 12);
}

QWidget *DesktopStatisticsWorkbench::rankPanel(const RankPanel &panel, const json::array &rows, bool *expanded,
                                               bool cost, bool failed)
{
    // A failed panel skips the list entirely, since an empty list would say "no data" there.
    QWidget *shown = failed ? unknownPanel(panel.title, panel.subtitle)
                            : new DesktopPanel(panel.title, panel.subtitle, {}, rankList(panel, rows, expanded, cost),
                                               QMargins(16, 4, 16, 14), false);
    if (!panel.objectName.isEmpty())
        shown->setObjectName(panel.objectName);
    return shown;
}

QWidget *DesktopStatisticsWorkbench::rankList(const RankPanel &panel, const json::array &rows, bool *expanded, bool cost)
{
    const bool showProfit = panel.showProfit;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("statsRankList"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (rows.empty()) {
        auto *empty = desktop_statistics_workbench::label(panel.emptyText, desktop_statistics_workbench::lightGrey, 13, QFont::Normal);
        empty->setAlignment(Qt::AlignCenter);
        layout->addSpacing(20);
        layout->addWidget(empty);
        layout->addSpacing(20);
        return box;
    }
    // Up to 8 rows while closed. With 12 rows, 8 are shown and the button below offers all 12;
    // with exactly 8 there is no button.
    const int shown = *expanded ? int(rows.size()) : std::min<int>(8, int(rows.size()));
    for (int i = 0; i < shown; ++i) {
        const json::object row = asMap(&rows.at(i));
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("statsRankRow"));
        auto *rowLayout = new QHBoxLayout(line);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *badge = new QLabel(QString::number(i + 1));
        badge->setFixedSize(24, 24);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 7px; font-size: 12px; font-weight: 800;")
                                 .arg(i < 3 ? QStringLiteral("#FFF3BF") : QStringLiteral("#F3F4F6"))
                                 .arg(i < 3 ? QStringLiteral("#92400E") : QStringLiteral("#6B7280")));
        rowLayout->addWidget(badge);
        QString name = first(row, panel.nameKeys);
        const bool named = !name.isEmpty();
        if (name.isEmpty())
            name = QStringLiteral("未命名");
        auto *nameLabel = desktop_statistics_workbench::label(name, desktop_statistics_workbench::darkText, 13.5, QFont::DemiBold);
        // A name from the data and the placeholder are told apart: just the former is handed over
        // as the shop's own text, while the placeholder remains a text of the application.
        if (named)
            nameLabel->setShopText(name);
        nameLabel->setMinimumWidth(40);
        // With an ignored width hint and the row's only stretch, a long name gives way and does
        // not push the count and amounts out of the panel.
        nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rowLayout->addWidget(nameLabel, 1);
        // The count is the backend's figure; the sentence around it is ours ("5单", "5 orders").
        const QString count = composeSentence(panel.countRow, panel.countPattern,
                                              {{.name = QStringLiteral("count"), .text = display(pick(row, panel.countKeys))}});
        auto *countLabel = desktop_statistics_workbench::label(AppScope::literal(this, count),
                                                               desktop_statistics_workbench::greyText, 12.5, QFont::Normal);
        countLabel->setObjectName(QStringLiteral("statsRankCount"));
        rowLayout->addWidget(countLabel);
        // What the amount means depends on the panel. With a profit column it is the turnover,
        // which is open to all, and the profit beside it is masked. Without one it is a cost and
        // is masked itself when the permission is missing.
        auto *amount = desktop_statistics_workbench::label(money(pick(row, panel.amountKeys), showProfit ? false : !cost), desktop_statistics_workbench::darkText,
                             13.5, QFont::Bold);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setFixedWidth(88);
        rowLayout->addWidget(amount);
        if (showProfit) {
            auto *profit = desktop_statistics_workbench::label(money(pick(row, panel.profitKeys), !cost), cost ? QColor(0x05, 0x96, 0x69) : QColor(0x9C, 0xA3, 0xAF),
                                 13, QFont::Bold);
            profit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            profit->setFixedWidth(80);
            rowLayout->addWidget(profit);
        }
        layout->addWidget(line);
    }
    if (rows.size() > 8) {
        auto *toggle = new QPushButton(*expanded ? AppScope::literal(this, QStringLiteral("收起"))
                                                 : AppScope::t(this, QStringLiteral("sentence.showAllCount"),
                                                               QStringLiteral("展开全部（{count}）"),
                                                               {{QStringLiteral("count"), QString::number(rows.size())}}));
        toggle->setObjectName(QStringLiteral("statsRankToggle"));
        toggle->setFlat(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #B45309; font-weight: 600; }"));
        // `expanded` points to a member of the page, and the connection ends with the page, so the
        // pointer stays valid for as long as the handler can run.
        connect(toggle, &QPushButton::clicked, this, [this, expanded] {
            *expanded = !*expanded;
            scheduleRebuild();
        });
        layout->addWidget(toggle, 0, Qt::AlignHCenter);
    }
    return box;
}

// Draws the month's totals, the ring and the ranked list for either expense or income. Without the
// cost permission it stops at a short refusal; this check is needed besides the missing tab chip,
// because the permission can change while the tab is open.
QWidget *DesktopStatisticsWorkbench::buildFinance(bool cost)
{
    if (!cost) {
        auto *text = desktop_statistics_workbench::label(QStringLiteral("无查看成本/收支权限"), desktop_statistics_workbench::lightGrey, 14, QFont::Normal);
        text->setObjectName(QStringLiteral("statsFinanceNoRight"));
        text->setAlignment(Qt::AlignCenter);
        text->setMinimumHeight(240);
        return text;
    }
    const bool expense = m_financeView == QLatin1String("expense");
    const json::array rows = sortedBreakdown(m_finance, expense);
    // The reported total and not the sum of the rows. If the rows add up to less, the shares stay
    // below 100% together and the ring keeps a grey rest.
    const json::value totalValue = json::value(toAmount(m_finance.if_contains(expense ? "expense" : "income")));
    const double total = totalValue.as_double();
    const QString monthLabel = desktop_statistics_workbench::monthText(this, m_financeYear, m_financeMonth);
    auto kpi = [](const QString &name, const QString &value, const QString &hint, const QString &icon, const QColor &accent) {
        auto *card = new DesktopMetricCard(name, value, hint, appIcon(icon, accent), accent, 112);
        card->setObjectName(QStringLiteral("statsKpi_") + name);
        card->setMinimumHeight(100);
        return static_cast<QWidget *>(card);
    };
    // A failed read shows "--" in every card and the mark in place of the composition, never ¥0.
    const bool failed = m_financeState.failure.has_value();
    const auto figure = [&](const json::value *value) {
        return failed ? DesktopLoadFailure::unknownFigure() : money(value);
    };
    QList<QWidget *> cards{kpi(QStringLiteral("收入合计"), figure(m_finance.if_contains("income")), monthLabel,
                               QStringLiteral("download"), QColor(0x10B981)),
                           kpi(QStringLiteral("支出合计"), figure(m_finance.if_contains("expense")), monthLabel,
                               QStringLiteral("arrow_forward"), QColor(0xEF4444)),
                           kpi(QStringLiteral("结余"), figure(m_finance.if_contains("netProfit")), QStringLiteral("收入 − 支出"),
                               QStringLiteral("statistics"), QColor(0x3B82F6))};
    // Income, expense and balance come from the same reply, so they fail together and one unknown
    // panel replaces ring and list. The expense and income buttons are left out, as both views
    // would look the same.
    if (failed) {
        auto *panel = unknownPanel(expense ? QStringLiteral("支出构成") : QStringLiteral("收入构成"),
                                   QStringLiteral("分类占比与排行"));
        panel->setObjectName(QStringLiteral("statsFinancePanel"));
        return desktop_statistics_workbench::columnOf(
            {desktop_statistics_workbench::grid(cards, kpiColumns(contentWidth(), int(cards.size()))), panel}, 12);
    }

    // The ring with its centre texts and caption.
    auto *donutBlock = new QWidget;
    auto *donutLayout = new QVBoxLayout(donutBlock);
    donutLayout->setContentsMargins(0, 0, 0, 0);
    donutLayout->setSpacing(8);
    auto *ring = new desktop_statistics_workbench::FinanceRing(breakdownSegments(rows), total,
                                                               expense ? QStringLiteral("支出") : QStringLiteral("收入"),
                                                               money(&totalValue));
    donutLayout->addWidget(ring, 0, Qt::AlignHCenter);
    auto *caption = desktop_statistics_workbench::label(rows.empty() ? QStringLiteral("暂无分类数据")
                                       : composeSentence(QStringLiteral("sentence.categoryCount"), QStringLiteral("共 {count} 个分类"),
                                                         {{.name = QStringLiteral("count"), .text = QString::number(rows.size())}}),
                          desktop_statistics_workbench::lightGrey, 12, QFont::Normal);
    caption->setObjectName(QStringLiteral("statsFinanceCaption"));
    caption->setAlignment(Qt::AlignCenter);
    donutLayout->addWidget(caption);

    // The ranked list: every row, shares of the total.
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    if (rows.empty()) {
        auto *empty = desktop_statistics_workbench::label(QStringLiteral("暂无明细"), desktop_statistics_workbench::lightGrey, 13, QFont::Normal);
        empty->setAlignment(Qt::AlignCenter);
        listLayout->addSpacing(24);
        listLayout->addWidget(empty);
        listLayout->addSpacing(24);
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        // Each entry has to be an object, as `as_object()` throws on anything else. The breakdown
        // passed in must keep to that.
        const json::object &row = rows.at(i).as_object();
        const QColor color = categoryColor(i);
        const json::value *amountValue = pick(row, {"amount", "total", "value"});
        const double amount = toAmount(amountValue);
        // A month with a total of 0 gives shares of 0 instead of a division by zero. An amount of
        // 250 out of 1000 gives 25.0.
        const double share = total > 0 ? amount / total * 100.0 : 0;
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("statsFinanceRow"));
        auto *rowLayout = new QHBoxLayout(line);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *badge = new QLabel(QString::number(i + 1));
        badge->setFixedSize(22, 22);
        badge->setAlignment(Qt::AlignCenter);
        QColor tint = color;
        // The first three badges get their category's colour at 15% opacity. The name with alpha
        // first, such as "#2610B981", is a form that Qt style sheets read; the plain name would
        // lose the transparency.
        tint.setAlphaF(0.15);
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; font-size: 11px; font-weight: 800;")
                                 .arg(i < 3 ? tint.name(QColor::HexArgb) : QStringLiteral("#F3F4F6"))
                                 .arg(i < 3 ? color.name() : QStringLiteral("#6B7280")));
        rowLayout->addWidget(badge, 0, Qt::AlignTop);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(6);
        QString name = first(row, {"category_name", "name", "title", "type_name", "label"});
        if (name.isEmpty())
            name = QStringLiteral("未命名分类");
        middle->addWidget(desktop_statistics_workbench::label(name, desktop_statistics_workbench::darkText, 13.5, QFont::Bold));
        auto *bar = new QWidget;
        bar->setFixedHeight(6);
        // A negative amount or one above the total would put the stops below outside 0 to 1. Just
        // the bar is limited; the percentage in the text stays as worked out.
        const double fraction = std::clamp(share / 100.0, 0.0, 1.0);
        // A bar drawn with a gradient: colour up to just before the share, grey from the share on.
        // For 25% the stops are 0.2499 and 0.25, close enough for a sharp edge. At 0% the lower
        // stop is held at 0 so that it does not turn negative.
        bar->setStyleSheet(QStringLiteral("border-radius: 3px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                          " stop:0 %1, stop:%2 %1, stop:%3 #F3F4F6, stop:1 #F3F4F6);")
                               .arg(color.name())
                               .arg(std::max(0.0, fraction - 0.0001))
                               .arg(fraction));
        middle->addWidget(bar);
        rowLayout->addLayout(middle, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(2);
        auto *amountLabel = desktop_statistics_workbench::label(money(amountValue), desktop_statistics_workbench::darkText, 13.5, QFont::Black);
        amountLabel->setAlignment(Qt::AlignRight);
        right->addWidget(amountLabel);
        auto *shareLabel = desktop_statistics_workbench::label(QString::number(share, 'f', 1) + QLatin1Char('%'), desktop_statistics_workbench::lightGrey,
                                 11.5, QFont::Normal);
        shareLabel->setAlignment(Qt::AlignRight);
        right->addWidget(shareLabel);
        rowLayout->addLayout(right);
        listLayout->addWidget(line);
    }

    auto *composition = new QWidget;
    // The limit of 900 is also part of the number that `resizeEvent()` and `rebuild()` work out.
    // If it is changed here alone, crossing the new limit would no longer bring a rebuild.
    if (contentWidth() >= 900) {
        auto *layout = new QHBoxLayout(composition);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(20);
        donutBlock->setFixedWidth(280);
        layout->addWidget(donutBlock, 0, Qt::AlignTop);
        layout->addWidget(list, 1, Qt::AlignTop);
    } else {
        auto *layout = new QVBoxLayout(composition);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        layout->addWidget(donutBlock);
        layout->addWidget(list);
    }
    QList<QWidget *> toggles;
    // The order of the buttons is fixed here and independent of the choice. They go into the
    // panel's header, and each handler keeps its own copy of the key, because the temporary list
    // is gone after the loop.
    for (const auto &[text, key] : QList<std::pair<QString, QString>>{{QStringLiteral("支出"), QStringLiteral("expense")},
                                                                      {QStringLiteral("收入"), QStringLiteral("income")}}) {
        auto *toggle = desktop_statistics_workbench::chip(AppScope::literal(this, text), m_financeView == key,
                                                          QStringLiteral("#FFEB3B"), 12);
        toggle->setObjectName(QStringLiteral("statsFinanceView_") + key);
        const QString view = key;
        connect(toggle, &QPushButton::clicked, this, [this, view] { setFinanceView(view); });
        toggles << toggle;
    }
    auto *panel = new DesktopPanel(expense ? QStringLiteral("支出构成") : QStringLiteral("收入构成"),
                                   QStringLiteral("分类占比与排行"), toggles, composition, QMargins(18, 8, 18, 18), false);
    panel->setObjectName(QStringLiteral("statsFinancePanel"));
    return desktop_statistics_workbench::columnOf(
        {desktop_statistics_workbench::grid(cards, kpiColumns(contentWidth(), int(cards.size()))), panel}, 12);
}

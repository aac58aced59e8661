/*
 * Drives a dashboard load from trigger to redraw. load() resolves the user, fetches a bundle and
 * merges it over m_parts; then it shows the result, calls itself with a higher attempt after a
 * pause, or leaves a message and schedules a quiet retry. The first load, the refresh on show, the
 * banner's retry and the quiet-retry timer all end in load() and differ in the request they hand
 * over. As a coroutine, load() can outlive its session or the cycle itself, so it runs its stale()
 * test when it resumes from a pause or an answer. The single-shot timers work beside it on the
 * same loading flags and message.
 */
#include "desktop/dashboard/dashboard_load_cycle.h"

#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/storage/app_storage.h"
#include "core/utils/dashboard_refresh_helper.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widget_support/dashboard_home_widget_sync.h"
#include "features/dashboard/data/dashboard_service.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <qcoro/qcorotimer.h>

Q_LOGGING_CATEGORY(lcDashboardLoad, "qnz.dashboard.load")

using namespace dashboard_home;

namespace {
namespace dashboard_load_cycle {

// A pause inside a load: a timer of the coroutine's own frame, so it resumes even when the cycle is gone (the
// load then checks and stops).
QCoro::Task<void> pause(std::chrono::milliseconds delay, std::shared_ptr<QList<QPointer<QTimer>>> registry)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    // The registry comes in as a shared_ptr by value: the coroutine's copy keeps the list alive
    // for the removeAll() below, even after the cycle has released its own.
    registry->append(&timer);
    co_await timer;
    registry->removeAll(&timer);
}

// Takes `shown` as the fallback part by part, so a part that failed or came back unusable keeps
// the figures already there. load() calls it a second time with the first result as `shown`, which
// keeps what the first answer brought when the second lacks it.
HomeParts mergeFirst(const HomeParts &shown, const DashboardBundle &bundle)
{
    HomeParts merged;
    merged.store = pickUsablePayload(shown.store, bundle.store, storeKeys());
    merged.today = pickUsablePayload(shown.today, bundle.today, periodKeys());
    merged.month = pickUsablePayload(shown.month, bundle.month, periodKeys());
    merged.repair = pickUsablePayload(shown.repair, bundle.repair, repairKeys());
    merged.inventory = pickOtherPart(shown.inventory, bundle.inventory);
    merged.financeMonth = pickOtherPart(shown.financeMonth, bundle.financeMonth);
    merged.financeTotal = pickOtherPart(shown.financeTotal, bundle.financeTotal);
    merged.salesTotal = pickOtherPart(shown.salesTotal, bundle.dashboardAll);
    return merged;
}

} // namespace dashboard_load_cycle
} // namespace

DashboardLoadCycle::DashboardLoadCycle(DashboardService *service, DashboardLoadOptions options, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_options(options)
    , m_nextRetry(options.silentRetry)
{
    // The destructor calls this stored handle and does not go through m_service.
    if (service)
        m_abandonService = service->abandonHandle();
    m_watchdog.setSingleShot(true);
    m_silentRetry.setSingleShot(true);
    m_loadingBar.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &DashboardLoadCycle::watchdogFired);
    connect(&m_silentRetry, &QTimer::timeout, this, [this] {
        // Hidden or signed out meanwhile: the retries stop until a trigger starts them afresh.
        if (m_loading || !hasToken() || !isShown())
            return;
        DashboardLoadRequest request;
        request.quietRetry = true;
        startDetached(load(std::move(request)), QStringLiteral("dashboard silent retry"));
    });
    // Started by setLoading(), so a load that ends within the delay (320 ms by default) never
    // flashes the bar.
    connect(&m_loadingBar, &QTimer::timeout, this, [this] {
        if (m_loading && !m_showLoadingBar) {
            m_showLoadingBar = true;
            Q_EMIT changed();
        }
    });
}

// The list is emptied before its timers are touched. start(0) does not resume the loads here but
// from the event loop, when this object is already gone: their QPointer is null by then, so
// stale() stops them without reading a member.
DashboardLoadCycle::~DashboardLoadCycle()
{
    // Loads in progress stop at their next wait; end those waits now, and the service's pending repeats.
    for (const QPointer<QTimer> &pause : std::exchange(*m_pauses, {}))
        if (pause)
            pause->start(0);
    if (m_abandonService)
        m_abandonService();
}

void DashboardLoadCycle::setService(DashboardService *service)
{
    m_service = service;
    m_abandonService = service ? service->abandonHandle() : std::function<void()>();
}

void DashboardLoadCycle::setShownCheck(std::function<bool()> isShown)
{
    m_isShown = std::move(isShown);
}

bool DashboardLoadCycle::isShown() const
{
    return !m_isShown || m_isShown();
}

QString DashboardLoadCycle::storedToken()
{
    return AppStorage::token().value_or(QString()).trimmed();
}

bool DashboardLoadCycle::hasToken()
{
    return !storedToken().isEmpty();
}

std::optional<std::chrono::milliseconds> DashboardLoadCycle::pendingRetryDelay() const
{
    // intervalAsDuration() would still give the last interval on a stopped timer, so inactivity
    // has to be asked first.
    if (!m_silentRetry.isActive())
        return std::nullopt;
    return std::chrono::milliseconds(m_silentRetry.intervalAsDuration());
}

void DashboardLoadCycle::sessionEnded()
{
    ++m_generation; // every load of the old session stops at its next wait
    m_watchdog.stop();
    m_silentRetry.stop();
    m_loadingBar.stop();
    m_nextRetry = m_options.silentRetry;
    m_loading = false;
    m_showLoadingBar = false;
    if (!hasToken()) {
        m_loadError.reset();
        m_parts = HomeParts();
        Q_EMIT loggedOut();
    }
    Q_EMIT changed();
}

// Does nothing when a load is already marked, so the further attempts of one load do not start the
// bar's delay again: it counts from the first attempt.
void DashboardLoadCycle::setLoading()
{
    if (m_loading)
        return;
    m_loading = true;
    m_loadingBar.start(m_options.loadingBarDelay);
}

void DashboardLoadCycle::scheduleSilentRetry()
{
    // Returning here leaves m_nextRetry as it was; the wait grows just when a retry is really
    // scheduled.
    if (!hasToken() || !isShown())
        return;
    m_silentRetry.start(m_nextRetry);
    // With the defaults the waits run 1.2, 2.4, 4.8, 9.6, 19.2 and 38.4 s, then 60 s, as 76.8 s is
    // cut to the maximum. The inner max() keeps the limit from falling below the first wait when
    // the options set a smaller silentRetryMax.
    m_nextRetry = std::min(m_nextRetry * 2, std::max(m_options.silentRetryMax, m_options.silentRetry));
}

void DashboardLoadCycle::startWatchdog(quint64 generation)
{
    m_watchdogGeneration = generation;
    m_watchdog.start(m_options.watchdog);
}

void DashboardLoadCycle::stopWatchdog(quint64 generation)
{
    // A load that has been superseded must not stop the timer, which by then guards the newer
    // load.
    if (generation == m_generation)
        m_watchdog.stop();
}

void DashboardLoadCycle::fireWatchdogForTesting()
{
    if (!m_watchdog.isActive())
        return;
    m_watchdog.stop();
    watchdogFired();
}

void DashboardLoadCycle::watchdogFired()
{
    if (m_watchdogGeneration != m_generation)
        return;
    if (!hasToken()) {
        sessionEnded();
        return;
    }
    // Raising the generation is what cancels: the load still waits for its answer, then finds
    // another number in stale() and leaves without writing.
    ++m_generation; // the running load's result is dropped
    m_loading = false;
    m_showLoadingBar = false;
    m_loadingBar.stop();
    // A failure already noted by load() wins over the timeout sentences, which remain for a load
    // that had no failure to name.
    if (m_failureSoFar)
        m_loadError = m_failureSoFar;
    else
        m_loadError = literal(m_parts.anyNonEmpty() ? QStringLiteral("数据更新超时，当前显示上次首页数据")
                                                    : QStringLiteral("首页数据加载超时，请重试"));
    Q_EMIT changed();
    scheduleSilentRetry();
}

QString DashboardLoadCycle::resolvedWidgetStoreName() const
{
    const json::object store = dataOf(m_parts.store);
    const json::object user = AppStorage::userInfo().value_or(json::object());
    // Order is precedence: the loaded store's fields, then the store names in the user record,
    // then the stored setting. The user's own name is close to last because it need not be a
    // store's name.
    return firstNonEmptyText(
        {valueText(store.if_contains("name")), valueText(store.if_contains("store_name")),
         valueText(store.if_contains("shop_name")), valueText(user.if_contains("store_name")),
         valueText(user.if_contains("shop_name")), AppStorage::getString(QStringLiteral("store_name")).value_or(QString()),
         valueText(user.if_contains("name")), QStringLiteral("Quindaroz")},
        EmptyTexts::blankOrNull);
}

void DashboardLoadCycle::syncHomeSummary()
{
    HomeWidgetSummary summary;
    summary.canViewCost = resolveStaffPermission(AppStorage::userInfo(), "can_view_cost");
    summary.language = AppStorage::language();
    summary.month = m_parts.month;
    summary.store = m_parts.store;
    summary.storeName = resolvedWidgetStoreName();
    summary.today = m_parts.today;
    startDetached(DashboardHomeWidgetSync::sync(std::move(summary)), QStringLiteral("home summary"));
}

// Returns false and changes nothing when no record is stored or when partsFromCache() rejects it.
// On success the copy replaces all parts at once; nothing is merged.
bool DashboardLoadCycle::hydrateCache(const QString &userId)
{
    const std::optional<json::object> record = AppStorage::getJson(cacheKey(userId));
    if (!record)
        return false;
    std::optional<HomeParts> parts = partsFromCache(*record);
    if (!parts)
        return false;
    m_parts = std::move(*parts);
    m_loading = false;
    m_showLoadingBar = false;
    Q_EMIT changed();
    syncHomeSummary();
    return true;
}

void DashboardLoadCycle::saveCache(const QString &userId)
{
    const json::object record = cacheRecord(m_parts, QDateTime::currentMSecsSinceEpoch());
    startDetached(AppStorage::setJson(cacheKey(userId), record), QStringLiteral("dashboard cache"));
}

QCoro::Task<void> DashboardLoadCycle::bootstrapInitialLoad()
{
    QPointer<DashboardLoadCycle> self(this);
    ResolvedAuthContext context = AuthContextResolver::readLocal();
    if (!context.userId.isEmpty()) {
        // The cache is shown before any network wait when the user id is known locally; the
        // identity is resolved first only when a token is stored without one.
        hydrateCache(context.userId);
    } else if (hasToken()) {
        AuthResolveOptions options;
        context = co_await AuthContextResolver::resolve(options);
        if (self && !context.userId.isEmpty())
            hydrateCache(context.userId);
    }
    if (!self)
        co_return;
    // Also sent when no user id was found, so a listener cannot take it as proof of a signed-in
    // user.
    Q_EMIT identityResolved();
    DashboardLoadRequest request;
    // Handing the context over spares load() a second resolve on the first attempt. Later attempts
    // carry none and resolve afresh.
    request.authContext = context;
    request.silentRefresh = m_parts.hasMainPayload();
    co_await load(std::move(request));
}

QCoro::Task<void> DashboardLoadCycle::refreshOnShow()
{
    if (m_refreshOnShowRunning)
        co_return;
    m_refreshOnShowRunning = true;
    m_nextRetry = m_options.silentRetry;
    QPointer<DashboardLoadCycle> self(this);
    // The pending mark is cleared before the load, not after it, so a mark set while the load runs
    // is not wiped by this call.
    if (DashboardRefreshHelper::hasPendingRefresh())
        co_await DashboardRefreshHelper::clearPendingRefresh();
    if (!self)
        co_return;
    DashboardLoadRequest request;
    request.forceRefresh = true;
    request.silentRefresh = true;
    co_await load(std::move(request));
    if (self)
        m_refreshOnShowRunning = false;
}

QCoro::Task<void> DashboardLoadCycle::retryNow()
{
    m_nextRetry = m_options.silentRetry;
    DashboardLoadRequest request;
    // Forced but not silent: that combination makes load() call setLoading() even when figures are
    // on screen.
    request.forceRefresh = true;
    co_await load(std::move(request));
}

QCoro::Task<void> DashboardLoadCycle::load(DashboardLoadRequest request)
{
    // Taking a new number supersedes the load before it at once, before this one has waited for
    // anything.
    const quint64 generation = ++m_generation;
    startWatchdog(generation);
    // Kept across attempts 1 and 2, so a watchdog that ends a later attempt can still name what an
    // earlier one met.
    if (request.attempt == 0)
        m_failureSoFar.reset();
    m_silentRetry.stop();
    QPointer<DashboardLoadCycle> self(this);
    // A load belongs to the session it started in: once that has ended (logout, expiry, another account) its
    // answers are dropped and nothing more is sent for it.
    const QString sessionToken = storedToken();
    // The order matters: self is tested before a member is read. A changed token ends the session
    // for the whole cycle through sessionEnded(), not just for this load.
    const auto stale = [&self, generation, sessionToken] {
        if (!self || self->m_generation != generation)
            return true;
        if (storedToken() != sessionToken) {
            self->sessionEnded();
            return true;
        }
        return false;
    };

    // Read before the first wait, so the messages and the busy state go by what was on screen when
    // the load began.
    const bool hadData = m_parts.anyNonEmpty();
    const bool tokenStored = !sessionToken.isEmpty();
    // A single bundle: the quiet retries leave the spacing to the back-off.
    const bool oneBundle = request.quietRetry;
    ResolvedAuthContext auth;
    if (!tokenStored) {
        // Signed out: nothing is asked of the backend.
    } else if (request.authContext) {
        auth = *request.authContext;
    } else {
        AuthResolveOptions options;
        auth = co_await AuthContextResolver::resolve(options);
        if (stale())
            co_return;
    }

    // Reached both when signed out and when a stored token gave no user id; tokenStored tells them
    // apart below.
    if (auth.userId.isEmpty()) {
        stopWatchdog(generation);
        // The attempt count is shared by all retries of a load. If the identity fails once and
        // then resolves, attempt 1 fetches without the immediate refetch and has one ladder step
        // left, of 1400 ms by default.
        if (tokenStored && request.attempt < 2 && !oneBundle) {
            auto wait = dashboard_load_cycle::pause(m_options.identityRetry, m_pauses);
            co_await std::move(wait);
            if (stale())
                co_return;
            DashboardLoadRequest next{request.attempt + 1, std::nullopt, request.forceRefresh, request.silentRefresh};
            co_await load(std::move(next));
            co_return;
        }
        m_loading = false;
        m_showLoadingBar = false;
        m_loadingBar.stop();
        if (tokenStored) {
            m_loadError = literal(hadData ? QStringLiteral("数据更新失败，当前显示上次首页数据")
                                          : QStringLiteral("门店信息获取失败，请重新登录后重试"));
            Q_EMIT changed();
            scheduleSilentRetry();
        } else {
            m_loadError.reset();
            m_parts = HomeParts();
            Q_EMIT loggedOut();
            Q_EMIT changed();
        }
        co_return;
    }

    // With nothing to show, or on a forced load that is not silent, the load is marked as running.
    // A silent one sets the flag directly, which leaves the bar's timer alone.
    if (!hadData || (request.forceRefresh && !request.silentRefresh)) {
        if (!request.silentRefresh)
            setLoading();
        else
            m_loading = true;
        Q_EMIT changed();
    } else if (!request.forceRefresh && !request.silentRefresh) {
        Q_EMIT changed();
    }

    const QString userId = auth.userId;
    const bool forced = request.forceRefresh || request.attempt >= 1;
    if (!m_service) {
        qCWarning(lcDashboardLoad) << "no dashboard service";
        stopWatchdog(generation);
        m_loading = false;
        m_loadingBar.stop();
        co_return;
    }
    DashboardService *service = m_service;

    std::exception_ptr failure;
    bool climbLadder = false;
    DashboardBundle bundle;
    HomeParts merged;
    bool hasPayload = false;
    // What failed in a bundle, should the watchdog end the load before the next answer.
    const auto noteFailures = [this, hadData](const DashboardBundle &answered) {
        const QStringList failures = loadFailures(answered.month, answered.repair, answered.store, answered.today, m_literal);
        if (failures.isEmpty())
            return;
        const bool allFailed = isReportedLoadFailure(answered.store) && isReportedLoadFailure(answered.today)
                               && isReportedLoadFailure(answered.month) && isReportedLoadFailure(answered.repair);
        m_failureSoFar = bannerMessage(failures, allFailed, hadData, false, m_literal);
    };
    try {
        bundle = co_await service->fetchBundle(userId, forced, this);
        if (stale())
            co_return;
        noteFailures(bundle);
        merged = dashboard_load_cycle::mergeFirst(m_parts, bundle);
        hasPayload = merged.hasMainPayload();
        // `merged` includes the figures already shown, so the refetch and the ladder are for a
        // page that would otherwise have no main figures. The refetch follows at once, under the
        // same watchdog.
        if (!hasPayload && request.attempt == 0 && !oneBundle) {
            DashboardBundle second = co_await service->fetchBundle(userId, true, this);
            if (stale())
                co_return;
            noteFailures(second);
            merged = dashboard_load_cycle::mergeFirst(merged, second);
            hasPayload = merged.hasMainPayload();
            // The banner is judged by the last answer alone, while `merged` holds what both
            // brought.
            bundle = std::move(second);
        }
        climbLadder = !hasPayload && request.attempt < 2 && !oneBundle;
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept and the retry
        // with its pause happens after the block.
        failure = std::current_exception();
    }

    if (failure) {
        // The read may fail after the cycle has gone (its page closed while the read was out).
        if (!self)
            co_return;
        stopWatchdog(generation);
        if (request.attempt == 0 && !oneBundle) {
            auto wait = dashboard_load_cycle::pause(m_options.errorRetry, m_pauses);
            co_await std::move(wait);
            if (stale())
                co_return;
            // Attempt 1 cannot enter this branch again, so an error is retried once here; a
            // further one ends in the message below.
            DashboardLoadRequest next{1, std::nullopt, true, request.silentRefresh};
            co_await load(std::move(next));
            co_return;
        }
        const QString text = userFacingErrorMessage(failure, QStringLiteral("首页数据加载失败，请稍后重试"));
        m_loading = false;
        m_showLoadingBar = false;
        m_loadingBar.stop();
        m_loadError = hadData ? literal(QStringLiteral("数据更新失败，当前显示上次首页数据。")) + literal(text) // joined-text: ok
                              : literal(text); // (two whole sentences, each read through its row)
        Q_EMIT changed();
        scheduleSilentRetry();
        co_return;
    }

    if (climbLadder) {
        // The pause is not counted against the time limit; the next attempt starts its own
        // watchdog.
        stopWatchdog(generation);
        // By default 700 ms after attempt 0 and 1400 ms after attempt 1; attempt 2 does not climb.
        // A load that stays empty thus fetches four bundles: two on attempt 0, one on each later
        // attempt.
        auto wait = dashboard_load_cycle::pause(m_options.ladderStep * (request.attempt + 1), m_pauses);
        co_await std::move(wait);
        if (stale())
            co_return;
        DashboardLoadRequest next{request.attempt + 1, std::nullopt, true, request.silentRefresh};
        co_await load(std::move(next));
        co_return;
    }

    stopWatchdog(generation);
    const QStringList failures = loadFailures(bundle.month, bundle.repair, bundle.store, bundle.today, m_literal);
    const bool allFailed = isReportedLoadFailure(bundle.store) && isReportedLoadFailure(bundle.today)
                           && isReportedLoadFailure(bundle.month) && isReportedLoadFailure(bundle.repair);
    const std::optional<QString> message = bannerMessage(failures, allFailed, hadData, hasPayload, m_literal);

    // Must be computed before `merged` is moved into m_parts.
    const bool differs = fingerprint(merged) != fingerprint(m_parts);
    if (!request.silentRefresh || differs) {
        m_parts = std::move(merged);
        m_loading = false;
        m_showLoadingBar = false;
        m_loadingBar.stop();
        m_loadError = message;
        Q_EMIT changed();
    } else if (m_loading || m_loadError != message) {
        m_loading = false;
        m_showLoadingBar = false;
        m_loadingBar.stop();
        m_loadError = message;
        Q_EMIT changed();
    }

    if (hasPayload) {
        m_silentRetry.stop();
        // hasPayload can be true from kept figures alone. Without this test, a load whose four
        // main parts all failed would save the old figures under a new timestamp and announce
        // success.
        if (!allFailed) {
            m_nextRetry = m_options.silentRetry;
            saveCache(userId);
            Q_EMIT loadSucceeded(forced);
            syncHomeSummary();
        }
    } else {
        // Nothing to show after the last attempt, or after a quiet retry's single bundle: the
        // back-off takes over from here.
        scheduleSilentRetry();
    }
}

#include "core/auth/account_status_checker.h"

#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAccountCheck, "qnz.auth.status")

namespace {

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

AccountStatusChecker::AccountStatusChecker(std::chrono::milliseconds interval, Clock clock, ApiClient *client,
                                           QObject *parent)
    : QObject(parent)
    , m_interval(interval)
    , m_clock(clock ? std::move(clock) : Clock(steadyNowMs))
    , m_client(client)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &AccountStatusChecker::onApplicationStateChanged);
}

AccountStatusChecker::~AccountStatusChecker() = default;

AccountStatusChecker &AccountStatusChecker::instance()
{
    static AccountStatusChecker checker;
    return checker;
}

void AccountStatusChecker::start()
{
    m_running = true;
    if (m_foreground)
        restartTimer();
}

void AccountStatusChecker::stop()
{
    m_running = false;
    cancelTimer();
}

void AccountStatusChecker::pause()
{
    m_foreground = false;
    cancelTimer();
}

void AccountStatusChecker::resume()
{
    m_foreground = true;
    if (!m_running)
        return;
    restartTimer();
    startDetached(checkNow(true), QStringLiteral("account status check"));
}

bool AccountStatusChecker::isTimerActive() const
{
    return m_timer && m_timer->isActive();
}

void AccountStatusChecker::onNavigation()
{
    startDetached(checkNow(), QStringLiteral("account status check"));
}

void AccountStatusChecker::onApplicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    if (active && !m_foreground)
        resume();
    else if (!active && m_foreground)
        pause();
}

void AccountStatusChecker::resetLastCheck()
{
    m_lastCheckAt.reset();
}

void AccountStatusChecker::restartTimer()
{
    cancelTimer();
    m_timer = new QTimer(this);
    // A precise timer never fires early, so a tick is not mistaken for a check within the interval.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(m_interval);
    connect(m_timer, &QTimer::timeout, this, &AccountStatusChecker::onTick);
    m_timer->start();
}

void AccountStatusChecker::cancelTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
}

void AccountStatusChecker::onTick()
{
    // The timer is scheduled from when it was due, the last check is timed from when it ran: allow for the
    // event loop's lag, or every other tick would fall just inside the interval and be skipped.
    const auto slack = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(1000), m_interval / 20);
    startDetached(checkNow(false, m_interval - slack), QStringLiteral("account status check"));
}

QCoro::Task<void> AccountStatusChecker::checkNow(bool force, std::optional<std::chrono::milliseconds> minInterval)
{
    if (!m_running || !m_foreground || m_checking)
        co_return;
    if (!AppStorage::isInitialized() || !AppStorage::isLoggedIn()
        || AppStorage::token().value_or(QString()).trimmed().isEmpty() || AppStorage::userId().trimmed().isEmpty())
        co_return;

    const qint64 startedAt = now();
    const qint64 holdBack = minInterval.value_or(m_interval).count();
    if (!force && m_lastCheckAt && startedAt - *m_lastCheckAt < holdBack)
        co_return;

    m_checking = true;
    m_lastCheckAt = startedAt;
    QPointer<AccountStatusChecker> self(this);
    ApiClient &client = m_client ? *m_client : ApiClient::instance();
    ApiGetOptions options;
    // No owner: the check belongs to the session, not to a page.
    options.skipContext = true;
    options.dedupe = false;
    options.sessionInvalidHint = QStringLiteral("logged_in_elsewhere");
    try {
        co_await client.get(QStringLiteral("/api/check-user-status.php"), std::move(options));
    } catch (const std::exception &error) {
        // An invalid session has already become an event inside the client; anything else waits for the
        // next check.
        qCInfo(lcAccountCheck) << "account status check failed:" << error.what();
    }
    if (!self)
        co_return;
    m_checking = false;
}

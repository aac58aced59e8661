/*
 * Counts the checks asked for without contacting the backend; resume() forces one only while
 * running, whereas a direct checkNow() counts regardless.
 */
#include "core/auth/account_status_checker_stub.h"

AccountStatusChecker &AccountStatusChecker::instance()
{
    static AccountStatusChecker checker;
    return checker;
}

void AccountStatusChecker::resume()
{
    m_foreground = true;
    if (m_running)
        checkNow(true); // completes at once
}

QCoro::Task<void> AccountStatusChecker::checkNow(bool force, std::optional<std::chrono::milliseconds>)
{
    ++m_checks;
    if (force)
        ++m_forcedChecks;
    co_return;
}

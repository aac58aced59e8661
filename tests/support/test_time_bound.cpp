/*
 * A gtest listener notes the start and end of a test, while a thread of its own wakes about once a
 * second and compares the time spent with the bound in force. Both sides share the test's name,
 * start, bound and flags under one mutex. A test past its bound is named on stderr and the process
 * aborts, so no later test runs. A test reaches the listener through a static pointer to tighten
 * its own bound.
 */
#include "support/test_time_bound.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {
namespace test_time_bound {

// Watches the running test from a thread of its own, so that a test stuck in a long computation (which never
// returns to an event loop) is stopped too.
class TimeBound : public ::testing::EmptyTestEventListener
{
public:
    explicit TimeBound(std::chrono::seconds bound)
        : m_suiteBound(bound), m_bound(bound), m_watcher([this] { watch(); })
    {
        s_current = this;
    }
    ~TimeBound() override
    {
        {
            // Set under the mutex, the flag can't change between the watcher's check and its wait,
            // so the wake-up isn't missed.
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_watcher.join();
        s_current = nullptr;
    }

    static TimeBound *current() { return s_current; }

    void tighten(std::chrono::seconds bound)
    {
        std::lock_guard lock(m_mutex);
        // Compared with the suite's bound, not the current one: under 900, a call with 60 gives 60
        // and a later one with 1000 gives 900.
        m_bound = std::min(bound, m_suiteBound);
    }

    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::lock_guard lock(m_mutex);
        m_name = std::string(info.test_suite_name()) + "." + info.name();
        m_started = std::chrono::steady_clock::now();
        m_bound = m_suiteBound;
        m_running = true;
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            // The wait releases the mutex, which lets the test thread report. An early wake only
            // repeats the check.
            m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_running && std::chrono::steady_clock::now() - m_started > m_bound) {
                std::fprintf(stderr, "\n[  BOUND   ] %s ran past the bound of %lld s on one test\n", m_name.c_str(),
                             static_cast<long long>(m_bound.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    static inline TimeBound *s_current = nullptr;
    const std::chrono::seconds m_suiteBound;
    std::chrono::seconds m_bound;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_name;
    std::chrono::steady_clock::time_point m_started;
    bool m_running = false;
    bool m_done = false;
    std::thread m_watcher; // last: it starts once the members above exist
};

} // namespace test_time_bound
} // namespace

void installTestTimeBound()
{
    long long seconds = 900;
    if (const char *text = std::getenv("QNZ_TEST_BOUND_SECONDS")) {
        char *end = nullptr;
        const long long parsed = std::strtoll(text, &end, 10);
        // "60s" stops at the "s" and "90000" exceeds a day's 86400, so both keep the default.
        if (end != text && *end == '\0' && parsed > 0 && parsed <= 24 * 3600)
            seconds = parsed;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new test_time_bound::TimeBound(std::chrono::seconds(seconds)));
}

void boundThisTest(std::chrono::seconds bound)
{
    if (test_time_bound::TimeBound *watching = test_time_bound::TimeBound::current())
        watching->tighten(bound);
}

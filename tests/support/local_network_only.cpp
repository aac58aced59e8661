/*
 * Gathers the addresses reported by the installed hook in one list and turns a non-empty list into
 * a test failure or, once the tests are over, a message on stderr. The hook may append from
 * another thread, so a mutex guards the list. The listener and the final check both drain it
 * through the same function, so an address is reported once.
 */
#include "support/local_network_only.h"

#include "app/launch_hooks.h"
#include "core/network/local_network_only.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

namespace {
namespace local_network_only_test_guard {

// The addresses asked for since the last test ended; the network stack may ask from a thread of its own.
std::mutex askedMutex;
QStringList asked;

class Reporter : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        const QStringList addresses = takeOutsideHostsAsked();
        if (addresses.isEmpty())
            return;
        ADD_FAILURE() << "a connection to a host outside this machine was asked for while " << info.test_suite_name()
                      << '.' << info.name() << " ran (turned to a refused local port): "
                      << addresses.join(QLatin1String(", ")).toStdString();
    }
};

} // namespace local_network_only_test_guard
} // namespace

QStringList takeOutsideHostsAsked()
{
    // Swapping under the lock empties the list in the same step as reading it: with two addresses
    // recorded, this call returns both and the next returns none.
    std::lock_guard lock(local_network_only_test_guard::askedMutex);
    QStringList taken;
    taken.swap(local_network_only_test_guard::asked);
    return taken;
}

void installLocalNetworkOnly()
{
    local_network_only::install([](const QString &address) {
        std::lock_guard lock(local_network_only_test_guard::askedMutex);
        local_network_only_test_guard::asked << address;
    });
    qputenv(launch_hooks::localNetworkOnlyVariable, "1");
    // Ahead of the result printer, so that the failure belongs to the test and is printed with it.
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener *printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new local_network_only_test_guard::Reporter);
    // Release gave up ownership of the printer, so it must be appended again to keep printing; it
    // is null when no default printer was installed.
    if (printer)
        listeners.Append(printer);
}

bool nothingOutsideAskedAfterTheLastTest()
{
    const QStringList addresses = takeOutsideHostsAsked();
    if (addresses.isEmpty())
        return true;
    // No test is running to carry a failure, so the caller learns of it from the false result.
    std::fprintf(stderr, "a connection to a host outside this machine was asked for after the last test ended (turned "
                         "to a refused local port): %s\n",
                 addresses.join(QLatin1String(", ")).toUtf8().constData());
    return false;
}

// The sample backend of `make run`: the sample shop (tests/support/sample_shop) served on 127.0.0.1.
//   quindaroz_sample_backend [port] [fixtures-dir]        (port 0: any free port; the line printed names it)
//
// Only the shop answers: an endpoint it does not know is a 404. (Serving the fixture folder as files would hand
// the sign-in replies, session tokens included, to a plain GET.)
#include "app/launch_hooks.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_backend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

} // namespace

int main(int argc, char **argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 18080;
    const std::string fixtures = argc > 2 ? argv[2] : std::string(QNZ_FIXTURES_DIR) + "/sample_shop";

    // Started by a test, it keeps to this machine as the test does.
    launch_hooks::applyLocalNetworkOnly();
    std::optional<SampleShop> shop; // outlives the backend that calls it
    TestBackend backend;
    try {
        shop.emplace(fixtures);
        installSampleShop(*shop, backend);
        backend.start(port);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sample backend: %s (port %d)\n", error.what(), port);
        return 1;
    }
    std::printf("sample backend listening on %s, fixtures %s\n", backend.baseUrl().toUtf8().constData(),
                fixtures.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested) {
        struct timespec pause{0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    backend.stop();
    return 0;
}

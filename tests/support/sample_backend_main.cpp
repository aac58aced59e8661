// The sample backend of `make run`: the test backend serving the fixture shop on 127.0.0.1.
//   quindaroz_sample_backend [port] [fixtures-dir]
#include "support/test_backend.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
} // namespace

int main(int argc, char **argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 18080;
    const std::string fixtures = argc > 2 ? argv[2] : std::string(QNZ_FIXTURES_DIR) + "/sample_shop";

    TestBackend backend;
    backend.serveFixtures(fixtures);
    try {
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

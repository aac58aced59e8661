// Test main of every test binary: an offscreen QApplication and a temporary app-data folder of its own, so
// that preferences, caches and keychain fall-back files never touch the developer's real ones.
#include "core/images/widget_capture.h"
#include "core/theme/bundled_resources.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/plain_text_labels.h"
#include "support/local_network_only.h"
#include "support/test_time_bound.h"

#include <QApplication>
#include <QThreadPool>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Offscreen, unless a test run asks for a real window system (the X11 dialog checks under xvfb-run).
    const QByteArray platform = qgetenv("QNZ_TEST_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qnz-test-XXXXXX"));
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("QNZ_TEST_MODE", "1");

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quindaroz"));
    QCoreApplication::setApplicationName(QStringLiteral("quindaroz-tests"));
    initBundledResources();
    PlainTextLabels::install();
    // A busy machine must not fail a test: a toast stays until the test has read it (or a newer one or a dismiss
    // takes it away), and a capture is not given up on because the loop came round late. The tests of the toast's
    // own time and of the capture's limits set these back.
    AppToast::setShortestDisplayForTesting(std::chrono::minutes(5));
    setWidgetCaptureLimitFloorForTesting(std::chrono::seconds(60));
    ::testing::InitGoogleTest(&argc, argv);
    installTestTimeBound();
    installLocalNetworkOnly();
    const int result = RUN_ALL_TESTS();
    // The leak check at exit stops every thread to scan it; a worker still winding down under it (an encoder,
    // a decoder, an idle pool thread expiring) can crash the check on a busy machine. Let them finish first.
    QThreadPool::globalInstance()->waitForDone();
    return nothingOutsideAskedAfterTheLastTest() ? result : 1;
}

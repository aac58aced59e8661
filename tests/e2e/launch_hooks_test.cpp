// The address overrides of the launch hooks (backend and image host): only an http(s) address of this machine is
// taken, so a stray environment variable can never send the stored session token, or the client's picture
// requests, elsewhere. And the client the tests start keeps to this machine (QNZ_LOCAL_NETWORK_ONLY).
#include "app/launch_hooks.h"
#include "build_config.h"
#include "e2e/captured_app_run.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(LaunchHooks, AddressOverridesAcceptOnlyLoopbackWebAddresses)
{
    struct Case {
        const char *value;
        std::optional<QString> accepted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:18081", QStringLiteral("http://127.0.0.1:18081")},
        {" http://127.0.0.1:18081// ", QStringLiteral("http://127.0.0.1:18081")},
        {"https://localhost:8443/shop", QStringLiteral("https://localhost:8443/shop")},
        {"http://[::1]:9000", QStringLiteral("http://[::1]:9000")},
        {"http://127.8.9.10", QStringLiteral("http://127.8.9.10")},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"https://api.example.com", std::nullopt},
        {"http://192.168.1.20:18080", std::nullopt},
        {"http://127.0.0.1.example.com", std::nullopt},
        {"http://localhost.example.com:18080", std::nullopt},
        {"http://user:secret@127.0.0.1:18080", std::nullopt},
        {"http://127.0.0.1:18080?next=https://example.com", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"127.0.0.1:18080", std::nullopt},
        {"http://127.0.0.1:18080/images/", QStringLiteral("http://127.0.0.1:18080/images")},
        {"https://img.quindaroz.com/", std::nullopt},
        {"http://127.0.0.1:18080/images#top", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(launch_hooks::acceptedBackendOverride(QString::fromUtf8(c.value)), c.accepted);
        EXPECT_EQ(launch_hooks::acceptedImageHostOverride(QString::fromUtf8(c.value)), c.accepted);
    }
}

// The client started without the image host's override asks the build's picture host for the inventory's
// pictures: under QNZ_LOCAL_NETWORK_ONLY (which every test process hands on) each such connection is refused and
// its address printed, the line the tests that start the client fail on.
TEST(LaunchHooks, TheClientUnderTestRefusesAHostOutsideThisMachineAndSaysSo)
{
    CapturedAppRun app;
    ASSERT_TRUE(app.ready()) << app.problem();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(launch_hooks::localNetworkOnlyVariable));
    const AuthResult login = app.signIn(QStringLiteral("13800000000"), QStringLiteral("demo123456"));
    ASSERT_TRUE(login.success) << login.message.toStdString();
    runTask(AppStorage::setString(QStringLiteral("web_bridge_initial_route"), QStringLiteral("/pages/inventory/inventory")));
    CapturedAppRun::closeStore();

    QProcessEnvironment environment = app.environment();
    environment.remove(QStringLiteral("QNZ_IMAGE_BASE_URL"));
    environment.remove(QStringLiteral("QNZ_CAPTURE_MAIN_WINDOW")); // it stays up until the test ends it
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProgram(QStringLiteral(QNZ_APP_BINARY));
    std::string printed;
    QObject::connect(&client, &QProcess::readyReadStandardError,
                     [&] { printed += client.readAllStandardError().toStdString(); });
    client.start();
    ASSERT_TRUE(client.waitForStarted(10'000)) << client.errorString().toStdString();
    const auto refusedPictureHost = [&] {
        for (const QString &address : CapturedAppRun::outsideHostsIn(printed)) {
            if (QUrl(address).host() == QLatin1String(BuildConfig::cdnDomain))
                return true;
        }
        return false;
    };
    const bool refused = waitUntil(refusedPictureHost, 90'000);
    const bool running = client.state() == QProcess::Running;
    client.kill();
    client.waitForFinished(10'000);
    EXPECT_TRUE(refused) << printed;
    EXPECT_TRUE(running) << "the refused pictures stopped the client\n" << printed;
}

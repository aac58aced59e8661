// The real application binary, started offscreen in a temporary home.
#include "app/launch_hooks.h"
#include "support/async_test.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AppProcess
{
public:
    explicit AppProcess(const QString &dataHome)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Never the developer's own keychain, and no bus at all: the address names a socket that is not there,
        // so the keychain's probe fails at once. Without an address, libdbus would start a bus of its own where
        // an X display is named: it forks, and under the shipped build's checking allocator the forked child can
        // stop on the allocator's lock, held by another thread at the fork, before it runs dbus-launch, and the
        // start hangs in the probe. The offscreen client needs no display either.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(QNZ_APP_BINARY));
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += QString::fromUtf8(process.readAllStandardOutput()); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { errors += QString::fromUtf8(process.readAllStandardError()); });
        process.start();
    }
    ~AppProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
        // It keeps to this machine (QNZ_LOCAL_NETWORK_ONLY, inherited from the test process).
        errors += QString::fromUtf8(process.readAllStandardError());
        EXPECT_FALSE(errors.contains(QLatin1String(launch_hooks::outsideHostMarker))) << errors.toStdString();
    }

    QStringList lines() const { return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    QTemporaryDir home;
    QProcess process;
    QString output;
    QString errors;
};

} // namespace

TEST(Startup, StagesRunInOrderUpToTheFirstFrame)
{
    QTemporaryDir data;
    AppProcess app(data.path());
    ASSERT_TRUE(waitUntil([&] { return app.output.contains(QStringLiteral("QNZ_BOOT app_post_frame")); }, 20000))
        << app.output.toStdString();
    EXPECT_EQ(app.process.state(), QProcess::Running);
    const QStringList expected = {
        QStringLiteral("QNZ_BOOT main_enter"),
        QStringLiteral("QNZ_BOOT binding_ready"),
        QStringLiteral("QNZ_WECHAT app_boot_begin"),
        QStringLiteral("QNZ_BOOT before_app_storage_init"),
        QStringLiteral("QNZ_BOOT after_app_storage_init"),
        QStringLiteral("QNZ_BOOT after_run_app"),
        QStringLiteral("QNZ_BOOT app_state_init"),
        QStringLiteral("QNZ_BOOT app_build"),
        QStringLiteral("QNZ_BOOT route_request /pages/login/login"),
        QStringLiteral("QNZ_BOOT first_frame"),
        QStringLiteral("QNZ_BOOT app_post_frame"),
    };
    EXPECT_EQ(app.lines(), expected);

    const QString file = data.path() + QStringLiteral("/Quindaroz/Quindaroz/preferences.ini");
    ASSERT_TRUE(waitUntil([&] {
        const QString last = QSettings(file, QSettings::IniFormat).value(QStringLiteral("boot_trace_last")).toString();
        return last.endsWith(QStringLiteral(" first_frame")) || last.endsWith(QStringLiteral(" app_post_frame"));
    }));
    const QString marker = QSettings(file, QSettings::IniFormat).value(QStringLiteral("boot_trace_last")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? (first_frame|app_post_frame)$)"))
                    .match(marker)
                    .hasMatch())
        << marker.toStdString();
}

// Text recognition, the camera and printing, with the libraries behind them, are loaded when first used, not to
// show the sign-in page.
TEST(Startup, TheFirstScreenLoadsNoTextRecognitionCameraOrPrinting)
{
    QTemporaryDir data;
    AppProcess app(data.path());
    ASSERT_TRUE(waitUntil([&] { return app.output.contains(QStringLiteral("QNZ_BOOT app_post_frame")); }, 20000))
        << app.output.toStdString();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    EXPECT_TRUE(mapped.contains(QStringLiteral("libQt6Widgets"))) << "the map should list the loaded libraries";
    for (const char *library : {"libqnz_text_recognition", "libtesseract", "libqnz_camera", "libQt6Multimedia",
                                "libqnz_system_print", "libQt6PrintSupport"})
        EXPECT_FALSE(mapped.contains(QLatin1String(library))) << library;
}

TEST(Startup, WithoutAPreferencesStoreTheProcessEndsInsteadOfLingering)
{
    QTemporaryDir data;
    // The app-data folder cannot be created under a regular file.
    const QString blocker = data.path() + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    AppProcess app(blocker);
    ASSERT_TRUE(app.process.waitForFinished(10000));
    app.output += QString::fromUtf8(app.process.readAllStandardOutput());
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(app.process.exitCode(), 0);
    EXPECT_TRUE(app.output.contains(QStringLiteral("QNZ_BOOT before_app_storage_init"))) << app.output.toStdString();
    EXPECT_FALSE(app.output.contains(QStringLiteral("after_app_storage_init")));
    EXPECT_FALSE(app.output.contains(QStringLiteral("after_run_app")));
    EXPECT_TRUE(app.output.contains(QStringLiteral("QNZ_BOOT startup_scope_error error=cannot create the app-data folder")))
        << app.output.toStdString();
}

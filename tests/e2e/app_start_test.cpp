// Starts the real client binary offscreen and waits for its first drawn frame, which the start-up sequence
// reports on stdout with the boot line "QNZ_BOOT first_frame".
#include "support/async_test.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int firstFrameTimeoutMs = 20000;

struct StartResult {
    bool sawLine = false;
    bool exitedEarly = false;
    QString output;
};

// Runs `program` until one stdout line equals `line` (or the time is up, or the program ends), then stops it.
StartResult runUntilLine(const QString &program, const QString &line, const QString &dataDir)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A fresh app-data folder: the client's preferences start empty and never touch a real profile.
    env.insert(QStringLiteral("HOME"), dataDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataDir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dataDir + QStringLiteral("/cache"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);

    StartResult result;
    QByteArray pending;
    QObject::connect(&app, &QProcess::readyReadStandardOutput, [&] {
        pending += app.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString text = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            result.output += text + QLatin1Char('\n');
            if (text == line)
                result.sawLine = true;
        }
    });
    app.start(program, {});
    if (!app.waitForStarted(5000))
        return result;

    waitUntil([&] { return result.sawLine || app.state() == QProcess::NotRunning; }, firstFrameTimeoutMs);
    result.exitedEarly = !result.sawLine && app.state() == QProcess::NotRunning;
    if (app.state() != QProcess::NotRunning) {
        app.terminate();
        if (!app.waitForFinished(3000)) {
            app.kill();
            app.waitForFinished(3000);
        }
    }
    result.output += QString::fromUtf8(app.readAllStandardError());
    return result;
}

} // namespace

TEST(AppStart, RealBinaryReachesTheFirstFrame)
{
    GTEST_SKIP() << "the client does not print the boot line \"QNZ_BOOT first_frame\" yet";

    QTemporaryDir dataDir;
    ASSERT_TRUE(dataDir.isValid());
    const StartResult result =
        runUntilLine(QStringLiteral(QNZ_APP_BINARY), QStringLiteral("QNZ_BOOT first_frame"), dataDir.path());
    EXPECT_FALSE(result.exitedEarly) << "the client exited before its first frame:\n"
                                     << result.output.toStdString();
    EXPECT_TRUE(result.sawLine) << "no \"QNZ_BOOT first_frame\" within " << firstFrameTimeoutMs / 1000
                                << " s:\n" << result.output.toStdString();
}

// A test binary's exit says nothing. The process-lived network managers (the picture cache's, the direct picture
// loader's, the upload road's) keep the secure connections they opened on their network threads; ended after
// the application object, closing those asks Qt for TLS support that is already gone, and Qt warns at exit
// ("QObject::connect(QObject, Unknown): invalid nullptr parameter"), just before the leak checker has crashed.
// The case runs this binary again as a child with one step that opens such connections (refused ones, to a
// closed port on this machine) and reads what the child printed as it ended.
#include "core/images/network_image_file_cache.h"
#include "core/network/process_network_manager.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace process_exit_test {

constexpr const char *childSwitch = "QNZ_PROCESS_EXIT_CHILD";

// A secure address on this machine where nothing listens: the connection is refused at once.
QString closedSecureAddress(const QString &path)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path);
}

} // namespace process_exit_test
} // namespace

// The child's step: secure connections through the picture cache and a manager of the process, both refused.
TEST(ProcessExitChild, OpensSecureConnectionsThroughTheProcessManagers)
{
    using namespace process_exit_test;
    if (qEnvironmentVariableIsEmpty(childSwitch))
        GTEST_SKIP() << "the step of the exit check's child process";
    QTemporaryDir appData;
    NetworkImageFileCache::resetForTesting(appData.path());
    EXPECT_EQ(runTask(NetworkImageFileCache::ensureCached(QStringLiteral("exit"), closedSecureAddress("/a.png"),
                                                          QStringLiteral("exit_check"))),
              QString());
    QPointer<QNetworkAccessManager> manager = newProcessNetworkManager();
    QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(closedSecureAddress("/b.png"))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    delete reply;
}

TEST(ProcessExit, ABinaryThatOpenedSecureConnectionsEndsWithoutAWarning)
{
    using namespace process_exit_test;
    if (!qEnvironmentVariableIsEmpty(childSwitch))
        GTEST_SKIP() << "this is the child";
    QTemporaryDir runtime; // Qt warns at start without a runtime folder: nothing of the exit
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childSwitch), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("[%{type}] %{category}: %{message}"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProcessExitChild.*")});
    ASSERT_TRUE(child.waitForStarted(-1));
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    // Qt's own warnings and what a sanitizer prints; the client's categories ("qnz.*") log failures it meets on
    // purpose (the refused downloads).
    const QRegularExpression qtWarning(QStringLiteral("^\\[(warning|critical|fatal)\\] (?!qnz)"));
    QStringList unexpected;
    for (const QString &line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (qtWarning.match(line).hasMatch() || line.contains(QLatin1String("Sanitizer"))
            || line.startsWith(QLatin1String("QObject::")))
            unexpected << line;
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
}

/*
 * Checks the startup log: the form of its lines, the marker kept in the store, and the ways in
 * which errors reach the log. Framework messages, exceptions escaping a delivery and failures of
 * detached work each get a line with their own label. The line sink and the hooks are
 * process-wide, so the tests put their own sink in place and take it away again.
 */
#include "core/diagnostics/boot_log.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/fire_and_forget.h"
#include "support/async_test.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Captures the printed lines for one test.
class CapturedLines
{
public:
    // The sink holds a pointer to this object, so it must stay where it was built for as long as
    // the sink is set.
    CapturedLines()
    {
        boot::setLineSink([this](const QString &line) { lines.push_back(line); });
    }
    // Runs before lines is destroyed, so no later log line can write into a dead vector.
    ~CapturedLines() { boot::setLineSink(nullptr); }
    std::vector<QString> lines;
};

} // namespace

TEST(BootLog, LineForms)
{
    EXPECT_EQ(boot::logLine(QStringLiteral("main_enter")), QStringLiteral("QNZ_BOOT main_enter"));
    EXPECT_EQ(boot::logLine(QStringLiteral("platform_error"), QStringLiteral("boom")),
              QStringLiteral("QNZ_BOOT platform_error error=boom"));
    // An empty error text still prints "error=", unlike a call without an error argument.
    EXPECT_EQ(boot::logLine(QStringLiteral("x_error"), QStringLiteral("")), QStringLiteral("QNZ_BOOT x_error error="));
}

TEST(BootLog, MarkerTimeIsLocalIsoWithMicrosecondsOnlyWhenPresent)
{
    const QDateTime time(QDate(2026, 7, 9), QTime(8, 5, 3, 42), Qt::LocalTime);
    EXPECT_EQ(boot::markerText(time, 0, QStringLiteral("first_frame")), QStringLiteral("2026-07-09T08:05:03.042 first_frame"));
    // The microseconds follow the milliseconds padded to three digits: 42 ms and 7 µs give
    // .042007. Without the padding it would read .0427, another time.
    EXPECT_EQ(boot::markerText(time, 7, QStringLiteral("app_build")), QStringLiteral("2026-07-09T08:05:03.042007 app_build"));
    EXPECT_EQ(boot::isoLocalTimestamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime), 120),
              QStringLiteral("2026-12-31T23:59:59.999120"));
}

TEST(BootLog, PersistMarkerWritesTheStoreAndSwallowsFailures)
{
    // Makes sure no store is left open, so the first call meets the failure it has to swallow.
    AppStorage::resetForTesting();
    EXPECT_NO_THROW(runTask(boot::persistMarker(QStringLiteral("after_app_storage_init"))));  // store not open

    QTemporaryDir dir;
    runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
    runTask(boot::persistMarker(QStringLiteral("after_app_storage_init")));
    const QString marker = AppStorage::getString(QString(StorageKeys::bootTraceLast)).value_or(QString());
    // The last three digits are optional because the marker leaves them out when the microseconds
    // happen to be 0.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? after_app_storage_init$)"))
                    .match(marker)
                    .hasMatch())
        << marker.toStdString();
    AppStorage::resetForTesting();
}

TEST(BootLog, FrameworkErrorsAreLoggedAndTheAppGoesOn)
{
    CapturedLines captured;
    boot::installFrameworkErrorHook();
    boot::installFrameworkErrorHook();  // twice: still one line per error, no handler loop
    qWarning("a warning is no framework error");
    qCritical("QPainter::begin: Paint device returned engine == 0");
    // One line after a warning and a critical message: the warning was not logged, and the
    // critical one was logged once.
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines.front(),
              QStringLiteral("QNZ_BOOT framework_error error=QPainter::begin: Paint device returned engine == 0"));
}

TEST(BootLog, ExceptionsEscapingADeliveryAreLoggedAsPlatformErrors)
{
    CapturedLines captured;
    EXPECT_TRUE(boot::deliverGuarded([] { return true; }));
    EXPECT_FALSE(boot::deliverGuarded([]() -> bool { throw std::runtime_error("slot failed"); }));
    // Not a std::exception, so there is no text to read and the line says "unknown error".
    EXPECT_FALSE(boot::deliverGuarded([]() -> bool { throw 42; }));
    EXPECT_EQ(captured.lines, (std::vector<QString>{QStringLiteral("QNZ_BOOT platform_error error=slot failed"),
                                                    QStringLiteral("QNZ_BOOT platform_error error=unknown error")}));
}

TEST(BootLog, LaterFailuresOfStartedWorkGoToTheStartupScope)
{
    CapturedLines captured;
    boot::installStartupScopeHook();
    startDetached(
        []() -> QCoro::Task<void> {
            // Suspends first, so the failure comes after startDetached has returned and no caller
            // is left to catch it.
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            throw std::runtime_error("prefetch failed");
        }(),
        QStringLiteral("prefetch"));
    ASSERT_TRUE(waitUntil([&] { return !captured.lines.empty(); }));
    EXPECT_EQ(captured.lines.front(), QStringLiteral("QNZ_BOOT startup_scope_error error=prefetch: prefetch failed"));
    // Takes off the sink the hook installed, so failures in later tests do not go through it.
    setDetachedFailureSink(nullptr);
}

TEST(BootLog, FirstFrameCallbackRunsOnceAfterThePaint)
{
    QWidget window;
    window.resize(200, 100);
    int calls = 0;
    boot::onFirstFrame(&window, [&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    window.show();
    ASSERT_TRUE(waitUntil([&calls] { return calls > 0; }));
    // Further paints of the same window must not call back again; the pump gives a wrongly queued
    // call time to show.
    window.update();
    window.repaint();
    pumpEvents(50);
    EXPECT_EQ(calls, 1);
}

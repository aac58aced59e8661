// Every desktop module ended while its work is under way. Each module is opened over the sample shop behind a line
// that breaks: replies that never come (they run into the client's time-out) or connections closed as the reads go
// out (the client pauses and asks again). Then the module is ended the two ways a user ends it: signed out from
// the main window (account menu, 退出登录, 退出, and the window goes), and the page closed alone. It is ended while
// its reads are out, with more queued behind the six a host takes at a time, or while they pause before their
// next try; then the test runs past every pause and time-out. A frame resumed into a page or a service that has
// gone stops the test under the sanitizers (a freed read) or the checking allocator (a double free); a Qt warning
// in the session fails it. Then the counter's flow twenty times: the line dropped, Sales Stats, then Me, and a
// sign-out at once.
#include "app/area_registrations.h"
#include "core/auth/session_generation.h"
#include "desktop/profile/desktop_profile_workbench.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/shell/desktop_root_shell.h"
#include "support/line_proxy.h"
#include "support/nothing_pending.h"
#include "support/sign_out_steps.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"

#include <QMessageLogContext>
#include <QSet>

#include <memory>

namespace {
namespace mid_flight_test {

// The warnings and errors Qt itself raises (the client's own categories, "qnz.*", log the faults it meets on
// purpose).
QStringList qtWarnings;
QtMessageHandler previousHandler = nullptr;

void recordQtWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "default");
    // The offscreen platform says what it cannot do for a window; nothing of the program.
    const bool platformNote = message.startsWith(QLatin1String("This plugin does not support"));
    // Qt's own race, not the client's: when a reply's time-out aborts it in the moment its connection closes, the
    // network thread's error is already queued and reaches the aborted reply after its "canceled" error. The
    // client aborts only replies that have not failed (abortUnlessFailed) and cannot see an error still in the
    // queue; seen only on a starved machine.
    const bool queuedErrorAfterAbort
        = message == QLatin1String("QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once.");
    if (type != QtDebugMsg && type != QtInfoMsg && !category.startsWith(QLatin1String("qnz")) && !platformNote
        && !queuedErrorAfterAbort)
        qtWarnings << category + QStringLiteral(": ") + message;
    if (previousHandler)
        previousHandler(type, context, message);
}

// The modules of the walk over failed loads.
const QStringList modules{QStringLiteral("dashboard"), QStringLiteral("statistics"), QStringLiteral("inventory"),
                          QStringLiteral("finance"),   QStringLiteral("debts"),      QStringLiteral("customers"),
                          QStringLiteral("suppliers"), QStringLiteral("repairs"),    QStringLiteral("recycles"),
                          QStringLiteral("staff"),     QStringLiteral("deletion"),   QStringLiteral("profile")};

enum class Fault { timeOut, closedLine };
enum class Ending { signOut, pageClosed };
// When the module is ended: as its first read meets the line, or once reads of a second endpoint have gone out
// (a page whose later reads wait for its first ones: the profile's figures after its user record), or, on a
// page of one endpoint, once that read has been asked again or has ended.
enum class Moment { firstRead, laterReads };

class MidFlight : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        registerAreaModules(DesktopModuleRegistry::instance());
        installSampleShop(shop, backend);
        line = std::make_unique<LineProxy>(backend.port());
        ApiClient::instance().setBaseUrlForTesting(line->baseUrl());
        // Short exchanges and pauses, so that every time-out and retry of a case is over within a second, yet
        // pauses longer than a sign-out takes: the page goes while its reads wait in them, as at a counter.
        limitsBefore = ApiClient::instance().limits();
        ApiClientLimits limits = limitsBefore;
        limits.request = std::chrono::milliseconds(300);
        limits.transfer = std::chrono::milliseconds(400); // past the exchange's limit, as in the application
        limits.retryStep = std::chrono::milliseconds(150);
        ApiClient::instance().setLimits(limits); // the profile's figures pause by the same step
        qtWarnings.clear();
        previousHandler = qInstallMessageHandler(recordQtWarnings);
    }
    void TearDown() override
    {
        shell.reset();
        page.reset();
        EXPECT_TRUE(waitUntilNothingPending());
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(qtWarnings.isEmpty()) << qtWarnings.join(QLatin1Char('\n')).toStdString();
        ApiClient::instance().setLimits(limitsBefore);
        WidgetFixture::TearDown();
        line.reset();
    }

    // The main window with the real module pages, shown on `module`.
    void openInWindow(const QString &module)
    {
        DesktopRootShell::Hooks hooks;
        hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
        hooks.replaceAllRoutes = [this](QString route) { replacedWith << route; };
        hooks.checkAccountStatus = []() -> QCoro::Task<void> { co_return; };
        hooks.cacheAvatar = [](QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
        hooks.showSmartEntryDialog = [](QWidget *, QString) -> QCoro::Task<void> { co_return; };
        hooks.buildModulePage = [](const QString &id, QWidget *parent) -> QWidget * {
            return DesktopModuleRegistry::instance().buildWorkbench(id, parent);
        };
        shell = std::make_unique<DesktopRootShell>(0, window.get(), hooks);
        shell->resize(window->size());
        shell->show();
        if (module != QLatin1String("dashboard"))
            runTask(shell->switchModule(module));
    }

    // The page alone over the window, as the main window builds it (its first arguments, shown).
    void openAlone(const QString &module)
    {
        page.reset(DesktopModuleRegistry::instance().buildWorkbench(module, window.get()));
        ASSERT_TRUE(page);
        page->setGeometry(window->rect());
        page->show();
        if (auto *modulePage = dynamic_cast<DesktopModulePage *>(page.get()))
            modulePage->updateModuleArgs(DesktopModuleArgs{0, true, false});
    }

    // Account menu, 退出登录, 退出: the session ends, then the window goes as the routes replace it.
    void signOut()
    {
        ASSERT_NO_FATAL_FAILURE(signOutThroughAccountMenu(*shell, replacedWith));
        shell.reset();
    }

    // One case: the module opened with the line broken by `fault`, ended by `ending` as soon as the line has
    // met a read (a reply held, or a connection closed: the read then pauses before it is asked again), then
    // run past every pause and time-out.
    void endMidFlight(const QString &module, Fault fault, Ending ending, Moment moment)
    {
        storeBoss(QStringLiteral("10001"));
        ApiClient::instance().clearCache();
        line->setMode(fault == Fault::timeOut ? LineProxy::Mode::hold : LineProxy::Mode::drop);
        const int seen = line->requestsSeen();
        const int dropped = line->dropped();
        if (ending == Ending::signOut)
            ASSERT_NO_FATAL_FAILURE(openInWindow(module));
        else
            ASSERT_NO_FATAL_FAILURE(openAlone(module));
        const auto endpointsSeen = [&] {
            const QStringList since = line->paths().mid(seen);
            return int(QSet<QString>(since.cbegin(), since.cend()).size());
        };
        ASSERT_TRUE(waitUntil([&] {
            if (moment == Moment::laterReads)
                return endpointsSeen() >= 2 || line->requestsSeen() - seen >= 3
                       || (line->requestsSeen() > seen && ApiClient::instance().runningRequests() == 0);
            return fault == Fault::timeOut ? line->requestsSeen() > seen : line->dropped() > dropped;
        })) << "no read reached the line";
        if (ending == Ending::signOut)
            ASSERT_NO_FATAL_FAILURE(signOut());
        else
            page.reset();
        EXPECT_TRUE(waitUntilNothingPending()) << "reads still under way after the page went";
        settleEvents();
        line->setMode(LineProxy::Mode::pass);
    }

    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    std::unique_ptr<LineProxy> line;
    ApiClientLimits limitsBefore;
    std::unique_ptr<DesktopRootShell> shell;
    std::unique_ptr<QWidget> page;
    QStringList replacedWith;
};

} // namespace mid_flight_test
using mid_flight_test::MidFlight;
} // namespace

TEST_F(MidFlight, EveryModuleEndedWhileItsReadsAreOutOrPausingLeavesNothingToResume)
{
    using namespace mid_flight_test;
    for (const QString &module : modules) {
        for (const Fault fault : {Fault::timeOut, Fault::closedLine}) {
            for (const Ending ending : {Ending::signOut, Ending::pageClosed}) {
                for (const Moment moment : {Moment::firstRead, Moment::laterReads}) {
                    SCOPED_TRACE((module + (fault == Fault::timeOut ? QStringLiteral(" time-out") : QStringLiteral(" closed line"))
                                  + (ending == Ending::signOut ? QStringLiteral(" sign-out") : QStringLiteral(" page closed"))
                                  + (moment == Moment::firstRead ? QStringLiteral(", first read") : QStringLiteral(", later reads")))
                                     .toStdString());
                    ASSERT_NO_FATAL_FAILURE(endMidFlight(module, fault, ending, moment));
                }
            }
        }
    }
    EXPECT_EQ(replacedWith.size(), modules.size() * 4) << "each sign-out led to the sign-in page";
}

// At the counter: the line drops, the owner opens Sales Stats, then Me, and signs out at once; twenty times.
TEST_F(MidFlight, LineDroppedSalesStatsThenMeAndASignOutAtOnceTwentyTimes)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        storeBoss(QStringLiteral("10001"));
        ApiClient::instance().clearCache();
        line->setMode(LineProxy::Mode::pass);
        ASSERT_NO_FATAL_FAILURE(openInWindow(QStringLiteral("dashboard")));
        line->setMode(LineProxy::Mode::drop);
        runTask(shell->switchModule(QStringLiteral("statistics")));
        runTask(shell->switchModule(QStringLiteral("profile")));
        ASSERT_NE(shell->modulePage(QStringLiteral("profile")), nullptr);
        // Me's figures are asked for once its user record has failed; the sign-out comes as they fail.
        ASSERT_TRUE(waitUntil([&] { return line->paths().contains(QStringLiteral("/api/get-customers.php")); }));
        ASSERT_NO_FATAL_FAILURE(signOut());
        EXPECT_TRUE(waitUntilNothingPending());
        settleEvents();
    }
    EXPECT_EQ(replacedWith.size(), 20);
}

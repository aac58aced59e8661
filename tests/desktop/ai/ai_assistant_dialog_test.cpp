// The AI assistant's conversation flow against a scripted backend, and the dialog against the sample shop: the
// quick question answered with action chips, the actions within the staff rights, in Chinese and English. The
// screens are kept as pictures in the run's picture folder.
#include "desktop/ai/desktop_ai_assistant_dialog.h"

#include "core/auth/auth_session_cleanup.h"
#include "core/network/api_client.h"
#include "core/routing/app_navigator.h"
#include "core/routing/desktop_module_request.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_toast.h"
#include "features/ai/data/ai_assistant_history_store.h"
#include "features/ai/presentation/ai_assistant_conversation.h"
#include "support/held_reply.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
namespace ai_assistant_dialog_test {

const std::string startPath = "/api/ai-voice/session/start.php";
const std::string messagePath = "/api/ai-voice/session/message.php";
const std::string heartbeatPath = "/api/ai-voice/session/heartbeat.php";
const std::string stopPath = "/api/ai-voice/session/stop.php";

// The text is pasted into the JSON unescaped, so it must not contain quotes or backslashes. The
// delay leaves the question pending long enough for a test to act in the meantime.
TestBackend::Response reply(const std::string &text, int delayMs = 0)
{
    TestBackend::Response response = TestBackend::json(R"({"success":true,"data":{"reply":")" + text + R"("}})");
    response.delayMs = delayMs;
    return response;
}

// A refusal that names the session as ended, on which the conversation opens a new session and
// sends the question again.
const TestBackend::Response ended = TestBackend::json(R"({"success":false,"error_code":"AI_VOICE_SESSION_ENDED","message":"ended"})");

// Shrinks the waits to milliseconds. The keep-alive interval is the backend's number times
// heartbeatUnit, so the scripted 5 becomes 50 ms here.
AiAssistantConversationOptions fastOptions()
{
    AiAssistantConversationOptions options;
    options.thinkingStep = 40ms;
    options.sessionStartPoll = 5ms;
    options.heartbeatUnit = 10ms;
    return options;
}

// Drives the conversation without any dialog. Start, keep-alive and stop are answered successfully
// by default; the message route is left to each test, which may also replace a default by
// registering the same path again.
class AiAssistantFlow : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        storeBoss();
        backend.on("POST", startPath, TestBackend::json(R"({"success":true,"data":{"session_id":"s1","limits":{"heartbeat_seconds":5},"text_ai_enabled":true}})"));
        backend.on("POST", heartbeatPath, TestBackend::json(R"({"success":true})"));
        backend.on("POST", stopPath, TestBackend::json(R"({"success":true})"));
    }
    // The session start runs in the background after initialize(), so this returns only once a
    // session exists. A test whose start is meant to fail has to build the conversation itself, as
    // the wait here would run to its limit.
    std::unique_ptr<AiAssistantConversation> open(AiAssistantConversationOptions options = fastOptions())
    {
        auto conversation = std::make_unique<AiAssistantConversation>(nullptr, options);
        conversation->initialize();
        EXPECT_TRUE(QTest::qWaitFor([&] { return conversation->session().has_value(); }, 20000));
        return conversation;
    }
    // Index 0 is the welcome message, which is why callers compare from mid(1) or look at last().
    static QStringList texts(const AiAssistantConversation &conversation)
    {
        QStringList out;
        for (const AiAssistantMessage &message : conversation.messages())
            out.append(message.text);
        return out;
    }
    // Waits for the end of the whole send, including a session restart and the second attempt
    // inside it, so the last message is final when this returns.
    static void ask(AiAssistantConversation &conversation, const QString &question)
    {
        startDetached(conversation.send(question));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !conversation.isSending(); }, 20000));
    }
};

// Runs the real dialog over the fixture's window. A test either stores a bare account or installs
// the sample shop as the backend before it opens the dialog.
class AiAssistantDialogScreen : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The pending module is static state that outlives a test; left set, it would be read as
        // the result of the next test's action.
        DesktopModuleRequest::resetForTesting();
    }
    void TearDown() override
    {
        // The toast is also reached through static calls, so one left showing could be read by the
        // next test's toast().
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }
    // Waits for the stored history only, not for a session: a test that asks a question must wait
    // for the session too. The dialog deletes itself after closing, so the returned pointer must
    // not be used past close() except through a QPointer.
    DesktopAiAssistantDialog *openDialog()
    {
        auto *dialog = new DesktopAiAssistantDialog(window.get(), fastOptions());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->conversation()->historyLoaded(); }, 20000));
        return dialog;
    }
    // Gives an empty string when no toast is showing, so comparing with QString() checks that none
    // appeared.
    static QString toast()
    {
        const auto shown = AppToast::visible();
        return shown ? shown->text : QString();
    }
    void keep(QWidget *widget, const QString &name) const
    {
        test_shots::keep(widget, name);
    }
    // GoogleTest builds a new fixture object for each test, so a date set on the shop in one test
    // does not reach another.
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace ai_assistant_dialog_test
} // namespace

using ai_assistant_dialog_test::AiAssistantDialogScreen;
using ai_assistant_dialog_test::AiAssistantFlow;
using namespace ai_assistant_dialog_test;

// One welcome, one question and one answer make the three messages expected in the store.
TEST_F(AiAssistantFlow, FirstQuestionIsStoredWithTheWelcomeAndTheAnswer)
{
    backend.on("POST", messagePath, reply("今天卖了 3 台"));
    auto conversation = open();
    EXPECT_EQ(conversation->messages().size(), 1);
    ask(*conversation, u"今天卖了多少"_s);
    EXPECT_EQ(texts(*conversation).mid(1), (QStringList{u"今天卖了多少"_s, u"今天卖了 3 台"_s}));
    // The history is read back from the store rather than from the conversation, so the event loop
    // gets a moment to finish a save that may still be pending.
    pumpEvents(20);
    EXPECT_EQ(AiAssistantHistoryStore::load().size(), 3);
    EXPECT_EQ(conversation->statusKey(), u"aiAssistant.status.online"_s);
}

TEST_F(AiAssistantFlow, EndedSessionIsRestartedOnceWithTheSameContext)
{
    // The first attempt is refused and the second answered, all within one ask(): two starts, one
    // from open() and one from the restart, and two message requests.
    backend.onSequence("POST", messagePath, {ended, reply("好的")});
    auto conversation = open();
    ask(*conversation, u"查库存"_s);
    EXPECT_EQ(texts(*conversation).last(), u"好的"_s);
    EXPECT_EQ(backend.countTo(startPath), 2);
    const auto sent = backend.requestsTo(messagePath);
    ASSERT_EQ(sent.size(), 2u);
    const auto first = parseJson(sent[0].body);
    const auto second = parseJson(sent[1].body);
    // The second attempt must send the same context as the first. A retry that added the question
    // or the refusal to the conversation before resending would make the two differ.
    EXPECT_EQ(toJsonText(*member(*first, "conversation")), toJsonText(*member(*second, "conversation")));
    // A null QString equals an empty one, so this checks that the question's text was really sent.
    EXPECT_NE(valueText(member(*first, "text")), QString());

    // When the new session is refused as well, there is no third attempt: the user gets a line
    // asking to send the question again.
    backend.onSequence("POST", messagePath, {ended, ended});
    ask(*conversation, u"再查一次"_s);
    EXPECT_EQ(texts(*conversation).last(), u"会话已重新连接，请再次发送刚才的问题。"_s);
}

TEST_F(AiAssistantFlow, FailuresBecomeOneLine)
{
    struct Case {
        TestBackend::Response response;
        QString line;
    };
    // A readable message from the backend wins over the sentence for its status, as the two plain
    // 500 rows show. The AI_VOICE_DISABLED row gives no HTTP status of its own, so its line comes
    // from the error code.
    const std::vector<Case> cases = {
        {TestBackend::json(R"({"success":false})", 404), u"网络请求失败，请稍后再试"_s},
        {TestBackend::json(R"({"success":false,"message":"后台繁忙"})", 500), u"后台繁忙"_s},
        {TestBackend::json(R"({"success":false})", 500), u"智能客服服务暂时不可用"_s},
        {TestBackend::json(R"({"success":false,"error_code":"AI_VOICE_DISABLED"})"), u"智能客服服务暂时未开启，请稍后再试。"_s},
        {TestBackend::json(R"({"success":false})", 401), u"登录已失效，请重新登录后再使用智能客服。"_s},
        // A raw database failure is never shown nor kept: the sentence of its status stands in its place.
        {TestBackend::json(R"({"success":false,"message":"SQLSTATE[HY000]: General error in /www/wwwroot/ai.php"})", 500),
         u"智能客服服务暂时不可用"_s},
    };
    auto conversation = open();
    for (const Case &c : cases) {
        // Registering the route again replaces the previous answer, so a single conversation goes
        // through all the failures in order and carries its session state from one to the next.
        backend.on("POST", messagePath, c.response);
        ask(*conversation, u"问题"_s);
        EXPECT_EQ(texts(*conversation).last(), c.line);
    }
    EXPECT_EQ(backend.countTo(startPath), 3) << "a 404 counts as an ended session: a new start for the retry, and the"
                                                " next question opens another after the second one";
    // Six questions make seven requests: the 404 is sent twice, 2 + 5 = 7. Together with the three
    // starts this shows that the 500s, the disabled code and the 401 are neither retried nor open
    // a session of their own.
    EXPECT_EQ(backend.countTo(messagePath), 7);
}

TEST_F(AiAssistantFlow, FailedStartIsReportedOnce)
{
    backend.on("POST", startPath, TestBackend::json(R"({"success":false,"message":"未开通"})"));
    // Built by hand because open() waits for a session, which never comes here; the status key is
    // what shows that the start has failed.
    auto conversation = std::make_unique<AiAssistantConversation>(nullptr, fastOptions());
    conversation->initialize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return conversation->statusKey() == u"aiAssistant.status.unavailable"_s; }, 20000));
    EXPECT_EQ(conversation->messages().size(), 1) << "a silent start adds nothing";
    // Only a question brings the failure into the chat, with the backend's own message standing
    // where the answer would be.
    ask(*conversation, u"你好"_s);
    EXPECT_EQ(texts(*conversation).mid(1), (QStringList{u"你好"_s, u"未开通"_s}));
}

TEST_F(AiAssistantFlow, ThinkingHintTurnsWhileTheAnswerIsAwaited)
{
    // Hints change every 40 ms, so a 400 ms answer leaves ample room for the four changes needed:
    // three different texts and the return to the first.
    backend.on("POST", messagePath, reply("ok", 400));
    auto conversation = open();
    QStringList shown;
    // Connected before the question is asked, so the first hint is recorded too; the order checked
    // below starts from it.
    QObject::connect(conversation.get(), &AiAssistantConversation::thinkingChanged, conversation.get(),
                     [&] { shown.append(conversation->thinkingText()); });
    ask(*conversation, u"今天卖了多少"_s);
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{u"正在统计经营数据"_s, u"正在读取只读数据"_s, u"正在整理回答"_s, u"正在统计经营数据"_s}));
}

TEST_F(AiAssistantFlow, KeepAliveStopsWhileInactiveAndGoesAtOnceOnResume)
{
    // Every keep-alive sent has been answered and read by the client: nothing of it is still under way.
    const auto keepAlivesSettled = [&] {
        // Both halves are needed. The backend counts only requests that have reached it, so one
        // that has left the client but not yet arrived shows up only in the client's running
        // count.
        return backend.answeredTo(heartbeatPath) == backend.countTo(heartbeatPath)
               && ApiClient::instance().runningRequests() == 0;
    };
    auto conversation = open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.countTo(heartbeatPath) >= 2; }, 20000)) << "every 5 units of 10 ms";
    // A keep-alive may already be on its way at this moment. The count is therefore taken only
    // after all of them have settled; otherwise a late arrival would look like one sent while
    // inactive.
    conversation->setApplicationActive(false);
    EXPECT_FALSE(conversation->heartbeatRunning());
    ASSERT_TRUE(waitUntil(keepAlivesSettled));
    const int before = backend.countTo(heartbeatPath);
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(backend.countTo(heartbeatPath), before);

    // With a keep-alive due only after hours, the one sent on resuming is the immediate one.
    AiAssistantConversationOptions slow = fastOptions();
    // Five units of one hour put the next regular keep-alive five hours away, so the timer cannot
    // account for the one counted after resuming.
    slow.heartbeatUnit = 1h;
    // The first conversation still exists and shares this backend, but it stays inactive, so the
    // keep-alives counted from here on come from this one alone.
    auto resumed = open(slow);
    resumed->setApplicationActive(false);
    ASSERT_TRUE(waitUntil(keepAlivesSettled));
    const int quiet = backend.countTo(heartbeatPath);
    resumed->setApplicationActive(true);
    // Exact equality with quiet + 1 asks for a single keep-alive on resuming.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.countTo(heartbeatPath) == quiet + 1; }, 20000));
    EXPECT_TRUE(resumed->heartbeatRunning());
    EXPECT_TRUE(waitUntil(keepAlivesSettled));
}

TEST_F(AiAssistantFlow, ClosingDuringAQuestionStopsTheSessionAndAddsNoAnswer)
{
    backend.on("POST", messagePath, reply("late", 300));
    auto conversation = open();
    startDetached(conversation->send(u"今天卖了多少"_s));
    // Closing waits until the question has reached the backend, so that close() really meets a
    // call under way rather than one not yet sent.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.countTo(messagePath) == 1; }, 20000));
    conversation->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.countTo(stopPath) == 1; }, 20000));
    // The late answer has gone out to the client, which had closed: nothing is added for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.answeredTo(messagePath) == 1; }, 20000));
    // Gives the client time to deal with the late answer. Without this wait the check below could
    // pass merely because the answer had not been read yet.
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_EQ(texts(*conversation).last(), u"今天卖了多少"_s);
    const auto stop = parseJson(backend.requestsTo(stopPath).front().body);
    EXPECT_EQ(valueText(member(*stop, "reason")), u"page_dispose"_s);
}

// The assistant's calls carry the session's token: a logout aborts a call under way (it ends while the backend
// still holds its answer), the conversation's question adds no answer and no failure line, and no keep-alive,
// stop or other call of the assistant leaves after it.
TEST_F(AiAssistantFlow, ALogoutAbortsTheQuestionUnderWayAndNothingLeavesAfterIt)
{
    // Keeps the answers back until release() is called, so the calls can end only through the
    // logout. The guard on the next line lets them go even when a failed ASSERT leaves the test
    // early.
    auto held = std::make_shared<HeldReply>();
    const auto release = HeldReply::releasedAtExit(held);
    backend.on("POST", messagePath, HeldReply::route(held, [](const TestBackend::Request &) { return reply("late"); }));
    AiAssistantConversationOptions slowKeepAlive = fastOptions();
    slowKeepAlive.heartbeatUnit = 1000ms; // none is on the wire when the logout comes
    auto conversation = open(slowKeepAlive);
    startDetached(conversation->send(u"今天卖了多少"_s));
    // A second call made directly on the service, beside the conversation's own. The conversation
    // shows nothing for an aborted question, so this one reveals the error code and message that
    // the abort produces.
    AiAssistantService service;
    std::optional<AiAssistantCall<AiAssistantReply>> direct;
    // The lambda takes references as parameters instead of capturing. The temporary closure is
    // gone after this statement, and captures would go with it, while the parameters are kept in
    // the coroutine's frame. The objects they refer to must outlive the task.
    startDetached([](AiAssistantService &client, std::optional<AiAssistantCall<AiAssistantReply>> &out) -> QCoro::Task<void> {
        out = co_await client.sendMessage(u"s1"_s, u"库存多少"_s, {});
    }(service, direct));
    // Two requests, the conversation's and the direct one, must both be waiting at the backend
    // before the logout, or it would have nothing to abort.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo(messagePath) == 2; }, 20000));

    runTask(AuthSessionCleanup::performLocalLogout(false));
    // Counted after the logout has finished and over all paths, so requests made by the logout
    // itself are included and anything beyond this number left later.
    const std::size_t sent = backend.requests().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return direct.has_value() && !conversation->isSending(); }, 20000));
    EXPECT_EQ(direct->errorCode, u"AI_ASSISTANT_SESSION_ENDED"_s);
    EXPECT_EQ(direct->message, u"已退出登录"_s);
    // Both calls have ended by now although the backend has answered neither, which proves that
    // the logout ended them.
    EXPECT_EQ(backend.answeredTo(messagePath), 0) << "ended by the answer, not by the logout";
    EXPECT_FALSE(conversation->session().has_value());
    EXPECT_FALSE(conversation->heartbeatRunning());
    EXPECT_EQ(texts(*conversation).last(), u"今天卖了多少"_s);
    held->release();

    // There is no session any more, so closing must not send a stop request; the heartbeat on the
    // next line must likewise be refused before it reaches the network. The final request count
    // checks both.
    conversation->close();
    EXPECT_EQ(runTask(service.heartbeat(u"s1"_s)).errorCode, u"AI_ASSISTANT_SESSION_ENDED"_s);
    // Waits until both released answers have gone out, so that the final count also covers
    // anything the client might do in response to them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.answeredTo(messagePath) == 2 && backend.idle(); }, 20000));
    settleEvents();
    EXPECT_EQ(backend.requests().size(), sent) << "a call of the assistant left after the logout";
}

TEST(DesktopAiAssistantDialogSize, FollowsTheWindow)
{
    // The width is the window's less 40, up to 1100: 1000 gives 960 and 1280 gives 1100. The
    // height is the window's less 36 in the first two rows, yet a window 1000 high gets 760,
    // slightly less than one 800 high.
    EXPECT_EQ(DesktopAiAssistantDialog::cardSize({1280, 800}), QSize(1100, 764));
    EXPECT_EQ(DesktopAiAssistantDialog::cardSize({1000, 700}), QSize(960, 664));
    EXPECT_EQ(DesktopAiAssistantDialog::cardSize({1400, 1000}), QSize(1100, 760));
    EXPECT_EQ(DesktopAiAssistantDialog::moduleForPage(u"/pkg-account/tonghangquan/tonghangquan"_s), u"community"_s);
    // A page that belongs to no module gives an empty string.
    EXPECT_EQ(DesktopAiAssistantDialog::moduleForPage(u"/pages/product-detail/product-detail"_s), QString());
}

TEST_F(AiAssistantDialogScreen, AnswersAQuickQuestionWithActionChipsInBothLanguages)
{
    installSampleShop(shop, backend);
    for (const SampleAccount &account : shop.accounts())
        if (!account.isStaff())
            runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
    for (const QString &code : {u"zh"_s, u"en"_s}) {
        runTask(languages->setLanguage(code));
        // History is kept in the store between dialogs. Without clearing it, the second language
        // would open with the first one's messages and the count of three below would not hold.
        runTask(AiAssistantHistoryStore::clear());
        DesktopAiAssistantDialog *dialog = openDialog();
        // The same size as the 1280 by 800 row of the size test.
        EXPECT_EQ(dialog->card()->size(), QSize(1100, 764));
        EXPECT_NE(dialog->findChild<QWidget *>(u"aiAssistantSidePane"_s), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->conversation()->session().has_value(); }, 20000));
        QList<QPushButton *> tiles = dialog->findChildren<QPushButton *>(u"aiAssistantQuickTile"_s);
        ASSERT_EQ(tiles.size(), 4);
        EXPECT_EQ(tiles.first()->text(), code == u"zh"_s ? u"今天卖了多少"_s : u"How many sales today?"_s);
        tiles.first()->click();
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->conversation()->messages().size() == 3; }, 20000));
        pumpEvents(50);
        QStringList chips;
        for (QPushButton *chip : dialog->findChildren<QPushButton *>(u"aiAssistantActionChip"_s))
            chips.append(chip->text());
        // The same two labels are expected in both passes, unlike the tile's text, which changes
        // with the language.
        EXPECT_EQ(chips, (QStringList{u"查看库存"_s, u"去开单"_s})) << "the outside address is dropped";
        keep(dialog, u"ai_dialog_"_s + code);
        dialog->close();
        // The closed dialog is deleted through the event loop, so it gets time to go before the
        // next pass opens another.
        pumpEvents(50);
    }
}

TEST_F(AiAssistantDialogScreen, ActionsLeadToModulesWithinTheStaffRights)
{
    storeBoss();
    DesktopAiAssistantDialog *dialog = openDialog();
    // A path the app does not offer ends in a toast, and the dialog stays usable for the next
    // action.
    runTask(dialog->openAction({u"去外面"_s, u"/pages/not-allowed/x"_s}));
    EXPECT_EQ(toast(), u"这个入口暂时打不开"_s);

    // The next action closes the dialog, which then deletes itself, so the wait below may find it
    // either hidden or already gone.
    QPointer<DesktopAiAssistantDialog> guard(dialog);
    runTask(dialog->openAction({u"库存"_s, u"/pages/inventory/inventory"_s}));
    EXPECT_EQ(DesktopModuleRequest::pendingModule(), u"inventory"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 20000)) << "the dialog closes";

    storeStaff(u"12"_s, u"77"_s, R"({"permissions":{"can_sell":false}})", R"({"permissions":{"can_sell":false}})");
    // The module requested by the owner's action is still pending; unless it is cleared, the check
    // that the refused staff actions request nothing would fail.
    DesktopModuleRequest::resetForTesting();
    dialog = openDialog();
    runTask(dialog->openAction({u"开单"_s, u"/pages/add-sale/add-sale?productId=5"_s}));
    EXPECT_EQ(toast(), u"您没有权限进行此操作，请联系店主授权"_s);
    // Refused for a different reason than the sale: this page is for the owner alone, so the
    // message differs from the one for a missing staff right.
    runTask(dialog->openAction({u"员工"_s, u"/pkg-staff/staff-management/staff-management"_s}));
    EXPECT_EQ(toast(), u"该功能仅店主账号可操作"_s);
    EXPECT_TRUE(DesktopModuleRequest::pendingModule().isNull());
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
}

// An action that opens a page leaves the assistant open beneath it, with its conversation: a full page covers it
// until the page closes, a transparent route (a dialog host) leaves it in sight.
TEST_F(AiAssistantDialogScreen, AnOpenedPageKeepsTheAssistantOpenBeneath)
{
    storeBoss();
    // A minimal route table: every name leads to an empty widget, and only the language page is
    // given the transparent kind, so the route kind is what separates the two cases below.
    AppNavigator navigator([](const AppRouteSettings &settings) {
        AppRouteSpec spec;
        spec.settings = settings;
        spec.pageName = settings.name;
        spec.kind = settings.name == QLatin1String("/pkg-account/language/language") ? AppRouteKind::dialogHost
                                                                                      : AppRouteKind::page;
        spec.build = [](AppRoute *) { return new QWidget; };
        return spec;
    });
    navigator.host()->setParent(window.get());
    navigator.host()->resize(window->size());
    // Giving a widget a new parent hides it, so the host has to be shown again. It is also sized
    // by hand, because no layout does it here.
    navigator.host()->show();
    AppRoute *home = navigator.pushNamed(QStringLiteral("/pages/index/index"));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([home] { return home->page() != nullptr; }));

    const struct {
        const char *path;
        bool inSight;
    } cases[] = {
        {"/pkg-account/about/about", false},
        {"/pkg-account/language/language", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The parent is the home route's page rather than the window, so the dialog belongs to the
        // route that is about to be covered.
        auto *dialog = new DesktopAiAssistantDialog(home->page(), fastOptions());
        dialog->open();
        QPointer<DesktopAiAssistantDialog> guard(dialog);
        bool done = false;
        // This coroutine captures by reference, so its closure is kept in a named variable that
        // must live until the coroutine ends; waiting for done further down ensures that on the
        // normal path.
        auto opening = [&]() -> QCoro::Task<void> {
            // A local of the coroutine, so the action stays alive in its frame while openAction()
            // is suspended for as long as the page is open.
            const AiAssistantAction action{u"页面"_s, QString::fromLatin1(c.path)};
            co_await dialog->openAction(action);
            done = true;
        };
        startDetached(opening());
        ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() && navigator.currentRoute()->name() == c.path; }));
        pumpEvents(20);
        ASSERT_TRUE(guard);
        EXPECT_EQ(dialog->isVisible(), c.inSight);
        EXPECT_FALSE(done) << "the action waits for the page";
        // Waits that flush deferred deletions (QTest::qWaitFor) could drop the popped route before its queued
        // completion reaches the action; the fixture's waits run the plain event loop.
        ASSERT_TRUE(navigator.pop());
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_TRUE(guard) << "still open after the page closed";
        EXPECT_TRUE(dialog->isVisible());
        dialog->close();
        // Unlike in openDialog(), the dialog was not given WA_DeleteOnClose, so it is deleted here
        // before the next case builds its own.
        delete dialog;
    }
}

namespace {
namespace ai_assistant_dialog_test {

// Signs the sample shop's owner in and returns the account's token.
void signInSampleOwner(const SampleShop &shop)
{
    // Staff accounts are skipped. The role is saved together with the token, and the dialog's
    // actions are judged by the owner's rights from then on.
    for (const SampleAccount &account : shop.accounts())
        if (!account.isStaff())
            runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
}

// Asks `question` in the dialog and returns the answer's message.
AiAssistantMessage askInDialog(DesktopAiAssistantDialog *dialog, const QString &question)
{
    AiAssistantConversation *conversation = dialog->conversation();
    EXPECT_TRUE(QTest::qWaitFor([conversation] { return conversation->session().has_value(); }, 20000));
    // Counted once the session is there and before sending. The question and its answer add two,
    // and requiring both as well as the end of sending rules out returning the question itself as
    // the answer.
    const qsizetype before = conversation->messages().size();
    startDetached(conversation->send(question));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !conversation->isSending() && conversation->messages().size() >= before + 2; }, 20000));
    // Returned as a copy, so the message remains valid after the dialog and its conversation are
    // gone.
    return conversation->messages().constLast();
}

} // namespace ai_assistant_dialog_test
} // namespace

// The answer to "today's sales" is the home page's figure of today, after a sale made today, on a day whose month
// sold more than the day itself (an answer made of the month's figures fails).
TEST_F(AiAssistantDialogScreen, TodaysSalesAnswerTheHomePagesFigures)
{
    shop.setToday(QDate(2026, 3, 17)); // the last of the fixture's sale days: its month has seven more
    installSampleShop(shop, backend);
    signInSampleOwner(shop);
    // The sale goes in through the API, dated on the day set above, so the home figures and the
    // assistant's answer both have to take it into account.
    const json::object sale{{"store_id", "store_user_10001"}, {"product_id", "880049"}, {"sale_price", 4321.5},
                            {"total_amount", 4321.5}, {"quantity", 1}, {"payment_method", "cash"},
                            {"sale_date", "2026-03-17"}};
    ApiPostOptions post;
    post.body = sale;
    runTask(ApiClient::instance().post(u"/api/add-sale.php"_s, post));
    // Asks the home page's own endpoint for one period. A reply without data becomes a null value,
    // which has no sales figure and so fails the first assertion below.
    const auto periodFigures = [](const char *period) {
        ApiGetOptions options;
        options.query["period"] = period;
        const json::value home = runTask(ApiClient::instance().get(u"/api/get-dashboard-stats.php"_s, options));
        return member(home, "data") ? *member(home, "data") : json::value();
    };
    const json::value figures = periodFigures("today");
    const json::value month = periodFigures("month");
    ASSERT_GE(firstNonEmptyText(figures, {"sales"}).toDouble(), 1);
    // Guards the test itself: if any figure of the day equalled that of its month, an answer built
    // from the month could pass unnoticed.
    for (const std::string_view key : {"sales", "amount", "profit"})
        ASSERT_NE(firstNonEmptyText(figures, {key}), firstNonEmptyText(month, {key})) << "the day differs from its month: " << key;

    DesktopAiAssistantDialog *dialog = openDialog();
    const QString answer = askInDialog(dialog, u"今天卖了多少"_s).text;
    // The groups are count, amount and profit, in that order; only the profit may be negative.
    static const QRegularExpression pattern(u"今天已售出 (\\d+) 件，销售额 ¥([\\d.]+)，毛利 ¥(-?[\\d.]+)。"_s);
    const QRegularExpressionMatch match = pattern.match(answer);
    ASSERT_TRUE(match.hasMatch()) << answer.toStdString();
    EXPECT_DOUBLE_EQ(match.captured(1).toDouble(), firstNonEmptyText(figures, {"sales"}).toDouble());
    // Compared as numbers, so that a difference in written form, such as 4321.5 against 4321.50,
    // does not matter.
    EXPECT_DOUBLE_EQ(match.captured(2).toDouble(), firstNonEmptyText(figures, {"amount"}).toDouble());
    EXPECT_DOUBLE_EQ(match.captured(3).toDouble(), firstNonEmptyText(figures, {"profit"}).toDouble());
    dialog->close();
    pumpEvents(50);
}

// The sale action names a product the shop has; once that product is gone, pressing it opens nothing and the chat
// says, in the user's language, that the product could not be loaded.
TEST_F(AiAssistantDialogScreen, AnActionWhoseProductIsGoneSaysSoInTheChat)
{
    installSampleShop(shop, backend);
    signInSampleOwner(shop);
    for (const QString &code : {u"zh"_s, u"en"_s}) {
        SCOPED_TRACE(code.toStdString());
        runTask(languages->setLanguage(code));
        runTask(AiAssistantHistoryStore::clear());
        DesktopAiAssistantDialog *dialog = openDialog();
        const AiAssistantMessage answer = askInDialog(dialog, u"今天卖了多少"_s);
        QString path;
        // The product is taken from the answer instead of being fixed in the test, so the check
        // follows whatever product the assistant names.
        for (const AiAssistantAction &action : answer.actions)
            if (action.path.startsWith(u"/pages/add-sale/add-sale?productId="_s))
                path = action.path;
        ASSERT_FALSE(path.isEmpty());
        // Takes everything after the first equals sign, so a path ending in productId=5 gives 5.
        // This relies on productId being the only parameter.
        const QString productId = path.section(u'=', 1);
        ApiGetOptions detail;
        detail.query["product_id"] = toJsonString(productId);
        // Checked before the removal: if the product had never existed, the note below would
        // appear without the deletion having any part in it.
        EXPECT_NO_THROW(runTask(ApiClient::instance().get(u"/api/get-product-detail.php"_s, detail)))
            << "the action names a product of the shop";

        ApiPostOptions removal;
        removal.body = json::object{{"product_id", toJsonString(productId)}};
        // Removed while the dialog still shows the action, so only a fresh lookup at the moment of
        // pressing can notice that the product is gone.
        runTask(ApiClient::instance().post(u"/api/delete-product.php"_s, removal));
        const qsizetype before = dialog->conversation()->messages().size();
        runTask(dialog->openAction({u"去开单"_s, path}));
        // Exactly one message is added: the assistant's note, without a user question before it.
        ASSERT_EQ(dialog->conversation()->messages().size(), before + 1);
        const AiAssistantMessage note = dialog->conversation()->messages().constLast();
        EXPECT_EQ(note.role, u"assistant"_s);
        EXPECT_EQ(note.text, code == u"zh"_s ? u"无法加载编号为 %1 的商品，未能打开此操作。"_s.arg(productId)
                                             : u"Product No. %1 could not be loaded, so this action was not opened."_s.arg(productId));
        EXPECT_EQ(toast(), QString()) << "no page was tried";
        EXPECT_TRUE(dialog->isVisible());
        pumpEvents(50);
        keep(dialog, u"ai_dialog_gone_product_"_s + code);
        dialog->close();
        pumpEvents(50);
    }
}

// The AI assistant's client, records and local history.
#include "features/ai/data/ai_assistant_history_store.h"
#include "features/ai/data/ai_assistant_models.h"
#include "features/ai/data/ai_assistant_service.h"

#include "core/auth/session_fixture.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"

#include <QDateTime>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
namespace ai_assistant_data_test {

// Follows the AI assistant's data from a backend reply to the stored chat. The service tests
// register a reply, run one call to its end and compare the code, message, status and data it
// returns. The model tests feed JSON to the record parsers directly and need neither backend nor
// storage. The history tests use the signed-in account that the session fixture stores, because
// the storage key is built from it.
class Fixture : public SessionFixture
{
protected:
    // Registers the reply first and then sends one heartbeat through a new service. A heartbeat
    // hands back the reply's data as a bare JSON object, so the handling of the envelope can be
    // seen without a record parser in between.
    AiAssistantCall<json::object> heartbeatWith(TestBackend::Response response)
    {
        backend.on("POST", "/api/ai-voice/session/heartbeat.php", response);
        AiAssistantService service;
        return runTask(service.heartbeat(u"s1"_s));
    }

    // The default time is taken anew at each call, so a message made without one is current and
    // within the retention period.
    static AiAssistantMessage message(const QString &role, const QString &text, QDateTime at = QDateTime::currentDateTime())
    {
        return {role, text, {}, {}, at};
    }
};

// The text has to be valid JSON, since the result is dereferenced without a check.
json::value parsed(std::string_view text)
{
    return *parseJson(text);
}

} // namespace ai_assistant_data_test
} // namespace

using AiAssistantServiceTest = ai_assistant_data_test::Fixture;
using AiAssistantHistoryTest = ai_assistant_data_test::Fixture;
using ai_assistant_data_test::parsed;

TEST_F(AiAssistantServiceTest, FailedRepliesBecomeCodeMessageAndStatus)
{
    struct Case {
        const char *name;
        TestBackend::Response response;
        // A usable error_code from the backend wins. Otherwise the status decides: 401 asks for a
        // login, 500, 502 and 503 are server errors, and a refusal inside a 200 is a failed
        // request.
        QString code;
        // A short plain sentence reaches the user as it is, while an HTML page or database text is
        // replaced by a fixed one. The line of 200,000 characters comes out as 237 of them and
        // three dots, 240 in all.
        QString message;
        int status;
    };
    const QString html = u"<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1>"
                         u"<hr><center>nginx</center></body></html>"_s;
    const std::vector<Case> cases = {
        {"200 with success false and nothing else", TestBackend::json(R"({"success":false})"),
         u"AI_ASSISTANT_REQUEST_FAILED"_s, u"网络请求失败，请稍后再试"_s, 200},
        {"503 of one plain line", {503, "服务维护中，请十分钟后再试", "text/plain", {}, 0},
         u"AI_ASSISTANT_SERVER_ERROR"_s, u"服务维护中，请十分钟后再试"_s, 503},
        {"502 HTML page", {502, html.toStdString(), "text/html", {}, 0},
         u"AI_ASSISTANT_SERVER_ERROR"_s, u"智能客服服务暂时不可用"_s, 502},
        {"401 with a blank error_code and an errorCode", TestBackend::json(R"({"error_code":"","errorCode":"X"})", 401),
         u"AUTH_REQUIRED"_s, u"登录已失效，请重新登录"_s, 401},
        {"backend code and message", TestBackend::json(R"({"success":0,"error_code":"AI_VOICE_DISABLED","message":"关闭"})"),
         u"AI_VOICE_DISABLED"_s, u"关闭"_s, 200},
        // The message is the backend's, cleaned and cut as every failure sentence: never internals or a page of text.
        {"a database error", TestBackend::json(R"({"success":false,"message":"SQLSTATE[42S22]: Unknown column 'x' in /www/wwwroot/api/ai.php"})", 500),
         u"AI_ASSISTANT_SERVER_ERROR"_s, u"智能客服服务暂时不可用"_s, 500},
        {"a prefixed message", TestBackend::json(R"({"success":false,"message":"Exception: 今日次数已用完"})"),
         u"AI_ASSISTANT_REQUEST_FAILED"_s, u"今日次数已用完"_s, 200},
        {"a line of 200,000 characters", TestBackend::json(R"({"success":false,"message":")" + std::string(200'000, 'x') + R"("})"),
         u"AI_ASSISTANT_REQUEST_FAILED"_s, QString(237, u'x') + u"..."_s, 200},
    };
    for (const Case &c : cases) {
        const auto call = heartbeatWith(c.response);
        EXPECT_FALSE(call.succeeded()) << c.name;
        EXPECT_EQ(call.errorCode, c.code) << c.name;
        EXPECT_EQ(call.message, c.message) << c.name;
        EXPECT_EQ(call.status, c.status) << c.name;
    }
}

TEST_F(AiAssistantServiceTest, SuccessFlagsAndTheEnvelopeAsData)
{
    // The flag is trimmed and may be text or a number, and a reply without any flag counts as a
    // success too.
    for (const char *body : {R"({"success":"yes ","x":1})", R"({"success":"1","x":1})", R"({"success":1,"x":1})", R"({"x":1})"}) {
        const auto call = heartbeatWith(TestBackend::json(body));
        ASSERT_TRUE(call.succeeded()) << body;
        EXPECT_EQ(valueText(member(*call.data, "x")), u"1"_s) << "no data object: the whole reply is the data";
    }
    // The text "ok" is no success here, and neither is the text "false", although it is not empty.
    for (const char *body : {R"({"success":"ok"})", R"({"success":"false"})", R"({"success":0})"})
        EXPECT_FALSE(heartbeatWith(TestBackend::json(body)).succeeded()) << body;
    // A successful call reports 200 even though the backend answered 201, and with a data object
    // present only that object is handed on.
    const auto call = heartbeatWith(TestBackend::json(R"({"success":true,"data":{"alive":true}})", 201));
    ASSERT_TRUE(call.succeeded());
    EXPECT_EQ(call.status, 200);
    EXPECT_TRUE(member(*call.data, "alive")->as_bool());
}

TEST_F(AiAssistantServiceTest, StartSendsHeadersLocaleAndReadsTheSession)
{
    // The boss has to be stored before the first call, because the Authorization header checked
    // below carries this session's token.
    storeBoss();
    backend.on("POST", "/api/ai-voice/session/start.php",
               TestBackend::json(R"({"success":true,"data":{"session_id":7,"limits":{"heartbeat_seconds":"3"}}})"));
    using Pair = std::pair<const char *, const char *>;
    // Each stored app language maps to one locale; fr has none of its own and falls back to zh-CN.
    for (const auto &[language, expected] : {Pair{"ug", "ug-CN"}, Pair{"en", "en-US"}, Pair{"fr", "zh-CN"}}) {
        runTask(AppStorage::setLanguage(QString::fromLatin1(language)));
        AiAssistantService service;
        const auto call = runTask(service.startSession());
        ASSERT_TRUE(call.succeeded());
        // The backend sent the number 7, and the id is kept as text.
        EXPECT_EQ(call.data->sessionId, u"7"_s);
        // The backend asked for "3" seconds, which is read from text and raised to the minimum of
        // 5.
        EXPECT_EQ(call.data->heartbeatSeconds, 5);
        // The backend keeps the requests of earlier languages, so the newest one is the one to
        // look at.
        const auto request = backend.requestsTo("/api/ai-voice/session/start.php").back();
        const json::value body = parsed(request.body);
        EXPECT_EQ(valueText(member(body, "locale")), QString::fromLatin1(expected));
        EXPECT_TRUE(valueText(member(body, "client_session_id")).startsWith(u"app_ai_"_s));
        EXPECT_EQ(request.header("X-Client-Version"), "1.1.80");
        EXPECT_EQ(request.header("X-Client-Channel"), "desktop");
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-boss");
    }
    // A success without a session id is of no use to the client, which reports its own code and a
    // status of 0 instead of the reply's 200.
    backend.on("POST", "/api/ai-voice/session/start.php", TestBackend::json(R"({"success":true,"data":{"x":1}})"));
    AiAssistantService service;
    const auto broken = runTask(service.startSession());
    EXPECT_EQ(broken.errorCode, u"INVALID_SESSION_RESPONSE"_s);
    EXPECT_EQ(broken.status, 0);
}

// An answer is read as every other reply: one escaped lone surrogate or one missing comma loses nothing.
TEST_F(AiAssistantServiceTest, AnswersAreReadAsEveryOtherReply)
{
    // In a raw string the backslash is kept, so the first body carries the escape itself: half of
    // a surrogate pair, read as the replacement character U+FFFD. The second body lacks the comma
    // after the reply text and the one before the success flag.
    const struct {
        const char *body;
        QString reply;
    } cases[] = {
        {R"({"success":true,"data":{"reply":"库存 3 台\ud83d"}})", u"库存 3 台\uFFFD"_s},
        {R"({"data":{"reply":"库存 3 台" "actions":[]} "success":true})", u"库存 3 台"_s},
    };
    AiAssistantService service;
    for (const auto &c : cases) {
        // Registering the same path again replaces the previous reply.
        backend.on("POST", "/api/ai-voice/session/message.php", TestBackend::json(c.body));
        const auto call = runTask(service.sendMessage(u"s"_s, u"库存"_s, {}));
        ASSERT_TRUE(call.succeeded()) << c.body;
        EXPECT_EQ(call.data->reply, c.reply) << c.body;
    }
}

TEST_F(AiAssistantServiceTest, BlankIdsSendNothingAndAClosedPortFailsWithStatusZero)
{
    AiAssistantService service;
    // An id of spaces is refused before anything is sent, so the 400 comes from the client and not
    // from a reply.
    const auto call = runTask(service.heartbeat(u"  "_s));
    EXPECT_EQ(call.errorCode, u"SESSION_ID_REQUIRED"_s);
    EXPECT_EQ(call.status, 400);
    runTask(service.stopSession(u" "_s));
    // Covers both the heartbeat and the stop above, and has to come before the calls below, which
    // do reach the backend.
    EXPECT_EQ(backend.requests().size(), 0u);

    // A reply text of spaces counts as missing, even under a success flag.
    backend.on("POST", "/api/ai-voice/session/message.php", TestBackend::json(R"({"success":true,"data":{"reply":"  "}})"));
    EXPECT_EQ(runTask(service.sendMessage(u"s"_s, u"q"_s, {})).errorCode, u"INVALID_MESSAGE_RESPONSE"_s);

    // Nothing is expected to listen on this port. Without an HTTP reply there is no status to
    // report, hence 0 and the general message.
    AiAssistantService nowhere({}, u"http://127.0.0.1:1"_s);
    const auto refused = runTask(nowhere.heartbeat(u"s"_s));
    EXPECT_EQ(refused.errorCode, u"AI_ASSISTANT_REQUEST_FAILED"_s);
    EXPECT_EQ(refused.message, u"网络请求失败，请稍后再试"_s);
    EXPECT_EQ(refused.status, 0);

    backend.on("POST", "/api/ai-voice/session/heartbeat.php", TestBackend::Response{200, "{}", "application/json", {}, 400});
    AiAssistantServiceLimits limits;
    // The limit is lowered for this service alone, so that the held-back reply comes too late and
    // the test stays short. A timeout has its own code, unlike the refused connection above.
    limits.heartbeat = std::chrono::milliseconds(100);
    AiAssistantService slow(limits);
    EXPECT_EQ(runTask(slow.heartbeat(u"s"_s)).errorCode, u"AI_ASSISTANT_TIMEOUT"_s);
}

TEST(AiAssistantModelsTest, SessionLimitsAndFlags)
{
    // Wraps a limits value in an otherwise valid session, as a record without an id gives no
    // session to read the seconds from.
    const auto seconds = [](const char *limits) {
        return AiAssistantSession::fromJson(parsed(std::string(R"({"session_id":"s","limits":)") + limits + "}"))->heartbeatSeconds;
    };
    // The interval is kept between 5 and 60 seconds: "3" becomes 5 and "600" becomes 60.
    // Unreadable or missing limits give 15, and a fraction is cut, so 20.9 gives 20. Both
    // spellings of the key are read.
    EXPECT_EQ(seconds(R"({"heartbeat_seconds":"3"})"), 5);
    EXPECT_EQ(seconds(R"({"heartbeat_seconds":"600"})"), 60);
    EXPECT_EQ(seconds(R"({"heartbeat_seconds":"abc"})"), 15);
    EXPECT_EQ(seconds(R"({"heartbeatSeconds":20.9})"), 20);
    EXPECT_EQ(seconds("null"), 15);
    EXPECT_FALSE(AiAssistantSession::fromJson(parsed(R"({"limits":{}})")));
    EXPECT_EQ(AiAssistantSession::fromJson(parsed(R"({"sessionId":" a "})"))->sessionId, u"a"_s);
    // The values are JSON tokens, so the texts bring their own quotes while 1 and 0 stay numbers.
    for (const char *on : {R"("on")", R"("Yes")", "1"})
        EXPECT_TRUE(AiAssistantSession::fromJson(parsed(std::string(R"({"session_id":"s","text_ai_enabled":)") + on + "}"))->textAiEnabled) << on;
    for (const char *off : {R"("off")", R"("no")", "0"})
        EXPECT_FALSE(AiAssistantSession::fromJson(parsed(std::string(R"({"session_id":"s","text_ai_enabled":)") + off + "}"))->textAiEnabled) << off;
}

TEST(AiAssistantModelsTest, ActionsKeepOnlyAllowedPagesAndAtMostFour)
{
    // Ten actions are offered and four remain. The empty label on the inventory page, the outside
    // link, the double slash, the unknown page and the backslash are dropped. The sale page
    // without a productId comes out as 去库存, leading to the inventory. With 客户 the limit of four is
    // reached, so 五 is left out although its page might be allowed.
    const auto reply = AiAssistantReply::fromJson(parsed(R"({"reply":"ok","actions":[
        {"label":"一","path":"/pages/inventory/inventory"},
        {"label":"","path":"/pages/inventory/inventory"},
        {"label":"外链","path":"https://evil.example/x"},
        {"label":"双斜杠","path":"//x"},
        {"label":"未开放","path":"/pages/unknown/unknown"},
        {"label":"反斜杠","path":"/pages/inventory\\inventory"},
        {"label":"开单","path":"/pages/add-sale/add-sale?productId=12"},
        {"label":"","path":"/pages/add-sale/add-sale"},
        {"label":"客户","path":"/pkg-customer/customer-list/customer-list"},
        {"label":"五","path":"/pages/statistics/statistics"}],
        "image_url":"http://x.example/a.png"})"));
    ASSERT_TRUE(reply);
    QStringList seen;
    // Label and path are joined into one text, so a single comparison covers both as well as the
    // order.
    for (const AiAssistantAction &action : reply->actions)
        seen.append(action.label + u"|"_s + action.path);
    EXPECT_EQ(seen, (QStringList{u"一|/pages/inventory/inventory"_s, u"开单|/pages/add-sale/add-sale?productId=12"_s,
                                 u"去库存|/pages/inventory/inventory"_s, u"客户|/pkg-customer/customer-list/customer-list"_s}));
    EXPECT_EQ(reply->imageUrl, QString()) << "only https pictures";
    EXPECT_EQ(normalizeAiAssistantImageUrl(u" https://cdn.example/q.png "_s), u"https://cdn.example/q.png"_s);
    // Three slashes leave the host empty, and an https address without a host is refused.
    EXPECT_EQ(normalizeAiAssistantImageUrl(u"https:///nohost.png"_s), QString());
}

TEST(AiAssistantModelsTest, MessagesRolesTimesAndRetention)
{
    // A fixed moment, so that the limits below do not depend on the clock.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000LL);
    // Roles are compared exactly: "User" with a capital is refused just as the unsupported
    // "system" is.
    EXPECT_FALSE(AiAssistantMessage::fromJson(parsed(R"({"role":"User","text":"x"})"), now));
    EXPECT_FALSE(AiAssistantMessage::fromJson(parsed(R"({"role":"system","text":"x"})"), now));
    // A small number is taken as seconds and multiplied by 1000, a large one as milliseconds:
    // 1700000000 and 1700000000000 give the same moment. A time that cannot be read becomes the
    // given now.
    EXPECT_EQ(AiAssistantMessage::fromJson(parsed(R"({"role":"user","text":"x","created_at":1700000000})"), now)->createdAt.toMSecsSinceEpoch(),
              1'700'000'000'000LL);
    EXPECT_EQ(AiAssistantMessage::fromJson(parsed(R"({"role":"user","text":"x","createdAt":1700000000000})"), now)->createdAt.toMSecsSinceEpoch(),
              1'700'000'000'000LL);
    EXPECT_EQ(AiAssistantMessage::fromJson(parsed(R"({"role":"user","text":"x","created_at":"soon"})"), now)->createdAt, now);
    // Thirty days are 2,592,000,000 milliseconds, more than a 32-bit int holds, so the product is
    // computed in 64 bits from its first factor.
    const qint64 month = 30LL * 24 * 3600 * 1000;
    const auto at = [&](qint64 ms) {
        return parsed(R"({"role":"assistant","text":"x","created_at":)" + std::to_string(ms) + "}");
    };
    // The limit itself still counts as fresh; one millisecond more and the message is dropped.
    EXPECT_TRUE(AiAssistantMessage::fromJson(at(now.toMSecsSinceEpoch() - month), now, month));
    EXPECT_FALSE(AiAssistantMessage::fromJson(at(now.toMSecsSinceEpoch() - month - 1), now, month));
    // Seconds too far back for milliseconds: the earliest moment, older than any retention (never a wrapped one).
    const json::value distant = parsed(R"({"role":"user","text":"x","created_at":-1e20})");
    EXPECT_EQ(AiAssistantMessage::fromJson(distant, now)->createdAt.toMSecsSinceEpoch(), std::numeric_limits<qint64>::min());
    // The retention is an optional argument: without it the same record was accepted above, with
    // it the record is refused.
    EXPECT_FALSE(AiAssistantMessage::fromJson(distant, now, month));
}

TEST(AiAssistantModelsTest, ConversationContextAndThinkingHint)
{
    QList<AiAssistantMessage> messages;
    // Messages 0 and 1 have 10 letters and the others 500, each with a letter of its own. The last
    // eight are 2 to 9; cut to 400 units, six of them fill the 2400, counted from the newest. So 4
    // to 9 are sent, the letters e to j, still in their old order.
    for (int i = 0; i < 10; ++i)
        messages.append({i % 2 ? u"assistant"_s : u"user"_s, QString(i < 2 ? 10 : 500, QChar(u'a' + i)), {}, {}, {}});
    const json::array sent = aiAssistantConversationPayload(messages);
    ASSERT_EQ(sent.size(), 6u) << "eight considered, 400 units each, 2400 in all";
    EXPECT_EQ(valueText(member(sent.front(), "text")), QString(400, QChar(u'a' + 4)));
    EXPECT_EQ(valueText(member(sent.back(), "text")), QString(400, QChar(u'a' + 9)));
    const json::array spaced = aiAssistantConversationPayload({{u"user"_s, u"  a \n\t b  "_s, {}, {}, {}}});
    EXPECT_EQ(valueText(member(spaced.front(), "text")), u"a b"_s);

    // The first matching topic wins: this question holds both 后四位 and 今天, and the record search
    // comes before the statistics.
    EXPECT_EQ(aiAssistantThinkingHint(u"后四位 今天"_s), u"正在追踪记录"_s);
    EXPECT_EQ(aiAssistantThinkingHint(u"今天卖了多少"_s), u"正在统计经营数据"_s);
    EXPECT_EQ(aiAssistantThinkingHint(u"有货吗"_s), u"正在查询库存"_s);
    EXPECT_EQ(aiAssistantThinkingHint(u"你好"_s), u"正在思考"_s);
}

TEST(AiAssistantHistoryMaskTest, DigitRunsAndMobiles)
{
    // A run of 15, 17 or 19 digits keeps its last four behind six stars, while runs of 12, 21 and
    // 30 stay whole, so a longer run is not masked in part. An 11-digit mobile number starting
    // with 13 keeps its first three and last four digits; one starting with 12 is no mobile number
    // and stays.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"卡号 123456789012345 结束"_s, u"卡号 ******2345 结束"_s},
        {u"电话13812345678"_s, u"电话138****5678"_s},
        {u"12812345678"_s, u"12812345678"_s},
        {u"1234567890123456789x"_s, u"******6789x"_s},
        {u"123456789012345678901"_s, u"123456789012345678901"_s},
        {u"123456789012"_s, u"123456789012"_s},
        // Several runs: each masked run shortens the text before the next one.
        {u"A 123456789012345 B 13912345678 C 86012345678901234 D"_s, u"A ******2345 B 139****5678 C ******1234 D"_s},
        {u"13812345678 13912345678"_s, u"138****5678 139****5678"_s},
        {u"号123456789012345678901234567890号"_s, u"号123456789012345678901234567890号"_s},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(maskAiAssistantLocalText(in), out) << qPrintable(in);

    // In place: a copy sharing the text keeps it; a text with nothing to mask is reported unchanged.
    const QString original = u"卡 123456789012345"_s;
    // Both strings share one buffer until one is written to, so masking in place must detach the
    // copy first.
    QString shared = original;
    EXPECT_TRUE(maskAiAssistantLocalTextInPlace(shared));
    EXPECT_EQ(shared, u"卡 ******2345"_s);
    EXPECT_EQ(original, u"卡 123456789012345"_s);
    QString plain = u"电话 12812345678"_s;
    EXPECT_FALSE(maskAiAssistantLocalTextInPlace(plain));
}

TEST_F(AiAssistantHistoryTest, KeyPerAccount)
{
    EXPECT_EQ(AiAssistantHistoryStore::storageKey(), QString()) << "no user, no history";
    // The space and the slash are removed from the id, so the parts of the key stay separated by
    // colons alone.
    storeBoss(u"u 12/3"_s);
    EXPECT_EQ(AiAssistantHistoryStore::storageKey(), u"ai_assistant_chat_history:v2:u123:owner:owner"_s);
    // A staff member's history is kept under the boss's id plus the staff id, apart from the
    // boss's own.
    storeStaff(u"12"_s, u"s-9"_s);
    EXPECT_EQ(AiAssistantHistoryStore::storageKey(), u"ai_assistant_chat_history:v2:12:staff:s-9"_s);
}

TEST_F(AiAssistantHistoryTest, SavesMaskedLastHundredAndLoadsThem)
{
    storeBoss();
    QList<AiAssistantMessage> messages;
    // With 150 valid messages, numbers 50 to 149 survive. The system message added last is dropped
    // before the hundred are counted; otherwise the first loaded one would be number 51.
    for (int i = 0; i < 150; ++i)
        messages.append(message(i % 2 ? u"assistant"_s : u"user"_s, u"第%1条 13812345678"_s.arg(i)));
    messages.append(message(u"system"_s, u"dropped"_s));
    runTask(AiAssistantHistoryStore::save(messages));
    const auto stored = parseJson(*AppStorage::getString(AiAssistantHistoryStore::storageKey()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(member(*stored, "version")->as_int64(), 2);
    EXPECT_EQ(memberArray(*stored, "messages")->size(), 100u);
    // Looks at the stored text itself, which shows that the masking happens before writing and not
    // only on loading.
    EXPECT_TRUE(toJsonText(*stored).contains(u"138****5678"_s));
    EXPECT_FALSE(toJsonText(*stored).contains(u"13812345678"_s));
    const QList<AiAssistantMessage> loaded = AiAssistantHistoryStore::load();
    ASSERT_EQ(loaded.size(), 100);
    EXPECT_EQ(loaded.first().text, u"第50条 138****5678"_s);

    // The earlier save left a record behind; saving a list without a single valid message removes
    // it instead of keeping the old one.
    runTask(AiAssistantHistoryStore::save({message(u"system"_s, u"only invalid"_s)}));
    EXPECT_FALSE(AppStorage::getString(AiAssistantHistoryStore::storageKey()));
}

TEST_F(AiAssistantHistoryTest, LegacyRecordMovesAndOldRecordsAreDropped)
{
    storeBoss();
    const QString v2 = AiAssistantHistoryStore::storageKey();
    QString v1 = v2;
    v1.replace(u":v2:"_s, u":v1:"_s);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The same %1 stands in two places and one arg call fills both, so the record and its message
    // are equally recent.
    runTask(AppStorage::setString(v1, uR"({"version":1,"updated_at":%1,"messages":[{"role":"user","text":"卡 123456789012345","created_at":%1}]})"_s.arg(now)));
    const auto loaded = AiAssistantHistoryStore::load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first().text, u"卡 ******2345"_s);
    // The loaded list is returned directly, while the changes to the storage need the event loop
    // before they can be seen.
    pumpEvents(20);
    EXPECT_FALSE(AppStorage::getString(v1)) << "the legacy key is gone";
    ASSERT_TRUE(AppStorage::getString(v2));
    EXPECT_TRUE(AppStorage::getString(v2)->contains(u"******2345"_s));

    // The record was last updated 31 days ago, yet its message is dated now: the age of the record
    // alone is enough to drop everything in it.
    const qint64 old = now - 31LL * 24 * 3600 * 1000;
    runTask(AppStorage::setString(v2, uR"({"version":2,"updated_at":%1,"messages":[{"role":"user","text":"x","created_at":%2}]})"_s.arg(old).arg(now)));
    EXPECT_TRUE(AiAssistantHistoryStore::load().isEmpty());
    pumpEvents(20);
    EXPECT_FALSE(AppStorage::getString(v2));

    // A text that is not JSON gives an empty history and is removed as well, so it is not met
    // again at the next load.
    runTask(AppStorage::setString(v2, u"not json"_s));
    EXPECT_TRUE(AiAssistantHistoryStore::load().isEmpty());
    pumpEvents(20);
    EXPECT_FALSE(AppStorage::getString(v2));
}

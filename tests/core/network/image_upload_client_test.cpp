/*
 * Drives the image upload against a local backend that plays the token, confirm, legacy and CDN
 * endpoints at once. The direct road asks for a token, sends the picture to the CDN and confirms
 * it; certain token refusals lead to the legacy road instead, which retries transient failures.
 * The fixture tests run whole uploads and then read the backend's request log and the temporary
 * copy on disk, which has to be gone however the upload ended. Limits and a replacement road are
 * static settings, so they are reset after each test. The last tests check the pure rules without
 * a network.
 */
#include "core/network/image_upload_client.h"

#include "core/auth/auth_session_cleanup.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/http_client_error.h"
#include "core/storage/storage_fixture.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/user_facing_error.h"
#include "support/held_reply.h"
#include "support/nothing_pending.h"
#include "support/test_backend.h"
#include "support/test_gate.h"

#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoroTimer>

#include <atomic>
#include <future>

namespace {

namespace json = boost::json;

const std::string kTokenPath = "/api/image/upload-token.php";
const std::string kConfirmPath = "/api/image/confirm.php";
const std::string kLegacyPath = "/api/upload-wechat-permanent.php";
// The CDN is a path on the same backend, so one request log covers every step of both roads.
const std::string kCdnPath = "/cdn/upload";

// Gives each test a signed-in session, a running backend and a folder for pictures. Handlers stay
// registered until replaced, while clearRequests empties only the log, so one test can run several
// uploads in a row and count each one's requests from zero.
class ImageUploadClientTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        ASSERT_TRUE(files.isValid());
        backend.start();
        ApiClient::instance().setBaseUrlForTesting(backend.baseUrl());
        // A 40 ms retry step keeps the retry tests short yet measurable; limits that are not named
        // here keep their defaults.
        AppImageUploadClient::setLimitsForTesting({.retryStep = std::chrono::milliseconds(40)});
        runTask(AppStorage::saveAuth(QStringLiteral("secret-token"), jsonObject(R"({"id":7})"),
                                     QStringLiteral("boss")));
    }
    void TearDown() override
    {
        // Both settings are static and outlive the fixture object, so without the reset a short
        // limit or a replaced road would carry over into the next test.
        AppImageUploadClient::setLimitsForTesting({});
        AppImageUploadClient::setRoadForTesting({});
        StorageTest::TearDown();
    }

    // A temporary copy as the preparation makes it: deleted after every upload.
    PreparedUploadImage temporaryImage(const QString &filename = QStringLiteral("x.HEIC"))
    {
        // Both paths are fixed, so a second call writes the same two files again. That restores a
        // copy which the previous upload deleted, but two images from this helper cannot be in use
        // at the same time. The contents differ so that the request body shows which file was
        // sent.
        const QString source = files.filePath(QStringLiteral("source.heic"));
        const QString copy = files.filePath(QStringLiteral("copy.jpg"));
        writeFile(source, "source-bytes");
        writeFile(copy, "JPEGDATA");
        return {copy, filename, true, source};
    }

    // ASSERT_TRUE needs a function that returns void, hence a helper without a result; a failed
    // open ends this helper, not the calling test.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // The file is closed when the function returns, which flushes the bytes before an upload
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // extraData is pasted inside the data object right after upload_domain, so it must begin with
    // a comma, as in ,"cdn_domain":"...". The upload domain is a full URL on this backend, which
    // is what brings the CDN request back here.
    void grantToken(const std::string &extraData = {})
    {
        backend.on("POST", kTokenPath,
                   TestBackend::json(R"({"success":true,"data":{"uptoken":"up-tok","key":"k/1.jpg","upload_domain":")"
                                     + backend.baseUrl().toStdString() + kCdnPath + "\"" + extraData + "}}"));
    }

    AppImageUploadResult upload(const PreparedUploadImage &image, json::object fields = {}, int attempts = 2)
    {
        return runTask(AppImageUploadClient::upload(image, std::move(fields), attempts));
    }

    // The message of the exception an upload fails with ("" when it resolves).
    template<typename Exception = AppImageUploadException>
    QString failureOf(const PreparedUploadImage &image)
    {
        // Only the named exception type and its subclasses are turned into a message. Any other
        // type passes through and fails the test, so the template argument also checks which kind
        // of failure came out.
        try {
            upload(image);
        } catch (const Exception &error) {
            return error.message();
        }
        return {};
    }

    TestBackend backend;
    QTemporaryDir files;
};

TEST_F(ImageUploadClientTest, WithoutTokenNothingIsSentAndTheCopyIsRemoved)
{
    runTask(AppStorage::clearAuth());
    // The copy is made although nothing will be sent: the early exit has to clean up just like a
    // finished upload.
    const PreparedUploadImage image = temporaryImage();
    EXPECT_EQ(failureOf(image), QStringLiteral("登录信息失效，请重新登录后再试"));
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_FALSE(QFile::exists(image.path));
    EXPECT_TRUE(QFile::exists(image.sourcePath));
}

TEST_F(ImageUploadClientTest, DirectRoadSendsTokenThenCdnThenConfirm)
{
    grantToken(R"(,"cdn_domain":"https://cdn.example-shop.cn")");
    // fsize 8 is the length of "JPEGDATA"; hash, fsize and mimeType have to turn up unchanged in
    // the confirm body.
    backend.on("POST", kCdnPath, TestBackend::json(R"({"hash":"Fh1","fsize":8,"mimeType":"image/jpeg"})"));
    // This reply has no success flag; code 200 alone makes the result a success.
    backend.on("POST", kConfirmPath,
               TestBackend::json(R"({"code":200,"data":{"url":"https://cdn.example-shop.cn/k/1.jpg"}})"));
    const PreparedUploadImage image = temporaryImage();

    const AppImageUploadResult result = upload(image, jsonObject(R"({"type":"avatar","store_id":12})"));

    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(valueText(result.data().at("url")), QStringLiteral("https://cdn.example-shop.cn/k/1.jpg"));
    ASSERT_EQ(backend.countTo(kTokenPath), 1);
    const TestBackend::Request tokenRequest = backend.requestsTo(kTokenPath).front();
    EXPECT_EQ(tokenRequest.header("Authorization"), "Bearer secret-token");
    EXPECT_EQ(tokenRequest.header("X-Qiniu-Upload-Capability"), "qiniu_direct_v1");
    // The id is generated for each upload, so the test takes it from the header and then expects
    // the same one in the token body and in the confirm body.
    const std::string uploadId = tokenRequest.header("X-Client-Upload-Id");
    EXPECT_EQ(uploadId.rfind("app_", 0), 0u);
    const json::object tokenBody = jsonObject(tokenRequest.body);
    // The caller's type fills both business_type and type, the number 12 is sent as the text "12",
    // and absent ids go out as empty strings. The text comparison also fixes the order of the
    // keys. ext is jpg although the picture is named x.HEIC.
    EXPECT_EQ(toJsonText(tokenBody),
              QString::fromStdString(R"({"business_type":"avatar","type":"avatar","business_id":"","related_id":"",)"
                                     R"("store_id":"12","ext":"jpg","client_type":"app","client_upload_id":")"
                                     + uploadId
                                     + R"(","qiniu_capability":"qiniu_direct_v1","client_version":"1.1.80",)"
                                       R"("client_build":64})"));

    ASSERT_EQ(backend.countTo(kCdnPath), 1);
    const TestBackend::Request cdn = backend.requestsTo(kCdnPath).front();
    EXPECT_TRUE(cdn.header("Authorization").empty()) << "the session token never goes to the CDN";
    const std::string &body = cdn.body;
    // Only the file part needs an ASSERT: find gives npos, the largest size_t, for a missing token
    // or key, and then one of the two order checks fails by itself.
    const auto tokenAt = body.find("name=\"token\"");
    const auto keyAt = body.find("name=\"key\"");
    const auto fileAt = body.find("name=\"file\"; filename=\"x.jpg\"");
    ASSERT_NE(fileAt, std::string::npos) << "x.HEIC goes out as x.jpg";
    EXPECT_LT(tokenAt, keyAt);
    EXPECT_LT(keyAt, fileAt);
    EXPECT_NE(body.find("up-tok"), std::string::npos);
    EXPECT_NE(body.find("JPEGDATA"), std::string::npos);

    // The confirm body joins three sources: the key from the token reply, hash, fsize and mimeType
    // from the CDN's reply, and store and business type from the caller's fields.
    const json::object confirm = jsonObject(backend.requestsTo(kConfirmPath).front().body);
    EXPECT_EQ(toJsonText(confirm),
              QString::fromStdString(R"({"key":"k/1.jpg","hash":"Fh1","fsize":8,"mimeType":"image/jpeg",)"
                                     R"("store_id":"12","business_type":"avatar","client_type":"app",)"
                                     R"("client_upload_id":")"
                                     + uploadId
                                     + R"(","qiniu_capability":"qiniu_direct_v1","client_version":"1.1.80",)"
                                       R"("client_build":64})"));
    EXPECT_EQ(backend.countTo(kLegacyPath), 0);
    EXPECT_FALSE(QFile::exists(image.path));
    EXPECT_TRUE(QFile::exists(image.sourcePath));
}

TEST_F(ImageUploadClientTest, RefusedTokenTakesTheLegacyRoadOnlyWhenAllowed)
{
    struct Case {
        int status;
        std::string body;
        bool legacy;
        QString failure; // when not legacy
    };
    // Neither status nor message decides alone. The same "not enabled" message leads to the legacy
    // road under 403 but not under 503, and a 403 with a different message fails. A 200 reply
    // without a key counts as a refusal too.
    const std::vector<Case> cases = {
        {403, R"({"success":false,"message":"当前门店未开启七牛直传"})", true, {}},
        {200, R"({"success":true,"data":{"uptoken":"t","upload_domain":"u"}})", true, {}}, // no key
        {404, R"({"message":"not found"})", true, {}},
        {503, R"({"success":false,"message":"当前门店未开启七牛直传"})", false, QStringLiteral("当前门店未开启七牛直传")},
        {429, R"({})", false, QStringLiteral("七牛直传未开启")},
        {403, R"({"success":false,"message":"无权上传"})", false, QStringLiteral("无权上传")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body);
        // Handlers are replaced for each case but the log would add up, so it is emptied to keep
        // the expected count at 1.
        backend.clearRequests();
        backend.on("POST", kTokenPath, TestBackend::json(c.body, c.status));
        backend.on("POST", kLegacyPath, TestBackend::json(R"({"code":0,"msg":"ok","data":{"url":"u"}})"));
        const PreparedUploadImage image = temporaryImage();
        if (c.legacy) {
            // The caller's "image" entry collides with the name of the file part, which sets up
            // the check that it is not sent as text.
            const AppImageUploadResult result = upload(image, jsonObject(R"({"type":"goods","image":"x"})"));
            EXPECT_TRUE(result.isSuccess());
            ASSERT_EQ(backend.countTo(kLegacyPath), 1);
            const TestBackend::Request legacy = backend.requestsTo(kLegacyPath).front();
            EXPECT_EQ(legacy.header("Authorization"), "Bearer secret-token");
            // Both roads carry the same id, so the server can tell that the two requests belong to
            // one upload.
            EXPECT_EQ(legacy.header("X-Client-Upload-Id"),
                      backend.requestsTo(kTokenPath).front().header("X-Client-Upload-Id"));
            const auto typeAt = legacy.body.find("name=\"type\"");
            const auto idAt = legacy.body.find("name=\"client_upload_id\"");
            const auto imageAt = legacy.body.find("name=\"image\"; filename=\"x.jpg\"");
            ASSERT_NE(imageAt, std::string::npos);
            EXPECT_LT(typeAt, idAt);
            EXPECT_LT(idAt, imageAt);
            // A plain text part would end its header line right after the name, whereas the file
            // part goes on with a filename; that is why the search includes the line break.
            EXPECT_EQ(legacy.body.find("name=\"image\"\r\n"), std::string::npos) << "the caller's image entry is replaced";
        } else {
            // A refusal that may not fall back surfaces as the direct road's own exception type,
            // carrying the server's message, or a default text when the reply has none, as with
            // the 429 case.
            EXPECT_EQ(failureOf<AppQiniuDirectUploadException>(image), c.failure);
            EXPECT_EQ(backend.countTo(kLegacyPath), 0);
        }
        EXPECT_FALSE(QFile::exists(image.path));
    }
}

TEST_F(ImageUploadClientTest, DirectRoadFailuresAfterTheToken)
{
    const PreparedUploadImage image = temporaryImage();
    grantToken();
    // Once a token has been granted, a failure no longer leads to the legacy road: a CDN refusal
    // ends the upload before the confirm request, and the CDN's own text is not shown.
    backend.on("POST", kCdnPath, TestBackend::json(R"({"error":"bad token"})", 401));
    EXPECT_EQ(failureOf(image), QStringLiteral("图片上传服务异常，请稍后重试"));
    EXPECT_EQ(backend.countTo(kConfirmPath), 0);
    EXPECT_FALSE(QFile::exists(image.path));

    // The first upload deleted the copy, so it has to be made again before the second one can get
    // as far as the confirm step.
    const PreparedUploadImage second = temporaryImage();
    backend.on("POST", kCdnPath, TestBackend::json(R"({"hash":"h"})"));
    backend.on("POST", kConfirmPath, TestBackend::json(R"({"success":false})"));
    EXPECT_EQ(failureOf(second), QStringLiteral("图片上传确认失败，请重试"));
    EXPECT_EQ(backend.countTo(kLegacyPath), 0);
    EXPECT_FALSE(QFile::exists(second.path));
}

TEST_F(ImageUploadClientTest, TokenRequestTransportFailureDoesNotFallBack)
{
    // The base URL still points at the stopped backend, so the token request fails without any
    // HTTP status. That is no refusal by the server, hence no legacy road, and the user's text
    // must not contain the address.
    backend.stop();
    const PreparedUploadImage image = temporaryImage();
    const QString message = failureOf<AppQiniuDirectUploadException>(image);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(QStringLiteral("127.0.0.1"))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(image.path));
}

TEST_F(ImageUploadClientTest, LegacyRoadRetriesTransientReplies)
{
    // A 400 with this message is one of the refusals that allow the legacy road; the tests below
    // reuse it to get there.
    backend.on("POST", kTokenPath, TestBackend::json(R"({"message":"七牛配置不完整"})", 400));
    // Two replies match the helper's default of two attempts: the second 502 is no longer retried
    // but returned as an unsuccessful result, with its status and message, instead of an
    // exception.
    backend.onSequence("POST", kLegacyPath,
                       {TestBackend::json(R"({"message":"busy"})", 502), TestBackend::json(R"({"message":"busy"})", 502)});
    QElapsedTimer timer;
    timer.start();
    AppImageUploadResult result = upload(temporaryImage());
    // A busy machine only makes the pause longer; its timer may fire a little early (coarse, whole milliseconds).
    EXPECT_GE(timer.elapsed(), 40 * 9 / 10);
    EXPECT_EQ(backend.countTo(kLegacyPath), 2);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.statusCode(), 502);
    EXPECT_EQ(result.message(), QStringLiteral("busy"));

    // An empty body under 200 is retried once, then returned; a success is not retried.
    backend.clearRequests();
    backend.onSequence("POST", kLegacyPath, {TestBackend::json(""), TestBackend::json(R"({"success":"1"})")});
    result = upload(temporaryImage());
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(backend.countTo(kLegacyPath), 2);

    // maxAttempts below 1 still makes one attempt.
    backend.clearRequests();
    backend.on("POST", kLegacyPath, TestBackend::json("", 500));
    result = upload(temporaryImage(), {}, 0);
    EXPECT_EQ(backend.countTo(kLegacyPath), 1);
    EXPECT_FALSE(result.isSuccess());
}

TEST_F(ImageUploadClientTest, TimeOutsFailTheTokenRequestAndAreRetriedOnTheLegacyRoad)
{
    // The slow replies are held until the client has given up, so its limit always runs out first; the limit
    // also bounds the legacy retry, answered at once: a second to spare.
    AppImageUploadClient::setLimitsForTesting(
        {.transfer = std::chrono::milliseconds(1000), .retryStep = std::chrono::milliseconds(40)});
    const auto held = std::make_shared<HeldReply>();
    const auto releaseHeld = HeldReply::releasedAtExit(held);
    backend.on("POST", kTokenPath,
               HeldReply::route(held, [](const TestBackend::Request &) { return TestBackend::json(R"({"success":true})"); }));
    const PreparedUploadImage image = temporaryImage();
    // The expected text is built from the same kind of error, so the check pins the kind,
    // receiveTimeout, and the fallback text rather than the wording.
    EXPECT_EQ(failureOf<AppQiniuDirectUploadException>(image),
              userFacingErrorMessage(HttpClientError(HttpClientError::Kind::receiveTimeout),
                                     QStringLiteral("七牛直传未开启")));
    EXPECT_EQ(backend.countTo(kLegacyPath), 0);
    EXPECT_FALSE(QFile::exists(image.path));

    // A legacy attempt that times out is sent again.
    backend.on("POST", kTokenPath, TestBackend::json(R"({"message":"七牛配置不完整"})", 400));
    // The counter is atomic because the handlers run outside the test's thread: a held handler
    // blocks while the test goes on.
    std::atomic<int> legacyTries = 0;
    const TestBackend::Handler heldFirst = HeldReply::route(
        held, [](const TestBackend::Request &) { return TestBackend::json(R"({"code":0,"data":{"url":"u"}})"); });
    backend.on("POST", kLegacyPath, [&legacyTries, heldFirst](const TestBackend::Request &request) {
        // The increment comes first, so the first attempt sees 1 and is held until the client
        // times out; the second sees 2 and is answered at once.
        return ++legacyTries == 1 ? heldFirst(request) : TestBackend::json(R"({"code":0,"data":{"url":"u"}})");
    });
    EXPECT_TRUE(upload(temporaryImage()).isSuccess());
    EXPECT_EQ(backend.countTo(kLegacyPath), 2);
    held->release();
    // The handler refers to a local counter, so the test must not return while a request is still
    // being handled.
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
}

TEST_F(ImageUploadClientTest, TimeLimitAndAbortStopTheRequestUnderWay)
{
    backend.on("POST", kTokenPath, TestBackend::json(R"({"message":"七牛配置不完整"})", 400));
    // The legacy road's answer is held until the time limit has given up on it.
    auto heldLegacy = std::make_shared<HeldReply>();
    const auto releaseLegacy = HeldReply::releasedAtExit(heldLegacy);
    backend.on("POST", kLegacyPath, HeldReply::route(heldLegacy, [](const TestBackend::Request &) {
                   return TestBackend::json(R"({"code":0,"data":{"url":"u"}})");
               }));

    // The time limit: a TimeoutException while the reply is still held, and the copy goes once the request let go.
    PreparedUploadImage image = temporaryImage();
    AppImageUploadOptions limited;
    // This limit spans the whole upload, both roads and their retries, unlike the transfer limit,
    // which applies to a single request.
    limited.timeLimit = std::chrono::milliseconds(150);
    EXPECT_THROW(runTask(AppImageUploadClient::upload(image, {}, limited)), TimeoutException);
    EXPECT_EQ(backend.answeredTo(kLegacyPath), 0) << "the upload waited for the held answer";
    heldLegacy->release();
    // The exception reaches the caller before the abandoned request has wound down, so the
    // deletion is waited for rather than checked at once.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(image.path); }));

    // An abort while the direct road asks for its token: a cancel failure (not the direct road's own), and
    // the legacy road is never tried.
    // The token's answer is held until after the abort: a refusal that would send the upload the legacy road.
    auto heldToken = std::make_shared<HeldReply>();
    const auto releaseToken = HeldReply::releasedAtExit(heldToken);
    backend.on("POST", kTokenPath, HeldReply::route(heldToken, [](const TestBackend::Request &) {
                   return TestBackend::json(R"({"message":"七牛配置不完整"})", 400);
               }));
    // The options hold only a pointer to the handle, so the handle has to outlive each upload
    // started with them.
    AppImageUploadAbort handle;
    AppImageUploadOptions abortable;
    abortable.abort = &handle;
    image = temporaryImage();
    backend.clearRequests();
    // There are three states: no value while the upload runs, a null pointer once it resolved, and
    // a real exception once it failed. A bare exception_ptr could not tell the first two apart.
    std::optional<std::exception_ptr> outcome;
    // The lambda object is gone after this statement while its coroutine may still be suspended,
    // so it captures nothing. Image and options are copied into the coroutine's frame; outcome is
    // passed by reference and has to stay alive until it is set.
    startDetached([](PreparedUploadImage prepared, AppImageUploadOptions options,
                     std::optional<std::exception_ptr> &out) -> QCoro::Task<void> {
        try {
            co_await AppImageUploadClient::upload(prepared, {}, options);
            out = std::exception_ptr();
        } catch (...) {
            out = std::current_exception();
        }
    }(image, abortable, outcome));
    // The abort has to hit a request that is under way; aborting before the request arrived would
    // test the other case, further down.
    ASSERT_TRUE(waitUntil([&] { return heldToken->hasArrived(); }));
    handle.abort();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(*outcome) << "the aborted upload resolved";
    try {
        std::rethrow_exception(*outcome);
    } catch (const HttpClientError &error) {
        EXPECT_EQ(error.kind(), HttpClientError::Kind::cancel);
    } catch (...) {
        ADD_FAILURE() << "not the cancel failure";
    }
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(image.path); }));
    // The refusal is delivered after all, and the test waits until nothing is pending. Only then
    // does a legacy count of 0 prove that the late answer did not revive the upload.
    heldToken->release();
    ASSERT_TRUE(waitUntil([&] { return backend.answeredTo(kTokenPath) == 1 && backend.idle(); }));
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo(kLegacyPath), 0);

    // A handle aborted beforehand sends nothing at all.
    backend.clearRequests();
    image = temporaryImage();
    // The options still point to the handle aborted above, and an abort is not undone by starting
    // another upload.
    EXPECT_THROW(runTask(AppImageUploadClient::upload(image, {}, abortable)), HttpClientError);
    EXPECT_FALSE(QFile::exists(image.path));
    EXPECT_EQ(backend.requests().size(), 0u);
}

// An upload belongs to the session whose token it read: a logout aborts the request under way, whichever of the
// road it is, and nothing of the upload leaves afterwards (no legacy road after the token, no retry of the
// legacy upload); after the logout no upload starts at all.
TEST_F(ImageUploadClientTest, ALogoutAbortsTheUploadAndNothingOfItLeavesAfterwards)
{
    struct Case {
        const char *what;
        std::string heldPath; // answered only once the test lets go, long after the logout
    };
    const Case cases[] = {
        {"while the token is asked for", kTokenPath},
        {"while the picture goes the legacy road", kLegacyPath},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round ended with a logout, so each case has to sign in again before it can
        // upload.
        runTask(AppStorage::saveAuth(QStringLiteral("secret-token"), jsonObject(R"({"id":7})"), QStringLiteral("boss")));
        backend.clearRequests();
        // Each case gets its own gate. If an assertion leaves the test early, destroying the
        // promise also makes the future ready, so the waiting handler does not block for good.
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        // Refused token: the legacy road would follow. A failing legacy upload: it would be retried.
        const TestBackend::Response refused = TestBackend::json(R"({"message":"七牛配置不完整"})", 400);
        const TestBackend::Response failing = TestBackend::json(R"({"success":false})", 503);
        for (const auto &[path, reply] : {std::pair{kTokenPath, refused}, std::pair{kLegacyPath, failing}}) {
            if (path == c.heldPath)
                backend.on("POST", path, [opened, reply](const TestBackend::Request &) {
                    opened.wait();
                    return reply;
                });
            else
                backend.on("POST", path, reply);
        }
        const PreparedUploadImage image = temporaryImage();
        std::optional<std::exception_ptr> outcome;
        startDetached([](PreparedUploadImage prepared, std::optional<std::exception_ptr> &out) -> QCoro::Task<void> {
            try {
                co_await AppImageUploadClient::upload(prepared);
                out = std::exception_ptr();
            } catch (...) {
                out = std::current_exception();
            }
        }(image, outcome));
        // The logout must come while the chosen request is open, so the test waits until the
        // backend has logged it.
        ASSERT_TRUE(waitUntil([&] { return backend.countTo(c.heldPath) == 1; }, 20000));

        runTask(AuthSessionCleanup::performLocalLogout(false));
        // The gate is still closed here, so the failure can only come from the logout and not from
        // the server's reply.
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 20000));
        ASSERT_TRUE(*outcome) << "the upload resolved after the logout";
        try {
            std::rethrow_exception(*outcome);
        } catch (const ApiException &error) {
            EXPECT_TRUE(error.isSessionEnded());
        } catch (...) {
            ADD_FAILURE() << "not the session-ended failure";
        }
        // Only now does the held reply go out, one that would otherwise invite the legacy road or
        // a retry.
        gate.set_value();
        // The road has ended once it let go of the temporary copy: nothing of it can leave any more.
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(image.path); }, 20000));
        EXPECT_EQ(backend.countTo(kTokenPath), 1);
        // Held at the token, the upload must not reach the legacy road, so 0; held on the legacy
        // road, its one request was already sent, and a second would be the forbidden retry.
        EXPECT_EQ(backend.countTo(kLegacyPath), c.heldPath == kLegacyPath ? 1 : 0);
    }

    // Signed out: no upload starts.
    backend.clearRequests();
    const PreparedUploadImage image = temporaryImage();
    try {
        upload(image);
        ADD_FAILURE() << "an upload started after the logout";
    } catch (const ApiException &error) {
        EXPECT_TRUE(error.isSessionEnded());
    }
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_FALSE(QFile::exists(image.path));
}

TEST_F(ImageUploadClientTest, ReplacedRoadTakesTheUploadAfterTheTokenCheck)
{
    // The road is a coroutine that outlives the setup call, so it shares ownership of the record
    // with the test, which reads it afterwards.
    auto seen = std::make_shared<json::object>();
    AppImageUploadClient::setRoadForTesting(
        [seen](PreparedUploadImage, json::object fields, int) -> QCoro::Task<AppImageUploadResult> {
            *seen = fields;
            co_return AppImageUploadResult(200, jsonObject(R"({"success":true,"data":{"url":"https://cdn/x.jpg"}})"));
        });
    PreparedUploadImage image = temporaryImage();
    const AppImageUploadResult result = upload(image, jsonObject(R"({"type":"product"})"));
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(firstNonEmptyText(result.data(), {"url"}), QStringLiteral("https://cdn/x.jpg"));
    EXPECT_EQ(toJsonText(*seen), QStringLiteral(R"({"type":"product"})"));
    EXPECT_FALSE(QFile::exists(image.path));
    // The replacement stands in for both roads, yet the upload around it still removes the
    // temporary copy, as checked just above.
    EXPECT_EQ(backend.requests().size(), 0u);

    // The caller's time limit also bounds a road that has not answered: it waits for the test to let it end,
    // and the test waits for that end, so nothing of the upload outlives the test.
    const auto gate = std::make_shared<TestGate>();
    const auto roadEnded = std::make_shared<bool>(false);
    AppImageUploadClient::setRoadForTesting(
        [gate, roadEnded](PreparedUploadImage, json::object, int) -> QCoro::Task<AppImageUploadResult> {
            // The frame's own copies: the road is replaced while this one waits.
            const std::shared_ptr<TestGate> held = gate;
            const std::shared_ptr<bool> ended = roadEnded;
            co_await held->passed();
            *ended = true;
            co_return AppImageUploadResult();
        });
    AppImageUploadOptions limited;
    limited.timeLimit = std::chrono::milliseconds(60);
    EXPECT_THROW(runTask(AppImageUploadClient::upload(temporaryImage(), {}, limited)), TimeoutException);
    // The time limit ended the caller's wait, not the road itself, which is still suspended at the
    // gate.
    EXPECT_FALSE(*roadEnded);
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return *roadEnded; }));
    settleEvents();

    // The token check still comes first.
    runTask(AppStorage::clearAuth());
    // The replaced road is still installed and its gate is open, so without the token check it
    // would resolve and failureOf would return an empty text.
    EXPECT_EQ(failureOf(temporaryImage()), QStringLiteral("登录信息失效，请重新登录后再试"));
}

TEST_F(ImageUploadClientTest, UnreadablePreparedFileFailsWithoutSendingTheFile)
{
    // With a token granted, the upload gets past the first step, so the failure comes from reading
    // the file. The image is not marked temporary and has no source path.
    grantToken();
    const PreparedUploadImage missing{files.filePath(QStringLiteral("gone.jpg")), QStringLiteral("gone.jpg"), false, {}};
    EXPECT_EQ(failureOf(missing), QStringLiteral("图片读取失败，请重新选择图片"));
    EXPECT_EQ(backend.countTo(kCdnPath), 0);
}

// A clear success flag outranks everything: "0" fails despite code 200, and true succeeds despite
// HTTP 500. Without one, the body's code or status can outvote HTTP, as "OK" and 201 do under 400,
// but code 0 succeeds under 200 and not under 404. An empty object is no success even under 200.
TEST(ImageUploadRules, ResultSuccessAndMessage)
{
    struct Case {
        int status;
        const char *payload;
        bool success;
    };
    const Case cases[] = {
        {200, R"({"success":"0","code":200})", false},
        {500, R"({"success":true})", true},
        {200, R"({"code":0,"msg":"done"})", true},
        {200, R"({})", false},
        {400, R"({"code":"OK"})", true},
        {400, R"({"status":201})", true},
        {404, R"({"code":0,"msg":"x"})", false},
        {200, R"({"success":"maybe","code":7})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(AppImageUploadResult(c.status, jsonObject(c.payload)).isSuccess(), c.success);
    }
    // A message that is only the word null, whatever its case and padding, counts as empty, so the
    // search goes on to data.msg, which is trimmed.
    EXPECT_EQ(AppImageUploadResult(200, jsonObject(R"({"message":" NULL ","data":{"msg":" inner "}})")).message(),
              QStringLiteral("inner"));
}

// 404 and 405 lead to the legacy road whatever the message, while 408, 429 and 503 do not, even
// with a message that would allow it elsewhere. In between the message decides, after trimming. An
// empty message falls back under 400 but not under 200 or under 0, where no HTTP status was
// received.
TEST(ImageUploadRules, FallbackDecision)
{
    struct Case {
        const char *message;
        int status;
        bool legacy;
    };
    const Case cases[] = {
        {"", 404, true},           {"anything", 405, true},       {"七牛直传未开启", 503, false},
        {"七牛直传未开启", 408, false}, {"", 429, false},              {" 七牛上传域名未配置 ", 200, true},
        {"当前客户端版本未开启七牛直传", 403, true}, {"参数错误", 400, false}, {"", 400, true},
        {"", 200, false},          {"", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        SCOPED_TRACE(c.status);
        EXPECT_EQ(AppImageUploadClient::shouldFallbackToLegacyAfterQiniuTokenFailure(QString::fromUtf8(c.message),
                                                                                     c.status),
                  c.legacy);
    }
}

TEST(ImageUploadRules, FileNamesAndExtensions)
{
    // Only the last extension is replaced: " a.b.webp " becomes a.b.jpg. PNG is accepted and keeps
    // its case, and a name with nothing before the dot gets the base name image.
    const std::pair<const char *, const char *> safeNames[] = {
        {"x.HEIC", "x.jpg"}, {"Photo.PNG", "Photo.PNG"}, {"", "image.jpg"}, {" a.b.webp ", "a.b.jpg"},
        {"noext", "noext.jpg"}, {".heic", "image.jpg"},
    };
    for (const auto &[name, expected] : safeNames)
        EXPECT_EQ(AppImageUploadClient::safeUploadFilename(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;

    // The query is cut off before the extension is read, so "a.PNG?x=1.gif" gives png, not gif. A
    // missing or empty extension and heic all give jpg, while jpeg stays as it is.
    const std::pair<const char *, const char *> extensions[] = {
        {"a.PNG?x=1.gif", "png"}, {"noext", "jpg"}, {"a.", "jpg"}, {"a.heic", "jpg"}, {"b.jpeg", "jpeg"},
    };
    for (const auto &[name, expected] : extensions)
        EXPECT_EQ(AppImageUploadClient::extensionFromName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST(ImageUploadRules, PayloadDecodingAndConfirmBody)
{
    // The payload is a JSON string that itself contains JSON, so it has to be parsed twice to
    // reach the object.
    EXPECT_EQ(toJsonText(AppImageUploadClient::decodePayload(QStringLiteral(R"("{\"a\":1}")"))),
              QStringLiteral(R"({"a":1})"));
    // Anything that does not lead to an object, be it HTML, a list or blanks, gives an empty
    // object and no exception.
    EXPECT_TRUE(AppImageUploadClient::decodePayload(QStringLiteral("<html>oops</html>")).empty());
    EXPECT_TRUE(AppImageUploadClient::decodePayload(QStringLiteral("[1,2]")).empty());
    EXPECT_TRUE(AppImageUploadClient::decodePayload(QStringLiteral("  ")).empty());

    // Without width and height the confirm body has neither; the CDN's data map wins over its top level.
    const json::object confirm = AppImageUploadClient::buildQiniuConfirmBody(
        QStringLiteral("app_1_2"), jsonObject(R"({"key":" k ","store_id":"null"})"),
        jsonObject(R"({"store_id":"9","business_type":"goods","business_id":""})"),
        jsonObject(R"({"etag":"E","asset_id":0,"data":{"asset_id":55,"width":" "}})"));
    EXPECT_EQ(toJsonText(confirm),
              QStringLiteral(R"({"asset_id":55,"key":"k","hash":"E","store_id":"9","business_type":"goods",)"
                             R"("client_type":"app","client_upload_id":"app_1_2","qiniu_capability":"qiniu_direct_v1",)"
                             R"("client_version":"1.1.80","client_build":64})"));

    const QString id = AppImageUploadClient::createClientUploadId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^app_[0-9a-z]+_[0-9a-z]+$")).match(id).hasMatch()) << id.toStdString();
    // Two ids made one right after the other have to differ, so a time stamp alone would not be
    // enough.
    EXPECT_NE(id, AppImageUploadClient::createClientUploadId());
}

// Cleanup deletes a file only if it is marked temporary and its path differs from the source path.
// The first two calls each break one of these conditions and leave the file; the third meets both
// and removes it.
TEST(ImageUploadRules, CleanupNeverDeletesTheSource)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.jpg"));
    // Opening for writing creates an empty file, and the unnamed QFile closes it again at the end
    // of the statement.
    QFile(source).open(QIODevice::WriteOnly);
    runTask(PreparedUploadImage{source, QStringLiteral("a.jpg"), true, source}.cleanup());
    runTask(PreparedUploadImage{source, QStringLiteral("a.jpg"), false, QStringLiteral("other")}.cleanup());
    EXPECT_TRUE(QFile::exists(source));
    runTask(PreparedUploadImage{source, QStringLiteral("a.jpg"), true, QStringLiteral("other")}.cleanup());
    EXPECT_FALSE(QFile::exists(source));
}

} // namespace

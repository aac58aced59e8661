// The acting user and store: local reads of the stored session, and the retried refresh of the user record
// from the backend when the user id is missing.
#include "core/auth/session_fixture.h"
#include "core/auth/auth_context_resolver.h"
#include "core/storage/app_storage_keys.h"

using namespace std::chrono_literals;

namespace {

const std::string userInfoPath = "/api/get-user-info.php";

// Replaces the wait between refresh attempts with a recorder, so tests can compare the pauses as
// numbers without spending the time.
class AuthContextResolverTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The hook holds a pointer to this fixture and returns at once after noting the delay in
        // milliseconds.
        AuthContextResolver::setSleeperForTesting([this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
            pauses.push_back(int(delay.count()));
            co_return;
        });
    }
    void TearDown() override
    {
        // The hook is a static setting that outlives the test, so it is removed while the fixture
        // it points to still exists.
        AuthContextResolver::setSleeperForTesting({});
        SessionFixture::TearDown();
    }

    // A token whose user cannot be read from it, and nothing else.
    void storeTokenOnly() { runTask(AppStorage::saveAuth(QStringLiteral("opaque-token"), json::object(), QStringLiteral("boss"))); }

    ResolvedAuthContext resolve(AuthResolveOptions options = {}) { return runTask(AuthContextResolver::resolve(options)); }

    // Pauses pile up over all resolves of one test; a test that resolves twice clears them in
    // between.
    std::vector<int> pauses;
};

} // namespace

// Asking for a store id does not force a request: without a token there is neither a refresh nor a
// pause.
TEST_F(AuthContextResolverTest, WithoutATokenResolvesLocallyAndSendsNothing)
{
    const ResolvedAuthContext context = resolve({.requireStoreId = true});
    EXPECT_TRUE(context.userId.isEmpty());
    EXPECT_FALSE(context.hasStoreId());
    EXPECT_EQ(backend.requests().size(), 0u);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(AuthContextResolverTest, AKnownUserResolvesAtOnceWithItsCanonicalStore)
{
    // The record's own store_id "shop-old" loses to the one built from the user id: 12 gives
    // store_user_12.
    storeBoss(QStringLiteral("12"), R"({"nickname":"老板","store_id":"shop-old"})");
    const ResolvedAuthContext context = resolve({.requireStoreId = true});
    EXPECT_EQ(context.userId, QStringLiteral("12"));
    EXPECT_EQ(context.storeId, QStringLiteral("store_user_12"));
    EXPECT_EQ(valueText(context.userInfo.at("nickname")), QStringLiteral("老板"));
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(AuthContextResolverTest, StaffResolvesToTheBossAfterTheSharedRightsRefresh)
{
    // The staff member is 77 and the boss 12. The acting user and store come from the boss, while
    // the staff id stays readable in the user record.
    storeStaff(QStringLiteral("12"), QStringLiteral("77"));
    backend.on("GET", userInfoPath, TestBackend::json(R"({"success":true,"data":{"id":"77","boss_user_id":"12"}})"));
    const ResolvedAuthContext context = resolve();
    EXPECT_EQ(context.userId, QStringLiteral("12"));
    EXPECT_EQ(context.storeId, QStringLiteral("store_user_12"));
    EXPECT_EQ(valueText(context.userInfo.at("staff_id")), QStringLiteral("77"));
    EXPECT_EQ(backend.countTo(userInfoPath), 1) << "the non-forced rights refresh";
    resolve();
    EXPECT_EQ(backend.countTo(userInfoPath), 1) << "within 30 s the rights are fresh";
}

TEST_F(AuthContextResolverTest, ATokenWithoutAUserMakesFourRefreshesWithGrowingPauses)
{
    storeTokenOnly();
    // A successful reply that names no id counts as a failed attempt, so the refresh is tried
    // until the attempts run out.
    backend.on("GET", userInfoPath, TestBackend::json(R"({"success":true,"data":{"nickname":"无名"}})"));
    const ResolvedAuthContext context = resolve();
    EXPECT_EQ(backend.countTo(userInfoPath), 4);
    // A pause falls only between attempts and grows by the base delay each time: four attempts
    // give three pauses, 220 x 1, x 2 and x 3.
    EXPECT_EQ(pauses, (std::vector<int>{220, 440, 660}));
    EXPECT_TRUE(context.userId.isEmpty());
    EXPECT_FALSE(context.hasStoreId());
    // With no user known, the request leaves out user_id instead of sending an empty one.
    EXPECT_FALSE(backend.requestsTo(userInfoPath).front().hasQuery("user_id"));

    pauses.clear();
    backend.clearRequests();
    // Both numbers can be set by the caller: six attempts give five pauses, the last 280 x 5 =
    // 1400 ms.
    resolve({.maxAttempts = 6, .retryDelay = 280ms});
    EXPECT_EQ(backend.countTo(userInfoPath), 6);
    EXPECT_EQ(pauses, (std::vector<int>{280, 560, 840, 1120, 1400}));

    backend.clearRequests();
    // Zero attempts means a purely local resolve, even with a token and no user.
    resolve({.maxAttempts = 0});
    EXPECT_EQ(backend.countTo(userInfoPath), 0);
}

TEST_F(AuthContextResolverTest, StopsAsSoonAsTheBackendNamesTheUserAndStoresTheRecord)
{
    storeTokenOnly();
    // The first reply is a failure and costs one pause; the second ends the loop. Its record sits
    // one level deeper, under data.user, and its id carries a prefix and a blank: "store_user_ 31"
    // must come out as 31.
    backend.onSequence("GET", userInfoPath,
                       {TestBackend::json(R"({"success":false,"message":"稍后再试"})", 404),
                        TestBackend::json(R"({"success":true,"data":{"user":{"id":"store_user_ 31","nickname":"新店",)"
                                          R"("store_id":"s-x","type":"boss"}}})")});
    const ResolvedAuthContext context = resolve({.requireStoreId = true});
    EXPECT_EQ(backend.countTo(userInfoPath), 2);
    EXPECT_EQ(pauses, (std::vector<int>{220}));
    EXPECT_EQ(context.userId, QStringLiteral("31"));
    EXPECT_EQ(context.storeId, QStringLiteral("store_user_31"));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("31"));
    // What is stored is the normalized record, not the reply as sent: store_id "s-x" has become
    // store_user_31.
    const json::object stored = AppStorage::userInfo().value_or(json::object());
    EXPECT_EQ(valueText(stored.at("nickname")), QStringLiteral("新店"));
    EXPECT_EQ(valueText(stored.at("store_id")), QStringLiteral("store_user_31"));
    EXPECT_TRUE(AppStorage::isLoggedIn());
}

TEST_F(AuthContextResolverTest, RealPausesAreWaitedWithoutTheHook)
{
    // Takes out the recorder set up by the fixture, so the default wait runs.
    AuthContextResolver::setSleeperForTesting({});
    storeTokenOnly();
    backend.on("GET", userInfoPath, TestBackend::json(R"({"success":true,"data":{}})"));
    QElapsedTimer timer;
    timer.start();
    resolve({.maxAttempts = 3, .retryDelay = 30ms});
    // 30 + 60 ms. A busy machine only makes the wait longer; each pause is a coarse timer, which may fire a
    // little early (up to 5 %, and the elapsed time is counted in whole milliseconds).
    EXPECT_GE(timer.elapsed(), 90 * 9 / 10);
    EXPECT_EQ(backend.countTo(userInfoPath), 3);
}

TEST_F(AuthContextResolverTest, ReadsStoredStoreIdsTolerantly)
{
    // Without a user id there is nothing to build a store id from, so the stored one is used. One
    // without the store_user_ prefix is passed through unchanged.
    runTask(AppStorage::setString(QString(StorageKeys::storeId), QStringLiteral("shop-9")));
    ResolvedAuthContext context = AuthContextResolver::readLocal();
    EXPECT_TRUE(context.userId.isEmpty());
    EXPECT_EQ(context.storeId, QStringLiteral("shop-9"));

    // Blanks between the prefix and the number are dropped.
    runTask(AppStorage::setString(QString(StorageKeys::storeId), QStringLiteral("store_user_   12")));
    context = AuthContextResolver::readLocal();
    EXPECT_EQ(context.storeId, QStringLiteral("store_user_12"));

    // The login snapshot's own fields count when nothing else is stored.
    AppStorage::resetForTesting();
    // A new folder and an empty secret store make sure the store id written above cannot answer
    // for the snapshot.
    runTask(AppStorage::initForTesting(dir.path() + QStringLiteral("/snapshot"), std::make_unique<MemorySecretStore>()));
    // For a staff snapshot boss_user_id wins over id: the user is 8, not 81.
    runTask(AppStorage::setJson(QString(StorageKeys::loginInfo),
                                jsonObj(R"({"user_info":{"boss_user_id":"8","id":"81","nickname":"店员"}})")));
    context = AuthContextResolver::readLocal();
    EXPECT_EQ(context.userId, QStringLiteral("8"));
    EXPECT_EQ(context.storeId, QStringLiteral("store_user_8"));
    EXPECT_EQ(valueText(context.userInfo.at("nickname")), QStringLiteral("店员"));
}

TEST_F(AuthContextResolverTest, ARefreshAnsweredAfterLogoutStoresNothing)
{
    storeTokenOnly();
    TestBackend::Response reply = TestBackend::json(R"({"success":true,"data":{"id":"31"}})");
    // The delay keeps the reply open long enough for the logout to fall between request and
    // answer.
    reply.delayMs = 120;
    backend.on("GET", userInfoPath, reply);

    auto resolving = AuthContextResolver::resolve({.maxAttempts = 1});
    // Waiting for the request to arrive fixes the order; otherwise the logout could come before it
    // was sent and the late answer would not be tested.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo(userInfoPath) == 1; }, 20000));
    runTask(AppStorage::clearAuth());
    const ResolvedAuthContext context = runTask(std::move(resolving));
    // The answer names user 31, yet neither the returned context nor the storage may take it, or
    // the ended login would be partly restored.
    EXPECT_TRUE(context.userId.isEmpty());
    EXPECT_FALSE(AppStorage::userInfo().has_value());
}

/*
 * Checks how the session keys are derived from one another: which id the app acts under, which
 * store belongs to it, and how the user, staff and login records are kept in step. Most tests
 * write through saveAuth, an upsert or single keys, then compare the stored keys with what the
 * getters work out. Single keys are used where a session must be incomplete or in an older form,
 * since saveAuth would fill in the rest. The logout and migration tests add steps that run after
 * or outside the call itself.
 */
#include "storage_fixture.h"

#include "core/utils/json_value.h"

namespace {
namespace session_snapshot_test {

// Reads the key as stored, without the fallbacks of getters such as userId(). The marker tells an
// absent key from one holding empty text.
QString stored(QLatin1StringView key)
{
    return AppStorage::getString(QString(key)).value_or(QStringLiteral("<absent>"));
}

// A missing record gives "<null>", so a comparison fails readably where dereferencing the empty
// optional would be undefined.
QString field(const std::optional<json::object> &record, std::string_view key)
{
    return record ? firstNonEmptyText(*record, {key}, EmptyTexts::blank) : QStringLiteral("<null>");
}

// Keeps the order in which the record holds its members, so a comparison checks order as well as
// presence.
std::vector<std::string> keysOf(const json::object &record)
{
    std::vector<std::string> keys;
    for (const auto &member : record)
        keys.emplace_back(member.key());
    return keys;
}

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace session_snapshot_test
} // namespace

TEST_F(StorageTest, StaffLoginActsAsTheBoss)
{
    // The record says "staff" while the last argument says "boss"; the record wins. The
    // permissions arrive as JSON text inside a string.
    runTask(AppStorage::saveAuth(QStringLiteral("tok"),
                                 jsonObject(R"({"user_type":"staff","id":"S1","staff_id":"S1","boss_user_id":"B7",
                                               "name":"小李","permissions":"{\"can_sell\":true}"})"),
                                 QStringLiteral("boss")));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::userId), QStringLiteral("B7"));
    // The store follows the boss B7, not the staff member S1, so staff work on the boss's data.
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::storeId), QStringLiteral("store_user_B7"));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::staffId), QStringLiteral("S1"));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::userType), QStringLiteral("staff"));
    EXPECT_EQ(AppStorage::getBool(StorageKeys::isLoggedIn), true);
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("B7"));
    EXPECT_EQ(AppStorage::storeId(), QStringLiteral("store_user_B7"));
    EXPECT_TRUE(AppStorage::isStaff());
    EXPECT_TRUE(AppStorage::isLoggedIn());

    // The staff record is built from the user record, its rights map decoded.
    const auto staff = AppStorage::staffInfo();
    ASSERT_TRUE(staff);
    EXPECT_EQ(session_snapshot_test::field(staff, "id"), QStringLiteral("S1"));
    // The ids are given under both spellings, staff_id and staffId, for readers of either form.
    EXPECT_EQ(session_snapshot_test::field(staff, "staffId"), QStringLiteral("S1"));
    EXPECT_EQ(session_snapshot_test::field(staff, "bossUserId"), QStringLiteral("B7"));
    EXPECT_EQ(session_snapshot_test::field(staff, "name"), QStringLiteral("小李"));
    EXPECT_TRUE(staff->at("permissions").is_object());

    const auto snapshot = AppStorage::loginInfo();
    ASSERT_TRUE(snapshot);
    // Fixes the names and their order together; a new or moved member of the snapshot has to be
    // entered here too.
    EXPECT_EQ(session_snapshot_test::keysOf(*snapshot), (std::vector<std::string>{"userInfo", "token", "userType", "isLoggedIn", "id", "user_id",
                                                            "userId", "boss_user_id", "store_id", "storeId", "staff_id",
                                                            "staffId", "staff_info", "staffInfo"}));
    EXPECT_EQ(session_snapshot_test::field(snapshot, "userType"), QStringLiteral("staff"));
    EXPECT_EQ(snapshot->at("isLoggedIn"), json::value(true));
}

TEST_F(StorageTest, BossStoreIdAlwaysFollowsTheUserId)
{
    // The type argument is left empty, so the "1" in the record decides. The "shop-9" sent along
    // is not used: the store id is built from user id 42.
    runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObject(R"({"id":42,"store_id":"shop-9","type":"1"})"), {}));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::userId), QStringLiteral("42"));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::storeId), QStringLiteral("store_user_42"));
    // For a boss the key is missing altogether, not stored as empty text.
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::staffId), QStringLiteral("<absent>"));
    EXPECT_EQ(AppStorage::storeId(), QStringLiteral("store_user_42"));
    // A given id is trimmed and prefixed; without an argument the current user's 42 is used.
    EXPECT_EQ(AppStorage::resolveStoreIdByUserId(QStringLiteral(" 9 ")), QStringLiteral("store_user_9"));
    EXPECT_EQ(AppStorage::resolveStoreIdByUserId(), QStringLiteral("store_user_42"));
    EXPECT_FALSE(AppStorage::isStaff());
    EXPECT_EQ(AppStorage::staffInfo(), std::nullopt);
    // Ids written into the record are text, also where the backend sent a number.
    EXPECT_TRUE(AppStorage::userInfo()->at("id").is_string());
}

TEST_F(StorageTest, ALoneTokenStillNamesTheUser)
{
    const QString token = session_snapshot_test::base64Url(R"({"alg":"none"})") + QLatin1Char('.') + session_snapshot_test::base64Url(R"({"sub":42})") + QStringLiteral(".x");
    // Nothing but the token is stored, so the ids and the user record below have to be worked out
    // from its sub claim.
    runTask(AppStorage::setString(StorageKeys::token, token));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("42"));
    EXPECT_EQ(AppStorage::storeId(), QStringLiteral("store_user_42"));
    EXPECT_TRUE(AppStorage::isLoggedIn());
    const auto user = AppStorage::userInfo();
    ASSERT_TRUE(user);
    // Compared as text to fix the member order and the kinds: the number 42 from the token becomes
    // "42", the type defaults to boss, and the unknown texts are present but empty.
    EXPECT_EQ(json::serialize(*user),
              R"({"id":"42","user_id":"42","store_id":"store_user_42","user_type":"boss","nickname":"","phone":""})");
}

TEST_F(StorageTest, BlankTokenIsNotASession)
{
    // A token of three spaces counts as none, yet the record is still saved: user 5 is known but
    // not logged in.
    runTask(AppStorage::saveAuth(QStringLiteral("   "), jsonObject(R"({"id":"5"})"), QStringLiteral("boss")));
    EXPECT_EQ(AppStorage::getBool(StorageKeys::isLoggedIn), false);
    EXPECT_FALSE(AppStorage::isLoggedIn());
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("5"));
}

TEST_F(StorageTest, OlderStoredFormsStillRead)
{
    // A user record kept as JSON inside a JSON string.
    runTask(AppStorage::setString(StorageKeys::userInfo, QStringLiteral(R"("{\"id\":\"31\",\"nickname\":\"阿强\"}")")));
    EXPECT_EQ(session_snapshot_test::field(AppStorage::userInfo(), "nickname"), QStringLiteral("阿强"));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("31"));

    // A damaged record of a staff account: the boss id is found by pattern.
    runTask(AppStorage::setString(StorageKeys::userType, QStringLiteral("employee")));
    // The text breaks off inside the name, so it cannot be parsed. It names both S2 and B3, and
    // the stored type "employee" makes the boss id the one to use.
    runTask(AppStorage::setString(StorageKeys::userInfo, QStringLiteral(R"({"id":"S2","boss_user_id":"B3","name":"x)")));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("B3"));

    // Only a login snapshot: its nested record laid over its own fields.
    runTask(AppStorage::remove(StorageKeys::userInfo));
    // The type must go as well, or "employee" would still mark the next record as a staff account.
    runTask(AppStorage::remove(StorageKeys::userType));
    // The nested nickname replaces the outer one, while user_id 61 is taken from the outer level
    // because the nested record has none. The shop_id "s" gives way to the store built from 61.
    runTask(AppStorage::setJson(StorageKeys::loginInfo,
                                jsonObject(R"({"userInfo":{"nickname":"新"},"nickname":"旧","user_id":"61","shop_id":"s"})")));
    const auto user = AppStorage::userInfo();
    EXPECT_EQ(session_snapshot_test::field(user, "nickname"), QStringLiteral("新"));
    EXPECT_EQ(session_snapshot_test::field(user, "id"), QStringLiteral("61"));
    EXPECT_EQ(session_snapshot_test::field(user, "store_id"), QStringLiteral("store_user_61"));

    // Only a store id.
    runTask(AppStorage::remove(StorageKeys::loginInfo));
    // With the user record and the snapshot gone, the id is cut out of the store id: store_user_77
    // gives 77.
    runTask(AppStorage::setString(StorageKeys::storeId, QStringLiteral("store_user_77")));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("77"));
}

TEST_F(StorageTest, UpsertsMergeAndKeepKeysConsistent)
{
    runTask(AppStorage::saveAuth(QStringLiteral("tok"),
                                 jsonObject(R"({"user_type":"staff","staff_id":"S1","boss_user_id":"B7"})"), {}));
    // The update names no ids, so S1 must survive the merge. The permissions text is decoded here
    // just as at login.
    runTask(AppStorage::upsertStaffInfo(jsonObject(R"({"can_sell":false,"permissions":"{\"can_delete\":true}"})")));
    auto staff = AppStorage::staffInfo();
    EXPECT_EQ(session_snapshot_test::field(staff, "staff_id"), QStringLiteral("S1"));
    EXPECT_EQ(staff->at("can_sell"), json::value(false));
    EXPECT_TRUE(staff->at("permissions").is_object());
    EXPECT_EQ(session_snapshot_test::field(AppStorage::loginInfo(), "staffId"), QStringLiteral("S1"));
    // The copy inside the login snapshot has to be rewritten with the record, or the two would
    // disagree after an update.
    EXPECT_EQ(AppStorage::loginInfo()->at("staff_info").at("can_sell"), json::value(false));

    // This change says nothing about the type either; the session is already staff, so B7 and the
    // staff record stay. The next test shows the opposite case.
    runTask(AppStorage::upsertUserInfo(jsonObject(R"({"nickname":"李四"})")));
    EXPECT_EQ(session_snapshot_test::field(AppStorage::userInfo(), "nickname"), QStringLiteral("李四"));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("B7"));
    // Read by getJson from the stored key, so a record merely derived by staffInfo() would not
    // satisfy it.
    EXPECT_EQ(session_snapshot_test::field(AppStorage::getJson(StorageKeys::staffInfo), "staff_id"), QStringLiteral("S1"));
}

TEST_F(StorageTest, UpsertWithoutAnyTypeDropsTheStaffRecord)
{
    // The keys are written one by one, past saveAuth, so neither a stored type nor one in the
    // record exists when the upsert runs.
    runTask(AppStorage::setString(StorageKeys::token, QStringLiteral("tok")));
    runTask(AppStorage::setJson(StorageKeys::userInfo, jsonObject(R"({"id":"9"})")));
    runTask(AppStorage::setJson(StorageKeys::staffInfo, jsonObject(R"({"id":"S"})")));
    runTask(AppStorage::upsertUserInfo(jsonObject(R"({"phone":"138"})")));
    // With no type to be found the account does not count as staff, and a staff record left lying
    // there is removed.
    EXPECT_EQ(AppStorage::getJson(StorageKeys::staffInfo), std::nullopt);
    // The upsert also fills in what the single writes left out: the store id from user 9 and the
    // login flag from the token.
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::storeId), QStringLiteral("store_user_9"));
    EXPECT_EQ(AppStorage::getBool(StorageKeys::isLoggedIn), true);
}

TEST_F(StorageTest, ClearAuthForgetsTheSessionThenRunsTheOwnersSteps)
{
    std::vector<QString> seen;
    AppStorage::addClearAuthStep([&seen]() -> QCoro::Task<void> {
        // The step notes whether the user id is already gone. A step run before the session is
        // cleared would record "too early" and fail the last comparison.
        seen.push_back(AppStorage::userId().isEmpty() ? QStringLiteral("home-widget") : QStringLiteral("too early"));
        co_return;
    });
    AppStorage::addClearAuthStep([&seen]() -> QCoro::Task<void> {
        seen.push_back(QStringLiteral("image-cache"));
        co_return;
    });
    runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObject(R"({"id":"1","staff_id":"2","boss_user_id":"1"})"), {}));
    // Set before the logout to show that clearAuth removes the session's keys and not the whole
    // file.
    runTask(AppStorage::setBool(StorageKeys::needRefreshHome, true));
    runTask(AppStorage::clearAuth());

    EXPECT_FALSE(AppStorage::isLoggedIn());
    EXPECT_EQ(AppStorage::userId(), QString());
    EXPECT_EQ(AppStorage::storeId(), QString());
    EXPECT_EQ(AppStorage::userInfo(), std::nullopt);
    EXPECT_EQ(AppStorage::token(), std::nullopt);
    EXPECT_EQ(AppStorage::getBool(StorageKeys::needRefreshHome), true);  // not part of the session
    EXPECT_TRUE(keychain->secrets.isEmpty());
    // Both steps have finished by the time clearAuth ends, in the order they were added.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("home-widget"), QStringLiteral("image-cache")}));
}

TEST_F(StorageTest, LegacyMigrationRewritesAnOlderSnapshotOnce)
{
    // An older file: no separate id, store or login keys, ids 15 and 3 as numbers, and a shop_id
    // that does not follow the user id.
    reopenWithFile(QByteArrayLiteral("[General]\n"
                                     "token=tok\n"
                                     "userInfo=\"{\\\"user_id\\\":15,\\\"shop_id\\\":\\\"old\\\",\\\"type\\\":\\\"Employee\\\","
                                     "\\\"staff_id\\\":3,\\\"boss_user_id\\\":\\\"15\\\"}\"\n"));
    AppStorage::scheduleLegacyMigration();
    // Scheduling returns before the work is done, so the event loop has to run until the migration
    // reports its end.
    ASSERT_TRUE(waitUntil([] { return AppStorage::legacyMigrationFinishedForTesting(); }));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::userId), QStringLiteral("15"));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::storeId), QStringLiteral("store_user_15"));
    // The type keeps its old spelling; it is recognised as staff when read, not rewritten.
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::userType), QStringLiteral("Employee"));
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::staffId), QStringLiteral("3"));
    EXPECT_EQ(AppStorage::getBool(StorageKeys::isLoggedIn), true);
    EXPECT_EQ(session_snapshot_test::field(AppStorage::getJson(StorageKeys::userInfo), "id"), QStringLiteral("15"));
    EXPECT_EQ(session_snapshot_test::field(AppStorage::loginInfo(), "storeId"), QStringLiteral("store_user_15"));

    // Later calls in the same process do nothing.
    runTask(AppStorage::remove(StorageKeys::userId));
    // The user id was removed as a probe: a second migration would write 15 again. The wait below
    // gives such a run time to happen before the key is checked.
    AppStorage::scheduleLegacyMigration();
    pumpEvents(20);
    EXPECT_EQ(session_snapshot_test::stored(StorageKeys::userId), QStringLiteral("<absent>"));
}

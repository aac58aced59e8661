/*
 * Checks the stored preferences and the session token by writing through AppStorage and then
 * reading back through its getters, from the raw bytes of the file, or from the keychain object
 * the tests hold. AppStorage is static, so its state outlives a test body; resetForTesting() drops
 * it and reopen() loads it again, which plays an app restart. Keychain availability is switched
 * before such a reopen, because opening settles where the token lives. Writes run to their end
 * under runTask, so a file check right after one sees what that write left on disk.
 */
#include "storage_fixture.h"

#include "core/utils/json_value.h"

#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

using namespace std::string_literals;

TEST(AppStorageBeforeInit, EveryMemberFailsWithTheInitMessage)
{
    // The static state may still be open from an earlier test in the same process; without this
    // the calls could succeed.
    AppStorage::resetForTesting();
    // The lambdas give plain getters and asynchronous writers one signature, so a single loop
    // covers them. An exception thrown inside a QCoro task stays in the task until it is awaited,
    // so the writers go through runTask; holdWrites and commitHeldWrites throw from the call
    // itself.
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"getString", [] { AppStorage::getString(QStringLiteral("k")); }},
        {"getBool", [] { AppStorage::getBool(QStringLiteral("k")); }},
        {"getJson", [] { AppStorage::getJson(QStringLiteral("k")); }},
        {"language", [] { AppStorage::language(); }},
        {"hasLanguage", [] { AppStorage::hasLanguage(); }},
        {"token", [] { AppStorage::token(); }},
        {"userId", [] { AppStorage::userId(); }},
        {"storeId", [] { AppStorage::storeId(); }},
        {"userInfo", [] { AppStorage::userInfo(); }},
        {"isLoggedIn", [] { AppStorage::isLoggedIn(); }},
        {"setString", [] { runTask(AppStorage::setString(QStringLiteral("k"), QStringLiteral("v"))); }},
        {"setBool", [] { runTask(AppStorage::setBool(QStringLiteral("k"), true)); }},
        {"setJson", [] { runTask(AppStorage::setJson(QStringLiteral("k"), {})); }},
        {"remove", [] { runTask(AppStorage::remove(QStringLiteral("k"))); }},
        {"setLanguage", [] { runTask(AppStorage::setLanguage(QStringLiteral("en"))); }},
        {"saveAuth", [] { runTask(AppStorage::saveAuth(QStringLiteral("t"), {}, QStringLiteral("boss"))); }},
        {"clearAuth", [] { runTask(AppStorage::clearAuth()); }},
        {"holdWrites", [] { AppStorage::holdWrites(std::chrono::seconds(1)); }},
        {"commitHeldWrites", [] { AppStorage::commitHeldWrites(); }},
    };
    for (const auto &[name, call] : calls) {
        // Written out instead of EXPECT_THROW because the message is compared too. ADD_FAILURE
        // does not stop the loop, so one run reports each member that fails to throw.
        try {
            call();
            ADD_FAILURE() << name << " did not fail";
        } catch (const AppStorageNotInitialized &error) {
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(error.what(), "AppStorage.init() must be called before use") << name;
        }
    }
}

TEST(AppStorageBeforeInit, AFolderThatCannotBeCreatedFailsInit)
{
    AppStorage::resetForTesting();
    QTemporaryDir dir;
    // An ordinary file stands where a folder would be needed, so creating "blocker/sub" fails
    // whatever rights the user running the tests has, root included.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(runTask(AppStorage::initForTesting(blocker.fileName() + QStringLiteral("/sub"),
                                                    std::make_unique<MemorySecretStore>())),
                 AppStorageError);
    // A failed init must not leave storage half open and reporting itself as ready.
    EXPECT_FALSE(AppStorage::isInitialized());
}

TEST(AppStorageBeforeInit, ACorruptFileFailsInitInsteadOfBeingDropped)
{
    AppStorage::resetForTesting();
    // A section header without its closing bracket does not parse as an INI file. The loop takes
    // further broken contents as new entries.
    for (const char *content : {"[broken"}) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("preferences.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes QFile's buffer; otherwise init could meet an empty file, which is no
        // corrupt one.
        file.close();
        EXPECT_THROW(runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>())),
                     AppStorageError)
            << content;
        EXPECT_FALSE(AppStorage::isInitialized()) << content;
        // Each pass has to start from unopened storage, and the last one leaves nothing behind for
        // the next test.
        AppStorage::resetForTesting();
    }
}

TEST_F(StorageTest, GetBoolAcceptsItsForms)
{
    // Text is trimmed and compared without case, and text outside the known words is no answer
    // instead of false. Type matters: the text "2" gives nothing, while the number 2 is true like
    // other non-zero numbers. 0.5 is true as well, so a fraction must not be cut to the integer 0
    // before the test.
    const std::vector<std::pair<QVariant, std::optional<bool>>> cases = {
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(QStringLiteral("  YES ")), true},
        {QVariant(QStringLiteral("1")), true},
        {QVariant(QStringLiteral("No")), false},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("2")), std::nullopt},
        {QVariant(QStringLiteral("on")), std::nullopt},
        {QVariant(2), true},
        {QVariant(0), false},
        {QVariant(0.5), true},
        {QVariant(QStringList{QStringLiteral("a")}), std::nullopt},
    };
    for (const auto &[raw, expected] : cases) {
        // Puts a QVariant of a chosen type in place directly, since setString and setBool could
        // not produce the number and list cases.
        AppStorage::setRawValueForTesting(QStringLiteral("flag"), raw);
        EXPECT_EQ(AppStorage::getBool(QStringLiteral("flag")), expected) << raw.toString().toStdString();
    }
    // A key that was never set is nullopt, not false, so a caller can apply its own default.
    EXPECT_EQ(AppStorage::getBool(QStringLiteral("absent")), std::nullopt);
}

TEST_F(StorageTest, GetJsonReadsObjectsOnly)
{
    // One layer of JSON string is unwrapped, not two. "{\"inner\":true}" decodes to text that
    // parses as an object, so it is accepted; "\"twice\"" decodes to text that parses to another
    // string, so it is refused. The first case also fixes the member order: b stays before a.
    const std::vector<std::pair<QString, std::optional<std::string>>> cases = {
        {QStringLiteral(R"({"b":1,"a":"二"})"), R"({"b":1,"a":"二"})"s},
        {QStringLiteral(R"("{\"inner\":true}")"), R"({"inner":true})"s},  // JSON inside a JSON string
        {QStringLiteral("[1,2]"), std::nullopt},
        {QStringLiteral("null"), std::nullopt},
        {QStringLiteral("42"), std::nullopt},
        {QStringLiteral(R"("   ")"), std::nullopt},
        {QStringLiteral(R"("\"twice\"")"), std::nullopt},
        {QStringLiteral("{broken"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[stored, expected] : cases) {
        runTask(AppStorage::setString(QStringLiteral("cache_x"), stored));
        const auto read = AppStorage::getJson(QStringLiteral("cache_x"));
        // The "<null>" text keeps a missing result from being dereferenced; it shows up as an
        // ordinary mismatch with the stored text in the message.
        if (expected)
            EXPECT_EQ(read ? json::serialize(*read) : "<null>"s, *expected) << stored.toStdString();
        else
            EXPECT_FALSE(read.has_value()) << stored.toStdString();
    }
}

TEST_F(StorageTest, GetJsonListReadsListsOnly)
{
    // The same single unwrapping as for objects, with the kinds swapped: an object is refused
    // here. An empty list is a value of its own and must not turn into nullopt.
    const std::vector<std::pair<QString, std::optional<std::string>>> cases = {
        {QStringLiteral(R"([{"imei":"1"},2,"三"])"), R"([{"imei":"1"},2,"三"])"s},
        {QStringLiteral(R"("[1,2]")"), "[1,2]"s},  // a list inside a JSON string
        {QStringLiteral("[]"), "[]"s},
        {QStringLiteral(R"({"a":1})"), std::nullopt},
        {QStringLiteral("[broken"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[stored, expected] : cases) {
        runTask(AppStorage::setString(QStringLiteral("pending_x"), stored));
        const auto read = AppStorage::getJsonList(QStringLiteral("pending_x"));
        if (expected)
            EXPECT_EQ(read ? json::serialize(*read) : "<null>"s, *expected) << stored.toStdString();
        else
            EXPECT_FALSE(read.has_value()) << stored.toStdString();
    }
    // One row holding a number and non-ASCII text. The comparison after the reopen is by value and
    // kind, so 7 coming back as "7" would fail.
    const json::array rows{json::object{{"id", 7}, {"name", "钢化膜"}}};
    runTask(AppStorage::setJsonList(QString(StorageKeys::pendingScanOutbound), rows));
    reopen();
    EXPECT_EQ(AppStorage::getJsonList(QString(StorageKeys::pendingScanOutbound)), rows);
    EXPECT_FALSE(AppStorage::getJsonList(QStringLiteral("never_written")).has_value());
}

TEST_F(StorageTest, LanguageDefaultsToChineseUntilSet)
{
    // The default is answered without being stored: hasLanguage() stays false until a choice is
    // written, which lets a caller tell "zh" by default from "zh" by choice.
    EXPECT_EQ(AppStorage::language(), QStringLiteral("zh"));
    EXPECT_FALSE(AppStorage::hasLanguage());
    runTask(AppStorage::setLanguage(QStringLiteral("en")));
    EXPECT_EQ(AppStorage::language(), QStringLiteral("en"));
    EXPECT_TRUE(AppStorage::hasLanguage());
}

TEST_F(StorageTest, InitTwiceOpensOnce)
{
    // The fixture has already opened storage, so the count is taken after that first open. Both
    // init calls must leave it unchanged.
    const int reads = keychain->reads;
    runTask(AppStorage::init());
    runTask(AppStorage::init());
    EXPECT_EQ(keychain->reads, reads);
    // init() is given no folder, so a path still inside the test's folder shows that the open
    // storage was kept.
    EXPECT_TRUE(AppStorage::filePath().startsWith(dir.path()));
}

TEST_F(StorageTest, ValuesSurviveARestartInTheirKinds)
{
    // The title holds a comma and a space, which separate list items in an INI value, and ts is
    // larger than 32 bits can hold (4294967295 at most).
    const json::object cache = jsonObject(R"({"day_groups":[{"title":"今天, 周一","n":2}],"ts":1712345678901})");
    runTask(AppStorage::setJson(StorageKeys::cacheFinanceListFor(QStringLiteral("42")), cache));
    runTask(AppStorage::setBool(StorageKeys::needRefreshHome, true));
    // The equals sign, brackets, semicolon and hash have a meaning of their own in INI files and
    // must come back as plain text.
    runTask(AppStorage::setString(StorageKeys::storeName, QStringLiteral("老王手机店 = [1]; #2")));
    // The key is built from a request path with slashes and a dot; building it again after the
    // reopen has to find the same entry.
    runTask(AppStorage::setString(StorageKeys::financeDebugHttpFor(QStringLiteral("/api/get-finance.php")),
                                  QStringLiteral("{}")));
    // Removing a key that was never written is accepted and leaves it absent.
    runTask(AppStorage::remove(StorageKeys::needRefreshInventory));

    AppStorage::resetForTesting();
    reopen();
    const auto read = AppStorage::getJson(StorageKeys::cacheFinanceListFor(QStringLiteral("42")));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, cache);
    // On disk a flag is the text "true", so after the reopen it has to be turned back into a bool.
    EXPECT_EQ(AppStorage::getBool(StorageKeys::needRefreshHome), true);
    EXPECT_EQ(AppStorage::getString(StorageKeys::storeName), QStringLiteral("老王手机店 = [1]; #2"));
    EXPECT_EQ(AppStorage::getString(StorageKeys::financeDebugHttpFor(QStringLiteral("/api/get-finance.php"))),
              QStringLiteral("{}"));
    EXPECT_EQ(AppStorage::getString(StorageKeys::needRefreshInventory), std::nullopt);
}

TEST_F(StorageTest, AFailedWriteReachesTheCaller)
{
    // The file replaced by a folder: nothing can be written there any more.
    ASSERT_TRUE(QFile::remove(AppStorage::filePath()));
    // A folder at the file's own path blocks the write even for root, which a change of
    // permissions would not.
    ASSERT_TRUE(QDir().mkpath(AppStorage::filePath()));
    // No hold is active, so the write tries the disk before its task ends and the error can reach
    // the awaiting caller.
    EXPECT_THROW(runTask(AppStorage::setString(QStringLiteral("k"), QStringLiteral("v"))), AppStorageError);
}

// ---- the session token ------------------------------------------------------------------------------------

TEST_F(StorageTest, TokenLivesInTheKeychainNotInTheFile)
{
    const QString token = QStringLiteral("tok.SECRET-123");
    // The token is handed over twice, on its own and inside the user record, because a copy in the
    // record would put it in the file just as well.
    runTask(AppStorage::saveAuth(token, jsonObject(R"({"id":42,"token":"tok.SECRET-123"})"), QStringLiteral("boss")));

    EXPECT_FALSE(AppStorage::tokenKeptInFile());
    EXPECT_EQ(keychain->secrets.value(QStringLiteral("session_token")), token);
    // Searches for the bare letters instead of the whole token, so a copy is found even if its dot
    // or hyphen were escaped in the file.
    EXPECT_FALSE(fileBytes().contains("SECRET")) << fileBytes().toStdString();
    // The copies inside the records still read as the token.
    EXPECT_EQ(firstNonEmptyText(*AppStorage::loginInfo(), {"token"}), token);
    EXPECT_EQ(firstNonEmptyText(*AppStorage::userInfo(), {"token"}), token);
    // Even the raw text getter gives the record with the token filled in, although the file lacks
    // it.
    EXPECT_TRUE(AppStorage::getString(StorageKeys::loginInfo)->contains(token));

    AppStorage::resetForTesting();
    reopen();
    // The file holds no token, so after the restart it can only have come from the keychain.
    EXPECT_EQ(AppStorage::token(), token);
    EXPECT_TRUE(AppStorage::isLoggedIn());

    // The general remove() must follow the token to the keychain; clearing just the file would
    // leave the session alive.
    runTask(AppStorage::remove(StorageKeys::token));
    EXPECT_FALSE(keychain->secrets.contains(QStringLiteral("session_token")));
    EXPECT_EQ(AppStorage::token(), std::nullopt);
}

TEST_F(StorageTest, WithoutAKeychainTheTokenStaysInAnOwnerOnlyFile)
{
    keychain->available = false;
    reopen();
    EXPECT_TRUE(AppStorage::tokenKeptInFile());
    // setString on the token key takes the same route as saveAuth, here into the file.
    runTask(AppStorage::setString(StorageKeys::token, QStringLiteral("offline-token")));
    EXPECT_TRUE(fileBytes().contains("offline-token"));
    EXPECT_TRUE(QFileInfo(AppStorage::filePath()).permissions() & QFileDevice::ReadOwner);
    // One group or other bit among these makes the result non-zero and fails the test. Owner read
    // is checked separately, since a file with no rights at all would pass this line.
    EXPECT_FALSE(QFileInfo(AppStorage::filePath()).permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));

    AppStorage::resetForTesting();
    reopen();
    EXPECT_EQ(AppStorage::token(), QStringLiteral("offline-token"));

    // Once a keychain answers, the token moves there and leaves the file.
    keychain->available = true;
    // The move happens while opening, so storage is dropped and loaded again after the keychain
    // comes back.
    AppStorage::resetForTesting();
    reopen();
    EXPECT_FALSE(AppStorage::tokenKeptInFile());
    EXPECT_EQ(AppStorage::token(), QStringLiteral("offline-token"));
    EXPECT_EQ(keychain->secrets.value(QStringLiteral("session_token")), QStringLiteral("offline-token"));
    EXPECT_FALSE(fileBytes().contains("offline-token"));
}

// Each rewrite waits for the disk on the way to the first screen: an open that changes nothing writes nothing,
// and the file's mark as the token's home still reaches the disk the first time.
TEST_F(StorageTest, WithoutAKeychainAnOpenWritesTheFileOnlyToMarkIt)
{
    keychain->available = false;
    // This starting file carries no mark yet, so the first open has something to write.
    reopenWithFile(QByteArrayLiteral("[General]\nstore_name=old-store\n"));
    // Lets a write that was put off to the event loop reach the disk before the file is looked at.
    pumpEvents(20);
    EXPECT_TRUE(fileBytes().contains("session_token_in_file=true")) << fileBytes().toStdString();

    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    const QDateTime written = QFileInfo(path).lastModified();
    // Moves the clock on, so that a rewrite would get a different modification time. Without the
    // pause a rewrite within the same tick could pass unseen.
    QThread::msleep(20);
    AppStorage::resetForTesting();
    reopen();
    pumpEvents(20);
    EXPECT_TRUE(AppStorage::tokenKeptInFile());
    EXPECT_EQ(AppStorage::getString(StorageKeys::storeName), QStringLiteral("old-store"));
    // A new QFileInfo is needed, because an existing one may answer from its cache. The second
    // wait above gives a late rewrite the chance to show here.
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
}

TEST_F(StorageTest, ALogoutWithoutKeychainIsNotUndoneByAStaleKeychainEntry)
{
    // Written while the keychain answers, so this token lands there and not in the file.
    runTask(AppStorage::setString(StorageKeys::token, QStringLiteral("old-token")));
    keychain->available = false;
    AppStorage::resetForTesting();
    reopen();
    runTask(AppStorage::remove(StorageKeys::token));  // the keychain still holds "old-token"

    // The keychain returns with its old entry. The logout made in the meantime has to win: the
    // entry is deleted, not taken up again, or the user would be logged in once more.
    keychain->available = true;
    AppStorage::resetForTesting();
    reopen();
    EXPECT_EQ(AppStorage::token(), std::nullopt);
    EXPECT_FALSE(keychain->secrets.contains(QStringLiteral("session_token")));
}

TEST_F(StorageTest, AClearTokenLeftByAnOlderBuildMovesIntoTheKeychain)
{
    // The token stands in three places: its own key, the top level of the snapshot and the nested
    // user record. In the file the snapshot is one quoted value with its inner quotes escaped by a
    // backslash, hence the double escaping here.
    reopenWithFile(QByteArrayLiteral("[General]\n"
                                     "token=legacy-SECRET\n"
                                     "loginInfo=\"{\\\"userInfo\\\":{\\\"id\\\":7,\\\"token\\\":\\\"legacy-SECRET\\\"},"
                                     "\\\"token\\\":\\\"legacy-SECRET\\\",\\\"user_id\\\":\\\"7\\\"}\"\n"));
    EXPECT_EQ(AppStorage::token(), QStringLiteral("legacy-SECRET"));
    EXPECT_EQ(keychain->secrets.value(QStringLiteral("session_token")), QStringLiteral("legacy-SECRET"));
    // One search covers the three copies, so cleaning just the token key would fail here.
    EXPECT_FALSE(fileBytes().contains("legacy-SECRET")) << fileBytes().toStdString();
    // No separate user record or id key exists in this file; the id is taken from the login
    // snapshot.
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("7"));
    EXPECT_EQ(firstNonEmptyText(*AppStorage::loginInfo(), {"token"}), QStringLiteral("legacy-SECRET"));
}

// ---- grouped writes ---------------------------------------------------------------------------------------

TEST_F(StorageTest, HeldWritesReachTheFileTogetherWhenCommitted)
{
    // Stored before the hold begins, so the file has an old value that the held removal must leave
    // in place until the commit.
    runTask(AppStorage::setString(StorageKeys::storeName, QStringLiteral("old-store")));
    // A minute is far longer than the test runs, so the hold cannot end by its limit here.
    AppStorage::holdWrites(std::chrono::minutes(1));
    ASSERT_TRUE(AppStorage::writesHeld());
    runTask(AppStorage::setString(StorageKeys::bootTraceLast, QStringLiteral("t app_build")));
    runTask(AppStorage::setBool(StorageKeys::privacyConsentAccepted, true));
    runTask(AppStorage::remove(StorageKeys::storeName));
    // Readers see the writes at once; the file does not, not even after the event loop has run.
    pumpEvents(20);
    EXPECT_EQ(AppStorage::getString(StorageKeys::bootTraceLast), QStringLiteral("t app_build"));
    EXPECT_EQ(AppStorage::getBool(StorageKeys::privacyConsentAccepted), true);
    EXPECT_EQ(AppStorage::getString(StorageKeys::storeName), std::nullopt);
    EXPECT_FALSE(fileBytes().contains("app_build"));
    EXPECT_TRUE(fileBytes().contains("old-store"));

    // The commit works synchronously: the file is checked straight after it, with no event loop
    // run in between.
    AppStorage::commitHeldWrites();
    EXPECT_FALSE(AppStorage::writesHeld());
    EXPECT_TRUE(fileBytes().contains("app_build"));
    EXPECT_TRUE(fileBytes().contains("privacy_consent_accepted=true"));
    EXPECT_FALSE(fileBytes().contains("old-store"));
    // Writes are direct again.
    runTask(AppStorage::setString(StorageKeys::storeName, QStringLiteral("new-store")));
    EXPECT_TRUE(fileBytes().contains("new-store"));
}

// A stored login is on disk when its write completes, hold or not; it takes the held writes with it.
TEST_F(StorageTest, SessionWritesAreNeverHeld)
{
    AppStorage::holdWrites(std::chrono::minutes(1));
    runTask(AppStorage::setString(StorageKeys::bootTraceLast, QStringLiteral("t app_build")));
    // Brings three things to disk at once: the record, the login flag and the trace written under
    // the hold just before.
    runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObject(R"({"id":42,"phone":"13800000000"})"),
                                 QStringLiteral("boss")));
    EXPECT_TRUE(fileBytes().contains("13800000000"));
    EXPECT_TRUE(fileBytes().contains("isLoggedIn=true"));
    EXPECT_TRUE(fileBytes().contains("app_build"));
    // The hold goes on for the other keys.
    EXPECT_TRUE(AppStorage::writesHeld());
    runTask(AppStorage::setString(StorageKeys::bootTraceLast, QStringLiteral("t first_frame")));
    EXPECT_FALSE(fileBytes().contains("first_frame"));

    // A logout writes through the hold in the same way, so "first_frame", still held until now,
    // arrives in the file with it.
    runTask(AppStorage::clearAuth());
    EXPECT_FALSE(fileBytes().contains("13800000000"));
    EXPECT_TRUE(fileBytes().contains("first_frame"));
}

TEST_F(StorageTest, AHoldEndsByItselfAtItsLimit)
{
    // No commit follows, so the 30 ms limit alone can bring the held write to disk.
    AppStorage::holdWrites(std::chrono::milliseconds(30));
    runTask(AppStorage::setString(StorageKeys::bootTraceLast, QStringLiteral("t app_build")));
    EXPECT_FALSE(fileBytes().contains("app_build"));
    // Waiting has to run the event loop, as the hold's end is not triggered by a further call into
    // AppStorage.
    EXPECT_TRUE(waitUntil([this] { return fileBytes().contains("app_build"); }));
    EXPECT_FALSE(AppStorage::writesHeld());
}

TEST_F(StorageTest, AFailedCommitReachesTheCallerAndEndsTheHold)
{
    AppStorage::holdWrites(std::chrono::minutes(1));
    // Succeeds because a held write changes just the values in memory; the disk error comes out
    // later, at the commit.
    runTask(AppStorage::setString(QStringLiteral("k"), QStringLiteral("v")));
    ASSERT_TRUE(QFile::remove(AppStorage::filePath()));
    ASSERT_TRUE(QDir().mkpath(AppStorage::filePath()));
    EXPECT_THROW(AppStorage::commitHeldWrites(), AppStorageError);
    // The hold must end even when the commit fails, or later writes would go on piling up in
    // memory without their callers learning of it.
    EXPECT_FALSE(AppStorage::writesHeld());
    // The value that did not reach the disk stays readable for this run of the app.
    EXPECT_EQ(AppStorage::getString(QStringLiteral("k")), QStringLiteral("v"));
}

// AppStorage: the one gateway to the preferences store (QSettings, INI, in the app-data folder).
//
// A class of static members. `init()` is awaited once at start-up; from then on every read is synchronous
// (QSettings keeps its own in-memory copy) and every write is a task that completes once the store has
// accepted it. Any member used before `init()` has completed fails with AppStorageNotInitialized.
//
// The session token never lands in the file in the clear: it lives in the OS keychain, is read into memory
// by `init()` and written back asynchronously. Where no keychain answers (a headless box), it is kept in the
// preferences file, which is then readable by its owner only. The copies of the token inside `loginInfo`
// (and a `token` member of `userInfo`) are stored blank and filled from the session token when read.
//
// Besides the generic facade, the class owns the session snapshot and the identity rules: the acting user id
// (the boss's id for a staff account), the store id ("store_user_" + that id) and the staff record, each read
// from an ordered list of sources so that damaged, partial or older stored forms still read.
#pragma once

#include "core/storage/app_storage_keys.h"
#include "core/storage/secret_store.h"

#include <QString>
#include <QVariant>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

// A programming error: the store was used before start-up opened it.
class AppStorageNotInitialized : public std::logic_error
{
public:
    AppStorageNotInitialized();
};

// The preferences file cannot be opened or written.
class AppStorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class AppStorage
{
public:
    AppStorage() = delete;

    // ---- opening ------------------------------------------------------------------------------------------
    // Opens <app-data>/preferences.ini and reads the session token from the OS keychain. Does nothing when
    // the store is already open. Fails with AppStorageError when the file cannot be opened.
    static QCoro::Task<void> init();
    static bool isInitialized();
    static QString filePath();
    // Whether the session token is kept in the preferences file because no keychain answered.
    static bool tokenKeptInFile();

    // ---- generic facade -----------------------------------------------------------------------------------
    static std::optional<QString> getString(const QString &key);
    static QCoro::Task<void> setString(const QString &key, const QString &value);
    // true/false; null when absent or unreadable (texts "true"/"1"/"yes", "false"/"0"/"no"; numbers != 0).
    static std::optional<bool> getBool(const QString &key);
    static QCoro::Task<void> setBool(const QString &key, bool value);
    // The stored JSON object (also one stored inside a JSON string); null for anything else. Never fails on
    // bad data.
    static std::optional<boost::json::object> getJson(const QString &key);
    static QCoro::Task<void> setJson(const QString &key, const boost::json::object &value);
    // A JSON list stored as text; nullopt when the key is absent or holds no list (a list stored as a JSON
    // string of a list is read too).
    static std::optional<boost::json::array> getJsonList(const QString &key);
    static QCoro::Task<void> setJsonList(const QString &key, const boost::json::array &value);
    static QCoro::Task<void> remove(const QString &key);

    // The interface language code under `app_lang` ("zh" when none is stored; not validated here).
    static QString language();
    static bool hasLanguage();
    static QCoro::Task<void> setLanguage(const QString &code);

    // ---- grouped writes -----------------------------------------------------------------------------------
    // Each write rewrites the whole file and waits until the disk has it. Start-up writes several markers and
    // settings in a row; between holdWrites() and commitHeldWrites() such writes change the store at once
    // (readers see them, and a write task completes) and reach the file together, in one rewrite. A write to a
    // session key (the token, the user and login records, ...) is never held: it writes the file at once,
    // taking the held writes with it, so a stored login is on disk when its task completes. A hold still open
    // `limit` after it began is committed then. Holding again while held changes nothing.
    static void holdWrites(std::chrono::milliseconds limit);
    // Writes what is held and ends the hold (nothing to write: only ends it). Fails with AppStorageError
    // when the file cannot be written; the values stay in the store's memory and go with the next write.
    static void commitHeldWrites();
    static bool writesHeld();

    // ---- session snapshot: readers ------------------------------------------------------------------------
    static std::optional<QString> token();
    static QString userType();                              // "boss" when none is stored
    static bool isStaff();
    static std::optional<boost::json::object> userInfo();   // the normalised user record
    static std::optional<boost::json::object> loginInfo();
    static QString userId();                                // the acting user id, or empty
    static QString storeId();                               // or empty
    static QString resolveStoreIdByUserId(const QString &userId = {});
    static std::optional<boost::json::object> staffInfo();  // the normalised staff record
    static bool isLoggedIn();

    // ---- session snapshot: writers (each awaits its writes in order; the login snapshot goes last) -------
    static QCoro::Task<void> saveAuth(const QString &token, const boost::json::object &user, const QString &userType);
    static QCoro::Task<void> upsertUserInfo(const boost::json::object &patch);
    static QCoro::Task<void> upsertStaffInfo(const boost::json::object &patch);
    // Removes the nine session keys and runs the registered steps. A write the store refuses does not stop it:
    // every key is gone from memory (readers see no session) and every step has run before the first failure
    // is passed on.
    static QCoro::Task<void> clearAuth();
    // Starts the once-per-process rewrite of an older stored session into today's form; not awaited,
    // bounded to 2 s, failures dropped.
    static void scheduleLegacyMigration();

    // What else a logout clears (the home-screen summary, the image disk cache): registered by their owners
    // at start-up and awaited in registration order at the end of clearAuth().
    using ClearAuthStep = std::function<QCoro::Task<void>()>;
    static void addClearAuthStep(ClearAuthStep step);

    // ---- tests --------------------------------------------------------------------------------------------
    // Closes the store (and forgets the clear-auth steps and the migration flag).
    static void resetForTesting();
    // Closes the store, then opens <folder>/preferences.ini with `secrets` as the keychain.
    static QCoro::Task<void> initForTesting(const QString &folder, std::unique_ptr<SecretStore> secrets);
    // Puts a raw value into the store's memory (e.g. a number, which the facade itself never writes).
    static void setRawValueForTesting(const QString &key, const QVariant &value);
    // Whether the migration started by scheduleLegacyMigration() has finished (or given up).
    static bool legacyMigrationFinishedForTesting();

private:
    static QCoro::Task<void> open(const QString &folder, std::unique_ptr<SecretStore> secrets);
    static QSettings &instance();

    // Raw text of a key as the file holds it (the token from memory).
    static std::optional<QString> rawText(const QString &key);
    static QCoro::Task<void> writeText(const QString &key, const QString &value);
    static QCoro::Task<void> writeToken(std::optional<QString> value);
    // Writes the file, unless writes are held and `key` is no session key.
    static void syncOrThrow(const QString &key);
    static std::optional<boost::json::object> readStoredMap(const QString &key);
    static void resetSessionState();

    static boost::json::object normalizeUserInfo(const boost::json::object &record);
    static boost::json::object normalizeStaffInfo(const boost::json::object &record);
    static QCoro::Task<void> persistLoginSnapshot(const QString &token, const boost::json::object &user,
                                                  const QString &userType,
                                                  const std::optional<boost::json::object> &staff = std::nullopt);
    static QCoro::Task<void> migrateLegacyAuthSnapshot();
};

#include "core/storage/app_storage.h"
#include "core/storage/app_storage_generation.h"

#include "core/auth/session_generation.h"

#include "core/storage/keychain_secret_store.h"
#include "core/utils/json_value.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <atomic>

Q_LOGGING_CATEGORY(lcStorage, "qnz.storage")

namespace {
namespace app_storage {

constexpr auto kFileName = "preferences.ini";
// The keychain entry that holds the session token.
constexpr auto kTokenSecretKey = "session_token";
// Present while the token's home is the preferences file (no keychain answered when it was last written):
// a keychain entry left from before then is stale and must not win at the next start.
constexpr QLatin1StringView kTokenInFileKey{"session_token_in_file"};

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct State {
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<SecretStore> secrets;
    std::optional<QString> token;
    bool tokenInFile = false;
    bool warnedTokenInFile = false;
    QString path;
    QPointer<QObject> openingGate;  // exists while an open is under way; later callers wait for it to go
    // Grouped writes: while held, plain writes leave the file alone until the hold is committed.
    bool writesHeld = false;
    bool heldWritesPending = false;
    QPointer<QObject> holdGuard;  // exists while writes are held; the time limit's timer ends with it
};

State &state()
{
    static State instance;
    return instance;
}

std::atomic<quint64> &changeCount()
{
    static std::atomic<quint64> count{0};
    return count;
}

void noteChange()
{
    changeCount().fetch_add(1, std::memory_order_release);
}

void warnTokenInFile()
{
    State &s = state();
    if (s.warnedTokenInFile)
        return;
    s.warnedTokenInFile = true;
    qCWarning(lcStorage) << "no keychain service answers; the session token is kept in the preferences file,"
                            " readable by its owner only:" << s.path;
}

// Whether `key` holds a record that may carry a copy of the session token.
bool mayCarryToken(const QString &key)
{
    return key == StorageKeys::loginInfo || key == StorageKeys::userInfo;
}

// The keys of the session snapshot: their writes reach the disk before they complete, held or not.
bool isSessionKey(const QString &key)
{
    for (QLatin1StringView sessionKey : {StorageKeys::token, StorageKeys::userType, StorageKeys::userInfo,
                                         StorageKeys::userId, StorageKeys::storeId, StorageKeys::staffId,
                                         StorageKeys::staffInfo, StorageKeys::isLoggedIn, StorageKeys::loginInfo}) {
        if (key == sessionKey)
            return true;
    }
    return false;
}

// QSettings writes its pending changes by itself on the next pass of the event loop; while writes are held
// that would be the very rewrite the hold saves, so the request is dropped (the commit writes them).
class HeldWritesGuard : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }
};

// Ends a hold without writing anything.
void endHold()
{
    State &s = state();
    s.writesHeld = false;
    if (QObject *guard = s.holdGuard.data()) {
        if (s.settings)
            s.settings->removeEventFilter(guard);
        // Possibly called from the guard's own timer.
        guard->deleteLater();
    }
    s.holdGuard = nullptr;
}

// Sets the `token` members of a record (and of its nested `userInfo`) that hold text to `value`.
// Returns whether any member changed.
bool replaceTokenCopies(json::object &record, const QString &value)
{
    bool changed = false;
    const json::string replacement = toJsonString(value);
    const auto replace = [&](json::object &target) {
        json::value *copy = target.if_contains("token");
        if (copy && copy->is_string() && copy->get_string() != replacement) {
            *copy = replacement;
            changed = true;
        }
    };
    replace(record);
    if (json::value *nested = record.if_contains("userInfo"); nested && nested->is_object())
        replace(nested->get_object());
    return changed;
}

// The stored text of a record with its token copies blanked; the text itself when it is no record.
QString withoutTokenCopies(const QString &text)
{
    std::optional<json::value> decoded = parseJson(text);
    if (decoded && decoded->is_string()) {
        std::optional<json::value> inner = parseJson(toQString(decoded->get_string()));
        if (inner && inner->is_object())
            decoded = std::move(inner);
    }
    if (!decoded || !decoded->is_object())
        return text;
    return replaceTokenCopies(decoded->get_object(), QString()) ? toJsonText(*decoded) : text;
}

std::optional<json::object> decodeStoredMap(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<json::value> decoded = parseJson(text);
    if (!decoded)
        return std::nullopt;
    if (decoded->is_string()) {
        const QString inner = toQString(decoded->get_string());
        if (inner.trimmed().isEmpty())
            return std::nullopt;
        decoded = parseJson(inner);
        if (!decoded)
            return std::nullopt;
    }
    if (!decoded->is_object())
        return std::nullopt;
    return std::move(decoded->get_object());
}

} // namespace app_storage
} // namespace

AppStorageNotInitialized::AppStorageNotInitialized()
    : std::logic_error("AppStorage.init() must be called before use")
{
}

// ---- opening ----------------------------------------------------------------------------------------------

QCoro::Task<void> AppStorage::init()
{
    if (app_storage::state().settings)
        co_return;
    if (app_storage::state().openingGate) {
        const auto gate = app_storage::state().openingGate.data();
        co_await qCoro(gate, &QObject::destroyed);
        if (!app_storage::state().settings)
            throw AppStorageError("the preferences store could not be opened");
        co_return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString service = QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName();
    std::unique_ptr<SecretStore> keychain = std::make_unique<KeychainSecretStore>(service);
    co_await open(folder, std::move(keychain));
}

QCoro::Task<void> AppStorage::open(const QString &folder, std::unique_ptr<SecretStore> secrets)
{
    app_storage::State &s = app_storage::state();
    s.openingGate = new QObject;
    auto closeGate = qScopeGuard([] { delete app_storage::state().openingGate.data(); });

    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw AppStorageError("cannot create the app-data folder " + folder.toStdString());
    const QString path = QDir(folder).filePath(QLatin1String(app_storage::kFileName));
    // The file may hold the session token (where no keychain answers) and per-user caches: it is the owner's
    // alone from its first byte on. QSettings keeps an existing file's permissions when it rewrites it.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppStorageError("cannot create the preferences file " + path.toStdString());
    }
    QFile::setPermissions(path, app_storage::kOwnerOnly);
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isWritable())
        throw AppStorageError("the preferences file is not readable and writable: " + path.toStdString());

    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError)
        throw AppStorageError("cannot read the preferences file " + path.toStdString());

    s.path = path;
    // Where the token was kept last time, and whether an older build left it in the clear.
    const QVariant fileToken = settings->value(QString(StorageKeys::token));
    const bool fileIsHome = fileToken.isValid() || settings->contains(app_storage::kTokenInFileKey);
    const QString tokenSecretKey = QLatin1String(app_storage::kTokenSecretKey);
    const SecretReadResult fromKeychain = co_await secrets->read(tokenSecretKey);

    std::optional<QString> token;
    bool tokenInFile = false;
    // Changes that must be on disk before the store is used: a token taken out of the file, copies of it
    // scrubbed from the records.
    bool writeNow = false;
    if (fromKeychain.status == SecretStatus::unavailable) {
        token = fileToken.isValid() ? std::optional<QString>(fileToken.toString()) : std::nullopt;
        tokenInFile = true;
    } else if (fileIsHome) {
        // Move the file's token (or its absence) into the keychain.
        token = fileToken.isValid() ? std::optional<QString>(fileToken.toString()) : std::nullopt;
        // One named task: GCC 12 mishandles a co_await inside each arm of a conditional expression.
        QCoro::Task<bool> moving = token ? secrets->write(QLatin1String(app_storage::kTokenSecretKey), *token)
                                         : secrets->remove(QLatin1String(app_storage::kTokenSecretKey));
        const bool moved = co_await std::move(moving);
        tokenInFile = !moved;
        if (moved) {
            settings->remove(QString(StorageKeys::token));
            settings->remove(app_storage::kTokenInFileKey);
            writeNow = true;
        }
    } else if (fromKeychain.status == SecretStatus::found) {
        token = fromKeychain.value;
    }
    // Where the token lives, marked only when the file does not say so yet. The mark alone need not wait for
    // the disk on the way to the first screen: it goes with the next write (start-up holds its writes and
    // commits them after the first frame), or with QSettings' own write on the next pass of the event loop.
    bool markWaits = false;
    if (tokenInFile) {
        if (!settings->value(app_storage::kTokenInFileKey).toBool()) {
            settings->setValue(app_storage::kTokenInFileKey, true);
            markWaits = true;
        }
        // Keep the warning state of an earlier open (tests reopen); the application opens once.
        app_storage::warnTokenInFile();
    }

    // Copies of the token that an older build wrote into the records.
    for (QLatin1StringView key : {StorageKeys::loginInfo, StorageKeys::userInfo}) {
        const QVariant stored = settings->value(QString(key));
        if (!stored.isValid())
            continue;
        const QString text = stored.toString();
        const QString scrubbed = app_storage::withoutTokenCopies(text);
        if (scrubbed != text) {
            settings->setValue(QString(key), scrubbed);
            writeNow = true;
        }
    }
    if (writeNow) {
        settings->sync();
        if (settings->status() != QSettings::NoError)
            throw AppStorageError("cannot write the preferences file " + path.toStdString());
    } else if (markWaits) {
        s.heldWritesPending = true;
    }

    s.settings = std::move(settings);
    s.secrets = std::move(secrets);
    s.token = std::move(token);
    s.tokenInFile = tokenInFile;
    app_storage::noteChange();
    qCInfo(lcStorage) << "preferences store open:" << path << (tokenInFile ? "(token in file)" : "(token in keychain)");
}

bool AppStorage::isInitialized()
{
    return app_storage::state().settings != nullptr;
}

QString AppStorage::filePath()
{
    instance();
    return app_storage::state().path;
}

bool AppStorage::tokenKeptInFile()
{
    instance();
    return app_storage::state().tokenInFile;
}

QSettings &AppStorage::instance()
{
    if (!app_storage::state().settings)
        throw AppStorageNotInitialized();
    return *app_storage::state().settings;
}

// ---- raw access -------------------------------------------------------------------------------------------

std::optional<QString> AppStorage::rawText(const QString &key)
{
    QSettings &settings = instance();
    if (key == StorageKeys::token)
        return app_storage::state().token;
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void AppStorage::syncOrThrow(const QString &key)
{
    QSettings &settings = instance();
    app_storage::State &s = app_storage::state();
    if (s.writesHeld && !app_storage::isSessionKey(key)) {
        s.heldWritesPending = true;
        return;
    }
    // Whatever was held goes along.
    s.heldWritesPending = false;
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppStorageError("cannot write the preferences file " + app_storage::state().path.toStdString());
    if (app_storage::state().tokenInFile)
        QFile::setPermissions(app_storage::state().path, app_storage::kOwnerOnly);
}

QCoro::Task<void> AppStorage::writeText(const QString &key, const QString &value)
{
    QSettings &settings = instance();
    if (key == StorageKeys::token) {
        co_await writeToken(value);
        co_return;
    }
    settings.setValue(key, app_storage::mayCarryToken(key) ? app_storage::withoutTokenCopies(value) : value);
    app_storage::noteChange();
    syncOrThrow(key);
}

QCoro::Task<void> AppStorage::writeToken(std::optional<QString> value)
{
    instance();
    app_storage::State &s = app_storage::state();
    // Readers see the new token at once; the keychain catches up.
    s.token = value;
    app_storage::noteChange();
    if (!s.tokenInFile) {
        // One named task: GCC 12 mishandles a co_await inside each arm of a conditional expression.
        QCoro::Task<bool> storing = value ? s.secrets->write(QLatin1String(app_storage::kTokenSecretKey), *value)
                                          : s.secrets->remove(QLatin1String(app_storage::kTokenSecretKey));
        const bool stored = co_await std::move(storing);
        if (stored)
            co_return;
        s.tokenInFile = true;
        app_storage::warnTokenInFile();
    }
    QSettings &settings = instance();
    settings.setValue(app_storage::kTokenInFileKey, true);
    if (value)
        settings.setValue(QString(StorageKeys::token), *value);
    else
        settings.remove(QString(StorageKeys::token));
    app_storage::noteChange();
    syncOrThrow(QString(StorageKeys::token));
}

std::optional<json::object> AppStorage::readStoredMap(const QString &key)
{
    const std::optional<QString> text = rawText(key);
    if (!text)
        return std::nullopt;
    std::optional<json::object> map = app_storage::decodeStoredMap(*text);
    if (map && app_storage::mayCarryToken(key))
        app_storage::replaceTokenCopies(*map, app_storage::state().token.value_or(QString()));
    return map;
}

// ---- generic facade ---------------------------------------------------------------------------------------

std::optional<QString> AppStorage::getString(const QString &key)
{
    std::optional<QString> text = rawText(key);
    if (text && app_storage::mayCarryToken(key) && app_storage::state().token) {
        if (std::optional<json::value> decoded = parseJson(*text); decoded && decoded->is_object()
            && app_storage::replaceTokenCopies(decoded->get_object(), *app_storage::state().token))
            return toJsonText(*decoded);
    }
    return text;
}

QCoro::Task<void> AppStorage::setString(const QString &key, const QString &value)
{
    co_await writeText(key, value);
}

std::optional<bool> AppStorage::getBool(const QString &key)
{
    const QVariant value = instance().value(key);
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QCoro::Task<void> AppStorage::setBool(const QString &key, bool value)
{
    QSettings &settings = instance();
    if (key == StorageKeys::token)
        throw AppStorageError("the session token is text");
    settings.setValue(key, value);
    app_storage::noteChange();
    syncOrThrow(key);
    co_return;
}

std::optional<json::object> AppStorage::getJson(const QString &key)
{
    return readStoredMap(key);
}

QCoro::Task<void> AppStorage::setJson(const QString &key, const json::object &value)
{
    const auto valueText = toJsonText(value);
    co_await writeText(key, valueText);
}

std::optional<json::array> AppStorage::getJsonList(const QString &key)
{
    const std::optional<QString> text = rawText(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    std::optional<json::value> decoded = parseJson(*text);
    if (decoded && decoded->is_string())
        decoded = parseJson(toQString(decoded->get_string()));
    if (!decoded || !decoded->is_array())
        return std::nullopt;
    return std::move(decoded->get_array());
}

QCoro::Task<void> AppStorage::setJsonList(const QString &key, const json::array &value)
{
    const auto valueText = toJsonText(value);
    co_await writeText(key, valueText);
}

QCoro::Task<void> AppStorage::remove(const QString &key)
{
    QSettings &settings = instance();
    if (key == StorageKeys::token) {
        co_await writeToken(std::nullopt);
        co_return;
    }
    settings.remove(key);
    app_storage::noteChange();
    syncOrThrow(key);
}

quint64 appStorageGeneration()
{
    return app_storage::changeCount().load(std::memory_order_acquire);
}

QString AppStorage::language()
{
    return getString(QString(StorageKeys::appLang)).value_or(QStringLiteral("zh"));
}

bool AppStorage::hasLanguage()
{
    return instance().contains(QString(StorageKeys::appLang));
}

QCoro::Task<void> AppStorage::setLanguage(const QString &code)
{
    const auto appLangKey = QString(StorageKeys::appLang);
    co_await setString(appLangKey, code);
}

// ---- grouped writes ---------------------------------------------------------------------------------------

void AppStorage::holdWrites(std::chrono::milliseconds limit)
{
    QSettings &settings = instance();
    app_storage::State &s = app_storage::state();
    if (s.writesHeld)
        return;
    s.writesHeld = true;
    auto *guard = new app_storage::HeldWritesGuard;
    s.holdGuard = guard;
    settings.installEventFilter(guard);
    QTimer::singleShot(limit, guard, [] {
        try {
            commitHeldWrites();
        } catch (const AppStorageError &error) {
            qCWarning(lcStorage) << "held preference writes failed:" << error.what();
        }
    });
}

void AppStorage::commitHeldWrites()
{
    instance();
    app_storage::State &s = app_storage::state();
    if (!s.writesHeld)
        return;
    app_storage::endHold();
    if (s.heldWritesPending)
        syncOrThrow(QString());
}

bool AppStorage::writesHeld()
{
    return app_storage::state().writesHeld;
}

// ---- tests ------------------------------------------------------------------------------------------------

void AppStorage::resetForTesting()
{
    app_storage::State &s = app_storage::state();
    app_storage::endHold();
    s.heldWritesPending = false;
    s.settings.reset();
    s.secrets.reset();
    s.token.reset();
    s.tokenInFile = false;
    s.path.clear();
    app_storage::noteChange();
    resetSessionState();
    SessionGeneration::resetForTesting();
}

QCoro::Task<void> AppStorage::initForTesting(const QString &folder, std::unique_ptr<SecretStore> secrets)
{
    resetForTesting();
    co_await open(folder, std::move(secrets));
}

void AppStorage::setRawValueForTesting(const QString &key, const QVariant &value)
{
    instance().setValue(key, value);
    app_storage::noteChange();
}

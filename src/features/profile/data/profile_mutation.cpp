/*
 * Keeps the stored user and staff records in step with an avatar change and runs the upload
 * itself. Avatar state travels as a JSON patch of address, local preview path, pending mark and
 * version, with the last three written under several spellings so that readers of each agree.
 * uploadProfileAvatar() stores a pending patch, uploads, stores the finished one, and puts a
 * snapshot back on failure. mergeServerRecord() protects the same state from the other side: a
 * fetched record does not displace a preview that is still pending.
 */
#include "features/profile/data/profile_mutation.h"

#include "core/images/app_image_url.h"
#include "core/images/avatar_cache_helper.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
namespace profile_mutation {

// Accepts the forms a flag can take in JSON. A number is true when it is not zero, but text only
// as 1, true or yes in any case: the number 2 is true, the text "2" is false, and a missing key or
// null is false.
bool readBool(const json::value *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = valueText(*value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

void setVersion(json::object &patch, const QString &version)
{
    // All three spellings get the same value, since readers here take the first one that has text
    // and would otherwise find an older version.
    for (const char *key : {"avatar_updated_at", "avatar_version", "avatarVersion"})
        patch[key] = toJsonString(version);
}

void setLocal(json::object &patch, const QString &path, bool pending)
{
    // Clearing means writing an empty path and false, not leaving the keys out: merged()
    // overwrites keys but does not remove any, so an omitted key would keep its old value.
    patch["avatar_local_path"] = toJsonString(path);
    patch["avatarLocalPath"] = toJsonString(path);
    patch["avatar_local_pending"] = pending;
    patch["avatarLocalPending"] = pending;
}

// The preview mark: the snake_case key when the record has it, else the camelCase one.
bool previewPending(const json::object &record)
{
    const json::value *value = record.if_contains("avatar_local_pending");
    return readBool(value ? value : record.if_contains("avatarLocalPending"));
}

bool hasAvatarFields(const json::object &record)
{
    // Presence is enough here; a key holding null or an empty text counts too.
    for (const char *key : {"avatar", "avatar_url", "avatar_local_path", "avatarLocalPath", "avatar_local_pending",
                            "avatarLocalPending", "avatar_updated_at", "avatar_version", "avatarVersion"})
        if (record.contains(key))
            return true;
    return false;
}

// `record` with the avatar (an empty one leaves it), the preview path (kept only while pending), the mark and,
// when given, the version.
json::object withAvatarState(json::object record, const QString &avatar, bool pending, const QString &localPath,
                             const QString &version)
{
    if (!avatar.isEmpty())
        record["avatar"] = toJsonString(avatar);
    setLocal(record, pending ? localPath : QString(), pending);
    if (!version.isEmpty())
        setVersion(record, version);
    return record;
}

} // namespace profile_mutation
} // namespace

namespace ProfileMutation {

json::object mutationContext(const json::object &fallbackUser)
{
    const json::object login = AppStorage::loginInfo().value_or(json::object());
    // The passed user serves only when no user record is stored.
    const json::object user = AppStorage::userInfo().value_or(fallbackUser);
    const json::object staff = AppStorage::staffInfo().value_or(json::object());
    // The boss ids come first, so a record with boss_user_id 5 and id 9 yields 5. The login record
    // and then the stored user id are asked only when this one has none.
    QString userId = firstNonEmptyText(user, {"boss_user_id", "bossUserId", "user_id", "userId", "id"},
                                       EmptyTexts::blankOrNull);
    if (userId.isEmpty())
        userId = firstNonEmptyText(login, {"boss_user_id", "bossUserId", "user_id", "userId", "id"},
                                   EmptyTexts::blankOrNull);
    if (userId.isEmpty())
        userId = AppStorage::userId();
    // A plain "id" is accepted from the staff record only; in the user and login records that key
    // is read as the user's id above.
    QString staffId = firstNonEmptyText(staff, {"staff_id", "staffId", "id"}, EmptyTexts::blankOrNull);
    if (staffId.isEmpty())
        staffId = firstNonEmptyText(user, {"staff_id", "staffId"}, EmptyTexts::blankOrNull);
    if (staffId.isEmpty())
        staffId = firstNonEmptyText(login, {"staff_id", "staffId"}, EmptyTexts::blankOrNull);
    const QString storeId = AppStorage::resolveStoreIdByUserId(userId);
    json::object context;
    if (const QString token = ecmaTrim(AppStorage::token().value_or(QString())); !token.isEmpty())
        context["token"] = toJsonString(token);
    // Ids and the token are left out when empty, so callers must test for them; user_type is
    // written in each case.
    if (!storeId.isEmpty())
        context["store_id"] = toJsonString(storeId);
    context["user_type"] = toJsonString(AppStorage::userType());
    if (!userId.isEmpty())
        context["user_id"] = toJsonString(userId);
    if (AppStorage::isStaff()) {
        if (!userId.isEmpty())
            context["boss_user_id"] = toJsonString(userId);
        if (!staffId.isEmpty())
            context["staff_id"] = toJsonString(staffId);
    }
    return context;
}

json::object merged(json::object base, const json::object &patch)
{
    // The patch wins key by key. Nested objects are replaced whole, not merged.
    for (const auto &entry : patch)
        base[entry.key()] = entry.value();
    return base;
}

QCoro::Task<void> storePatch(json::object patch)
{
    // The user record is written first; if that throws, the staff record stays as it was.
    co_await AppStorage::upsertUserInfo(patch);
    if (AppStorage::isStaff())
        co_await AppStorage::upsertStaffInfo(patch);
}

json::object avatarSnapshot(const json::object &user)
{
    // Each key is written even when the user lacks it, as empty or false, so that storing the
    // snapshot again also undoes keys the upload added. Each spelling prefers its own key and then
    // borrows from the others: a lone avatar_version "7" fills all three version keys.
    json::object patch;
    patch["avatar"] = toJsonString(firstNonEmptyText(user, {"avatar", "avatar_url"}, EmptyTexts::blankOrNull));
    patch["avatar_local_path"] = toJsonString(
        firstNonEmptyText(user, {"avatar_local_path", "avatarLocalPath"}, EmptyTexts::blankOrNull));
    patch["avatarLocalPath"] = toJsonString(
        firstNonEmptyText(user, {"avatarLocalPath", "avatar_local_path"}, EmptyTexts::blankOrNull));
    patch["avatar_local_pending"] = profile_mutation::readBool(user.if_contains("avatar_local_pending"));
    patch["avatarLocalPending"] = profile_mutation::readBool(user.if_contains("avatarLocalPending"));
    patch["avatar_updated_at"] = toJsonString(
        firstNonEmptyText(user, {"avatar_updated_at", "avatar_version", "avatarVersion"}, EmptyTexts::blankOrNull));
    patch["avatar_version"] = toJsonString(
        firstNonEmptyText(user, {"avatar_version", "avatar_updated_at", "avatarVersion"}, EmptyTexts::blankOrNull));
    patch["avatarVersion"] = toJsonString(
        firstNonEmptyText(user, {"avatarVersion", "avatar_version", "avatar_updated_at"}, EmptyTexts::blankOrNull));
    return patch;
}

json::object mergeServerRecord(const json::object &local, const json::object &server)
{
    // An empty record says nothing about the avatar, so the local one is returned with its preview
    // state untouched.
    if (server.empty())
        return local;
    const json::object combined = merged(local, server);
    const QString localAvatar = firstNonEmptyText(local, {"avatar", "avatar_url"}, EmptyTexts::blankOrNull);
    const QString serverAvatar = firstNonEmptyText(server, {"avatar", "avatar_url"}, EmptyTexts::blankOrNull);
    const QString localPath = firstNonEmptyText(local, {"avatar_local_path", "avatarLocalPath"},
                                                EmptyTexts::blankOrNull);
    const QString localVersion = firstNonEmptyText(local, {"avatar_updated_at", "avatar_version", "avatarVersion"},
                                                   EmptyTexts::blankOrNull);
    const QString serverVersion = firstNonEmptyText(server, {"avatar_updated_at", "avatar_version", "avatarVersion"},
                                                    EmptyTexts::blankOrNull);
    // A pending preview outranks the server only while its file still exists. If the file is gone,
    // the code below drops the path and the mark, so the record does not keep pointing at a
    // missing image.
    if (profile_mutation::previewPending(local) && !localPath.isEmpty() && QFileInfo::exists(localPath))
        return profile_mutation::withAvatarState(combined, localAvatar.isEmpty() ? serverAvatar : localAvatar, true,
                                                 localPath, localVersion);
    // An empty server address does not blank a known local one.
    const QString avatar = serverAvatar.isEmpty() ? localAvatar : serverAvatar;
    const bool serverNamesNoAvatar = !server.contains("avatar") && !server.contains("avatar_url");
    const QString version = !serverVersion.isEmpty()                                   ? serverVersion
                            : (serverNamesNoAvatar || serverAvatar == localAvatar) ? localVersion
                                                                                     : QString();
    if (profile_mutation::hasAvatarFields(server) || !avatar.isEmpty())
        return profile_mutation::withAvatarState(combined, avatar, false, QString(), version);
    return profile_mutation::withAvatarState(combined, QString(), false, QString(), QString());
}

QString avatarAddress(const QString &raw)
{
    const QString text = raw.trimmed();
    // A path with one leading slash is completed by adminUrl(), while two slashes already name a
    // host and are left alone. The 7 below is the length of the plain http prefix, which is
    // swapped for https; empty input stays empty.
    if (text.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1String("//")))
        return ApiClient::instance().adminUrl(text);
    if (text.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + text.mid(7);
    return text;
}

} // namespace ProfileMutation

QCoro::Task<QString> uploadProfileAvatar(ProfileAvatarAttempt attempt)
{
    using namespace ProfileMutation;
    const auto show = [&attempt](const json::object &patch) {
        if (attempt.shown)
            attempt.shown(patch);
    };
    // Taken before the first change, because the failure path stores and shows exactly this state.
    const json::object snapshot = avatarSnapshot(attempt.current);
    const QString previousLocal = firstNonEmptyText(attempt.current, {"avatar_local_path", "avatarLocalPath"},
                                                    EmptyTexts::blankOrNull);
    const QString previousRemote = firstNonEmptyText(attempt.current, {"avatar", "avatar_url"},
                                                     EmptyTexts::blankOrNull);
    // One timestamp in milliseconds marks the picked, pending and finished patches alike, so they
    // count as the same avatar version.
    const QString version = QString::number(QDateTime::currentMSecsSinceEpoch());
    {
        // Shown before the first await and not stored, so the chosen picture appears without
        // waiting for its preparation.
        json::object picked;
        profile_mutation::setLocal(picked, attempt.file, true);
        profile_mutation::setVersion(picked, version);
        show(picked);
    }
    QString previewPath;
    std::exception_ptr failure;
    QString address;
    try {
        const auto filename = QFileInfo(attempt.file).fileName();
        const PreparedUploadImage prepared = co_await AppImageUploadPipeline::preparePath(
            filename, attempt.file, attempt.sourceType, 320, true, 88);
        // A blank prepared path means the picked file is used as it is.
        const QString uploadPath = ecmaTrim(prepared.path).isEmpty() ? attempt.file : prepared.path;
        previewPath = co_await AvatarCacheHelper::persistLocalAvatarPreview(uploadPath, attempt.userId, version);
        const QString localPath = !previewPath.isEmpty() ? previewPath : uploadPath;
        json::object pending;
        // The old address stays in the record during the upload, beside the local preview.
        if (!previousRemote.isEmpty())
            pending["avatar"] = toJsonString(previousRemote);
        profile_mutation::setLocal(pending, localPath, true);
        profile_mutation::setVersion(pending, version);
        co_await storePatch(pending);
        show(pending);

        json::object fields;
        fields["type"] = "avatar";
        fields["business_type"] = "avatar";
        fields["store_id"] = toJsonString(attempt.storeId);
        fields["user_id"] = toJsonString(attempt.userId);
        fields["user_type"] = toJsonString(AppStorage::userType());
        // attempt.upload replaces the standard client when it is set. Both receive the same
        // arguments, which stay alive in this coroutine until the upload ends.
        QCoro::Task<AppImageUploadResult> uploading =
            attempt.upload ? attempt.upload(prepared, fields) : AppImageUploadClient::upload(prepared, fields);
        const AppImageUploadResult result = co_await std::move(uploading);
        if (!result.isSuccess())
            throw AppImageUploadException(result.message().isEmpty() ? QStringLiteral("服务器未接受该头像")
                                                                     : result.message());
        address = firstNonEmptyText(result.data(), {"url", "wechat_permanent_url"}, EmptyTexts::blankOrNull);
        if (address.isEmpty())
            address = firstNonEmptyText(result.payload(), {"url"}, EmptyTexts::blankOrNull);
        address = avatarAddress(address);
        // A successful reply without an address in any of the places tried above is treated as a
        // failure, so the stored avatar is not blanked.
        if (address.isEmpty())
            throw AppImageUploadException(QStringLiteral("服务器未返回头像地址，请重试"));

        json::object done;
        done["avatar"] = toJsonString(address);
        profile_mutation::setVersion(done, version);
        profile_mutation::setLocal(done, QString(), false);
        // Stored before the server's profile is updated. If that request throws, the handler below
        // leads to the snapshot being stored over it.
        co_await storePatch(done);
        const json::object context = mutationContext(attempt.current);
        if (!firstNonEmptyText(context, {"user_id"}, EmptyTexts::blankOrNull).isEmpty()) {
            ApiPostOptions options;
            options.body = context;
            options.body["avatar"] = toJsonString(address);
            co_await ApiClient::instance().post(QStringLiteral("/api/update-avatar.php"), options);
        }
        // The earlier preview goes only after the requests have succeeded, because on failure the
        // snapshot names that file again.
        if (!previousLocal.isEmpty() && previousLocal != previewPath)
            co_await AvatarCacheHelper::deleteCachedAvatar(previousLocal);
        show(done);
    } catch (...) {
        // C++ does not allow co_await inside a handler, so the exception is kept and the clean-up
        // runs after it.
        failure = std::current_exception();
    }
    if (!failure)
        co_return address;
    // Removes the new preview unless it is the file the snapshot refers to.
    if (!previewPath.isEmpty() && previewPath != previousLocal)
        co_await AvatarCacheHelper::deleteCachedAvatar(previewPath);
    // A storage error here is only logged, so that the snapshot is still shown and the caller
    // receives the first failure, not this one.
    try {
        co_await storePatch(snapshot);
    } catch (...) {
        qWarning("profile: the avatar snapshot could not be stored again");
    }
    show(snapshot);
    std::rethrow_exception(failure);
}

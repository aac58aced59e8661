#include "core/images/profile_avatar.h"

#include "core/utils/json_value.h"

#include <QFileInfo>

namespace {

QString httpsAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + address;
    if (address.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + address.mid(7);
    return address;
}

bool looseTrue(const json::value &value)
{
    if (value.is_bool())
        return value.get_bool();
    if (value.is_int64())
        return value.get_int64() != 0;
    if (value.is_uint64())
        return value.get_uint64() != 0;
    if (value.is_double())
        return value.get_double() != 0.0;
    const QString text = valueText(value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

} // namespace

QString profileAvatarUrl(const json::object &user)
{
    const QString address = httpsAddress(firstNonEmptyText(
        user, {"avatar", "avatar_url", "avatarUrl", "headimgurl", "head_img", "photo"}, EmptyTexts::blankOrNull));
    if (!address.startsWith(QLatin1String("https://")))
        return {};
    const QString version =
        firstNonEmptyText(user, {"avatar_updated_at", "avatar_version", "avatarVersion"}, EmptyTexts::blankOrNull);
    if (version.isEmpty())
        return address;
    const QChar separator = address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return address + separator + QStringLiteral("v=") + version;
}

bool isProfileAvatarLocalPending(const json::object &user)
{
    for (std::string_view key : {std::string_view("avatar_local_pending"), std::string_view("avatarLocalPending")}) {
        if (const json::value *value = user.if_contains(key); value && !value->is_null())
            return looseTrue(*value);
    }
    return false;
}

QString profileAvatarSource(const json::object &user)
{
    const QString remote = profileAvatarUrl(user);
    const QString local = firstNonEmptyText(user, {"avatar_local_path", "avatarLocalPath"}, EmptyTexts::blankOrNull);
    if (!local.isEmpty() && QFileInfo(local).isFile() && (isProfileAvatarLocalPending(user) || remote.isEmpty()))
        return local;
    return remote;
}

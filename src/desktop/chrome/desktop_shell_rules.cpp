/*
 * Small helpers that turn a window width or a user record into what the shell shows: width class,
 * rail width, names, date text and avatar source. The record readers go through
 * desktopFirstNonEmptyMember, so the order of the keys is their priority. The last three functions
 * look up the AppScope of a context object and fall back to the text as given and the plain size
 * when there is none.
 */
#include "desktop/chrome/desktop_shell_rules.h"

#include "core/utils/json_value.h"

#include <QFileInfo>

// Each limit belongs to the wider class: 759 is compact, 760 and 1099 are medium, 1100 is wide.
DesktopWidthClass desktopWidthClassFor(int windowWidth)
{
    if (windowWidth < 760)
        return DesktopWidthClass::compact;
    if (windowWidth < 1100)
        return DesktopWidthClass::medium;
    return DesktopWidthClass::wide;
}

int desktopRailWidth(DesktopWidthClass widthClass)
{
    switch (widthClass) {
    case DesktopWidthClass::compact:
        return 72;
    case DesktopWidthClass::medium:
        return 176;
    case DesktopWidthClass::wide:
        break;
    }
    return 208;
}

// Shares the 1100 limit with the wide class, so the bar is narrow for exactly the compact and
// medium widths; change both together.
bool desktopTopBarIsNarrow(int windowWidth)
{
    return windowWidth < 1100;
}

QString desktopFirstNonEmptyValue(const QStringList &values)
{
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        // The word "null" counts as missing in any letter case: {" ", "NULL", " A1 "} gives "A1".
        if (!trimmed.isEmpty() && trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
            return trimmed;
    }
    return {};
}

QString desktopFirstNonEmptyMember(const boost::json::object &record, std::initializer_list<std::string_view> keys)
{
    QStringList values;
    for (std::string_view key : keys) {
        if (const auto *value = record.if_contains(key); value && !value->is_null())
            values << valueText(*value);
    }
    return desktopFirstNonEmptyValue(values);
}

QString desktopUserDisplayName(const boost::json::object &record)
{
    return desktopFirstNonEmptyMember(record, {"nickname", "username", "name", "phone", "store_name"});
}

QString desktopUserSecondLine(const boost::json::object &record, bool loggedIn, bool isStaff)
{
    if (!loggedIn)
        return QStringLiteral("点击登录");
    if (isStaff) {
        const QString role = desktopFirstNonEmptyMember(record, {"role_name", "role"});
        return role.isEmpty() ? QStringLiteral("店员") : role;
    }
    const QString phone = desktopFirstNonEmptyMember(record, {"phone", "mobile"});
    return phone.isEmpty() ? QStringLiteral("老板") : phone;
}

QString desktopStoreName(const boost::json::object &record, const QString &storedStoreName)
{
    QString name = desktopFirstNonEmptyMember(record, {"store_name", "storeName"});
    if (name.isEmpty())
        name = desktopFirstNonEmptyValue({storedStoreName});
    return name.isEmpty() ? QStringLiteral("我的店铺") : name;
}

QString desktopFormatDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString desktopAvatarInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("店");
    // A character outside the basic plane takes two UTF-16 units; cutting after the first would
    // leave half a surrogate pair.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length);
}

QString desktopHttps(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + trimmed;
    if (trimmed.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + trimmed.mid(7);
    return trimmed;
}

namespace {

bool looseTrue(const boost::json::value &value)
{
    if (value.is_bool())
        return value.as_bool();
    if (value.is_int64())
        return value.as_int64() != 0;
    if (value.is_uint64())
        return value.as_uint64() != 0;
    if (value.is_double())
        return value.as_double() != 0.0;
    const QString text = valueText(value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

} // namespace

bool desktopIsAvatarLocalPreviewPending(const boost::json::object &record)
{
    // The first of the two spellings that is present decides.
    for (std::string_view key : {std::string_view("avatar_local_pending"), std::string_view("avatarLocalPending")}) {
        // A null under the first spelling counts as absent and the second is asked; a false under
        // the first ends the search.
        if (const auto *value = record.if_contains(key); value && !value->is_null())
            return looseTrue(*value);
    }
    return false;
}

QString desktopResolvedProfileAvatarSource(const boost::json::object &record)
{
    const QString remote = desktopHttps(desktopFirstNonEmptyMember(record, {"avatar", "avatar_url"}));
    const QString local = desktopFirstNonEmptyMember(record, {"avatar_local_path", "avatarLocalPath"});
    // The local file wins only while it exists on disk, and then only if it is marked pending or
    // there is no remote address to show.
    if (!local.isEmpty() && QFileInfo(local).isFile()
        && (desktopIsAvatarLocalPreviewPending(record) || remote.isEmpty()))
        return local;
    if (remote.isEmpty())
        return {};
    const QString version = desktopFirstNonEmptyMember(record, {"avatar_updated_at", "avatar_version", "avatarVersion"});
    if (version.isEmpty())
        return remote;
    // The version becomes a query parameter, so a changed avatar gets a new address: "a.png" with
    // version 3 gives "a.png?v=3", and "a.png?s=1" gives "a.png?s=1&v=3".
    const QChar separator = remote.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return remote + separator + QStringLiteral("v=") + version;
}

#include "core/scope/app_scope.h"

QString desktopLiteral(const QObject *context, const QString &text)
{
    const AppScope *scope = AppScope::maybeOf(context);
    return scope ? scope->i18n().literal(text) : text;
}

bool desktopIsUyghur(const QObject *context)
{
    const AppScope *scope = AppScope::maybeOf(context);
    return scope && scope->i18n().isUyghur();
}

qreal desktopLocaleFontSize(const QObject *context, qreal size)
{
    return desktopIsUyghur(context) ? size * 0.92 : size;
}

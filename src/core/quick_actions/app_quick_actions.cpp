/*
 * Turns a stored shortcut word into a page route that is handed out once. consumePendingRoute
 * reads and checks the word, removes it from AppStorage, then maps it to a route. The object has
 * no fields of its own: the state lives in AppStorage, which also supplies the user record and
 * shop name for the shop route.
 */
#include "core/quick_actions/app_quick_actions.h"

#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/json_value.h"

#include <QUrl>

namespace {
namespace app_quick_actions {

const QString shopDisplayRoute = QStringLiteral("/pkg-tools/shop-display/shop-display");

// Percent-encoding as a URI component (the characters -_.!~*'() stay as they are).
QString encodeUriComponent(const QString &text)
{
    // Non-ASCII text is escaped as its UTF-8 bytes, so "店" becomes "%E5%BA%97"; the result is
    // plain ASCII and fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

} // namespace app_quick_actions
} // namespace

AppQuickActions &AppQuickActions::instance()
{
    static AppQuickActions actions;
    return actions;
}

bool AppQuickActions::isSupportedType(const QString &type)
{
    // Keep this list in step with routeForType: a word accepted here without a branch there would
    // be removed from storage and yield no route.
    return type == QLatin1String("scan_entry") || type == QLatin1String("inventory")
           || type == QLatin1String("finance_book") || type == QLatin1String("my_shop");
}

std::optional<QString> AppQuickActions::pendingType() const
{
    // A missing value becomes an empty text, which the check below rejects like any unknown word.
    const QString type = AppStorage::getString(QString(StorageKeys::pendingQuickActionType)).value_or(QString()).trimmed();
    if (!isSupportedType(type))
        return std::nullopt;
    return type;
}

std::optional<QString> AppQuickActions::routeForType(const QString &type) const
{
    if (type == QLatin1String("scan_entry"))
        return QStringLiteral("/pages/entry-select/entry-select");
    if (type == QLatin1String("inventory"))
        return QStringLiteral("/pages/inventory/inventory");
    if (type == QLatin1String("finance_book"))
        return QStringLiteral("/pkg-finance/finance-list/finance-list");
    if (type == QLatin1String("my_shop"))
        return myShopRoute();
    return std::nullopt;
}

QCoro::Task<void> AppQuickActions::clearPendingType()
{
    const auto pendingQuickActionTypeKey = QString(StorageKeys::pendingQuickActionType);
    co_await AppStorage::remove(pendingQuickActionTypeKey);
}

QCoro::Task<std::optional<QString>> AppQuickActions::consumePendingRoute()
{
    const std::optional<QString> type = pendingType();
    if (!type)
        co_return std::nullopt;
    // The word was copied into `type` beforehand, so the route can still be worked out after the
    // stored value is gone.
    co_await clearPendingType();
    co_return routeForType(*type);
}

QString AppQuickActions::myShopRoute()
{
    const json::object record = AppStorage::userInfo().value_or(json::object());
    // The first usable id wins: the record's own fields in this order, then the separately stored
    // user id, which also covers a missing record.
    const QString userId = firstNonEmptyText({memberText(record, "id"), memberText(record, "user_id"),
                                              memberText(record, "userId"),
                                              memberText(record, "boss_user_id"), AppStorage::userId()},
                                             EmptyTexts::blankOrNull);
    // Without an id the page is opened with no query at all, so the shop name is left out too.
    if (userId.isEmpty())
        return app_quick_actions::shopDisplayRoute;
    // The literal at the end guarantees a name when neither storage nor the record has one.
    const QString shopName =
        firstNonEmptyText({AppStorage::getString(QString(StorageKeys::storeName)).value_or(QString()),
                             memberText(record, "name"), memberText(record, "store_name"), QStringLiteral("我的小店")},
                            EmptyTexts::blankOrNull);
    // Both values are encoded because a name such as "A&B" would otherwise end the parameter at
    // the "&"; it is sent as "A%26B".
    return app_quick_actions::shopDisplayRoute + QStringLiteral("?userId=") + app_quick_actions::encodeUriComponent(userId) + QStringLiteral("&shopName=")
           + app_quick_actions::encodeUriComponent(shopName);
}

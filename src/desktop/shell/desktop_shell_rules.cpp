/*
 * Turns the window width and the stored session record into the frame's measures and texts,
 * keeping no state except one constant title table. A width is first reduced to a class, and the
 * class then picks the rail width. Session texts try record keys in order of preference, and the
 * language helpers look up the app scope again on each call.
 */
#include "desktop/shell/desktop_shell_rules.h"

#include "core/utils/json_value.h"

#include <QHash>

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

bool desktopTopBarIsNarrow(int windowWidth)
{
    // Keep this equal to the medium/wide bound in desktopWidthClassFor: 1099 gives a 176 px rail
    // with the narrow bar, 1100 gives 208 px with the full one.
    return windowWidth < 1100;
}

QString desktopUserDisplayName(const boost::json::object &record)
{
    return firstNonEmptyText(record, {"nickname", "username", "name", "phone", "store_name"}, EmptyTexts::blankOrNull);
}

QString desktopUserSecondLine(const boost::json::object &record, bool loggedIn, bool isStaff)
{
    if (!loggedIn)
        return QStringLiteral("点击登录");
    if (isStaff) {
        const QString role = firstNonEmptyText(record, {"role_name", "role"}, EmptyTexts::blankOrNull);
        return role.isEmpty() ? QStringLiteral("店员") : role;
    }
    const QString phone = firstNonEmptyText(record, {"phone", "mobile"}, EmptyTexts::blankOrNull);
    return phone.isEmpty() ? QStringLiteral("老板") : phone;
}

QString desktopStoreName(const boost::json::object &record, const QString &storedStoreName)
{
    QString name = firstNonEmptyText(record, {"store_name", "storeName"}, EmptyTexts::blankOrNull);
    // The session record wins; the stored preference counts only when neither record key yields a
    // name.
    if (name.isEmpty())
        name = firstNonEmptyText({storedStoreName}, EmptyTexts::blankOrNull);
    return name;
}

QString desktopAvatarInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("店");
    // A character outside the basic plane takes two UTF-16 units, so left(1) would cut it in half;
    // the size check keeps a lone high surrogate at length 1.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length);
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
    // For Uyghur, 14 becomes 12.88; with no scope the size stays as given.
    return desktopIsUyghur(context) ? size * 0.92 : size;
}

QString desktopToolTitle(const QString &id)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("warranty"), QStringLiteral("保修查询")},  {QStringLiteral("recycle_price"), QStringLiteral("回收报价")},
        {QStringLiteral("stocktake"), QStringLiteral("库存盘点")}, {QStringLiteral("shop"), QStringLiteral("我的小店")},
        {QStringLiteral("referral"), QStringLiteral("推荐奖励")},  {QStringLiteral("community"), QStringLiteral("同行圈")},
    };
    return titles.value(id);
}

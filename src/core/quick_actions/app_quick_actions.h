// A shortcut chosen on the platform's home screen or launcher, handed over as a short type word in the
// preferences store (`pending_app_quick_action_type_v1`) and turned into a named route once after start-up.
// Nothing in this client writes the type: it is the entry point for a platform integration, so on the
// desktop the drain normally finds nothing.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class AppQuickActions
{
public:
    static AppQuickActions &instance();

    // The stored type, trimmed, when it is one of "scan_entry", "inventory", "finance_book", "my_shop".
    std::optional<QString> pendingType() const;
    // The route of a supported type; none for any other.
    std::optional<QString> routeForType(const QString &type) const;
    QCoro::Task<void> clearPendingType();
    // The route of the pending type, removing it first; none (and an unsupported value left stored) when
    // nothing supported is pending.
    QCoro::Task<std::optional<QString>> consumePendingRoute();

private:
    AppQuickActions() = default;
    static bool isSupportedType(const QString &type);
    // The shop-display page of the user's own shop.
    static QString myShopRoute();
};

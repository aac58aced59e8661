// The settings area's dialog routes: about, the account tools (delete the account, clear data, stock import and
// export), the channel intros and the legal texts. Deleting the account asks for a session first.
#include "core/routing/app_route_registry.h"
#include "core/routing/route_pages.h"
#include "desktop/settings/desktop_about_dialog.h"
#include "desktop/settings/desktop_account_danger_dialogs.h"
#include "desktop/settings/desktop_channel_intro_dialog.h"
#include "desktop/settings/desktop_legal_dialog.h"

namespace {
namespace settings_routes {

const QString loginRoute = QStringLiteral("/pages/login/login");

// Both map kinds pass because QVariant's toMap converts a hash as well. Any other type, an invalid
// variant included, counts as "no arguments map".
bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

// The session is checked when the route is built, not when the dialog opens. Without one, the
// sign-in route gets the login path and the auth service; the request's own settings are not
// handed on.
AppRouteSpec deleteAccountRoute(const AppRouteRequest &r)
{
    if (!hasStoredSession())
        return r.routes->signInRoute(AppRouteSettings{loginRoute, {}}, QStringLiteral("login"), r.authService);
    return dialogHostRoute(r.settings, QStringLiteral("DesktopDeleteAccountRouteHost"), {},
                           plainDialog(showDesktopDeleteAccountDialog));
}

// Serves two paths. The factory reset path keeps the initial "factory", whatever its arguments or
// query say; only the clear-data path lets the caller choose the mode.
AppRouteSpec clearDataRoute(const AppRouteRequest &r)
{
    QString mode = QStringLiteral("factory");
    if (r.path == QLatin1String("/pkg-account/clear-data/clear-data")) {
        const QVariant &raw = r.settings.arguments;
        const QVariantMap map = isMap(raw) ? raw.toMap() : QVariantMap();
        const QVariant argMode = map.value(QStringLiteral("mode"));
        // The argument wins over the query. A missing or null `mode` argument falls back to the
        // query, while an empty string argument counts as given and hides the query.
        const QString chosen = (isMap(raw) && map.contains(QStringLiteral("mode")) && !argMode.isNull())
                                   ? argMode.toString()
                                   : r.query.value(QStringLiteral("mode"));
        // Only the exact text "factory" selects that mode. A missing, misspelt or differently
        // cased value becomes "partial": `?mode=Factory` without arguments opens the partial mode.
        mode = chosen == QLatin1String("factory") ? QStringLiteral("factory") : QStringLiteral("partial");
    }
    // The mode goes out twice, as the `initialMode` entry and inside the lambda that opens the
    // dialog, so both must come from the same variable. The lambda holds a copy because the local
    // is gone once the route is returned.
    return dialogHostRoute(r.settings, QStringLiteral("DesktopClearDataRouteHost"), {{QStringLiteral("initialMode"), mode}},
                           plainDialog([mode](QWidget *context) { return showDesktopClearDataDialog(context, mode); }));
}

// Any path other than the web intro yields the mini program kind, so a third path added to this
// handler needs its own case. The enum and the text entry both follow from `web` and have to
// agree.
AppRouteSpec channelIntroRoute(const AppRouteRequest &r)
{
    const bool web = r.path == QLatin1String("/pkg-account/web-intro/web-intro");
    const auto kind = web ? DesktopChannelIntroKind::web : DesktopChannelIntroKind::miniProgram;
    return dialogHostRoute(r.settings, QStringLiteral("DesktopChannelIntroRouteHost"),
                           {{QStringLiteral("kind"), web ? QStringLiteral("web") : QStringLiteral("miniProgram")}},
                           plainDialog([kind](QWidget *context) { return showDesktopChannelIntroDialog(context, kind); }));
}

// Works like channelIntroRoute: the privacy path is tested and everything else shows the user
// agreement.
AppRouteSpec legalRoute(const AppRouteRequest &r)
{
    const bool privacy = r.path == QLatin1String("/pkg-account/privacy-policy/privacy-policy");
    const auto type = privacy ? LegalDocumentType::privacyPolicy : LegalDocumentType::userAgreement;
    return dialogHostRoute(r.settings, QStringLiteral("DesktopLegalRouteHost"),
                           {{QStringLiteral("type"), privacy ? QStringLiteral("privacyPolicy") : QStringLiteral("userAgreement")}},
                           plainDialog([type](QWidget *context) { return showDesktopLegalDialog(context, type); }));
}

} // namespace settings_routes
} // namespace

void registerSettingsRoutes(AppRouteRegistry &routes)
{
    using namespace settings_routes;
    routes.add({"/pkg-account/about/about"}, [](const AppRouteRequest &r) {
        return dialogHostRoute(r.settings, QStringLiteral("DesktopAboutRouteHost"), {}, plainDialog(showDesktopAboutDialog));
    });
    routes.add({"/pkg-account/delete-account/delete-account"}, deleteAccountRoute);
    routes.add({"/pkg-account/inventory-io/inventory-io"}, [](const AppRouteRequest &r) {
        return dialogHostRoute(r.settings, QStringLiteral("DesktopInventoryIoRouteHost"), {},
                               plainDialog(showDesktopInventoryIoDialog));
    });
    // The handlers that serve two paths compare `r.path` with the same literals, so a path renamed
    // here must be renamed in its handler too, or the request silently takes the other branch.
    routes.add({"/pkg-account/clear-data/clear-data", "/pkg-account/factory-reset/factory-reset"}, clearDataRoute);
    routes.add({"/pkg-account/web-intro/web-intro", "/pkg-account/mini-intro/mini-intro"}, channelIntroRoute);
    routes.add({"/pkg-account/privacy-policy/privacy-policy", "/pkg-account/user-agreement/user-agreement"}, legalRoute);
}

#include "desktop/shell/desktop_routes.h"

#include "core/routing/app_route_registry.h"
#include "core/routing/route_pages.h"
#include "desktop/ai/desktop_ai_assistant_dialog.h"
#include "desktop/finance/desktop_supplier_picker.h"
#include "desktop/printing/desktop_receipt_dialog.h"
#include "desktop/settings/desktop_about_dialog.h"
#include "desktop/settings/desktop_account_danger_dialogs.h"
#include "desktop/settings/desktop_channel_intro_dialog.h"
#include "desktop/settings/desktop_legal_dialog.h"
#include "desktop/shell/root_tab_scaffold.h"

namespace {

const QString loginRoute = QStringLiteral("/pages/login/login");

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

AppRouteSpec deleteAccountRoute(const AppRouteRequest &r)
{
    if (!hasStoredSession())
        return r.routes->signInRoute(AppRouteSettings{loginRoute, {}}, QStringLiteral("login"), r.authService);
    return dialogHostRoute(r.settings, QStringLiteral("DesktopDeleteAccountRouteHost"), {},
                           plainDialog(showDesktopDeleteAccountDialog));
}

AppRouteSpec clearDataRoute(const AppRouteRequest &r)
{
    QString mode = QStringLiteral("factory");
    if (r.path == QLatin1String("/pkg-account/clear-data/clear-data")) {
        const QVariant &raw = r.settings.arguments;
        const QVariantMap map = isMap(raw) ? raw.toMap() : QVariantMap();
        const QVariant argMode = map.value(QStringLiteral("mode"));
        const QString chosen = (isMap(raw) && map.contains(QStringLiteral("mode")) && !argMode.isNull())
                                   ? argMode.toString()
                                   : r.query.value(QStringLiteral("mode"));
        mode = chosen == QLatin1String("factory") ? QStringLiteral("factory") : QStringLiteral("partial");
    }
    return dialogHostRoute(r.settings, QStringLiteral("DesktopClearDataRouteHost"), {{QStringLiteral("initialMode"), mode}},
                           plainDialog([mode](QWidget *context) { return showDesktopClearDataDialog(context, mode); }));
}

AppRouteSpec channelIntroRoute(const AppRouteRequest &r)
{
    const bool web = r.path == QLatin1String("/pkg-account/web-intro/web-intro");
    const auto kind = web ? DesktopChannelIntroKind::web : DesktopChannelIntroKind::miniProgram;
    return dialogHostRoute(r.settings, QStringLiteral("DesktopChannelIntroRouteHost"),
                           {{QStringLiteral("kind"), web ? QStringLiteral("web") : QStringLiteral("miniProgram")}},
                           plainDialog([kind](QWidget *context) { return showDesktopChannelIntroDialog(context, kind); }));
}

AppRouteSpec legalRoute(const AppRouteRequest &r)
{
    const bool privacy = r.path == QLatin1String("/pkg-account/privacy-policy/privacy-policy");
    const auto type = privacy ? LegalDocumentType::privacyPolicy : LegalDocumentType::userAgreement;
    return dialogHostRoute(r.settings, QStringLiteral("DesktopLegalRouteHost"),
                           {{QStringLiteral("type"), privacy ? QStringLiteral("privacyPolicy") : QStringLiteral("userAgreement")}},
                           plainDialog([type](QWidget *context) { return showDesktopLegalDialog(context, type); }));
}

AppRouteSpec supplierSelectRoute(const AppRouteRequest &r)
{
    const QString from = r.query.value(QStringLiteral("from")).trimmed();
    return dialogHostRoute(
        r.settings, QStringLiteral("DesktopSupplierSelectRouteHost"), r.queryMap(),
        [from](QWidget *context) -> QCoro::Task<QVariant> {
            const auto supplier = co_await showDesktopSupplierPickerDialog(context, from);
            co_return supplier ? QVariant::fromValue(*supplier) : QVariant();
        },
        true);
}

AppRouteSpec receiptPrintRoute(const AppRouteRequest &r)
{
    const RouteQuery receiptQuery = r.query;
    return dialogHostRoute(r.settings, QStringLiteral("DesktopReceiptPrintRouteHost"), r.queryMap(),
                           plainDialog([receiptQuery](QWidget *context) {
                               return showDesktopReceiptPrintDialog(context, receiptQuery);
                           }));
}

} // namespace

void registerDesktopRoutes(AppRouteRegistry &routes)
{
    routes.setRootShell([](int initialIndex, QWidget *parent) -> QWidget * {
        return new RootTabScaffold(initialIndex, parent);
    });
    routes.add({"/", "/root-tabs", "/pages/index/index", "/pages", "/pages/", "/pages/index"}, [](const AppRouteRequest &r) {
        return r.routes->rootShellRoute(AppRouteKind::instant, r.settings, 0);
    });
    routes.add({"/pkg-account/about/about"}, [](const AppRouteRequest &r) {
        return dialogHostRoute(r.settings, QStringLiteral("DesktopAboutRouteHost"), {}, plainDialog(showDesktopAboutDialog));
    });
    routes.add({"/pkg-ai/voice-assistant/voice-assistant"}, [](const AppRouteRequest &r) {
        return dialogHostRoute(r.settings, QStringLiteral("DesktopAiAssistantRouteHost"), {},
                               plainDialog(showDesktopAiAssistantDialog));
    });
    routes.add({"/pkg-account/delete-account/delete-account"}, deleteAccountRoute);
    routes.add({"/pkg-account/inventory-io/inventory-io"}, [](const AppRouteRequest &r) {
        return dialogHostRoute(r.settings, QStringLiteral("DesktopInventoryIoRouteHost"), {},
                               plainDialog(showDesktopInventoryIoDialog));
    });
    routes.add({"/pkg-account/clear-data/clear-data", "/pkg-account/factory-reset/factory-reset"}, clearDataRoute);
    routes.add({"/pkg-account/web-intro/web-intro", "/pkg-account/mini-intro/mini-intro"}, channelIntroRoute);
    routes.add({"/pkg-account/privacy-policy/privacy-policy", "/pkg-account/user-agreement/user-agreement"}, legalRoute);
    routes.add({"/pkg-supplier/supplier-select/supplier-select"}, supplierSelectRoute);
    routes.add({"/pkg-tools/receipt-print/receipt-print"}, receiptPrintRoute);
}

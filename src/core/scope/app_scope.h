// The scope above every screen: the language controller, the current translator and the services screens share.
// It is attached to the main window; any widget below finds it by walking up its parents.
#pragma once

#include "core/localization/app_i18n.h"
#include "core/localization/language_controller.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DashboardService;
class InventoryService;
class ProfileService;

// The shared services; they live as long as the root state that creates them.
struct AppScopeServices {
    DashboardService *dashboardService = nullptr;
    InventoryService *inventoryService = nullptr;
    ProfileService *profileService = nullptr;
};

class AppScope : public QObject
{
    Q_OBJECT
public:
    explicit AppScope(LanguageController *languageController, AppScopeServices services = {},
                      std::shared_ptr<const TranslationCatalog> catalog = TranslationCatalog::builtIn(),
                      QObject *parent = nullptr);

    LanguageController *languageController() const { return m_languageController; }
    const AppI18n &i18n() const { return m_i18n; }
    DashboardService *dashboardService() const { return m_services.dashboardService; }
    InventoryService *inventoryService() const { return m_services.inventoryService; }
    ProfileService *profileService() const { return m_services.profileService; }

    // Makes the scope reachable from `root` and every widget below it; the root owns the scope from then on.
    void attachTo(QObject *root);

    // The nearest scope above `context` (the context itself included). Reaching for a scope where there is none
    // is a programming error: it is logged and thrown as std::logic_error("AppScope not found in widget tree").
    static AppScope &of(const QObject *context);
    // The nearest scope, or null.
    static AppScope *maybeOf(const QObject *context);
    // `chinese` in the language of the nearest scope (itself where no scope or no translation is found), for
    // texts that are not shown through a Text element: button captions and placeholders of modal dialogs.
    static QString literal(const QObject *context, const QString &chinese);
    // The text of a dictionary key in the language of the nearest scope, placeholders filled; the Chinese
    // fallback (placeholders filled the same way) when no scope is found or no dictionary holds the key, so a
    // screen shown outside the main window, or a key not yet in the tables, never shows the bare key.
    static QString t(const QObject *context, const QString &key, const QString &chineseFallback,
                     const I18nParams &params = {});
    // A count and the noun it counts in the language of the nearest scope (AppI18n::counted); Chinese, as
    // written, without a scope.
    static QString counted(const QObject *context, qint64 count, const QString &chineseNoun);
    // The noun alone, as counted() joins it (AppI18n::countNoun).
    static QString countNoun(const QObject *context, qint64 count, const QString &chineseNoun);

Q_SIGNALS:
    // The language differs from the one dependants last saw (a switch between left-to-right and right-to-left
    // included): dependants refresh their texts in place. A repeated announcement of the same language is quiet.
    void changed();

private:
    void languageAnnounced(const QString &code);

    QPointer<LanguageController> m_languageController;
    AppI18n m_i18n;
    AppScopeServices m_services;
    QString m_language;
};

/*
 * Ties translation to the object tree: a scope is a plain child of some root, and the static
 * helpers climb from a context object to find the nearest one. Language changes from the
 * controller are filtered against the last code seen and passed on as changed(). The text helpers
 * fall back to Chinese without a scope, while of() throws.
 */
#include "core/scope/app_scope.h"

#include "core/localization/language_controller.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcAppScope, "qnz.app.scope")

AppScope::AppScope(LanguageController *languageController, AppScopeServices services,
                   std::shared_ptr<const TranslationCatalog> catalog, QObject *parent)
    : QObject(parent)
    , m_languageController(languageController)
    , m_i18n(languageController, std::move(catalog))
    , m_services(services)
    , m_language(m_i18n.language())
{
    if (languageController)
        connect(languageController, &LanguageController::languageChanged, this, &AppScope::languageAnnounced);
}

void AppScope::languageAnnounced(const QString &code)
{
    if (code == m_language)
        return;
    // Updated before the signal, so a repeated announcement made by a listener is recognised as
    // old.
    m_language = code;
    Q_EMIT changed();
}

void AppScope::attachTo(QObject *root)
{
    // Parenting is the whole registration, since maybeOf() looks for a scope among direct
    // children.
    setParent(root);
}

AppScope *AppScope::maybeOf(const QObject *context)
{
    for (const QObject *o = context; o; o = o->parent()) {
        // Searching direct children only keeps a scope attached deeper, in a sibling branch, from
        // being picked up.
        if (auto *scope = o->findChild<AppScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

QString AppScope::literal(const QObject *context, const QString &chinese)
{
    AppScope *scope = maybeOf(context);
    return scope ? scope->i18n().literal(chinese) : chinese;
}

QString AppScope::t(const QObject *context, const QString &key, const QString &chineseFallback,
                    const I18nParams &params)
{
    const AppScope *scope = maybeOf(context);
    // has() is asked first so that a key without an entry takes the caller's fallback.
    if (scope && scope->i18n().has(key))
        return scope->i18n().t(key, params);
    return AppI18n::fill(chineseFallback, params);
}

QString AppScope::counted(const QObject *context, qint64 count, const QString &chineseNoun)
{
    const AppScope *scope = maybeOf(context);
    return scope ? scope->i18n().counted(count, chineseNoun) : QString::number(count) + chineseNoun;
}

QString AppScope::countNoun(const QObject *context, qint64 count, const QString &chineseNoun)
{
    const AppScope *scope = maybeOf(context);
    return scope ? scope->i18n().countNoun(count, chineseNoun) : chineseNoun;
}

AppScope &AppScope::of(const QObject *context)
{
    if (AppScope *scope = maybeOf(context))
        return *scope;
    qCCritical(lcAppScope) << "AppScope not found in widget tree, asked from" << context;
    throw std::logic_error("AppScope not found in widget tree");
}

/*
 * Decides the current language and passes a user's choice on to the store. Stored, chosen and
 * detected codes alike go through normalize(), so m_language holds nothing but "zh", "en" or "ug".
 * init() reads the store or the locale and announces the result; setLanguage() changes the member,
 * waits for the store and announces last.
 */
#include "core/localization/language_controller.h"

#include "core/storage/app_storage.h"

#include <QPointer>

bool AppStorageLanguageStore::hasLanguage() const
{
    return AppStorage::hasLanguage();
}

QString AppStorageLanguageStore::language() const
{
    return AppStorage::language();
}

QCoro::Task<void> AppStorageLanguageStore::setLanguage(const QString &code)
{
    co_await AppStorage::setLanguage(code);
}

LanguageController::LanguageController(std::shared_ptr<LanguageStore> store, LocaleSource localeSource,
                                       QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_localeSource(std::move(localeSource))
{
}

QString LanguageController::normalize(const QString &code)
{
    // " EN_US" becomes "en-us" and gives "en"; a region not listed below, such as "en-au", gives
    // "zh".
    const QString c = code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (c == QLatin1String("ug") || c == QLatin1String("ug-cn"))
        return QStringLiteral("ug");
    if (c == QLatin1String("en") || c == QLatin1String("en-us") || c == QLatin1String("en-gb"))
        return QStringLiteral("en");
    return QStringLiteral("zh");
}

QString LanguageController::detectDefaultLanguage(const QLocale &locale)
{
    // QLocale already reports canonical subtags (deprecated codes replaced).
    const QString language = QLocale::languageToCode(locale.language()).trimmed();
    const QString script = locale.script() == QLocale::AnyScript
        ? QString() : QLocale::scriptToCode(locale.script()).trimmed();
    const QString country = locale.territory() == QLocale::AnyTerritory
        ? QString() : QLocale::territoryToCode(locale.territory()).trimmed();

    QStringList candidates;
    if (!language.isEmpty() && !country.isEmpty())
        candidates << language + QLatin1Char('-') + country;
    if (!language.isEmpty() && !script.isEmpty())
        candidates << language + QLatin1Char('-') + script;
    candidates << language;
    // "zh" is also what normalize() answers for an unknown code, so it does not end the search:
    // for en_AU the country and script forms both give "zh", and the bare "en" then decides.
    for (const QString &candidate : candidates) {
        const QString code = normalize(candidate);
        if (code == QLatin1String("ug") || code == QLatin1String("en"))
            return code;
    }
    return QStringLiteral("zh");
}

QCoro::Task<void> LanguageController::init()
{
    // A missing store is allowed and leads to the locale, as does a store without a choice.
    if (m_store && m_store->hasLanguage())
        m_language = normalize(m_store->language());
    else
        m_language = detectDefaultLanguage(m_localeSource ? m_localeSource() : QLocale::system());
    Q_EMIT languageChanged(m_language);
    co_return;
}

QCoro::Task<void> LanguageController::setLanguage(const QString &code)
{
    const QString next = normalize(code);
    if (next == m_language)
        co_return;
    // Set before the wait, so language() already answers the new code while the write is running.
    m_language = next;
    if (m_store) {
        QPointer<LanguageController> self(this);
        co_await m_store->setLanguage(next);
        // The scope that owns the controller may have gone while the choice was stored.
        if (!self)
            co_return;
    }
    // Sends the member, not `next`: if another call switched to "ug" during this write, "ug" is
    // announced here too.
    Q_EMIT languageChanged(m_language);
}

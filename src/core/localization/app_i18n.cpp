#include "core/localization/app_i18n.h"

#include "core/localization/language_controller.h"

AppI18n::AppI18n(LanguageController *controller, std::shared_ptr<const TranslationCatalog> catalog)
    : m_controller(controller)
    , m_catalog(std::move(catalog))
{
}

QString AppI18n::language() const
{
    return m_controller ? m_controller->language() : QStringLiteral("zh");
}

QString AppI18n::t(const QString &key, const I18nParams &params) const
{
    return fill(m_catalog->lookup(language(), key).value_or(key), params);
}

bool AppI18n::has(const QString &key) const
{
    return m_catalog->lookup(language(), key).has_value();
}

QString AppI18n::fill(QString text, const I18nParams &params)
{
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

QString AppI18n::literal(const QString &text) const
{
    if (text.isEmpty())
        return text;
    return m_catalog->literal(language(), text).value_or(text);
}

bool AppI18n::isRtl() const
{
    return language() == QLatin1String("ug");
}

QString AppI18n::fontFamily() const
{
    return isRtl() ? QStringLiteral("UKIJ") : QString();
}

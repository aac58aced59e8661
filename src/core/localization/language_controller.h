// The user's language: "zh", "en" or "ug". Loaded once at start-up (stored choice, else the platform locale) and
// changed by the settings and the sign-in page; every change is announced through languageChanged().
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// Where the chosen language is kept between runs (the preferences key `app_lang`). A small seam so the controller
// can be tested and built before the preferences store is wired in.
class LanguageStore
{
public:
    virtual ~LanguageStore() = default;
    virtual bool hasLanguage() const = 0;
    virtual QString language() const = 0;
    // Throws when the write fails; the controller lets the failure reach its caller.
    virtual QCoro::Task<void> setLanguage(const QString &code) = 0;
};

// The language kept in the preferences store (AppStorage, which must be open).
class AppStorageLanguageStore : public LanguageStore
{
public:
    bool hasLanguage() const override;
    QString language() const override;
    QCoro::Task<void> setLanguage(const QString &code) override;
};

class LanguageController : public QObject
{
    Q_OBJECT
public:
    using LocaleSource = std::function<QLocale()>;

    // `localeSource` gives the platform locale (QLocale::system() when empty).
    explicit LanguageController(std::shared_ptr<LanguageStore> store = std::make_shared<AppStorageLanguageStore>(),
                                LocaleSource localeSource = {},
                                QObject *parent = nullptr);

    // "zh" until init() has run.
    QString language() const { return m_language; }

    // Stored choice (normalised), else the language of the platform locale, which is not stored.
    // Announces the language even when it did not change.
    QCoro::Task<void> init();

    // Normalises `code`; a real change is set, stored and then announced. When the store write fails the new
    // language is already set in memory, nobody is told, and the failure reaches the caller.
    QCoro::Task<void> setLanguage(const QString &code);

    // "ug"/"ug-cn" -> "ug"; "en"/"en-us"/"en-gb" -> "en"; anything else "zh" (case, spaces and "_" ignored).
    static QString normalize(const QString &code);
    // The first of language-country, language-script, language that normalises to "ug" or "en"; else "zh".
    static QString detectDefaultLanguage(const QLocale &locale);

Q_SIGNALS:
    void languageChanged(const QString &code);

private:
    std::shared_ptr<LanguageStore> m_store;
    LocaleSource m_localeSource;
    QString m_language = QStringLiteral("zh");
};

/*
 * Keeps at most one Qt translator installed in the application and swaps it when the language
 * changes. A process-wide record holds that translator with the language last asked for, and the
 * public function compares against it to decide whether there is work to do. Only Chinese loads a
 * catalogue; a change to another language just drops the translator in place.
 */
#include "core/localization/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <memory>

Q_LOGGING_CATEGORY(lcQtTranslations, "qnz.i18n.qt")

namespace {
namespace qt_translations {

// The translator installed now, and the language it is for.
struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString language;
};

Installed &installed()
{
    static Installed current;
    return current;
}

} // namespace qt_translations
} // namespace

bool followQtTranslations(const QString &language)
{
    qt_translations::Installed &current = qt_translations::installed();
    if (current.language == language && (language != QLatin1String("zh") || current.translator))
        return language == QLatin1String("en") || current.translator != nullptr;
    if (current.translator) {
        QCoreApplication::removeTranslator(current.translator.get());
        current.translator.reset();
    }
    // Recorded before the load is tried: a failed load leaves "zh" with no translator, which the
    // check at the top lets the next "zh" call try again.
    current.language = language;
    if (language != QLatin1String("zh"))
        return language == QLatin1String("en");
    // "qt" is Qt's catalogue of catalogues: it loads qtbase's texts and those of the other modules with it.
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          folder)) {
        qCWarning(lcQtTranslations) << "Qt's Chinese translation is not installed in" << folder;
        return false;
    }
    // The application does not take ownership, so the record must keep the translator alive.
    QCoreApplication::installTranslator(translator.get());
    current.translator = std::move(translator);
    return true;
}

// The translator: texts by dotted key (`t`, with named "{placeholders}") and whole Chinese source texts
// (`literal`), always in the live language of its controller.
#pragma once

#include "core/localization/translation_catalog.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class LanguageController;
struct ComposedSentence;

// Placeholder values in the order they are applied: a later value works on the result of the earlier ones.
using I18nParams = QList<std::pair<QString, QString>>;

class AppI18n
{
public:
    // Reads `controller`'s language at every call; `catalog` defaults to the compiled-in dictionaries.
    explicit AppI18n(LanguageController *controller,
                     std::shared_ptr<const TranslationCatalog> catalog = TranslationCatalog::builtIn());

    QString language() const;

    // The key's text in the current language (then Chinese core, then Chinese full; else the key itself), with
    // every "{name}" of `params` replaced. Unknown placeholders stay as written. In English a "{count}" of 1
    // reads the key's singular row "<key>.one" where there is one ("Up to 1 image", not "Up to 1 images").
    QString t(const QString &key, const I18nParams &params = {}) const;
    // Whether any table of the current language's road holds the key (t() would not answer the key itself).
    bool has(const QString &key) const;
    // `text` with every "{name}" of `params` replaced, in order.
    static QString fill(QString text, const I18nParams &params);

    // The English or Uyghur form of a whole Chinese text by exact match; else, for a sentence the client
    // composed from parts (core/localization/composed_sentence), that sentence rendered from its parts in the
    // current language; the text itself otherwise.
    QString literal(const QString &text) const;
    // `sentence` in the current language: its row with each part filled in, the client's words translated.
    QString rendered(const ComposedSentence &sentence) const;

    // A count joined with the noun it counts, in the current language: the count, then the noun's literal row
    // (" 张" reads " images"); in English a count of one takes the singular the "countNoun.<plural>" row gives
    // (" image"). Every place that joins a count and a noun goes through here.
    QString counted(qint64 count, const QString &chineseNoun) const;
    // The noun alone as counted() joins it to `count`, for a count shown apart from its noun ("1" large, "row"
    // beside it).
    QString countNoun(qint64 count, const QString &chineseNoun) const;

    bool isRtl() const;
    bool isUyghur() const { return isRtl(); }
    // "UKIJ" for Uyghur; an empty string (the theme's default font) otherwise.
    QString fontFamily() const;

private:
    QPointer<LanguageController> m_controller;
    std::shared_ptr<const TranslationCatalog> m_catalog;
};

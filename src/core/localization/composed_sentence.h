// Sentences the client puts together from parts (a failed action and its reason), kept by their Chinese text.
// Code that composes such a sentence hands back its Chinese form, a plain string that callers store, pass on and
// show like any other text; the translator (`AppI18n::literal`) renders a remembered one from its parts in the
// language of the moment, so the sentence reads in the user's language wherever it is shown and again after a
// live switch, without translating the joined Chinese text. Only the client's own words among the parts are
// translated; a part that is the shop's or the backend's text is kept exactly as it came.
#pragma once

#include <QList>
#include <QString>

#include <optional>

struct ComposedSentence {
    struct Part {
        QString name;                // the placeholder of the sentence's row: "{name}"
        QString text;                // in Chinese when `clientWords`, else as it came
        bool clientWords = false;    // the client's own words (translated) or the shop's data (kept)
        // For client words: the rows of this key prefix followed by the text come first (a word that reads
        // otherwise inside the sentence than on its own), then the literal tables.
        QString rowPrefix;
    };
    QString key;                     // the sentence's row, whose Chinese text with the parts gives the sentence
    QList<Part> parts;
};

// Remembers how `chinese` was composed. The most recent sentences are kept (a bounded number); a sentence that
// has been forgotten reads in Chinese, as it was composed. Safe from any thread.
void rememberComposedSentence(const QString &chinese, ComposedSentence sentence);
std::optional<ComposedSentence> composedSentence(const QString &chinese);

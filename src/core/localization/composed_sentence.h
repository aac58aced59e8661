// Sentences the client puts together from parts (a failed action and its reason), kept by their Chinese text.
// Code that composes such a sentence hands back its Chinese form, a plain string that callers store, pass on and
// show like any other text; the translator (`AppI18n::literal`) renders a remembered one from its parts in the
// language of the moment, so the sentence reads in the user's language wherever it is shown and again after a
// live switch, without translating the joined Chinese text. Only the client's own words among the parts are
// translated; a part that is the shop's or the backend's text is kept exactly as it came.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ComposedSentence {
    struct Part {
        QString name;                // the placeholder of the sentence's row: "{name}"
        QString text;                // in Chinese when `clientWords`, else as it came
        bool clientWords = false;    // the client's own words (translated) or the shop's data (kept)
        // For client words: the rows of this key prefix followed by the text come first (a word that reads
        // otherwise inside the sentence than on its own), then the literal tables.
        QString rowPrefix;
        // The shop's words that read as one piece inside the sentence (a record's name in quotes): in a
        // right-to-left language they are isolated with their own first strong direction, so a Latin or Chinese
        // name keeps its order and the quotes around it stay on its two sides.
        bool ownRun = false;
    };
    QString key;                     // the sentence's row, whose Chinese text with the parts gives the sentence
    QList<Part> parts;
};

// Remembers how `chinese` was composed. Of the sentences nothing holds, the most recent are kept (a bounded
// number); a sentence that has been forgotten reads in Chinese, as it was composed. Safe from any thread.
void rememberComposedSentence(const QString &chinese, ComposedSentence sentence);
std::optional<ComposedSentence> composedSentence(const QString &chinese);

// A sentence of the client's own with values in it ("导出 {count} 条", "{name}  开通：{since}"): `chinese`, the Chinese
// text of the row `key`, with each part's text put in for its "{name}", remembered as composed from the row and the
// parts. Shown through the translator it reads whole in the language of the moment (a "{count}" of 1 takes the row
// "<key>.one" in English), again after a live switch.
QString composeSentence(const QString &key, const QString &chinese, QList<ComposedSentence::Part> parts);
// composeSentence with one part, the count: "上传中 {count} 张" with 3 gives "上传中 3 张".
QString countSentence(const QString &key, const QString &chinese, qint64 count);

// `items` as one list ("现金、散客"; "现金, 散客" in English), joined from the last item by the row `sentence.list`:
// each item the client's own words (translated) or the shop's (kept as written), as `clientWords` says.
QString listSentence(const QStringList &items, bool clientWords);
// The same for clauses of one sentence, joined by `sentence.clausesList` ("原因一；原因二"; "one; two").
QString clausesSentence(const QStringList &clauses, bool clientWords);

// Keeps a composed sentence remembered for as long as it lives: the element that shows a text holds it, so a
// sentence on screen reads in the language of every later switch however many others were composed meanwhile.
// The sentences its parts were composed from are held with it. Holding a text that was not composed (or already
// forgotten) holds nothing. Copies hold the sentence again.
class ComposedSentenceHold
{
public:
    ComposedSentenceHold() = default;
    explicit ComposedSentenceHold(const QString &chinese);
    ComposedSentenceHold(const ComposedSentenceHold &other);
    ComposedSentenceHold(ComposedSentenceHold &&other) noexcept;
    ComposedSentenceHold &operator=(ComposedSentenceHold other) noexcept;
    ~ComposedSentenceHold();

    bool holds() const { return !m_held.isEmpty(); }

private:
    QList<QString> m_held; // the sentence and the composed sentences of its parts; empty when nothing is held
};

// The check of the untranslated-text walk, callable on any window: in English and in Uyghur a text a screen shows
// fails when it holds a run of Chinese characters, unless the text is the shop's by where it stands or is one of
// the few Chinese texts every language shows. Where a text stands decides, not which words it holds: the shop
// names its goods with the very words the client's captions use ("颜色", "内存"), and a caption is the client's
// however often a reply carried the same word.
//
// The shop's by where it stands: the text of a label marked as showing the shop's text (markShopText,
// Text::setShopText), a table cell the table draws as it stands (DesktopDataTable::ShopTextRole). What a marked
// widget paints itself (a card grid, a list's rows, a tile, a chip, the preview of a printout), the items of a
// marked combo box, a marked widget's hint and tool tip, and a label built of runs some of which are the shop's (TextSpan::shop), are
// composites: the shop's texts laid out with the client's own captions, so that a caption painted among them is
// still caught. They are read as the cells of other columns and the contents of text boxes are, which hold what
// a reply or the user put there mixed with the client's words (a status, a unit): a run of Chinese characters there passes when it is a run of a data text as it stands (with the same
// kind of neighbours: a run shown on its own must have stood on its own there too, so "新" shown as a badge is
// not excused by the shop's "95新"), or cut short by an ellipsis from one. Shown in every language: the factory
// reset's phrase, which the user types in Chinese, and the name of Chinese in Chinese, which the language
// switches show so that a Chinese reader finds it.
//
//   const QStringList faults = untranslatedTexts(window, {customerName});
//   EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;
struct ShownText;

// A run of Chinese characters in a text and how it stands there: whether a letter or digit touches it on either
// side (else a blank, a sign or the end of the text does), and whether an ellipsis cuts it.
struct HanRun {
    QString run;
    bool boundBefore = false;
    bool boundAfter = false;
    bool cutBefore = false;
    bool cutAfter = false;
};

QList<HanRun> hanRuns(const QString &text);

// The runs of the data texts a screen shows, each with the ways it stood in them; made with the texts every
// language shows in Chinese already added.
class DataRuns
{
public:
    DataRuns();

    void add(const QString &text);
    bool holds(const HanRun &shown) const;
    // Every run of `text` is data (a text without Chinese is too).
    bool holdsAll(const QString &text) const;

private:
    struct Standing {
        bool alone = false;
        bool freeBefore = false;
        bool freeAfter = false;
    };
    QHash<QString, Standing> m_runs;
};

// How strictly the shop's marks are read.
enum class ShopMarks {
    // A text marked as the shop's passes whatever it holds.
    trusted,
    // A text marked as the shop's passes only when each of its runs stood so in `data`: a word of the client's
    // (a stand-in for a missing name, a fixed list's entry) marked as the shop's fails like an untranslated one.
    // `data` must then hold every text the shop sent, the signed-in account's names included.
    fromData,
};

// Whether `text` holds Chinese of the client's own: not the shop's by where it stands, and, in a cell or a text
// box, a run that `data` does not hold. What a widget paints that named the shop's texts it paints
// (markPaintedShopTexts) is read against those texts alone: a caption painted among them fails even when some
// reply carries the same word.
bool isUntranslated(const ShownText &text, const DataRuns &data, ShopMarks marks = ShopMarks::trusted);

// A text the shop typed that a dictionary also holds (a customer called "现金", a fault "换电池"), and a text of
// the same record the client never translates (a phone number, an order number): where the anchor shows, the
// text shows as typed beside it or not at all, never in the user's language.
struct TypedShopText {
    QString text;
    QString anchor;
};

// Whether `texts` show `typed.text` as typed: a shown text holds it whole (as a run of its own when it is Chinese).
bool showsAsTyped(const QList<ShownText> &texts, const QString &typed);
// Each text of `typed` whose anchor `texts` show, that they do not show as typed but in English or Uyghur (a
// screen may leave a field out; it may not translate it), one line each: "text" where "anchor" shows, with the
// shown texts that hold its translation.
QStringList untypedShopTexts(const QList<ShownText> &texts, const QList<TypedShopText> &typed);

// Every text `window` shows (tests/support/shown_texts.h) that holds Chinese of the client's own, one line each:
// "text" (source, widget). `data` are the texts a reply or the user put in the screen's cells and text boxes.
QStringList untranslatedTexts(QWidget *window, const QStringList &data = {}, ShopMarks marks = ShopMarks::trusted);

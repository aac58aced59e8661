// The checks that read every screen of the client, on one walk per language (tests/support/screen_walk.h opens
// every module, tool, main-button dialog and route page on the sample shop; each walk takes a minute or two under
// the sanitizers, so every check of a language reads the same walk, run once in this binary when a check first
// asks for it). The client starts in Chinese, then switches live to English and walks, then live to Uyghur and
// walks again: every page, dialog and route page is opened in the language before and read after the switch.
//
// In English and in Uyghur, no screen shows a Chinese text of its own: every text each shown window holds
// (tests/support/shown_texts.h) is read, and a text fails when it holds a run of Chinese characters and is not
// the shop's by where it stands (tests/support/untranslated_texts.h): a text looked up without a row and one set
// without the translation engine fail alike, since the check reads what is shown, not how it got there, and a
// caption fails even when the shop's replies carry the same word.
//
// What counts as the shop's: a widget marked as showing the shop's text, a cell the table draws as it stands,
// each only with words the replies carried, and a word the walk typed into the shop (one no fixture holds) only
// where one of its records shows (the walk knows it came from the shop there; a stand-in of the client's that
// merely equals it fails); in the other cells and in text boxes, a run of a string of one of the shop's replies
// standing the same way;
// the signed-in account's initial (the avatars); the factory reset's phrase, which the user types in Chinese;
// the name of Chinese in Chinese, which the language switches show so that a Chinese reader finds it. The
// screens the walk does not reach use the same check of one window.
//
// In English and in Uyghur, at the main window's size (1280 x 800, also its smallest on a screen that holds it),
// no text of any screen is cut mid-word (tests/support/cut_labels.h): a label grows, wraps, or elides with its
// whole text as its tooltip, and a button's, tab's or chip's text is drawn whole inside what is shown of it, on
// pages that were built in another language, and in dialogs and pages that were open during the switch.
//
// In English and in Uyghur, each checkable control shown (a switch, a check box, a chip or tab that stays pressed) looks
// different on and off: it is drawn in its state and in the other one, with its signals held so nothing it drives
// runs, and put back. A style sheet that takes a check box's indicator away fails here.
//
// In Uyghur, a label showing the shop's text (a store name, a phone, a note the backend wrote) stands at the
// right like the page's texts: one that draws it against its left edge while it has room at the right fails.
#include "app/quindaroz_app.h"
#include "core/localization/translation_catalog.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "core/widgets/i18n_text.h"
#include "support/cut_labels.h"
#include "support/screen_walk.h"
#include "support/shown_texts.h"
#include "support/test_shots.h"
#include "support/typed_words_shop.h"
#include "support/untranslated_texts.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QHash>
#include <QMultiHash>
#include <QMap>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace {
namespace walked_screens_test {

// The first and last character of each name the signed-in account goes by: the avatars show one of them.
QSet<QString> accountInitials()
{
    QSet<QString> initials;
    const json::object user = AppStorage::userInfo().value_or(json::object());
    for (std::string_view key : {"nickname", "name", "username", "store_name"}) {
        const QString name = valueText(user.if_contains(key)).trimmed();
        if (!name.isEmpty()) {
            initials.insert(name.left(name.at(0).isHighSurrogate() ? 2 : 1));
            initials.insert(name.right(name.at(name.size() - 1).isLowSurrogate() ? 2 : 1));
        }
    }
    return initials;
}

// Whether two pictures of a control differ where a person would see it: enough pixels (1 % of the control, at
// least 12) whose colour moved by more than a shade.
bool looksDifferent(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return true;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    const qsizetype needed = std::max<qsizetype>(12, qsizetype(x.width()) * x.height() / 100);
    qsizetype differing = 0;
    for (int row = 0; row < x.height() && differing < needed; ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int shift = std::max({std::abs(qRed(p[column]) - qRed(q[column])), std::abs(qGreen(p[column]) - qGreen(q[column])),
                                        std::abs(qBlue(p[column]) - qBlue(q[column]))});
            differing += shift > 24;
        }
    }
    return differing >= needed;
}

// The shown checkable controls of `window` that look the same on and off. A control of an exclusive group is left
// out: turning it over would turn its neighbour too, with the neighbour's signals live.
QStringList sameOnAndOff(QWidget *window)
{
    QStringList faults;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isCheckable() || !button->isVisibleTo(window) || button->size().isEmpty() || button->autoExclusive()
            || button->group())
            continue;
        const bool was = button->isChecked();
        const QImage before = button->grab().toImage();
        const QSignalBlocker hold(button);
        button->setChecked(!was);
        const QImage after = button->grab().toImage();
        button->setChecked(was);
        if (!looksDifferent(before, after))
            faults << describeWidget(button);
    }
    return faults;
}

// The labels of `window` that show the shop's text (a store name, a phone, a note the backend wrote) in a
// right-to-left layout but draw it against their left edge while they leave room at the right: the page's texts
// stand at the right there, and so does the shop's. A label centred, or as wide as its text, passes.
QStringList shopTextsAtTheLeft(QWidget *window)
{
    QStringList faults;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!showsShopText(label) || label->layoutDirection() != Qt::RightToLeft || label->window() != window
            || !label->isVisibleTo(window) || label->text().trimmed().isEmpty())
            continue;
        QRectF ink;
        for (const QRectF &item : paintedTextInk(label))
            ink |= item;
        if (ink.isEmpty())
            continue;
        const QRect room = label->contentsRect();
        const qreal left = ink.left() - room.left();
        const qreal right = room.right() + 1 - ink.right();
        if (right - left > 8)
            faults << QStringLiteral("%1 \"%2\" (%3 px free at the right, %4 at the left)")
                          .arg(describeWidget(label), label->text())
                          .arg(qRound(right))
                          .arg(qRound(left));
    }
    return faults;
}

struct Seen {
    ShownText shown; // its widget is not kept
    QString widget;
    QString where;
};

// The screens a person looks at in each language: the first window of each that the walk shows (a dialog by
// its object name, a page by the place), kept under the run's picture folder.
const QList<std::pair<QString, QString>> &keptScreens()
{
    static const QList<std::pair<QString, QString>> screens{
        {QStringLiteral("desktopProductDetailDialog"), QStringLiteral("product_detail")},
        {QStringLiteral("desktopSaleDetailDialog"), QStringLiteral("sale_detail")},
        {QStringLiteral("route /pkg-tools/barcode-print/barcode-print"), QStringLiteral("label_print")},
        {QStringLiteral("desktopSmartEntryDialog"), QStringLiteral("smart_stock_in")},
        {QStringLiteral("financeRecordEditor"), QStringLiteral("ledger_record_editor")},
        {QStringLiteral("customerDetailDialog"), QStringLiteral("customer_detail")},
        // A row's "更多" menu: the chips of a long language's row that went behind it, pressed with the mouse.
        {QStringLiteral("desktopTableMoreActions"), QStringLiteral("row_more_actions")},
        {QStringLiteral("route /pkg-account/xianyu/xianyu"), QStringLiteral("xianyu")},
        {QStringLiteral("module statistics"), QStringLiteral("statistics")},
        {QStringLiteral("module repairs"), QStringLiteral("repairs")},
        {QStringLiteral("module debts"), QStringLiteral("debts")},
        {QStringLiteral("module inventory"), QStringLiteral("stock")},
        {QStringLiteral("module finance"), QStringLiteral("ledger")},
        {QStringLiteral("module settings > 数据清理"), QStringLiteral("clear_data")},
        {QStringLiteral("route /pages/login/login"), QStringLiteral("sign_in")},
        {QStringLiteral("route /pages/index/index"), QStringLiteral("home_route")},
    };
    return screens;
}

// What one walk saw, kept for the checks that read it.
struct Walked {
    QStringList problems;
    int places = 0;
    QSet<QString> sampleTexts;
    QSet<QString> initials;
    QList<Seen> chinese;  // every shown text with a Chinese character
    QMap<QString, QString> cut; // every cut text (English only), with the first place it showed
    QMap<QString, QString> sameOnAndOff; // every checkable control that looks the same on and off, with its place
    QMap<QString, QString> shopTextsAtTheLeft; // every shop's text drawn at the left of a right-to-left label, with its place
    QSet<QString> kept;
    QList<std::pair<QString, QString>> toasts; // the place, and the toast a step there showed
    QMap<QString, QString> untyped; // every typed word of the shop shown otherwise beside its record, with its place
    QMap<QString, QString> awayFromRecords; // every marked text showing a typed word none of whose records shows
    QSet<QString> anchorsSeen;      // the records of the typed words that showed at all
    QSet<QString> typedSeen;        // the typed words that showed as typed
    QSize windowSize; // the main window's, while walked
    qint64 walkMs = 0;
    qint64 cutCheckMs = 0;
};

// The shop the walks run on: the sample shop with records typed in the dictionaries' own words.
const TypedWordsShop &typedShop()
{
    static const TypedWordsShop shop = typedWordsShop();
    return shop;
}

// The Chinese runs of every string of the sample shop's fixture files: what the shop held before the walk typed
// its own words into it.
const QSet<QString> &fixtureRuns()
{
    static const QSet<QString> runs = [] {
        QSet<QString> found;
        const std::function<void(const json::value &)> collect = [&](const json::value &value) {
            if (value.is_string()) {
                for (const HanRun &run : hanRuns(toQString(value.get_string())))
                    found.insert(run.run);
            } else if (value.is_object()) {
                for (const auto &member : value.get_object())
                    collect(member.value());
            } else if (value.is_array()) {
                for (const json::value &item : value.get_array())
                    collect(item);
            }
        };
        QDirIterator files(QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop"), {QStringLiteral("*.json")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                if (const std::optional<json::value> value = parseJson(file.readAll()))
                    collect(*value);
        }
        return found;
    }();
    return runs;
}

// The words the walk typed into the shop that the fixture does not hold, each with the texts of its records
// (their phones or order numbers): the walk knows such a word came from the shop only where one of them shows.
const QMultiHash<QString, QString> &typedWordsWithRecords()
{
    static const QMultiHash<QString, QString> words = [] {
        QMultiHash<QString, QString> found;
        for (const TypedShopText &typed : typedShop().anchored)
            if (!fixtureRuns().contains(typed.text))
                found.insert(typed.text, typed.anchor);
        return found;
    }();
    return words;
}

// The texts of `texts` marked as the shop's whole (a label, a cell of a column of the shop's texts) that show a
// word the walk typed into the shop where none of that word's records shows: a stand-in of the client's that is
// marked as the shop's, which merely happens to equal a word the shop holds elsewhere.
QStringList typedWordsAwayFromTheirRecords(const QList<ShownText> &texts)
{
    QStringList faults;
    for (const ShownText &text : texts) {
        if (!text.shop || text.mixed)
            continue;
        for (const HanRun &run : hanRuns(text.text)) {
            const QList<QString> anchors = typedWordsWithRecords().values(run.run);
            if (anchors.isEmpty())
                continue;
            const bool recordShows = std::any_of(anchors.begin(), anchors.end(), [&](const QString &anchor) {
                return std::any_of(texts.begin(), texts.end(), [&](const ShownText &shown) { return shown.text.contains(anchor); });
            });
            if (!recordShows)
                faults << QStringLiteral("\"%1\" (%2, %3) shows \"%4\" with none of its records")
                              .arg(text.text, sourceName(text.source), describeWidget(text.widget), run.run);
        }
    }
    return faults;
}

// What a walk in `language` keeps of each window it shows, into `seen`.
ScreenWalk::Visitor recorder(ScreenWalk &walk, const QString &language, Walked &seen)
{
    return [&walk, language, &seen](const QString &where, QWidget *window) {
        const QList<ShownText> texts = shownTexts(window);
        for (const ShownText &text : texts) {
            if (hanRuns(text.text).isEmpty())
                continue;
            ShownText kept = text;
            kept.widget = nullptr;
            seen.chinese.append({kept, describeWidget(text.widget), where});
        }
        for (const QString &fault : untypedShopTexts(texts, typedShop().anchored))
            if (!seen.untyped.contains(fault))
                seen.untyped.insert(fault, where);
        for (const QString &fault : typedWordsAwayFromTheirRecords(texts))
            if (!seen.awayFromRecords.contains(fault))
                seen.awayFromRecords.insert(fault, where);
        for (const TypedShopText &typed : typedShop().anchored)
            if (std::any_of(texts.begin(), texts.end(), [&](const ShownText &t) { return t.text.contains(typed.anchor); }))
                seen.anchorsSeen.insert(typed.anchor);
        for (const TypedShopText &typed : typedShop().anchored)
            if (showsAsTyped(texts, typed.text))
                seen.typedSeen.insert(typed.text);
        for (const QString &typed : typedShop().anywhere)
            if (showsAsTyped(texts, typed))
                seen.typedSeen.insert(typed);
        {
            QElapsedTimer check;
            check.start();
            for (const QString &fault : cutLabels(window, texts))
                if (!seen.cut.contains(fault))
                    seen.cut.insert(fault, where);
            seen.cutCheckMs += check.elapsed();
        }
        for (const QString &fault : sameOnAndOff(window))
            if (!seen.sameOnAndOff.contains(fault))
                seen.sameOnAndOff.insert(fault, where);
        for (const QString &fault : shopTextsAtTheLeft(window))
            if (!seen.shopTextsAtTheLeft.contains(fault))
                seen.shopTextsAtTheLeft.insert(fault, where);
        const bool mainWindow = window == walk.app()->window();
        if (mainWindow && seen.windowSize.isEmpty())
            seen.windowSize = window->size();
        for (const auto &[marker, name] : keptScreens()) {
            const bool shows = mainWindow ? where == marker : window->objectName() == marker;
            if (shows && !seen.kept.contains(name)) {
                seen.kept.insert(name);
                test_shots::keep(window, QStringLiteral("untranslated_%1_%2").arg(name, language));
            }
        }
    };
}

// The walks, run the first time one is asked for: the client starts in Chinese and opens every module in it,
// switches live to English and walks everything, then switches live to Uyghur and walks everything again, so
// that every screen is read in a language it was not built in (opened in the language before, open during the
// switch: ScreenWalk::switchAndRun).
const Walked &walked(const QString &language)
{
    static QMap<QString, Walked> walks;
    if (walks.isEmpty()) {
        ScreenWalk walk({.fixturesDir = QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop"),
                         .language = QStringLiteral("en"),
                         .builtIn = QStringLiteral("zh"),
                         .prepareShop = typedShop().prepare,
                         .shopWrites = typedShop().writes});
        for (const QString &shown : {QStringLiteral("en"), QStringLiteral("ug")}) {
            Walked &seen = walks[shown];
            QElapsedTimer clock;
            clock.start();
            if (shown == QLatin1String("en"))
                walk.run(recorder(walk, shown, seen));
            else
                walk.switchAndRun(shown, recorder(walk, shown, seen));
            seen.problems = walk.problems();
            seen.places = int(walk.places().size());
            seen.toasts = walk.toasts();
            seen.sampleTexts = walk.sampleTexts();
            seen.initials = accountInitials();
            seen.walkMs = clock.elapsed();
            std::cout << "walk in " << shown.toStdString() << ": " << seen.places << " places in " << seen.walkMs
                      << " ms";
            std::cout << ", of which " << seen.cutCheckMs << " ms for the widths" << std::endl;
        }
    }
    return walks[language];
}

void expectWalkedEverything(const Walked &seen)
{
    EXPECT_TRUE(seen.problems.isEmpty()) << seen.problems.join(u'\n').toStdString();
    for (const auto &[marker, name] : keptScreens())
        EXPECT_TRUE(seen.kept.contains(name)) << "the walk never showed " << marker.toStdString();
}

class UntranslatedText : public ::testing::TestWithParam<const char *>
{
};

} // namespace walked_screens_test
} // namespace

using namespace walked_screens_test;

TEST_P(UntranslatedText, NoScreenShowsAChineseTextOfTheClientsOwn)
{
    const QString language = QString::fromLatin1(GetParam());
    const Walked &seen = walked(language);
    expectWalkedEverything(seen);

    DataRuns shop;
    for (const QString &text : seen.sampleTexts)
        shop.add(text);

    // Each text once per widget, with the first place it showed.
    QMap<QString, Seen> faults;
    for (const Seen &text : seen.chinese) {
        const QList<HanRun> runs = hanRuns(text.shown.text);
        if (runs.size() == 1 && seen.initials.contains(runs.first().run))
            continue;
        if (!isUntranslated(text.shown, shop, ShopMarks::fromData))
            continue;
        const QString key = text.shown.text + u'\x1f' + text.widget;
        if (!faults.contains(key))
            faults.insert(key, text);
    }
    QStringList report;
    for (const Seen &text : std::as_const(faults))
        report << QStringLiteral("\"%1\" (%2, %3) at %4").arg(text.shown.text, sourceName(text.shown.source), text.widget, text.where);
    EXPECT_TRUE(report.isEmpty()) << report.size() << " Chinese texts of the client in " << language.toStdString()
                                  << ":\n" << report.join(u'\n').toStdString();
    // A marked text is the shop's only where the walk knows it came from the shop: a word the walk typed into the
    // shop counts as the shop's where one of its records shows, not wherever some reply carried it.
    QStringList away;
    for (auto it = seen.awayFromRecords.cbegin(); it != seen.awayFromRecords.cend(); ++it)
        away << it.key() + QStringLiteral(" at ") + it.value();
    EXPECT_TRUE(away.isEmpty()) << away.size() << " texts marked as the shop's away from their records in "
                                << language.toStdString() << ":\n" << away.join(u'\n').toStdString();

    // A screen just opened on the shop's good data says nothing went wrong: no module, tool or page shows a toast
    // as it opens, but the receipt page, which the walk pushes without a sale or a product to print, and which
    // says so in the user's language.
    const QString receiptPage = QStringLiteral("route /pkg-tools/receipt-print/receipt-print");
    const QString noIds =
        TranslationCatalog::builtIn()->lookup(language, QStringLiteral("common.invalidParams")).value_or(QString());
    QStringList opened;
    bool receiptSaid = false;
    for (const auto &[where, toast] : seen.toasts) {
        if (where.contains(QLatin1String(" > ")))
            continue; // what a pressed button says
        if (where == receiptPage && toast == noIds && !noIds.isEmpty())
            receiptSaid = true;
        else
            opened << where + QStringLiteral(": ") + toast;
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u'\n').toStdString();
    EXPECT_TRUE(receiptSaid) << "the receipt page without a sale says " << noIds.toStdString();
}

// The other way round: the shop's words that a dictionary also holds ("现金", "换电池", "我的店铺", many more) show as
// the shop typed them wherever their record shows.
TEST_P(UntranslatedText, TheShopsWordsShowAsTyped)
{
    const QString language = QString::fromLatin1(GetParam());
    const Walked &seen = walked(language);
    expectWalkedEverything(seen);
    QStringList report;
    for (auto it = seen.untyped.cbegin(); it != seen.untyped.cend(); ++it)
        report << it.key() + QStringLiteral(" at ") + it.value();
    EXPECT_TRUE(report.isEmpty()) << report.size() << " words of the shop not shown as typed in " << language.toStdString()
                                  << ":\n" << report.join(u'\n').toStdString();
    // Each record was on some screen, and each word with it.
    QStringList unseen;
    for (const TypedShopText &typed : typedShop().anchored)
        if (!seen.anchorsSeen.contains(typed.anchor) || !seen.typedSeen.contains(typed.text))
            unseen << typed.text + QStringLiteral(" (") + typed.anchor + u')';
    for (const QString &typed : typedShop().anywhere)
        if (!seen.typedSeen.contains(typed))
            unseen << typed;
    unseen.removeDuplicates();
    EXPECT_TRUE(unseen.isEmpty()) << "never shown as typed in " << language.toStdString() << ": " << unseen.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, UntranslatedText, ::testing::Values("en", "ug"));

TEST(WalkedScreens, EveryCheckableControlLooksDifferentOnAndOff)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ug")}) {
        const Walked &seen = walked(language);
        expectWalkedEverything(seen);
        QStringList unseen;
        for (auto it = seen.sameOnAndOff.cbegin(); it != seen.sameOnAndOff.cend(); ++it)
            unseen << it.key() + QStringLiteral(" at ") + it.value();
        EXPECT_TRUE(unseen.isEmpty()) << unseen.size() << " controls look the same on and off in " << language.toStdString()
                                      << ":\n" << unseen.join(u'\n').toStdString();
    }
}

TEST(WalkedScreens, NoTextIsCutInEnglishOrUyghur)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ug")}) {
        const Walked &seen = walked(language);
        expectWalkedEverything(seen);
        // Walked at 1280 x 800, which is also the window's smallest size on a screen that holds it (the test's
        // screen is smaller, and lowers the floor): one walk covers both.
        EXPECT_EQ(seen.windowSize, QSize(1280, 800));
        QStringList report;
        for (auto it = seen.cut.cbegin(); it != seen.cut.cend(); ++it)
            report << it.key() + QStringLiteral(" at ") + it.value();
        EXPECT_TRUE(report.isEmpty()) << report.size() << " cut texts in " << language.toStdString() << ":\n"
                                      << report.join(u'\n').toStdString();
    }
}

// In Uyghur the shop's own texts stand where the page's do, at the right: a store name, a phone or a note the
// backend wrote is Chinese or digits, which a plain label would lay out left to right at its left edge.
TEST(WalkedScreens, TheShopsTextsStandAtTheRightInUyghur)
{
    const Walked &seen = walked(QStringLiteral("ug"));
    expectWalkedEverything(seen);
    QStringList report;
    for (auto it = seen.shopTextsAtTheLeft.cbegin(); it != seen.shopTextsAtTheLeft.cend(); ++it)
        report << it.key() + QStringLiteral(" at ") + it.value();
    EXPECT_TRUE(report.isEmpty()) << report.size() << " shop's texts at the left in Uyghur:\n" << report.join(u'\n').toStdString();
}

// In English and in Uyghur, no screen of the client shows a Chinese text of its own. The walk of every screen
// (tests/support/screen_walk.h) opens every module, tool, main-button dialog and route page on the sample shop;
// every text each shown window holds (tests/support/shown_texts.h) is read, and a text fails when it holds a
// run of Chinese characters that is not the shop's: a text looked up without a row and one set without the
// translation engine fail alike, since the check reads what is shown, not how it got there.
//
// What counts as the shop's: a run of Chinese characters the shop sent as it stands (a run of a string of one of
// its replies, with the same kind of neighbours: a run shown on its own must have stood on its own there too,
// so "新" shown as a badge is not excused by the shop's "95新"), or cut short by an ellipsis from one; the
// signed-in account's initial (the avatars); the factory reset's phrase, which the user types in Chinese; the
// name of Chinese in Chinese, which the language switches show so that a Chinese reader finds it.
#include "app/quindaroz_app.h"
#include "core/localization/translation_catalog.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "features/account/presentation/clear_data_page.h"
#include "support/screen_walk.h"
#include "support/shown_texts.h"
#include "support/test_shots.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include <iostream>

namespace {
namespace untranslated_text_test {

bool isHan(char32_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0x20000 && c <= 0x3FFFF);
}

// A run of Chinese characters in a text and how it stands there: whether a letter or digit touches it on either
// side (else a blank, a sign or the end of the text does), and whether an ellipsis cuts it.
struct HanRun {
    QString run;
    bool boundBefore = false;
    bool boundAfter = false;
    bool cutBefore = false;
    bool cutAfter = false;
};

QList<HanRun> hanRuns(const QString &text)
{
    const QList<uint> codes = text.toUcs4();
    const auto at = [&](qsizetype i) { return i >= 0 && i < codes.size() ? char32_t(codes[i]) : char32_t(0); };
    const auto isWordChar = [](char32_t c) { return c != 0 && QChar::isLetterOrNumber(c); };
    const auto isEllipsis = [&](qsizetype i, int step) {
        return at(i) == U'\u2026' || (at(i) == U'.' && at(i + step) == U'.' && at(i + 2 * step) == U'.');
    };
    QList<HanRun> runs;
    for (qsizetype i = 0; i < codes.size();) {
        if (!isHan(at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < codes.size() && isHan(at(end)))
            ++end;
        HanRun run;
        for (qsizetype k = i; k < end; ++k) {
            const char32_t c = at(k);
            run.run += QString::fromUcs4(&c, 1);
        }
        run.boundBefore = isWordChar(at(i - 1));
        run.boundAfter = isWordChar(at(end));
        run.cutBefore = isEllipsis(i - 1, -1);
        run.cutAfter = isEllipsis(end, 1);
        runs.append(run);
        i = end;
    }
    return runs;
}

// The runs the shop's texts hold, each with the ways it stood in them.
class ShopRuns
{
public:
    void add(const QString &text)
    {
        for (const HanRun &run : hanRuns(text)) {
            Standing &standing = m_runs[run.run];
            standing.alone = standing.alone || (!run.boundBefore && !run.boundAfter);
            standing.freeBefore = standing.freeBefore || !run.boundBefore;
            standing.freeAfter = standing.freeAfter || !run.boundAfter;
        }
    }

    bool holds(const HanRun &shown) const
    {
        if (shown.cutBefore || shown.cutAfter) {
            for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
                const QString &known = it.key();
                if ((shown.cutAfter && !shown.cutBefore && known.startsWith(shown.run))
                    || (shown.cutBefore && !shown.cutAfter && known.endsWith(shown.run))
                    || (shown.cutBefore && shown.cutAfter && known.contains(shown.run)))
                    return true;
            }
        }
        const auto found = m_runs.constFind(shown.run);
        if (found == m_runs.cend())
            return false;
        // Shown on its own on a side, it must have stood on its own on that side in the shop's text too.
        if (!shown.boundBefore && !shown.boundAfter)
            return found->alone;
        return (shown.boundBefore || found->freeBefore) && (shown.boundAfter || found->freeAfter);
    }

private:
    struct Standing {
        bool alone = false;
        bool freeBefore = false;
        bool freeAfter = false;
    };
    QHash<QString, Standing> m_runs;
};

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

struct Seen {
    QString text;
    QString source;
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
        {QStringLiteral("route /pkg-account/xianyu/xianyu"), QStringLiteral("xianyu")},
    };
    return screens;
}

class UntranslatedText : public ::testing::TestWithParam<const char *>
{
};

} // namespace untranslated_text_test
} // namespace

using namespace untranslated_text_test;

TEST_P(UntranslatedText, NoScreenShowsAChineseTextOfTheClientsOwn)
{
    const QString language = QString::fromLatin1(GetParam());
    QElapsedTimer clock;
    clock.start();
    ScreenWalk walk({.fixturesDir = QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop"), .language = language});
    QList<Seen> chinese;
    QSet<QString> kept;
    walk.run([&](const QString &where, QWidget *window) {
        for (const ShownText &text : shownTexts(window))
            if (!hanRuns(text.text).isEmpty())
                chinese.append({text.text, sourceName(text.source), describeWidget(text.widget), where});
        const bool mainWindow = window == walk.app()->window();
        for (const auto &[marker, name] : keptScreens()) {
            const bool shows = mainWindow ? where == marker : window->objectName() == marker;
            if (shows && !kept.contains(name)) {
                kept.insert(name);
                test_shots::keep(window, QStringLiteral("untranslated_%1_%2").arg(name, language));
            }
        }
    });
    std::cout << "walk in " << language.toStdString() << ": " << walk.places().size() << " places in "
              << clock.elapsed() << " ms" << std::endl;
    EXPECT_TRUE(walk.problems().isEmpty()) << walk.problems().join(u'\n').toStdString();
    // A screen just opened on the shop's good data says nothing went wrong: no module, tool or page shows a toast
    // as it opens, but the receipt page, which the walk pushes without a sale or a product to print, and which
    // says so in the user's language.
    const QString receiptPage = QStringLiteral("route /pkg-tools/receipt-print/receipt-print");
    const QString noIds =
        TranslationCatalog::builtIn()->lookup(language, QStringLiteral("common.invalidParams")).value_or(QString());
    QStringList opened;
    bool receiptSaid = false;
    for (const auto &[where, toast] : walk.toasts()) {
        if (where.contains(QLatin1String(" > ")))
            continue; // what a pressed button says
        if (where == receiptPage && toast == noIds && !noIds.isEmpty())
            receiptSaid = true;
        else
            opened << where + QStringLiteral(": ") + toast;
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u'\n').toStdString();
    EXPECT_TRUE(receiptSaid) << "the receipt page without a sale says " << noIds.toStdString();
    for (const auto &[marker, name] : keptScreens())
        EXPECT_TRUE(kept.contains(name)) << "the walk never showed " << marker.toStdString();

    ShopRuns shop;
    for (const QString &text : walk.sampleTexts())
        shop.add(text);
    for (const QString &phrase : ClearDataTargetPage::confirmPhrases())
        shop.add(phrase);
    shop.add(TranslationCatalog::builtIn()->lookup(QStringLiteral("zh"), QStringLiteral("lang.zh")).value_or(QString()));
    const QSet<QString> initials = accountInitials();

    // Each text once per widget, with the first place it showed.
    QMap<QString, Seen> faults;
    for (const Seen &seen : chinese) {
        const QList<HanRun> runs = hanRuns(seen.text);
        if (runs.size() == 1 && initials.contains(runs.first().run))
            continue;
        if (std::all_of(runs.begin(), runs.end(), [&](const HanRun &run) { return shop.holds(run); }))
            continue;
        const QString key = seen.text + u'\x1f' + seen.widget;
        if (!faults.contains(key))
            faults.insert(key, seen);
    }
    QStringList report;
    for (const Seen &seen : std::as_const(faults))
        report << QStringLiteral("\"%1\" (%2, %3) at %4").arg(seen.text, seen.source, seen.widget, seen.where);
    EXPECT_TRUE(report.isEmpty()) << report.size() << " Chinese texts of the client in " << language.toStdString()
                                  << ":\n" << report.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, UntranslatedText, ::testing::Values("en", "ug"));

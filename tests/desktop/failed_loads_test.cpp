// Every workbench whose load fails says so once, offers its retry, and shows no figure it never loaded: every
// metric card and summary pill reads "--" (or, where the screen says it shows its last figures, those), never
// "¥0" or a count of 0 ("在库 0", "Showing 0"). Two ways: with the backend stopped from the start, and with the
// line dropped after a first load over the sample shop (there a new period is asked while the line is down, so
// the old period's figures must not stay, and the retry after the line is back brings the figures again).
// Grabs: failed_load_<module>_<language>.png, failed_after_load_<module>[_<tab>]_<language>.png and, for the lists
// answered from the earlier copy, failed_after_load_<module>_copy_<language>.png.
#include "app/area_registrations.h"
#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "desktop/dashboard/desktop_statistics_workbench.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/shown_texts.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace {
namespace failed_loads_test {

// What a screen shows once its loads are over: the texts that carry the failure, the figures it shows (metric
// cards and summary pills), the figures that read zero, and whether a retry control is on screen.
struct FailedScreen {
    QStringList failureLines;
    QStringList figures;    // figures other than "--" (and a masked "***"), with where they stand
    QStringList zeroFigures; // "¥0" and counts of 0 among the texts shown
    bool retryShown = false;
    bool lastFiguresShown = false; // the screen says it shows its last figures
    QAbstractButton *retry = nullptr;
};

// The words a screen shows its failure, its retry or its last figures with, in the shown language.
struct Words {
    QStringList failure;
    QStringList retry;
    QStringList lastFigures;
};

Words wordsOf(const QString &language, const QWidget *scope)
{
    const auto lit = [scope](const char *chinese) { return AppScope::literal(scope, QString::fromUtf8(chinese)).trimmed(); };
    Words words;
    // Uyghur: the connection failure every sentence here ends with, and the stock list's own sentence.
    words.failure = language == QLatin1String("zh")   ? QStringList{QStringLiteral("失败"), QStringLiteral("超时")}
                    : language == QLatin1String("en") ? QStringList{QStringLiteral("failed"), QStringLiteral("timed out"),
                                                                    QStringLiteral("could not be updated")}
                                                      : QStringList{lit("网络连接失败，请检查网络后重试"), lit("库存加载失败，请重试")};
    words.retry = {lit("重试"), lit("重试加载")};
    words.lastFigures = {lit("更新失败，当前显示上次数据"), lit("首页数据更新失败，当前显示上次数据。"),
                         lit("部分首页数据更新失败，当前显示已获取或上次数据。"), lit("数据更新失败，当前显示上次首页数据")};
    return words;
}

// Whether `text` holds one of `words`.
bool holdsAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words)
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}

FailedScreen readScreen(QWidget *page, const Words &words)
{
    static const QRegularExpression zeroMoney(QStringLiteral("(^|[^\\d.,])¥\\s?0(\\.0+)?($|[^\\d.,])"));
    // A count of nothing standing alone or after its label: "0", "在库 0", "Showing 0".
    static const QRegularExpression zeroCount(QStringLiteral("(^|[\\s:：])0(\\.0+)?$"));
    FailedScreen screen;
    QSet<const QWidget *> read;
    const auto note = [&](QAbstractButton *button) {
        screen.retryShown = true;
        if (!screen.retry)
            screen.retry = button;
    };
    for (const ShownText &shown : shownTexts(page)) {
        if (shown.source == ShownText::Source::toolTip || shown.source == ShownText::Source::placeholder)
            continue;
        if (holdsAny(shown.text, words.failure))
            screen.failureLines << shown.text;
        else if (holdsAny(shown.text, words.retry) && shown.widget && shown.widget->isEnabled())
            note(qobject_cast<QAbstractButton *>(shown.widget.data()));
        if (holdsAny(shown.text, words.lastFigures))
            screen.lastFiguresShown = true;
        // Records listed are rows, not figures: a row's 0 is its own.
        const bool record = shown.shop || shown.source == ShownText::Source::tableCell;
        if (!record && (zeroMoney.match(shown.text).hasMatch() || zeroCount.match(shown.text.trimmed()).hasMatch()))
            screen.zeroFigures << shown.text + QStringLiteral(" (") + describeWidget(shown.widget) + QStringLiteral(")");
        read.insert(shown.widget.data());
    }
    // What a data table lays over its rows (its placeholder with a sentence and a button) is not among the table's
    // texts: read the labels and buttons shown there too.
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (read.contains(label) || !label->isVisibleTo(page))
            continue;
        if (holdsAny(label->text(), words.failure))
            screen.failureLines << label->text();
        else if (holdsAny(label->text(), words.retry)) // a button's caption of its own
            screen.retryShown = true;
    }
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(page) && button->isEnabled() && holdsAny(button->text(), words.retry))
            note(button);
    }
    // The figures: metric cards and the stock list's summary pills.
    const auto figure = [&](const QString &value, const QWidget *where) {
        const QString shown = value.trimmed();
        if (shown != QLatin1String("--") && shown != QLatin1String("***"))
            screen.figures << shown + QStringLiteral(" (") + describeWidget(where) + QStringLiteral(")");
    };
    for (DesktopMetricCard *card : page->findChildren<DesktopMetricCard *>())
        if (card->isVisibleTo(page))
            figure(card->value(), card);
    for (QLabel *pill : page->findChildren<QLabel *>())
        if (pill->isVisibleTo(page) && pill->property("pillValue").isValid())
            figure(pill->property("pillValue").toString(), pill);
    return screen;
}

// Builds `module` as the main window does (its first arguments, shown) over the whole test window.
std::unique_ptr<QWidget> openModule(const QString &module, QWidget *window)
{
    std::unique_ptr<QWidget> page(DesktopModuleRegistry::instance().buildWorkbench(module, window));
    if (!page)
        return page;
    page->setGeometry(window->rect());
    page->show();
    if (auto *modulePage = dynamic_cast<DesktopModulePage *>(page.get()))
        modulePage->updateModuleArgs(DesktopModuleArgs{0, true, false});
    return page;
}

// Waits until the screen shows its failure with a retry a user could press, no request out (a page that keeps
// retrying on its own, the home page, greys its retry while a round runs).
bool waitForFailure(QWidget *page, const Words &words, FailedScreen &screen)
{
    return waitUntil(
        [&] {
            if (ApiClient::instance().runningRequests() > 0)
                return false;
            screen = readScreen(page, words);
            return !screen.failureLines.isEmpty() && screen.retryShown;
        },
        60000); // the home page gives up on its figures after its own time limit
}

// A failed screen: its failure once, a retry, and no figure it did not load - unless it says that it shows its
// last figures.
void expectFailedScreen(const FailedScreen &screen)
{
    EXPECT_EQ(screen.failureLines.size(), 1) << screen.failureLines.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(screen.retryShown) << "no retry on screen";
    if (!screen.lastFiguresShown) {
        EXPECT_TRUE(screen.zeroFigures.isEmpty()) << screen.zeroFigures.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(screen.figures.isEmpty()) << "figures the failed load never brought: "
                                              << screen.figures.join(QStringLiteral(" | ")).toStdString();
    }
}

const QStringList modules{QStringLiteral("dashboard"), QStringLiteral("statistics"), QStringLiteral("inventory"),
                          QStringLiteral("finance"),   QStringLiteral("debts"),      QStringLiteral("customers"),
                          QStringLiteral("suppliers"), QStringLiteral("repairs"),    QStringLiteral("recycles"),
                          QStringLiteral("staff"),     QStringLiteral("deletion"),   QStringLiteral("profile")};
const QStringList statisticsTabs{QStringLiteral("inventory"), QStringLiteral("sales"), QStringLiteral("finance")};
// The lists that keep their rows from the client's earlier copy when a reload fails within its age: each says so.
const QStringList copyLists{QStringLiteral("customers"), QStringLiteral("suppliers"), QStringLiteral("repairs"),
                            QStringLiteral("recycles"),  QStringLiteral("finance"),   QStringLiteral("debts")};

} // namespace failed_loads_test
} // namespace

using FailedLoads = WidgetFixture;

TEST_F(FailedLoads, EachWorkbenchSaysItsFailureOnceWithItsRetryAndNoFigureItDidNotLoad)
{
    using namespace failed_loads_test;
    registerAreaModules(DesktopModuleRegistry::instance());
    storeBoss();
    backend.stop(); // every request now fails to connect
    ApiClient::instance().clearCache();

    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        runTask(languages->setLanguage(language));
        const Words words = wordsOf(language, window.get());
        for (const QString &module : modules) {
            SCOPED_TRACE((module + QLatin1Char(' ') + language).toStdString());
            std::unique_ptr<QWidget> page = openModule(module, window.get());
            ASSERT_TRUE(page);
            FailedScreen screen;
            EXPECT_TRUE(waitForFailure(page.get(), words, screen)) << "no failure with its retry shown";
            // Statistics: each of its tabs in turn (the finance tab among them).
            auto *statistics = qobject_cast<DesktopStatisticsWorkbench *>(page.get());
            for (const QString &tab : statistics ? statisticsTabs : QStringList{QString()}) {
                SCOPED_TRACE(tab.toStdString());
                if (statistics) {
                    statistics->setTab(tab);
                    settleEvents(); // the tab is built on the next turn of the event loop
                    waitForFailure(page.get(), words, screen);
                }
                const QString name = module + (tab.isEmpty() ? QString() : QLatin1Char('_') + tab);
                test_shots::keep(page.get(), QStringLiteral("failed_load_%1_%2").arg(name, language));
                expectFailedScreen(screen);
            }
            page.reset();
            settleEvents();
        }
    }
}

// The usual case at a counter: every screen has loaded the sample shop, then the line drops. A list reloaded at once
// is answered from the client's earlier copy and says that it shows the last rows; then the copies are past the age
// it keeps them (the clock moves on by two days), so nothing stands in for a failed read.
TEST_F(FailedLoads, WithTheLineDroppedAfterAFirstLoadEachScreenSaysSoAndARetryBringsItsFiguresBack)
{
    using namespace failed_loads_test;
    registerAreaModules(DesktopModuleRegistry::instance());
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    storeBoss(QStringLiteral("10001"));
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    struct ImageHostBack {
        ~ImageHostBack() { AppImageUrl::setImageHostForTesting({}); }
    } imageHostBack;
    const int port = backend.port();
    qint64 clockOffset = 0;
    ApiClient::instance().setClockForTesting([&clockOffset] { return QDateTime::currentMSecsSinceEpoch() + clockOffset; });
    struct ClockBack {
        ~ClockBack() { ApiClient::instance().setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch(); }); }
    } clockBack;
    const auto quiet = [&] { return ApiClient::instance().runningRequests() == 0 && backend.idle(); };

    // Every module in Chinese; Sales Stats, Me and the lists whose copy line came last again in English (the other
    // languages read the same screens in the walk above).
    const QStringList again{QStringLiteral("statistics"), QStringLiteral("profile"),  QStringLiteral("repairs"),
                            QStringLiteral("recycles"),   QStringLiteral("finance"), QStringLiteral("debts")};
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        runTask(languages->setLanguage(language));
        const Words words = wordsOf(language, window.get());
        for (const QString &module : language == QLatin1String("zh") ? modules : again) {
            SCOPED_TRACE((module + QLatin1Char(' ') + language).toStdString());
            std::unique_ptr<QWidget> page = openModule(module, window.get());
            ASSERT_TRUE(page);
            auto *statistics = qobject_cast<DesktopStatisticsWorkbench *>(page.get());
            ASSERT_TRUE(waitUntil([&] {
                settleEvents();
                return quiet() && readScreen(page.get(), words).failureLines.isEmpty();
            })) << "the first load did not end without a failure";
            const QStringList loaded = readScreen(page.get(), words).figures;

            backend.stop();
            const QString shot = QStringLiteral("failed_after_load_") + module;
            FailedScreen screen;
            int token = 1;
            if (copyLists.contains(module)) {
                // Chosen again while the copy is young: the rows stay, under the one line that says they are the last.
                if (auto *modulePage = dynamic_cast<DesktopModulePage *>(page.get()))
                    modulePage->updateModuleArgs(DesktopModuleArgs{token++, true, false});
                EXPECT_TRUE(waitForFailure(page.get(), words, screen)) << "the earlier copy: no line with its retry";
                test_shots::keep(page.get(), QStringLiteral("%1_copy_%2").arg(shot, language));
                EXPECT_TRUE(screen.lastFiguresShown) << "rows of the earlier copy with no word that they are: "
                                                     << screen.failureLines.join(QStringLiteral(" | ")).toStdString();
                expectFailedScreen(screen);
            }
            clockOffset += 49LL * 3600 * 1000;
            if (statistics) {
                // A new period asked while the line is down: the month's figures never show under "上月".
                statistics->setTab(QStringLiteral("sales"));
                runTask(statistics->setPeriod(QStringLiteral("lastMonth")));
                EXPECT_TRUE(waitForFailure(page.get(), words, screen)) << "上月: no failure with its retry";
                test_shots::keep(page.get(), QStringLiteral("%1_lastMonth_%2").arg(shot, language));
                expectFailedScreen(screen);
            }
            // The module chosen again: its reload fails.
            if (auto *modulePage = dynamic_cast<DesktopModulePage *>(page.get()))
                modulePage->updateModuleArgs(DesktopModuleArgs{token, true, false});
            EXPECT_TRUE(waitForFailure(page.get(), words, screen)) << "no failure with its retry shown";
            for (const QString &tab : statistics ? statisticsTabs : QStringList{QString()}) {
                SCOPED_TRACE(tab.toStdString());
                if (statistics) {
                    statistics->setTab(tab);
                    settleEvents();
                    waitForFailure(page.get(), words, screen);
                }
                test_shots::keep(page.get(), tab.isEmpty() ? QStringLiteral("%1_%2").arg(shot, language)
                                                           : QStringLiteral("%1_%2_%3").arg(shot, tab, language));
                expectFailedScreen(screen);
            }

            // The line is back: the retry brings the figures, and the failure goes.
            backend.start(port);
            QAbstractButton *retry = readScreen(page.get(), words).retry;
            ASSERT_NE(retry, nullptr);
            retry->click();
            EXPECT_TRUE(waitUntil([&] {
                settleEvents();
                return quiet() && readScreen(page.get(), words).failureLines.isEmpty();
            })) << "the retry after the line came back still fails";
            if (!loaded.isEmpty()) {
                EXPECT_FALSE(readScreen(page.get(), words).figures.isEmpty()) << "no figures after the retry";
            }
            if (again.contains(module))
                test_shots::keep(page.get(), QStringLiteral("%1_retried_%2").arg(shot, language));
            page.reset();
            settleEvents();
        }
    }
}

// Every workbench opened while the backend is stopped: its load fails, and the screen says so once, offers its
// retry, and shows no money figure it never loaded ("¥0" of a load that did not happen). Grabs of each screen in
// Chinese, English and Uyghur are kept (failed_load_<module>_<language>.png).
#include "app/area_registrations.h"
#include "core/network/api_client.h"
#include "desktop/dashboard/desktop_statistics_workbench.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/shell/desktop_root_shell.h"
#include "support/shown_texts.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace {
namespace failed_loads_test {

// What a screen shows once its loads are over: the texts that carry the failure, the money texts that read
// zero, and whether a retry control is on screen.
struct FailedScreen {
    QStringList failureLines;
    QStringList zeroMoney;
    bool retryShown = false;
};

// Whether `text` holds one of `words` (a failure or a time-out, or a retry, in the shown language).
bool holdsAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words)
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}

FailedScreen readScreen(QWidget *page, const QStringList &failureWords, const QStringList &retryWords)
{
    static const QRegularExpression zero(QStringLiteral("(^|[^\\d.,])¥\\s?0(\\.0+)?($|[^\\d.,])"));
    FailedScreen screen;
    QSet<const QWidget *> read;
    for (const ShownText &shown : shownTexts(page)) {
        if (shown.source == ShownText::Source::toolTip || shown.source == ShownText::Source::placeholder)
            continue;
        if (holdsAny(shown.text, failureWords))
            screen.failureLines << shown.text;
        else if (holdsAny(shown.text, retryWords) && shown.widget && shown.widget->isEnabled())
            screen.retryShown = true;
        if (zero.match(shown.text).hasMatch())
            screen.zeroMoney << shown.text + QStringLiteral(" (") + describeWidget(shown.widget) + QStringLiteral(")");
        read.insert(shown.widget.data());
    }
    // What a data table lays over its rows (its placeholder with a sentence and a button) is not among the table's
    // texts: read the labels and buttons shown there too.
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (read.contains(label) || !label->isVisibleTo(page))
            continue;
        if (holdsAny(label->text(), failureWords))
            screen.failureLines << label->text();
        else if (holdsAny(label->text(), retryWords)) // a button's caption of its own
            screen.retryShown = true;
    }
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (!read.contains(button) && button->isVisibleTo(page) && button->isEnabled()
            && holdsAny(button->text(), retryWords))
            screen.retryShown = true;
    }
    return screen;
}

} // namespace failed_loads_test
} // namespace

using FailedLoads = WidgetFixture;

TEST_F(FailedLoads, EachWorkbenchSaysItsFailureOnceWithItsRetryAndNoFigureItDidNotLoad)
{
    using namespace failed_loads_test;
    DesktopModuleRegistry &registry = DesktopModuleRegistry::instance();
    registerAreaModules(registry);
    storeBoss();
    backend.stop(); // every request now fails to connect
    ApiClient::instance().clearCache();

    const QStringList modules{QStringLiteral("dashboard"), QStringLiteral("statistics"), QStringLiteral("inventory"),
                              QStringLiteral("finance"),   QStringLiteral("debts"),      QStringLiteral("customers"),
                              QStringLiteral("suppliers"), QStringLiteral("repairs"),    QStringLiteral("recycles"),
                              QStringLiteral("staff"),     QStringLiteral("deletion")};
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        runTask(languages->setLanguage(language));
        // Uyghur: the connection failure every sentence here ends with, and the stock list's own sentence.
        const QStringList failureWords =
            language == QLatin1String("zh")   ? QStringList{QStringLiteral("失败"), QStringLiteral("超时")}
            : language == QLatin1String("en") ? QStringList{QStringLiteral("failed"), QStringLiteral("timed out")}
                                              : QStringList{AppScope::literal(window.get(), QStringLiteral("网络连接失败，请检查网络后重试")),
                                                            AppScope::literal(window.get(), QStringLiteral("库存加载失败，请重试"))};
        const QStringList retryWords{AppScope::literal(window.get(), QStringLiteral("重试")),
                                     AppScope::literal(window.get(), QStringLiteral("重试加载"))};
        for (const QString &module : modules) {
            SCOPED_TRACE((module + QLatin1Char(' ') + language).toStdString());
            std::unique_ptr<QWidget> page(registry.buildWorkbench(module, window.get()));
            ASSERT_TRUE(page);
            page->setGeometry(window->rect());
            page->show();
            // As the main window starts a module: its first arguments, shown.
            if (auto *modulePage = dynamic_cast<DesktopModulePage *>(page.get()))
                modulePage->updateModuleArgs(DesktopModuleArgs{0, true, false});
            // A page that keeps retrying on its own (the home page's quiet retries) greys its retry while a
            // round runs, pauses between its steps included, when no request is out: its screen is read at a
            // moment a user could press the retry, with no request out.
            FailedScreen screen;
            const auto failureWithRetryShown = [&] {
                if (ApiClient::instance().runningRequests() > 0)
                    return false;
                screen = readScreen(page.get(), failureWords, retryWords);
                return !screen.failureLines.isEmpty() && screen.retryShown;
            };
            const bool failed = waitUntil(failureWithRetryShown, 60000); // the home page gives up on its figures after its own time limit
            EXPECT_TRUE(failed) << "no failure with its retry shown";
            // Statistics: each of its tabs in turn (the finance tab among them).
            auto *statistics = qobject_cast<DesktopStatisticsWorkbench *>(page.get());
            const QStringList tabs = statistics ? QStringList{QStringLiteral("inventory"), QStringLiteral("sales"),
                                                              QStringLiteral("finance")}
                                                : QStringList{QString()};
            for (const QString &tab : tabs) {
                SCOPED_TRACE(tab.toStdString());
                if (statistics) {
                    statistics->setTab(tab);
                    settleEvents(); // the tab is built, and its loads sent, on the next turn of the event loop
                    waitUntil(failureWithRetryShown, 60000);
                }
                const QString name = module + (tab.isEmpty() ? QString() : QLatin1Char('_') + tab);
                test_shots::keep(page.get(), QStringLiteral("failed_load_%1_%2").arg(name, language));
                EXPECT_EQ(screen.failureLines.size(), 1) << screen.failureLines.join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(screen.retryShown) << "no retry on screen";
                EXPECT_TRUE(screen.zeroMoney.isEmpty()) << screen.zeroMoney.join(QStringLiteral(" | ")).toStdString();
            }
            page.reset();
            settleEvents();
        }
    }
}

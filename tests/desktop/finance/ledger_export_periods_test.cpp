// The ledger's export keeps the ledger's filters over the sample shop: for each period the ledger offers (all time,
// this month, the month before, this year, custom ranges of one day, of a week up to today and across a month's
// end, and a custom range moved back by its own length), with a search too (in either letter case), the ledger
// lists (every page in) the records of the whole book that fall in the period, both ends included, the export
// writes as many, and every record its preview shows lies inside the period.
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "desktop/finance/desktop_finance_workbench.h"
#include "desktop/finance/finance_rules.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {
namespace ledger_export_periods_test {

// The day of a listed record ("2026-03-07"), from the fields the ledger carries it in.
QString dayOf(const json::value &record)
{
    return finance::firstOf(objectOrEmpty(record), {"record_date", "day"}).left(10);
}

// Chooses "custom" and answers the range picker with `start` and `end`.
void pickCustomRange(DesktopFinanceWorkbench *workbench, QWidget *window, QDate start, QDate end)
{
    bool done = false;
    startDetached([](DesktopFinanceWorkbench *wb, bool *finished) -> QCoro::Task<void> {
        co_await wb->setPeriodMode(QStringLiteral("custom"));
        *finished = true;
    }(workbench, &done));
    QDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<QDialog *>(QStringLiteral("desktopDateRangePicker"));
        return dialog && dialog->isVisible();
    }));
    auto *from = dialog->findChild<QCalendarWidget *>(QStringLiteral("desktopDateRangeStart"));
    auto *to = dialog->findChild<QCalendarWidget *>(QStringLiteral("desktopDateRangeEnd"));
    ASSERT_TRUE(from && to);
    // The start first: the end's calendar begins at the start.
    from->setSelectedDate(start);
    to->setSelectedDate(end);
    ASSERT_EQ(std::pair(from->selectedDate(), to->selectedDate()), std::pair(start, end));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktopDatePickerConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

} // namespace ledger_export_periods_test
} // namespace

using LedgerExportPeriods = WidgetFixture;

TEST_F(LedgerExportPeriods, TheExportWritesTheRecordsTheLedgerListsForEachPeriod)
{
    using namespace ledger_export_periods_test;
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    // The export is a write: it needs the owner's session of the sample shop.
    const json::object owner{{"id", 10001}, {"user_id", 10001}, {"user_type", "boss"}, {"store_id", "store_user_10001"}};
    runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), owner, QStringLiteral("boss")));

    // A record of today with a note in Latin letters, which the search below asks for in other letter case.
    ApiPostOptions note;
    note.body = {{"type", "expense"}, {"category", "other_expense"}, {"amount", 35}, {"notes", "iPhone 贴膜"},
                 {"record_date", toJsonString(QDate::currentDate().toString(Qt::ISODate))}};
    const json::object added = runTask(ApiClient::instance().post(QStringLiteral("/api/add-finance-record.php"), note));
    ASSERT_TRUE(added.contains("success") && added.at("success").as_bool()) << toJsonText(added).toStdString();

    std::optional<json::object> exported;
    DesktopFinanceHooks hooks;
    hooks.openExportPreview = [&exported](QWidget *, bool, json::object data) -> QCoro::Task<void> {
        exported = std::move(data);
        co_return;
    };
    auto *ledger = new DesktopFinanceWorkbench(DesktopFinanceMode::finance, 0, true, false, hooks, window.get());
    ledger->resize(window->size());
    ledger->show();
    QWidget *host = window.get();

    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    const struct {
        const char *what;
        std::function<void()> choose;
        QString search;
        bool part; // lists less than the whole book (the book holds the last four months)
    } cases[] = {
        {"all time", [] {}, {}, false},
        {"this month", [&] { runTask(ledger->setPeriodMode(QStringLiteral("month"))); }, {}, true},
        {"the month before", [&] { runTask(ledger->shiftPeriod(-1)); }, {}, true},
        {"this year", [&] { runTask(ledger->setPeriodMode(QStringLiteral("year"))); }, {}, today.month() <= 3},
        {"today alone", [&] { pickCustomRange(ledger, host, today, today); }, {}, true},
        {"the week up to today", [&] { pickCustomRange(ledger, host, today.addDays(-6), today); }, {}, true},
        {"across a month's end",
         [&] { pickCustomRange(ledger, host, monthStart.addDays(-40), monthStart.addDays(-25)); }, {}, true},
        {"that range moved back by its length", [&] { runTask(ledger->shiftPeriod(-1)); }, {}, true},
        {"this month, searched", [&] { runTask(ledger->setPeriodMode(QStringLiteral("month"))); },
         QStringLiteral("换屏"), true},
        {"this month, searched in other letter case", [] {}, QStringLiteral("IPHONE"), true},
    };
    // The whole book as the ledger lists it under "all time": what each period must list and export, counted here.
    json::array book;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.choose();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return !ledger->isLoading() && !ledger->isStatsLoading(); }));
        while (ledger->hasMore()) {
            const int before = int(ledger->items().size());
            runTask(ledger->load(false));
            ASSERT_GT(int(ledger->items().size()), before) << "a further page brought nothing";
        }
        ASSERT_FALSE(ledger->error().has_value()) << ledger->error()->toStdString();
        ledger->setSearchText(c.search); // the rows it lets through are known at once; the table follows later
        const int listed = int(ledger->visibleItems().size());
        const std::optional<std::pair<QString, QString>> range = finance::dateRange(ledger->period());
        const auto inRange = [&](const QString &day) { return !range || (day >= range->first && day <= range->second); };
        if (!range && c.search.isEmpty()) {
            book = ledger->items();
        } else {
            // Counted over the whole book: both ends of the period belong to it.
            int expected = 0;
            for (const json::value &record : book)
                expected += inRange(dayOf(record)) &&
                            finance::searchTextOf(objectOrEmpty(record)).contains(c.search.toLower());
            EXPECT_EQ(listed, expected) << ledger->periodLabel().toStdString();
            if (c.part)
                EXPECT_LT(listed, int(book.size())) << "a period that lists the whole book";
        }

        exported.reset();
        runTask(ledger->exportLedger());
        ASSERT_TRUE(exported.has_value());
        EXPECT_EQ(valueText(exported->if_contains("count")), QString::number(listed)) << ledger->periodLabel().toStdString();
        const json::value *rows = exported->if_contains("rows");
        ASSERT_TRUE(rows && rows->is_array());
        QStringList outside;
        for (const json::value &row : rows->as_array())
            if (const QString day = valueText(&row.as_array().at(0)); !inRange(day))
                outside << day;
        EXPECT_TRUE(outside.isEmpty()) << "exported days outside " << ledger->periodLabel().toStdString() << ": "
                                       << outside.join(QStringLiteral(", ")).toStdString();
    }
}

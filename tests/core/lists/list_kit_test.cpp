/*
 * Drives the paged list loader, the load generation counter and the debouncer through their edge
 * cases. A FakeList plays the backend: its fetch coroutine records each page number it is asked
 * for, then delays, fails or answers according to fields the tests change between calls. The tests
 * run the loader's coroutines through runTask and compare the rows, the page number and the pages
 * asked. Page 1 comes from reload and the later pages from loadMore, so a test calls reload first.
 */
#include "core/lists/debouncer.h"
#include "core/lists/load_generation.h"
#include "core/lists/paged_list_loader.h"
#include "core/utils/json_value.h"

#include "support/async_test.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace list_kit_test {

enum class Paging { stated, unstated };

// A backend list of `total` rows with ids 1..total, answered a page at a time.
struct FakeList {
    // Fields are read when a page is fetched, not when fetch() is called, so a test can change the
    // backend under a loader that already exists.
    int total = 0;
    Paging paging = Paging::stated;
    std::chrono::milliseconds delay = 0ms;
    // Pages count from 1, so 0 matches none and switches the failure off.
    int failOnPage = 0;
    QList<int> asked;
    std::vector<int> extraIdsOnPage2; // rows repeated from earlier pages

    // The returned lambda holds a pointer to this FakeList, so the object must stay in place and
    // outlive the loader that fetches through it.
    PagedListLoader::Fetch fetch()
    {
        return [this](int page, int limit) -> QCoro::Task<json::object> {
            // Recorded before the delay and the failure, so pages that fail or arrive too late are
            // listed too.
            asked.append(page);
            if (delay > 0ms)
                co_await QCoro::sleepFor(delay);
            if (page == failOnPage)
                throw std::runtime_error("network down");
            json::array list;
            if (page == 2)
                for (int id : extraIdsOnPage2)
                    list.push_back(json::object{{"id", id}, {"name", "copy"}});
            // With a limit of 20, page 3 starts at id 41; a total of 45 then gives ids 41 to 45,
            // and a total of 40 gives an empty list.
            const int first = (page - 1) * limit + 1;
            for (int id = first; id <= total && id < first + limit; ++id)
                list.push_back(json::object{{"id", id}, {"name", "row"}});
            json::object data{{"list", list}};
            // For 45 rows, page 2 states 40 < 45, so there is more; for 40 rows it states 40 < 40,
            // so the list ends without another request. When the flag is left out, the loader has
            // to judge by the length of the page.
            if (paging == Paging::stated)
                data["has_more"] = page * limit < total;
            co_return json::object{{"success", true}, {"data", data}};
        };
    }
};

int idAt(const PagedListLoader &loader, int index)
{
    return firstNonEmptyText(loader.rows().at(index), {"id"}).toInt();
}

} // namespace list_kit_test

using namespace list_kit_test;

TEST(PagedListLoader, PagesUntilTheListEnds)
{
    struct Case {
        const char *name;
        int total;
        Paging paging;
        QList<int> pagesAsked; // loadMore called until hasMore is false
    };
    // The expected pages rest on the loader's default limit of 20 rows.
    const Case cases[] = {
        {"stated flag ends after the last page", 45, Paging::stated, {1, 2, 3}},
        {"stated flag ends a full last page", 40, Paging::stated, {1, 2}},
        {"no flag: a short page ends", 45, Paging::unstated, {1, 2, 3}},
        {"no flag: a full last page needs one more, empty, page", 40, Paging::unstated, {1, 2, 3}},
        {"empty list", 0, Paging::unstated, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeList backend{c.total, c.paging};
        PagedListLoader loader(backend.fetch());
        EXPECT_TRUE(runTask(loader.reload()));
        // The guard stops the loop after ten pages, so a loader whose hasMore never turns false
        // fails the comparison below instead of hanging. An empty last page still counts as a
        // successful load.
        for (int guard = 0; loader.hasMore() && guard < 10; ++guard)
            EXPECT_TRUE(runTask(loader.loadMore()));
        EXPECT_EQ(backend.asked, c.pagesAsked);
        ASSERT_EQ(int(loader.rows().size()), c.total);
        if (c.total > 0) {
            // Ids run from 1 without gaps, so the last id equals the row count when no page was
            // skipped or loaded twice.
            EXPECT_EQ(idAt(loader, c.total - 1), c.total);
        }
        EXPECT_FALSE(runTask(loader.loadMore())) << "no page is asked after the end";
        EXPECT_EQ(backend.asked, c.pagesAsked);
    }
}

TEST(PagedListLoader, KeepsTheFirstCopyOfARowUnlessTold)
{
    for (bool dedupe : {true, false}) {
        FakeList backend{30, Paging::stated};
        // Page 2 then holds 12 rows, the copies of 3 and 7 followed by ids 21 to 30. With
        // deduplication 20 + 10 = 30 rows remain, without it 20 + 12 = 32.
        backend.extraIdsOnPage2 = {3, 7};
        PagedListLoader::Options options;
        options.dedupeById = dedupe;
        PagedListLoader loader(backend.fetch(), options);
        QSignalSpy appended(&loader, &PagedListLoader::rowsAppended);
        runTask(loader.reload());
        runTask(loader.loadMore());
        ASSERT_EQ(int(loader.rows().size()), dedupe ? 30 : 32);
        EXPECT_EQ(firstNonEmptyText(loader.rows().at(2), {"name"}), QStringLiteral("row")) << "first copy kept";
        // One signal for two loads: reload does not announce appended rows, loadMore does. Its
        // arguments are the index of the first new row and the number of rows really added, after
        // duplicates are dropped.
        ASSERT_EQ(appended.count(), 1);
        EXPECT_EQ(appended.at(0).at(0).toInt(), 20);
        EXPECT_EQ(appended.at(0).at(1).toInt(), dedupe ? 10 : 12);
    }
}

TEST(PagedListLoader, AStalePageNeverLands)
{
    FakeList backend{100, Paging::stated};
    PagedListLoader loader(backend.fetch());
    runTask(loader.reload());
    backend.delay = 50ms;
    // QCoro tasks start at once, so the fetch has already read the 50 ms delay when the field is
    // reset below. The reload therefore overtakes a page 2 that is still sleeping.
    QCoro::Task<bool> slowPage2 = loader.loadMore();
    EXPECT_TRUE(loader.isLoading());
    backend.delay = 0ms;
    EXPECT_TRUE(runTask(loader.reload())) << "the reload is the current load";
    EXPECT_FALSE(runTask(std::move(slowPage2))) << "page 2 came back after the reload";
    EXPECT_EQ(int(loader.rows().size()), 20);
    EXPECT_EQ(loader.page(), 1);

    backend.delay = 50ms;
    QCoro::Task<bool> cancelled = loader.loadMore();
    // Loading ends at the cancel itself, before the delayed page returns; the task then yields
    // false and leaves the rows alone.
    loader.cancel();
    EXPECT_FALSE(loader.isLoading());
    EXPECT_FALSE(runTask(std::move(cancelled)));
    EXPECT_EQ(int(loader.rows().size()), 20);
}

TEST(PagedListLoader, AFailedPageKeepsTheRowsAndCanBeRetried)
{
    FakeList backend{50, Paging::stated};
    backend.failOnPage = 2;
    PagedListLoader loader(backend.fetch());
    runTask(loader.reload());
    // The fetch's exception travels through loadMore to the caller. The page number stays 1, so
    // the retry asks for page 2 again and index 20 receives id 21.
    EXPECT_THROW(runTask(loader.loadMore()), std::runtime_error);
    EXPECT_FALSE(loader.isLoading());
    EXPECT_EQ(int(loader.rows().size()), 20);
    EXPECT_EQ(loader.page(), 1);
    backend.failOnPage = 0;
    EXPECT_TRUE(runTask(loader.loadMore()));
    EXPECT_EQ(idAt(loader, 20), 21);
}

TEST(LoadGeneration, OnlyTheNewestLoadIsCurrent)
{
    LoadGeneration generation;
    const quint64 first = generation.next();
    EXPECT_TRUE(generation.isCurrent(first));
    const quint64 second = generation.next();
    EXPECT_FALSE(generation.isCurrent(first));
    EXPECT_TRUE(generation.isCurrent(second));
    // Makes the newest token stale without handing out another one.
    generation.invalidate();
    EXPECT_FALSE(generation.isCurrent(second));
}

TEST(Debouncer, RunsOnlyTheLastActionAfterTheQuietDelay)
{
    Debouncer debouncer(30ms);
    QStringList ran;
    debouncer.call([&] { ran << "a"; });
    debouncer.call([&] { ran << "b"; });
    EXPECT_TRUE(debouncer.isPending());
    // The 20000 ms are a ceiling; the wait ends as soon as an action has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }, 20000));
    EXPECT_EQ(ran, QStringList{"b"});

    debouncer.call([&] { ran << "c"; });
    debouncer.cancel();
    debouncer.call([&] { ran << "d"; });
    // Runs the pending action before returning, which is why "d" is checked without waiting.
    debouncer.flush();
    EXPECT_EQ(ran, (QStringList{"b", "d"}));
    EXPECT_FALSE(debouncer.isPending());
    settleEvents();
    EXPECT_EQ(ran, (QStringList{"b", "d"})) << "nothing runs after a flush or a cancel";
}

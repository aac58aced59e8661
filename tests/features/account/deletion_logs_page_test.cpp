// The recently-deleted list and one log's detail, over the sample shop's 45 logs.
#include "features/account/data/deletion_log_service.h"
#include "features/account/presentation/deletion_log_cards.h"
#include "features/account/presentation/deletion_log_detail_page.h"
#include "features/account/presentation/deletion_logs_page.h"
#include "features/account/account_fixture.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>

namespace {
namespace deletion_logs_page_test {

class DeletionLogsPageTest : public AccountFixture
{
protected:
    DeletionLogsPage *open(bool embedded)
    {
        auto *page = new DeletionLogsPage(DeletionLogsPage::Options{embedded, 20}, window.get());
        page->resize(900, 760);
        page->show();
        return page;
    }
    static int pageOf(const TestBackend::Request &request)
    {
        return int(bodyOf(request).at("page").as_int64());
    }
};

} // namespace deletion_logs_page_test
} // namespace

using deletion_logs_page_test::DeletionLogsPageTest;

TEST_F(DeletionLogsPageTest, PagesThroughTheLogsAndReloadsFromTheFirstPage)
{
    signIn();
    DeletionLogsPage *page = open(true);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("deletionLogsNavBar")), nullptr);
    ASSERT_GE(page->records().size(), 20u);
    EXPECT_EQ(page->total(), 45);
    EXPECT_EQ(page->typeCountOf(QStringLiteral("all")), 45);
    EXPECT_EQ(page->typeCountOf(QStringLiteral("product")), 6);
    const json::object first = bodyOf(backend.requestsTo("/api/get-deletion-logs.php").front());
    EXPECT_EQ(json::serialize(first), R"({"page":1,"page_size":20,"status":"active"})");

    // Scrolling near the end asks for the next page, until the logs end.
    ASSERT_TRUE(waitUntil([&] {
        page->listView()->scrollToBottom();
        return page->records().size() == 45u;
    }));
    EXPECT_FALSE(page->hasMore());
    saveShot(page, QStringLiteral("deletion_logs_zh"));

    backend.clearRequests();
    page->reload();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    ASSERT_FALSE(backend.requestsTo("/api/get-deletion-logs.php").empty());
    EXPECT_EQ(pageOf(backend.requestsTo("/api/get-deletion-logs.php").front()), 1);
}

TEST_F(DeletionLogsPageTest, ANewerLoadWinsOverALateOlderOne)
{
    signIn();
    // The first load (every kind) answers last, after the load of the chosen kind.
    backend.on("POST", "/api/get-deletion-logs.php", [](const TestBackend::Request &request) {
        const bool first = !bodyOf(request).contains("entity_type");
        TestBackend::Response response = TestBackend::json(
            first ? R"({"success":true,"data":{"records":[{"id":1,"entity_title":"旧的"}],"total":1}})"
                  : R"({"success":true,"data":{"records":[{"id":2,"entity_title":"新的"}],"total":1}})");
        response.delayMs = first ? 400 : 0;
        return response;
    });
    DeletionLogsPage *page = open(false);
    page->setEntityType(QStringLiteral("product"));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    pumpEvents(600);
    ASSERT_EQ(page->records().size(), 1u);
    EXPECT_EQ(DeletionLogRecords::titleOf(page->records()[0].as_object()), QStringLiteral("新的"));
}

TEST_F(DeletionLogsPageTest, ClearingAKindNamesItAndSendsOnlyTheKind)
{
    signIn();
    DeletionLogsPage *page = open(false);
    page->setEntityType(QStringLiteral("product"));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && page->records().size() == 6u; }));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("deletionLogsClearAll")), Qt::LeftButton);
    QPushButton *confirm = waitFor<QPushButton>(QStringLiteral("appDialogConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(textsOf(confirm->window()).join(QString()).contains(QStringLiteral("商品的可恢复记录")));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/purge-all-deletion-logs.php") == 1; }));
    EXPECT_EQ(json::serialize(bodyOf(backend.requestsTo("/api/purge-all-deletion-logs.php").front())),
              R"({"confirm":1,"clear_all":1,"entity_type":"product"})");
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && page->records().empty(); }));
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("回收站是空的")));
}

TEST_F(DeletionLogsPageTest, AStaffMemberWithoutTheRightSeesTheNotice)
{
    signIn(true);
    DeletionLogsPage *page = open(false);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_TRUE(page->isForbidden());
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("仅店主或获授权店员可查看最近删除")));
}

TEST_F(DeletionLogsPageTest, DetailShowsSnapshotAndPicturesAndAPurgeDecidesWhetherItCloses)
{
    signIn();
    // Log 9001 is a product with two pictures; restored first, a purge keeps it listed as purged.
    auto *detail = new DeletionLogDetailPage(QStringLiteral("9001"), window.get());
    detail->resize(900, 760);
    detail->show();
    ASSERT_TRUE(waitUntil([&] { return !detail->isLoading(); }));
    const QStringList texts = textsOf(detail);
    EXPECT_TRUE(texts.contains(QStringLiteral("名称")));
    EXPECT_TRUE(texts.contains(QStringLiteral("手机号")));
    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("never-shown")));
    EXPECT_EQ(detail->findChildren<QWidget *>(QStringLiteral("deletionDetailThumb")).size(), 2);
    saveShot(detail, QStringLiteral("deletion_log_detail_zh"));

    QSignalSpy removed(detail, &DeletionLogDetailPage::logRemoved);
    runTask(detail->runAction(true));
    ASSERT_TRUE(waitUntil([&] { return !detail->isLoading(); }));
    EXPECT_EQ(DeletionLogRecords::detailStatusLabel(*detail->detail()), QStringLiteral("已恢复"));
    runTask(detail->runAction(false));
    ASSERT_TRUE(waitUntil([&] { return !detail->isLoading(); }));
    EXPECT_EQ(DeletionLogRecords::detailStatusLabel(*detail->detail()), QStringLiteral("已清理"));
    EXPECT_EQ(removed.count(), 0);

    // An active log purged is gone: the page says so and closes with true.
    AppNavigator *navigator = makeNavigator([](const QString &name) -> QWidget * {
        return name == QLatin1String("/detail") ? new DeletionLogDetailPage(QStringLiteral("9002")) : nullptr;
    });
    navigator->pushNamed(QStringLiteral("/list"));
    AppRoute *route = navigator->pushNamed(QStringLiteral("/detail"));
    QVariant result;
    QObject::connect(route, &AppRoute::completed, route, [&result](const QVariant &value) { result = value; });
    auto *second = qobject_cast<DeletionLogDetailPage *>(route->page());
    ASSERT_TRUE(waitUntil([&] { return !second->isLoading(); }));
    runTask(second->runAction(false));
    EXPECT_TRUE(waitUntil([&] { return result.isValid(); }));
    EXPECT_EQ(result, QVariant(true));
    EXPECT_EQ(routeNames(navigator), QStringList{"/list"});
}

TEST_F(DeletionLogsPageTest, CardsReadTheirRecords)
{
    DeletionLogListModel model;
    model.setRecords(parseJson(std::string_view(R"([{"id":1,"entity_id":57,"operator_type":"boss","operator_name":"老板"}])"))->as_array());
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("#57"));
    model.appendRecords(parseJson(std::string_view(R"([{"id":2,"title":"充电器"}])"))->as_array());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("充电器"));
}

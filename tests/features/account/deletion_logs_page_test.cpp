// The recently-deleted list and one log's detail, over the sample shop's 45 logs.
#include "features/account/data/deletion_log_service.h"
#include "features/account/presentation/deletion_log_cards.h"
#include "features/account/presentation/deletion_log_detail_page.h"
#include "features/account/presentation/deletion_logs_page.h"
#include "features/account/account_fixture.h"
#include "support/test_shots.h"

#include <QCoreApplication>
#include <QDir>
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
    // The older reply has landed and the client is done with it before the page is read.
    ASSERT_TRUE(waitUntil([&] {
        return backend.answeredTo("/api/get-deletion-logs.php") == 2 && ApiClient::instance().runningRequests() == 0;
    }));
    settleEvents();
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

TEST_F(DeletionLogsPageTest, ACardTakesTwoTitleLinesAndThreeSummaryLinesAndWrapsItsPills)
{
    QWidget context;
    DeletionLogCardDelegate delegate(&context);
    const QString longText = QString(QStringLiteral("苹果手机 256G 深空黑色 国行 电池健康九十二 ")).repeated(6);
    json::object wordy{{"id", 1},
                       {"entity_type", "product"},
                       {"entity_title", toJsonString(longText)},
                       {"entity_summary", toJsonString(longText)},
                       {"operator_type", "staff"},
                       {"operator_name", toJsonString(QString(QStringLiteral("店员名字很长")).repeated(4))},
                       {"client_source", "desktop"},
                       {"entity_id", 123456}};
    json::object brief{{"id", 2}, {"entity_type", "product"}, {"entity_title", "充电器"}, {"operator_type", "owner"}};
    const QFont font = context.font();

    const DeletionLogCardLayout full = delegate.layoutCard(wordy, 420, font);
    ASSERT_EQ(full.titleLines.size(), 2);
    EXPECT_TRUE(full.titleLines.last().endsWith(QChar(0x2026))) << full.titleLines.last().toStdString();
    ASSERT_EQ(full.summaryLines.size(), 3);
    EXPECT_TRUE(full.summaryLines.last().endsWith(QChar(0x2026)));
    EXPECT_TRUE(longText.startsWith(full.titleLines.first())) << "the first line is the title's start, not cut";
    // Operator, source and id pills wrap onto a second row rather than running off the card.
    const QList<DeletionLogCardLayout::Pill> meta = full.pills.mid(2);
    ASSERT_EQ(meta.size(), 3);
    EXPECT_GT(meta.last().box.top(), meta.first().box.top());
    for (const DeletionLogCardLayout::Pill &pill : full.pills)
        EXPECT_LE(pill.box.right(), 420 - 30) << pill.text.toStdString();

    const DeletionLogCardLayout small = delegate.layoutCard(brief, 420, font);
    EXPECT_EQ(small.titleLines, QStringList{QStringLiteral("充电器")});
    EXPECT_TRUE(small.summaryLines.isEmpty());
    EXPECT_GT(full.height, small.height + 3 * small.titleLineHeight);

    // In the list each card gets its own height, measured once per width.
    DeletionLogListModel model;
    model.setRecords(json::array{wordy, brief});
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(420, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.visualRect(model.index(1)).height() > 0; }, 20000));
    const int width = view.viewport()->width();
    EXPECT_EQ(view.visualRect(model.index(0)).height(), delegate.layoutCard(wordy, width, view.font()).height);
    EXPECT_EQ(view.visualRect(model.index(1)).height(), delegate.layoutCard(brief, width, view.font()).height);
    EXPECT_EQ(model.cardHeight(0, width), view.visualRect(model.index(0)).height());
    test_shots::keep(&view, QStringLiteral("account_shots/deletion_log_cards_long"));
    model.forgetCardHeights();
    EXPECT_EQ(model.cardHeight(0, width), 0);
}

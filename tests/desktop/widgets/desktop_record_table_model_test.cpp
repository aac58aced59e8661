#include "core/images/app_image_url.h"
#include "core/images/image_memory_cache.h"
#include "core/images/network_image_file_cache.h"
#include "core/images/thumbnail_image_loader.h"
#include "core/lists/paged_list_loader.h"
#include "core/utils/fire_and_forget.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "support/image_cache_fixture.h"
#include "support/widget_fixture.h"

#include <QBuffer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

namespace desktop_record_table_model_test {

json::array parsedArray(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_array()) << text;
    return value && value->is_array() ? value->as_array() : json::array();
}

// Customers as the list reads them: a name with a fallback, the amount owed in red when above zero, a status
// pill, the row actions and a picture.
QList<DesktopRecordColumn> customerColumns()
{
    return {
        {.title = QStringLiteral("客户"),
         .text = [](const json::object &r) {
             const QString name = firstNonEmptyText(r, {"name", "customer_name"});
             return name.isEmpty() ? QStringLiteral("未命名客户") : name;
         },
         .flex = 20,
         .fontPixelSize = 14,
         .fontWeight = QFont::Bold,
         .thumbnail = [](const json::object &r) { return firstNonEmptyText(r, {"avatar"}); }},
        {.title = QStringLiteral("欠款"),
         .text = [](const json::object &r) { return firstNonEmptyText(r, {"debt"}); },
         .flex = 12,
         .alignment = Qt::AlignRight,
         .color = [](const json::object &r) {
             return firstNonEmptyText(r, {"debt"}).toDouble() > 0 ? QColor(0xDC2626) : QColor();
         }},
        {.title = QStringLiteral("类型"),
         .flex = 8,
         .chips = [](const json::object &r) {
             return QList<DesktopChipSpec>{{QString(), firstNonEmptyText(r, {"type"}), QColor(0xDCFCE7), QColor(0x15803D)}};
         }},
        {.title = QStringLiteral("操作"),
         .flex = 24,
         .alignment = Qt::AlignRight,
         .chips = [](const json::object &) {
             return QList<DesktopChipSpec>{DesktopChipSpec::edit(QStringLiteral("edit"), QStringLiteral("编辑"))};
         }},
    };
}

TEST(DesktopRecordTableModel, PagesAppendAndASavedRecordRepaintsOnlyItsRow)
{
    DesktopRecordTableModel model(customerColumns());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Entries that are not records are skipped wherever rows come from.
    model.setRows(parsedArray(R"([{"id":1,"name":"甲"},5,{"id":2,"name":"乙"},"x",null])"));
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    model.appendRows(parsedArray(R"([{"id":"3","name":"丙"},[],{"id":4,"name":"丁"}])"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
    model.appendRows(parsedArray(R"([1,2])")); // a page without records inserts nothing
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.recordAt(2).at("name").as_string(), "丙");

    const struct {
        const char *record;
        int row; // the row replaced, -1 for none
    } saves[] = {
        {R"({"id":"2","name":"乙改"})", 1},  // a text id finds the row stored with a number
        {R"({"id":3,"name":"丙改"})", 2},    // and the other way round
        {R"({"id":" 4 ","name":"丁改"})", 3},
        {R"({"id":99,"name":"无"})", -1},
        {R"({"name":"无编号"})", -1},
        {R"({"id":"","name":"空编号"})", -1},
    };
    for (const auto &save : saves) {
        changed.clear();
        const bool replaced = model.replaceRecord("id", jsonObj(save.record));
        EXPECT_EQ(replaced, save.row >= 0) << save.record;
        if (save.row < 0) {
            EXPECT_EQ(changed.count(), 0) << save.record;
            continue;
        }
        ASSERT_EQ(changed.count(), 1) << save.record;
        const auto topLeft = changed.at(0).at(0).value<QModelIndex>();
        const auto bottomRight = changed.at(0).at(1).value<QModelIndex>();
        EXPECT_EQ(topLeft, model.index(save.row, 0)) << save.record;
        EXPECT_EQ(bottomRight, model.index(save.row, model.columnCount() - 1)) << save.record;
        EXPECT_EQ(model.recordAt(save.row), jsonObj(save.record)) << save.record;
    }
    EXPECT_EQ(model.rowCount(), 4);

    changed.clear();
    EXPECT_FALSE(model.replaceRow(4, jsonObj(R"({"id":5})")));
    EXPECT_FALSE(model.replaceRow(-1, jsonObj(R"({"id":5})")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.recordAt(-1).empty());
    EXPECT_TRUE(model.recordAt(4).empty());

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}

TEST(DesktopRecordTableModel, CellsComeFromTheColumnReaders)
{
    DesktopRecordTableModel model(customerColumns());
    model.setRowBackground([](const json::object &, int row) { return row % 2 ? QColor(0xFCFCFD) : QColor(); });
    model.setRows(parsedArray(R"([{"customer_name":"张三","debt":"12.5","type":"老客","avatar":"a/1.png"},
                                  {"name":"null","debt":0,"type":"新客"}])"));
    const auto cell = [&](int row, int column, int role) { return model.index(row, column).data(role); };

    const struct {
        int row, column, role;
        QVariant expected;
    } cases[] = {
        {0, 0, Qt::DisplayRole, QStringLiteral("张三")},
        {1, 0, Qt::DisplayRole, QStringLiteral("未命名客户")},
        {0, 0, DesktopDataTable::ThumbnailRole, QStringLiteral("a/1.png")},
        {1, 0, DesktopDataTable::ThumbnailRole, QString()}, // a thumbnail column without a picture: the empty box
        {0, 1, DesktopDataTable::ThumbnailRole, QVariant()}, // other columns have none
        {0, 1, Qt::DisplayRole, QStringLiteral("12.5")},
        {0, 1, Qt::ForegroundRole, QBrush(QColor(0xDC2626))},
        {1, 1, Qt::ForegroundRole, QVariant()},             // no colour: the table's own
        {0, 0, Qt::ForegroundRole, QVariant()},
        {0, 1, Qt::TextAlignmentRole, int(Qt::AlignRight)},
        {0, 2, Qt::DisplayRole, QString()},                 // a chip column has no text
        {0, 1, Qt::FontRole, QVariant()},                   // the table's cell font
        {0, 1, Qt::BackgroundRole, QVariant()},
        {1, 3, Qt::BackgroundRole, QColor(0xFCFCFD)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cell(c.row, c.column, c.role), c.expected) << c.row << "," << c.column << " role " << c.role;

    const QFont font = cell(0, 0, Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::Bold);
    const auto pill = cell(1, 2, DesktopDataTable::ActionsRole).value<QList<DesktopChipSpec>>();
    ASSERT_EQ(pill.size(), 1);
    EXPECT_EQ(pill[0].label, QStringLiteral("新客"));
    EXPECT_TRUE(pill[0].id.isEmpty());
    EXPECT_EQ(cell(0, 3, DesktopDataTable::ActionsRole).value<QList<DesktopChipSpec>>()[0].id, QStringLiteral("edit"));

    const QList<DesktopTableColumn> headings = model.tableColumns();
    ASSERT_EQ(headings.size(), 4);
    EXPECT_EQ(headings[3].label, QStringLiteral("操作"));
    EXPECT_EQ(headings[3].flex, 24);
    EXPECT_EQ(headings[3].alignment, Qt::AlignRight);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("欠款"));
    EXPECT_EQ(model.rowOf("customer_name", QStringLiteral("张三")), 0);
}

using ShopCellsTest = WidgetFixture;

// A remark "现金" is drawn as the shop wrote it; a cell of the client's words is drawn in the UI's language.
TEST_F(ShopCellsTest, TableDrawsTheShopsCellsAsTheyStand)
{
    const auto remark = [](const json::object &r) { return firstNonEmptyText(r, {"remark"}); };
    auto *model = new DesktopRecordTableModel({{.title = QStringLiteral("备注"), .text = remark, .shopText = true},
                                               {.title = QStringLiteral("付款"), .text = remark}},
                                              window.get());
    model->setRows(parsedArray(R"([{"remark":"现金"}])"));
    auto *table = new DesktopDataTable(model->tableColumns(), window.get());
    table->setModel(model);
    runTask(languages->setLanguage(QStringLiteral("en")));
    EXPECT_EQ(model->index(0, 0).data(DesktopDataTable::ShopTextRole), QVariant(true));
    EXPECT_EQ(table->cellText(model->index(0, 0)), QStringLiteral("现金"));
    EXPECT_EQ(table->cellText(model->index(0, 1)), QStringLiteral("Cash"));
}

// A table filling the fixture's window, over a model of `rows` numbered records.
class RecordTableTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        model = new DesktopRecordTableModel(
            {{.title = QStringLiteral("编号"), .text = [](const json::object &r) { return valueText(r.at("id")); }}},
            window.get());
        table = new DesktopDataTable(model->tableColumns(), window.get());
        auto *box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(table);
        table->setModel(model);
        table->show();
        nearEnd = std::make_unique<QSignalSpy>(table, &DesktopDataTable::nearEnd);
        pumpEvents(20);
    }

    void append(int count)
    {
        json::array page;
        for (int i = 0; i < count; ++i)
            page.push_back(json::object{{"id", model->rowCount() + i}});
        model->appendRows(page);
        pumpEvents(10);
    }
    // Scrolls so that `row` is the last row in view.
    void showLast(int row)
    {
        table->view()->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtBottom);
        pumpEvents(10);
    }

    DesktopRecordTableModel *model = nullptr;
    DesktopDataTable *table = nullptr;
    std::unique_ptr<QSignalSpy> nearEnd;
};

TEST_F(RecordTableTest, NearEndFiresOnceEachTimeTheLastRowsComeIntoView)
{
    append(100);
    EXPECT_EQ(nearEnd->count(), 0);
    ASSERT_EQ(table->nearEndThreshold(), 5);

    showLast(100 - 1 - 6); // six rows still below: not yet
    EXPECT_EQ(nearEnd->count(), 0);
    showLast(100 - 1 - 5); // five: the next page is due
    EXPECT_EQ(nearEnd->count(), 1);
    showLast(99);          // further down, still the same approach to the end
    EXPECT_EQ(nearEnd->count(), 1);

    append(50);            // the page arrived: the view is far from the new end
    EXPECT_EQ(nearEnd->count(), 1);
    showLast(149);
    EXPECT_EQ(nearEnd->count(), 2);

    // A failed page adds nothing; leaving the end and coming back asks again.
    table->view()->scrollToTop();
    pumpEvents(10);
    showLast(149);
    EXPECT_EQ(nearEnd->count(), 3);

    // A reload that starts over with a first page too short to fill the view asks for more at once.
    model->setRows(parsedArray(R"([{"id":1},{"id":2},{"id":3}])"));
    pumpEvents(10);
    EXPECT_EQ(nearEnd->count(), 4);
    append(2);
    EXPECT_EQ(nearEnd->count(), 5);
    model->clear();        // no rows: nothing to page
    pumpEvents(10);
    EXPECT_EQ(nearEnd->count(), 5);
}

// The wiring a list screen makes: pages land in the model, and reaching the end asks for the next page.
TEST_F(RecordTableTest, ScrollingToTheEndPagesThroughTheWholeListOnce)
{
    static constexpr int total = 95;
    QList<int> asked;
    PagedListLoader loader(
        [&asked](int page, int limit) -> QCoro::Task<json::object> {
            asked.append(page);
            json::array list;
            for (int id = (page - 1) * limit; id < std::min(total, page * limit); ++id)
                list.push_back(json::object{{"id", id}});
            json::object data{{"list", list}, {"has_more", page * limit < total}};
            co_return json::object{{"success", true}, {"data", data}};
        },
        PagedListLoader::Options{.pageSize = 20},
        window.get());
    QObject::connect(&loader, &PagedListLoader::rowsReset, model, [&] { model->setRows(loader.rows()); });
    QObject::connect(&loader, &PagedListLoader::rowsAppended, model, [&](int first, int count) {
        json::array page;
        for (int i = first; i < first + count; ++i)
            page.push_back(loader.rows().at(size_t(i)));
        model->appendRows(page);
    });
    QObject::connect(table, &DesktopDataTable::nearEnd, &loader, [&] { startDetached(loader.loadMore()); });

    runTask(loader.reload());
    pumpEvents(20);
    // Twenty rows do not reach five rows past the bottom of an 800-high window: the second page follows at once.
    EXPECT_EQ(model->rowCount(), 40);
    for (int round = 0; round < 5; ++round)
        showLast(model->rowCount() - 1);
    EXPECT_EQ(model->rowCount(), total);
    EXPECT_EQ(asked, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(valueText(model->recordAt(total - 1).at("id")), QStringLiteral("94"));
}

class ThumbnailTableTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        NetworkImageFileCache::resetForTesting(appData.path());
        ImageMemoryCache::instance().clear();
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
        backend.on("GET", "/images/products/green.png",
                   TestBackend::Response{200, pngOf(QColor(0x00C000), {64, 64}).toStdString(), "image/png", {}, 100});
    }
    void TearDown() override
    {
        waitUntil([] { return NetworkImageFileCache::downloadQueueStateForTesting().running == 0; }, 20000);
        window.reset();
        AppImageUrl::setImageHostForTesting(QString());
        NetworkImageFileCache::resetForTesting(appData.path());
        ImageMemoryCache::instance().clear();
        WidgetFixture::TearDown();
    }

    QTemporaryDir appData;
};

TEST_F(ThumbnailTableTest, PicturesArePaintedInTheirCellsWithABoxWhileTheyLoad)
{
    DesktopRecordTableModel model({{.title = QStringLiteral("商品"),
                                    .text = [](const json::object &r) { return firstNonEmptyText(r, {"name"}); },
                                    .thumbnail = [](const json::object &r) { return firstNonEmptyText(r, {"images"}); }}});
    model.setRows(parsedArray(R"([{"name":"有图","images":"products/green.png"},{"name":"无图"},
                                  {"name":"坏图","images":"products/missing.png"}])"));
    auto *table = new DesktopDataTable(model.tableColumns(), window.get());
    table->setModel(&model);
    table->resize(600, 400);
    table->show();

    QTableView *view = table->view();
    // The middle of each row's picture box, in the viewport.
    const auto boxCentre = [&](int row) {
        const QRect cell = view->visualRect(model.index(row, 0));
        return QPoint(cell.left() + DesktopDataTable::sidePadding + table->thumbnailSide() / 2, cell.center().y());
    };
    const auto pixel = [&](int row) { return view->viewport()->grab().toImage().pixelColor(boxCentre(row)); };

    // The first paint, before any event has run: the download cannot have landed yet.
    const QColor waiting = pixel(0);
    EXPECT_NE(waiting, QColor(0x00C000));
    EXPECT_NE(waiting, QColor(Qt::white)); // a box stands in while the picture loads
    ASSERT_TRUE(waitUntil([&] { return pixel(0) == QColor(0x00C000); }));
    EXPECT_EQ(pixel(1), waiting); // no picture at all: the same box
    ASSERT_TRUE(waitUntil([&] {
        return table->thumbnails()->state(QStringLiteral("products/missing.png")) == ThumbnailImageLoader::State::failed;
    }));
    const int asked = backend.countTo("/images/products/missing.png");
    EXPECT_EQ(pixel(2), waiting);
    view->viewport()->repaint(); // repaints never fetch a failed picture again
    EXPECT_EQ(backend.countTo("/images/products/missing.png"), asked);
    EXPECT_EQ(backend.countTo("/images/products/green.png"), 1);
}

TEST_F(ThumbnailTableTest, APaintOnlyQueuesTheNewRowsPicturesWhichLoadOnceItIsOver)
{
    backend.on("GET", "/images/products/blue.png",
               TestBackend::Response{200, pngOf(QColor(0x0000C0), {64, 64}).toStdString(), "image/png"});
    DesktopRecordTableModel model({{.title = QStringLiteral("商品"),
                                    .text = [](const json::object &r) { return firstNonEmptyText(r, {"name"}); },
                                    .thumbnail = [](const json::object &r) { return firstNonEmptyText(r, {"images"}); }}});
    model.setRows(parsedArray(R"([{"name":"绿","images":"products/green.png"},{"name":"蓝","images":"products/blue.png"},
                                  {"name":"又绿","images":"products/green.png"}])"));
    auto *table = new DesktopDataTable(model.tableColumns(), window.get());
    table->setModel(&model);
    table->resize(600, 400);
    table->show();
    QTableView *view = table->view();
    const auto pixel = [&](int row) {
        const QRect cell = view->visualRect(model.index(row, 0));
        const QPoint centre(cell.left() + DesktopDataTable::sidePadding + table->thumbnailSide() / 2, cell.center().y());
        return view->viewport()->grab().toImage().pixelColor(centre);
    };

    // The first paint asks for both pictures (the repeated one once) and starts no download inside the frame.
    const QColor waiting = pixel(0);
    EXPECT_EQ(table->thumbnails()->queuedLoads(), 2);
    EXPECT_EQ(table->thumbnails()->state(QStringLiteral("products/blue.png")), ThumbnailImageLoader::State::loading);
    const NetworkImageFileCache::DownloadQueueState queue = NetworkImageFileCache::downloadQueueStateForTesting();
    EXPECT_EQ(queue.running + queue.critical + queue.foreground + queue.background, 0);
    view->viewport()->repaint(); // a second paint before the batch ran queues nothing twice
    EXPECT_EQ(table->thumbnails()->queuedLoads(), 2);

    // Once the paint is over the batch starts them; each picture comes once and is painted in its rows.
    ASSERT_TRUE(waitUntil([&] { return pixel(1) == QColor(0x0000C0) && pixel(2) == QColor(0x00C000); }));
    EXPECT_NE(waiting, QColor(0x00C000));
    EXPECT_EQ(pixel(0), QColor(0x00C000));
    EXPECT_EQ(table->thumbnails()->queuedLoads(), 0);
    EXPECT_EQ(backend.countTo("/images/products/green.png"), 1);
    EXPECT_EQ(backend.countTo("/images/products/blue.png"), 1);
}

} // namespace desktop_record_table_model_test

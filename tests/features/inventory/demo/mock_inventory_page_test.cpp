// The demo stock page on its two stored lists: totals and groups, the two-step sale of one chosen unit, and
// clearing. Driven through its widgets; what it wrote is read back from the preferences store.
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/demo/mock_inventory_page.h"
#include "support/async_test.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs the demo stock page from stored JSON to its widgets and back to storage. Each test writes
// the stock list, opens the page with a fixed clock, clicks through it and then compares the
// labels and the two stored lists. The fixture gives each test its own temporary storage and finds
// widgets by object name. Rows are rebuilt when the data or the choice changes, so the helpers
// first clear out the old widgets, and pointers to rows must be fetched again after each click.
const QString stockKey = QStringLiteral("mockInventory");
const QString soldKey = QStringLiteral("mockSoldList");

class MockInventoryPageTest : public ::testing::Test
{
protected:
    // Storage lives in a temporary directory with secrets kept in memory, so nothing leaks between
    // tests. Toasts are shared by the whole program, so one left over is dismissed before a test
    // reads the visible text.
    void SetUp() override
    {
        runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        AppToast::dismiss();
    }
    // The page works on the storage, so it is destroyed before the storage is reset.
    void TearDown() override
    {
        page.reset();
        AppToast::dismiss();
        AppStorage::resetForTesting();
    }

    // Waits for the write to finish, so a page opened next reads this text. The text is stored
    // unchecked, which lets tests plant broken JSON.
    void storeStock(const char *json) { runTask(AppStorage::setString(stockKey, QString::fromUtf8(json))); }
    // Can be called again within a test: the new page replaces the earlier one and reads the
    // storage afresh. The clock is fixed, so a sale is stamped 2026-03-09 14:05:09.
    MockInventoryPage &open()
    {
        page = std::make_unique<MockInventoryPage>(nullptr, [] {
            return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 9));
        });
        page->resize(420, 800);
        page->show();
        pumpEvents(10); // lets the layouts give the rows their sizes
        return *page;
    }
    // Rows are replaced on every change: drop the old ones and lay out the new ones.
    void settle()
    {
        // Widgets given to deleteLater remain children until this event is delivered, and
        // processEvents alone does not deliver it here. Without this line findChildren would count
        // old and new rows together.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // There is no null check, so a page must be open and have a label of this name.
    QString label(const char *name) const { return page->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    // The untranslated texts of the page's text elements with the given object name, in order.
    QStringList texts(QWidget *root, const char *name)
    {
        settle();
        QStringList list;
        // A text made of styled spans is read as its plain text, the others as their source text.
        // The expectations therefore hold whatever language is shown.
        for (Text *text : root->findChildren<Text *>(QString::fromLatin1(name)))
            list << (text->span() ? text->span()->plainText() : text->sourceText());
        return list;
    }
    QStringList allTexts(QWidget *root)
    {
        settle();
        QStringList list;
        for (Text *text : root->findChildren<Text *>())
            list << text->sourceText();
        return list;
    }
    // ASSERT works only in functions that return nothing, so a failure here is merely recorded and
    // the result can be null. Callers check the sheet themselves before using it.
    QDialog *openSheet(int group = 0)
    {
        settle();
        const auto buttons = page->findChildren<QPushButton *>(QStringLiteral("mockInventoryGroupSell"));
        EXPECT_GT(buttons.size(), group);
        QTest::mouseClick(buttons.at(group), Qt::LeftButton);
        auto *sheet = page->findChild<QDialog *>(QStringLiteral("mockInventorySellSheet"));
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }
    // The list is good until the next rebuild. Ask for it again after a click or a change of the
    // search text.
    QList<QPushButton *> units(QDialog *sheet)
    {
        settle();
        return sheet->findChildren<QPushButton *>(QStringLiteral("mockInventorySellUnit"));
    }
    // Searches by the common button base, so push buttons and tool buttons are both found. A
    // missing button ends this helper but not the calling test.
    void click(QWidget *root, const char *name)
    {
        settle();
        auto *button = root->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A missing key, broken JSON and a value that is not a list all read as an empty array, so a
    // test can poll this while a write is still under way.
    json::array stored(const QString &key)
    {
        const auto value = parseJson(AppStorage::getString(key).value_or(QString()));
        return value && value->is_array() ? value->as_array() : json::array();
    }

    QTemporaryDir dir;
    std::unique_ptr<MockInventoryPage> page;
};

} // namespace

TEST_F(MockInventoryPageTest, NothingStoredShowsZeroTotalsAndEmptyLines)
{
    // Four kinds of unusable stock: empty text, broken JSON, an object in place of a list, and a
    // list whose entries are a number, a string and an empty object. Even the empty object must
    // not be counted as a unit.
    for (const char *stock : {"", "{not json", R"({"a":1})", "[1, \"x\", {}]"}) {
        // Names the stock text in failure messages, as the same checks run for each one.
        SCOPED_TRACE(stock);
        storeStock(stock);
        open();
        EXPECT_EQ(label("mockInventoryInStockCount"), QStringLiteral("0"));
        EXPECT_EQ(label("mockInventorySoldCount"), QStringLiteral("0"));
        EXPECT_EQ(label("mockInventoryInStockCost"), QStringLiteral("¥0"));
        const QStringList shown = allTexts(page.get());
        EXPECT_TRUE(shown.contains(QStringLiteral("暂无模拟库存")));
        EXPECT_TRUE(shown.contains(QStringLiteral("暂无出库记录")));
        EXPECT_EQ(texts(page.get(), "mockInventorySoldCountLine"), QStringList{QStringLiteral("0 条")});
    }
}

TEST_F(MockInventoryPageTest, GroupsInStockItemsByBrandAndModelWithTheirCosts)
{
    // Items 1 and 3 form one group because the spaces around brand and model are ignored. Items 2
    // and 4 form another, since a model of "null" counts as missing. Item 5 is sold and left out,
    // and the cost "abc" of item 6 counts as 0.
    storeStock(R"([
        {"id":1,"brand":"Apple","model":"iPhone 13","cost_price":1000},
        {"id":2,"brand":"华为","model":"null","cost_price":"1000"},
        {"id":3,"brand":" Apple ","model":"iPhone 13 ","cost_price":"199.5"},
        {"id":4,"brand":"华为","cost_price":200},
        {"id":5,"brand":"Apple","model":"iPhone 13","cost_price":5000,"status":"sold"},
        {"id":6,"brand":"小米","model":"14","cost_price":"abc"}
    ])");
    open();

    EXPECT_EQ(texts(page.get(), "mockInventoryGroupTitle"),
              (QStringList{QStringLiteral("Apple iPhone 13"), QStringLiteral("华为"), QStringLiteral("小米 14")}));
    // Apple is 1000 + 199.5 = 1199.50 and 华为 is 1000 + 200 = 1200. Cents appear only when the sum
    // has them.
    EXPECT_EQ(texts(page.get(), "mockInventoryGroupSubtitle"),
              (QStringList{QStringLiteral("在库 2 台  成本 ¥1199.50"), QStringLiteral("在库 2 台  成本 ¥1200"),
                           QStringLiteral("在库 1 台  成本 ¥0")}));
    EXPECT_EQ(label("mockInventoryInStockCount"), QStringLiteral("5"));
    // The total covers the five units in stock, 1199.50 + 1200 + 0, without the 5000 of the sold
    // one.
    EXPECT_EQ(label("mockInventoryInStockCost"), QStringLiteral("¥2399.50"));
    for (QPushButton *sell : page->findChildren<QPushButton *>(QStringLiteral("mockInventoryGroupSell")))
        EXPECT_TRUE(sell->isEnabled());
}

TEST_F(MockInventoryPageTest, SellsExactlyTheChosenUnitEvenWhenUnitsHaveNoId)
{
    // Hand-made demo data: no ids at all, and the first two units look alike but for their IMEI.
    storeStock(R"([
        {"brand":"Apple","model":"iPhone 14","color":"黑色","storage":"128GB","imei":"356789012345671","cost_price":1200},
        {"brand":"Apple","model":"iPhone 14","color":"黑色","storage":"128GB","imei":"356789012345689","cost_price":1200},
        {"brand":"Apple","model":"iPhone 14","color":"白色","storage":"256GB","imei":"356789012345697","cost_price":1300}
    ])");
    open();
    QDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(texts(sheet, "mockInventorySellStepTitle"), QStringList{QStringLiteral("选择具体商品")});
    // Nothing is chosen yet, so the second step cannot be reached.
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("mockInventorySellNext"))->isEnabled());

    // Takes the middle unit. A sale matched by looks alone would hit the first one, which has the
    // same colour, storage and cost.
    QTest::mouseClick(units(sheet).at(1), Qt::LeftButton);
    int selected = 0;
    // The units are fetched again, because the click may have replaced the buttons.
    for (QPushButton *unit : units(sheet))
        selected += unit->property("selected").toBool() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(units(sheet).at(1)->property("selected").toBool());

    click(sheet, "mockInventorySellNext");
    EXPECT_EQ(texts(sheet, "mockInventorySellStepTitle"), QStringList{QStringLiteral("填写出库信息")});
    auto *price = sheet->findChild<QLineEdit *>(QStringLiteral("mockInventorySellPrice"));
    auto *profit = sheet->findChild<Text *>(QStringLiteral("mockInventorySellProfit"));
    QTest::keyClicks(price, QStringLiteral("1000"));
    // The profit follows the typing: 1000 - 1200 = -200 in red, and further down 1500 - 1200 = 300
    // in green.
    EXPECT_EQ(profit->sourceText(), QStringLiteral("预计毛利: ¥-200"));
    EXPECT_TRUE(profit->styleSheet().contains(QStringLiteral("#d32f2f")));
    price->clear();
    QTest::keyClicks(price, QStringLiteral("1500"));
    EXPECT_EQ(profit->sourceText(), QStringLiteral("预计毛利: ¥300"));
    EXPECT_TRUE(profit->styleSheet().contains(QStringLiteral("#2e7d32")));

    click(sheet, "mockInventorySellConfirm");
    // The sale is written in the background, so the test waits for the sold list first and then
    // for the sheet to be gone before it reads the stock.
    ASSERT_TRUE(waitUntil([&] { return stored(soldKey).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !page->findChild<QDialog *>(QStringLiteral("mockInventorySellSheet")); }));

    const json::array stock = stored(stockKey);
    // A sold unit stays in the stock list and is marked there, so the length remains 3 and the
    // positions hold.
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_FALSE(stock[0].as_object().contains("status"));
    EXPECT_FALSE(stock[2].as_object().contains("status"));
    const json::object &sold = stock[1].as_object();
    EXPECT_EQ(valueText(member(stock[1], "imei")), QStringLiteral("356789012345689"));
    EXPECT_EQ(valueText(member(stock[1], "status")), QStringLiteral("sold"));
    EXPECT_EQ(valueText(member(stock[1], "sell_price")), QStringLiteral("1500"));
    EXPECT_EQ(valueText(member(stock[1], "profit")), QStringLiteral("300"));
    EXPECT_EQ(valueText(member(stock[1], "sell_time")), QStringLiteral("2026-03-09 14:05:09"));
    // An empty customer is stored as empty. The word 散客 is put in for display only, as the sold
    // row below shows.
    EXPECT_EQ(valueText(member(stock[1], "customer_name")), QString());
    // The sold list holds the same record as the marked stock entry, field for field.
    EXPECT_EQ(json::value(sold), stored(soldKey)[0]);

    EXPECT_EQ(AppToast::visible().value_or(AppToast::Visible{}).text, QStringLiteral("出库成功"));
    EXPECT_EQ(label("mockInventoryInStockCount"), QStringLiteral("2"));
    EXPECT_EQ(label("mockInventorySoldCount"), QStringLiteral("1"));
    EXPECT_EQ(texts(page.get(), "mockInventorySoldSubtitle"), QStringList{QStringLiteral("2026-03-09 14:05:09  客户: 散客")});
    EXPECT_EQ(texts(page.get(), "mockInventorySoldAmount"), QStringList{QStringLiteral("¥1500")});
    // The two units left cost 1200 + 1300 = 2500.
    EXPECT_EQ(texts(page.get(), "mockInventoryGroupSubtitle"), QStringList{QStringLiteral("在库 2 台  成本 ¥2500")});
}

TEST_F(MockInventoryPageTest, ABlankPriceKeepsTheSheetOpenAndStepsKeepTheirInput)
{
    storeStock(R"([{"id":"a","brand":"vivo","model":"X100","color":"星迹蓝","cost_price":4600}])");
    open();
    QDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    QTest::mouseClick(units(sheet).at(0), Qt::LeftButton);
    click(sheet, "mockInventorySellNext");
    sheet->findChild<QLineEdit *>(QStringLiteral("mockInventorySellCustomer"))->setText(QStringLiteral("王先生"));
    // Two typed spaces count as no price, so the confirm below must be refused.
    QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("mockInventorySellPrice")), QStringLiteral("  "));
    click(sheet, "mockInventorySellConfirm");
    // Gives a wrongly started write time to land, so the missing key below means something.
    pumpEvents(20);
    EXPECT_EQ(AppToast::visible().value_or(AppToast::Visible{}).text, QStringLiteral("请输入售价"));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(AppStorage::getString(soldKey).has_value());

    click(sheet, "mockInventorySellBack");
    // Going back keeps the chosen unit, and going forward again keeps the customer's name, so
    // neither step clears the other.
    EXPECT_TRUE(units(sheet).at(0)->property("selected").toBool());
    click(sheet, "mockInventorySellNext");
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("mockInventorySellCustomer"))->text(), QStringLiteral("王先生"));
}

TEST_F(MockInventoryPageTest, TheUnitSearchLooksAtColourStorageAndImeiOnly)
{
    storeStock(R"([
        {"brand":"Apple","model":"iPhone 15","color":"黑色","storage":"128GB","imei":"351111111111111"},
        {"brand":"Apple","model":"iPhone 15","color":"粉色","storage":"256GB","imei":"352222222222222"}
    ])");
    open();
    QDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    auto *search = sheet->findChild<QLineEdit *>(QStringLiteral("mockInventorySellSearch"));
    // 粉色, 256 and 35222 each match the second unit through its colour, storage or IMEI. iPhone and
    // Apple match nothing, although both units have them as model and brand. An empty keyword
    // shows both.
    const struct {
        const char *keyword;
        int shown;
    } cases[] = {{"", 2}, {"粉色", 1}, {"256", 1}, {"35222", 1}, {"iPhone", 0}, {"Apple", 0}};
    for (const auto &c : cases) {
        search->setText(QString::fromUtf8(c.keyword));
        // units() settles the page first, so rows dropped by the new keyword are not counted.
        EXPECT_EQ(units(sheet).size(), c.shown) << c.keyword;
    }
}

TEST_F(MockInventoryPageTest, ClearingRemovesBothListsAfterConfirmation)
{
    storeStock(R"([{"id":1,"brand":"OPPO","model":"Reno11","cost_price":1450}])");
    runTask(AppStorage::setString(soldKey, QStringLiteral(R"([{"id":0,"brand":"OPPO","model":"A1","sell_price":"900"}])")));
    open();
    EXPECT_EQ(label("mockInventorySoldCount"), QStringLiteral("1"));

    // The dialog is answered twice on the same page, cancelled first and confirmed second. The
    // clear button must therefore open it again after a cancel.
    for (const char *answer : {"appDialogCancel", "appDialogConfirm"}) {
        click(page.get(), "mockInventoryClear");
        // The guarded pointer turns null if the dialog is deleted on closing, so the wait below
        // can accept either a hidden or a deleted frame.
        QPointer<AppDialogFrame> frame;
        ASSERT_TRUE(waitUntil([&] { return (frame = page->findChild<AppDialogFrame *>()) && frame->isVisible(); }));
        const QStringList shown = allTexts(frame);
        EXPECT_TRUE(shown.contains(QStringLiteral("清空确认")));
        EXPECT_TRUE(shown.contains(QStringLiteral("确定清空模拟库存和出库记录吗？")));
        QTest::mouseClick(frame->findChild<QPushButton *>(QString::fromLatin1(answer)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !frame || !frame->isVisible(); }));
        pumpEvents(20);
    }
    // Both keys are removed from storage, not overwritten with empty lists.
    EXPECT_FALSE(AppStorage::getString(stockKey).has_value());
    EXPECT_FALSE(AppStorage::getString(soldKey).has_value());
    EXPECT_EQ(AppToast::visible().value_or(AppToast::Visible{}).text, QStringLiteral("已清空"));
    EXPECT_EQ(label("mockInventoryInStockCount"), QStringLiteral("0"));
    EXPECT_EQ(label("mockInventorySoldCount"), QStringLiteral("0"));

    // Refreshing with both keys gone must show the empty line again and not bring back old rows.
    click(page.get(), "mockInventoryRefresh");
    EXPECT_TRUE(allTexts(page.get()).contains(QStringLiteral("暂无出库记录")));
}

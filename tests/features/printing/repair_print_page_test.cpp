/*
 * Drives the repair label page as a user would, with the sample shop answering its requests and a
 * fake Bluetooth printer taking its jobs. The page gets its order from the route or by id from the
 * shop, and shows a sample label with a message when it has neither. Tests then connect a printer,
 * print, and read the payload and picture that were sent. What the page remembers, its label size
 * and its printer, goes through the app's storage and is checked by opening the page again. Much
 * of this finishes in the event loop, so many checks wait for a state instead of reading it at
 * once.
 */
#include "features/printing/presentation/repair_print_page.h"

#include "core/channels/method_channel.h"
#include "features/printing/fake_ble_printer.h"
#include "core/widgets/app_toast.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QDialog>
#include <QLabel>

namespace {
namespace repair_print_page_test {

class RepairPrintPageScreen : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the backend the shop is installed on comes from it.
        WidgetFixture::SetUp();
        installSampleShop(shop, backend);
        // Signed in as the shop's owner, with the token the sample shop knows.
        for (const SampleAccount &account : shop.accounts())
            if (!account.isStaff())
                runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
    }
    void TearDown() override
    {
        // The toast is reached through static calls, so one left showing could be read by the next
        // test.
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }
    // Returns once the page has stopped loading, or after 20 seconds with a failure recorded. The
    // page stays open, so a test can hold several at a time.
    RepairPrintPage *openPage(QMap<QString, QString> query)
    {
        auto *page = new RepairPrintPage(std::move(query), {}, window.get());
        page->resize(520, 720);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        return page;
    }
    // Gives an empty string when no toast is showing, so a missing toast fails the comparison
    // instead of crashing.
    static QString toast()
    {
        const auto shown = AppToast::visible();
        return shown ? shown->text : QString();
    }
    // GoogleTest makes a new fixture object for each test, so every test gets a shop of its own.
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace repair_print_page_test
} // namespace

using repair_print_page_test::RepairPrintPageScreen;

TEST_F(RepairPrintPageScreen, WithoutAnIdShowsTheSampleLabel)
{
    RepairPrintPage *page = openPage({});
    // The missing id is reported in the message, while the label keeps its sample number so there
    // is still something to see and print.
    EXPECT_EQ(page->message(), QStringLiteral("缺少维修单ID"));
    EXPECT_EQ(page->repairNo(), QStringLiteral("R20260318001"));
    EXPECT_FALSE(page->device().has_value());
}

// The page's note and the sample label's stand-ins follow a switch made while the page is open.
TEST_F(RepairPrintPageScreen, TheNoteFollowsALiveLanguageSwitch)
{
    RepairPrintPage *page = openPage({});
    auto *note = page->findChild<QLabel *>(QStringLiteral("repairPrintMessage"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("缺少维修单ID"));
    runTask(languages->setLanguage(QStringLiteral("en")));
    // The new text reaches the label through the event loop, so the test waits for it instead of
    // comparing right after the switch.
    EXPECT_TRUE(QTest::qWaitFor([note] { return note->text() == QStringLiteral("Missing repair order ID"); }, 20000))
        << note->text().toStdString();
    EXPECT_EQ(page->message(), QStringLiteral("Missing repair order ID"));

    FakeBlePrinter fake;
    runTask(page->connectPrinter({"p1", "NIIMBOT M2", "jingchen", "精臣"}));
    runTask(page->startPrint());
    const QList<FakeBlePrinter::Call> prints = fake.callsTo(QStringLiteral("print"));
    ASSERT_EQ(prints.size(), 1);
    const ChannelValue payload = prints[0].arguments.value(QStringLiteral("payload"));
    EXPECT_EQ(payload.value(QStringLiteral("deviceModel")).toString(), QStringLiteral("Device model"));
    EXPECT_EQ(payload.value(QStringLiteral("customerName")).toString(), QStringLiteral("Customer name"));
}

TEST_F(RepairPrintPageScreen, ReadsTheOrderFromTheRouteOrTheShop)
{
    // The order travels in the route as percent-encoded JSON. It uses other field names than the
    // page does, and its customer name is the word "null".
    const QString handed = QString::fromUtf8(QUrl::toPercentEncoding(
        QStringLiteral(R"({"order_no":"WX-1","product_name":"iPhone 13","customer_name":"null"})")));
    RepairPrintPage *page = openPage({{QStringLiteral("repair"), handed}});
    EXPECT_EQ(page->repairNo(), QStringLiteral("WX-1"));
    // The product name fills in for the missing device model, and the text "null" is read as no
    // name, so it cannot end up printed on a label.
    EXPECT_EQ(toQString(page->repair().at("device_model").as_string()), QStringLiteral("iPhone 13"));
    EXPECT_EQ(toQString(page->repair().at("customer_name").as_string()), QString());
    // An order handed over whole is used as it is, without asking the shop for its details.
    EXPECT_EQ(backend.countTo("/api/get-repair-detail.php"), 0);

    RepairPrintPage *fetched = openPage({{QStringLiteral("id"), QStringLiteral("990002")}});
    EXPECT_EQ(fetched->repairNo(), QStringLiteral("WX20260316002"));
    EXPECT_EQ(fetched->message(), QString());
    // An id the shop does not know leaves the page open with a message of its own, different from
    // the one for a missing id.
    RepairPrintPage *missing = openPage({{QStringLiteral("id"), QStringLiteral("5")}});
    EXPECT_EQ(missing->message(), QStringLiteral("维修单不存在"));
}

// A repair order the owner adds is one the shop knows: its label prints its own device, customer and fault.
TEST_F(RepairPrintPageScreen, AnAddedOrderPrintsItsOwnLabel)
{
    ApiPostOptions post;
    post.body = jsonObj(R"({"store_id":"store_user_10001","customer_name":"赵先生","customer_phone":"13712345678",
        "device_model":"小米 14 Ultra","fault_desc":"后盖碎裂，需更换后盖","estimated_cost":"180"})");
    // The order is added through the app's own client, signed in as the owner by the set-up, so it
    // takes the same way in as a real one.
    const json::object reply = runTask(ApiClient::instance().post(QStringLiteral("/api/add-repair.php"), std::move(post)));
    // The shop assigns the id, so it is read from the reply and then used to open the page.
    const QString id = valueText(reply.at("data").as_object().if_contains("id"));
    ASSERT_FALSE(id.isEmpty());

    FakeBlePrinter fake;
    RepairPrintPage *page = openPage({{QStringLiteral("id"), id}});
    EXPECT_EQ(page->message(), QString());
    runTask(page->connectPrinter({"p1", "NIIMBOT M2", "jingchen", "精臣"}));
    runTask(page->startPrint());
    const QList<FakeBlePrinter::Call> prints = fake.callsTo(QStringLiteral("print"));
    ASSERT_EQ(prints.size(), 1);
    const ChannelValue payload = prints[0].arguments.value(QStringLiteral("payload"));
    EXPECT_EQ(payload.value(QStringLiteral("deviceModel")).toString(), QStringLiteral("小米 14 Ultra"));
    EXPECT_EQ(payload.value(QStringLiteral("customerName")).toString(), QStringLiteral("赵先生"));
    EXPECT_EQ(payload.value(QStringLiteral("faultDesc")).toString(), QStringLiteral("后盖碎裂，需更换后盖"));
    // The number is assigned by the shop too, so only its prefix can be known here.
    EXPECT_TRUE(payload.value(QStringLiteral("repairNo")).toString().startsWith(QStringLiteral("WX")));
}

TEST_F(RepairPrintPageScreen, ConnectingOnTheDesktopSaysThePlatformHasNoPrinter)
{
    // With no handler on the channel the page is in the position of a desktop without Bluetooth
    // printing.
    MethodChannelRegistry::removeHandler(QString::fromLatin1(blePrintChannelName));
    RepairPrintPage *page = openPage({{QStringLiteral("id"), QStringLiteral("990001")}});
    runTask(page->scanPrinter());
    EXPECT_EQ(toast(), QStringLiteral("当前平台未接入蓝牙打印能力"));
    // A failed scan must not go on to offer a choice of printers.
    EXPECT_EQ(window->findChild<QDialog *>(QStringLiteral("printerSelectionDialog")), nullptr);
    // The scanning dialog may disappear only after further events have run, so its removal is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->findChild<QDialog *>(QStringLiteral("printerScanningDialog")); }, 20000));

    settleEvents();
    test_shots::keep(page, QStringLiteral("repair_page_zh"));
    runTask(languages->setLanguage(QStringLiteral("en")));
    RepairPrintPage *english = openPage({{QStringLiteral("id"), QStringLiteral("990001")}});
    settleEvents();
    test_shots::keep(english, QStringLiteral("repair_page_en"));
    // The page opened in English stays open and is switched in place, so this picture also shows a
    // live change of language.
    runTask(languages->setLanguage(QStringLiteral("ug")));
    settleEvents();
    test_shots::keep(english, QStringLiteral("repair_page_ug"));
    runTask(languages->setLanguage(QStringLiteral("zh")));
}

TEST_F(RepairPrintPageScreen, PrintsTheSampleLabelWithoutALayout)
{
    FakeBlePrinter fake;
    RepairPrintPage *page = openPage({});
    runTask(page->connectPrinter({"p1", "NIIMBOT M2", "jingchen", "精臣"}));
    runTask(page->startPrint());
    EXPECT_EQ(toast(), QStringLiteral("打印完成"));
    EXPECT_EQ(page->progress(), 100);
    const QList<FakeBlePrinter::Call> prints = fake.callsTo(QStringLiteral("print"));
    ASSERT_EQ(prints.size(), 1);
    const ChannelValue &job = prints[0].arguments;
    // The sample label has no structured layout, so the printer works from the picture and the
    // plain payload.
    EXPECT_TRUE(job.value(QStringLiteral("structuredLayout")).isNull());
    const ChannelValue payload = job.value(QStringLiteral("payload"));
    EXPECT_EQ(payload.value(QStringLiteral("repairNo")).toString(), QStringLiteral("R20260318001"));
    EXPECT_EQ(payload.value(QStringLiteral("deviceModel")).toString(), QStringLiteral("设备型号"));
    EXPECT_EQ(payload.value(QStringLiteral("printerName")).toString(), QStringLiteral("NIIMBOT M2"));
    // An M2 prints at 300 dpi: 50 mm is 591 dots.
    EXPECT_EQ(QImage::fromData(job.value(QStringLiteral("imageBytes")).toBytes(), "PNG").width(), 591);
}

// The label size chosen on the page is the one it opens with next time; a stored choice that names no size
// leaves the first.
TEST_F(RepairPrintPageScreen, TheChosenLabelSizeIsStoredAndRestored)
{
    RepairPrintPage *page = openPage({});
    PrintPageSizeSelector *selector = page->findChild<PrintPageSizeSelector *>();
    ASSERT_NE(selector, nullptr);
    // The third chip is used below by its index, so the test stops here if there are fewer.
    ASSERT_EQ(selector->chips().size(), 3);
    // The chip stays under the pointer although the taller label takes more room above it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The position is taken in the page's coordinates, so a later comparison notices any shift of
    // the layout between them.
    const QPoint chipAt = selector->chips().at(2)->mapTo(page, QPoint(0, 0));
    const int labelHeight = page->findChild<RepairLabelPreview *>()->height();
    QTest::mouseClick(selector->chips().at(2), Qt::LeftButton);
    EXPECT_EQ(page->sizeIndex(), 2);
    // The click only posts a request for a new layout. Without delivering it here, the height and
    // position below would still be the old ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(page->findChild<RepairLabelPreview *>()->height(), labelHeight);
    EXPECT_EQ(selector->chips().at(2)->mapTo(page, QPoint(0, 0)), chipAt);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("printSectionBadge"))->text(), QStringLiteral("60×40mm"));
    // The choice is written in the background, so the test waits until the stored index reads 2
    // before it looks at the sizes.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const auto stored = AppStorage::getJson(QStringLiteral("repairLabelSize"));
        return stored && valueText(stored->if_contains("index")) == QLatin1String("2");
    }, 20000));
    const json::object stored = *AppStorage::getJson(QStringLiteral("repairLabelSize"));
    EXPECT_EQ(valueText(stored.if_contains("width")), QStringLiteral("60"));
    EXPECT_EQ(valueText(stored.if_contains("height")), QStringLiteral("40"));
    // The first page is gone before the next one opens, so the index can only come from storage.
    delete page;
    EXPECT_EQ(openPage({})->sizeIndex(), 2);

    // With three sizes the valid indexes are 0 to 2. A number in a string is accepted with spaces
    // around it, while 5, -1, a word or a missing index all give 0.
    const struct {
        const char *stored;
        int index;
    } cases[] = {
        {R"({"index": 1})", 1}, {R"({"index": " 2 "})", 2}, {R"({"index": 5})", 0},
        {R"({"index": -1})", 0}, {R"({"index": "大"})", 0}, {R"({"width": 40})", 0},
    };
    for (const auto &c : cases) {
        runTask(AppStorage::setJson(QStringLiteral("repairLabelSize"), parseJson(std::string_view(c.stored))->as_object()));
        EXPECT_EQ(openPage({})->sizeIndex(), c.index) << c.stored;
    }
}

// The repair page keeps a printer by id and name only and finds it again as a Jingchen one; a failed connection
// shows the failure's own sentence, and a disconnect says "已取消".
TEST_F(RepairPrintPageScreen, RemembersThePrinterWithoutItsMaker)
{
    MethodChannelRegistry::removeHandler(QString::fromLatin1(blePrintChannelName));
    RepairPrintPage *offline = openPage({});
    runTask(offline->connectPrinter({"s1", "T50", "supvan", "硕方"}));
    EXPECT_EQ(toast(), QStringLiteral("当前平台未接入蓝牙打印能力"));
    // A failed connection leaves the page with no device, so nothing can be printed to it by
    // mistake.
    EXPECT_FALSE(offline->device().has_value());

    FakeBlePrinter fake;
    RepairPrintPage *page = openPage({});
    runTask(page->connectPrinter({"s1", "T50", "supvan", "硕方"}));
    EXPECT_EQ(toast(), QStringLiteral("操作成功"));
    // A record that was never written becomes an empty object, so the checks below fail with a
    // message instead of reading an empty optional.
    const json::object stored = AppStorage::getJson(QStringLiteral("blePrinterState")).value_or(json::object{});
    EXPECT_EQ(valueText(stored.if_contains("id")), QStringLiteral("s1"));
    EXPECT_EQ(valueText(stored.if_contains("name")), QStringLiteral("T50"));
    EXPECT_FALSE(stored.contains("brand"));

    RepairPrintPage *reopened = openPage({});
    ASSERT_TRUE(reopened->device().has_value());
    EXPECT_EQ(reopened->device()->id, QStringLiteral("s1"));
    // The printer was connected as supvan, but the record holds no brand, so the restored device
    // takes the page's fixed one and its label.
    EXPECT_EQ(reopened->device()->brand, QStringLiteral("jingchen"));
    EXPECT_EQ(reopened->device()->brandLabel, QStringLiteral("精臣"));
    runTask(reopened->disconnectPrinter());
    EXPECT_EQ(toast(), QStringLiteral("已取消"));
    EXPECT_FALSE(reopened->device().has_value());
}

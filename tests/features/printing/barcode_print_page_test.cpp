/*
 * Drives the barcode print page from opening to the finished print, with a fake printer in place
 * of the real one and the sample shop answering over a test backend. What the user sees is read
 * from painted texts and toasts; what is sent is read from the fake's recorded calls and the
 * backend's recorded requests. A print needs a connected printer first, so the tests open a page,
 * connect and only then start. Several tests switch the language on an open page or open further
 * pages, which share options, size and printer through storage.
 */
#include "features/printing/presentation/barcode_print_label_preview.h"
#include "features/printing/presentation/barcode_print_page.h"
#include "features/printing/presentation/barcode_print_texts.h"
#include "features/printing/print_routes.h"
#include "core/routing/app_route_registry.h"

#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "features/printing/fake_ble_printer.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"
#include "support/shown_texts.h"

#include <QDialog>
#include <QLabel>
#include <QSet>
#include <QPushButton>

namespace {
namespace barcode_print_page_test {

// The backend and window come from the base fixture; this one adds the sample shop's answers and
// an owner's sign-in. Pages are children of window, so a test can keep several open at once and
// frees none of them.
class BarcodePrintPageScreen : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The routes are installed before the sign-in and before any page is opened, so the first
        // request a page makes already has an answer.
        installSampleShop(shop, backend);
        // Signed in as the shop's owner, with the token the sample shop knows.
        for (const SampleAccount &account : shop.accounts())
            if (!account.isStaff())
                runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
    }
    void TearDown() override
    {
        // The visible toast is read through a static call, so one left standing could be taken for
        // the next test's message.
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }
    // Returns once the page has stopped loading, so tests can read the product and store name
    // straight away. The preview's settling time is cut to 1 ms and a print is limited to 3
    // seconds, to keep the tests short.
    ToolBarcodePrintPage *openPage(QMap<QString, QString> query)
    {
        BarcodePrintPageOptions options;
        options.previewSettle = std::chrono::milliseconds(1);
        options.printTimeLimit = std::chrono::milliseconds(3000);
        auto *page = new ToolBarcodePrintPage(std::move(query), options, window.get());
        page->resize(560, 760);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        return page;
    }
    // Gives an empty string when no toast is up, so a comparison with an expected message simply
    // fails.
    static QString toast()
    {
        const auto shown = AppToast::visible();
        return shown ? shown->text : QString();
    }
    // The count runs over the whole test, so after a second logged print the expected value is 2,
    // not 1.
    int printLogs() { return backend.countTo("/api/record-print-log.php"); }
    // The lines the label preview paints, as the screen shows them.
    static QStringList paintedLines(QWidget *page, const BarcodeLabelPreview *preview)
    {
        // Texts are matched by the widget that painted them, so the same words elsewhere on the
        // page, in a title or a chip, do not count as label text.
        QStringList lines;
        for (const ShownText &shown : shownTexts(page))
            if (shown.widget == preview)
                lines << shown.text;
        return lines;
    }
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace barcode_print_page_test
} // namespace

using barcode_print_page_test::BarcodePrintPageScreen;

// The input order B21, T50, A1 becomes T50, A1, B21: the preferred brand moves to the front, and
// the two others, which share a brand, are ordered by name.
TEST(BarcodePrintPage, ListsSupvanPrintersFirst)
{
    const QList<BlePrinterDevice> sorted = LabelPrintSession::sortedPrinters(
        {{"1", "B21", "jingchen", "精臣"}, {"2", "T50", "supvan", "硕方"}, {"3", "A1", "jingchen", "精臣"}});
    EXPECT_EQ(sorted[0].name, QStringLiteral("T50"));
    EXPECT_EQ(sorted[1].name, QStringLiteral("A1"));
    EXPECT_EQ(sorted[2].name, QStringLiteral("B21"));

    // "TRUE " passes despite its case and trailing space, while "yes" is not taken as true. A "0"
    // gives false even with a default of true, so the default decides only when there is no value,
    // as with the null pointer.
    const json::value yes = json::string("TRUE "), word = json::string("yes"), zero = json::string("0");
    EXPECT_TRUE(ToolBarcodePrintPage::toBool(&yes, false));
    EXPECT_FALSE(ToolBarcodePrintPage::toBool(&word, false));
    EXPECT_FALSE(ToolBarcodePrintPage::toBool(&zero, true));
    EXPECT_TRUE(ToolBarcodePrintPage::toBool(nullptr, true));
}

TEST_F(BarcodePrintPageScreen, PrintsTheProductLabelWithItsLayout)
{
    FakeBlePrinter fake;
    ToolBarcodePrintPage *page = openPage({{QStringLiteral("id"), QStringLiteral("880001")}});
    EXPECT_NE(BarcodePrintTexts::productName(page->product()), QString());
    EXPECT_EQ(page->storeName(), QStringLiteral("Quindaroz 演示店"));

    // Without a printer the page only shows a message. The single print call and single log
    // counted further down prove that this attempt reached neither.
    runTask(page->startPrint());
    EXPECT_EQ(toast(), QStringLiteral("请先连接打印机"));
    runTask(page->connectPrinter({"p1", "T50", "supvan", "硕方"}));
    EXPECT_EQ(toast(), QStringLiteral("连接成功"));

    runTask(page->startPrint());
    EXPECT_EQ(toast(), QStringLiteral("打印完成"));
    const QList<FakeBlePrinter::Call> prints = fake.callsTo(QStringLiteral("print"));
    ASSERT_EQ(prints.size(), 1);
    // The printer is told darkness 6, while the log of the same job records 4, as checked below.
    // The two values are separate, and neither may simply be copied from the other.
    EXPECT_EQ(prints[0].arguments.value(QStringLiteral("darkness")).toInt(), 6);
    // The picture is decoded from the PNG bytes the printer received: 400 pixels for a 50 mm wide
    // label is 8 pixels per millimetre.
    const QImage image = QImage::fromData(prints[0].arguments.value(QStringLiteral("imageBytes")).toBytes(), "PNG");
    EXPECT_EQ(image.width(), 400);
    EXPECT_EQ(prints[0].arguments.value(QStringLiteral("structuredLayout")).value(QStringLiteral("widthMm")).toInt(), 50);
    ASSERT_EQ(printLogs(), 1);
    // The log is expected as the last request or the one before it, so one other request may
    // follow it. More than one would make this read the wrong body.
    const json::object log = bodyOf(backend.requests().back().path == "/api/record-print-log.php"
                                        ? backend.requests().back()
                                        : backend.requests()[backend.requests().size() - 2]);
    EXPECT_EQ(log.at("darkness").as_int64(), 4);

    // A layout of another size is refused after the log.
    json::object stale = *page->labelLayout();
    // Only the copy's width is changed, from 50 to 40, so the size is the one thing that no longer
    // fits the chosen label.
    stale["widthMm"] = 40;
    page->setLabelLayoutForTesting(stale);
    runTask(page->startPrint());
    EXPECT_EQ(toast(), QStringLiteral("打印失败: 标签排版尚未准备好，请重新打开预览后打印"));
    EXPECT_EQ(printLogs(), 2);
}

TEST_F(BarcodePrintPageScreen, RefusesABarcodeWithoutAProductCode)
{
    FakeBlePrinter fake;
    // The imei and barcode fields hold words and no digits, so there is nothing a barcode could be
    // made from. The product comes from the query itself and not from the shop.
    const QString preview = QStringLiteral(R"({"name":"数据线","imei":"编号","barcode":"条码"})");
    ToolBarcodePrintPage *page = openPage({{QStringLiteral("preview"), preview}});
    runTask(page->connectPrinter({"p1", "B21", "jingchen", "精臣"}));
    runTask(page->startPrint());
    EXPECT_EQ(toast(), QStringLiteral("条码需要商品编码"));
    // This refusal comes before the log, unlike that of an unfit layout, which is logged first.
    EXPECT_EQ(printLogs(), 0);
    EXPECT_TRUE(fake.callsTo(QStringLiteral("print")).isEmpty());
}

// The barcode page names a failed connection in its own words, where the repair page shows the failure's.
TEST_F(BarcodePrintPageScreen, AFailedConnectionIsNamedByThePage)
{
    // With no handler on the print channel the connect call has nobody to answer it and fails. No
    // fake printer is made in this test, as it would be there to answer.
    MethodChannelRegistry::removeHandler(QString::fromLatin1(blePrintChannelName));
    ToolBarcodePrintPage *page = openPage({});
    runTask(page->connectPrinter({"p1", "B21", "jingchen", "精臣"}));
    EXPECT_EQ(toast(), QStringLiteral("打印机连接失败，请靠近打印机并确认蓝牙配对"));
    // A failed attempt must leave neither a device, which would let a print start, nor the
    // connecting state, which would keep the page waiting.
    EXPECT_FALSE(page->device().has_value());
    EXPECT_FALSE(page->isConnecting());
}

// Two print calls are open at the same time: the first is cancelled on the page but still pending
// at the printer, and the second belongs to the running job. The end of the first must not touch
// the state of the second.
TEST_F(BarcodePrintPageScreen, ACancelledJobsLateEndLeavesTheNextJobsProgress)
{
    FakeBlePrinter fake;
    fake.state->holdPrints = true;
    ToolBarcodePrintPage *page = openPage({});
    runTask(page->connectPrinter({"p1", "B21", "jingchen", "精臣"}));
    // Started detached because the fake holds the print; running it to its end here would block
    // before the test could cancel it.
    startDetached(page->startPrint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.callsTo(QStringLiteral("print")).size() == 1; }, 20000));
    page->cancelPrint();
    EXPECT_EQ(toast(), QStringLiteral("已取消打印"));
    startDetached(page->startPrint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.callsTo(QStringLiteral("print")).size() == 2; }, 20000));
    // 68 is what the page shows while it waits for the printer's answer; the same value must still
    // stand after the older job has ended.
    EXPECT_EQ(page->progress(), 68);

    fake.state->released = 1; // the cancelled job ends first
    // The toast changes from the cancelled message to this one when the first job's end has
    // reached the page. Without this wait the two checks below could run too early and prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == QStringLiteral("打印完成"); }, 20000));
    EXPECT_TRUE(page->isPrinting());
    EXPECT_EQ(page->progress(), 68);
    // The number counts the prints let go so far, so 2 frees the second job; only then does
    // printing stop and the progress go back to 0.
    fake.state->released = 2;
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isPrinting(); }, 20000));
    EXPECT_EQ(page->progress(), 0);
}

// What the label shows, read as the page paints it: the product's own words as they stand, the label's captions
// and the page around it in the page's language.
TEST_F(BarcodePrintPageScreen, ShowsTheProductLabelInChineseAndEnglish)
{
    // The lines are joined into one string, so the checks below look for parts of the text and do
    // not depend on how the label divides its lines.
    const auto labelOf = [](ToolBarcodePrintPage *page) {
        QStringList lines;
        for (const ShownText &shown : shownTexts(page))
            if (shown.widget && shown.widget->objectName() == QLatin1String("barcodeLabelPreview"))
                lines << shown.text;
        return lines.join(QLatin1Char('\n'));
    };
    const auto titleOf = [](ToolBarcodePrintPage *page) {
        return page->findChild<QLabel *>(QStringLiteral("barcodePrintTitle"))->text();
    };
    // These come from the product and the shop, so they must read the same in Chinese and in
    // English.
    const QStringList shared{QStringLiteral("iPhone 13 Pro 256G 远峰蓝"), QStringLiteral("359167056463312"),
                             QStringLiteral("Quindaroz 演示店")};

    ToolBarcodePrintPage *page = openPage({{QStringLiteral("id"), QStringLiteral("880001")}});
    EXPECT_FALSE(labelOf(page).contains(QStringLiteral("¥4699"))) << "the price is off until chosen";
    page->toggleOption(QStringLiteral("price"));
    settleEvents();
    test_shots::keep(page, QStringLiteral("barcode_page_zh"));
    const QString chinese = labelOf(page);
    EXPECT_EQ(titleOf(page), QStringLiteral("条码打印"));
    for (const QString &part : shared + QStringList{QStringLiteral("¥4699"), QStringLiteral("内存：256G"), QStringLiteral("电池：88%"),
                                                     QStringLiteral("成色：95新"), QStringLiteral("串码：359167056463312")})
        EXPECT_TRUE(chinese.contains(part)) << part.toStdString() << " not in\n" << chinese.toStdString();

    runTask(languages->setLanguage(QStringLiteral("en")));
    // A new page, on which the price is not chosen again: if it shows, the option was kept outside
    // the first page.
    ToolBarcodePrintPage *english = openPage({{QStringLiteral("id"), QStringLiteral("880001")}});
    settleEvents();
    test_shots::keep(english, QStringLiteral("barcode_page_en"));
    const QString label = labelOf(english);
    EXPECT_EQ(titleOf(english), QStringLiteral("Barcode Printing"));
    // The chosen price stays chosen; the product's condition "95新" is the shop's own word.
    for (const QString &part : shared + QStringList{QStringLiteral("¥4699"), QStringLiteral("Storage: 256G"), QStringLiteral("Battery: 88%"),
                                                     QStringLiteral("Condition: 95新"), QStringLiteral("IMEI:359167056463312")})
        EXPECT_TRUE(label.contains(part)) << part.toStdString() << " not in\n" << label.toStdString();
    // A label with both captions would pass the checks above, so the Chinese ones must also be
    // gone.
    for (const QString &caption : {QStringLiteral("内存"), QStringLiteral("电池"), QStringLiteral("成色"), QStringLiteral("串码")})
        EXPECT_FALSE(label.contains(caption)) << caption.toStdString() << " in\n" << label.toStdString();
    // The longer English segments take one smaller size together, each whole and apart from the next.
    EXPECT_FALSE(label.contains(QChar(0x2026))) << label.toStdString();
    english->toggleOption(QStringLiteral("price"));
    settleEvents();
    EXPECT_FALSE(labelOf(english).contains(QStringLiteral("¥4699")));

    // In Uyghur too the storage and the battery read whole.
    runTask(languages->setLanguage(QStringLiteral("ug")));
    ToolBarcodePrintPage *uyghur = openPage({{QStringLiteral("id"), QStringLiteral("880001")}});
    settleEvents();
    test_shots::keep(uyghur, QStringLiteral("barcode_page_ug"));
    const QString uyghurLabel = labelOf(uyghur);
    // Only the parts that no language changes are looked for, so the check does not depend on the
    // wording of the captions around them.
    for (const QString &part : {QStringLiteral("256G"), QStringLiteral("88%"), QStringLiteral("95新")})
        EXPECT_TRUE(uyghurLabel.contains(part)) << part.toStdString() << " not in\n" << uyghurLabel.toStdString();
    // U+2026 is the ellipsis that marks shortened text, so its absence shows that no part was cut.
    EXPECT_FALSE(uyghurLabel.contains(QChar(0x2026))) << uyghurLabel.toStdString();
}

// A store and a product the shop has not named: the label shows the client's stand-ins in the language of the
// moment, and neither goes into the print body or its log as if the shop had typed it.
TEST_F(BarcodePrintPageScreen, AnUnnamedStoreIsAStandInOfTheClientsNeverPrintedAsTheShopsName)
{
    // Set before the page opens, as it loads store and product on opening. These answers replace
    // the sample shop's: the store's name is there but empty, while the product below has no name
    // key at all. Both must count as unnamed.
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"","address":"x"}})"));
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":"880001","barcode":"6901234567890","retail_price":"12"}})"));
    FakeBlePrinter fake;
    ToolBarcodePrintPage *page = openPage({{QStringLiteral("id"), QStringLiteral("880001")}});
    EXPECT_EQ(page->storeName(), QString());
    EXPECT_EQ(BarcodePrintTexts::productName(page->product()), QString());
    auto *preview = page->findChild<BarcodeLabelPreview *>();
    ASSERT_NE(preview, nullptr);
    // A lambda, so each call reads the label anew and the same check can be repeated after a
    // language switch.
    const auto painted = [&] { return paintedLines(page, preview); };
    for (const QString &standIn : {QStringLiteral("店铺名称"), QStringLiteral("商品名称")}) {
        EXPECT_TRUE(painted().contains(standIn)) << painted().join(u'|').toStdString();
        // An optional without a value must not be dereferenced, so its presence is a fatal check
        // before the next line looks inside.
        ASSERT_TRUE(paintedShopTexts(preview).has_value());
        EXPECT_FALSE(paintedShopTexts(preview)->contains(standIn)) << standIn.toStdString();
    }

    runTask(languages->setLanguage(QStringLiteral("en")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return painted().contains(QStringLiteral("Store Name")) && painted().contains(QStringLiteral("Product Name"));
    }, 20000)) << painted().join(u'|').toStdString();
    EXPECT_FALSE(painted().contains(QStringLiteral("店铺名称")));
    EXPECT_FALSE(painted().contains(QStringLiteral("商品名称")));
    settleEvents();
    test_shots::keep(page, QStringLiteral("barcode_page_unnamed_store_en"));
    runTask(languages->setLanguage(QStringLiteral("ug")));
    settleEvents();
    test_shots::keep(page, QStringLiteral("barcode_page_unnamed_store_ug"));
    runTask(languages->setLanguage(QStringLiteral("en")));

    runTask(page->connectPrinter({"p1", "T50", "supvan", "硕方"}));
    runTask(page->startPrint());
    const QList<FakeBlePrinter::Call> prints = fake.callsTo(QStringLiteral("print"));
    ASSERT_EQ(prints.size(), 1);
    const ChannelValue payload = prints[0].arguments.value(QStringLiteral("payload"));
    EXPECT_EQ(payload.value(QStringLiteral("storeName")).toString(), QString());
    // Tells an empty name from one left out: the key has to be in the body even though there is
    // nothing to put in it.
    EXPECT_TRUE(payload.contains(QStringLiteral("storeName")));
    EXPECT_EQ(payload.value(QStringLiteral("productName")).toString(), QString());
    EXPECT_TRUE(payload.contains(QStringLiteral("productName")));
    EXPECT_EQ(payload.value(QStringLiteral("product")).value(QStringLiteral("name")).toString(), QString());
    // The requests are searched by path instead of by position, and the last match wins, so other
    // requests around the log do not matter.
    std::optional<json::object> log;
    for (const TestBackend::Request &request : backend.requests())
        if (request.path == "/api/record-print-log.php")
            log = bodyOf(request);
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(valueText(log->at("print_content").as_object().if_contains("storeName")), QString());
    // at() throws when a key is missing, so print_content and product must both be in the log;
    // only the name is looked up leniently.
    EXPECT_EQ(valueText(log->at("print_content").at("product").as_object().if_contains("name")), QString());
    runTask(languages->setLanguage(QStringLiteral("zh")));
}

// The sample label (no product to read): its example spec is the client's, shown in the language of the moment and
// not as the shop's text; nothing of the sample's own goes into the print body as the product's spec.
TEST_F(BarcodePrintPageScreen, TheSampleLabelsExampleSpecIsTheClientsAndFollowsASwitch)
{
    FakeBlePrinter fake;
    // An empty query names no product, which makes the page fall back to its sample.
    ToolBarcodePrintPage *page = openPage({});
    EXPECT_TRUE(BarcodePrintTexts::isSampleProduct(page->product()));
    auto *preview = page->findChild<BarcodeLabelPreview *>();
    ASSERT_NE(preview, nullptr);
    const auto painted = [&] { return paintedLines(page, preview).join(u'|'); };
    // The label reads the example as its spec pairs ("内存：256GB", "例如：黑色").
    EXPECT_TRUE(painted().contains(QStringLiteral("例如：黑色"))) << painted().toStdString();
    // The painted label holds the example, yet the list of the shop's own texts must not, so the
    // two together show that it is painted as the client's words.
    const std::optional<QStringList> shopTexts = paintedShopTexts(preview);
    ASSERT_TRUE(shopTexts.has_value());
    for (const QString &text : *shopTexts)
        EXPECT_FALSE(text.contains(QStringLiteral("例如"))) << text.toStdString();

    runTask(languages->setLanguage(QStringLiteral("en")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted().contains(QStringLiteral("e.g.")) && painted().contains(QStringLiteral("Black")); }, 20000))
        << painted().toStdString();
    EXPECT_FALSE(painted().contains(QStringLiteral("例如")));

    runTask(page->connectPrinter({"p1", "T50", "supvan", "硕方"}));
    runTask(page->startPrint());
    const QList<FakeBlePrinter::Call> prints = fake.callsTo(QStringLiteral("print"));
    ASSERT_EQ(prints.size(), 1);
    const ChannelValue payload = prints[0].arguments.value(QStringLiteral("payload"));
    EXPECT_EQ(payload.value(QStringLiteral("spec")).toString(), QString());
    // The key that marks a product as the sample is for the page alone and is taken out before the
    // product is sent.
    EXPECT_FALSE(payload.value(QStringLiteral("product")).contains(QString::fromLatin1(BarcodePrintTexts::sampleProductKey)));
    runTask(languages->setLanguage(QStringLiteral("zh")));
}

// The preview takes each label size's height; the size chips under it stay where the pointer left them, the
// chosen one as big as the others, from the smallest label to the tallest and back.
TEST_F(BarcodePrintPageScreen, TheSizeChipsStayInPlaceWhileThePreviewChangesSize)
{
    ToolBarcodePrintPage *page = openPage({{QStringLiteral("id"), QStringLiteral("880001")}});
    auto *selector = page->findChild<PrintPageSizeSelector *>();
    ASSERT_NE(selector, nullptr);
    const QList<QPushButton *> chips = selector->chips();
    ASSERT_EQ(chips.size(), barcodeLabelSizes().size());
    // Each chip's corner is mapped to page coordinates and stored with its size, so a chip that
    // moves and one that grows when chosen both fail the comparison.
    const auto places = [&] {
        QList<QRect> out;
        for (QPushButton *chip : chips)
            out << QRect(chip->mapTo(page, QPoint(0, 0)), chip->size());
        return out;
    };
    // Qt posts layout requests and handles them later; sending them now, for all widgets, makes
    // the positions final before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QRect> before = places();
    QSet<int> previewHeights;
    // Goes through four sizes, starting away from index 0 so that the first click is a real
    // change. It must end on 0, because the stored index is compared with 0 at the end.
    for (const int index : {3, 1, 2, 0}) {
        QTest::mouseClick(chips.at(index), Qt::LeftButton);
        ASSERT_EQ(page->sizeIndex(), index);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        previewHeights << page->findChild<BarcodeLabelPreview *>()->height();
        EXPECT_EQ(places(), before) << barcodeLabelSizes().at(index).name.toStdString();
    }
    // Guards the test itself: had the preview kept one height, chips that stay in place would
    // prove nothing. Two of the four sizes may share a height.
    EXPECT_GE(previewHeights.size(), 3) << "the sizes take different heights";
    // The choice is not necessarily stored by the time the click returns, so the storage is polled
    // until it holds the last index.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const auto stored = AppStorage::getJson(QStringLiteral("labelSize"));
        return stored && valueText(stored->if_contains("index")) == QLatin1String("0");
    }, 20000));
}

// Looks up each route, has it make a page and checks the widget, since a right page name alone
// would not show that the right page is built.
TEST(PrintRoutes, BuildTheRealPagesUnderTheirNames)
{
    AppRouteRegistry routes;
    registerPrintRoutes(routes);
    for (const auto &[path, name] : {std::pair{"/pkg-tools/barcode-print/barcode-print", "ToolBarcodePrintPage"},
                                     std::pair{"/pkg-repair/repair-print/repair-print", "RepairPrintPage"}}) {
        const AppRouteRegistry::Row *row = routes.find(QString::fromLatin1(path));
        ASSERT_NE(row, nullptr) << path;
        AppRouteRequest request;
        request.path = QString::fromLatin1(path);
        request.query = {{QStringLiteral("id"), QStringLiteral("7")}};
        // A row is a function from request to spec, and the spec holds a builder; no widget exists
        // until build is called.
        const AppRouteSpec spec = (*row)(request);
        EXPECT_EQ(spec.pageName, QString::fromLatin1(name));
        ASSERT_TRUE(bool(spec.build));
        // Built without a parent, so the unique_ptr is the only owner and frees the page at the
        // end of each round.
        std::unique_ptr<QWidget> page(spec.build(nullptr));
        EXPECT_EQ(page->objectName(), QString::fromLatin1(path).contains(QLatin1String("repair")) ? QStringLiteral("repairPrintPage")
                                                                                               : QStringLiteral("toolBarcodePrintPage"));
    }
}

TEST_F(BarcodePrintPageScreen, ScansListsAndConnectsThePickedPrinter)
{
    FakeBlePrinter fake;
    // The answer carries only id, name and brand, so the maker's name in the tile texts below has
    // to be worked out from the brand.
    const auto printer = [](const char *id, const char *name, const char *brand) {
        return ChannelValue(ChannelValue::Map{{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
                                              {QStringLiteral("brand"), brand}});
    };
    fake.state->scanAnswer = ChannelValue::List{printer("j1", "B21", "jingchen"), printer("s1", "T50", "supvan"),
                                                printer("j2", "A1", "jingchen")};
    ToolBarcodePrintPage *page = openPage({});
    // The scan goes on until a printer is picked in its dialog, so it is started detached and the
    // test carries on to do the picking.
    startDetached(page->scanPrinter());
    QDialog *dialog = waitFor<QDialog>(QStringLiteral("printerSelectionDialog"));
    ASSERT_NE(dialog, nullptr);
    const QList<QPushButton *> tiles = dialog->findChildren<QPushButton *>(QStringLiteral("printerTile"));
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_TRUE(tiles[0]->text().startsWith(QStringLiteral("T50\n硕方 · ")));
    EXPECT_TRUE(tiles[1]->text().startsWith(QStringLiteral("A1")));
    EXPECT_TRUE(tiles[2]->text().startsWith(QStringLiteral("B21")));
    // The first tile is the printer that came second in the scan answer, so the id s1 below shows
    // that the pick follows the sorted list.
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->device().has_value() && !page->isConnecting(); }, 20000));
    EXPECT_EQ(page->device()->id, QStringLiteral("s1"));
    // A missing entry becomes an empty object, so the brand check fails normally instead of
    // reading an empty optional.
    const json::object stored = AppStorage::getJson(QStringLiteral("blePrinterState")).value_or(json::object{});
    EXPECT_EQ(valueText(stored.if_contains("brand")), QStringLiteral("supvan"));

    // Picking the printer that is already connected only sets it again.
    const int connects = int(fake.callsTo(QStringLiteral("connect")).size());
    runTask(page->connectPrinter({"s1", "T50", "supvan", "硕方"}));
    EXPECT_EQ(fake.callsTo(QStringLiteral("connect")).size(), connects);

    // A page opened later finds the printer again with its maker.
    ToolBarcodePrintPage *reopened = openPage({});
    // Nothing was scanned or picked on this page, so its device can only come from the stored
    // state.
    ASSERT_TRUE(reopened->device().has_value());
    EXPECT_EQ(reopened->device()->brand, QStringLiteral("supvan"));
    EXPECT_EQ(reopened->device()->brandLabel, QStringLiteral("硕方"));

    // Disconnecting also removes the stored entry; if it stayed, a page opened later would bring
    // the printer back.
    runTask(page->disconnectPrinter());
    EXPECT_EQ(toast(), QStringLiteral("已断开连接"));
    EXPECT_FALSE(page->device().has_value());
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("blePrinterState")).has_value());
}

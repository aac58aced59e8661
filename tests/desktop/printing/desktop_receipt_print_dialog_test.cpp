/*
 * Drives the receipt print page and its dialog against the sample shop, with the computer's
 * printer and the picture opener replaced by functions the tests supply. A page is opened for a
 * sale, left to load, then told to print, cancel or save, and the outcome is read from its
 * progress, the toast, the stored settings and the files written. Whatever a page reads at
 * opening, such as the sign-in or the hand-off row, must be stored before it is created. The last
 * tests render the receipts and other print previews in Chinese, English and Uyghur, looking for
 * cut or untranslated text.
 */
#include "desktop/printing/desktop_receipt_print_dialog.h"

#include "core/share/share_media_service.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/system_image_print_io.h"
#include "core/widgets/app_toast.h"
#include "features/printing/presentation/barcode_print_label_preview.h"
#include "features/printing/presentation/receipt_previews.h"
#include "features/printing/presentation/receipt_print_page.h"
#include "features/printing/presentation/repair_print_page.h"
#include "features/shop/presentation/shop_poster_canvas.h"
#include "support/cut_labels.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"
#include "support/untranslated_texts.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {
namespace desktop_receipt_print_dialog_test {

// Album copies go into a folder of the test's own.
class AlbumFolder : public ShareDesktopServices
{
public:
    // The folder is neither checked nor created here, so a test can hand over a path that cannot
    // exist and watch the save fail.
    explicit AlbumFolder(QString folder) : m_folder(std::move(folder)) {}
    QString picturesFolder() const override { return m_folder; }
    // Reports success without opening a file manager on the machine that runs the tests.
    bool revealFolder(const QString &) override { return true; }

private:
    QString m_folder;
};

// Signed in as the owner before each test. gtest builds a new fixture object per test, so the shop
// and the album folder are fresh each time.
class ReceiptPrintScreen : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the shop's routes are installed on the backend it provides.
        WidgetFixture::SetUp();
        installSampleShop(shop, backend);
        // Signed in as the shop's owner, with the token the sample shop knows.
        for (const SampleAccount &account : shop.accounts())
            if (!account.isStaff())
                runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
    }
    void TearDown() override
    {
        // The replaced functions capture local variables of the test by reference, and those are
        // gone by now. Putting the real ones back keeps a later print from calling into them.
        resetSystemImagePrintRoadsForTesting();
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }
    // Returns a loaded page owned by the window. The load is only checked with EXPECT, so after a
    // timeout the test goes on with an unfinished page and fails at its own checks.
    ToolReceiptPrintPage *openPage(QVariantMap arguments)
    {
        ReceiptPrintPageOptions options;
        // One millisecond per progress step, so a print runs through its progress without real
        // waiting.
        options.progressStep = std::chrono::milliseconds(1);
        options.shareDesktop = std::make_shared<AlbumFolder>(album.path());
        auto *page = new ToolReceiptPrintPage(std::move(arguments), options, window.get());
        page->resize(780, 520);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        return page;
    }
    // An empty string means that no toast is showing.
    static QString toast()
    {
        const auto shown = AppToast::visible();
        return shown ? shown->text : QString();
    }
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    // Deleted with the fixture, together with the pictures saved in it. Being new for each test,
    // it lets a test count the files in it exactly.
    QTemporaryDir album;
};

} // namespace desktop_receipt_print_dialog_test
} // namespace

using desktop_receipt_print_dialog_test::ReceiptPrintScreen;

// The large window gives 800 x 620. The small one gives 580 x 480, which still fits inside its 700
// x 500.
TEST(DesktopReceiptPrintDialog, SizeFollowsTheWindow)
{
    EXPECT_EQ(desktopReceiptPrintDialogSize({1366, 768}), QSize(800, 620));
    EXPECT_EQ(desktopReceiptPrintDialogSize({700, 500}), QSize(580, 480));
}

TEST_F(ReceiptPrintScreen, RestoresTheStoredForm)
{
    // The stored size name decides: "240*140" selects form 1, the invoice. storedSizeIndex() is
    // static and reads the storage, so no page is needed.
    runTask(AppStorage::setJson(QStringLiteral("receiptLabelSize"), json::object{{"name", "240*140"}}));
    EXPECT_EQ(ToolReceiptPrintPage::storedSizeIndex(), 1);
    // Removed so that the template style alone decides from here on. Neither "standard" nor "a4"
    // selects the invoice form.
    runTask(AppStorage::remove(QStringLiteral("receiptLabelSize")));
    runTask(AppStorage::setString(QStringLiteral("receiptTemplateStyle"), QStringLiteral("standard")));
    EXPECT_EQ(ToolReceiptPrintPage::storedSizeIndex(), 0);
    runTask(AppStorage::setString(QStringLiteral("receiptTemplateStyle"), QStringLiteral("a4")));
    EXPECT_EQ(ToolReceiptPrintPage::storedSizeIndex(), 0);
}

TEST_F(ReceiptPrintScreen, PrintsTheSaleOnTheComputersPrinter)
{
    QList<QSize> printed;
    // The first function receives the picture and answers whether it was printed; the second opens
    // a picture file when the first has refused.
    setSystemImagePrintRoadsForTesting({[&printed](const QImage &image) {
                                            printed << image.size();
                                            return true;
                                        },
                                        [](const QUrl &) { return true; }});
    ToolReceiptPrintPage *page = openPage({{QStringLiteral("saleRecordId"), QStringLiteral("770008")}});
    EXPECT_FALSE(page->receipt().productName.isEmpty());
    // The order number is the sale id filled up with zeros to eight digits: 770008 becomes
    // 00770008.
    EXPECT_EQ(page->receipt().orderNo, QStringLiteral("00770008"));
    EXPECT_EQ(page->receipt().operatorName, QStringLiteral("演示店员"));
    EXPECT_EQ(page->receipt().storeName, QStringLiteral("Quindaroz 演示店"));

    runTask(page->startPrint());
    // Exactly one picture in the thermal form's size. A change to the ticket's layout shows up
    // here as another height.
    EXPECT_EQ(printed, QList<QSize>{QSize(400, 639)});
    EXPECT_EQ(page->printProgress(), 100);
    EXPECT_FALSE(page->isPrinting());
    EXPECT_EQ(toast(), QStringLiteral("打印完成"));

    // The invoice sheet prints from its preview, captured at 240 x 140 mm in printer dots.
    page->selectSize(1);
    // Choosing a form stores it at once, without waiting for a print, so the next page opens with
    // it.
    EXPECT_EQ(AppStorage::getString(QStringLiteral("receiptTemplateStyle")).value_or(QString()), QStringLiteral("invoice"));
    runTask(page->startPrint());
    ASSERT_EQ(printed.size(), 2);
    // 1918 dots across 240 mm is just under 8 dots per millimetre. The list now holds two
    // pictures, the thermal one still first.
    EXPECT_EQ(printed[1].width(), 1918);

    // Without a printer the picture opens for printing by hand, and the toast says only that.
    QList<QUrl> opened;
    // Replaces both functions on the page already open: the printer now refuses, so the print has
    // to fall back to opening the picture.
    setSystemImagePrintRoadsForTesting({[](const QImage &) { return false; },
                                        [&opened](const QUrl &url) {
                                            opened << url;
                                            return true;
                                        }});
    runTask(page->startPrint());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(toast(), QStringLiteral("已打开图片，请使用电脑打印机打印"));
    // Opening a picture is not a finished print, so the progress goes back to 0 instead of staying
    // at 100.
    EXPECT_EQ(page->printProgress(), 0);
    // The opened picture is a real file outside the test's own folder, so the test removes it.
    QFile::remove(opened[0].toLocalFile());
}

TEST_F(ReceiptPrintScreen, ACancelledPrintLeavesTheNewerPrintsProgress)
{
    int holds = 0;
    bool release = false;
    setSystemImagePrintRoadsForTesting({[&](const QImage &) {
                                            // Counts the pictures handed over, then waits for
                                            // release while still running the event loop, so the
                                            // page can go on handling events.
                                            ++holds;
                                            (void)QTest::qWaitFor([&] { return release; }, 20000);
                                            return true;
                                        },
                                        [](const QUrl &) { return true; }});
    ToolReceiptPrintPage *page = openPage({{QStringLiteral("saleRecordId"), QStringLiteral("770008")}});
    // The print is cancelled while the printer still has it.
    startDetached(page->startPrint());
    // Lets the print get well under way before cancelling; a cancel at progress 0 would not show
    // that the progress is put back.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->printProgress() >= 42; }, 20000));
    page->cancelPrint();
    EXPECT_EQ(page->printProgress(), 0);
    EXPECT_EQ(toast(), QStringLiteral("已取消打印"));
    release = true;
    // One picture reached the printer and the print has ended, so the checks below see the final
    // state and not one in between.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holds == 1 && !page->isPrinting(); }, 20000));
    // The cancelled print still reports, but it does not claim the progress.
    EXPECT_EQ(page->printProgress(), 0);
    // The printer answered true, so the completion toast replaces the cancel toast. Without the
    // cancel the progress would now be 100, as in the previous test.
    EXPECT_EQ(toast(), QStringLiteral("打印完成"));
}

TEST_F(ReceiptPrintScreen, SavesThePictureIntoTheAlbumOnlyWhenTheCopyExists)
{
    ToolReceiptPrintPage *page = openPage({{QStringLiteral("saleRecordId"), QStringLiteral("770008")}});
    runTask(page->saveReceiptImage());
    EXPECT_EQ(toast(), QStringLiteral("已保存到相册"));
    // The file on disk is the proof; the toast alone would not show that a copy was made.
    const QStringList saved = QDir(album.path()).entryList({QStringLiteral("qnz_receipt_*.png")}, QDir::Files);
    EXPECT_EQ(saved.size(), 1);

    // An album that cannot be written (its folder would sit below a plain file): the save failure, not "saved".
    QFile plainFile(album.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // Built by hand because openPage() always passes the writable album folder.
    auto *blocked = new ToolReceiptPrintPage({{QStringLiteral("saleRecordId"), QStringLiteral("770008")}},
                                             ReceiptPrintPageOptions{std::chrono::milliseconds(1), {},
                                                                     std::make_shared<desktop_receipt_print_dialog_test::AlbumFolder>(
                                                                         album.filePath(QStringLiteral("not-a-folder/album")))},
                                             window.get());
    blocked->show();
    ASSERT_TRUE(QTest::qWaitFor([blocked] { return !blocked->isLoading(); }, 20000));
    runTask(blocked->saveReceiptImage());
    // The wording of the failure is left open. The toast must be there and must differ from the
    // success text, which the first page's save has just shown.
    EXPECT_NE(toast(), QStringLiteral("已保存到相册"));
    EXPECT_FALSE(toast().isEmpty());
}

// Both forms at the window's smallest size, 1280 x 800, in each language: no text of the dialog is cut (the
// invoice form's tip is the longest line of its header).
TEST_F(ReceiptPrintScreen, ShowsBothFormsWholeInEveryLanguage)
{
    // An ASSERT inside this lambda leaves only the lambda, so after a failure the test still goes
    // on to the next form and language.
    const auto capture = [this](const QString &name, int form) {
        ToolReceiptPrintPage *page = nullptr;
        // The task lasts as long as the dialog is open, so it is started detached; the page is
        // then looked up in the window until it exists and has loaded.
        startDetached(showDesktopReceiptPrintDialog(window.get(), {{QStringLiteral("saleRecordId"), QStringLiteral("770008")}}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                page = window->findChild<ToolReceiptPrintPage *>();
                return page && !page->isLoading();
            },
            20000));
        // Form 0 is selected explicitly too, because the choice is stored: the invoice capture of
        // one language would otherwise decide the form the next language opens with.
        page->selectSize(form);
        auto *dialog = window->findChild<QDialog *>(QStringLiteral("desktopReceiptPrintDialog"));
        ASSERT_NE(dialog, nullptr);
        settleEvents();
        test_shots::keep(dialog, name);
        // The cut texts are joined and compared with an empty string, so a failure prints the
        // texts themselves.
        EXPECT_EQ(cutLabels(dialog).join(QLatin1Char('\n')), QString()) << name.toStdString();
        dialog->close();
        // Waits until the dialog is destroyed, not just hidden; otherwise the next capture could
        // find the old dialog and page by the same lookup.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->findChild<QDialog *>(QStringLiteral("desktopReceiptPrintDialog")); }, 20000));
    };
    capture(QStringLiteral("receipt_thermal_zh.png"), 0);
    capture(QStringLiteral("receipt_invoice_zh.png"), 1);
    // The language changes only between dialogs, so each one is built in the language it is
    // checked in.
    runTask(languages->setLanguage(QStringLiteral("en")));
    capture(QStringLiteral("receipt_thermal_en.png"), 0);
    capture(QStringLiteral("receipt_invoice_en.png"), 1);
    runTask(languages->setLanguage(QStringLiteral("ug")));
    capture(QStringLiteral("receipt_thermal_ug.png"), 0);
    capture(QStringLiteral("receipt_invoice_ug.png"), 1);
}

// The hand-off the inventory workbench leaves: a sold row that names its salesperson builds the receipt alone,
// without a request; one with a sale id but no salesperson has the page read that sale; a stale one is dropped
// and the page reads the sale it was opened for.
TEST_F(ReceiptPrintScreen, TheHandOffRowBuildsTheReceiptUnlessItLacksTheSalesperson)
{
    // age is how old the hand-off is in milliseconds, and saleReads how many times the page must
    // ask for the sale. A null productName means that the name must come from elsewhere than the
    // hand-off row.
    const struct {
        const char *why;
        qint64 age;
        const char *product;
        int saleReads;
        const char *operatorName;
        const char *productName;
    } cases[] = {
        {"a row with its salesperson", 1000,
         R"({"id":880069,"sale_record_id":"770008","name":"交接机","sale_operator_name":"交接店员","sale_price":"999"})", 0,
         "交接店员", "交接机"},
        {"a row without a salesperson", 1000, R"({"id":880069,"sale_record_id":"770008","name":"交接机"})", 1,
         "演示店员", nullptr},
        {"a stale hand-off", 60001,
         R"({"id":880069,"sale_record_id":"770008","name":"交接机","sale_operator_name":"交接店员"})", 1, "演示店员",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        json::object record;
        // Dated back by the case's age: 1000 ms is still accepted, while 60001 ms, just over a
        // minute, is stale.
        record["timestamp"] = QDateTime::currentMSecsSinceEpoch() - c.age;
        record["sale_record_id"] = "770008";
        record["product"] = parseJson(std::string_view(c.product))->as_object();
        runTask(AppStorage::setJson(QStringLiteral("receipt_print_data"), record));
        // The cases share one backend, so the counts below would otherwise include the previous
        // page's requests.
        backend.clearRequests();
        ToolReceiptPrintPage *page = openPage({{QStringLiteral("saleRecordId"), QStringLiteral("770008")}});
        EXPECT_EQ(backend.countTo("/api/get-sale-record.php"), c.saleReads);
        if (c.saleReads == 0) {
            // A complete row needs neither the sale nor the product looked up.
            EXPECT_EQ(backend.countTo("/api/get-product-detail.php"), 0);
        }
        EXPECT_EQ(page->receipt().operatorName, QString::fromUtf8(c.operatorName));
        if (c.productName)
            EXPECT_EQ(page->receipt().productName, QString::fromUtf8(c.productName));
        else
            EXPECT_NE(page->receipt().productName, QStringLiteral("交接机"));
        // Holds for the incomplete and the stale row as well: the entry is removed whether or not
        // its contents were used.
        EXPECT_FALSE(AppStorage::getJson(QStringLiteral("receipt_print_data")).has_value()) << "the hand-off is used once";
        delete page;
    }
}

// Each preview that paints a record's texts among its own captions names those texts: in English and Uyghur the
// record's Chinese (the sample sale's goods, staff member and shop, a repair's customer and fault, a product's name)
// passes the untranslated-text check, while in Chinese every caption still counts as the client's, though a reply
// carried each word the preview shows.
TEST_F(ReceiptPrintScreen, PreviewsNameTheShopTextsTheyPaint)
{
    // A case holds a function and not a finished widget, because the preview is built anew for
    // each language. The widget returned may sit deep inside a page.
    struct PreviewCase {
        const char *name;
        std::function<QWidget *(QWidget *window)> make;
        // A text the preview must show in the language of the moment, when any.
        std::function<QString()> mustShow = {};
    };
    const auto receipt = [this](int size) {
        // Captures the size by value, since the returned function is called long after this call
        // has ended.
        return [this, size](QWidget *) -> QWidget * {
            ToolReceiptPrintPage *page = openPage({{QStringLiteral("saleRecordId"), QStringLiteral("770008")}});
            page->selectSize(size);
            if (size == 0)
                return page->findChild<ThermalTicketPreview *>();
            return page->findChild<InvoiceTicketPreview *>();
        };
    };
    // A sale of goods without a name from a shop without one, opened in Chinese and shown after a switch: the
    // client's stand-ins read in the language of the moment.
    const auto unnamedSale = [this](int size) {
        return [this, size](QWidget *) -> QWidget * {
            // The language being tested is remembered, the page is opened in Chinese, and the
            // language is put back at the end. A preview that kept the text it was opened with
            // would then still show Chinese.
            const QString shown = languages->language();
            runTask(languages->setLanguage(QStringLiteral("zh")));
            json::object record;
            record["timestamp"] = QDateTime::currentMSecsSinceEpoch();
            record["sale_record_id"] = "770008";
            // The goods have no name, but the salesperson is there and the time is fresh, so the
            // page builds the receipt from this row without reading the sale, which would bring
            // the name back.
            record["product"] = json::object{{"id", 880069}, {"sale_record_id", "770008"},
                                             {"sale_operator_name", "交接店员"}, {"sale_price", "999"}};
            runTask(AppStorage::setJson(QStringLiteral("receipt_print_data"), record));
            const json::object signedIn = AppStorage::userInfo().value_or(json::object{});
            // The shop's name has several sources, and each has to be emptied: three possible keys
            // in the stored user, then the store reply below.
            json::object nameless = signedIn;
            for (const char *key : {"store_name", "shop_name", "storeName"})
                nameless.erase(key);
            const QString token = AppStorage::token().value_or(QString());
            runTask(AppStorage::saveAuth(token, nameless, QStringLiteral("boss")));
            backend.on("GET", "/api/get-store-simple.php", TestBackend::Response{.body = R"({"success":true,"data":{}})"});
            ToolReceiptPrintPage *page = openPage({{QStringLiteral("saleRecordId"), QStringLiteral("770008")}});
            // The sign-in is put back only after the page has loaded, as the nameless user must
            // still be stored while it reads. The cases that follow need the shop's name again.
            runTask(AppStorage::saveAuth(token, signedIn, QStringLiteral("boss")));
            page->selectSize(size);
            runTask(languages->setLanguage(shown));
            if (size == 0)
                return page->findChild<ThermalTicketPreview *>();
            return page->findChild<InvoiceTicketPreview *>();
        };
    };
    // Evaluated when the check runs, not when the table is built, so it gives the text in the
    // language of the moment.
    const auto storeStandIn = [this] {
        return AppScope::t(window.get(), QStringLiteral("receiptPrintPage.preview.storeFallback"), QString());
    };
    const PreviewCase cases[] = {
        {"thermal receipt", receipt(0)},
        {"invoice sheet", receipt(1)},
        {"thermal receipt of a nameless sale", unnamedSale(0), storeStandIn},
        {"invoice sheet of a nameless sale", unnamedSale(1), storeStandIn},
        {"shop poster",
         [this](QWidget *window) -> QWidget * {
             auto *canvas = new ShopPosterCanvas(1, window);
             ShopPosterContent content;
             content.shopName = QStringLiteral("老街手机店");
             content.ownerName = QStringLiteral("张老板");
             content.phone = QStringLiteral("13800000000");
             content.address = QStringLiteral("解放路12号");
             // The poster is told only whether to use English; for Uyghur this is false and it
             // paints its Chinese.
             content.english = languages->language() == QLatin1String("en");
             canvas->setContent(content);
             canvas->show();
             return canvas;
         }},
        {"repair label",
         [](QWidget *window) -> QWidget * {
             // The page takes the repair as percent-encoded JSON in its argument, so no repair has
             // to be stored or requested.
             const QString handed = QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral(
                 R"({"order_no":"WX-1","device_model":"华为 P60","customer_name":"张老板","fault_desc":"屏幕碎了"})")));
             auto *page = new RepairPrintPage({{QStringLiteral("repair"), handed}}, {}, window);
             page->resize(520, 720);
             page->show();
             EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
             return page->findChild<RepairLabelPreview *>();
         }},
        {"barcode label",
         [](QWidget *window) -> QWidget * {
             auto *preview = new BarcodeLabelPreview(window);
             BarcodeLabelInputs inputs;
             inputs.title = QStringLiteral("华为 P60 国行");
             inputs.spec = QStringLiteral("曜金黑 256G");
             inputs.remark = QStringLiteral("屏幕完好");
             inputs.code = QStringLiteral("690123456789");
             inputs.imei = QStringLiteral("358035247431921");
             inputs.storeName = QStringLiteral("老街手机店");
             // The prefix as the barcode page hands it over, in the language of the moment.
             inputs.remarkPrefix = AppScope::t(window, QStringLiteral("barcodePrintPage.preview.remarkPrefix"),
                                               QStringLiteral("备注："));
             preview->setInputs(inputs);
             preview->show();
             return preview;
         }},
    };
    // The table is built once, but every preview is made again for each language, seven cases in
    // three languages giving 21 widgets, each deleted before the next.
    for (const char *language : {"en", "ug", "zh"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        for (const PreviewCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + language);
            QWidget *preview = c.make(window.get());
            ASSERT_NE(preview, nullptr);
            // The texts are read from what is painted, so the preview must be on screen first.
            ASSERT_TRUE(QTest::qWaitFor([preview] { return preview->isVisible(); }, 20000));
            if (c.mustShow) {
                // Word by word: a painted line of two scripts is read in the order it is drawn.
                const QStringList words = c.mustShow().split(u' ', Qt::SkipEmptyParts);
                QStringList everyText;
                bool shown = false;
                for (const ShownText &text : shownTexts(preview)) {
                    everyText << text.text;
                    // All the words must stand in one and the same painted text. Order does not
                    // matter, but words spread over two texts do not count.
                    shown = shown || std::ranges::all_of(words, [&text](const QString &word) {
                                return text.text.split(u' ', Qt::SkipEmptyParts).contains(word);
                            });
                }
                EXPECT_TRUE(shown) << c.mustShow().toStdString() << " among\n" << everyText.join(u'\n').toStdString();
            }
            // The poster has no Uyghur of its own: in Uyghur it shows its Chinese, so only English is read there.
            const bool posterInUyghur = QLatin1String(c.name) == QLatin1String("shop poster")
                                        && QLatin1String(language) == QLatin1String("ug");
            if (posterInUyghur) {
                // nothing to read
            } else if (QLatin1String(language) != QLatin1String("zh")) {
                // The list of known data texts is left empty, so Chinese in the preview is excused
                // only by the marks the preview itself sets on the record's texts.
                const QStringList faults = untranslatedTexts(preview, {}, ShopMarks::fromData);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            } else {
                QStringList everyText;
                for (const ShownText &shown : shownTexts(preview))
                    everyText << shown.text;
                // The opposite check: every painted text is passed as if a reply had carried it,
                // and some must still be reported as the client's own. A preview that marked all
                // its texts as the shop's would come out empty here and fail.
                EXPECT_FALSE(untranslatedTexts(preview, everyText, ShopMarks::fromData).isEmpty())
                    << everyText.join(u'\n').toStdString();
            }
            // Climbs to the widget standing directly in the window. For a receipt or repair label
            // that is the page around the preview, which would stay behind if only the preview
            // were deleted; the poster and barcode previews are that widget themselves.
            QWidget *made = preview;
            while (made->parentWidget() && made->parentWidget() != window.get())
                made = made->parentWidget();
            delete made;
        }
    }
}

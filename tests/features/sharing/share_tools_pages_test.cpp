// The product share page and the poster template page over the sample shop: what the card shows of a record's
// pictures (keys of the image host, allowed local files, nothing else), the template list's reloads and the
// zooming preview.
#include "features/sharing/presentation/tool_poster_template_page.h"
#include "features/sharing/presentation/tool_product_share_page.h"

#include "core/network/api_client.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/app_image_preview_slide.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/held_reply.h"
#include "support/popup_menus.h"

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QUrl>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace {
namespace share_tools_pages_test {

// Opens the product share page and the poster template page in the sample shop's window and checks
// what a user would see, copy, save or cause to be requested. A test typically passes or stores a
// record, shows the page, waits for isLoading() to end and then reads the card, the derived text
// or the template list. Loads, downloads and language switches finish asynchronously, so results
// are polled with the event loop running. labelTexts() and specLines() give the texts as
// translated for the current language, and specLines() also tells which runs are marked as the
// shop's. Static hooks on the template page replace its dialogs, and TearDown resets them.
class ShareToolsPagesTest : public SampleShopWidgetFixture
{
protected:
    void TearDown() override
    {
        // The hooks are static and outlive the page. A confirm hook left in place would reach the
        // next test, and the one set below refers to a local variable of its test.
        ToolPosterTemplatePage::setConfirmForTesting(nullptr);
        ToolPosterTemplatePage::setPreviewDialogForTesting(true);
        SampleShopWidgetFixture::TearDown();
    }
    // Polls until a toast with text is up and returns that text, or an empty string after 20 s,
    // which then fails the caller's comparison. The toast is dismissed so that a second call
    // cannot pick up the same one.
    QString waitToast()
    {
        QString text;
        (void)QTest::qWaitFor([&] {
            const auto visible = AppToast::visible();
            text = visible ? visible->text : QString();
            return !text.isEmpty();
        }, 20000);
        AppToast::dismiss();
        return text;
    }
    QStringList labelTexts(QWidget *root)
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>()) {
            const auto *text = qobject_cast<Text *>(label);
            // A Text built from a span is translated through the scope nearest to it, or with a
            // null dictionary where there is no scope. Other labels give their text() as it
            // stands.
            texts << (text && text->span() ? Text::translateSpan(AppScope::maybeOf(label) ? &AppScope::maybeOf(label)->i18n() : nullptr,
                                                                 *text->span()).plainText()
                                           : label->text());
        }
        return texts;
    }
    // Each attribute line of the card as shown, with the runs shown as the shop's.
    static std::vector<std::pair<QString, QStringList>> specLines(QWidget *card)
    {
        // Pairs the whole translated line with its shop runs. 【价格】￥1299 from a typed record gives
        // {"￥1299"} as its runs; the same line from the fixed sample gives an empty list.
        std::vector<std::pair<QString, QStringList>> lines;
        for (Text *line : card->findChildren<Text *>(QStringLiteral("productShareSpec"))) {
            if (!line->span())
                continue;
            QStringList shop;
            // Just the direct children of the span are looked at; a shop run nested deeper would
            // not be listed.
            for (const TextSpan &run : line->span()->children)
                if (run.shop)
                    shop << run.text;
            const AppScope *scope = AppScope::maybeOf(line);
            lines.emplace_back(Text::translateSpan(scope ? &scope->i18n() : nullptr, *line->span()).plainText(), shop);
        }
        return lines;
    }
};

} // namespace share_tools_pages_test
} // namespace

using share_tools_pages_test::ShareToolsPagesTest;

TEST_F(ShareToolsPagesTest, ProductShareShowsTheStoredProductAndCopiesItsText)
{
    // The stored record and the one passed to the page name different products, so a card showing
    // iPhone 15 proves that the stored one wins.
    runTask(AppStorage::setJson(QStringLiteral("shareProductData"),
                                jsonObj(R"({"name":"iPhone 15","storage":256,"battery_health":92,"color":"黑色","retail":4999})")));
    auto *page = new ToolProductSharePage({{QStringLiteral("productData"), QStringLiteral(R"({"name":"other"})")}}, window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("shareProductData")).has_value()) << "read once and removed";
    // The name line is followed by an empty line and then one line per attribute. The bare numbers
    // gain their units here: 256 becomes 256GB, 92 becomes 92% and 4999 becomes ￥4999.
    EXPECT_EQ(page->derived().shareText.split(QLatin1Char('\n')),
              (QStringList{QString::fromUtf8("\xF0\x9F\x93\xB1 iPhone 15"), QString(), QStringLiteral("【内存】256GB"),
                           QStringLiteral("【颜色】黑色"), QStringLiteral("【电池】92%"), QStringLiteral("【价格】￥4999")}));
    EXPECT_TRUE(labelTexts(page->card()).contains(QStringLiteral("【价格】￥4999")));

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("productShareAction")), Qt::LeftButton);
    // The record has no pictures, so the toast speaks of the images, yet the text must have
    // reached the clipboard all the same.
    EXPECT_EQ(waitToast(), QStringLiteral("暂无可保存的图片"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->derived().shareText);
    settleEvents();
    keepShot(page, QStringLiteral("product_share_zh"));
}

TEST_F(ShareToolsPagesTest, ProductShareOfASampleProductWithPicturesInEnglish)
{
    setEnglish(true);
    // %1 is filled with the test backend's address in both pictures, so the downloads further down
    // go to that backend.
    const QString data = QStringLiteral(R"({"id":"p-missing","name":"华为 Mate 60","storage":"256","color":"雅川青","retail":"5999",)"
                                        R"("images":["%1/images/products/p01.png","%1/images/products/p02.png"]})")
                             .arg(backend.baseUrl());
    auto *page = new ToolProductSharePage({{QStringLiteral("productData"), data}}, window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    EXPECT_EQ(page->derived().images.size(), 2);
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("productShareAction"))->text(), QStringLiteral("Copy Text and Save Images"));
    settleEvents();
    keepShot(page, QStringLiteral("product_share_en"));

    // Both pictures are downloaded and saved (on the desktop: copied into Pictures).
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("productShareAction")), Qt::LeftButton);
    EXPECT_EQ(waitToast(), QStringLiteral("Text copied and images saved"));
    // The folder is counted right after the toast without another wait, so the toast must not
    // appear before both files are written.
    EXPECT_EQ(QDir(desktop->pictures).entryList(QDir::Files).size(), 2);
    // A record's picture naming a file outside the application's folders is never read.
    EXPECT_FALSE(runTask(page->resolveFile(QStringLiteral("/etc/hosts"))).has_value());
    // The address ends in ?x=1, but the file must still end in .png: the suffix has to be taken
    // from the path without its query.
    const std::optional<QString> saved = runTask(page->resolveFile(backend.baseUrl() + QStringLiteral("/images/products/p01.png?x=1")));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->endsWith(QStringLiteral(".png")));
}

// A switch while the card is open: its captions read in the new language, the record's model as typed and
// marked as the shop's; the fixed sample, the client's own words, reads in the new language too.
TEST_F(ShareToolsPagesTest, ProductShareCardFollowsALiveLanguageSwitch)
{
    using Lines = std::vector<std::pair<QString, QStringList>>;
    // This record has a model and no name, so the model has to serve as the product's identity on
    // the card too.
    auto *typed = new ToolProductSharePage({{QStringLiteral("productData"), QStringLiteral(R"({"model":"测试型号","retail":"1299"})")}},
                                           window.get());
    typed->resize(520, 760);
    typed->show();
    ASSERT_TRUE(QTest::qWaitFor([typed] { return !typed->isLoading(); }, 20000));
    // Opened without a record, the page falls back to its fixed sample. Both pages are loaded
    // before the switch, so the same switch has to reach two open cards.
    auto *sample = new ToolProductSharePage({}, window.get());
    sample->resize(520, 760);
    sample->show();
    ASSERT_TRUE(QTest::qWaitFor([sample] { return !sample->isLoading(); }, 20000));
    EXPECT_EQ(specLines(typed->card()), (Lines{{QStringLiteral("【型号】测试型号"), {QStringLiteral("测试型号")}},
                                              {QStringLiteral("【价格】￥1299"), {QStringLiteral("￥1299")}}}));
    EXPECT_TRUE(labelTexts(typed->card()).contains(QStringLiteral("暂无商品图片")));

    setEnglish(true);
    // Just the captions change. The shop runs stay the same as in Chinese, which shows that typed
    // values do not go through the dictionary.
    const Lines english{{QStringLiteral("【Model】测试型号"), {QStringLiteral("测试型号")}}, {QStringLiteral("【Price】￥1299"), {QStringLiteral("￥1299")}}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return specLines(typed->card()) == english; }, 20000)) << specLines(typed->card()).front().first.toStdString();
    // This label is no attribute line, so its change is awaited separately from the lines above.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !labelTexts(typed->card()).contains(QStringLiteral("暂无商品图片")); }, 20000));
    EXPECT_TRUE(labelTexts(typed->card()).contains(QStringLiteral("No product images")));
    auto *identity = typed->card()->findChild<QLabel *>(QStringLiteral("productShareIdentity"));
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->text(), QStringLiteral("测试型号"));
    EXPECT_TRUE(showsShopText(identity));
    EXPECT_EQ(typed->findChild<QLabel *>(QStringLiteral("productShareTitle"))->text(), QStringLiteral("Share Product"));

    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The price reads the same as on the typed card, but its run list is empty: the sample's
        // values count as the client's own words, and so its model is translated.
        return specLines(sample->card()) == Lines{{QStringLiteral("【Model】Sample model"), {}}, {QStringLiteral("【Price】￥1299"), {}}};
    }, 20000)) << specLines(sample->card()).front().first.toStdString();
    auto *sampleIdentity = sample->card()->findChild<QLabel *>(QStringLiteral("productShareIdentity"));
    ASSERT_NE(sampleIdentity, nullptr);
    EXPECT_FALSE(sampleIdentity->text().contains(QStringLiteral("测试"))) << sampleIdentity->text().toStdString();
    EXPECT_FALSE(showsShopText(sampleIdentity));

    // Right to left the price line keeps its look, though its caption no longer reads "价格".
    runTask(languages->setLanguage(QStringLiteral("ug")));
    // Finds the line by its amount, which reads the same in each language, and searches again on
    // each call, so no pointer is kept across a card that a switch may have rebuilt.
    const auto priceLine = [&]() -> Text * {
        for (Text *line : typed->card()->findChildren<Text *>(QStringLiteral("productShareSpec")))
            if (line->span() && line->span()->plainText().contains(QStringLiteral("￥1299")))
                return line;
        return nullptr;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const Lines lines = specLines(typed->card());
        // The empty check comes first because back() on an empty vector is undefined, and the
        // polling may look at the card while it is being rebuilt.
        return !lines.empty() && lines.back().first == QStringLiteral("【باھا】￥1299");
    }, 20000)) << specLines(typed->card()).back().first.toStdString();
    ASSERT_NE(priceLine(), nullptr);
    EXPECT_TRUE(priceLine()->styleSheet().contains(QStringLiteral("font-weight: 700"))) << priceLine()->styleSheet().toStdString();
    settleEvents();
    keepShot(typed, QStringLiteral("product_share_ug"));
}

// A store's card: the stand-ins for what the store left blank are the client's words, in the language of every
// switch, in the card and in the copied text; what the shop typed stays as typed, a dictionary word included.
TEST_F(ShareToolsPagesTest, StoreShareStandInsAreTheClientsWordsAndTheShopsValuesStayAsTyped)
{
    using Lines = std::vector<std::pair<QString, QStringList>>;
    // The name is blank and there is no phone at all, while the owner was typed as 未设置, the very
    // word the client shows for an unset value.
    auto *page = new ToolProductSharePage(
        {{QStringLiteral("productData"), QStringLiteral(R"({"type":"store","name":"","owner":"未设置","address":"解放路 1 号"})")}},
        window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    // In Chinese the owner and phone values read alike; just the run lists tell them apart,
    // {"未设置"} for the typed one and {} for the client's.
    EXPECT_EQ(specLines(page->card()), (Lines{{QStringLiteral("【店铺】店铺名称"), {}},
                                             {QStringLiteral("【店主】未设置"), {QStringLiteral("未设置")}},
                                             {QStringLiteral("【电话】未设置"), {}},
                                             {QStringLiteral("【地址】解放路 1 号"), {QStringLiteral("解放路 1 号")}}}));

    setEnglish(true);
    // The switch separates the two: the client's phone value becomes "Not set", while the owner's
    // typed 未设置 stays.
    const Lines english{{QStringLiteral("【Store】Store name"), {}},
                        {QStringLiteral("【Owner】未设置"), {QStringLiteral("未设置")}},
                        {QStringLiteral("【Phone】Not set"), {}},
                        {QStringLiteral("【Address】解放路 1 号"), {QStringLiteral("解放路 1 号")}}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return specLines(page->card()) == english; }, 20000))
        << specLines(page->card())[2].first.toStdString();
    // The closing line break makes the match cover the value to the end of its line, so text left
    // over behind it would fail.
    EXPECT_TRUE(page->derived().shareText.contains(QStringLiteral("【Phone】Not set\n"))) << page->derived().shareText.toStdString();
    EXPECT_TRUE(page->derived().shareText.contains(QStringLiteral("【Owner】未设置\n"))) << page->derived().shareText.toStdString();
    settleEvents();
    keepShot(page, QStringLiteral("store_share_en"));

    runTask(languages->setLanguage(QStringLiteral("ug")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const Lines lines = specLines(page->card());
        return lines.size() == 4 && lines[2].first == QStringLiteral("【تېلېفون】تەڭشەلمىگەن")
               && lines[1].first == QStringLiteral("【دۇكان ئىگىسى】未设置");
    }, 20000)) << specLines(page->card())[2].first.toStdString();
    settleEvents();
    keepShot(page, QStringLiteral("store_share_ug"));

    // Right to left the store's mark leads at the right edge, its name beside it; left to right at the left.
    const auto markAndName = [page] {
        auto *mark = page->card()->findChild<QLabel *>(QStringLiteral("productShareMark"));
        auto *name = page->card()->findChild<QLabel *>(QStringLiteral("productShareIdentity"));
        EXPECT_TRUE(mark && name);
        // Rectangles are returned by value, so the positions measured in one language stay valid
        // after the next switch replaces the labels. A label that is not found gives an empty
        // rectangle and a failed expectation instead of a crash.
        return std::pair{mark ? mark->geometry() : QRect(), name ? name->geometry() : QRect()};
    };
    const auto [ugMark, ugName] = markAndName();
    EXPECT_GT(ugMark.left(), page->card()->width() / 2) << ugMark.left();
    EXPECT_GE(ugMark.left(), ugName.right()) << ugMark.left() << " " << ugName.right();
    runTask(languages->setLanguage(QStringLiteral("zh")));
    // An ASSERT, since measuring a card that still has the right-to-left layout would say nothing
    // about the left-to-right one.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const Lines lines = specLines(page->card());
        return lines.size() == 4 && lines[0].first == QStringLiteral("【店铺】店铺名称");
    }, 20000));
    settleEvents();
    const auto [zhMark, zhName] = markAndName();
    EXPECT_LT(zhMark.right(), page->card()->width() / 2) << zhMark.right();
    EXPECT_LE(zhMark.right(), zhName.left()) << zhMark.right() << " " << zhName.left();
}

TEST_F(ShareToolsPagesTest, PosterTemplatesSelectDeleteAndPreview)
{
    // With the dialog on, a preview lasts until that dialog is closed. Turning it off lets
    // runTask() below wait for previewTemplate() to finish.
    ToolPosterTemplatePage::setPreviewDialogForTesting(false);
    bool asked = false;
    // Stands where the confirmation dialog would be: it records that it was asked, checks the
    // template's name and agrees. The name is taken by value, so the coroutine owns its copy.
    ToolPosterTemplatePage::setConfirmForTesting([&](QWidget *, QString name) -> QCoro::Task<bool> {
        asked = true;
        EXPECT_EQ(name, QStringLiteral("门店新品推荐"));
        co_return true;
    });
    auto *page = new ToolPosterTemplatePage(window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    ASSERT_EQ(page->templates().size(), 3u);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("posterTemplateCurrent"))->text(), QStringLiteral("当前模板: 系统默认模板"));
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("posterTemplateDelete0")), nullptr);
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("posterTemplateDelete3")), nullptr) << "public";
    settleEvents();
    keepShot(page, QStringLiteral("poster_templates_zh"));

    // Called directly on the system template. The refusal has to come before the question and
    // before the request: asked stays false, and the count of 1 is the list load alone.
    runTask(page->deleteTemplate(page->templates().at(0).as_object()));
    EXPECT_EQ(waitToast(), QStringLiteral("系统模板不可删除"));
    EXPECT_FALSE(asked);
    EXPECT_EQ(backend.countTo("/api/poster-template-manager.php"), 1) << "no delete request";

    // Template 7 is selected first, so the deletion below hits the one in use. The stored choice
    // must then return to 0, the default, and not go on naming a deleted template.
    runTask(page->selectTemplate(7, QStringLiteral("门店新品推荐")));
    EXPECT_EQ(AppStorage::getString(QStringLiteral("selected_template_id")).value_or(QString()), QStringLiteral("7"));
    runTask(page->deleteTemplate(page->templates().at(2).as_object()));
    EXPECT_TRUE(asked);
    EXPECT_EQ(AppStorage::getString(QStringLiteral("selected_template_id")).value_or(QString()), QStringLiteral("0"));
    EXPECT_EQ(page->templates().size(), 2u);

    runTask(page->previewTemplate(3));
    EXPECT_TRUE(page->previewUrl().startsWith(backend.baseUrl() + QStringLiteral("/images/"))) << page->previewUrl().toStdString();

    setEnglish(true);
    page->hide();
    page->show();
    settleEvents();
    keepShot(page, QStringLiteral("poster_templates_en"));
}

TEST_F(ShareToolsPagesTest, ProductSharePictureValuesResolveLikeTheInventoryListAndLocalFilesStayInside)
{
    // An allowed local file: one in the temporary folder.
    const QString allowed = QDir(QDir::tempPath()).filePath(QStringLiteral("share_local_picture.png"));
    // Written to disk so that the two cases naming it refer to a file that exists; its pixels do
    // not matter.
    QImage(8, 8, QImage::Format_RGB32).save(allowed);
    struct Case {
        QString value;
        QString shown; // "" when the value is dropped
    };
    // Image host keys and server paths are resolved to full addresses and a complete https address
    // is kept. A file URL in the temporary folder is reduced to its plain path; local files
    // elsewhere and blank values come back empty.
    const Case cases[] = {
        {QStringLiteral("products/p22.png"), AppImageUrl::resolveMediaUrl(QStringLiteral("products/p22.png"))},
        {QStringLiteral("https://cdn.example.com/a.jpg"), QStringLiteral("https://cdn.example.com/a.jpg")},
        {QStringLiteral("/uploads/inventory/a.jpg"), AppImageUrl::resolveMediaUrl(QStringLiteral("/uploads/inventory/a.jpg"))},
        {allowed, allowed},
        {QUrl::fromLocalFile(allowed).toString(), allowed},
        {QStringLiteral("file:///etc/hosts"), QString()},
        {QStringLiteral("/etc/hosts"), QString()},
        {QStringLiteral("file:///no/such/file.png"), QString()},
        {QStringLiteral("   "), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToolProductSharePage::displayImage(c.value), c.shown) << c.value.toStdString();
    // The table's expected value is itself computed by resolveMediaUrl, so this pins it to a
    // concrete result: products/p22.png lies under /images/ on the backend.
    EXPECT_TRUE(cases[0].shown.startsWith(backend.baseUrl() + QStringLiteral("/images/products/p22.png")))
        << cases[0].shown.toStdString();

    // The sample shop's used phone 880022 keeps its picture as a key of the image host: the card shows it.
    const json::object *product = shop->product("880022");
    ASSERT_NE(product, nullptr);
    auto *page = new ToolProductSharePage({{QStringLiteral("productData"), toJsonText(*product)}}, window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    ASSERT_EQ(page->derived().images, QStringList{cases[0].shown});
    // The page reads the product's detail after its first card and builds the card again with it: the picture is
    // looked up afresh on every look, never kept across that rebuild, until the read has ended.
    const auto shownPicture = [page] { return page->card()->findChild<AppNetworkImage *>(); };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        AppNetworkImage *picture = shownPicture();
        // A loaded picture alone is not enough, as it may belong to the first card. The detail
        // must have been answered exactly once and no request may be running before the picture
        // counts; the null check has to precede the call on it.
        return backend.answeredTo("/api/get-product-detail.php") == 1 && ApiClient::instance().runningRequests() == 0
               && picture && !picture->currentImage().isNull();
    }, 20000));
    ASSERT_NE(shownPicture(), nullptr);
    for (QLabel *label : page->card()->findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisibleTo(page->card()) && label->text() == QStringLiteral("图片加载失败"));
    settleEvents();
    keepShot(page, QStringLiteral("product_share_880022"));
    // The variable is used again for a second page, so the first one is deleted here by hand.
    delete page;

    // A record whose pictures name files of this machine shows none and so reads none.
    page = new ToolProductSharePage(
        {{QStringLiteral("productData"), QStringLiteral(R"({"name":"旧手机","images":["file:///etc/hosts","/etc/hosts"]})")}},
        window.get());
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    EXPECT_TRUE(page->derived().images.isEmpty());
    EXPECT_EQ(page->card()->findChild<AppNetworkImage *>(), nullptr);
    EXPECT_TRUE(labelTexts(page->card()).contains(QStringLiteral("暂无商品图片")));
    QFile::remove(allowed);
}

TEST_F(ShareToolsPagesTest, PosterTemplatesReloadOnF5AndOnAPullAndThePreviewZooms)
{
    auto *page = new ToolPosterTemplatePage(window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    ASSERT_EQ(backend.countTo("/api/poster-template-manager.php"), 1);
    auto *list = page->findChild<QScrollArea *>(QStringLiteral("posterTemplateList"));
    ASSERT_TRUE(list && list->isVisible());

    // F5 with the focus anywhere on the page.
    list->setFocus();
    // The key goes to the list and not to the page, which proves that the shortcut also works from
    // a child widget.
    QTest::keyClick(list, Qt::Key_F5);
    // isLoading() is also false before the reload has begun, so the wait needs the second request
    // as well as the end of the load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/poster-template-manager.php") == 2 && !page->isLoading(); }, 20000));

    // A pull from the top past the threshold.
    QWidget *viewport = list->viewport();
    const QPoint start(viewport->width() / 2, 20);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The pull comes in four moves, 40, 80, 120 and 160 pixels below the start, so the page sees a
    // drag that grows step by step.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(viewport, start + QPoint(0, 40 * step));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, 160));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/poster-template-manager.php") == 3 && !page->isLoading(); }, 20000));

    // The preview's poster zooms with the wheel, as in the image preview.
    startDetached(page->previewTemplate(3));
    // The preview was started detached because it ends just when its dialog closes; waiting for it
    // here would keep the test from ever reaching that dialog.
    QDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = page->findChild<QDialog *>(QStringLiteral("posterPreviewDialog"));
        return dialog && dialog->isVisible();
    }, 20000));
    auto *poster = dialog->findChild<AppImagePreviewSlide *>(QStringLiteral("posterPreviewImage"));
    ASSERT_NE(poster, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([poster] { return !poster->isLoading(); }, 20000));
    EXPECT_FALSE(poster->hasFailed());
    EXPECT_FALSE(poster->isZoomed());
    const QPointF centre = QRectF(poster->rect()).center();
    for (int turn = 0; turn < 3; ++turn) {
        // An angle delta of 120 is one notch of an ordinary wheel, so the loop turns it three
        // notches over the poster's centre. sendEvent() delivers at once and takes no ownership,
        // which is why the event can live on the stack.
        QWheelEvent wheel(centre, poster->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(poster, &wheel);
    }
    EXPECT_TRUE(QTest::qWaitFor([poster] { return poster->isZoomed(); }, 20000));
    // m11 is the horizontal scale of the transform, so a value above 1.0 means the poster is drawn
    // enlarged.
    EXPECT_GT(poster->transform().m11(), 1.0);
    keepShot(dialog, QStringLiteral("poster_preview_zoomed"));

    // "分享" pops its menu up over the preview: Escape closes the menu alone, an entry starts its share (the
    // poster is downloaded for it).
    auto *share = dialog->findChild<QPushButton *>(QStringLiteral("posterPreviewShare"));
    // QPointer turns null once the menu is destroyed, and the waits on !menu below rely on that. A
    // plain pointer would be left dangling.
    QPointer<QMenu> menu = pressForMenu(share);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(menu), (QStringList{QStringLiteral("分享给微信好友"), QStringLiteral("分享到朋友圈"),
                                              QStringLiteral("系统分享")}));
    // The baseline for both outcomes: after Escape the count must be unchanged, and after choosing
    // an entry it must have grown.
    const int requests = backend.requestCount();
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu; }, 20000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(backend.requestCount(), requests);
    menu = pressForMenu(share);
    ASSERT_TRUE(chooseMenuEntry(menu, QStringLiteral("系统分享")));
    // Waits for the backend to be idle as well, so the dialog is not closed while the poster's
    // download is still being answered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.requestCount() > requests && backend.idle() && !menu; }, 20000));
    EXPECT_TRUE(dialog->isVisible());
    // Closing the dialog lets the detached preview run to its end, and the wait below keeps the
    // test from finishing while it is still going.
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isPreviewing(); }, 20000));
}

TEST_F(ShareToolsPagesTest, PosterTemplatesRunOneLoadAtATime)
{
    const auto held = std::make_shared<HeldReply>();
    // Releases the reply when the scope ends. A failed ASSERT returns early, and the held request
    // would otherwise stay unanswered.
    const auto letGo = HeldReply::releasedAtExit(held);
    backend.on("GET", "/api/poster-template-manager.php", HeldReply::route(held, [](const TestBackend::Request &) {
        return TestBackend::json(R"({"success":true,"data":{"templates":[]}})");
    }));
    auto *page = new ToolPosterTemplatePage(window.get());
    page->resize(520, 760);
    page->show();
    // Waiting for the request to arrive, and not just for the page to show, makes certain that the
    // first load is running when F5 is pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->hasArrived(); }, 20000));
    // F5 and a pull while the first load runs start nothing.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_F5);
    // The first reply is still held at this point, so this returns just because a pull during a
    // load ends without waiting for that load.
    runTask(page->reloadByPull());
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    // Checked after the release, so it also shows that the F5 and the pull were dropped and not
    // queued behind the first load.
    EXPECT_EQ(backend.countTo("/api/poster-template-manager.php"), 1);
    EXPECT_EQ(page->templates().size(), 1u); // the built-in template
}

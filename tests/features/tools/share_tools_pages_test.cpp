// The product share page and the poster template page over the sample shop.
#include "features/tools/presentation/tool_poster_template_page.h"
#include "features/tools/presentation/tool_product_share_page.h"

#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace {
namespace share_tools_pages_test {

// The page hooks set by these tests are static, so they outlive the test that sets them and have
// to be put back before the next one runs.
class ShareToolsPagesTest : public SampleShopWidgetFixture
{
protected:
    void TearDown() override
    {
        // The confirm hook set by the poster test captures a local variable by reference. Left in
        // place, it would refer to a dead variable when a later test deletes a template.
        ToolPosterTemplatePage::setConfirmForTesting(nullptr);
        ToolPosterTemplatePage::setPreviewDialogForTesting(true);
        SampleShopWidgetFixture::TearDown();
    }
    // Polls for up to 5 seconds until a toast with text is visible, then dismisses it so that the
    // next call waits for its own toast. On a timeout it returns an empty string, so the failure
    // shows in the caller's comparison and not here.
    QString waitToast()
    {
        QString text;
        (void)QTest::qWaitFor([&] {
            const auto visible = AppToast::visible();
            text = visible ? visible->text : QString();
            return !text.isEmpty();
        }, 5000);
        AppToast::dismiss();
        return text;
    }
    // The search goes through the whole widget tree below the root and takes hidden labels too, so
    // a match proves that the text was set, not that it can be seen.
    QStringList labelTexts(QWidget *root)
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
};

} // namespace share_tools_pages_test
} // namespace

using share_tools_pages_test::ShareToolsPagesTest;

TEST_F(ShareToolsPagesTest, ProductShareShowsTheStoredProductAndCopiesItsText)
{
    // The stored product and the one in the route parameters carry different names, so the
    // expected text below shows that the stored one wins. It must be stored before the page is
    // built.
    runTask(AppStorage::setJson(QStringLiteral("shareProductData"),
                                jsonObj(R"({"name":"iPhone 15","storage":256,"battery_health":92,"color":"黑色","retail":4999})")));
    auto *page = new ToolProductSharePage({{QStringLiteral("productData"), QStringLiteral(R"({"name":"other"})")}}, window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 3000));
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("shareProductData")).has_value()) << "read once and removed";
    // The split keeps empty parts, so the blank line after the title appears as an empty string.
    // The numbers gain their units on the way: 256 becomes 256GB, 92 becomes 92% and 4999 becomes
    // ￥4999.
    EXPECT_EQ(page->derived().shareText.split(QLatin1Char('\n')),
              (QStringList{QString::fromUtf8("\xF0\x9F\x93\xB1 iPhone 15"), QString(), QStringLiteral("【内存】256GB"),
                           QStringLiteral("【颜色】黑色"), QStringLiteral("【电池】92%"), QStringLiteral("【价格】￥4999")}));
    EXPECT_TRUE(labelTexts(page->card()).contains(QStringLiteral("【价格】￥4999")));

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("productShareAction")), Qt::LeftButton);
    // This product has no pictures, yet its text is still copied. Waiting for the toast first
    // makes sure the action has got that far before the clipboard is read.
    EXPECT_EQ(waitToast(), QStringLiteral("暂无可保存的图片"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->derived().shareText);
    QTest::qWait(200);
    keepShot(page, QStringLiteral("product_share_zh"));
}

TEST_F(ShareToolsPagesTest, ProductShareOfASampleProductWithPicturesInEnglish)
{
    setEnglish(true);
    // Both %1 marks are filled by the single arg() call, since it replaces every occurrence of the
    // lowest mark. Storage and price are strings here, while the test above gives them as numbers.
    const QString data = QStringLiteral(R"({"id":"p-missing","name":"华为 Mate 60","storage":"256","color":"雅川青","retail":"5999",)"
                                        R"("images":["%1/images/products/p01.png","%1/images/products/p02.png"]})")
                             .arg(backend.baseUrl());
    auto *page = new ToolProductSharePage({{QStringLiteral("productData"), data}}, window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 3000));
    EXPECT_EQ(page->derived().images.size(), 2);
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("productShareAction"))->text(), QStringLiteral("Copy Text and Save Images"));
    QTest::qWait(300);
    QTest::qWait(200);
    keepShot(page, QStringLiteral("product_share_en"));

    // Both pictures are downloaded and saved (on the desktop: copied into Pictures).
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("productShareAction")), Qt::LeftButton);
    EXPECT_EQ(waitToast(), QStringLiteral("Text copied and images saved"));
    EXPECT_EQ(QDir(desktop->pictures).entryList(QDir::Files).size(), 2);
    // A record's picture naming a file outside the application's folders is never read.
    EXPECT_FALSE(runTask(page->resolveFile(QStringLiteral("/etc/hosts"))).has_value());
    // The address ends in a query, and the saved file must still end in .png, so "?x=1" may not
    // become part of the file's extension.
    const std::optional<QString> saved = runTask(page->resolveFile(backend.baseUrl() + QStringLiteral("/images/products/p01.png?x=1")));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->endsWith(QStringLiteral(".png")));
}

TEST_F(ShareToolsPagesTest, PosterTemplatesSelectDeleteAndPreview)
{
    ToolPosterTemplatePage::setPreviewDialogForTesting(false);
    bool asked = false;
    // Stands in for the question to the user: it notes that it was asked and answers yes. The
    // captures live in the closure and not in the coroutine, so the hook must stay set while a
    // deletion is running.
    ToolPosterTemplatePage::setConfirmForTesting([&](QWidget *, QString name) -> QCoro::Task<bool> {
        asked = true;
        EXPECT_EQ(name, QStringLiteral("门店新品推荐"));
        co_return true;
    });
    auto *page = new ToolPosterTemplatePage(window.get());
    page->resize(520, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 3000));
    ASSERT_EQ(page->templates().size(), 3u);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("posterTemplateCurrent"))->text(), QStringLiteral("当前模板: 系统默认模板"));
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("posterTemplateDelete0")), nullptr);
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("posterTemplateDelete3")), nullptr) << "public";
    QTest::qWait(200);
    keepShot(page, QStringLiteral("poster_templates_zh"));

    // The first template is the system one. It is refused before the user is asked and before
    // anything is sent, so the request count stays at the one from loading the list.
    runTask(page->deleteTemplate(page->templates().at(0).as_object()));
    EXPECT_EQ(waitToast(), QStringLiteral("系统模板不可删除"));
    EXPECT_FALSE(asked);
    EXPECT_EQ(backend.countTo("/api/poster-template-manager.php"), 1) << "no delete request";

    // Selecting template 7 first makes the next deletion hit the template in use. The stored
    // selection must then fall back from "7" to "0", or it would name a template that is gone.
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
    QTest::qWait(50);
    QTest::qWait(200);
    keepShot(page, QStringLiteral("poster_templates_en"));
}

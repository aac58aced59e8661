// The used-phone stock-in's category step as the shop's owner sees it, against the sample backend process: brands
// on the left, the active brand's series and models with their stock on the right, in Chinese and English; then a
// model chosen and its attribute rows. The pictures are kept in the run's picture folder.
#include "core/localization/language_controller.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/catalogue/entry_catalogue_views.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/entry/entry_step_fade.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/entry_screen_fixture.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>

#include <iostream>

namespace {
namespace entry_catalogue_screen_test {

class Fixture : public EntryScreenFixture
{
protected:
    void SetUp() override
    {
        EntryScreenFixture::SetUp();
        picturePrefix = QStringLiteral("entry_catalogue_");
    }
};

} // namespace entry_catalogue_screen_test
} // namespace

using EntryCatalogueScreenTest = entry_catalogue_screen_test::Fixture;

TEST_F(EntryCatalogueScreenTest, OwnerPicksAUsedPhoneModelFromTheSampleCatalogue)
{
    SampleBackendProcess sample;
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInOwner(sample);

    auto *page = new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"),
                                            {{"type", "used"}}, window.get());
    page->resize(window->size());
    page->show();
    InventoryOperationState &s = page->state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.categoryGroups.empty() && !s.categoriesLoading; }, 20000));

    // Eight used-phone brands, none of the new-phone or accessory ones; Apple first and active.
    EXPECT_EQ(s.categoryGroups.size(), 8u);
    EXPECT_EQ(s.selectedBrandName, "苹果二手");
    EXPECT_TRUE(QTest::qWaitFor([&] { return button("entryBrandTile", "groupId", "201") != nullptr; }, 20000));
    EXPECT_TRUE(button("entryBrandTile", "groupId", "201")->property("active").toBool());
    // The iPhone 15 series folds four models; expanding it shows them with their stock.
    QPushButton *series = button("entrySeriesHeader", "seriesKey", "apple|iphone|15");
    ASSERT_NE(series, nullptr);
    series->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return button("entryModelTile", "categoryId", "2015") != nullptr; }, 20000));
    const QString zh = shoot(QStringLiteral("zh"));

    runTask(languages->setLanguage(QStringLiteral("en")));
    settleEvents();
    page->rebuildNow();
    settleEvents();
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("entryCategorySearch"))->placeholderText(), "Search brand or model");
    const QString en = shoot(QStringLiteral("en"));

    // Huawei, then a model: step 2 with its attribute rows and the used form's repair-status row.
    button("entryBrandTile", "groupId", "202")->click();
    QPushButton *model = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (model = button("entryModelTile", "categoryId", "2207")) != nullptr; }, 20000));
    model->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.entryStep == 2 && s.specsLoaded; }, 20000));
    EXPECT_EQ(s.selectedCategoryName, "Mate X5");
    EXPECT_EQ(s.brand->text(), "华为二手");
    bool repair = false;
    for (const json::value &row : s.specRows)
        repair |= valueText(row.as_object().if_contains("name")) == QStringLiteral("维修状态");
    EXPECT_TRUE(repair);
    const QString form = shoot(QStringLiteral("step2_en"));
    std::cout << "pictures: " << zh.toStdString() << " " << en.toStdString() << " " << form.toStdString() << std::endl;
}

TEST(EntryStepFade, CrossFadesFromTheLeavingPictureToTheNewStep)
{
    QWidget window;
    window.resize(300, 200);
    auto *child = new QWidget;
    QPixmap leaving(300, 200);
    leaving.fill(Qt::red);
    EntryStepFade fade(child, leaving, std::chrono::milliseconds(60), &window);
    window.show();
    EXPECT_TRUE(fade.running());
    EXPECT_LT(fade.progress(), 1.0);
    ASSERT_NE(qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fade.running(); }, 20000));
    EXPECT_EQ(fade.progress(), 1.0);
    EXPECT_EQ(child->graphicsEffect(), nullptr) << "no effect stays on the step once it stands alone";

    // No duration: the step stands alone at once.
    EntryStepFade instant(new QWidget, leaving, std::chrono::milliseconds(0), &window);
    EXPECT_FALSE(instant.running());
    EXPECT_EQ(instant.progress(), 1.0);
}

TEST_F(EntryCatalogueScreenTest, OnlyAChangeOfStepFades)
{
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"),
                                            {{"type", "used"}}, window.get());
    auto *first = new QWidget(page);
    EXPECT_EQ(EntryStepFade::wrap(*page, 1, first), first);
    first->show();
    auto *second = new QWidget;
    QWidget *faded = EntryStepFade::wrap(*page, 2, second, std::chrono::milliseconds(40));
    ASSERT_NE(faded, second);
    EXPECT_EQ(faded->objectName(), "entry-step-2");
    EXPECT_EQ(static_cast<EntryStepFade *>(faded)->child(), second);
    delete faded;
    auto *again = new QWidget;
    EXPECT_EQ(EntryStepFade::wrap(*page, 2, again), again) << "a rebuild on the same step does not fade again";
    delete again;
}

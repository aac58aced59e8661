// The category picker sheet on the product edit screen as the shop's owner sees it, against the sample backend
// process: it opens on the product's brand and model, in Chinese and in English; a model of another brand is
// chosen with the typed remark kept; a brand added from the sheet comes back in the sheet, active. The pictures go
// to the run's picture folder.
#include "core/localization/language_controller.h"
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/edit/product_edit_views.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/entry_screen_fixture.h"
#include "support/test_shots.h"

#include <QDir>
#include <QToolButton>

#include <iostream>

namespace {
namespace entry_category_picker_screen_test {

class Fixture : public EntryScreenFixture
{
protected:
    void SetUp() override
    {
        EntryScreenFixture::SetUp();
        registerProductEditViews();
        EntryCategoryMaintenance::setPromptsForTesting(
            [](QPointer<InventoryOperationPage>, EntryTextPrompt) -> QCoro::Task<std::optional<QString>> {
                // Every text prompt is answered with this name, so no dialog blocks the test. The
                // delete question is always answered no, so nothing is deleted by way of it.
                co_return QStringLiteral("测试品牌");
            },
            [](QPointer<InventoryOperationPage>, QString) -> QCoro::Task<bool> { co_return false; });
    }
    void TearDown() override
    {
        EntryCategoryMaintenance::setPromptsForTesting({}, {});
        EntryScreenFixture::TearDown();
    }

    // Takes the sheet when one is visible and the main window otherwise, so the same call serves
    // before, during and after picking.
    void picture(const QString &name)
    {
        settleEvents();
        QWidget *top = window.get();
        for (QWidget *shown : QApplication::topLevelWidgets())
            if (shown->isVisible() && shown->objectName() == QLatin1String("entryCategoryPicker"))
                top = shown;
        test_shots::keep(top, QStringLiteral("category_picker_") + name);
    }

    // Gives the first visible match, or null. The property is compared as text, so a boolean
    // property is matched with "true"; without a property name any visible button of that name
    // will do.
    QAbstractButton *shown(const char *name, const char *property = nullptr, const QString &value = {})
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QAbstractButton *b : top->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
                if (b->isVisible() && (!property || b->property(property).toString() == value))
                    return b;
        return nullptr;
    }

    QAbstractButton *waitShown(const char *name, const char *property = nullptr, const QString &value = {})
    {
        QAbstractButton *found = nullptr;
        // The last result of the search is kept in found, so a time-out records a failure and
        // still returns null. An ASSERT cannot be used here because the function returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = shown(name, property, value)) != nullptr; }, 20000)) << name;
        return found;
    }
};

} // namespace entry_category_picker_screen_test
} // namespace

using EntryCategoryPickerScreenTest = entry_category_picker_screen_test::Fixture;

TEST_F(EntryCategoryPickerScreenTest, OwnerMovesAUsedPhoneToAnotherModel)
{
    SampleBackendProcess sample;
    // An empty address means the sample process did not come up; its output is then printed, as
    // nothing further can run.
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInOwner(sample);
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/product-edit/product-edit"), {{"id", "880001"}},
                                            window.get());
    page->resize(window->size());
    page->show();
    InventoryOperationState &s = page->state();
    // The detail, the categories and the specs load separately. Waiting for all of them makes sure
    // that the brand and model read next are the product's own and final.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return s.specsLoaded && !s.specsLoading && !s.productDetail.empty() && !s.categoriesLoading;
    }, 20000)) << s.inlineMessage.toStdString();
    // These are copies, since the state behind s changes when another model is chosen.
    const QString brandId = s.selectedBrandId, categoryId = s.selectedCategoryId;
    ASSERT_FALSE(categoryId.isEmpty());
    // Typed before the sheet is opened, so that the later check can tell whether choosing a model
    // resets the form.
    s.remark->setText(QStringLiteral("屏幕有细划痕"));

    // Opens on the product's brand with its model checked.
    QAbstractButton *change = waitShown("productEditChangeCategory");
    ASSERT_NE(change, nullptr);
    change->click();
    QAbstractButton *brand = waitShown("entryCategoryPickerBrand", "selected", QStringLiteral("true"));
    ASSERT_NE(brand, nullptr);
    // The sheet has to open on the brand of the product and not simply on the first one in the
    // list.
    EXPECT_EQ(brand->property("groupId").toString(), brandId);
    QAbstractButton *model = waitShown("entryCategoryPickerModel", "categoryId", categoryId);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->property("chosen").toBool());
    picture(QStringLiteral("zh"));
    waitShown("entryCategoryPickerEditToggle")->click();
    ASSERT_NE(waitShown("entryCategoryPickerDelete"), nullptr);
    picture(QStringLiteral("edit_zh"));
    waitShown("entryCategoryPickerClose")->click();
    // Closing may take a moment. Until the sheet is gone, a search by name could still find its
    // buttons.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("entryCategoryPickerClose") == nullptr; }, 20000));

    runTask(languages->setLanguage(QStringLiteral("en")));
    settleEvents();
    // Rebuilds the page at once, so that the button pressed next belongs to the page in the new
    // language.
    page->rebuildNow();
    waitShown("productEditChangeCategory")->click();
    ASSERT_NE(waitShown("entryCategoryPickerEditToggle"), nullptr);
    EXPECT_EQ(shown("entryCategoryPickerEditToggle")->text(), "Edit");
    picture(QStringLiteral("en"));

    // Huawei's Mate X5: chosen without leaving the screen, the remark kept.
    QAbstractButton *huawei = waitShown("entryCategoryPickerBrand", "groupId", QStringLiteral("202"));
    ASSERT_NE(huawei, nullptr);
    huawei->click();
    // The models of brand 202 are expected only after the click on it, so this waits for the model
    // to appear.
    QAbstractButton *mate = waitShown("entryCategoryPickerModel", "categoryId", QStringLiteral("2207"));
    ASSERT_NE(mate, nullptr);
    picture(QStringLiteral("huawei_en"));
    mate->click();
    // The id alone is not enough, since it may change before the specs of the new model have
    // arrived. The checks below need both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.selectedCategoryId == QStringLiteral("2207") && s.specsLoaded && !s.specsLoading; }, 20000));
    EXPECT_EQ(s.selectedBrandId, "202");
    EXPECT_EQ(s.remark->text(), "屏幕有细划痕");
    // Choosing a model closes the sheet by itself; Close was not pressed.
    EXPECT_EQ(shown("entryCategoryPickerClose"), nullptr);
    picture(QStringLiteral("chosen_en"));

    // A brand added from the sheet: saved, reloaded, and the sheet opens again on it.
    waitShown("productEditChangeCategory")->click();
    waitShown("entryCategoryPickerAddBrand")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.selectedBrandName == QStringLiteral("测试品牌"); }, 20000))
        << s.inlineMessage.toStdString();
    // The change button is not pressed again here, so the sheet found now is the one that was
    // opened after the reload.
    QAbstractButton *added = waitShown("entryCategoryPickerBrand", "selected", QStringLiteral("true"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->property("groupId").toString(), s.selectedBrandId);
    picture(QStringLiteral("added_brand_en"));
    waitShown("entryCategoryPickerClose")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("entryCategoryPickerClose") == nullptr; }, 20000));
    // Adding a brand moves only the brand selection. The product keeps its model 2207 until
    // another one is chosen, even when the sheet is closed without a choice.
    EXPECT_EQ(s.selectedCategoryId, "2207");
}

// The used-phone stock-in against the sample backend process: the owner picks a model, fills the form (shown in
// Chinese and English), submits it, and the next stock list read holds the new phone. An accessory form is shown
// too. The pictures are kept in the run's picture folder.
#include "core/lists/debouncer.h"
#include "core/localization/language_controller.h"
#include "core/routing/entry_success_navigation.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/catalogue/entry_catalogue_views.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_form_views.h"
#include "features/inventory/entry/entry_suggestions.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/entry_screen_fixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {
namespace entry_forms_screen_test {

class Fixture : public EntryScreenFixture
{
protected:
    void SetUp() override
    {
        EntryScreenFixture::SetUp();
        picturePrefix = u"entry_forms_"_s;
        registerEntryFormViews();
        setEntrySuccessNavigator({[this](const QString &module) { modules << module; }, [](QWidget *) { return true; },
                                  [](QWidget *page, const QVariant &) { page->hide(); }});
    }
    void TearDown() override
    {
        setEntrySuccessNavigator({});
        EntryScreenFixture::TearDown();
    }

    // Builds the page again and lets the replaced widgets go, so lookups find the new ones.
    static void rebuild(InventoryOperationPage *page)
    {
        page->rebuildNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settleEvents();
    }

    void scrollToEnd()
    {
        for (QScrollArea *area : window->findChildren<QScrollArea *>())
            if (area->isVisible())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }

    QStringList modules;
};

} // namespace entry_forms_screen_test
} // namespace

using EntryFormsScreenTest = entry_forms_screen_test::Fixture;

TEST_F(EntryFormsScreenTest, OwnerStocksInAUsedPhoneOfTheSampleCatalogue)
{
    SampleBackendProcess sample;
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInOwner(sample);

    auto *page = new InventoryOperationPage(u"/pages/inventory-entry/inventory-entry"_s, {{"type", "used"}}, window.get());
    page->resize(window->size());
    page->show();
    InventoryOperationState &s = page->state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.categoryGroups.empty() && !s.categoriesLoading; }, 20000));
    QPushButton *series = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (series = button("entrySeriesHeader", "seriesKey", "apple|iphone|15")) != nullptr; }, 20000));
    series->click();
    QPushButton *model = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (model = button("entryModelTile", "categoryId", "2015")) != nullptr; }, 20000));
    model->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.entryStep == 2 && s.specsLoaded && !s.specsLoading; }, 20000));

    const QString imei = u"356000111222333"_s;
    s.imei->setText(imei);
    s.costPrice->setText(u"3,150.50"_s);
    s.retailPrice->setText(u"3999"_s);
    s.remark->setText(u"成色很好，无拆修"_s);
    // The attribute rows as a user fills them (the sample's storage and condition rows are required).
    const QHash<QString, QString> typed = {{u"颜色"_s, u"黑色钛金属"_s}, {u"内存"_s, u"256GB"_s}, {u"电池"_s, u"88%"_s},
                                           {u"成色"_s, u"99新"_s}, {u"维修状态"_s, u"无拆无修"_s}};
    for (const json::value &row : s.specRows) {
        const QString name = EntrySpecRows::displayName(row.as_object());
        if (typed.contains(name))
            s.specControllerFor(valueText(member(row, "id")))->setText(typed.value(name));
    }
    rebuild(page);
    QPushButton *submit = waitFor<QPushButton>(u"entrySubmit"_s, 20000);
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->text(), "确认入库");
    const QString zh = shoot(u"used_zh"_s);
    scrollToEnd();
    const QString zhLower = shoot(u"used_zh_lower"_s);

    runTask(languages->setLanguage(u"en"_s));
    settleEvents();
    rebuild(page);
    submit = waitFor<QPushButton>(u"entrySubmit"_s, 20000);
    ASSERT_NE(submit, nullptr);
    EXPECT_NE(submit->text(), "确认入库");
    const QString en = shoot(u"used_en"_s);
    scrollToEnd();
    const QString enLower = shoot(u"used_en_lower"_s);

    submit->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modules.isEmpty(); }, 20000)) << s.inlineMessage.toStdString();
    EXPECT_EQ(modules, QStringList({"inventory"}));

    // The next stock list read holds the new phone with what the form said.
    ApiGetOptions options;
    options.query = json::object{{"store_id", "store_user_10001"}};
    const json::object list = runTask(ApiClient::instance().get(u"/api/get-inventory.php"_s, options));
    const json::array *rows = memberArray(*memberObject(list, "data"), "products");
    ASSERT_NE(rows, nullptr) << toJsonText(list).toStdString();
    const json::object *added = nullptr;
    for (const json::value &row : *rows)
        if (valueText(member(row, "imei")) == imei)
            added = &row.as_object();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(valueText(added->at("category_id")), "2015");
    EXPECT_EQ(valueText(added->at("retail_price")), "3999.00");
    EXPECT_EQ(valueText(added->at("condition")), "99新");
    EXPECT_EQ(valueText(added->at("battery_health")), "88%");
    std::cout << "pictures: " << zh.toStdString() << " " << zhLower.toStdString() << " " << en.toStdString() << " "
              << enLower.toStdString() << std::endl;
}

TEST_F(EntryFormsScreenTest, AccessoryFormOfTheSampleShop)
{
    SampleBackendProcess sample;
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInOwner(sample);
    auto *page = new InventoryOperationPage(u"/pages/accessory-entry/accessory-entry"_s, {}, window.get());
    page->resize(window->size());
    page->show();
    InventoryOperationState &s = page->state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.categoryGroups.empty() && !s.categoriesLoading; }, 20000));
    QPushButton *tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tile = waitFor<QPushButton>(u"entryModelTile"_s, 100)) != nullptr; }, 20000));
    tile->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.entryStep == 2 && s.specsLoaded && !s.specsLoading; }, 20000));
    s.model->setText(u"iPhone 15 Pro"_s);
    s.costPrice->setText(u"12"_s);
    rebuild(page);
    QPushButton *submit = waitFor<QPushButton>(u"entrySubmit"_s, 20000);
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->text(), "确认入库");
    EXPECT_NE(waitFor<QPushButton>(u"entryBackToCategories"_s), nullptr);
    // The applicable-model chips: the typed model first, then the makers.
    QPushButton *suggest = waitFor<QPushButton>(u"entryAccessoryModelSuggest"_s);
    ASSERT_NE(suggest, nullptr);
    suggest->click();
    QPushButton *chip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (chip = waitFor<QPushButton>(u"entryAccessoryModelChip"_s, 100)) != nullptr; }, 20000));
    EXPECT_EQ(chip->property("value").toString(), "iPhone 15 Pro");
    EXPECT_EQ(s.accessoryModelSuggestions.value(1), "iPhone");
    const QString zh = shoot(u"accessory_zh"_s);

    // A press in the field opens the chips; leaving the field hides them a moment later, unless a chip is pressed
    // in that moment.
    s.update([&] { EntrySuggestions::resetAccessoryModelSuggestionState(*page); });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit *field = waitFor<QLineEdit>(u"entryAccessoryModel"_s);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.accessorySuggestionsOpen; }, 20000));
    field = waitFor<QLineEdit>(u"entryAccessoryModel"_s);
    field->setFocus();
    settleEvents();
    // The focus leaves for the submit button and a chip is pressed within the delay (at once: a pause of the
    // test itself could pass the delay on a busy machine): no close is left pending.
    QPushButton *pressed = waitFor<QPushButton>(u"entryAccessoryModelChip"_s);
    ASSERT_NE(pressed, nullptr);
    waitFor<QPushButton>(u"entrySubmit"_s)->setFocus();
    QTest::mousePress(pressed, Qt::LeftButton);
    auto *hide = page->findChild<Debouncer *>(u"entryAccessoryChipHide"_s);
    EXPECT_TRUE(!hide || !hide->isPending());
    settleEvents();
    EXPECT_TRUE(s.accessorySuggestionsOpen);
    waitFor<QLineEdit>(u"entryAccessoryModel"_s)->setFocus();
    settleEvents();
    waitFor<QPushButton>(u"entrySubmit"_s)->setFocus();
    EXPECT_TRUE(s.accessorySuggestionsOpen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.accessorySuggestionsOpen; }, 20000));
    runTask(languages->setLanguage(u"en"_s));
    settleEvents();
    rebuild(page);
    const QString en = shoot(u"accessory_en"_s);
    std::cout << "pictures: " << zh.toStdString() << " " << en.toStdString() << std::endl;
}

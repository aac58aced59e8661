// The inventory import and export page over the sample shop, as the owner reaches it from the settings row: the
// live summary counts the stock, the export opens the preview with its table filled, and the import checks
// pasted rows - in Chinese and in English. The screens are kept as pictures in the run's picture folder.
#include "support/widget_fixture.h"

#include "desktop/inventory_io/inventory_io_export_preview_page.h"
#include "core/utils/fire_and_forget.h"
#include "desktop/inventory_io/inventory_io_page.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/desktop_settings_workbench.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_shots.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
namespace inventory_io_sample_shop_test {

// Drives the inventory page over a test backend that answers from the sample shop. The set-up
// installs the shop's routes and stores a boss session. The test then opens one page from the
// settings row and takes it through the summary, the category picker, the export preview and the
// pasted import, once per language. These steps share one page and one surrounding dialog, so the
// picker must be hidden and the export finished before the next step starts.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        installSampleShop(shop, backend);
        json::object user;
        user["id"] = 10001;
        user["store_id"] = "store_user_10001";
        user["user_type"] = "boss";
        runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), user, QStringLiteral("boss")));
    }

    void keep(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }

    // The path is joined by the compiler from two adjacent literals, so QNZ_FIXTURES_DIR has to be
    // defined as a string literal.
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace inventory_io_sample_shop_test
} // namespace

using InventoryIoSampleShop = inventory_io_sample_shop_test::Fixture;

TEST_F(InventoryIoSampleShop, OwnerExportsFromTheSettingsRowAndSeesThePreviewTable)
{
    // Both languages run in one test body: a failed ASSERT in the zh pass returns from the test
    // and leaves en unrun, and the trace names the pass that failed.
    for (const char *language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        const QString code = QString::fromLatin1(language);
        runTask(languages->setLanguage(code));
        auto *settings = new DesktopSettingsWorkbench(0, true, {}, window.get());
        settings->resize(window->size());
        settings->show();
        auto *row = settings->findChild<QPushButton *>(QStringLiteral("rowInventoryIo"));
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        auto *page = waitFor<InventoryIoPage>(QStringLiteral("inventoryIoPage"));
        ASSERT_NE(page, nullptr);
        // The count is read here and compared with the preview's rows later, so the summary has to
        // be ready first.
        ASSERT_TRUE(waitUntil([&] { return page->summaryReady(); }, 20000));
        EXPECT_GT(page->summary().count, 0);
        EXPECT_NE(page->summary().retailText, QStringLiteral("—"));
        auto *tool = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopAccountToolDialog"));
        pumpEvents(50);
        keep(tool, QStringLiteral("inventory_io_export_") + code);

        // The category picker lists the shop's stocked models.
        startDetached(page->openCategoryPicker());
        // The picker was started without waiting for its result, so the test itself has to find
        // the dialog and reject it.
        auto *picker = waitFor<DesktopBarrierDialog>(QStringLiteral("inventoryIoCategoryDialog"), 20000);
        ASSERT_NE(picker, nullptr);
        EXPECT_FALSE(picker->findChildren<QPushButton *>(QStringLiteral("categorySheetEntry")).isEmpty());
        pumpEvents(50);
        keep(picker, QStringLiteral("inventory_io_categories_") + code);
        picker->reject();
        ASSERT_TRUE(waitUntil([&] { return !picker->isVisible(); }));

        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("inventoryIoExport")), Qt::LeftButton);
        auto *preview = waitFor<InventoryIoExportPreviewPage>(QStringLiteral("inventoryIoExportPreviewPage"), 20000);
        ASSERT_NE(preview, nullptr);
        auto *table = preview->findChild<QTableWidget *>(QStringLiteral("exportPreviewTable"));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), page->summary().count);
        // A matching row count would also pass with blank cells, so the first row's third cell
        // must hold text.
        EXPECT_FALSE(table->item(0, 2)->text().isEmpty());
        EXPECT_TRUE(preview->data().bytes().has_value());
        auto *previewDialog = waitFor<DesktopBarrierDialog>(QStringLiteral("exportPreviewDialog"));
        pumpEvents(50);
        keep(previewDialog, QStringLiteral("inventory_io_preview_") + code);
        previewDialog->reject();
        // Rejecting the preview must also end the export: the page has to leave its exporting
        // state before the tab changes.
        ASSERT_TRUE(waitUntil([&] { return !page->exporting(); }));

        // The import checks pasted rows; the sample shop fails the first one.
        page->setTab(1);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("inventoryIoPasteLink")), Qt::LeftButton);
        // A header and two rows: the first has a 13-digit IMEI, the second ends in a comma and so
        // has an empty one. Exactly one failing line is expected, so the empty IMEI must not count
        // as a failure.
        page->setPastedText(QStringLiteral("类型,品牌,型号,IMEI\n二手,Apple,iPhone 13,3567890123456\n全新,Huawei,Mate 60,"));
        runTask(page->runPreview());
        ASSERT_TRUE(page->importPreview().has_value());
        EXPECT_EQ(InventoryIoPage::failingRowLines(*page->importPreview()).size(), 1);
        pumpEvents(50);
        keep(tool, QStringLiteral("inventory_io_import_") + code);
        page->setTab(2);
        pumpEvents(50);
        keep(tool, QStringLiteral("inventory_io_guide_") + code);

        // The dialog is closed and its events run before the workbench is deleted; the next
        // language builds a new workbench with the same object names.
        tool->reject();
        pumpEvents(20);
        delete settings;
    }
}

// The workbench over the sample shop, in Chinese and in English: its new phones grouped by model with the side
// panel of a group row, and the sale dialog of a row. The pictures are kept next to the test binary
// (inventory_workbench_<language>.png, inventory_sale_dialog_<language>.png).
#include "core/images/app_image_url.h"
#include "core/images/network_image_file_cache.h"
#include "desktop/desktop_barrier_dialog.h"
#include "desktop/desktop_inventory_workbench.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/widgets/desktop_data_table.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTableView>

namespace {
namespace inventory_workbench_screen_test {

class InventoryWorkbenchScreen : public WidgetFixture, public ::testing::WithParamInterface<const char *>
{
};

} // namespace inventory_workbench_screen_test
} // namespace

using inventory_workbench_screen_test::InventoryWorkbenchScreen;

TEST_P(InventoryWorkbenchScreen, TheSampleShopsFirstPageWithItsGroupRowAndTheSaleDialog)
{
    const QString language = QString::fromLatin1(GetParam());
    runTask(languages->setLanguage(language));
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    storeBoss(QStringLiteral("10001"));
    // The shop's pictures come from the test backend, never from the CDN.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    window->resize(1560, 860);
    DesktopInventoryHooks hooks;
    hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
    auto *bench = new DesktopInventoryWorkbench(0, true, hooks, window.get());
    bench->resize(window->size());
    bench->show();
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() >= 10 && !bench->isLoading(); }, 8000));
    // The shop's newest 20 rows hold no two new phones of one model; its new phones alone group by model.
    bench->setProductType(QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading() && bench->typeFilter() == QStringLiteral("new") && !bench->rows().empty(); }, 8000));
    QTest::qWait(200);
    int group = -1;
    for (std::size_t i = 0; i < bench->rows().size(); ++i)
        if (InventoryRows::isGroupedNewPhone(bench->rows()[i].as_object()))
            group = int(i);
    ASSERT_GE(group, 0) << "page 1 holds a new-phone group row";
    bench->selectRow(group);
    bench->table()->view()->scrollTo(bench->table()->view()->model()->index(group, 0));
    EXPECT_TRUE(bench->sidePanelShown());
    QTest::qWait(300);
    const QString dir = QDir::current().absolutePath();
    ASSERT_TRUE(window->grab().save(dir + QStringLiteral("/inventory_workbench_%1.png").arg(language)));

    QCoro::Task<void> sale = bench->runRowAction(bench->rows()[0].as_object(), QStringLiteral("sell"));
    DesktopBarrierDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<DesktopBarrierDialog *>(top); candidate && candidate->isVisible())
                dialog = candidate;
        return dialog != nullptr;
    }));
    QTest::qWait(100);
    ASSERT_TRUE(dialog->grab().save(dir + QStringLiteral("/inventory_sale_dialog_%1.png").arg(language)));
    dialog->reject();
    runTask(std::move(sale));
    // Let the thumbnails' downloads and decodes end before the window goes.
    EXPECT_TRUE(waitUntil(
        [] {
            const auto state = NetworkImageFileCache::downloadQueueStateForTesting();
            return state.running + state.critical + state.foreground + state.background == 0;
        },
        8000));
    QTest::qWait(300);
    AppImageUrl::setImageHostForTesting(QString());
}

INSTANTIATE_TEST_SUITE_P(Languages, InventoryWorkbenchScreen, ::testing::Values("zh", "en"));

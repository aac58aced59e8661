// The workbench over the sample shop, in Chinese and in English: its new phones grouped by model with the side
// panel of a group row, and the sale dialog of a row. The pictures are kept in the run's picture folder
// (inventory_workbench_<language>.png, inventory_sale_dialog_<language>.png).
#include "core/images/app_image_url.h"
#include "core/images/network_image_file_cache.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/inventory/desktop_inventory_workbench.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {
namespace inventory_workbench_screen_test {

class InventoryWorkbenchScreen : public WidgetFixture, public ::testing::WithParamInterface<const char *>
{
};

bool hasChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Every chip and filter label the workbench shows: the status segments, the filter chips, the two pills, the
// search hint and the stock-in button. Each as "<object name>: <text>".
QStringList chipsAndFilterLabels(const DesktopInventoryWorkbench *bench)
{
    QStringList out;
    for (QPushButton *button : bench->findChildren<QPushButton *>()) {
        const QString name = button->objectName();
        if (button->isVisible() && (name.startsWith(QLatin1String("inventoryStatus_")) || name.startsWith(QLatin1String("inventoryFilter"))))
            out << name + QStringLiteral(": ") + button->text();
    }
    for (const char *pill : {"inventoryPillCount", "inventoryPillValue"})
        if (auto *label = bench->findChild<QLabel *>(QLatin1String(pill)))
            out << QLatin1String(pill) + QStringLiteral(": ") + label->text();
    if (auto *search = bench->findChild<QLineEdit *>(QStringLiteral("inventorySearch")))
        out << QStringLiteral("inventorySearch: ") + search->placeholderText();
    if (auto *stockIn = bench->findChild<DesktopPrimaryButton *>(QStringLiteral("inventoryStockIn")); stockIn && stockIn->isVisible())
        out << QStringLiteral("inventoryStockIn: ") + stockIn->labelText()->text();
    return out;
}

} // namespace inventory_workbench_screen_test
} // namespace

using inventory_workbench_screen_test::InventoryWorkbenchScreen;
using InventoryWorkbenchLanguage = WidgetFixture;

// Built before it is placed in the window (as the shell builds its modules) in English, then switched to Chinese
// and back while open, on both status tabs and with a filter set: no chip or filter label of the English
// workbench holds a Chinese character, and the Chinese one is Chinese.
TEST_F(InventoryWorkbenchLanguage, ChipsAndFilterLabelsReadInTheChosenLanguageAndFollowASwitch)
{
    using namespace inventory_workbench_screen_test;
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    storeBoss(QStringLiteral("10001"));
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    runTask(languages->setLanguage(QStringLiteral("en")));
    window->resize(1400, 820);
    DesktopInventoryHooks hooks;
    hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
    auto *bench = new DesktopInventoryWorkbench(0, true, hooks);
    bench->setParent(window.get());
    bench->resize(window->size());
    bench->show();
    ASSERT_TRUE(waitUntil([&] { return !bench->rows().empty() && !bench->isLoading(); }, 20000));

    const auto expectLanguage = [&](bool english, const char *step) {
        SCOPED_TRACE(step);
        settleEvents();
        const QStringList labels = chipsAndFilterLabels(bench);
        ASSERT_GE(labels.size(), 8) << labels.join(u'|').toStdString();
        for (const QString &label : labels) {
            const QString text = label.section(QStringLiteral(": "), 1);
            EXPECT_FALSE(text.trimmed().isEmpty()) << label.toStdString();
            if (english) {
                EXPECT_FALSE(hasChinese(text)) << label.toStdString();
            }
        }
        if (!english) {
            EXPECT_TRUE(labels.contains(QStringLiteral("inventoryStatus_in_stock: 在库"))) << labels.join(u'|').toStdString();
        }
    };

    expectLanguage(true, "built in English");
    test_shots::keep(window.get(), QStringLiteral("inventory_workbench_chips_en"));
    runTask(languages->setLanguage(QStringLiteral("zh")));
    expectLanguage(false, "switched to Chinese");
    test_shots::keep(window.get(), QStringLiteral("inventory_workbench_chips_zh"));
    runTask(languages->setLanguage(QStringLiteral("en")));
    expectLanguage(true, "switched back to English");

    // A filter set (its chip and the clear chip) and the sold tab (its credit chip and pills).
    bench->setProductType(QStringLiteral("used"));
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading() && bench->typeFilter() == QStringLiteral("used"); }, 20000));
    expectLanguage(true, "a type chosen");
    ASSERT_NE(bench->findChild<QPushButton *>(QStringLiteral("inventoryFilterClear")), nullptr);
    bench->setStatus(QStringLiteral("sold"));
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading(); }, 20000));
    ASSERT_NE(bench->findChild<QPushButton *>(QStringLiteral("inventoryFilterCredit")), nullptr);
    expectLanguage(true, "the sold tab");
    test_shots::keep(window.get(), QStringLiteral("inventory_workbench_chips_sold_en"));
    runTask(languages->setLanguage(QStringLiteral("zh")));
    expectLanguage(false, "the sold tab in Chinese");
    test_shots::keep(window.get(), QStringLiteral("inventory_workbench_chips_sold_zh"));
    // Let the thumbnails' downloads end before the window goes.
    EXPECT_TRUE(waitUntil(
        [] {
            const auto state = NetworkImageFileCache::downloadQueueStateForTesting();
            return state.running + state.critical + state.foreground + state.background == 0;
        },
        20000));
    AppImageUrl::setImageHostForTesting(QString());
}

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
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() >= 10 && !bench->isLoading(); }, 20000));
    // The shop's newest 20 rows hold no two new phones of one model; its new phones alone group by model.
    bench->setProductType(QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading() && bench->typeFilter() == QStringLiteral("new") && !bench->rows().empty(); }, 20000));
    settleEvents();
    int group = -1;
    for (std::size_t i = 0; i < bench->rows().size(); ++i)
        if (InventoryRows::isGroupedNewPhone(bench->rows()[i].as_object()))
            group = int(i);
    ASSERT_GE(group, 0) << "page 1 holds a new-phone group row";
    bench->selectRow(group);
    bench->table()->view()->scrollTo(bench->table()->view()->model()->index(group, 0));
    EXPECT_TRUE(bench->sidePanelShown());
    test_shots::waitForPictures(window.get());
    test_shots::keep(window.get(), QStringLiteral("inventory_workbench_%1").arg(language));

    QCoro::Task<void> sale = bench->runRowAction(bench->rows()[0].as_object(), QStringLiteral("sell"));
    DesktopBarrierDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<DesktopBarrierDialog *>(top); candidate && candidate->isVisible())
                dialog = candidate;
        return dialog != nullptr;
    }));
    test_shots::waitForPictures(dialog);
    test_shots::keep(dialog, QStringLiteral("inventory_sale_dialog_%1").arg(language));
    dialog->reject();
    runTask(std::move(sale));
    // Let the thumbnails' downloads and decodes end before the window goes.
    EXPECT_TRUE(waitUntil(
        [] {
            const auto state = NetworkImageFileCache::downloadQueueStateForTesting();
            return state.running + state.critical + state.foreground + state.background == 0;
        },
        20000));
    settleEvents();
    AppImageUrl::setImageHostForTesting(QString());
}

INSTANTIATE_TEST_SUITE_P(Languages, InventoryWorkbenchScreen, ::testing::Values("zh", "en"));

// The product dialogs' shared elements: the key-value grid that follows its width, the picture gallery with its
// dots, strip and preview, and backend texts that look like markup shown as they are in the detail dialog and
// in the inventory side panel.
#include "core/images/app_image_url.h"
#include "core/widgets/app_image_preview.h"
#include "desktop/inventory/desktop_inventory_workbench.h"
#include "desktop/inventory/desktop_product_detail_dialog.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {
namespace product_dialog_kit_test {

// The text opens with a real tag, so Qt::mightBeRichText() accepts it, and a label left on
// QLabel's default AutoText would draw it as bold text and an image.
const QString markup = QStringLiteral("<b>x</b><img src=a>");

// AutoText counts as markup only when the text itself would tip QLabel into rich text, so "5" on
// an AutoText label passes while `markup` on the same label does not.
bool drawsMarkup(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The labels under `root` that show `text`; none of them may draw it as markup.
int plainLabelsShowing(const QWidget *root, const QString &text)
{
    int found = 0;
    // The search is recursive and takes hidden labels too, so a label that would only be shown
    // later is checked as well.
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().contains(text))
            continue;
        // ASSERT_* needs a function returning void, so this one reports and goes on. The count
        // that comes back lets callers demand at least 1; without that, a text that is nowhere on
        // screen would pass unnoticed.
        EXPECT_FALSE(drawsMarkup(label)) << label->objectName().toStdString();
        ++found;
    }
    return found;
}

class ProductDialogKitTest : public WidgetFixture
{
protected:
    // Numbering starts at 1: pictures(2) gives ".../images/unit-1.png" and
    // ".../images/unit-2.png", and pictures(0) would give an empty list.
    QStringList pictures(int count) const
    {
        QStringList urls;
        for (int i = 1; i <= count; ++i)
            urls << backend.baseUrl() + QStringLiteral("/images/unit-%1.png").arg(i);
        return urls;
    }

    // Polls for up to 20 seconds, because dialogs open and fill asynchronously. The first visible
    // T with this object name that `accept` lets through wins; an empty `accept` takes any, and a
    // default-constructed name matches every object name. After a timeout the result is null, so
    // callers assert on it before use.
    template<typename T>
    T *inDialogs(const QString &name, const std::function<bool(T *)> &accept = {})
    {
        T *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Only visible windows are searched, so a closed dialog that still exists cannot
                // be matched. findChildren() leaves out the window itself: a T is found only as a
                // child of a top-level widget.
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible())
                        for (T *candidate : top->findChildren<T *>(name))
                            if (candidate->isVisible() && (!accept || accept(candidate)))
                                return (found = candidate) != nullptr;
                return false;
            },
            20000);
        return found;
    }
};

} // namespace product_dialog_kit_test
} // namespace

using product_dialog_kit_test::ProductDialogKitTest;

TEST_F(ProductDialogKitTest, TheKeyValueGridTakesTwoColumnsFrom420PixelsOnFollowingItsWidth)
{
    // Five pairs go in and three should come out: the "--" and the two spaces are dropped. The
    // `true` on the last pair marks it as emphasised, which the colour check at the end relies on.
    QWidget *grid = desktopKvGrid({{QStringLiteral("颜色"), QStringLiteral("黑色")},
                                   {QStringLiteral("容量"), QStringLiteral("--")},
                                   {QStringLiteral("成色"), QStringLiteral("99新")},
                                   {QStringLiteral("电池"), QStringLiteral("  ")},
                                   {QStringLiteral("备注"), QStringLiteral("屏幕有划痕"), true}},
                                  window.get());
    grid->show();
    // Entries are read in the order they were created, so 0, 1 and 2 are 颜色, 成色 and 备注. The size
    // check must stay an ASSERT, as the loop indexes all three.
    const QList<QWidget *> entries = grid->findChildren<QWidget *>(QStringLiteral("kvEntry"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(entries.size(), 3) << "blank and \"--\" values are left out";
    // From narrow to wide and back: the layout follows every change of width, not the first one only.
    for (const auto &[width, columns] : {std::pair{300, 1}, std::pair{419, 1}, std::pair{420, 2}, std::pair{700, 2}, std::pair{360, 1}}) {
        SCOPED_TRACE(width);
        grid->resize(width, 200);
        settleEvents();
        // The column count is read from the geometry: two entries at the same y share a row. At
        // 419 the second sits below the first, at 420 beside it.
        const bool sideBySide = entries[0]->y() == entries[1]->y();
        EXPECT_EQ(sideBySide, columns == 2);
        // True for both layouts: with two columns the third entry opens the second row, with one
        // column every entry starts at the left edge.
        EXPECT_EQ(entries[2]->x(), 0);
        // Two equal columns with a gap of 12: at width 420 the second starts at (420 - 12) / 2 +
        // 12 = 216, at 700 at 356. The tolerance of 2 allows for rounding.
        if (columns == 2)
            EXPECT_NEAR(entries[1]->x(), (width - 12) / 2 + 12, 2);
        else
            EXPECT_EQ(entries[1]->x(), 0);
    }
    const QList<QLabel *> values = grid->findChildren<QLabel *>(QStringLiteral("kvValue"));
    ASSERT_EQ(values.size(), 3);
    EXPECT_TRUE(values[2]->styleSheet().contains(QStringLiteral("#B45309"))) << "the emphasised value";
}

TEST_F(ProductDialogKitTest, TheGalleryShowsEveryPictureWithDotsAndAMarkOnTheCurrentOne)
{
    QWidget *gallery = desktopDetailGallery(pictures(5), window.get());
    gallery->show();
    settleEvents();
    const auto counter = [&] { return gallery->findChild<QLabel *>(QStringLiteral("galleryCounter"))->text(); };
    // Returns how many items there are and the indexes of all marked ones. A list instead of a
    // single index makes both a missing mark and a second, stale mark fail the comparison.
    const auto current = [&](const QString &name) {
        QList<int> marked;
        const QList<QWidget *> items = gallery->findChildren<QWidget *>(name);
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->property("current").toBool())
                marked << i;
        return std::pair{int(items.size()), marked};
    };
    auto *previous = gallery->findChild<QPushButton *>(QStringLiteral("galleryPrevious"));
    auto *next = gallery->findChild<QPushButton *>(QStringLiteral("galleryNext"));
    ASSERT_TRUE(previous && next);

    // `index` counts from 0 and is the picture expected after `act`. The steps build on each
    // other, each starting where the one before it ended, so they cannot be reordered or dropped
    // alone.
    struct Step {
        const char *name;
        std::function<void()> act;
        int index;
    };
    // The path through the five pictures is 0, 1, 4, 4, 3. The fourth step clicks an arrow that is
    // already disabled at the last picture.
    const Step steps[] = {
        {"first picture", [] {}, 0},
        {"next arrow", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 1},
        {"the last thumbnail", [&] { QTest::mouseClick(gallery->findChildren<QAbstractButton *>(QStringLiteral("galleryThumb")).at(4), Qt::LeftButton); }, 4},
        {"next at the end does nothing", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 4},
        {"previous arrow", [&] { QTest::mouseClick(previous, Qt::LeftButton); }, 3},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settleEvents();
        // The counter counts from 1 while the index counts from 0, so index 3 reads "4/5".
        EXPECT_EQ(counter(), QStringLiteral("%1/5").arg(step.index + 1));
        EXPECT_EQ(current(QStringLiteral("galleryDot")), std::pair(5, QList<int>{step.index}));
        EXPECT_EQ(current(QStringLiteral("galleryThumb")), std::pair(5, QList<int>{step.index})) << "every picture has its thumbnail";
        // Each arrow is off only at its own end: previous at index 0, next at index 4, the last of
        // five.
        EXPECT_EQ(previous->isEnabled(), step.index > 0);
        EXPECT_EQ(next->isEnabled(), step.index < 4);
    }

    // A click on the large picture opens the preview of all of them at the one shown.
    QTest::mouseClick(gallery->findChild<QWidget *>(QStringLiteral("galleryPager")), Qt::LeftButton, {}, QPoint(80, 80));
    // The preview is looked up by type alone. It should open at index 3, where the last step left
    // the gallery, so a change to the steps changes that expectation too.
    auto *preview = inDialogs<AppImagePreviewPage>({});
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->count(), 5);
    EXPECT_EQ(preview->currentIndex(), 3);
    preview->close();
    settleEvents();

    // One picture: no counter, arrows, dots or strip; none: the placeholder.
    QWidget *single = desktopDetailGallery(pictures(1), window.get());
    // findChild() also finds hidden widgets, so null here means that the element was never
    // created, not merely that it is out of sight.
    for (const char *name : {"galleryCounter", "galleryPrevious", "galleryNext", "galleryDot", "galleryStrip"})
        EXPECT_EQ(single->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    QWidget *none = desktopDetailGallery({}, window.get());
    EXPECT_NE(none->findChild<QLabel *>(QStringLiteral("galleryPlaceholder")), nullptr);
    EXPECT_EQ(none->findChild<QWidget *>(QStringLiteral("galleryPager")), nullptr);
}

TEST_F(ProductDialogKitTest, BackendTextThatLooksLikeMarkupIsShownAsItIs)
{
    using product_dialog_kit_test::markup;
    storeBoss();
    json::object row = jsonObj(R"({"id": 5, "product_id": "5", "product_type": "used", "quantity": 1,
                                   "retail_price": "1200.00", "cost_price": "800"})");
    row["name"] = "<i>iPhone</i> 13";
    row["remark"] = toJsonString(markup);
    // The same record answers the list and both detail requests, so the odd texts stay the same
    // whichever reply a view takes them from.
    json::object detail;
    detail["data"] = row;
    backend.on("GET", "/api/get-inventory-detail.php", TestBackend::json(json::serialize(detail)));
    backend.on("GET", "/api/get-product-detail.php", TestBackend::json(json::serialize(detail)));
    json::object list;
    list["success"] = true;
    list["data"] = json::object{{"products", json::array{row}}, {"has_more", false}};
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(json::serialize(list)));

    // The side panel of the inventory workbench, which selects the first row.
    window->resize(1500, 900);
    DesktopInventoryHooks hooks;
    // A coroutine that finishes at once, so a route pushed by the workbench leads nowhere. The
    // co_return is what makes the lambda a coroutine.
    hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
    auto *bench = new DesktopInventoryWorkbench(0, true, hooks, window.get());
    bench->resize(window->size());
    bench->show();
    // No row is clicked: the wait covers both the end of loading and the workbench's own
    // selection, without which the side panel would have no product to show.
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading() && bench->selectedRow(); }));
    settleEvents();
    auto *panel = window->findChild<QWidget *>(QStringLiteral("inventoryDetailPanel"));
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_GE(product_dialog_kit_test::plainLabelsShowing(panel, markup), 1);
    EXPECT_GE(product_dialog_kit_test::plainLabelsShowing(panel, QStringLiteral("<i>iPhone</i> 13")), 1);

    // The product detail dialog, completed from the two detail replies.
    DesktopProductDetailArgs args;
    args.item = row;
    // The task is kept and not awaited, since the test has to go on working while the dialog is
    // open.
    QCoro::Task<void> shown = showDesktopProductDetailDialog(window.get(), args);
    // A dialog holds many labels named "kvValue"; the "kvLabel" property tells which key a value
    // belongs to, and here it picks the remark.
    QLabel *remark = inDialogs<QLabel>(QStringLiteral("kvValue"), std::function<bool(QLabel *)>([](QLabel *label) {
                                           return label->property("kvLabel").toString() == QStringLiteral("备注");
                                       }));
    ASSERT_NE(remark, nullptr);
    EXPECT_EQ(remark->text(), markup);
    QWidget *dialog = remark->window();
    EXPECT_GE(product_dialog_kit_test::plainLabelsShowing(dialog, markup), 1);
    EXPECT_GE(product_dialog_kit_test::plainLabelsShowing(dialog, QStringLiteral("<i>iPhone</i> 13")), 1);
    settleEvents();
    test_shots::keep(dialog, QStringLiteral("product_detail_markup_remark"));
    // Closes whatever dialog is still visible, so none stays open into the next test, where
    // inDialogs() might match its widgets.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *open = qobject_cast<QDialog *>(top); open && open->isVisible())
            open->reject();
    settleEvents();
}

TEST_F(ProductDialogKitTest, TheDetailDialogWithTheSampleShopsPicturesInChineseAndEnglish)
{
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    installSampleShop(shop, backend);
    // The record names its pictures by relative paths such as "products/p01.png"; with this host
    // they are fetched from the test backend. The setting is global and is put back at the end of
    // the test.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    storeBoss();
    // A record the shop does not know: the dialog shows it as handed over, with four of the shop's pictures.
    const json::object row = jsonObj(R"({"id": 990001, "product_id": "990001", "name": "华为 Mate 60 Pro 12+512G 雅丹黑",
        "product_type": "used", "brand": "华为", "model": "Mate 60 Pro", "color": "雅丹黑", "storage": "512G",
        "imei": "866123456789012", "condition_level": "99新", "battery_health": "96", "quantity": 1,
        "retail_price": "4599", "cost_price": "4100", "transfer_price": "4350", "supplier_name": "华强北 3 号档口",
        "created_at": "2026-12-01 10:20", "remark": "原装屏，无拆修，配件齐全",
        "images": ["products/p01.png", "products/p02.png", "products/p03.png", "products/p04.png"]})");
    for (const QString &code : {QStringLiteral("zh"), QStringLiteral("en")}) {
        runTask(languages->setLanguage(code));
        DesktopProductDetailArgs args;
        args.item = row;
        args.canDelete = args.canSell = args.canViewCost = true;
        // The language is set before the dialog is built, so each pass opens a new dialog in its
        // own language.
        QCoro::Task<void> shown = showDesktopProductDetailDialog(window.get(), args);
        auto *next = inDialogs<QPushButton>(QStringLiteral("galleryNext"));
        ASSERT_NE(next, nullptr);
        QTest::mouseClick(next, Qt::LeftButton);
        QWidget *dialog = next->window();
        test_shots::waitForPictures(dialog); // the pictures arrive from the shop's image host
        test_shots::keep(dialog, QStringLiteral("product_detail_dialog_%1").arg(code));
        // The dialog has to be closed before the next pass: inDialogs() takes the first visible
        // "galleryNext" and could otherwise return the one in the Chinese dialog.
        qobject_cast<QDialog *>(dialog)->reject();
        settleEvents();
    }
    // Language and image host outlive this test, so both are restored for those that follow.
    runTask(languages->setLanguage(QStringLiteral("zh")));
    AppImageUrl::setImageHostForTesting(QString());
    backend.stop();
}

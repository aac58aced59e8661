// Suggestions of the stock-in attribute rows: the history buckets, the storage labels and the accessory makers.
#include "core/lists/debouncer.h"
#include "core/product/entry_spec_recommendations.h"
#include "features/inventory/entry/entry_suggestions.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/widget_fixture.h"

namespace {
namespace entry_suggestions_test {

// Flattens each entry to one text such as "redx2", so a single list comparison checks order,
// spelling and count together. An entry that is no object, or lacks value or count, makes
// as_object or at throw, which fails the test instead of being passed over.
QStringList entries(const json::array &bucket)
{
    QStringList out;
    for (const json::value &entry : bucket)
        out << valueText(entry.as_object().at("value")) + QLatin1Char('x') + valueText(entry.as_object().at("count"));
    return out;
}

} // namespace entry_suggestions_test
} // namespace

using entry_suggestions_test::entries;

TEST(EntrySuggestions, BucketsAreCleanedAndCountedByKey)
{
    // Four kinds of stored entry in one bucket: the padded name is trimmed and its count, stored
    // as the text "3", is read as a number; the empty name is dropped; 0.5 is raised to 1; the
    // bare string is dropped.
    const json::value stored = *parseJson(std::string_view(
        R"([{"value": " 蓝色 ", "count": "3"}, {"value": "", "count": 9}, {"value": "红色", "count": 0.5}, "junk"])"));
    EXPECT_EQ(entries(EntrySuggestions::sanitizeBucket(&stored)), QStringList({"蓝色x3", "红色x1"}));

    const json::value blue = *parseJson(std::string_view(R"([{"value": "red", "count": 2, "lastUsedAt": 9}, {"value": "blue", "count": 2, "lastUsedAt": 1}])"));
    // " Blue " meets the stored "blue" despite its spaces and capital. The count goes from 2 to 3,
    // the new spelling replaces the old one, and the entry moves ahead of red, which stood first.
    // The 100 becomes its lastUsedAt.
    const json::array after = EntrySuggestions::upsertBucket(&blue, QStringLiteral(" Blue "), 100);
    EXPECT_EQ(entries(after), QStringList({"Bluex3", "redx2"}));
    EXPECT_EQ(after[0].as_object().at("lastUsedAt").as_int64(), 100);

    QStringList merged{QStringLiteral("蓝色")};
    // Merging takes both objects with a value and plain strings. The padded 蓝色 is already in the
    // list and is not added twice, the double space inside 红  色 shrinks to one, and null adds
    // nothing.
    EntrySuggestions::merge(merged, *parseJson(std::string_view(R"([{"value": "  蓝色"}, "红  色", null])"))->if_array());
    EXPECT_EQ(merged, QStringList({"蓝色", "红 色"}));
    // Of these three inputs only the two-digit whole number gains a percent sign; four digits and
    // a decimal come back as typed.
    EXPECT_EQ(EntrySpecRecommendations::completeBattery(QStringLiteral("85")), "85%");
    EXPECT_EQ(EntrySpecRecommendations::completeBattery(QStringLiteral("1000")), "1000");
    EXPECT_EQ(EntrySpecRecommendations::completeBattery(QStringLiteral("85.5")), "85.5");
}

using EntrySuggestionsTest = WidgetFixture;

TEST_F(EntrySuggestionsTest, HistoryFeedsTheChipsOfTheSameBrand)
{
    storeBoss();
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"),
                                            {{"type", "used"}}, window.get());
    InventoryOperationState &s = page->state();
    s.selectedBrandId = QStringLiteral("202");
    s.selectedBrandName = QStringLiteral("华为二手");
    s.selectedCategoryId = QStringLiteral("2021");
    s.selectedCategoryName = QStringLiteral("Mate 50");
    s.specRows = parseJson(std::string_view(R"([{"id": "7", "name": "内存"}])"))->as_array();
    // Row texts are kept under the row's id, so the text for 内存 is reached through "7".
    s.specControllerFor(QStringLiteral("7"))->setText(QStringLiteral("8+256G"));
    EntrySuggestions::saveCurrent(*page);
    settleEvents();
    // The history is asked for by the key storage, not by the row's name 内存. The typed "8+256G"
    // comes back as "8G+256G", so the missing unit has been filled in on the way.
    const QStringList storage = EntrySuggestions::load(*page, QStringLiteral("storage"), false, QStringLiteral("storage"));
    EXPECT_EQ(storage, QStringList({"8G+256G"}));

    s.model->setText(QStringLiteral("iph"));
    const QStringList accessory = EntrySuggestions::accessoryModelSuggestions(*page);
    ASSERT_GE(accessory.size(), 3);
    // What is typed leads the chips even as a fragment, and iPhone follows because "iph" matches
    // it regardless of case. Only the first three are compared, so the chips behind them may
    // change freely.
    EXPECT_EQ(accessory.mid(0, 3), QStringList({"iph", "iPhone", "华为"}));
}

TEST_F(EntrySuggestionsTest, AccessoryModelChipsHideAfterAPressOutsideUnlessAChipCancels)
{
    storeBoss();
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/accessory-entry/accessory-entry"), {}, window.get());
    InventoryOperationState &s = page->state();
    s.selectedCategoryId = QStringLiteral("901");
    s.model->setText(QStringLiteral(" iPhone  15 "));

    // Opening takes the query from the model field with outer spaces removed and inner runs
    // reduced to one, and the same cleaned text becomes the first chip.
    EntrySuggestions::openAccessoryModelSuggestions(*page);
    EXPECT_TRUE(s.accessorySuggestionsOpen);
    EXPECT_EQ(s.accessoryModelQuery, "iPhone 15");
    EXPECT_EQ(s.accessoryModelSuggestions.value(0), "iPhone 15");

    // A press outside, then one on a chip within the delay: still open, and no close is left pending.
    EntrySuggestions::scheduleAccessoryModelSuggestionsHide(*page);
    // The debouncer is found as a child of the page by its object name, once a hide has been
    // scheduled; renaming it breaks this test. The pointer is used again for the second press
    // below.
    auto *hide = page->findChild<Debouncer *>(QStringLiteral("entryAccessoryChipHide"));
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(hide->isPending());
    EntrySuggestions::cancelAccessoryModelSuggestionsHide(*page);
    EXPECT_FALSE(hide->isPending());
    settleEvents();
    EXPECT_TRUE(s.accessorySuggestionsOpen);

    // A press outside alone closes them after the delay, not before.
    EntrySuggestions::scheduleAccessoryModelSuggestionsHide(*page);
    // Read straight after scheduling, with no events run in between, so a hide that closed the
    // chips at once would fail here.
    EXPECT_TRUE(s.accessorySuggestionsOpen);
    EXPECT_TRUE(hide->isPending());
    EXPECT_TRUE(waitUntil([&] { return !s.accessorySuggestionsOpen; }, 20000));
    // Closing also empties the list and the query, so nothing of "iPhone 15" is left for the next
    // opening.
    EXPECT_TRUE(s.accessoryModelSuggestions.isEmpty());
    EXPECT_TRUE(s.accessoryModelQuery.isEmpty());

    // The applicable model stocked in comes back after the makers, for this category only.
    s.model->setText(QStringLiteral("Magic 6"));
    EntrySuggestions::saveAccessoryModelHistory(*page);
    settleEvents();
    // The field is emptied first because typed text leads the chips: "Magic 6" would otherwise
    // show up at the front without any history.
    s.model->setText(QString());
    const QStringList chips = EntrySuggestions::accessoryModelSuggestions(*page);
    // Index 10 is the eleventh chip, so ten others come first. value() yields an empty string for
    // a shorter list, and the joined chips are then printed with the failure.
    EXPECT_EQ(chips.value(10), "Magic 6") << chips.join(',').toStdString();
    s.selectedCategoryId = QStringLiteral("902");
    EXPECT_FALSE(EntrySuggestions::accessoryModelSuggestions(*page).contains("Magic 6"));
}

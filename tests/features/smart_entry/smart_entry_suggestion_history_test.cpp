// The per-store history of values used in smart stock-in fields.
#include "features/smart_entry/data/smart_entry_suggestion_history.h"

#include "core/auth/session_fixture.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_suggestion_history_test {

// Checks the history of used values kept in app storage under a key that follows the logged-in
// store, and the chip orders built on top of such lists. Values enter through save, which cleans
// and moves them to the front of their bucket, and leave through bucket, or through load, which
// merges them with option lists. Within a case, later checks build on what earlier saves left, so
// the order of the saves is part of the expected result.
class Fixture : public SessionFixture
{
};

} // namespace smart_entry_suggestion_history_test
} // namespace

using SmartEntrySuggestionHistoryTest = smart_entry_suggestion_history_test::Fixture;

TEST_F(SmartEntrySuggestionHistoryTest, KeyFollowsTheStoreElseGuest)
{
    // The key is worked out at each call: the same call gives another key once a store is logged
    // in.
    EXPECT_EQ(SmartEntrySuggestionHistory::storageKey(), u"smartEntrySuggestions_guest"_s);
    storeBoss(u"12"_s);
    EXPECT_EQ(SmartEntrySuggestionHistory::storageKey(), u"smartEntrySuggestions_store_user_12"_s);
}

TEST_F(SmartEntrySuggestionHistoryTest, SavesToTheFrontAndKeepsTwenty)
{
    // With values 1 to 21 each put in front, 21 comes first, 1 falls off the end, and 2 is left as
    // the last of twenty.
    for (int i = 1; i <= 21; ++i)
        SmartEntrySuggestionHistory::save(u"used:color"_s, u"colour %1"_s.arg(i));
    QStringList values = SmartEntrySuggestionHistory::bucket(u"used:color"_s);
    ASSERT_EQ(values.size(), 20);
    EXPECT_EQ(values.first(), u"colour 21"_s);
    EXPECT_EQ(values.last(), u"colour 2"_s) << "the 21st value pushes out the oldest";

    // Outer spaces go and inner runs shrink to one, giving "COLOUR 5". It matches the stored
    // "colour 5" despite the case, so the old entry is replaced by the new spelling and nothing
    // else is pushed out.
    SmartEntrySuggestionHistory::save(u"used:color"_s, u"  COLOUR   5 "_s);
    values = SmartEntrySuggestionHistory::bucket(u"used:color"_s);
    EXPECT_EQ(values.first(), u"COLOUR 5"_s);
    EXPECT_EQ(values.count(u"colour 5"_s), 0);
    EXPECT_EQ(values.size(), 20);

    // An empty key or a blank value stores nothing, not even an empty bucket, so the record still
    // holds the colour bucket alone.
    SmartEntrySuggestionHistory::save({}, u"x"_s);
    SmartEntrySuggestionHistory::save(u"used:storage"_s, u"  "_s);
    EXPECT_EQ(SmartEntrySuggestionHistory::read().at("buckets").as_object().size(), 1u);
    EXPECT_EQ(SmartEntrySuggestionHistory::read().at("version").as_int64(), 1);
}

TEST_F(SmartEntrySuggestionHistoryTest, ReadsOddStoredBucketsTolerantly)
{
    // An entry may be plain text or an object with a "value". Here " 黑色 " trims to a duplicate,
    // and null, "" and {"x":1} give no text, which leaves two. A bucket that is not a list reads
    // as empty, and version 3 reads as 1.
    runTask(AppStorage::setString(SmartEntrySuggestionHistory::storageKey(),
                                  uR"({"version":3,"buckets":{"used:color":[{"value":"黑色"}," 黑色 ",null,"",{"x":1},"白色"],"new:storage":"256G"}})"_s));
    const json::object record = SmartEntrySuggestionHistory::read();
    EXPECT_EQ(record.at("version").as_int64(), 1);
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"used:color"_s), (QStringList{u"黑色"_s, u"白色"_s}));
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"new:storage"_s), QStringList());

    runTask(AppStorage::setString(SmartEntrySuggestionHistory::storageKey(), u"not json"_s));
    EXPECT_EQ(SmartEntrySuggestionHistory::read(), SmartEntrySuggestionHistory::emptyRecord());
}

TEST_F(SmartEntrySuggestionHistoryTest, LoadingPutsOptionsCatalogueDefaultsThenHistory)
{
    using Source = SmartEntrySuggestionHistory::Source;
    // Battery: the 22 built-in values, then at most two from the history.
    for (const QString &value : {u"77%"_s, u"76%"_s, u"75%"_s, u"99%"_s})
        SmartEntrySuggestionHistory::save(u"used:battery"_s, value);
    // The history is now 99%, 75%, 76%, 77%, newest first. 75% and 76% fill the two places, 99%
    // takes neither, and 77% is left over.
    const QStringList battery = SmartEntrySuggestionHistory::load(Source{u"used:battery"_s, u"battery"_s, {}, {}, {}, false});
    ASSERT_EQ(battery.size(), 24);
    EXPECT_EQ(battery.first(), u"100%"_s);
    // Index 21 is the last of the 22 built-in values, so this slice shows the seam between the two
    // parts.
    EXPECT_EQ(battery.mid(21), (QStringList{u"80%以下"_s, u"75%"_s, u"76%"_s})) << "history only adds at the end";

    // Colour: the built-in list while no model is known; a known brand the catalogue lacks gets history only.
    EXPECT_EQ(SmartEntrySuggestionHistory::load(Source{u"used:color"_s, u"color"_s, {}, {}, {}, false}).first(), u"黑色"_s);
    EXPECT_EQ(SmartEntrySuggestionHistory::load(Source{u"used:color"_s, u"color"_s, {}, u"无名牌"_s, u"X1"_s, false}), QStringList());
    SmartEntrySuggestionHistory::save(u"used:color"_s, u"星光色"_s);
    EXPECT_EQ(SmartEntrySuggestionHistory::load(Source{u"used:color"_s, u"color"_s, {}, u"无名牌"_s, u"X1"_s, false}),
              QStringList{u"星光色"_s});

    // Memory of a device that is not Apple is written RAM "G+" ROM "G"; values without "+" stay.
    SmartEntrySuggestionHistory::save(u"used:storage"_s, u"256GB"_s);
    // Saved last, so it comes out first, rewritten as "8G+256G".
    SmartEntrySuggestionHistory::save(u"used:storage"_s, u"8+256GB"_s);
    EXPECT_EQ(SmartEntrySuggestionHistory::load(Source{u"used:storage"_s, u"storage"_s, {}, u"无名牌"_s, {}, false}),
              (QStringList{u"8G+256G"_s, u"256GB"_s}));

    // The attribute's own options replace the built-in list; a blank bucket key gives nothing.
    EXPECT_EQ(SmartEntrySuggestionHistory::load(Source{u"used:version"_s, u"version"_s, {u"国行"_s, u"港版"_s}, {}, {}, false}),
              (QStringList{u"国行"_s, u"港版"_s}));
    EXPECT_EQ(SmartEntrySuggestionHistory::load(Source{u"used:version"_s, u"version"_s, {}, {}, {}, false}).size(), 5);
    EXPECT_EQ(SmartEntrySuggestionHistory::load(Source{u" "_s, u"color"_s, {}, {}, {}, false}), QStringList());
}

TEST_F(SmartEntrySuggestionHistoryTest, OrdersStayUntilClearedAndCarryTheCurrentValue)
{
    SmartEntrySuggestionOrders orders;
    int loads = 0;
    QStringList source = {u"黑色"_s, u"白色"_s};
    // Captures the list by reference, so a second run of the loader would show the changed order
    // below.
    const auto load = [&] {
        ++loads;
        return source;
    };
    // The current value has its spaces tidied and, missing from the loaded list, goes at the end.
    EXPECT_EQ(orders.chips(u"field:color"_s, u" 远峰  蓝 "_s, u"color"_s, load),
              (QStringList{u"黑色"_s, u"白色"_s, u"远峰 蓝"_s}));
    source = {u"白色"_s, u"黑色"_s};
    // The earlier 远峰 蓝 is gone: the current value is added to each answer and is not kept in the
    // remembered order.
    EXPECT_EQ(orders.chips(u"field:color"_s, u"白色"_s, u"color"_s, load), (QStringList{u"黑色"_s, u"白色"_s}))
        << "the first order stays";
    EXPECT_EQ(loads, 1);
    orders.clearOrders();
    // After clearing, the loader runs again and its new order counts; an empty current value adds
    // no chip.
    EXPECT_EQ(orders.chips(u"field:color"_s, {}, u"color"_s, load), (QStringList{u"白色"_s, u"黑色"_s}));

    orders.setCustomInput(u"field:color"_s, true);
    EXPECT_TRUE(orders.isCustomInput(u"field:color"_s));
    orders.setCustomInput(u"field:color"_s, false);
    EXPECT_FALSE(orders.isCustomInput(u"field:color"_s));
}

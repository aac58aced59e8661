// The per-store history of values used in smart stock-in fields.
#include "features/tools/data/smart_entry_suggestion_history.h"

#include "core/auth/session_fixture.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_suggestion_history_test {

// Adds nothing to the session fixture. TEST_F takes the suite name from the alias below, so the
// tests are reported under that name and not as "Fixture".
class Fixture : public SessionFixture
{
};

} // namespace smart_entry_suggestion_history_test
} // namespace

using SmartEntrySuggestionHistoryTest = smart_entry_suggestion_history_test::Fixture;

TEST_F(SmartEntrySuggestionHistoryTest, KeyFollowsTheStoreElseGuest)
{
    // The key is worked out on each call, so the same call gives the guest key before the sign-in
    // and the key of store user 12 after it.
    EXPECT_EQ(SmartEntrySuggestionHistory::storageKey(), u"smartEntrySuggestions_guest"_s);
    storeBoss(u"12"_s);
    EXPECT_EQ(SmartEntrySuggestionHistory::storageKey(), u"smartEntrySuggestions_store_user_12"_s);
}

TEST_F(SmartEntrySuggestionHistoryTest, SavesToTheFrontAndKeepsTwenty)
{
    // Saving needs no waiting: the values can be read back at once. Of 21 values, "colour 1" is
    // dropped, which leaves 21 down to 2.
    for (int i = 1; i <= 21; ++i)
        SmartEntrySuggestionHistory::save(u"used:color"_s, u"colour %1"_s.arg(i));
    QStringList values = SmartEntrySuggestionHistory::bucket(u"used:color"_s);
    ASSERT_EQ(values.size(), 20);
    EXPECT_EQ(values.first(), u"colour 21"_s);
    EXPECT_EQ(values.last(), u"colour 2"_s) << "the 21st value pushes out the oldest";

    // Outer spaces are trimmed and inner runs become one space, giving "COLOUR 5". It matches
    // "colour 5" without regard to case and replaces it at the front, so the size stays 20.
    SmartEntrySuggestionHistory::save(u"used:color"_s, u"  COLOUR   5 "_s);
    values = SmartEntrySuggestionHistory::bucket(u"used:color"_s);
    EXPECT_EQ(values.first(), u"COLOUR 5"_s);
    EXPECT_EQ(values.count(u"colour 5"_s), 0);
    EXPECT_EQ(values.size(), 20);

    // An empty bucket name and a blank value are both ignored, so used:color remains the only
    // bucket.
    SmartEntrySuggestionHistory::save({}, u"x"_s);
    SmartEntrySuggestionHistory::save(u"used:storage"_s, u"  "_s);
    EXPECT_EQ(SmartEntrySuggestionHistory::read().at("buckets").as_object().size(), 1u);
    EXPECT_EQ(SmartEntrySuggestionHistory::read().at("version").as_int64(), 1);
}

TEST_F(SmartEntrySuggestionHistoryTest, ReadsOddStoredBucketsTolerantly)
{
    // The object with a value gives 黑色, the padded string is trimmed to the same text and dropped
    // as a duplicate, and null, the empty string and the object without a value are skipped. A
    // bucket that is not a list reads as empty, and the stored version 3 comes back as 1.
    runTask(AppStorage::setString(SmartEntrySuggestionHistory::storageKey(),
                                  uR"({"version":3,"buckets":{"used:color":[{"value":"黑色"}," 黑色 ",null,"",{"x":1},"白色"],"new:storage":"256G"}})"_s));
    const json::object record = SmartEntrySuggestionHistory::read();
    EXPECT_EQ(record.at("version").as_int64(), 1);
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"used:color"_s), (QStringList{u"黑色"_s, u"白色"_s}));
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"new:storage"_s), QStringList());

    runTask(AppStorage::setString(SmartEntrySuggestionHistory::storageKey(), u"not json"_s));
    EXPECT_EQ(SmartEntrySuggestionHistory::read(), SmartEntrySuggestionHistory::emptyRecord());
}

// The edit hand-off list in the preferences store: replacing, capping, ageing out and reading damaged data.
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "features/inventory/inventory_edit_handoff.h"
#include "support/async_test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
namespace inventory_edit_handoff_test {

// The fixture reads and writes this key directly, so the tests check the stored text itself, and
// damaged text can be put in place before a write.
const QString key = QStringLiteral("pending_inventory_edit_handoffs_v1");
constexpr qint64 dayMs = 86'400'000;

// EXPECT_TRUE reports bad JSON but lets the test go on, so an empty object is returned instead of
// reading a value that is not there.
json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : json::object();
}

// Each test gets its own temporary directory, an in-memory secret store and a clock that stands
// still until the test moves nowMs. Writes go through enqueue() or store(), and entries() and
// ids() read back what is stored.
class InventoryEditHandoffTest : public ::testing::Test
{
protected:
    // The clock lambda holds this fixture's address, which is why TearDown clears it before the
    // fixture is destroyed.
    void SetUp() override
    {
        runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        InventoryEditHandoff::setClockForTesting([this] { return nowMs; });
    }
    void TearDown() override
    {
        InventoryEditHandoff::setClockForTesting({});
        AppStorage::resetForTesting();
    }

    void enqueue(const char *product, const QString &user = QStringLiteral("12"), bool categoryChanged = false)
    {
        runTask(InventoryEditHandoff::enqueue(obj(product), user, categoryChanged));
    }
    // A missing key, unreadable text and an "entries" that is not an array all read as an empty
    // list. The array is returned by value because the pointer leads into the local stored value.
    json::array entries() const
    {
        const auto stored = AppStorage::getJson(key);
        const json::value *list = stored ? stored->if_contains("entries") : nullptr;
        return list && list->is_array() ? list->get_array() : json::array();
    }
    // "user/product" of every stored entry, oldest first.
    QStringList ids() const
    {
        QStringList list;
        for (const json::value &entry : entries())
            list << valueText(member(entry, "user_id")) + QLatin1Char('/') + valueText(member(entry, "product_id"));
        return list;
    }
    // The entries are pasted in as raw text without parsing, so a test can store shapes that
    // enqueue() itself would not write.
    void store(const QString &entriesJson)
    {
        runTask(AppStorage::setString(key, QStringLiteral(R"({"version":1,"entries":)") + entriesJson
                                               + QLatin1Char('}')));
    }

    QTemporaryDir dir;
    qint64 nowMs = 1'700'000'000'000;
};

} // namespace inventory_edit_handoff_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using inventory_edit_handoff_test::InventoryEditHandoffTest;
} // namespace

TEST_F(InventoryEditHandoffTest, StoresTheEntryInItsDocumentedShape)
{
    // The whole text is compared, so the order of the keys counts too. The padded user id is
    // stored as "12", and the number 88 becomes the text "88" in product_id while the product
    // keeps it as a number.
    enqueue(R"({"id":88,"model":"iPhone 15","price":"5999"})", QStringLiteral(" 12 "), true);
    const auto stored = AppStorage::getJson(inventory_edit_handoff_test::key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(toJsonText(*stored),
              QStringLiteral(R"({"version":1,"entries":[{"user_id":"12","product_id":"88",)"
                             R"("product":{"id":88,"model":"iPhone 15","price":"5999"},)"
                             R"("category_changed":true,"created_at":1700000000000}]})"));
}

TEST_F(InventoryEditHandoffTest, OneEntryPerUserAndProductTheNewestLast)
{
    enqueue(R"({"product_id":"1","v":1})");
    enqueue(R"({"id":2})");
    nowMs += 1000;
    enqueue(R"({"productId":"1","v":2})");          // same product, another alias key
    enqueue(R"({"id":1})", QStringLiteral("13"));   // same product, another user
    // The first two writes give 12/1, 12/2. Writing product 1 again removes its old entry and
    // appends the new one, giving 12/2, 12/1, and user 13 then gets an entry of its own.
    EXPECT_EQ(ids(), (QStringList{"12/2", "12/1", "13/1"}));
    EXPECT_EQ(valueText(member(entries()[1], "product")), QStringLiteral(R"({"productId":"1","v":2})"));
    EXPECT_EQ(valueText(member(entries()[1], "created_at")), QStringLiteral("1700000001000"));
}

TEST_F(InventoryEditHandoffTest, WithoutAUserOrAProductIdNothingIsStored)
{
    // Ids that count as missing are an absent one, the text "null" and blanks only; a blank user
    // is refused as well. The key must stay unset, so not even an empty list may be written.
    for (const auto &[product, user] : {std::pair{R"({"model":"x"})", "12"}, std::pair{R"({"id":"null"})", "12"},
                                        std::pair{R"({"id":"  "})", "12"}, std::pair{R"({"id":5})", "  "}}) {
        enqueue(product, QString::fromUtf8(user));
    }
    EXPECT_FALSE(AppStorage::getString(inventory_edit_handoff_test::key).has_value());
}

TEST_F(InventoryEditHandoffTest, ATwentyFirstEntryDropsTheOldest)
{
    for (int i = 1; i <= 21; ++i) {
        enqueue(QStringLiteral(R"({"id":%1})").arg(i).toUtf8().constData());
        // The clock moves only 21 ms in all, far less than a day, so it is the cap of 20 and not
        // the age limit that removes entry 1.
        nowMs += 1;
    }
    const QStringList stored = ids();
    ASSERT_EQ(stored.size(), 20);
    EXPECT_EQ(stored.first(), QStringLiteral("12/2"));
    EXPECT_EQ(stored.last(), QStringLiteral("12/21"));
}

TEST_F(InventoryEditHandoffTest, EntriesOlderThanADayAreDroppedAtTheNextWrite)
{
    enqueue(R"({"id":"old"})");
    nowMs += 1;
    enqueue(R"({"id":"edge"})");
    nowMs += inventory_edit_handoff_test::dayMs; // "old" is now a day and 1 ms old, "edge" exactly a day
    enqueue(R"({"id":"new"})");
    // The limit is inclusive: an entry aged exactly 86,400,000 ms stays, and one more millisecond
    // drops it.
    EXPECT_EQ(ids(), (QStringList{"12/edge", "12/new"}));
}

TEST_F(InventoryEditHandoffTest, ReadsStoredEntriesTolerantly)
{
    // Five milliseconds old, so the age limit does not remove the rows that should survive.
    // QString::arg fills every %1 in the text with this one value.
    const qint64 fresh = nowMs - 5;
    store(QStringLiteral(R"([
        {"user_id":"12","product_id":"text-time","product":{},"category_changed":"1","created_at":"%1"},
        {"user_id":"12","product_id":"number-one","product":{},"category_changed":1,"created_at":%1},
        {"user_id":"12","product_id":"text-true","product":{},"category_changed":"true","created_at":%1},
        {"user_id":"12","product_id":"zero","product":{},"created_at":0},
        {"user_id":"12","product_id":"negative","product":{},"created_at":-5},
        {"user_id":"12","product_id":"fraction","product":{},"created_at":1.5},
        {"user_id":"12","product_id":"word","product":{},"created_at":"soon"},
        {"user_id":"12","product_id":"no-product","product":"x","created_at":%1},
        {"user_id":"null","product_id":"no-user","product":{},"created_at":%1},
        "not an object", 7
    ])").arg(fresh));

    // The write reads the old list, leaves out the unusable rows and stores the rest in normal
    // form, which is what the checks below look at.
    enqueue(R"({"id":"added"})");

    EXPECT_EQ(ids(), (QStringList{"12/text-time", "12/number-one", "12/text-true", "12/added"}));
    const json::array list = entries();
    // The text "1" and the number 1 are read as true, but the text "true" is read as false. A time
    // stored as text comes back as a number.
    EXPECT_EQ(list[0].as_object().at("category_changed"), json::value(true));
    EXPECT_EQ(list[0].as_object().at("created_at"), json::value(fresh));
    EXPECT_EQ(list[1].as_object().at("category_changed"), json::value(true));
    EXPECT_EQ(list[2].as_object().at("category_changed"), json::value(false));
}

TEST_F(InventoryEditHandoffTest, DamagedStoredTextIsReplacedByTheNextWrite)
{
    // The three cases are text that does not parse, a top level that is an array, and "entries"
    // holding an object. Each round overwrites the key first, so the single entry expected at the
    // end cannot come from the round before.
    for (const QString &damaged : {QStringLiteral("{not json"), QStringLiteral("[1,2]"),
                                  QStringLiteral(R"({"entries":{"a":1}})")}) {
        SCOPED_TRACE(damaged.toStdString());
        runTask(AppStorage::setString(inventory_edit_handoff_test::key, damaged));
        enqueue(R"({"id":1})");
        EXPECT_EQ(ids(), QStringList{"12/1"});
    }
}

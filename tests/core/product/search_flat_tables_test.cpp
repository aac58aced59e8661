// The search's small containers: texts keyed by hashes whose keys collide (all 64 bits, two, none) are each
// found as themselves, and the map keyed by numbers keeps each key once through its growth.
#include "core/product/search_flat_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace search_variants;

TEST(SearchFlatTables, HashedTextsTellTextsWithOneKeyApart)
{
    for (const int bits : {64, 2, 0}) {
        HashedTexts texts{HashKeys{bits}};
        std::vector<std::u16string> added;
        for (int i = 0; i < 300; ++i)
            added.push_back(u"t" + std::u16string(std::size_t(i % 7), u'x') + char16_t(u'a' + i / 7));
        for (std::size_t i = 0; i < added.size(); ++i) {
            bool isNew = false;
            // Hashes that differ in their high bits only: with fewer bits kept, all share keys.
            const int id = texts.insert(quint64(i) << 40, added[i], &isNew);
            ASSERT_TRUE(isNew) << bits;
            ASSERT_EQ(id, int(i));
        }
        for (std::size_t i = 0; i < added.size(); ++i) {
            bool isNew = true;
            EXPECT_EQ(texts.insert(quint64(i) << 40, added[i], &isNew), int(i)) << bits;
            EXPECT_FALSE(isNew);
            EXPECT_EQ(texts.find(quint64(i) << 40, added[i]), int(i)) << bits;
            EXPECT_EQ(texts.textOf(int(i)), added[i]);
            EXPECT_EQ(texts.hashOf(int(i)), quint64(i) << 40);
            // Another text under the same hash is not this one.
            EXPECT_EQ(texts.find(quint64(i) << 40, u"absent"), -1) << bits;
        }
        EXPECT_EQ(texts.size(), added.size());
    }
}

TEST(SearchFlatTables, FlatMapKeepsEachKeyOnceThroughItsGrowth)
{
    FlatMap64<int> map;
    EXPECT_EQ(map.find(0), nullptr);
    // Keys that fall on one slot at every size (they differ only above the bits a slot reads after the
    // multiplication) and ordinary ones, zero included.
    std::vector<quint64> keys{0, 1, 2, 3};
    for (quint64 i = 1; i < 200; ++i)
        keys.push_back(i * 0x1000000000ULL + 7);
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(map.insert(keys[i], int(i)));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(map.insert(keys[i], -1));
        EXPECT_EQ(map.value(keys[i], -2), int(i));
    }
    EXPECT_EQ(map.size(), keys.size());
    EXPECT_FALSE(map.contains(5));
    std::size_t seen = 0;
    map.forEach([&](quint64, int) { ++seen; });
    EXPECT_EQ(seen, keys.size());
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.contains(0));
}

TEST(SearchFlatTables, TrieFindsTheTextsAdded)
{
    Trie<int> trie;
    const std::vector<std::u16string> texts = {u"apple", u"app", u"ap", u"苹果", u"b"};
    for (std::size_t i = 0; i < texts.size(); ++i)
        trie[trie.add(texts[i])] = int(i) + 1;
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(trie[trie.nodeOf(texts[i])], int(i) + 1);
    EXPECT_EQ(trie[trie.nodeOf(u"appl")], 0); // a node on the way, nothing ends there
    EXPECT_EQ(trie.nodeOf(u"apples"), 0u);
    EXPECT_EQ(trie.nodeOf(u"c"), 0u);
}

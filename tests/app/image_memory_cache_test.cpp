/*
 * Fills a small cache past its count limit, then its byte limit, and checks which keys survive,
 * with images of a known size so the expected totals can be worked out by hand.
 */
#include "core/images/image_memory_cache.h"

#include <gtest/gtest.h>

namespace {

// A 10x10 ARGB32 image: 400 bytes.
QImage image(QRgb fill = 0xff000000)
{
    QImage result(10, 10, QImage::Format_ARGB32);
    result.fill(fill);
    return result;
}

QString key(int n)
{
    return QStringLiteral("img%1").arg(n);
}

} // namespace

TEST(ImageMemoryCache, CountLimitDropsTheLeastRecentlyUsed)
{
    ImageMemoryCache cache(3, 1'000'000);
    for (int n = 0; n < 3; ++n)
        cache.insert(key(n), image());
    ASSERT_TRUE(cache.find(key(0)));  // now the most recent
    // From oldest to newest the keys are now 1, 2, 0, so the fourth image pushes out key 1;
    // without the lookup it would be key 0.
    cache.insert(key(3), image());
    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(cache.contains(key(0)));
    EXPECT_FALSE(cache.contains(key(1)));
    EXPECT_TRUE(cache.contains(key(3)));
}

TEST(ImageMemoryCache, ByteLimitHoldsAndOversizedImagesAreNotKept)
{
    ImageMemoryCache cache(100, 1000);  // two 400-byte images fit, three do not
    cache.insert(key(0), image());
    cache.insert(key(1), image());
    cache.insert(key(2), image());
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.totalBytes(), 800);
    EXPECT_FALSE(cache.contains(key(0)));

    QImage big(20, 20, QImage::Format_ARGB32);  // 1600 bytes
    // Larger than the whole 1000-byte limit, so it must be turned away without pushing out the two
    // images already held.
    cache.insert(key(9), big);
    EXPECT_FALSE(cache.contains(key(9)));
    EXPECT_EQ(cache.count(), 2);

    // Replacing a key does not count it twice.
    cache.insert(key(1), image(0xffffffff));
    EXPECT_EQ(cache.totalBytes(), 800);
    EXPECT_EQ(cache.find(key(1))->pixel(0, 0), 0xffffffffu);

    // Lowering a limit evicts at once, with no insert needed: 800 bytes exceed 500, so one image
    // goes and 400 remain.
    cache.setLimits(100, 500);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_LE(cache.totalBytes(), 500);
    cache.clear();
    EXPECT_EQ(cache.totalBytes(), 0);
}

#include "core/utils/stable_hash.h"

#include <gtest/gtest.h>

TEST(StableHash, KnownValuesOverUtf16Units)
{
    struct Case {
        QString text;
        QString hash;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("811c9dc5")},
        {QStringLiteral("abc"), QStringLiteral("1a47e90b")},
        {QStringLiteral("a"), QStringLiteral("e40c292c")},
        // One UTF-16 unit per Chinese character: 0x5E97 is hashed as one unit, not as three UTF-8 bytes.
        {QStringLiteral("店"), QString::number((2166136261u ^ 0x5E97u) * 16777619u, 16)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stableHash(c.text), c.hash) << c.text.toStdString();
}

TEST(StableHash, WritesNoLeadingZeros)
{
    // Find a text whose hash is below 0x10000000 and check it is written with fewer than 8 digits.
    for (int i = 0; i < 100000; ++i) {
        const QString text = QString::number(i);
        const std::uint32_t value = stableHashValue(text);
        if (value < 0x10000000u) {
            EXPECT_EQ(stableHash(text), QString::number(value, 16));
            EXPECT_LT(stableHash(text).size(), 8);
            EXPECT_FALSE(stableHash(text).startsWith(QLatin1Char('0')));
            return;
        }
    }
    FAIL() << "no small hash found";
}

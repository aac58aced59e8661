/*
 * Checks how JSON values become shown text: amounts of money, and the first usable text of a list.
 */
#include "desktop/widgets/desktop_format.h"

#include <gtest/gtest.h>

namespace json = boost::json;

// Whole amounts drop their decimals and others get two: 1200.0 gives ¥1200, "1,200.5" gives
// ¥1200.50. Text that is no finite number comes back as written. 9007199254740993 is 2^53 + 1,
// which a double cannot hold, so a detour through double would change its last digit.
TEST(DesktopMoney, FormatsEveryKindOfValue)
{
    const struct {
        json::value value;
        const char *expected;
    } cases[] = {
        {nullptr, "--"},
        {"", "--"},
        {"   ", "--"},
        {1200, "¥1200"},
        {1200.0, "¥1200"},
        {"1,200.5", "¥1200.50"},
        {"-35.5", "¥-35.50"},
        {-35.5, "¥-35.50"},
        {" 88 ", "¥88"},
        {"¥88", "¥88"},
        {"￥88", "￥88"},
        {"面议", "面议"},
        {"nan", "nan"},
        {"1e400", "1e400"},
        {"1,2a", "1,2a"},
        {json::value(std::int64_t(9007199254740993)), "¥9007199254740993"},
        {"9007199254740993", "¥9007199254740993"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktopMoney(c.value), QString::fromUtf8(c.expected)) << json::serialize(c.value);
}

TEST(DesktopFirstNonEmpty, SkipsNullBlankAndNullTexts)
{
    // The word null is skipped in either case and with blanks around it, and the text that wins is
    // trimmed.
    EXPECT_EQ(desktopFirstNonEmpty({nullptr, "", " NULL ", "  a  "}), QStringLiteral("a"));
    EXPECT_EQ(desktopFirstNonEmpty({nullptr, "null"}), QString());
    // Zero is a value, not an absence.
    EXPECT_EQ(desktopFirstNonEmpty({0}), QStringLiteral("0"));
    EXPECT_EQ(desktopFirstNonEmpty({}), QString());
    EXPECT_EQ(desktopFirstNonEmpty({"", 12.5, "b"}), QStringLiteral("12.5"));
}

#include "core/utils/json_value.h"

#include <gtest/gtest.h>

TEST(JsonValue, TextFormOfEveryKind)
{
    const struct {
        const char *json;
        const char *text;
    } cases[] = {
        {R"("苹果")", "苹果"},
        {"9007199254740993", "9007199254740993"}, // beyond double precision: stays exact
        {"18446744073709551615", "18446744073709551615"},
        {"1999.0", "1999"},
        {"12.5", "12.5"},
        {"true", "true"},
        {"null", ""},
        {R"({"b":1,"a":2})", R"({"b":1,"a":2})"}, // key order kept
    };
    for (const auto &c : cases) {
        const auto value = parseJson(std::string_view(c.json));
        ASSERT_TRUE(value) << c.json;
        EXPECT_EQ(valueText(*value), QString::fromUtf8(c.text)) << c.json;
    }
}

TEST(JsonValue, FirstNonEmptyTextFollowsTheEmptinessRule)
{
    const auto record = parseJson(std::string_view(
        R"({"a":"  ","b":"null","c":"undefined","d":"{}","e":" 五 ","f":7})"));
    ASSERT_TRUE(record);
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b", "c", "d", "e"}), QStringLiteral("五"));
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b"}, EmptyTexts::blank), QStringLiteral("null"));
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b", "c"}, EmptyTexts::blankOrNull), QStringLiteral("undefined"));
    EXPECT_EQ(firstNonEmptyText(*record, {"missing", "f"}), QStringLiteral("7"));
    EXPECT_EQ(firstNonEmptyText(json::value(json::array{}), {"a"}), QString());
}

TEST(JsonValue, ParseRejectsBrokenTextAndRoundTripsUtf8)
{
    EXPECT_FALSE(parseJson(std::string_view("{broken")));
    EXPECT_FALSE(parseJson(QByteArray()));
    const QString text = QStringLiteral("ئۇيغۇرچە 中文");
    EXPECT_EQ(toQString(toJsonString(text)), text);
}

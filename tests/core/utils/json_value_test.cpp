/*
 * Checks how JSON values turn into text, bytes and integers, and how members of a record are
 * found. Tests that read a record parse a short text with parseJson and assert that it holds a
 * value before dereferencing it, so a failed parse ends that test instead of reading an empty
 * result. Tests with many inputs keep them in a local table and loop over it with expectations
 * that don't stop at the first mismatch. The tests share no state, so their order doesn't matter.
 */
#include "core/utils/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(JsonValue, TextFormOfEveryKind)
{
    // The two long integers probe different limits. 9007199254740993 is 2^53 + 1, which a double
    // would round to ...992. 18446744073709551615 is 2^64 - 1, which no signed 64-bit integer can
    // hold, so the unsigned kind has to be read as well.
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
        // The expected texts hold UTF-8 bytes, so they are decoded as UTF-8: 苹果 is six bytes but
        // two UTF-16 units.
        EXPECT_EQ(valueText(*value), QString::fromUtf8(c.text)) << c.json;
    }
}

// Every number the client sends is written in plain decimal notation, in a body (toJsonBytes) as in a query or a
// form field (valueText): no exponent, no ".0" on a whole number, the digits a fraction needs.
TEST(JsonValue, NumbersAreWrittenInPlainDecimalNotation)
{
    const struct {
        // The kind of number stored here matters as much as its amount. The casts in the table
        // choose between double, signed and unsigned, and the same digits give 9007199254740992 as
        // a double but 9007199254740993 as an std::int64_t. 1e21 lies beyond both 64-bit integer
        // kinds, so its digits can't come from a conversion to an integer.
        json::value number;
        const char *written;
    } cases[] = {
        {json::value(900.0), "900"},
        {json::value(0.0), "0"},
        {json::value(-0.0), "0"},
        {json::value(899.5), "899.5"},
        {json::value(0.01), "0.01"},
        {json::value(-12.5), "-12.5"},
        {json::value(1e-7), "0.0000001"},
        {json::value(1e21), "1000000000000000000000"},
        {json::value(0.1 + 0.2), "0.30000000000000004"},
        {json::value(9007199254740993.0), "9007199254740992"}, // 2^53 + 1 as a double is 2^53
        {json::value(std::int64_t(9007199254740993)), "9007199254740993"},
        {json::value(std::uint64_t(18446744073709551615u)), "18446744073709551615"},
        {json::value(std::int64_t(-7)), "-7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(toJsonBytes(c.number), QByteArray(c.written));
        // Both writers are held to the same string, so a number can't look one way in a body and
        // another way in a query. Digits, sign and point are ASCII, which makes Latin-1 decoding
        // enough here.
        EXPECT_EQ(valueText(c.number), QString::fromLatin1(c.written));
        // Nested in the records a body is made of, too.
        const json::object body{{"price", c.number}, {"items", json::array{c.number}}};
        // For 899.5 the expected bytes are {"price":899.5,"items":[899.5]}, with no blanks between
        // the tokens.
        EXPECT_EQ(toJsonBytes(body), QByteArray(R"({"price":)") + c.written + R"(,"items":[)" + c.written + "]}");
    }
    // JSON has no infinity or NaN: such a double goes out as null.
    EXPECT_EQ(toJsonBytes(json::array{std::numeric_limits<double>::infinity(), std::nan("")}), QByteArray("[null,null]"));
}

TEST(JsonValue, TheWriterEscapesTextsAndKeepsMemberOrder)
{
    // The keys are deliberately not in alphabetical order, so a writer that sorted them would
    // fail. The text member holds a real quote, a single backslash and a real line break.
    const json::object body{{"z", "引号\"与\\斜杠\n"}, {"a", nullptr}, {"m", true}, {"e", json::object{}},
                            {"l", json::array{}}};
    const QByteArray written = toJsonBytes(body);
    EXPECT_EQ(written, QByteArray(R"({"z":"引号\"与\\斜杠\n","a":null,"m":true,"e":{},"l":[]})"));
    ASSERT_TRUE(parseJson(written));
    // Equality of two JSON objects ignores the order of members, so this line proves the contents
    // survive the round trip while the byte comparison above proves the order.
    EXPECT_EQ(*parseJson(written), json::value(body));
}

TEST(JsonValue, FirstNonEmptyTextFollowsTheEmptinessRule)
{
    const auto record = parseJson(std::string_view(
        R"({"a":"  ","b":"null","c":"undefined","d":"{}","e":" 五 ","f":7})"));
    ASSERT_TRUE(record);
    // Without a rule argument the widest notion of empty applies: a blank, null, undefined and {}
    // are all passed over. The text that is found comes back trimmed, " 五 " as "五".
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b", "c", "d", "e"}), QStringLiteral("五"));
    // The narrowest rule passes over blanks only, so the word null counts as a text and ends the
    // search at b.
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b"}, EmptyTexts::blank), QStringLiteral("null"));
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b", "c"}, EmptyTexts::blankOrNull), QStringLiteral("undefined"));
    EXPECT_EQ(firstNonEmptyText(*record, {"missing", "f"}), QStringLiteral("7"));
    // A value that isn't an object has no members to look up, and the answer is an empty text
    // rather than a failure.
    EXPECT_EQ(firstNonEmptyText(json::value(json::array{}), {"a"}), QString());
}

TEST(JsonValue, NullIsEmptyInAnyLetterCase)
{
    const auto record = parseJson(std::string_view(R"({"a":" NULL ","b":"Null","c":null,"d":"x"})"));
    ASSERT_TRUE(record);
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b", "c", "d"}, EmptyTexts::blankOrNull), QStringLiteral("x"));
    EXPECT_EQ(firstNonEmptyText(*record, {"a", "b", "c", "d"}), QStringLiteral("x"));
    // The text comes back trimmed but in its own letter case. Case is ignored for the comparison
    // with null only.
    EXPECT_EQ(firstNonEmptyText(*record, {"a"}, EmptyTexts::blank), QStringLiteral("NULL"));
}

// Texts already read (typed values, stored settings, fallbacks) go through the same rule as record members.
TEST(JsonValue, FirstNonEmptyTextOfReadTexts)
{
    // The rows show where the rules part: undefined is a text under blankOrNull and empty under
    // loose, and null is a text under blank. An empty list and a list of nothing but empty texts
    // both give an empty result.
    const struct {
        QStringList texts;
        EmptyTexts rule;
        const char *expected;
    } cases[] = {
        {{QStringLiteral(" "), QStringLiteral("null"), QString(), QStringLiteral(" 12 ")},
         EmptyTexts::blankOrNull,
         "12"},
        {{QStringLiteral("NULL"), QStringLiteral("store_user_7")}, EmptyTexts::blankOrNull, "store_user_7"},
        {{QStringLiteral("undefined"), QStringLiteral("a")}, EmptyTexts::blankOrNull, "undefined"},
        {{QStringLiteral("undefined"), QStringLiteral("[]"), QStringLiteral("{}"), QStringLiteral("a")},
         EmptyTexts::loose,
         "a"},
        {{QStringLiteral("null"), QStringLiteral("a")}, EmptyTexts::blank, "null"},
        {{QStringLiteral("\t\n"), QStringLiteral(" 五 ")}, EmptyTexts::loose, "五"},
        {{}, EmptyTexts::loose, ""},
        {{QStringLiteral("  "), QStringLiteral("null")}, EmptyTexts::blankOrNull, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(firstNonEmptyText(c.texts, c.rule), QString::fromUtf8(c.expected))
            << c.texts.join(u'|').toStdString();
    // A value read from a record joins through valueText: a missing member and JSON null are both empty.
    const auto record = parseJson(std::string_view(R"({"n":null,"id":12})"));
    ASSERT_TRUE(record);
    const json::object &object = record->as_object();
    // if_contains returns a null pointer for a missing member, so valueText has to accept one and
    // turn it into an empty text.
    EXPECT_EQ(firstNonEmptyText({valueText(object.if_contains("missing")), valueText(object.if_contains("n")),
                                 valueText(object.if_contains("id"))}),
              QStringLiteral("12"));
}

TEST(JsonValue, ParseRejectsBrokenTextAndRoundTripsUtf8)
{
    EXPECT_FALSE(parseJson(std::string_view("{broken")));
    // No bytes at all is a failed parse, not a JSON null.
    EXPECT_FALSE(parseJson(QByteArray()));
    // Both scripts take several bytes per character in UTF-8, so a conversion that worked byte by
    // byte would garble the text.
    const QString text = QStringLiteral("ئۇيغۇرچە 中文");
    EXPECT_EQ(toQString(toJsonString(text)), text);
}

// Members of a record passed as an object point into that record, not into a copy that is gone after the call.
TEST(JsonValue, MembersOfAnObjectAreReadInPlace)
{
    const auto record = parseJson(std::string_view(R"({"summary":{"count":3},"rows":[1,2],"name":"x"})"));
    ASSERT_TRUE(record);
    // The object is a reference into the parsed record, and the pointers below lead into it too,
    // so the record has to stay alive while they are used.
    const json::object &object = record->as_object();
    const json::object *summary = memberObject(object, "summary");
    const json::array *rows = memberArray(object, "rows");
    const json::value *name = member(object, "name");
    ASSERT_TRUE(summary && rows && name);
    // Addresses are compared, not contents: an equal copy would fail here.
    EXPECT_EQ(summary, &object.at("summary").as_object());
    EXPECT_EQ(rows, &object.at("rows").as_array());
    EXPECT_EQ(name, &object.at("name"));
    // A member of another kind gives a null pointer just as a missing one does, so callers can't
    // tell the two apart by the result.
    EXPECT_EQ(memberObject(object, "rows"), nullptr);
    EXPECT_EQ(memberArray(object, "missing"), nullptr);
}

// The first present member: missing and null are skipped, any other value (an empty text, 0, false) ends the search.
TEST(JsonValue, FirstPresentSkipsOnlyMissingAndNull)
{
    const auto record = parseJson(std::string_view(R"({"a":null,"b":"","c":0,"d":false,"e":"x"})"));
    ASSERT_TRUE(record);
    const json::object &object = record->as_object();
    EXPECT_EQ(firstPresent(object, {"missing", "a", "b", "e"}), &object.at("b"));
    EXPECT_EQ(firstPresent(object, {"a", "c"}), &object.at("c"));
    EXPECT_EQ(firstPresent(object, {"d", "e"}), &object.at("d"));
    // When no key has a usable value the result is a null pointer, and an empty list of keys gives
    // the same.
    EXPECT_EQ(firstPresent(object, {"missing", "a"}), nullptr);
    EXPECT_EQ(firstPresent(object, {}), nullptr);
}

TEST(JsonValue, NumbersReadIntoIntegersAreClampedAndNeverWrap)
{
    constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
    constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    // C++ leaves the conversion of a double outside the target's range undefined, so the range has
    // to be settled before converting. The 2^63 row guards the boundary: int64Max becomes 2^63
    // when turned into a double, so a test for "greater than the maximum" would let 2^63 itself
    // through.
    const struct {
        double number;
        // An empty optional means that there is no number to read, as for NaN and the infinities.
        // A finite number out of range is still a number and gives the nearest limit.
        std::optional<int> asInt;
        std::optional<qint64> asInt64;
    } cases[] = {
        {1e20, intMax, int64Max},
        {-1e20, intMin, int64Min},
        {1e308, intMax, int64Max},
        {-1e308, intMin, int64Min},
        {2147483648.0, intMax, 2147483648LL},                 // 2^31
        {-2147483648.0, intMin, -2147483648LL},
        {-2147483648.9, intMin, -2147483648LL},               // the fraction goes first
        {2147483647.5, intMax, 2147483647LL},
        {9223372036854775808.0, intMax, int64Max},            // 2^63
        {-9223372036854775808.0, intMin, int64Min},
        {0.5, 0, 0},
        {-0.7, 0, 0},
        {-0.0, 0, 0},
        {42.9, 42, 42},
        {std::nan(""), std::nullopt, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(intOfNumber(c.number), c.asInt) << c.number;
        EXPECT_EQ(int64OfNumber(c.number), c.asInt64) << c.number;
        // The overload for a JSON value has to agree with the one for a plain double.
        EXPECT_EQ(intOfNumber(json::value(c.number)), c.asInt) << c.number;
        EXPECT_EQ(int64OfNumber(json::value(c.number)), c.asInt64) << c.number;
    }

    // Integers of the reply are exact in 64 bits and clamped into int; texts and other kinds are no number.
    const struct {
        const char *json;
        std::optional<int> asInt;
        std::optional<qint64> asInt64;
    } values[] = {
        {"9007199254740993", intMax, 9007199254740993LL},
        {"-9223372036854775808", intMin, int64Min},
        {"18446744073709551615", intMax, int64Max},
        {"-7", -7, -7},
        {R"("12")", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
    };
    for (const auto &v : values) {
        const auto parsed = parseJson(std::string_view(v.json));
        ASSERT_TRUE(parsed) << v.json;
        EXPECT_EQ(intOfNumber(*parsed), v.asInt) << v.json;
        EXPECT_EQ(int64OfNumber(*parsed), v.asInt64) << v.json;
    }

    // Sums, differences and products of them stop at the limits they run past.
    EXPECT_EQ(saturatingAdd(int64Max, qint64(1)), int64Max);
    EXPECT_EQ(saturatingAdd(int64Min, qint64(-1)), int64Min);
    // Operands of opposite sign can't run past a limit in a sum, so the exact result -1 is
    // expected.
    EXPECT_EQ(saturatingAdd(int64Max, int64Min), qint64(-1));
    EXPECT_EQ(saturatingAdd(intMax, 1), intMax);
    EXPECT_EQ(saturatingAdd(intMin, -1), intMin);
    EXPECT_EQ(saturatingSub(qint64(1), int64Min), int64Max);
    EXPECT_EQ(saturatingSub(int64Min, qint64(1)), int64Min);
    // The division rounds towards zero and leaves about -9.23e15. Times 1000 that is about
    // -9.23e18, just below the minimum, so the product stops there.
    EXPECT_EQ(saturatingMul(int64Min / 999, qint64(1000)), int64Min);
    // The exact product is 2^63, one more than int64Max.
    EXPECT_EQ(saturatingMul(int64Min, qint64(-1)), int64Max);
    EXPECT_EQ(saturatingMul(qint64(-3), qint64(1000)), qint64(-3000));
}

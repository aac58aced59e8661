#include "core/network/response_parser.h"
#include "core/utils/json_value.h"

#include <gtest/gtest.h>

namespace {

json::value v(std::string_view text)
{
    auto value = parseJson(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : json::value();
}

QString text(const json::value &value)
{
    return toJsonText(value);
}

} // namespace

TEST(ResponseParser, ExtractList)
{
    const struct {
        const char *payload;
        const char *expected;
    } cases[] = {
        {"[1,2]", "[1,2]"},
        {R"({"data":{"data":{"items":[1,2]}}})", "[1,2]"},
        {R"({"data":5})", "[]"},
        {R"({"success":true,"data":{"list":[{"id":1}],"total":1}})", R"([{"id":1}])"},
        {R"({"data":{"data":[3]}})", "[3]"},
        {R"("text")", "[]"},
        {"null", "[]"},
        {R"({"d0":1,"data":{"data":{"data":{"data":{"data":{"data":{"data":{"data":{"list":[1]}}}}}}}}})", "[]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(ResponseParser::extractList(v(c.payload))), QString::fromUtf8(c.expected)) << c.payload;

    const json::value both = v(R"({"list":[1],"suppliers":[2]})");
    EXPECT_EQ(text(ResponseParser::extractList(both, {"suppliers", "list", "items", "data"})), QStringLiteral("[2]"));
    EXPECT_EQ(text(ResponseParser::extractList(both)), QStringLiteral("[1]"));
}

TEST(ResponseParser, ExtractHasMore)
{
    const struct {
        const char *payload;
        std::optional<bool> expected;
    } cases[] = {
        {R"({"data":{"pagination":{"has_more":0}}})", false},
        {R"({"has_more":"maybe"})", std::nullopt},
        {R"({"hasMore":2})", true},
        {R"({"has_more":null,"hasMore":" YES "})", true},
        {R"({"has_more":"no","hasMore":true})", false},
        {R"({"data":{"data":{"has_more":"true"}}})", true},
        {R"({"success":true})", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResponseParser::extractHasMore(v(c.payload)), c.expected) << c.payload;
}

TEST(ResponseParser, UnwrapDataMap)
{
    const struct {
        const char *payload;
        const char *expected;
    } cases[] = {
        {R"({"success":true,"data":{"data":{}}})", R"({"data":{}})"},
        {R"({"data":[1,2]})", R"({"data":[1,2]})"},
        {"[1,2]", "[1,2]"},
        {"{}", "{}"},
        {R"({"success":true,"data":{"id":5,"name":"x"}})", R"({"id":5,"name":"x"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(ResponseParser::unwrapDataMap(v(c.payload))), QString::fromUtf8(c.expected)) << c.payload;
}

TEST(ResponseParser, ExtractSingleMap)
{
    const struct {
        const char *payload;
        const char *expected; // nullptr: none
    } cases[] = {
        {R"({"success":true,"item":{"id":5}})", R"({"id":5})"},
        {R"({"success":true,"data":{"customer":{"id":5}}})", R"({"customer":{"id":5}})"},
        {R"({"success":true,"data":[{"id":1},{"id":2}]})", R"({"id":1})"},
        {R"({"data":[{"id":1}]})", R"({"data":[{"id":1}]})"},
        {R"({"success":true,"item":{"list":[],"code":0},"detail":{"id":7}})", R"({"id":7})"},
        {R"({"success":true,"data":[]})", nullptr},
        {"[]", nullptr},
        {"5", nullptr},
    };
    for (const auto &c : cases) {
        const auto found = ResponseParser::extractSingleMap(v(c.payload));
        if (!c.expected) {
            EXPECT_FALSE(found) << c.payload;
            continue;
        }
        ASSERT_TRUE(found) << c.payload;
        EXPECT_EQ(text(*found), QString::fromUtf8(c.expected)) << c.payload;
    }
}

TEST(ResponseParser, ExtractCreatedInventoryId)
{
    const struct {
        const char *payload;
        const char *expected;
    } cases[] = {
        {R"({"success":true,"data":{"product":{"id":77}}})", "77"},
        {R"({"inventory_id":"null","data":{"product_id":" 12 "}})", "12"},
        {R"({"id":9007199254740993})", "9007199254740993"},
        {R"({"success":true,"data":{}})", ""},
        {"[1]", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResponseParser::extractCreatedInventoryId(v(c.payload)), QString::fromUtf8(c.expected)) << c.payload;
}

TEST(ResponseParser, AsMap)
{
    EXPECT_EQ(text(ResponseParser::asMap(v(R"({"b":1,"a":2})"))), QStringLiteral(R"({"b":1,"a":2})"));
    EXPECT_TRUE(ResponseParser::asMap(v("[1]")).empty());
    EXPECT_TRUE(ResponseParser::asMap(json::value()).empty());
}

TEST(ResponseParser, RecordsReadTheSameAsValuesAndListsMoveOut)
{
    const json::value reply = v(R"({"success":true,"has_more":"1","data":{"id":3,"list":[{"id":1}]}})");
    const json::object &record = reply.as_object();
    EXPECT_EQ(ResponseParser::extractList(record), ResponseParser::extractList(reply));
    EXPECT_EQ(ResponseParser::extractHasMore(record), true);
    EXPECT_EQ(ResponseParser::unwrapDataMap(record), ResponseParser::unwrapDataMap(reply));
    EXPECT_EQ(ResponseParser::extractSingleMap(record), ResponseParser::extractSingleMap(reply));
    EXPECT_EQ(ResponseParser::extractCreatedInventoryId(record), QStringLiteral("3"));
    EXPECT_EQ(text(ResponseParser::unwrapDataMap(v(R"({"success":true})").as_object())),
              QStringLiteral(R"({"success":true})"));

    json::object owned = record;
    EXPECT_EQ(text(ResponseParser::extractList(std::move(owned))), QStringLiteral(R"([{"id":1}])"));
}

#include "core/network/loose_json.h"
#include "core/utils/json_value.h"
#include "support/loose_json_oracle.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

TEST(LooseJson, RepairAgreesWithTheRegexRules)
{
    const std::string cases[] = {
        R"({"a":"x" "b":1})",
        R"([{"a":1}{"b":2}])",
        R"({"a":"say \"hi\"" "b":2})",
        "{\"a\":\"x\"\n\"b\":\"y\"\n\"c\":3}",
        R"({"a":{"b":1} "c":2})",
        R"({"a":[1,2] "b":true})",
        R"({"s":"a\\"  "b":1})",
        "{\"a\":\"x\\\n\" \"b\":1}",                  // a backslash before a line break ends no string
        "{\"a\":\"x\"\xC2\xA0\"b\":1}",               // no-break space counts as a blank
        R"({"url":"http://x" "n":"中文" "m":1})",
        R"({"a":1,"b":"x"})",                         // nothing to repair
        R"({"a":"" "b":1})",
        R"({"a":"x" "":1})",                          // an empty key is no key
        R"([1,2] )",
        "  \xEF\xBB\xBF{\"a\":\"x\" \"b\":[{}{}]}\n", // trimmed first
        R"({"a":"}" "b":"]1"})",                      // closers inside strings get no comma
        R"({"memo":"盒[原装]" "id":1})",
        R"({"images":"[\"a.png\",\"b.png\"]" "id":1 "tags":["x"] "n":2})", // a picture list held as JSON text
        R"([{"a":"x\\"}{"b":"]1"}])",               // an even run of backslashes closes the string
        R"([\]1 {}])",                               // an escaped closer outside a string
        R"([{"a":"x]1 {"b":2}])",                     // a string that never closes holds the rest
        R"(not json)",
        R"({"a":1)",
        "",
        R"({"a":"x\\\"" "b":1})",                   // an odd run of backslashes escapes the quote
        R"({"" "" "":1})",                            // empty strings: a quote right after a quote
        "{\"a\":\"x\\\r\" \"b\":1}",                  // a backslash before a carriage return
        "{\"a\":\"x\\\xE2\x80\xA9\" \"b\":1}",         // ... and before U+2029
        "{\"a\":\"x\\\xE2\x82\xAC\" \"b\":1}",         // ... but a euro sign is escaped like any other
        R"({"a":"x"  :  "b" "c":1})",
        R"({"a":"x" "}1":2 "c":"]{" "d":3})",         // a closer inside the key that got its comma
        "{\"a\":\"\\\n}{\\\"\" \"b\":1}",            // after an unclosed run, the next starts at an escaped quote
        R"([{}{} "a" "b":1 ] [1])",
        R"({"a":"x" " ":":x"})",                      // the key's opening quote ends no string
    };
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    // Strings and backslash runs that cross the scanner's 64-byte blocks, and the hostile unclosed body.
    for (std::size_t pad : {58u, 61u, 62u, 63u, 64u, 65u, 127u}) {
        texts.push_back(R"({"a":")" + std::string(pad, 'x') + R"(" "b":1})");
        texts.push_back(R"({"a":")" + std::string(pad, '\\') + R"(" "b":"c" "d":1})");
        texts.push_back(R"({"a":")" + std::string(pad, ' ') + R"(" "b":1})");
        texts.push_back(R"({"a":")" + std::string(pad, 'x') + "\"\xE3\x80\x80\"b\":1}"); // a wide blank after the quote
        texts.push_back("[" + std::string(pad, ' ') + "{}" + std::string(70, ' ') + "{}]");
        texts.push_back(R"({"a":")" + std::string(pad, 'x') + "\\\n" + std::string(70, 'y') + R"(" "b":"c" "d":1})");
        texts.push_back(R"([{"a":")" + std::string(pad, 'x') + R"(]1 }2"}{"b":"c"}])"); // a string across blocks
        texts.push_back("[" + std::string(pad, ' ') + R"("x\"]1"{})" + std::string(70, ' ') + R"("}{"])");
    }
    std::string escapedQuotes = "{\"";
    for (int i = 0; i < 200; ++i)
        escapedQuotes += "\\\"";
    texts.push_back(escapedQuotes + "}");
    texts.push_back(escapedQuotes + R"(" "b":1})");
    for (const std::string &text : texts) {
        const auto expected = loose_json_oracle::repairByRegex(text);
        const auto actual = LooseJson::repair(text);
        EXPECT_EQ(actual, expected) << text;
    }
}

TEST(LooseJson, DecodeRepairsOrSlicesTheReply)
{
    const struct {
        const char *text;
        const char *json; // nullptr: nothing decodes
    } cases[] = {
        {R"({"message":"好" "success":true})", R"({"message":"好","success":true})"},
        {R"({"success":true "message":"好"})", nullptr}, // only a text value gets its comma back
        {R"({"a":"x" "b":1})", R"({"a":"x","b":1})"},
        {R"([{"id":1}{"id":2}])", R"([{"id":1},{"id":2}])"},
        // A repair never changes a text: a memo with brackets, a picture list held as JSON text.
        {R"({"memo":"盒[原装]" "id":1})", R"({"memo":"盒[原装]","id":1})"},
        {R"({"images":"[\"a.png\",\"b.png\"]" "id":1})", R"({"images":"[\"a.png\",\"b.png\"]","id":1})"},
        {R"(<html><body>Warning: x<br>{"success":1,"data":{"id":9}}</body></html>)",
         R"({"success":1,"data":{"id":9}})"},
        {R"(<pre>[1,2,3]</pre>)", R"([1,2,3])"},
        {R"(} nothing {)", nullptr},
        {"ok", nullptr},
        {"12", "12"},
    };
    for (const auto &c : cases) {
        const auto decoded = LooseJson::decode(c.text);
        if (!c.json) {
            EXPECT_FALSE(decoded) << c.text;
            continue;
        }
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(toJsonText(*decoded), QString::fromUtf8(c.json)) << c.text;
    }
}

TEST(LooseJson, IdsBeyondDoublePrecisionSurviveRepair)
{
    const auto decoded = LooseJson::decode(R"({"name":"x" "id":9007199254740993})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->at("id").as_int64(), 9007199254740993LL);
}

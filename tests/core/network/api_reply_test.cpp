#include "core/network/api_reply.h"
#include "core/utils/json_value.h"

#include <gtest/gtest.h>

namespace {

json::object object(std::string_view text)
{
    const auto value = parseJson(text);
    return value ? value->as_object() : json::object();
}

} // namespace

TEST(ApiReply, NormalizesEveryKindOfBody)
{
    const struct {
        std::string body;
        const char *expected;
    } cases[] = {
        {"\xEF\xBB\xBF{\"success\":1}", R"({"success":true})"},
        {"   \n\t", R"({"success":false,"message":"响应为空","raw":"   \n\t"})"},
        {"", R"({"success":false,"message":"响应为空","raw":""})"},
        {"\xEF\xBB\xBF", R"({"success":false,"message":"响应为空","raw":"﻿"})"},
        {R"([{"id":1}])", R"({"success":true,"data":[{"id":1}]})"},
        {"ok", R"({"success":false,"message":"Invalid response format","raw":"ok"})"},
        {" 42 ", R"({"success":false,"message":"Invalid response format","raw":"42"})"},
        {"null", R"({"success":false,"message":"Invalid response format","raw":"null"})"},
        {R"({"success":"yes" "data":{"id":1}})", R"({"success":true,"data":{"id":1}})"},
        {R"(<html><p>{"success":true,"data":{"id":3}}</p></html>)", R"({"success":true,"data":{"id":3}})"},
        // Malformed UTF-8 inside a text is replaced, not a reason to give up on the reply.
        {"{\"name\":\"a\xFF\"}", "{\"name\":\"a\xEF\xBF\xBD\"}"},
        // ... also in a body that lacks a comma.
        {"{\"name\":\"a\xFF\" \"id\":1}", "{\"name\":\"a\xEF\xBF\xBD\",\"id\":1}"},
        // An escaped half of a surrogate pair without its other half reads as U+FFFD; the rest of the reply stays.
        {R"({"success":true,"data":[{"id":1,"nickname":"小王\ud83d"},{"id":2,"nickname":"老李"}]})",
         "{\"success\":true,\"data\":[{\"id\":1,\"nickname\":\"小王\xEF\xBF\xBD\"},{\"id\":2,\"nickname\":\"老李\"}]}"},
        {R"({"a":"\udc00\ud83d\u0041\ud83d\ude00","b":"\\ud83d","c":"\\\ud83d"})",
         "{\"a\":\"\xEF\xBF\xBD\xEF\xBF\xBD" "A😀\",\"b\":\"\\\\ud83d\",\"c\":\"\\\\\xEF\xBF\xBD\"}"},
        // ... also in a body that lacks a comma, and one whose repair must leave its texts alone.
        {R"({"name":"\ud83d" "memo":"盒[原装]" "images":"[\"p1.png\"]"})",
         "{\"name\":\"\xEF\xBF\xBD\",\"memo\":\"盒[原装]\",\"images\":\"[\\\"p1.png\\\"]\"}"},
        // A string that never closes, all escaped quotes: no repair mends it, it fails as any unreadable body.
        {"{\"\\\"\\\"\\\"}", R"({"success":false,"message":"Invalid response format","raw":"{\"\\\"\\\"\\\"}"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toJsonText(ApiReply::normalize(c.body)), QString::fromUtf8(c.expected)) << c.body;

    EXPECT_EQ(toJsonText(ApiReply::normalizeMissing()),
              QStringLiteral(R"({"success":false,"message":"Invalid response format","raw":null})"));
}

TEST(ApiReply, KeepsKeyOrderAndExactIds)
{
    const json::object reply = ApiReply::normalize(std::string_view(R"({"z":1,"id":18446744073709551615,"a":2})"));
    EXPECT_EQ(toJsonText(reply), QStringLiteral(R"({"z":1,"id":18446744073709551615,"a":2})"));
}

TEST(ApiReply, CoercesSuccess)
{
    const struct {
        const char *success;
        const char *expected;
    } cases[] = {
        {R"(" YES ")", "true"}, {R"("ok")", "true"},   {R"("2")", "false"}, {"2", "false"},
        {"1", "true"},          {"1.0", "true"},       {R"("fail")", "false"}, {"true", "true"},
        {"null", "null"},       {R"({"a":1})", R"({"a":1})"}, {"[]", "[]"},
    };
    for (const auto &c : cases) {
        json::object record = object(std::string(R"({"success":)") + c.success + "}");
        ApiReply::coerceSuccessFlag(record);
        EXPECT_EQ(toJsonText(record.at("success")), QString::fromUtf8(c.expected)) << c.success;
    }
}

TEST(ApiReply, ExplicitFailure)
{
    const struct {
        const char *payload;
        bool failure;
    } cases[] = {
        {R"({"success":false})", true},   {R"({"success":"no"})", true},  {R"({"success":" Failed "})", true},
        {R"({"success":0})", true},       {R"({"success":-1})", true},    {R"({"success":"error"})", true},
        {R"({"success":true})", false},   {R"({"success":null})", false}, {R"({"message":"错误"})", false},
        {R"({"success":"maybe"})", false}, {R"({"success":3})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApiReply::isExplicitFailurePayload(object(c.payload)), c.failure) << c.payload;
}

TEST(ApiReply, FailureMessage)
{
    EXPECT_EQ(ApiReply::messageFromResponse(object(R"({"msg":"null","error":"x"})"), 500), QStringLiteral("x"));
    EXPECT_EQ(ApiReply::messageFromResponse(object(R"({"message":"  库存不足 "})"), 200), QStringLiteral("库存不足"));
    EXPECT_EQ(ApiReply::messageFromResponse(object("{}"), 503), QStringLiteral("请求失败(503)"));
    EXPECT_EQ(ApiReply::messageFromResponse(object("{}"), 0), QStringLiteral("网络请求失败"));
    EXPECT_EQ(ApiReply::messageFromResponse(object("{}"), std::nullopt), QStringLiteral("网络请求失败"));
    EXPECT_EQ(ApiReply::messageFromResponse(object("{}"), 503, QStringLiteral("Connection refused")),
              QStringLiteral("Connection refused"));
}

TEST(ApiReply, WhatIsWorthCaching)
{
    const struct {
        const char *payload;
        bool cache;
    } cases[] = {
        {R"({"success":true})", false},
        {R"({"success":true,"data":[]})", false},
        {R"({"success":true,"data":{"list":[],"total":"null"}})", false},
        {R"({"success":true,"data":{"total":0}})", true},
        {R"({"success":true,"data":[{"id":1}]})", true},
        {R"({"success":false,"data":[{"id":1}]})", false},
        {R"({"message":"x","raw":"y"})", false},
        {R"({"a":{"b":{"c":{"d":{"e":{"f":{"g":1}}}}}}})", false}, // deeper than anyone looks
        {R"({"a":{"b":{"c":{"d":{"e":{"f":1}}}}}})", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApiReply::shouldCachePayload(object(c.payload)), c.cache) << c.payload;
}

TEST(ApiReply, SessionInvalidRules)
{
    const struct {
        const char *message;
        std::optional<int> status;
        const char *payload;
        bool invalid;
        const char *eventMessage;
        const char *reason;
    } cases[] = {
        {"未授权", 401, "{}", true, "登录状态已失效，请重新登录", "session_invalid"},
        {"x", 401, R"({"error_code":" token_expired "})", true, "您的账号已在其他设备登录，请重新登录",
         "logged_in_elsewhere"},
        {"x", 200, R"({"errorCode":"DEVICE_REPLACED"})", true, "设备已被替换，请重新登录", "device_replaced"},
        {"x", 200, R"({"error_code":"SESSION_EXPIRED"})", true, "会话已失效，请重新登录", "session_expired"},
        {"x", 200, R"({"error_code":"UNAUTHORIZED"})", true, "登录状态已失效，请重新登录", "session_invalid"},
        {"失败", 400, R"({"__session_invalid_hint":"logged_in_elsewhere"})", true,
         "您的账号已在其他设备上登录，请重新登录", "logged_in_elsewhere"},
        {"Token已失效", 200, "{}", true, "您的账号已在其他设备登录，请重新登录", "logged_in_elsewhere"},
        {"Token Missing", 200, "{}", true, "您的账号已在其他设备登录，请重新登录", "logged_in_elsewhere"},
        {"会话已失效", 200, "{}", true, "会话已失效，请重新登录", "session_expired"},
        {"设备已被替换", 200, "{}", true, "设备已被替换，请重新登录", "device_replaced"},
        {"库存不足", 200, "{}", false, nullptr, nullptr},
        {"请求失败(503)", 503, "{}", false, nullptr, nullptr},
        {"禁止访问", 403, "{}", false, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const ApiException failure(QString::fromUtf8(c.message), c.status, object(c.payload));
        EXPECT_EQ(ApiReply::looksLikeSessionInvalid(failure), c.invalid) << c.message << " " << c.payload;
        if (!c.invalid)
            continue;
        EXPECT_EQ(ApiReply::normalizeSessionInvalidMessage(failure), QString::fromUtf8(c.eventMessage)) << c.payload;
        EXPECT_EQ(ApiReply::extractSessionInvalidReason(failure), QString::fromUtf8(c.reason)) << c.payload;
    }
}

TEST(ApiReply, HintIsTrimmedLowerCasedAndOnlyAttachedWhenGiven)
{
    const json::object payload = object(R"({"success":false})");
    EXPECT_EQ(ApiReply::attachSessionInvalidHint(payload, QStringLiteral("  ")), payload);
    EXPECT_EQ(toJsonText(ApiReply::attachSessionInvalidHint(payload, QStringLiteral(" Logged_In_Elsewhere "))),
              QStringLiteral(R"({"success":false,"__session_invalid_hint":"logged_in_elsewhere"})"));
}

#include "core/utils/user_facing_error.h"

#include "core/network/api_exception.h"
#include "core/network/http_client_error.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "core/channels/method_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

struct SentenceCase {
    const char *name;
    std::function<QString()> sentence;
    QString expected;
};

void expectSentences(const std::vector<SentenceCase> &cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(c.sentence(), c.expected) << c.name;
}

json::value payload(const char *text)
{
    return *parseJson(std::string_view(text));
}

} // namespace

TEST(UserFacingError, DocumentedExamples)
{
    const QString save = QStringLiteral("保存");
    const QString load = QStringLiteral("加载");
    expectSentences({
        {"message kept, prefixed with the action",
         [&] { return userFacingActionErrorMessage(ApiException(QStringLiteral("库存不足"), 403), save); },
         QStringLiteral("保存失败：库存不足")},
        {"generic 403 text becomes the no-right sentence",
         [&] { return userFacingActionErrorMessage(ApiException(QStringLiteral("ForBidden"), 403), save); },
         QStringLiteral("保存失败：暂无权限执行此操作")},
        {"time-out with an action",
         [&] { return userFacingActionErrorMessage(TimeoutException(), load); },
         QStringLiteral("加载失败：请求超时，请检查网络后重试")},
        {"time-out without an action",
         [&] { return userFacingActionErrorMessage(TimeoutException(), QString()); },
         QStringLiteral("请求超时，请检查网络后重试")},
        {"nested exception text form with status 500",
         [&] {
             const ApiException inner(QStringLiteral("internal server error"), 500);
             return userFacingErrorMessage(ApiException(inner.toString(), 500));
         },
         QStringLiteral("服务器暂时繁忙，请稍后重试")},
        {"a bare code in the payload falls back to the message, itself that code",
         [&] {
             return userFacingErrorMessage(
                 ApiException(QStringLiteral("NO_PERMISSION"), 403, payload(R"({"message":"NO_PERMISSION"})")));
         },
         QStringLiteral("NO_PERMISSION")},
        {"payload msg wins over the exception's message",
         [&] {
             return userFacingErrorMessage(
                 ApiException(QStringLiteral("请求失败"), 400, payload(R"({"code":"E1","msg":"库存不足"})")));
         },
         QStringLiteral("库存不足")},
        {"sqlstate text for the action 加载 is the action's fallback, no prefix",
         [&] {
             return userFacingActionErrorMessage(
                 ApiException(QStringLiteral("SqlState[42S02]: Base table or view not found")), load);
         },
         QStringLiteral("加载失败，请稍后重试")},
        {"technical text naming the save, no action",
         [&] {
             return userFacingErrorMessage(
                 ApiException(QStringLiteral("保存时出错: Call to undefined function save_product()")));
         },
         QStringLiteral("保存失败，请稍后重试")},
        {"300 characters are cut to 237 and an ellipsis",
         [&] { return sanitizeUserFacingMessage(QString(300, QChar(u'货'))); },
         QString(237, QChar(u'货')) + QStringLiteral("...")},
        {"240 characters stay whole",
         [&] { return sanitizeUserFacingMessage(QString(240, QChar(u'货'))); }, QString(240, QChar(u'货'))},
        {"leading colons and a blank are removed",
         [&] { return sanitizeUserFacingMessage(QStringLiteral(":: 库存不足")); }, QStringLiteral("库存不足")},
        {"full-width leading colons too",
         [&] { return sanitizeUserFacingMessage(QStringLiteral("：： 库存不足")); }, QStringLiteral("库存不足")},
        {"the text null gives the fallback",
         [&] { return sanitizeUserFacingMessage(QStringLiteral("NULL")); }, QStringLiteral("操作失败，请稍后重试")},
        {"a blank text gives the fallback",
         [&] { return sanitizeUserFacingMessage(QStringLiteral(" \u3000\n")); },
         QStringLiteral("操作失败，请稍后重试")},
        {"a JSON text asking to sign in again",
         [&] { return sanitizeUserFacingMessage(QStringLiteral(R"({"message":"请重新登录"})")); },
         QStringLiteral("登录状态已失效，请重新登录")},
    });
}

TEST(UserFacingError, SentenceRulesOfCleanedTexts)
{
    expectSentences({
        {"401 whatever the text",
         [] { return sanitizeUserFacingMessage(QStringLiteral("库存不足"), {}, 401); },
         QStringLiteral("登录状态已失效，请重新登录")},
        {"network wording",
         [] { return sanitizeUserFacingMessage(QStringLiteral("Exception: Connection refused (os error 111)")); },
         QStringLiteral("网络连接失败，请检查网络后重试")},
        {"certificate wording",
         [] { return sanitizeUserFacingMessage(QStringLiteral("CERTIFICATE_VERIFY_FAILED: self signed")); },
         QStringLiteral("安全连接异常，请稍后重试")},
        {"malformed reply", [] { return sanitizeUserFacingMessage(QStringLiteral("响应为空")); },
         QStringLiteral("服务器返回数据异常，请稍后重试")},
        {"HTML error page with 502",
         [] { return sanitizeUserFacingMessage(QStringLiteral("<html><body>502 Bad Gateway</body></html>"), {}, 502); },
         QStringLiteral("服务器暂时繁忙，请稍后重试")},
        {"a meaningful 500 message stays",
         [] { return sanitizeUserFacingMessage(QStringLiteral("门店已停用"), {}, 500); }, QStringLiteral("门店已停用")},
        {"bare 404 status text", [] { return sanitizeUserFacingMessage(QStringLiteral("404 Not Found"), {}, 404); },
         QStringLiteral("请求的内容不存在或已被删除")},
        {"an HTTP status line counts as technical",
         [] { return sanitizeUserFacingMessage(QStringLiteral("HTTP 404 Not Found"), QStringLiteral("查询失败，请稍后重试"), 404); },
         QStringLiteral("查询失败，请稍后重试")},
        {"generic 429", [] { return sanitizeUserFacingMessage(QStringLiteral("Too Many Requests"), {}, 429); },
         QStringLiteral("操作过于频繁，请稍后重试")},
        {"a query address exposes internals",
         [] {
             return sanitizeUserFacingMessage(QStringLiteral("see https://api.example.com/x.php?token=abc"),
                                              QStringLiteral("查询失败，请稍后重试"));
         },
         QStringLiteral("查询失败，请稍后重试")},
        {"a PHP file and line",
         [] { return sanitizeUserFacingMessage(QStringLiteral("Warning in api.php on line 12")); },
         QStringLiteral("操作失败，请稍后重试")},
        {"a stack frame number",
         [] { return sanitizeUserFacingMessage(QStringLiteral("failed #0 main()")); },
         QStringLiteral("操作失败，请稍后重试")},
        {"a prefix only stays empty for the toast",
         [] { return sanitizeUserFacingMessage(QStringLiteral("ApiException (400): ")); }, QString()},
        {"prefixes nested four thousand deep (44 KB), each made whole by the removal inside it",
         [] {
             return sanitizeUserFacingMessage(QStringLiteral("Excep").repeated(4000) + QStringLiteral("Exception: ")
                                              + QStringLiteral("tion: ").repeated(4000) + QStringLiteral("库存不足"));
         },
         QStringLiteral("库存不足")},
        {"the cut never splits a surrogate pair",
         [] {
             return sanitizeUserFacingMessage(QString(236, QChar(u'a')) + QStringLiteral("😀😀😀"));
         },
         QString(236, QChar(u'a')) + QStringLiteral("...")},
    });
}

TEST(UserFacingError, RecognisesTheProgramsFailureTypes)
{
    const QString camera = QStringLiteral("相机启动失败，请重试");
    expectSentences({
        {"no failure", [] { return userFacingErrorMessage(std::exception_ptr()); },
         QStringLiteral("操作失败，请稍后重试")},
        {"exception_ptr keeps the dynamic type",
         [] {
             return userFacingErrorMessage(std::make_exception_ptr(ApiException(QStringLiteral("库存不足"), 400)));
         },
         QStringLiteral("库存不足")},
        {"the backend client's time-out",
         [] { return userFacingActionErrorMessage(ApiException(QStringLiteral("请求超时，请检查网络连接"), 0), QStringLiteral("加载")); },
         QStringLiteral("加载失败：请求超时，请检查网络后重试")},
        {"something that is no std::exception", [] { return userFacingErrorMessage(std::make_exception_ptr(42)); },
         QStringLiteral("操作失败，请稍后重试")},
        {"a failure whose text was only a prefix gives the fallback",
         [] { return userFacingActionErrorMessage(ApiException(QStringLiteral("Exception: ")), QStringLiteral("保存")); },
         QStringLiteral("保存失败，请稍后重试")},
        {"missing channel handler",
         [] {
             return userFacingActionErrorMessage(
                 MissingPluginException(QStringLiteral("qnz/local_text_recognition"), QStringLiteral("recognizeText")),
                 QStringLiteral("识别"));
         },
         QStringLiteral("识别失败，请稍后重试")},
        {"platform failure",
         [&] {
             return userFacingErrorMessage(
                 PlatformException(QStringLiteral("NO_CAMERA"), QStringLiteral("camera unavailable")), camera);
         },
         camera},
        {"library fault",
         [] {
             return userFacingErrorMessage(std::out_of_range("vector::_M_range_check: __n (which is 3) >= size"));
         },
         QStringLiteral("操作失败，请稍后重试")},
        {"a service's own sentence passes",
         [] { return userFacingErrorMessage(std::runtime_error("当前位置获取失败，请直接搜索地点")); },
         QStringLiteral("当前位置获取失败，请直接搜索地点")},
        {"a reply map", [] { return userFacingErrorMessage(payload(R"({"data":{"error":"门店不存在"}})")); },
         QStringLiteral("门店不存在")},
        {"a map without a message",
         [] { return userFacingErrorMessage(payload(R"({"success":false})")); },
         QStringLiteral("服务器返回数据异常，请稍后重试")},
        {"a plain message with a prefix",
         [] { return userFacingErrorMessage(QStringLiteral("Exception: 请先选择商品")); },
         QStringLiteral("请先选择商品")},
    });
}

TEST(UserFacingError, HttpClientFailuresByKind)
{
    using Kind = HttpClientError::Kind;
    expectSentences({
        {"receive time-out", [] { return userFacingErrorMessage(HttpClientError(Kind::receiveTimeout)); },
         QStringLiteral("请求超时，请检查网络后重试")},
        {"bad certificate", [] { return userFacingErrorMessage(HttpClientError(Kind::badCertificate)); },
         QStringLiteral("安全连接异常，请稍后重试")},
        {"cancelled", [] { return userFacingErrorMessage(HttpClientError(Kind::cancel)); },
         QStringLiteral("操作已取消")},
        {"connection error", [] { return userFacingErrorMessage(HttpClientError(Kind::connectionError)); },
         QStringLiteral("网络连接失败，请检查网络后重试")},
        {"502 without a readable body",
         [] { return userFacingErrorMessage(HttpClientError(Kind::badResponse, {}, 502)); },
         QStringLiteral("服务器暂时繁忙，请稍后重试")},
        {"401", [] { return userFacingErrorMessage(HttpClientError(Kind::badResponse, {}, 401)); },
         QStringLiteral("登录状态已失效，请重新登录")},
        {"400 without a message gives the fallback",
         [] {
             return userFacingErrorMessage(HttpClientError(Kind::badResponse, {}, 400), QStringLiteral("七牛直传未开启"));
         },
         QStringLiteral("七牛直传未开启")},
        {"the body's message wins",
         [] {
             return userFacingErrorMessage(
                 HttpClientError(Kind::badResponse, {}, 400, payload(R"({"message":"图片过大"})")));
         },
         QStringLiteral("图片过大")},
        {"an unknown failure reads its cause",
         [] {
             return userFacingErrorMessage(
                 HttpClientError(Kind::unknown, {}, std::nullopt, std::nullopt, std::make_exception_ptr(TimeoutException())));
         },
         QStringLiteral("请求超时，请检查网络后重试")},
        {"an unknown failure without a cause",
         [] { return userFacingErrorMessage(HttpClientError(Kind::unknown)); },
         QStringLiteral("网络连接失败，请检查网络后重试")},
        // The backend client's failure of the network: the kind it carries decides, not the envelope it made of
        // the missing reply, nor Qt's words in its message.
        {"the backend client's failed secure connection",
         [] {
             return userFacingErrorMessage(ApiException(QStringLiteral("SSL handshake failed"), std::nullopt,
                                                        payload(R"({"success":false,"message":"Invalid response format"})"),
                                                        Kind::badCertificate));
         },
         QStringLiteral("安全连接异常，请稍后重试")},
        {"the backend client's unknown host",
         [] {
             return userFacingActionErrorMessage(
                 ApiException(QStringLiteral("Host shop.example not found"), std::nullopt,
                              payload(R"({"success":false,"message":"Invalid response format"})"), Kind::connectionError),
                 QStringLiteral("保存"));
         },
         QStringLiteral("保存失败：网络连接失败，请检查网络后重试")},
        {"the same envelope from a reply that came back",
         [] {
             return userFacingErrorMessage(
                 ApiException(QStringLiteral("Invalid response format"), 200,
                              payload(R"({"success":false,"message":"Invalid response format"})")));
         },
         QStringLiteral("服务器返回数据异常，请稍后重试")},
    });
}

/*
 * Checks the sentence a user reads when something fails, from the failure itself to the label that
 * shows it. Exceptions, reply payloads and raw texts are turned into a Chinese sentence by
 * userFacingErrorMessage, userFacingActionErrorMessage or sanitizeUserFacingMessage, and tables
 * list what each must give. The later tests take such a sentence on to the translator, which has
 * to find the action and the reason in it again to show it in English or Uyghur. Composing thus
 * comes first and translating last, and a switch of language in between must still reach the
 * sentence.
 */
#include "core/utils/user_facing_error.h"

#include "core/network/api_exception.h"
#include "core/network/http_client_error.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "core/channels/method_channel.h"
#include "core/localization/app_i18n.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// One row of a table. The sentence is a function, so it is worked out inside the loop that
// compares it. Lambdas that capture locals by reference are fine here because expectSentences
// calls them before it returns.
struct SentenceCase {
    const char *name;
    std::function<QString()> sentence;
    QString expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the failing rows, each by
// its name.
void expectSentences(const std::vector<SentenceCase> &cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(c.sentence(), c.expected) << c.name;
}

// The text has to be valid JSON, because the parse result is dereferenced without a check.
json::value payload(const char *text)
{
    return *parseJson(std::string_view(text));
}

} // namespace

TEST(UserFacingError, DocumentedExamples)
{
    // An action's name leads to two forms. With a reason fit to show, 保存 gives 保存失败：库存不足; without
    // one it gives 保存失败，请稍后重试, with a comma and no reason.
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
             // The inner exception's whole text form becomes the outer one's message, so the
             // generic wording has to be recognised inside it. Status 500 alone wouldn't be
             // enough, since a meaningful message with that status is shown as it is.
             const ApiException inner(QStringLiteral("internal server error"), 500);
             return userFacingErrorMessage(ApiException(inner.toString(), 500));
         },
         QStringLiteral("服务器暂时繁忙，请稍后重试")},
        {"a bare code in the payload falls back to the message, itself that code",
         [&] {
             // The payload and the exception hold the same code, so the code is what is shown.
             // Status 403 doesn't replace it with the no-right sentence, as it does for the
             // generic text ForBidden.
             return userFacingErrorMessage(
                 ApiException(QStringLiteral("NO_PERMISSION"), 403, payload(R"({"message":"NO_PERMISSION"})")));
         },
         QStringLiteral("NO_PERMISSION")},
        {"payload msg wins over the exception's message",
         [&] {
             // The member code is passed over: E1 doesn't appear in the sentence.
             return userFacingErrorMessage(
                 ApiException(QStringLiteral("请求失败"), 400, payload(R"({"code":"E1","msg":"库存不足"})")));
         },
         QStringLiteral("库存不足")},
        {"sqlstate text for the action 加载 is the action's fallback, no prefix",
         [&] {
             // The database's text is technical and must not reach the user, so it isn't joined on
             // as a reason. The action still names what failed.
             return userFacingActionErrorMessage(
                 ApiException(QStringLiteral("SqlState[42S02]: Base table or view not found")), load);
         },
         QStringLiteral("加载失败，请稍后重试")},
        {"technical text naming the save, no action",
         [&] {
             // No action is passed, yet the result says 保存失败 and not the general 操作失败: the action
             // is recognised from the technical text itself, which holds both 保存 and
             // save_product().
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
    // The second argument is the fallback and the third the HTTP status. Status 401 outweighs even
    // a readable text such as 库存不足, while the other statuses are weighed together with the
    // wording: 500 keeps 门店已停用, but 502 with an HTML page gives the busy sentence.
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
             // The whole text gives way to the caller's fallback. The address isn't merely cut out
             // of it, so the words around it go too.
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
             // With one level the text is "ExcepException: tion: 库存不足": removing the inner prefix
             // joins "Excep" and "tion: " into a new one, which has to go as well. Cleaning also
             // has to come before the cut to 240 characters, or the sentence at the far end would
             // be lost.
             return sanitizeUserFacingMessage(QStringLiteral("Excep").repeated(4000) + QStringLiteral("Exception: ")
                                              + QStringLiteral("tion: ").repeated(4000) + QStringLiteral("库存不足"));
         },
         QStringLiteral("库存不足")},
        {"the cut never splits a surrogate pair",
         [] {
             // Each emoji takes two UTF-16 units, so the text has 236 + 6 = 242 units and is over
             // the limit of 240. A cut after 237 units would keep half of the first emoji, so it
             // moves back to 236 and the result has 239 units with the dots.
             return sanitizeUserFacingMessage(QString(236, QChar(u'a')) + QStringLiteral("😀😀😀"));
         },
         QString(236, QChar(u'a')) + QStringLiteral("...")},
    });
}

// Feeds in the different things a caller may hold: an exception, an exception_ptr, a parsed reply
// or a plain text. A null exception_ptr is allowed and gives the general fallback, as does a
// thrown value that is no std::exception.
TEST(UserFacingError, RecognisesTheProgramsFailureTypes)
{
    const QString camera = QStringLiteral("相机启动失败，请重试");
    expectSentences({
        {"no failure", [] { return userFacingErrorMessage(std::exception_ptr()); },
         QStringLiteral("操作失败，请稍后重试")},
        {"exception_ptr keeps the dynamic type",
         [] {
             // An exception_ptr shows its type only when it is rethrown and caught, so the
             // ApiException has to be recovered that way for its message to be used.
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
             // Neither the channel's name nor the method's may show up in the sentence; the user
             // sees the action's fallback alone.
             return userFacingActionErrorMessage(
                 MissingPluginException(QStringLiteral("qnz/local_text_recognition"), QStringLiteral("recognizeText")),
                 QStringLiteral("识别"));
         },
         QStringLiteral("识别失败，请稍后重试")},
        {"platform failure",
         [&] {
             // The exception's own words, camera unavailable, are not shown. The caller's fallback
             // stands in for them and is used unchanged.
             return userFacingErrorMessage(
                 PlatformException(QStringLiteral("NO_CAMERA"), QStringLiteral("camera unavailable")), camera);
         },
         camera},
        {"library fault",
         [] {
             // The library's wording means nothing to a user and gives way to the fallback. The
             // std::runtime_error in the next row is a std::exception too, but its Chinese
             // sentence is kept.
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
    // After the kind and the second argument come the status, the body and the cause. The kind
    // decides by itself for time-outs, certificates, cancelling and connection errors; badResponse
    // needs the status or the body to tell more.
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
             // Status 400 has no sentence of its own, unlike 401 and 502 above, so the caller's
             // fallback is shown.
             return userFacingErrorMessage(HttpClientError(Kind::badResponse, {}, 400), QStringLiteral("七牛直传未开启"));
         },
         QStringLiteral("七牛直传未开启")},
        {"the body's message wins",
         [] {
             // The body is read before the status is considered, so a 400 with a message shows
             // that message and no fallback is needed.
             return userFacingErrorMessage(
                 HttpClientError(Kind::badResponse, {}, 400, payload(R"({"message":"图片过大"})")));
         },
         QStringLiteral("图片过大")},
        {"an unknown failure reads its cause",
         [] {
             // The two empty optionals stand for the status and the body. What remains is the
             // cause, whose type gives the time-out sentence; without a cause the next row falls
             // back to the network sentence.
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
             // The network sentence becomes the reason behind the action's prefix. The host's name
             // from the message must not appear in it.
             return userFacingActionErrorMessage(
                 ApiException(QStringLiteral("Host shop.example not found"), std::nullopt,
                              payload(R"({"success":false,"message":"Invalid response format"})"), Kind::connectionError),
                 QStringLiteral("保存"));
         },
         QStringLiteral("保存失败：网络连接失败，请检查网络后重试")},
        {"the same envelope from a reply that came back",
         [] {
             // This payload equals the one in the two rows above, but there is no kind and a
             // status of 200 shows that a reply came. Now the wording counts, and it means a
             // malformed reply.
             return userFacingErrorMessage(
                 ApiException(QStringLiteral("Invalid response format"), 200,
                              payload(R"({"success":false,"message":"Invalid response format"})")));
         },
         QStringLiteral("服务器返回数据异常，请稍后重试")},
    });
}

namespace user_facing_error_test {

// One text in the three languages of the test below.
struct Words {
    QString zh, en, ug;
    // The index follows the order of the languages array in the test: 0 is Chinese, 1 English, and
    // any other value Uyghur. Reordering that array without changing this line would compare the
    // wrong texts.
    const QString &in(int language) const { return language == 0 ? zh : language == 1 ? en : ug; }
};

// Any Han character: what an English or Uyghur sentence holds only where the backend wrote it.
bool holdsChinese(const QString &text)
{
    for (QChar c : text) {
        // 保, for example, is 0x4FDD and lies in this range. The full-width colon (0xFF1A) and the
        // Arabic letters of Uyghur lie outside it, so they don't count as Chinese.
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

} // namespace user_facing_error_test

// Every failure of an action reads as one sentence in the language it is shown in: the action, the joiner and the
// client's fixed sentences in that language, the backend's own words exactly as it wrote them, the Chinese sentence
// as composed. The sentence is shown through the translator, as every toast and error line shows it.
TEST(UserFacingError, FailureSentencesReadInTheShownLanguage)
{
    using user_facing_error_test::Words;
    using Kind = HttpClientError::Kind;
    const QString languages[] = {"zh", "en", "ug"};
    // The Chinese name is what the program passes in when it composes. The other two are only what
    // the translator is expected to make of it.
    const Words actions[] = {
        {"保存", "Save", "ساقلاش"},
        {"删除", "Delete", "ئۆچۈرۈش"},
        {"加载客户", "Loading customers", "خېرىدارلارنى يۈكلەش"},
    };
    // The template for a failure with a reason. AppI18n::fill puts the action and the reason in,
    // each already in the language of the template.
    const Words failed = {"{action}失败：{reason}", "{action} failed: {reason}", "{action} مەغلۇپ بولدى: {reason}"};
    // The template for a failure without a reason to show. The action is its only placeholder.
    const Words retry = {"{action}失败，请稍后重试", "{action} failed. Please try again later",
                         "{action} مەغلۇپ بولدى، سەل تۇرۇپ قايتا سىناڭ"};
    // A failure and the reason it should be given as. The failure is a function because the loops
    // below need it again for each language and action.
    struct Reason {
        const char *name;
        std::function<std::exception_ptr()> failure;
        Words reason;          // empty: the action's own fallback stands alone
        // True lets Chinese remain in an English or Uyghur sentence, because the backend's words
        // are passed on untranslated. Rows with the client's own sentences leave it false and get
        // the stricter check.
        bool backendWords = false;
    };
    // The parameter is taken by value with its exact type, because std::make_exception_ptr stores
    // the static type it is given. Through a reference to a base class the derived part would be
    // sliced off and the failure no longer recognised.
    const auto thrown = [](auto error) { return [error] { return std::make_exception_ptr(error); }; };
    // Rows with an empty Words expect the action's fallback. One backend sentence contains the
    // literal text {reason}: it has to come out as written and not be taken for a placeholder of
    // the template it is put into.
    const Reason reasons[] = {
        {"network", thrown(HttpClientError(Kind::connectionError)),
         {"网络连接失败，请检查网络后重试", "Network connection failed. Check your network and try again",
          "تور ئۇلىنىشى مەغلۇپ بولدى، تورنى تەكشۈرۈپ قايتا سىناڭ"}},
        {"time-out", thrown(TimeoutException()),
         {"请求超时，请检查网络后重试", "Request timed out. Check your network and try again",
          "ئىلتىماس ۋاقتى ئېشىپ كەتتى، تورنى تەكشۈرۈپ قايتا سىناڭ"}},
        {"certificate", thrown(HttpClientError(Kind::badCertificate)),
         {"安全连接异常，请稍后重试", "The secure connection failed. Please try again later",
          "بىخەتەر ئۇلىنىشتا خاتالىق كۆرۈلدى، سەل تۇرۇپ قايتا سىناڭ"}},
        {"unreadable reply", thrown(ApiException(QStringLiteral("Invalid response format"), 200)),
         {"服务器返回数据异常，请稍后重试", "The server sent data that cannot be read. Please try again later",
          "مۇلازىمېتىر قايتۇرغان سانلىق مەلۇماتتا خاتالىق بار، سەل تۇرۇپ قايتا سىناڭ"}},
        {"login expired", thrown(HttpClientError(Kind::badResponse, {}, 401)),
         {"登录状态已失效，请重新登录", "Your login has expired. Please log in again",
          "كىرىش ھالىتى ئىناۋەتسىز بولدى، قايتا كىرىڭ"}},
        {"403", thrown(ApiException(QStringLiteral("Forbidden"), 403)),
         {"暂无权限执行此操作", "You have no right to do this", "بۇ مەشغۇلاتنى قىلىش ھوقۇقىڭىز يوق"}},
        {"404", thrown(HttpClientError(Kind::badResponse, {}, 404)),
         {"请求的内容不存在或已被删除", "What you asked for does not exist or was deleted",
          "سورىغان مەزمۇن مەۋجۇت ئەمەس ياكى ئۆچۈرۈلگەن"}},
        {"429", thrown(HttpClientError(Kind::badResponse, {}, 429)),
         {"操作过于频繁，请稍后重试", "Too many attempts. Please try again later",
          "مەشغۇلات بەك كۆپ بولدى، سەل تۇرۇپ قايتا سىناڭ"}},
        {"5xx", thrown(ApiException(QStringLiteral("internal server error"), 502)),
         {"服务器暂时繁忙，请稍后重试", "The server is busy. Please try again later",
          "مۇلازىمېتىر ھازىر ئالدىراش، سەل تۇرۇپ قايتا سىناڭ"}},
        {"cancelled", thrown(HttpClientError(Kind::cancel)),
         {"操作已取消", "Cancelled", "مەشغۇلات بىكار قىلىندى"}},
        {"technical text: the action's fallback", thrown(std::runtime_error("SQLSTATE[42S22]: Column not found")), {}},
        {"nothing readable: the action's fallback", [] { return std::make_exception_ptr(42); }, {}},
        {"the backend's own words", thrown(ApiException(QStringLiteral("该客户存在未结清欠款，请先结清 {reason}"), 400)),
         {"该客户存在未结清欠款，请先结清 {reason}", "该客户存在未结清欠款，请先结清 {reason}",
          "该客户存在未结清欠款，请先结清 {reason}"},
         true},
        {"the backend's own words in English", thrown(ApiException(QStringLiteral("Store is closed"), 400)),
         {"Store is closed", "Store is closed", "Store is closed"}, true},
    };

    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store);
    // The translator gets a pointer to the controller, so the controller is declared first and
    // outlives it.
    const AppI18n i18n(&controller);
    // Three languages, three actions and fourteen reasons make 126 sentences, each composed anew.
    for (int language = 0; language < 3; ++language) {
        // The switch is a task and has to be finished before anything is translated in this round.
        runTask(controller.setLanguage(languages[language]));
        for (const Words &action : actions) {
            for (const Reason &r : reasons) {
                // The action goes in by its Chinese name whatever language is set; the language
                // comes into play only in the next step.
                const QString composed = userFacingActionErrorMessage(r.failure(), action.zh);
                const QString shown = i18n.literal(composed);
                QString expected;
                if (r.reason.zh.isEmpty()) {
                    // For 删除 in English this gives "Delete failed. Please try again later".
                    expected = AppI18n::fill(retry.in(language), {{"action", action.in(language)}});
                } else {
                    // For 删除 and the network failure in English this gives "Delete failed: Network
                    // connection failed. Check your network and try again".
                    expected = AppI18n::fill(failed.in(language),
                                             {{"action", action.in(language)}, {"reason", r.reason.in(language)}});
                }
                // Names the language, action and reason of a mismatch. It is a lambda because
                // gtest evaluates what is streamed only when an expectation fails, so passing
                // rounds don't pay for the text.
                const auto where = [&] {
                    return QStringLiteral("%1 / %2 / %3")
                        .arg(languages[language], action.zh, QLatin1String(r.name))
                        .toStdString();
                };
                EXPECT_EQ(shown, expected) << where();
                if (language == 0) {
                    // In Chinese the composed sentence and the shown one are both compared with
                    // the same text, so translating must leave it unchanged.
                    EXPECT_EQ(composed, expected) << where() << ": the Chinese sentence as composed";
                } else if (!r.backendWords) {
                    // An independent check beside the equality above: it would also notice Chinese
                    // that had slipped into the table of expected texts.
                    EXPECT_FALSE(user_facing_error_test::holdsChinese(shown)) << where() << ": " << shown.toStdString();
                }
            }
        }
    }
}

// A sentence a label keeps follows a live switch of the language, and a fallback the caller gave is its own
// sentence, read through its own row.
TEST(UserFacingError, AShownFailureFollowsALiveLanguageSwitch)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store);
    // The window is declared after the controller and so goes first. The label is its child and is
    // deleted with it, before the controller it depends on.
    QWidget window;
    (new AppScope(&controller))->attachTo(&window);
    auto *line = new Text(&window);
    // The sentence is set once, and only the language changes afterwards. The label therefore has
    // to keep the composed Chinese sentence and translate it anew at each switch; from the English
    // text there would be no way to Uyghur.
    line->setText(userFacingActionErrorMessage(HttpClientError(HttpClientError::Kind::connectionError),
                                               QStringLiteral("加载客户")));
    // No language has been set yet, and the sentence shows in Chinese as it was composed.
    EXPECT_EQ(line->text(), "加载客户失败：网络连接失败，请检查网络后重试");
    runTask(controller.setLanguage("en"));
    EXPECT_EQ(line->text(), "Loading customers failed: Network connection failed. Check your network and try again");
    runTask(controller.setLanguage("ug"));
    EXPECT_EQ(line->text(),
              "خېرىدارلارنى يۈكلەش مەغلۇپ بولدى: تور ئۇلىنىشى مەغلۇپ بولدى، تورنى تەكشۈرۈپ قايتا سىناڭ");

    runTask(controller.setLanguage("en"));
    // The fallback speaks of saving while the action is 删除客户, deleting a customer. The expected
    // "Save failed" shows that the fallback is taken whole, without the action being put into it.
    const QString given = QStringLiteral("保存失败，请稍后重试");
    EXPECT_EQ(AppScope::literal(line, userFacingActionErrorMessage(std::runtime_error("SQLSTATE 1"),
                                                                   QStringLiteral("删除客户"), given)),
              "Save failed. Please try again later");
}

// A line on screen keeps its sentence however many others were composed while it was shown; a sentence nothing
// shows any more is let go like the others.
TEST(UserFacingError, AShownFailureOutlivesAThousandOthers)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store);
    QWidget window;
    (new AppScope(&controller))->attachTo(&window);
    // The number makes each sentence a different one: failure(7) reads 保存失败：串码 K-7 已存在. Equal
    // sentences wouldn't add to what is remembered and would test nothing here.
    const auto failure = [](int n) {
        return userFacingActionErrorMessage(ApiException(QStringLiteral("串码 K-%1 已存在").arg(n), 400),
                                            QStringLiteral("保存"));
    };
    auto *line = new Text(&window);
    // A composed sentence of composed lines: the lines are kept with it.
    line->setText(stockedInButSentence({stepFailureSentence(QStringLiteral("上架小店"), failure(0))}));
    // This sentence is held as a plain string only and no label shows it, so nothing keeps its
    // parts remembered.
    const QString letGo = failure(1);
    // The results are thrown away because composing alone is what matters: a thousand further
    // sentences (2 to 1001) push out the older ones that aren't shown.
    for (int n = 2; n <= 1001; ++n)
        (void)failure(n);

    runTask(controller.setLanguage("en"));
    // Three layers have to be taken apart for this: the stocked-in sentence, the failed step and
    // the backend's words. The prefix 保存失败 of failure(0) is gone, since the step's own name takes
    // its place in front of the reason.
    EXPECT_EQ(line->text(), "Stocked in, but not everything went through. Listing in the shop failed: 串码 K-0 已存在");
    // The sentence comes back in Chinese although the language is English. Had its parts still
    // been known, it would read "Save failed:" in front of the backend's words.
    EXPECT_EQ(AppScope::literal(line, letGo), letGo);
    runTask(controller.setLanguage("ug"));
    EXPECT_EQ(line->text(), "ئامبارغا كىرگۈزۈلدى، ئەمما ھەممىسى ئوڭۇشلۇق بولمىدى. دۇكانغا قويۇش مەغلۇپ بولدى: 串码 K-0 已存在");

    // Takes the composed Chinese sentence, not the Uyghur text on screen, and has to do so before
    // the label gets a new text.
    const QString shown = line->sourceText();
    // From here on no label shows the long sentence, so it loses its protection.
    line->setText(QStringLiteral("取消"));
    // Numbering goes on at 1002, so again a thousand sentences not composed before push out the
    // rest.
    for (int n = 1002; n <= 2001; ++n)
        (void)failure(n);
    // The result equals the input although Uyghur is set: the parts were let go once the label
    // stopped showing the sentence, so what is remembered doesn't grow with each one ever shown.
    EXPECT_EQ(AppScope::literal(line, shown), shown);
}

/*
 * Checks, through tables of inputs and expected results, how a phone number, a password and an SMS
 * code are judged, which message a password reset form gets, and how two flags are read from a
 * server reply. The input rules are called directly with strings. The flag rules take a JSON
 * object, which one shared helper builds from text. No fixture is involved, so the tests share no
 * state and can run in any order.
 */
#include "core/auth/account_input_rules.h"

#include "core/utils/json_value.h"

#include <gtest/gtest.h>

namespace {

// Text that does not parse, or is not an object, becomes an empty object. A misspelt literal
// therefore reads as a missing flag: it fails a row expecting true but passes unnoticed in a row
// expecting false.
json::object reply(const char *text)
{
    auto value = parseJson(std::string_view(text));
    return value && value->is_object() ? value->as_object() : json::object();
}

} // namespace

TEST(AccountInputRules, MainlandMobileNumbers)
{
    // The refused rows each miss by one thing: ten or twelve digits instead of eleven, a second
    // digit of 2, a first digit of 2. Blanks between digits and a +86 prefix are not stripped.
    const std::pair<QString, bool> phones[] = {
        {QStringLiteral("13800000000"), true},
        {QStringLiteral("19912345678"), true},
        // white space around the number (typed, pasted or stored) does not count against it
        {QStringLiteral(" 13800000000 "), true},
        {QStringLiteral("\u300013800000000\t"), true},
        {QStringLiteral("12800000000"), false},
        {QStringLiteral("1380000000"), false},
        {QStringLiteral("138000000001"), false},
        {QStringLiteral("23800000000"), false},
        {QStringLiteral("138 0000 0000"), false},
        {QStringLiteral("+8613800000000"), false},
        {QString(), false},
    };
    for (const auto &[phone, valid] : phones)
        EXPECT_EQ(isAccountPhone(phone), valid) << phone.toStdString();
}

TEST(AccountInputRules, PasswordsAndCodes)
{
    // A password chosen with blanks around it is the same password everywhere (U+3000 included).
    EXPECT_EQ(normalizeAccountPassword(QStringLiteral(" secret1 ")), QStringLiteral("secret1"));
    // Only the ends are trimmed: U+3000 and U+00A0 go, the blank inside stays part of the
    // password.
    EXPECT_EQ(normalizeAccountPassword(QStringLiteral("\u3000sec ret\u00A0")), QStringLiteral("sec ret"));
    EXPECT_TRUE(isSixDigitSmsCode(QStringLiteral("123456")));
    EXPECT_FALSE(isSixDigitSmsCode(QStringLiteral("12345")));
    EXPECT_FALSE(isSixDigitSmsCode(QStringLiteral("12345a")));
    EXPECT_FALSE(isSixDigitSmsCode(QStringLiteral("1234567")));
}

TEST(AccountInputRules, PasswordResetProblemsInTheOrderTheFormShowsThem)
{
    const QString phone = QStringLiteral("13800000000");
    const QString code = QStringLiteral("123456");
    // Early rows are wrong in later fields too, which fixes the order of the checks: the first has
    // a bad phone, code, length and confirmation, yet only the phone message is expected. An empty
    // message means the form may be sent.
    const struct {
        QString phone, code, password, confirm;
        const char *problem;
    } cases[] = {
        {QStringLiteral("1380000"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"),
         "请输入正确的手机号"},
        {phone, QStringLiteral("12345"), QStringLiteral("1"), QStringLiteral("2"), "请输入6位短信验证码"},
        {phone, code, QStringLiteral("12345"), QStringLiteral("12345"), "密码长度不能少于6位"},
        {phone, code, QStringLiteral("123456"), QStringLiteral("1234567"), "两次密码输入不一致"},
        {phone, code, QStringLiteral("123456"), QStringLiteral("123456"), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(passwordResetProblem(c.phone, c.code, c.password, c.confirm), QString::fromUtf8(c.problem))
            << c.problem;
}

TEST(AccountInputRules, ReplyFlags)
{
    for (const char *text : {R"({"requires_account_type":"1"})", R"({"requires_account_type":true})",
                             R"({"requires_account_type":1})", R"({"requires_account_type":"true"})"})
        EXPECT_TRUE(requiresAccountType(reply(text))) << text;
    for (const char *text : {R"({"requires_account_type":"0"})", R"({"requires_account_type":false})", R"({})"})
        EXPECT_FALSE(requiresAccountType(reply(text))) << text;
    // Success is read more strictly than the account type flag above: the number 1 counts, also as
    // 1.0, but the texts "1" and "true" do not.
    for (const char *text : {R"({"success":true})", R"({"success":1})", R"({"success":1.0})"})
        EXPECT_TRUE(isExplicitSuccess(reply(text))) << text;
    for (const char *text : {R"({"success":"true"})", R"({"success":"1"})", R"({"success":0})", R"({})"})
        EXPECT_FALSE(isExplicitSuccess(reply(text))) << text;
}

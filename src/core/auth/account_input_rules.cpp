/*
 * Judges what users type into account forms and reads two yes-or-no flags from backend replies,
 * keeping no state of its own beyond compiled patterns.
 */
#include "core/auth/account_input_rules.h"

#include "core/utils/ecma_regex.h"

#include <QRegularExpression>

bool isAccountPhone(const QString &text)
{
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral("^1[3-9]\\d{9}$"));
    return pattern.match(ecmaTrim(text)).hasMatch();
}

QString normalizeAccountPassword(const QString &typed)
{
    return ecmaTrim(typed);
}

bool isSixDigitSmsCode(const QString &code)
{
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral("^\\d{6}$"));
    // Unlike the phone number, the code is not trimmed: "123456 " with a trailing blank fails.
    return pattern.match(code).hasMatch();
}

QString passwordResetProblem(const QString &phone, const QString &code, const QString &newPassword,
                             const QString &confirm)
{
    // The first failing check decides the sentence, so a bad phone number hides a bad code.
    if (!isAccountPhone(phone))
        return QStringLiteral("请输入正确的手机号");
    if (!isSixDigitSmsCode(code))
        return QStringLiteral("请输入6位短信验证码");
    if (newPassword.size() < accountPasswordMinLength)
        return QStringLiteral("密码长度不能少于6位");
    if (newPassword != confirm)
        return QStringLiteral("两次密码输入不一致");
    return {};
}

namespace {

// A parsed number may be held as signed, unsigned or double, so 1 and 1.0 both count; the text "1"
// does not.
bool isOne(const boost::json::value &value)
{
    if (value.is_int64())
        return value.get_int64() == 1;
    if (value.is_uint64())
        return value.get_uint64() == 1;
    if (value.is_double())
        return value.get_double() == 1.0;
    return false;
}

} // namespace

bool requiresAccountType(const boost::json::object &reply)
{
    const auto *value = reply.if_contains("requires_account_type");
    if (!value)
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_string()) {
        const std::string_view text = value->get_string();
        return text == "1" || text == "true";
    }
    return isOne(*value);
}

bool isExplicitSuccess(const boost::json::object &reply)
{
    const auto *value = reply.if_contains("success");
    if (!value)
        return false;
    // Stricter than requiresAccountType(): the texts "1" and "true" are not success here.
    return value->is_bool() ? value->get_bool() : isOne(*value);
}

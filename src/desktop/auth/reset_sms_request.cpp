/*
 * Sends the SMS request for a password reset and sorts what comes back, a reply or an exception,
 * into one ResetSmsOutcome. The question for the account type is looked for in both places, in an
 * ApiException's payload and in a normal reply. Other exceptions leave the kind at its default,
 * failed, and set one sentence to show, so callers branch on the kind and need no catch for the
 * request.
 */
#include "desktop/auth/reset_sms_request.h"

#include "core/auth/account_input_rules.h"
#include "core/network/api_exception.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "features/auth/data/auth_service.h"

QString replyMessageOr(const boost::json::object &reply, const QString &fallback)
{
    const QString message = ecmaTrim(valueText(reply.if_contains("message")));
    return message.isEmpty() || message == QLatin1String("null") ? fallback : message;
}

// The texts are taken by value so that the coroutine keeps them across the co_await; `auth` is
// only referenced and must outlive the task.
QCoro::Task<ResetSmsOutcome> requestResetSms(AuthService &auth, QString phone, QString accountType)
{
    ResetSmsOutcome outcome;
    boost::json::object reply;
    try {
        QCoro::Task<boost::json::object> sending = auth.sendSmsCode(phone, QStringLiteral("reset_password"), accountType);
        reply = co_await std::move(sending);
    } catch (const ApiException &error) {
        const boost::json::value payload = error.payload();
        if (payload.is_object() && requiresAccountType(payload.as_object())) {
            outcome.kind = ResetSmsOutcome::Kind::askAccountType;
            co_return outcome;
        }
        outcome.message = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("发送验证码"));
        co_return outcome;
    } catch (...) {
        outcome.message = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("发送验证码"));
        co_return outcome;
    }
    if (requiresAccountType(reply)) {
        outcome.kind = ResetSmsOutcome::Kind::askAccountType;
    } else if (!isExplicitSuccess(reply)) {
        outcome.kind = ResetSmsOutcome::Kind::refused;
        outcome.message = replyMessageOr(reply, QStringLiteral("验证码发送失败"));
    } else {
        outcome.kind = ResetSmsOutcome::Kind::sent;
        outcome.message = replyMessageOr(reply, QStringLiteral("验证码已发送"));
        // The account type named by the reply wins; a missing or null one leaves the type that was
        // asked for.
        const auto *type = reply.if_contains("account_type");
        outcome.accountType = type && !type->is_null() ? valueText(*type) : accountType;
    }
    co_return outcome;
}

// Asking for the SMS code of a password reset, as the sign-in page's "forgot password" form and the
// change-password dialog both do: the reply sorted into what the screen has to show or ask next.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

class AuthService;

struct ResetSmsOutcome {
    enum class Kind {
        sent,           // `message`: the reply's own or "验证码已发送"; `accountType`: the account the code is for
        askAccountType, // the number is bound to an owner and a staff account: ask which, then send again
        refused,        // `message`: the reply's own or "验证码发送失败"
        failed,         // `message`: the one sentence for the failed request
    };
    Kind kind = Kind::failed;
    QString message;
    QString accountType;
};

QCoro::Task<ResetSmsOutcome> requestResetSms(AuthService &auth, QString phone, QString accountType);

// The reply's `message`, trimmed, or `fallback` when it is missing, blank or "null".
QString replyMessageOr(const boost::json::object &reply, const QString &fallback);

// The input rules every account screen shares (sign-in, registration, password reset, change password, the
// profile's phone number), so a number, a code or a password is judged the same way on all of them.
#pragma once

#include <QString>
#include <boost/json.hpp>

// A mainland mobile number: after trimming white space at both ends, eleven digits, "1" then 3 to 9.
bool isAccountPhone(const QString &text);

// The shortest password an account may have (normalised as below).
inline constexpr int accountPasswordMinLength = 6;

// The password as the backend receives it: trimmed of white space at both ends (the Unicode set, U+3000
// included). Every screen that sets or checks a password goes through this, so a password chosen with a
// trailing blank can still be used to sign in.
QString normalizeAccountPassword(const QString &typed);

// A six-digit SMS code, as the reset and change-password forms require.
bool isSixDigitSmsCode(const QString &code);

// What is wrong with a password reset form (the sentence to show), or an empty text when it can be sent. The
// passwords are already normalised.
QString passwordResetProblem(const QString &phone, const QString &code, const QString &newPassword,
                             const QString &confirm);

// True when the backend asks which account a number bound to both an owner and a staff account means:
// `requires_account_type` is true, 1, "1" or "true".
bool requiresAccountType(const boost::json::object &reply);

// `success` is the boolean true or the number 1.
bool isExplicitSuccess(const boost::json::object &reply);

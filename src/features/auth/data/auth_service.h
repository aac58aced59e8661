// The client side of the account endpoints: password login (boss first, then staff, with the same phone and
// password), SMS codes, registration of a new shop and password reset. A successful login turns the
// backend's loose reply into the session snapshot, including the staff record with its rights, and empties
// the API client's read cache so nothing of a previous account is served. No password, code or token is
// ever logged.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

class ApiClient;

struct AuthResult {
    bool success = false;
    QString message; // one sentence for the user, always set
    QString token;   // set only by a successful login
};

class AuthService
{
public:
    // `client`: null for ApiClient::instance().
    explicit AuthService(ApiClient *client = nullptr);

    // Never fail: every failure becomes an AuthResult with one sentence for the user.
    QCoro::Task<AuthResult> loginByPassword(QString phone, QString password);
    // ("register" is a reserved word of the language.)
    QCoro::Task<AuthResult> registerAccount(QString phone, QString smsCode, QString nickname, QString password,
                                            QString confirmPassword, QString storeName);

    // The replies are returned as they are (callers check `success`); request failures reach the caller.
    QCoro::Task<boost::json::object> sendSmsCode(QString phone, QString type, QString accountType = {});
    QCoro::Task<boost::json::object> resetPassword(QString phone, QString smsCode, QString newPassword,
                                                   QString confirmPassword, QString accountType);

    // Reply tests, shared with the account screens.
    static bool isSuccess(const boost::json::object &reply);
    static QString messageOf(const boost::json::object &reply);
    static QString extractToken(const boost::json::object &reply);
    static bool looksLikeAuthSuccess(const boost::json::object &reply);

private:
    ApiClient &client() const;
    QCoro::Task<AuthResult> persistAuthResult(boost::json::object reply, QString typeHint);
    QCoro::Task<AuthResult> persistAuth(boost::json::object reply, QString typeHint);

    ApiClient *m_client;
};

// The registration form of a new shop owner: store name, owner's name, mobile number with its SMS code and a
// password entered twice. A registration that hands back a login token leads straight into the application;
// one without leads to the login page.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

class AuthService;
class QLineEdit;
class QPushButton;
class QAction;
class SmsCountdown;

class RegisterPage : public QWidget
{
    Q_OBJECT
public:
    // `authService`: the application's; the page does not own it (null: the page makes its own).
    explicit RegisterPage(AuthService *authService, QWidget *parent = nullptr, int countdownTickMs = 1000);
    ~RegisterPage() override;

    // The first problem of the form (the sentence to show), or an empty text when it can be sent. All values
    // are trimmed already.
    static QString formProblem(const QString &phone, const QString &code, const QString &owner, const QString &store,
                               const QString &password, const QString &confirm);

    bool isSubmitting() const { return m_submitting; }

    QCoro::Task<void> sendSms();
    QCoro::Task<void> submit();

private:
    QLineEdit *field(const QString &name, const QString &hint, const QString &icon);
    void refresh();
    void show(const QString &message);

    std::unique_ptr<AuthService> m_ownAuth;
    AuthService *m_auth;
    SmsCountdown *m_countdown;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_owner = nullptr;
    QLineEdit *m_store = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirm = nullptr;
    QAction *m_passwordEye = nullptr;
    QAction *m_confirmEye = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_login = nullptr;
    bool m_sending = false;
    bool m_submitting = false;
};

// The desktop sign-in screen: password login, registration of a new shop with an SMS code, and password reset
// (a password change after an SMS check when a session is stored). One screen serves the three modes; switching
// keeps every field, both SMS countdowns and every busy flag. The registration and reset forms are built when
// their mode is first shown, so that the sign-in form's first frame does not wait for them.
//
//   auto *page = new DesktopAuthPage(authService, DesktopAuthMode::login, {.routeArguments = route->arguments(),
//                                    .routeName = route->name(), .navigation = navigationOf(route)});
#pragma once

#include "desktop/auth/desktop_auth_mode.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class AppScope;
class AuthService;
class InventoryService;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SmsCountdown;
class Text;

// What the screen asks of the route stack. Each call stands alone (none refers back to the screen), so the
// screen can hand them on after its own route is gone.
struct DesktopAuthNavigation {
    std::function<void(const QString &route)> replaceStack; // the whole stack becomes this one route
    std::function<void(const QString &route)> push;
    std::function<void()> close; // pops the screen's own route when the stack allows it
};

struct DesktopAuthPageOptions {
    QVariantMap routeArguments; // `sessionExpiredMessage`, `sessionExpiredReason`, `sessionExpiredAcknowledged`
    QString routeName;
    DesktopAuthNavigation navigation;
    // Removes a pending quick action and gives its route (empty: none). Unset: no quick actions are pending.
    std::function<QCoro::Task<QString>()> consumePendingQuickRoute;
    int countdownTickMs = 1000; // the SMS countdowns' tick; tests shorten it
};

class DesktopAuthPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSmsLockSeconds = 60;

    DesktopAuthPage(AuthService *authService, DesktopAuthMode initialMode, DesktopAuthPageOptions options = {},
                    QWidget *parent = nullptr);
    ~DesktopAuthPage() override;

    DesktopAuthMode mode() const { return m_mode; }
    void switchMode(DesktopAuthMode mode);

    QString errorMessage() const { return m_errorMessage; }
    QString successMessage() const { return m_successMessage; }
    int regSmsCountdown() const;
    int forgotSmsCountdown() const;
    QString forgotAccountType() const { return m_forgotAccountType; }
    bool isLoggedInChangePassword() const;
    // The first valid mobile number of the stored user record under "phone", "mobile", "tel"; empty when none.
    static QString boundPhone();

    // The sentence a failed login shows; `accountOrPasswordWrong` is the translated fallback.
    static QString normalizeLoginErrorMessage(const QString &raw, const QString &accountOrPasswordWrong);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Building
    QWidget *buildBrandPanel();
    QWidget *buildFormSide();
    // Builds the mode's form unless it exists; answers whether it did.
    bool ensureForm(DesktopAuthMode mode);
    void buildLoginForm(QWidget *form, QVBoxLayout *layout);
    void buildRegisterForm(QWidget *form, QVBoxLayout *layout);
    void buildForgotForm(QWidget *form, QVBoxLayout *layout);
    QLineEdit *iconField(QWidget *parent, const QString &objectName, const QString &icon, bool password = false);
    QWidget *smsField(QWidget *parent, const QString &prefix, QLineEdit **code, QPushButton **send);
    QPushButton *primaryButton(QWidget *parent, const QString &objectName);
    QPushButton *linkButton(QWidget *parent, const QString &objectName);

    // Redrawing
    void refresh();
    void applyTexts();
    void layoutChip();
    QString lit(const QString &chinese) const;
    QString key(const QString &key, const QString &chinese) const;

    // Alerts
    void setError(const QString &text);
    void setSuccess(const QString &text);
    void clearAlerts();
    void toast(const QString &text);

    // Entry checks
    void runEntryChecks();
    void maybeShowSessionExpiredMessage();
    void prefillForgotPhoneIfNeeded();
    void scheduleInitialFocus();
    void redirectIfAlreadyLoggedIn();

    // Login
    QCoro::Task<void> login();
    void returnHome();
    static QCoro::Task<void> warmInventoryPage(InventoryService *inventory);

    // Registration
    QCoro::Task<void> sendRegisterSms();
    QCoro::Task<void> registerAccount();

    // Reset
    QCoro::Task<void> sendForgotSms();
    QCoro::Task<void> requestForgotSms(QString phone, QString accountType);
    QCoro::Task<QString> chooseAccountType();
    QCoro::Task<void> resetPassword();

    AuthService *m_authService;
    DesktopAuthMode m_initialMode;
    DesktopAuthPageOptions m_options;
    QPointer<AppScope> m_scope;
    bool m_started = false;

    DesktopAuthMode m_mode;
    bool m_loggingIn = false;
    bool m_initialFocusScheduled = false;
    bool m_registering = false;
    bool m_sendingRegSms = false;
    bool m_sendingForgotSms = false;
    bool m_resettingPassword = false;
    QString m_forgotAccountType;
    QString m_lastSessionExpiredMessage;
    QString m_errorMessage;
    QString m_successMessage;

    SmsCountdown *m_regSmsCountdown = nullptr;
    SmsCountdown *m_forgotSmsCountdown = nullptr;

    QWidget *m_brandPanel = nullptr;
    QWidget *m_formSide = nullptr;
    QPushButton *m_langChip = nullptr;
    Text *m_title = nullptr;
    Text *m_subtitle = nullptr;
    QWidget *m_tabs = nullptr;
    QPushButton *m_tabLogin = nullptr;
    QPushButton *m_tabRegister = nullptr;
    QLabel *m_errorAlert = nullptr;
    QLabel *m_successAlert = nullptr;
    QWidget *m_formColumn = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    int m_formSlot = 0; // where the forms sit in the column's layout
    // Each built when its mode is first shown; the fields below exist with their form.
    QWidget *m_loginForm = nullptr;
    QWidget *m_registerForm = nullptr;
    QWidget *m_forgotForm = nullptr;
    QPushButton *m_returnHome = nullptr;
    QPushButton *m_agreementLink = nullptr;
    QPushButton *m_privacyLink = nullptr;

    QLineEdit *m_loginPhone = nullptr;
    QLineEdit *m_loginPassword = nullptr;
    QPushButton *m_loginButton = nullptr;

    QLineEdit *m_regStoreName = nullptr;
    QLineEdit *m_regOwnerName = nullptr;
    QLineEdit *m_regPhone = nullptr;
    QLineEdit *m_regSmsCode = nullptr;
    QPushButton *m_regSend = nullptr;
    QLineEdit *m_regPassword = nullptr;
    QLineEdit *m_regConfirm = nullptr;
    QPushButton *m_registerButton = nullptr;

    QLineEdit *m_forgotPhone = nullptr;
    QLineEdit *m_forgotSmsCode = nullptr;
    QPushButton *m_forgotSend = nullptr;
    Text *m_forgotNote = nullptr;
    QLineEdit *m_forgotNewPassword = nullptr;
    QLineEdit *m_forgotConfirm = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_forgotBack = nullptr;
};

// The pieces the account maintenance pages share: the white card with a bold title, the tappable check row,
// the SMS code block of the dangerous operations (clearing data, factory reset, deleting the account), and
// closing a page that sits either in a host dialog or on the navigator's stack.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class AuthService;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SmsCountdown;
class Text;

// An icon of the app's set (appIcon) as a label of `size` pixels.
QLabel *accountIcon(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);

// A white rounded card: the title in bold above `body`.
QWidget *accountCard(const QString &title, QWidget *body, QWidget *parent = nullptr);
// A card with a title whose body is a vertical list of `lines`, each after a bullet of `bulletColor`.
QWidget *accountBulletCard(const QString &title, const QStringList &lines, const QString &bulletColor,
                           const QString &titleColor = QStringLiteral("#1F2329"), QWidget *parent = nullptr);

// A square box followed by the label; a press anywhere on the row emits toggled(). Red with a white tick when
// ticked.
class AccountCheckRow : public QWidget
{
    Q_OBJECT
public:
    AccountCheckRow(const QString &label, bool lastRow, QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    QString label() const;

Q_SIGNALS:
    void toggled();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_box;
    Text *m_label;
    bool m_checked = false;
};

// Closes an account page: through `closeHost` when it sits in a host dialog, else by closing its route with
// `result`.
void closeAccountPage(QWidget *page, const std::function<void()> &closeHost, const QVariant &result = {});

// The SMS code block of a dangerous operation: the label naming the bound phone (masked), the six-digit code
// field with the send button, and the page's note. The code goes to the phone stored in the user record, for
// the purpose `purpose()` answers when the send starts. After a successful send the button is locked for 60
// seconds.
class DangerSmsBlock : public QWidget
{
    Q_OBJECT
public:
    DangerSmsBlock(const QString &note, std::function<QString()> purpose, QWidget *parent = nullptr,
                   int countdownTickMs = 1000);
    ~DangerSmsBlock() override;

    QString code() const;          // trimmed
    bool smsOk() const;            // six digits
    void clearCode();
    // While a page submits, the field and the button are disabled.
    void setSubmitting(bool submitting);
    QString maskedPhone() const { return m_maskedPhone; }
    QLineEdit *codeField() const { return m_code; }
    QPushButton *sendButton() const { return m_send; }
    SmsCountdown *countdown() const { return m_countdown; }

    // Reads the bound phone from the stored user record (`phone`, else `mobile`) and masks it.
    void refreshPhone();

Q_SIGNALS:
    void codeChanged();

private:
    QCoro::Task<void> send();
    void refresh();

    std::function<QString()> m_purpose;
    std::unique_ptr<AuthService> m_auth;
    SmsCountdown *m_countdown;
    QLabel *m_label;
    QLineEdit *m_code;
    QPushButton *m_send;
    QString m_phone;
    QString m_maskedPhone;
    bool m_sending = false;
    bool m_submitting = false;
};

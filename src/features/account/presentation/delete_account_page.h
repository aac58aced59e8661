// Deletes the signed-in account on the backend after three acknowledgements, an SMS code and a last
// confirmation, then ends the session on this device and leaves only the login page. An owner deletes the whole
// store account; a staff member only their own account (the store's data stays with the owner).
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class AccountCheckRow;
class DangerSmsBlock;
class QPushButton;

class DeleteAccountPage : public QWidget
{
    Q_OBJECT
public:
    DeleteAccountPage(bool embedded, std::function<void()> closeHost = {}, QWidget *parent = nullptr,
                      int countdownTickMs = 1000);
    ~DeleteAccountPage() override;

    // The stored user info's `user_type` (else `type`, else the stored user type) is "staff", or the stored
    // user type is a staff type.
    static bool isStaffAccount();
    bool canSubmit() const;
    bool isSubmitting() const { return m_submitting; }
    DangerSmsBlock *smsBlock() const { return m_sms; }

private:
    void refresh();
    QCoro::Task<void> startDelete();
    QCoro::Task<void> performDelete();

    std::function<void()> m_closeHost;
    bool m_embedded;
    bool m_acks[3] = {false, false, false};
    bool m_submitting = false;
    AccountCheckRow *m_rows[3] = {nullptr, nullptr, nullptr};
    DangerSmsBlock *m_sms = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
};

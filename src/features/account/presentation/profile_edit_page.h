// The full-page profile editor: the avatar (picked, cropped and uploaded at once, shown from a local preview
// while it uploads), the nickname and the bound phone (a new number is saved only with the code sent to the old
// one), the security entries, and logging out. It keeps its own copy of the stored user record, reads the
// backend's record whenever it shows again (also when a page opened above it closes), and stores every change.
#pragma once

#include "features/profile/data/profile_mutation.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppRoute;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SmsCountdown;
class Text;

class ProfileEditPage : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        // The picture to crop; nullopt when the user cancels. Unset: the file dialog.
        std::function<QCoro::Task<std::optional<QString>>(QWidget *context)> pickImage;
        // The square crop of a picture; unset: the crop page (long side 320).
        std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString path)> cropImage;
        ProfileAvatarUploader upload;
        int countdownTickMs = 1000;
        int closeDelayMs = 900;
    };

    explicit ProfileEditPage(QWidget *parent = nullptr);
    explicit ProfileEditPage(Options options, QWidget *parent = nullptr);
    ~ProfileEditPage() override;

    // The display name in the account kind's order: an owner's nickname, username, name; a staff member's
    // name, nickname, username.
    static QString displayName(const boost::json::object &user, bool staff);

    const boost::json::object &userInfo() const { return m_user; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isUploadingAvatar() const { return m_uploading; }
    bool phoneChanged() const;

    QCoro::Task<void> handlePageShow();
    QCoro::Task<void> saveProfile();
    QCoro::Task<void> sendChangePhoneSms();
    QCoro::Task<void> pickAvatar();

private:
    bool ensureLogin();
    QCoro::Task<void> redirectToLogin();
    QCoro::Task<void> loadUserInfoFromServer();
    QCoro::Task<void> confirmLogout();
    void hydrate();
    void refresh();
    void toast(const QString &message);
    void openSecurityRoute(const QString &route);
    AppRoute *ownRoute() const;

    Options m_options;
    boost::json::object m_user;
    QString m_boundPhone;
    bool m_loading = false;
    bool m_saving = false;
    bool m_uploading = false;
    bool m_redirecting = false;
    bool m_sending = false;
    bool m_loggingOut = false;
    SmsCountdown *m_countdown = nullptr;

    QStackedWidget *m_stack = nullptr;
    QWidget *m_avatarBox = nullptr;
    QWidget *m_avatarImage = nullptr;
    QString m_avatarSource;
    QLabel *m_avatarVeil = nullptr;
    QWidget *m_formVeil = nullptr;
    QLabel *m_avatarBadge = nullptr;
    Text *m_avatarCaption = nullptr;
    QLineEdit *m_nickname = nullptr;
    QLabel *m_counter = nullptr;
    QLineEdit *m_phone = nullptr;
    QWidget *m_changeBlock = nullptr;
    QLabel *m_changeNote = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_send = nullptr;
    QWidget *m_clearTile = nullptr;
    QPushButton *m_logout = nullptr;
    QPushButton *m_save = nullptr;
};

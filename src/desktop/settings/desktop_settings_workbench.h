// The settings module of the desktop main window: who is signed in, and the account, store, password, language,
// about, data-maintenance, account-deletion and sign-out entries. It holds no data of its own: every build reads
// the session snapshot, so the sections follow sign-in, sign-out and role changes. Language and About work
// signed out; the store settings, inventory import/export and data clearing are the owner's only.
//
//   auto *settings = new DesktopSettingsWorkbench(refreshToken, isActive);
//   settings->setModuleState(newToken, true); // the shell switched back to the module
#pragma once

#include "desktop/shell/desktop_root_shell.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

// What the page asks of the world around it. Unset hooks use the real navigator and dialogs.
struct DesktopSettingsHooks {
    // Pushes the sign-in route on the root navigator and completes when it is closed.
    std::function<QCoro::Task<void>(QWidget *context)> pushLogin;
    // Replaces the whole route stack with the sign-in route (after a sign-out).
    std::function<void(QWidget *context)> resetToLogin;
    // The store settings dialog; true after a save. Unset: the one DesktopModuleRegistry holds.
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context)> openStoreSettings;
};

class DesktopSettingsWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    DesktopSettingsWorkbench(int refreshToken, bool isActive, DesktopSettingsHooks hooks = {},
                             QWidget *parent = nullptr);

    // The shell's refresh token and whether the module is shown; a new token while active redraws.
    void setModuleState(int refreshToken, bool isActive);
    void updateModuleArgs(const DesktopModuleArgs &args) override { setModuleState(args.refreshToken, args.isActive); }

    // Rules of the page, read from the session snapshot at every call.
    static bool isSignedIn();
    static bool isStaffAccount();
    static QString displayName();
    // The avatar address to show: https, versioned; empty when signed out or not an absolute address.
    static QString avatarUrl();

    bool isLoggingOut() const { return m_loggingOut; }
    bool isSwitchingLanguage() const { return m_switchingLanguage; }

    // Rebuilds every section from the session snapshot.
    void rebuild();

private:
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildSection(QWidget *parent, const QString &title, const QList<QWidget *> &rows);
    QWidget *buildRow(QWidget *parent, const QString &objectName, const QString &title, const QString &subtitle,
                      const QString &icon, std::function<void()> action, bool danger = false);
    QWidget *buildLanguageRow(QWidget *parent);
    QString currentLanguage() const;

    void run(std::function<QCoro::Task<void>()> action, const char *what);
    QCoro::Task<void> requireLoginThen(std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> openProfileEdit();
    QCoro::Task<void> openStoreSettings();
    QCoro::Task<void> openChangePassword();
    QCoro::Task<void> openAbout();
    QCoro::Task<void> openInventoryIo();
    QCoro::Task<void> openClearData();
    QCoro::Task<void> openDeleteAccount();
    QCoro::Task<void> switchLanguage(QString code);
    QCoro::Task<void> confirmLogout();
    QCoro::Task<void> pushLogin();

    DesktopSettingsHooks m_hooks;
    int m_refreshToken = 0;
    bool m_isActive = false;
    bool m_loggingOut = false;
    bool m_switchingLanguage = false;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
    QMetaObject::Connection m_scopeConnection;
};

// The "mine" module of the desktop main window ("profile"): who is signed in (avatar, name, role, store), four
// figure cards (the month's sales, customers, staff, stock), the client's version, and shortcuts to the
// settings, recently deleted, staff and statistics modules, the store settings (owner only) and the AI
// assistant. Signed out it shows a sign-in button and loads nothing.
//
// It keeps its own ProfileService: the user record first, then the figures, whose parts fail one by one (a
// failed card shows "--" and its sentence under the cards). The shell's first arguments start the first load;
// a new refresh token while the module is shown reads the stored snapshot again and reloads past the caches.
#pragma once

#include "core/lists/load_generation.h"
#include "core/utils/app_update_helper.h"
#include "desktop/profile/profile_figures.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QWidget>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ProfileService;
class QGridLayout;
class QVBoxLayout;
class Text;

// What the page asks of the world around it; unset members use the application's own.
struct DesktopProfileHooks {
    // Pushes the sign-in route and completes when it is closed.
    std::function<QCoro::Task<void>(QWidget *context)> pushLogin;
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context)> openStoreSettings;
    std::function<QCoro::Task<void>(QWidget *context)> openAiAssistant;
    // The background update check (AppUpdateHelper::checkSilently).
    std::function<QCoro::Task<AppUpdateCheckResult>(QString installedVersion, bool userAsked)> checkUpdate;
    // A module request (DesktopModuleRequest::open).
    std::function<void(const QString &moduleId)> openModule;
};

class DesktopProfileWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    // `waitForArgs`: the shell hands the first arguments right after building the page, and they start the first
    // load; built directly, the page loads at once.
    DesktopProfileWorkbench(int refreshToken, bool isActive, DesktopProfileHooks hooks = {}, QWidget *parent = nullptr,
                            bool waitForArgs = false);
    ~DesktopProfileWorkbench() override;

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    // Reads the stored snapshot, then the user record, the figures and the version. `bypassCaches` drops the
    // figures' cached replies first.
    QCoro::Task<void> load(bool bypassCaches = false);

    // Shortcut ids shown now: "settings", "deletion", "staff", "statistics", "store_settings", "ai".
    QStringList shortcutIds() const;
    QCoro::Task<void> triggerShortcut(QString id);
    QCoro::Task<void> signIn();

    bool isLoading() const { return m_loading; }
    const QList<ProfileFigure> &figures() const { return m_figures; }
    QString installedVersion() const { return m_installedVersion; }
    QString latestVersion() const { return m_latestVersion; }

Q_SIGNALS:
    void loadFinished();

private:
    void rebuild();
    QWidget *buildUserCard(QWidget *parent);
    QWidget *buildFigures(QWidget *parent);
    QWidget *buildShortcuts(QWidget *parent);
    QWidget *buildVersion(QWidget *parent);
    QCoro::Task<void> loadVersion();
    boost::json::object shownUser() const;
    // The dictionary's text of `key` in the window's language, else the Chinese.
    QString key(const char *key, const QString &chinese) const;

    DesktopProfileHooks m_hooks;
    std::unique_ptr<ProfileService> m_service;
    DesktopModuleArgs m_args;
    bool m_waitingForArgs = false;
    bool m_loading = false;
    LoadGeneration m_generation;
    boost::json::object m_user; // the fresh user record, laid over the stored one
    QList<ProfileFigure> m_figures;
    QString m_installedVersion;
    QString m_latestVersion;
    bool m_hasUpdate = false;

    QVBoxLayout *m_column = nullptr;
};

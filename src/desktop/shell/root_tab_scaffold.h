// The page of the home routes: hosts the desktop main window, turns the platform's back action into a switch
// to the home tab or a double press to leave, checks the account and warms the avatar image when first
// shown, and marks the inventory tab loaded a moment later.
#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class DesktopRootShell;

struct RootTabScaffoldHooks {
    std::function<QDateTime()> now;        // QDateTime::currentDateTimeUtc() when empty
    std::function<void()> leaveApplication; // quits the application when empty
    std::chrono::milliseconds inventoryPreloadDelay{1200};
    // Puts the avatar into the disk cache and gives its file ("" when it could not); the "profile_avatar"
    // namespace at critical priority when empty.
    std::function<QCoro::Task<QString>(QString key, QString url, QString version)> cacheAvatar;
};

class RootTabScaffold : public QWidget
{
    Q_OBJECT
public:
    using Hooks = RootTabScaffoldHooks;

    explicit RootTabScaffold(int initialIndex, QWidget *parent = nullptr, Hooks hooks = {});

    int currentIndex() const { return m_index; }
    QSet<int> loadedTabs() const { return m_loadedTabs; }
    DesktopRootShell *shell() const { return m_shell; }

    // The platform's back action on the root page.
    void handleRootBack();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void switchTab(int target);
    void preloadInventoryTab();
    QCoro::Task<void> warmProfileAvatarIfNeeded();

    Hooks m_hooks;
    int m_index = 0;
    QSet<int> m_loadedTabs;
    QString m_warmedAvatarSource;
    std::optional<QDateTime> m_lastBackPressedAt;
    DesktopRootShell *m_shell = nullptr;
};

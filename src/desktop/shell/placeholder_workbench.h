// The workbench of a module whose own screen is not built yet: it shows the module's title and keeps (and
// logs) the arguments the window gives it, so that switching, reloading and the add-record hand-off behave
// and can be watched exactly as with the real workbench.
#pragma once

#include "desktop/shell/desktop_root_shell.h"

#include <QList>
#include <QString>
#include <QWidget>

class Text;

class PlaceholderWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    // `hasActiveFlag` false: like the dashboard, it reloads on every token change.
    PlaceholderWorkbench(const QString &moduleId, const QString &title, bool hasActiveFlag, QWidget *parent = nullptr);

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    QString moduleId() const { return m_moduleId; }
    int refreshToken() const { return m_args.refreshToken; }
    bool isActive() const { return m_args.isActive; }
    // The first load when built, and one per reload.
    int loadCount() const { return m_loadCount; }
    int addDialogCount() const { return m_addDialogCount; }

Q_SIGNALS:
    void loaded(int refreshToken);
    void addDialogRequested();

private:
    void load();

    QString m_moduleId;
    bool m_hasActiveFlag;
    bool m_initialised = false;
    DesktopModuleArgs m_args;
    int m_loadCount = 0;
    int m_addDialogCount = 0;
    Text *m_status = nullptr;
};

// Stands for a tool overlay not built yet: its title and a close control.
class PlaceholderToolOverlay : public QWidget
{
    Q_OBJECT
public:
    PlaceholderToolOverlay(const QString &toolId, const QString &title, std::function<void()> onClose,
                           QWidget *parent = nullptr);
    QString toolId() const { return m_toolId; }
    void requestClose();

private:
    QString m_toolId;
    std::function<void()> m_onClose;
};

// Seam: the module request channel is built on the `routing` branch (desktop_module_request.h). This copy of
// its interface, limited to what the shell uses, lets the shell be built and tested before that lands; delete
// this pair and include "desktop/desktop_module_request.h" when merging.
#pragma once

#include <QObject>
#include <QString>

// The observable slot: notifies synchronously whenever the pending id changes (a null string is "none").
class DesktopModuleRequestSlot : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void pendingModuleChanged(const QString &moduleId);

private:
    friend class DesktopModuleRequest;
    DesktopModuleRequestSlot() = default;
};

class DesktopModuleRequest
{
public:
    DesktopModuleRequest() = delete;

    // Trims `id`; an empty id does nothing. The same id twice in a row reaches the listeners twice.
    static void open(const QString &id);
    // The pending id (null when none), emptying the slot.
    static QString take();
    static QString pendingModule();
    static DesktopModuleRequestSlot *slot();

    static void resetForTesting();

private:
    static void setPendingModule(const QString &id);
};

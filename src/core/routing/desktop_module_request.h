// The one process-wide channel through which any code asks the desktop main window to show a module, open a
// tool overlay or open the quick-action panel. The asker never holds the main window: it leaves an id in a
// shared slot, and the main window, listening to the slot, takes it. A request made while no main window
// exists stays in the slot until the window takes it after its first frame.
//
// It also carries one hand-off: the query of the last finance route, taken once by the finance workbench
// of the matching mode.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

using FinanceQuery = QMap<QString, QString>;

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

    // Trims `id`; an empty id does nothing. The same id twice in a row reaches the listeners twice: the slot
    // is emptied first, then set again.
    static void open(const QString &id);
    // The pending id (null when none), emptying the slot.
    static QString take();
    static QString pendingModule();
    static DesktopModuleRequestSlot *slot();

    static const std::optional<FinanceQuery> &pendingFinanceQuery();
    static void setPendingFinanceQuery(FinanceQuery query);
    // Hands out the stored query, and forgets it, only when its `type` being "debt" matches `debtMode`;
    // otherwise null, and the query stays.
    static std::optional<FinanceQuery> takeFinanceQuery(bool debtMode);

    static void resetForTesting();

private:
    static void setPendingModule(const QString &id);
};

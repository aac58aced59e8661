/*
 * Keeps one pending module id in process-wide storage; open() stores it and signals listeners
 * synchronously, and take() hands it over while emptying the slot.
 */
#include "desktop/desktop_module_request_stub.h"

namespace {
QString &pendingStorage()
{
    static QString pending;
    return pending;
}
} // namespace

DesktopModuleRequestSlot *DesktopModuleRequest::slot()
{
    static DesktopModuleRequestSlot *instance = new DesktopModuleRequestSlot;
    return instance;
}

QString DesktopModuleRequest::pendingModule()
{
    return pendingStorage();
}

void DesktopModuleRequest::setPendingModule(const QString &id)
{
    // Null and "" compare equal in Qt, so nullness is compared too.
    if (pendingStorage() == id && pendingStorage().isNull() == id.isNull())
        return;
    pendingStorage() = id;
    Q_EMIT slot()->pendingModuleChanged(id);
}

void DesktopModuleRequest::open(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return;
    // An untaken request for this id would count as unchanged, so it is cleared first.
    if (pendingStorage() == trimmed)
        setPendingModule(QString());
    setPendingModule(trimmed);
}

QString DesktopModuleRequest::take()
{
    const QString value = pendingStorage();
    setPendingModule(QString());
    return value;
}

void DesktopModuleRequest::resetForTesting()
{
    pendingStorage() = QString();
}

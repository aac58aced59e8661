/*
 * Holds a pending module id and a finance query in two function-local statics shared by the whole
 * process. open() and take() change the id through setPendingModule(), which stores it and then
 * signals the slot. The finance query changes without a signal, so its consumer has to ask for it.
 */
#include "core/routing/desktop_module_request.h"

namespace {

QString &pendingModuleValue()
{
    static QString value;
    return value;
}

std::optional<FinanceQuery> &financeQueryValue()
{
    static std::optional<FinanceQuery> value;
    return value;
}

} // namespace

DesktopModuleRequestSlot *DesktopModuleRequest::slot()
{
    static DesktopModuleRequestSlot *instance = new DesktopModuleRequestSlot;
    return instance;
}

void DesktopModuleRequest::setPendingModule(const QString &id)
{
    QString &current = pendingModuleValue();
    // QString treats null and empty as equal, so nullness is compared separately.
    if (current.isNull() == id.isNull() && current == id)
        return;
    // Stored before the signal, so a listener that calls take() from inside it already finds the
    // id.
    current = id;
    Q_EMIT slot()->pendingModuleChanged(id);
}

void DesktopModuleRequest::open(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return;
    if (pendingModuleValue() == trimmed)
        setPendingModule(QString());
    setPendingModule(trimmed);
}

QString DesktopModuleRequest::take()
{
    const QString value = pendingModuleValue();
    setPendingModule(QString());
    return value;
}

QString DesktopModuleRequest::pendingModule()
{
    return pendingModuleValue();
}

const std::optional<FinanceQuery> &DesktopModuleRequest::pendingFinanceQuery()
{
    return financeQueryValue();
}

void DesktopModuleRequest::setPendingFinanceQuery(FinanceQuery query)
{
    financeQueryValue() = std::move(query);
}

std::optional<FinanceQuery> DesktopModuleRequest::takeFinanceQuery(bool debtMode)
{
    auto &stored = financeQueryValue();
    if (!stored)
        return std::nullopt;
    const bool isDebt = stored->value(QStringLiteral("type")) == QLatin1String("debt");
    if (isDebt != debtMode)
        return std::nullopt;
    std::optional<FinanceQuery> result = std::move(stored);
    // Moving out of an optional leaves it engaged with a moved-from map; without the reset a later
    // call would still see a stored query.
    stored.reset();
    return result;
}

void DesktopModuleRequest::resetForTesting()
{
    pendingModuleValue() = QString();
    financeQueryValue().reset();
}

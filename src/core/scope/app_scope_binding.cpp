/*
 * Follows a widget's nearest scope by filtering the widget's own events and moving one signal
 * connection from scope to scope. The constructor binds without running the callback, so the owner
 * sets its first texts itself.
 */
#include "core/scope/app_scope_binding.h"

#include "core/scope/app_scope.h"

#include <QEvent>
#include <QWidget>

AppScopeBinding::AppScopeBinding(QWidget *widget, std::function<void()> changed)
    : QObject(widget)
    , m_widget(widget)
    , m_changed(std::move(changed))
{
    widget->installEventFilter(this);
    m_scope = AppScope::maybeOf(widget);
    if (m_scope)
        m_connection = connect(m_scope, &AppScope::changed, this, [this] { m_changed(); });
}

AppScope *AppScopeBinding::scope() const
{
    return m_scope;
}

bool AppScopeBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        rebind();
    return QObject::eventFilter(watched, event);
}

void AppScopeBinding::rebind()
{
    AppScope *scope = AppScope::maybeOf(m_widget);
    // Showing a widget again under the same scope stops here, without a needless refresh.
    if (scope == m_scope)
        return;
    disconnect(m_connection);
    m_scope = scope;
    if (scope)
        m_connection = connect(scope, &AppScope::changed, this, [this] { m_changed(); });
    m_changed();
}

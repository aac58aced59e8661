// Keeps a widget bound to the nearest AppScope above it. Widgets are often built before their page is placed
// under the scope, so the scope is looked up again whenever the widget is re-parented or shown; `changed` runs
// when the widget comes under another scope and whenever that scope's language changes.
//
//   m_scopeBinding = new AppScopeBinding(this, [this] { retranslate(); });
//   const AppScope *scope = m_scopeBinding->scope(); // may be null
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AppScope;
class QWidget;

class AppScopeBinding : public QObject
{
    Q_OBJECT
public:
    // The binding is a child of `widget`.
    AppScopeBinding(QWidget *widget, std::function<void()> changed);

    AppScope *scope() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebind();

    QWidget *m_widget;
    std::function<void()> m_changed;
    QPointer<AppScope> m_scope;
    QMetaObject::Connection m_connection;
};

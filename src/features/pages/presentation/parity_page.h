// The placeholder for a route whose page is not there yet: what the route is and how large its page script
// was, and a way back to the main window.
#pragma once

#include "core/routing/miniapp_route_manifest.h"

#include <QWidget>

class AppScopeBinding;
class QLabel;
class QPushButton;

class ParityPage : public QWidget
{
    Q_OBJECT
public:
    explicit ParityPage(MiniappRouteSpec spec, QWidget *parent = nullptr);

    const MiniappRouteSpec &spec() const { return m_spec; }

private:
    void retranslate();

    MiniappRouteSpec m_spec;
    AppScopeBinding *m_scopeBinding = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_description = nullptr;
    QPushButton *m_toDashboard = nullptr;
};

// Every route of the mini-program manifest, in manifest order; a click opens the route by name, so the route
// generator decides what it becomes (a module switch, a dialog, a page or its placeholder).
#pragma once

#include <QWidget>

class QListWidget;

class RouteCatalogPage : public QWidget
{
    Q_OBJECT
public:
    explicit RouteCatalogPage(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list = nullptr;
};

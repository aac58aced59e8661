// Driving the client's popup menus as a user does: the press that pops one up (the press returns at once, no
// loop of the menu's own holds it), the texts it offers, a click on one of them.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

// Clicks `button` and waits for the popup menu it shows; null when none showed.
QPointer<QMenu> pressForMenu(QWidget *button);
// The texts of the menu's entries, separators left out; a checked entry ends with "*".
QStringList menuEntries(const QMenu *menu);
// Clicks the entry showing `text`; false when there is none.
bool chooseMenuEntry(QMenu *menu, const QString &text);

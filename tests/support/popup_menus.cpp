/*
 * Finds the shown menu through the application's active popup and chooses an entry by a simulated
 * click at its place, not by triggering the action.
 */
#include "support/popup_menus.h"

#include "support/async_test.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

QPointer<QMenu> pressForMenu(QWidget *button)
{
    if (!button)
        return {};
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu *shown = nullptr;
    // A popup that is not a QMenu casts to null, so the wait goes on.
    waitUntil([&] { return (shown = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; });
    return shown;
}

QStringList menuEntries(const QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
    return texts;
}

bool chooseMenuEntry(QMenu *menu, const QString &text)
{
    if (!menu)
        return false;
    for (QAction *action : menu->actions()) {
        // Compares the raw action text, without the "*" that menuEntries adds; the first of equal
        // entries wins.
        if (!action->isSeparator() && action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

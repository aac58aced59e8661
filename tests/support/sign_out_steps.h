// Signing out of the main window as the user does: the account menu, its entry 退出登录, then 退出 in the
// question that follows. Returns once the session has ended and the shell has asked for the sign-in page in place
// of every route (a new entry in `routesReplaced`, the list its replaceAllRoutes hook writes to); the caller then
// lets the window go, as the replaced routes take it.
#pragma once

#include <QStringList>

class DesktopRootShell;

void signOutThroughAccountMenu(DesktopRootShell &shell, const QStringList &routesReplaced);

// Stand-in for the one local logout until it lands: forget the expiry event, clear the session snapshot and
// the read cache. Replace with the real cleanup.
#pragma once

#include <qcoro/qcorotask.h>

class AuthSessionCleanup
{
public:
    static QCoro::Task<void> performLocalLogout(bool markJustLoggedOut = true);
};

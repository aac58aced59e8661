// The one way to end a session on this device: the session-expiry flow, every logout button and account
// deletion go through performLocalLogout(). It does not navigate; the caller opens the login page.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

class AuthSessionCleanup
{
public:
    AuthSessionCleanup() = delete;

    // Ends the session's network work at once (SessionGeneration: no request of it leaves the client from
    // here on, answers to those in flight are dropped), makes any session-expiry dialog still waiting stale,
    // marks the lists for reloading (unless `markJustLoggedOut` is false), clears the stored session (and with
    // it everything registered through registerClearAuthSteps), empties the API client's read cache and lets
    // the next account check run at once. A failing store write is passed on; the steps after it are then not
    // run (the network work stays ended all the same).
    static QCoro::Task<void> performLocalLogout(bool markJustLoggedOut = true);

    // Start-up, once: registers with AppStorage::clearAuth() what else a logout empties: the home-screen
    // summary, and the image disk cache through `clearImageCache` (NetworkImageFileCache::clearAll).
    using ClearStep = std::function<QCoro::Task<void>()>;
    static void registerClearAuthSteps(ClearStep clearImageCache);
};

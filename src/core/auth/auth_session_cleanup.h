// The one way to end a session on this device: the session-expiry flow, every logout button, account deletion
// and the screens that find a half-stored session go through performLocalLogout(). It does not navigate; the
// caller opens the login page.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>

class AuthSessionCleanup
{
public:
    AuthSessionCleanup() = delete;

    // Ends the session's network work at once (SessionGeneration: no request of it leaves the client from
    // here on, answers to those in flight are dropped, uploads are aborted), makes any session-expiry dialog
    // still waiting stale, marks the lists for reloading (unless `markJustLoggedOut` is false), clears the
    // stored session (and with it everything registered through registerClearAuthSteps), empties the API
    // client's read cache, lets the next account check run at once and enters the signed-out state.
    //
    // Every step runs even when the preferences store or the keychain refuses a write: the session ends in
    // memory all the same (nothing reads as signed in any more). The answer is false when something could not
    // be removed from the disk; the caller then still opens the sign-in page and shows storeNotClearedMessage().
    static QCoro::Task<bool> performLocalLogout(bool markJustLoggedOut = true);

    // The one sentence for a logout whose stored session could not be deleted (Chinese; screens translate it).
    static QString storeNotClearedMessage();

    // Start-up, once: registers with AppStorage::clearAuth() what else a logout empties: the home-screen
    // summary, and the image disk cache through `clearImageCache` (NetworkImageFileCache::clearAll).
    using ClearStep = std::function<QCoro::Task<void>()>;
    static void registerClearAuthSteps(ClearStep clearImageCache);
};

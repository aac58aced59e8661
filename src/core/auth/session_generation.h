// Which session the client's work belongs to. A session that ends on this device (a logout, an expiry, an
// account deletion: all through AuthSessionCleanup::performLocalLogout) raises the generation at once, before
// anything is awaited, and the client stays "ended" until a new session is stored (AppStorage::saveAuth).
// While ended, the API client sends nothing that belongs to a session (only the sign-in endpoints); an answer
// to a request that went out under an older generation is dropped: the caller gets the failure
// ApiException::isSessionEnded(), whatever the backend said. Work that spans several requests or writes the
// store between them (the start-up prefetch) compares the generation it started under with current().
//
// The end has two moments: endSession(), at once, and markSignedOut(), once the logout has cleared what it could.
// Between the two nothing goes out at all (the screens of the ended session are still up); after it the client
// is signed out: the pages open without a login get what they ask for (ApiEndpoints::isOpenWhenSignedOut, the
// pictures), sent as by a visitor, and everything else stays refused until the next sign-in.
#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

namespace SessionGeneration {

// Raised by every end of a session; starts at 0.
quint64 current();
// A session ended on this device and no new one has been stored since.
bool ended();
// The end of the session: raises the generation and enters the ended state.
void endSession();
// Calls `onEnd` at every end of a session, right after the generation is raised, for as long as `context`
// lives (the API client aborts what it still has out or queued, so nothing of the ended session leaves).
void whenEnded(QObject *context, std::function<void()> onEnd);
// The end's clean-up is done (the stored session cleared, or given up on): the signed-out state begins.
void markSignedOut();
// Ended, and the clean-up of the end is done.
bool signedOut();
// A new session is being stored: the ended state is left (the generation stays).
void beginSession();
// Tests: generation 0, not ended.
void resetForTesting();

} // namespace SessionGeneration

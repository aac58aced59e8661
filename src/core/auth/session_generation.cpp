/*
 * Holds the process-wide session state: a counter, two flags and the callbacks to run when a
 * session ends. endSession(), markSignedOut() and beginSession() are meant to follow one another
 * in that order. Nothing here takes a lock, so the calls belong on one thread.
 */
#include "core/auth/session_generation.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace {
namespace session_generation {

struct Listener {
    QPointer<QObject> context;
    std::function<void()> onEnd;
};
struct State {
    quint64 generation = 0;
    bool ended = false;
    bool signedOut = false;
    std::vector<Listener> listeners;
};

State &state()
{
    static State s;
    return s;
}

} // namespace session_generation
} // namespace

namespace SessionGeneration {

quint64 current()
{
    return session_generation::state().generation;
}

bool ended()
{
    return session_generation::state().ended;
}

void endSession()
{
    // The new state is complete before any listener runs, so current() and ended() already give
    // the new answers inside a callback.
    ++session_generation::state().generation;
    session_generation::state().ended = true;
    session_generation::state().signedOut = false;
    // A copy: a listener may add or drop listeners while it runs.
    const std::vector<session_generation::Listener> listeners = session_generation::state().listeners;
    // The context is tested right before each call, so an object destroyed by an earlier callback
    // is skipped.
    for (const session_generation::Listener &listener : listeners)
        if (listener.context)
            listener.onEnd();
}

void whenEnded(QObject *context, std::function<void()> onEnd)
{
    std::vector<session_generation::Listener> &listeners = session_generation::state().listeners;
    // Entries of destroyed contexts are removed only here, at the next registration.
    std::erase_if(listeners, [](const session_generation::Listener &listener) { return !listener.context; });
    listeners.push_back({context, std::move(onEnd)});
}

void markSignedOut()
{
    // Does nothing if a new session has begun while the old one was being cleared.
    if (session_generation::state().ended)
        session_generation::state().signedOut = true;
}

bool signedOut()
{
    return session_generation::state().ended && session_generation::state().signedOut;
}

void beginSession()
{
    session_generation::state().ended = false;
    session_generation::state().signedOut = false;
}

void resetForTesting()
{
    session_generation::State &state = session_generation::state();
    // The listeners stay registered.
    state.generation = 0;
    state.ended = false;
    state.signedOut = false;
}

} // namespace SessionGeneration

#include "core/auth/session_generation.h"

namespace {
namespace session_generation {

struct State {
    quint64 generation = 0;
    bool ended = false;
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
    ++session_generation::state().generation;
    session_generation::state().ended = true;
}

void beginSession()
{
    session_generation::state().ended = false;
}

void resetForTesting()
{
    session_generation::state() = {};
}

} // namespace SessionGeneration

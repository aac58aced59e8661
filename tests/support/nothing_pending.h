// The wait before a check that nothing more happens: until no work is pending that could still act. Every request
// the client asked for has ended, its pauses between tries included (`ApiClient::runningRequests()`), the event
// loop has run what was queued (`settleUntilIdle`), and that queued work started no request of its own. Work that
// waits on a timer of its own object (a screen's next refresh) is not pending here: a test of it reads that
// object's state.
#pragma once

#include "core/network/api_client.h"
#include "support/async_test.h"

inline bool waitUntilNothingPending(int timeoutMs = 20000)
{
    return waitUntil(
        [] {
            return ApiClient::instance().runningRequests() == 0 && settleUntilIdle()
                   && ApiClient::instance().runningRequests() == 0;
        },
        timeoutMs);
}

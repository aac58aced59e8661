// The end of a test that signed in: work of its session still under way (a prefetch's loop over its candidates,
// a list's read, a retry in its pause, a picture's download) would go on once the test's backend stops and send
// its next request to the next test's backend. Ending the session refuses all of it at once; this waits until it
// has ended, before the backend stops.
#pragma once

#include "core/auth/session_generation.h"
#include "core/images/network_image_file_cache.h"
#include "core/network/api_client.h"
#include "support/async_test.h"

inline bool endSessionWork()
{
    SessionGeneration::endSession();
    const auto idle = [] {
        return ApiClient::instance().runningRequests() == 0
               && NetworkImageFileCache::downloadQueueStateForTesting().running == 0;
    };
    return waitUntil([&idle] {
        if (!idle())
            return false;
        settleEvents();
        return idle();
    });
}

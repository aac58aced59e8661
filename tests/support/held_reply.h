// A reply the test backend holds until the test lets it go: the route's handler waits in the server's thread,
// so the client sees its request under way for as long as the test needs, and the test waits on `hasArrived`
// rather than on the clock. A held request keeps the backend from stopping: release on every way out of the test
// (`releasedAtExit`).
#pragma once

#include "support/test_backend.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class HeldReply
{
public:
    // A handler that holds each request until `release`, then answers it with `answer`.
    static TestBackend::Handler route(const std::shared_ptr<HeldReply> &held, TestBackend::Handler answer)
    {
        return [held, answer = std::move(answer)](const TestBackend::Request &request) {
            held->wait();
            return answer(request);
        };
    }

    // Releases `held` when the returned guard goes, however the test ends.
    static std::shared_ptr<void> releasedAtExit(const std::shared_ptr<HeldReply> &held)
    {
        return std::shared_ptr<void>(nullptr, [held](void *) { held->release(); });
    }

    bool hasArrived()
    {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_arrived = true;
        m_changed.wait(lock, [this] { return m_open; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_open = false;
};

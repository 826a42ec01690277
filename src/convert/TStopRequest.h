#pragma once

#include <atomic>

namespace convert
{

// A request to stop a running conversion. Any thread may call Request, and so may a signal
// handler: it only stores into a lock-free atomic. The job looks at it before each picture and
// before it saves, so a stop takes effect after the picture in hand.
class TStopRequest
{
public:
    TStopRequest() = default;
    TStopRequest(const TStopRequest&) = delete;
    TStopRequest& operator=(const TStopRequest&) = delete;

    void Request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    bool Requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }
    // Makes the request usable for the next job.
    void Clear() noexcept { m_requested.store(false, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> m_requested{false};
};

} // namespace convert

#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace convert
{

// Runs Prepare(0) ... Prepare(count - 1) ahead of a consumer on a pool of threads and hands
// the results out in order. At most a bounded number of results wait or are being made at any
// time, so memory does not grow with count. With one job everything runs on the consumer's
// thread, inside Take. An exception thrown by a preparation comes out of the Take of its
// index. Destroying the pipeline stops the workers after the item each has in hand.
template <typename TResult> class TConversionPipeline
{
public:
    using TPrepare = std::function<TResult(int index)>;

    TConversionPipeline(int count, int jobs, TPrepare prepare)
        : m_count(count), m_prepare(std::move(prepare))
    {
        const int threads = std::min(std::max(jobs, 1), std::max(count, 1));
        if (threads <= 1)
            return;
        // Two pictures per worker keep every worker busy while the consumer catches up.
        m_slots.resize(static_cast<std::size_t>(2 * threads));
        m_workers.reserve(static_cast<std::size_t>(threads));
        try
        {
            for (int i = 0; i < threads; ++i)
                m_workers.emplace_back([this] { Work(); });
        }
        catch (const std::system_error&)
        {
            // The system gives no more threads: the ones made do the work (none: Take does).
        }
    }

    ~TConversionPipeline() { Shutdown(); }
    TConversionPipeline(const TConversionPipeline&) = delete;
    TConversionPipeline& operator=(const TConversionPipeline&) = delete;

    // The result of item index; indexes are taken in order 0, 1, 2 ..., each once.
    TResult Take(int index)
    {
        if (m_workers.empty())
            return m_prepare(index);
        std::unique_lock lock(m_mutex);
        TSlot& slot = m_slots[static_cast<std::size_t>(index) % m_slots.size()];
        m_ready.wait(lock, [&] { return slot.index == index; });
        std::optional<TResult> result = std::move(slot.result);
        const std::exception_ptr error = slot.error;
        slot = TSlot{};
        m_taken = index + 1;
        lock.unlock();
        m_free.notify_all();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }

private:
    struct TSlot
    {
        int index = -1; // the item whose result the slot holds; -1 when empty
        std::optional<TResult> result;
        std::exception_ptr error;
    };

    void Work()
    {
        for (;;)
        {
            int index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_free.wait(lock,
                            [&]
                            {
                                return m_cancelled || m_next >= m_count ||
                                       m_next < m_taken + static_cast<int>(m_slots.size());
                            });
                if (m_cancelled || m_next >= m_count)
                    return;
                index = m_next++;
            }
            TSlot done;
            done.index = index;
            try
            {
                done.result.emplace(m_prepare(index));
            }
            catch (...)
            {
                done.error = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                m_slots[static_cast<std::size_t>(index) % m_slots.size()] = std::move(done);
            }
            m_ready.notify_all();
        }
    }

    void Shutdown()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_free.notify_all();
        for (std::thread& worker : m_workers)
            if (worker.joinable())
                worker.join();
        m_workers.clear();
    }

    const int m_count;
    const TPrepare m_prepare;
    std::mutex m_mutex;
    std::condition_variable m_free;  // a slot came free, or the pipeline is shutting down
    std::condition_variable m_ready; // a result arrived
    std::vector<TSlot> m_slots;
    int m_next = 0;  // the next item to prepare
    int m_taken = 0; // items handed out so far
    bool m_cancelled = false;
    std::vector<std::thread> m_workers;
};

} // namespace convert

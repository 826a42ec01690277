/*
 * Asks a TCliStop to stop on SIGINT, SIGTERM or SIGHUP while one TCliSignals lives. The
 * constructor first claims the process-wide pointer and then installs the handlers. The handler
 * records the first signal and requests the stop. The destructor restores the saved dispositions
 * and then clears the pointer.
 */
#include "cli/TCliSignals.h"

#include <cstddef>
#include <stdexcept>

namespace cli
{

namespace
{

// The handler touches only these atomics, so they must not fall back to locks.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<TCliStop*>::is_always_lock_free);

std::atomic<TCliStop*> g_stop{nullptr};

extern "C" void StopOnSignal(int signalNumber)
{
    if (TCliStop* stop = g_stop.load())
    {
        int none = 0;
        // Keeps only the first signal: the exchange succeeds only while signal is still 0.
        stop->signal.compare_exchange_strong(none, signalNumber);
        stop->request.Request();
    }
}

} // namespace

TCliSignals::TCliSignals(TCliStop& stop)
{
    TCliStop* none = nullptr;
    if (!g_stop.compare_exchange_strong(none, &stop))
        throw std::logic_error("Only one TCliSignals may be active at a time.");
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
    {
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        if (kSignals[i] == SIGXFSZ)
            action.sa_handler = SIG_IGN;
        else
        {
            action.sa_handler = StopOnSignal;
            // A second signal finds the default disposition back and ends the program.
            action.sa_flags = SA_RESETHAND | SA_RESTART;
        }
        sigaction(kSignals[i], &action, &m_old[i]);
    }
}

TCliSignals::~TCliSignals()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &m_old[i], nullptr);
    g_stop.store(nullptr);
}

} // namespace cli

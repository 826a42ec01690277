#pragma once

#include "convert/TStopRequest.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace cli
{

// What a signal asks of a running velmora-cli: stop after the picture in hand. The handler only
// stores into lock-free atomics; the job sees the request and RunCli turns it into the exit
// status 128 + the signal's number.
struct TCliStop
{
    convert::TStopRequest request;
    std::atomic<int> signal{0}; // the first stopping signal received; 0 for none
};

// While it lives, SIGINT, SIGTERM and SIGHUP ask stop to stop (a second such signal ends the
// program the usual way, for a job that does not come to a stop), and SIGXFSZ is ignored so
// that a write beyond the file-size limit fails with EFBIG and is reported like any failed
// write. The earlier dispositions come back when it goes. One at a time.
class TCliSignals
{
public:
    explicit TCliSignals(TCliStop& stop);
    ~TCliSignals();
    TCliSignals(const TCliSignals&) = delete;
    TCliSignals& operator=(const TCliSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
    struct sigaction m_old[std::size(kSignals)];
};

} // namespace cli

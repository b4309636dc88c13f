#pragma once
#include <cstdint>

namespace Tovel {

// Steady-clock timer; every Start, Stop and Reset queues its timer event.
class Stopwatch {
public:
    void Start();
    void Stop();
    void Reset();
    // Whole milliseconds since Start (up to Stop when stopped).
    float ElapsedMs() const;
    bool IsRunning() const { return running_; }

    static int64_t NowNs();

private:
    bool running_ = false;
    int64_t start_ = 0;
    int64_t stop_ = 0;
};

} // namespace Tovel

#pragma once
#include <cstdint>

namespace Tovel {

// Timer on the steady clock, or on the clock it is given (tests that need
// time to pass without waiting); every Start, Stop and Reset queues its
// timer event.
class Stopwatch {
public:
    // Nanoseconds on any monotonic scale.
    using Clock = int64_t (*)();

    explicit Stopwatch(Clock clock = &NowNs) : clock_(clock) {}

    void Start();
    void Stop();
    void Reset();
    // Whole milliseconds since Start (up to Stop when stopped).
    float ElapsedMs() const;
    bool IsRunning() const { return running_; }

    static int64_t NowNs();

private:
    Clock clock_;
    bool running_ = false;
    int64_t start_ = 0;
    int64_t stop_ = 0;
};

} // namespace Tovel

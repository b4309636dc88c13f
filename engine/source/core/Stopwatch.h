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

    // Nanoseconds of the steady clock, or of the clock a test installed.
    static int64_t NowNs();
    // Replaces the steady clock behind NowNs, so tests can step the time of
    // stopwatches deep inside behaviours by hand; null puts it back.
    static void SetClock(Clock clock) { testClock_ = clock; }

private:
    static inline Clock testClock_ = nullptr;

    Clock clock_;
    bool running_ = false;
    int64_t start_ = 0;
    int64_t stop_ = 0;
};

} // namespace Tovel

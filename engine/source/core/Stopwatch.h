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

    // Nanoseconds of the steady clock, or of the clock a test installed.
    static int64_t NowNs();
    // Replaces the clock of every stopwatch so tests can step time by hand;
    // null puts the steady clock back.
    using Clock = int64_t (*)();
    static void SetClock(Clock clock) { clock_ = clock; }

private:
    static inline Clock clock_ = nullptr;

    bool running_ = false;
    int64_t start_ = 0;
    int64_t stop_ = 0;
};

} // namespace Tovel

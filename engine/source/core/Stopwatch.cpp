/*
 * Takes elapsed time as the difference of two clock readings and queues a Director event when the
 * running state changes.
 */
#include "core/Stopwatch.h"

#include "core/Director.h"

#include <chrono>

namespace Tovel {

int64_t Stopwatch::NowNs()
{
    if (testClock_)
        return testClock_();
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void Stopwatch::Start()
{
    if (running_)
        return;
    start_ = clock_();
    running_ = true;
    Director::Get().Queue(onTimerStart);
}

void Stopwatch::Stop()
{
    if (!running_)
        return;
    stop_ = clock_();
    running_ = false;
    Director::Get().Queue(onTimerStop);
}

void Stopwatch::Reset()
{
    // Start returns early while running, so Stop comes first; a stopped watch queues only the
    // start and reset events.
    Stop();
    Start();
    Director::Get().Queue(onTimerReset);
}

float Stopwatch::ElapsedMs() const
{
    const int64_t end = running_ ? clock_() : stop_;
    // Integer division drops the fraction: 1,999,999 ns gives 1.
    const int64_t wholeMilliseconds = (end - start_) / 1000000;
    return static_cast<float>(wholeMilliseconds);
}

} // namespace Tovel

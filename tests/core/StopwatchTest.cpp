/*
 * Checks the events a stopwatch queues and the time it reports. Transitions only queue on the
 * Director, so the fixture's handlers fill `log` during Dispatch and the test compares the whole
 * order at once. The timing test replaces the clock with a lambda over `steppedNs`.
 */
#include "core/Stopwatch.h"

#include "TestSupport.h"

#include <cstdint>

namespace Tovel {
namespace {

class StopwatchEvents : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        Director::Get().AddListener(onTimerStart, this, &StopwatchEvents::Started, "t");
        Director::Get().AddListener(onTimerStop, this, &StopwatchEvents::Stopped, "t");
        Director::Get().AddListener(onTimerReset, this, &StopwatchEvents::WasReset, "t");
    }
    void Started(EventData) { log += "start "; }
    void Stopped(EventData) { log += "stop "; }
    void WasReset(EventData) { log += "reset "; }
    std::string log;
};

TEST_F(StopwatchEvents, EachTransitionQueuesItsEventOnce)
{
    Stopwatch watch;
    watch.Stop(); // not running: nothing
    watch.Start();
    watch.Start(); // running: nothing
    watch.Reset(); // stop, start, reset
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
    watch.Reset();            // stopped: start, reset
    EXPECT_TRUE(log.empty()); // all queued, none sent
    Director::Get().Dispatch();
    EXPECT_EQ(log, "start stop start reset stop start reset ");
}

int64_t steppedNs = 0;

TEST_F(StopwatchEvents, ElapsedIsInWholeMillisecondsOfItsClock)
{
    steppedNs = 1'000'000'000;
    Stopwatch watch([] { return steppedNs; });
    watch.Start();
    // 3.7 ms after the start reads as 3. At the stop the total is 3.7 + 1.4 = 5.1 ms and reads as
    // 5: the fraction is dropped from the total, since rounding each step would give 3 + 1 = 4.
    steppedNs += 3'700'000;
    EXPECT_EQ(watch.ElapsedMs(), 3.0f); // running: read now, rounded down
    steppedNs += 1'400'000;
    watch.Stop();
    EXPECT_EQ(watch.ElapsedMs(), 5.0f);
    steppedNs += 50'000'000;
    EXPECT_EQ(watch.ElapsedMs(), 5.0f); // frozen once stopped
}

} // namespace
} // namespace Tovel

#include "core/Stopwatch.h"

#include "TestSupport.h"

#include <chrono>
#include <cmath>
#include <thread>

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
    watch.Stop();  // not running: nothing
    watch.Start();
    watch.Start(); // running: nothing
    watch.Reset(); // stop, start, reset
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
    watch.Reset(); // stopped: start, reset
    EXPECT_TRUE(log.empty()); // all queued, none sent
    Director::Get().Dispatch();
    EXPECT_EQ(log, "start stop start reset stop start reset ");
}

TEST_F(StopwatchEvents, ElapsedIsInWholeMilliseconds)
{
    Stopwatch watch;
    watch.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    watch.Stop();
    const float elapsed = watch.ElapsedMs();
    EXPECT_GE(elapsed, 3.0f);
    EXPECT_EQ(elapsed, std::floor(elapsed));
    EXPECT_EQ(watch.ElapsedMs(), elapsed); // frozen once stopped
}

} // namespace
} // namespace Tovel

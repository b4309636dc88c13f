#include "core/BaseSystem.h"
#include "core/Engine.h"

#include "TestSupport.h"

#include <memory>

namespace Tovel {
namespace {

std::vector<std::string> journal;

// A system that writes what reaches it to the journal and ends the run after
// a set number of updates.
class Probe : public BaseSystem {
public:
    Probe(std::string tag, int stopAfter) : BaseSystem(tag), tag_(std::move(tag)), stopAfter_(stopAfter)
    {
        RegisterLifecycle(this, "Tovel::Probe::Probe");
    }
    void Init(EventData) override { journal.push_back(tag_ + ".Init"); }
    void Update(EventData data) override
    {
        journal.push_back(tag_ + ".Update");
        frameTimes.push_back(UnpackFrameTime(data));
        if (work)
            work(static_cast<int>(frameTimes.size()));
        if (static_cast<int>(frameTimes.size()) == stopAfter_)
            Director::Get().Queue(onEngineTerminate);
    }
    void Shutdown(EventData) override
    {
        journal.push_back(tag_ + ".Shutdown");
        Director::Get().Queue(onMove); // must be discarded with the rest
    }

    std::vector<float> frameTimes;
    std::function<void(int)> work;

private:
    std::string tag_;
    int stopAfter_;
};

std::unique_ptr<Probe> first, second;
int firstStopAfter = 3;

BaseSystem& AccessFirst()
{
    first = std::make_unique<Probe>("first", firstStopAfter);
    return *first;
}
BaseSystem& AccessSecond()
{
    second = std::make_unique<Probe>("second", -1);
    return *second;
}

class EngineRun : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        journal.clear();
        firstStopAfter = 3;
    }
    void TearDown() override
    {
        DirectorTest::TearDown();
        first.reset();
        second.reset();
    }
    // Notes every engine-level event the run delivers.
    struct Watcher {
        void Terminate(EventData) { journal.push_back("terminate-seen"); }
        void Moved(EventData) { journal.push_back("onMove"); }
        void TimerStart(EventData) { ++timerStarts; }
        void TimerStop(EventData) { ++timerStops; }
        int timerStarts = 0;
        int timerStops = 0;
    };
};

TEST_F(EngineRun, StartsInOrderRunsTurnsAndShutsDownInOrder)
{
    Engine engine({&AccessFirst, &AccessSecond});
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_EQ(engine.Turns(), 4); // the terminate queued in turn 3 is delivered in turn 4
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "first.Init",
                           "second.Init",
                           "first.Update",
                           "second.Update",
                           "first.Update",
                           "second.Update",
                           "first.Update",
                           "second.Update",
                           "first.Shutdown",
                           "second.Shutdown",
                       }));
    ASSERT_EQ(first->frameTimes.size(), 3u);
    EXPECT_EQ(first->frameTimes[0], 0.0f); // the first turn has no previous one
    // Shutdown's onMove and turn 4's update were dropped; only the stopwatch
    // stop that follows the final delivery is left.
    EXPECT_EQ(Director::Get().PendingCount(), 1u);
    EXPECT_EQ(engine.Systems().size(), 2u);
}

int64_t engineNowNs = 0;

TEST_F(EngineRun, FrameTimeIsThePreviousTurnInWholeMilliseconds)
{
    // The engine's stopwatch reads the engine clock; turn 2 takes 12.6 ms of it.
    engineNowNs = 1'000'000'000;
    Stopwatch::SetClock([] { return engineNowNs; });
    firstStopAfter = 4;
    Engine engine({&AccessFirst, []() -> BaseSystem& {
                       AccessSecond();
                       second->work = [](int turn) { engineNowNs += turn == 2 ? 12'600'000 : 300'000; };
                       return *second;
                   }});
    Stopwatch::SetClock(nullptr);
    EXPECT_EQ(first->frameTimes, (std::vector<float>{0.0f, 0.0f, 0.012f, 0.0f}))
        << "each turn's time is the one before, rounded down to whole milliseconds";
}

TEST_F(EngineRun, EventsQueuedInATurnArriveBeforeTheNextUpdate)
{
    Watcher watcher;
    Director::Get().AddListener(onMove, &watcher, &Watcher::Moved, "t");
    firstStopAfter = 2;
    Engine engine({[]() -> BaseSystem& {
        AccessFirst();
        first->work = [](int turn) {
            if (turn == 1)
                Director::Get().Queue(onMove);
        };
        return *first;
    }});
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first.Init", "first.Update", "onMove", "first.Update", "first.Shutdown"}));
}

TEST_F(EngineRun, EachTurnQueuesOneTimerStartAndStop)
{
    Watcher watcher;
    Director::Get().AddListener(onTimerStart, &watcher, &Watcher::TimerStart, "t");
    Director::Get().AddListener(onTimerStop, &watcher, &Watcher::TimerStop, "t");
    firstStopAfter = 5;
    Engine engine({&AccessFirst});
    // Start-up's pair, then one pair per turn; the last turn's stop is queued
    // after termination cleared the queues and is never delivered.
    EXPECT_EQ(watcher.timerStarts, 1 + 5);
    EXPECT_EQ(watcher.timerStops, 1 + 4);
}

TEST_F(EngineRun, TerminateSentDuringStartUpSkipsTheLoop)
{
    struct Stopper : BaseSystem {
        Stopper() : BaseSystem("stopper") { RegisterLifecycle(this, "Tovel::Stopper::Stopper"); }
        void Init(EventData) override { Director::Get().Send(onEngineTerminate); }
        void Update(EventData) override { journal.push_back("stopper.Update"); }
        void Shutdown(EventData) override { journal.push_back("stopper.Shutdown"); }
    };
    static std::unique_ptr<Stopper> stopper;
    Engine engine({[]() -> BaseSystem& {
        stopper = std::make_unique<Stopper>();
        return *stopper;
    }});
    EXPECT_EQ(engine.Turns(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"stopper.Shutdown"}));
    Director::Get().Reset();
    stopper.reset();
}

TEST_F(EngineRun, QuitRequestEndsTheRunLikeAQuit)
{
    firstStopAfter = -1;
    Engine engine({[]() -> BaseSystem& {
        AccessFirst();
        first->work = [](int turn) {
            if (turn == 2)
                Engine::RequestQuit();
        };
        return *first;
    }});
    EXPECT_EQ(engine.Turns(), 3); // the request is seen at the start of turn 3
    EXPECT_EQ(journal.back(), "first.Shutdown");
    EXPECT_EQ(first->frameTimes.size(), 2u);
}

} // namespace
} // namespace Tovel

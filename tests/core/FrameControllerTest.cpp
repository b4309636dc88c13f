#include "core/FrameController.h"

#include "TestSupport.h"

namespace Tovel {
namespace {

using FramePacing = Testing::DirectorTest;

constexpr double Target = 1.0 / 60.0;

TEST_F(FramePacing, FirstTurnNeverSleeps)
{
    frameController pacer;
    EXPECT_EQ(pacer.PlanWake(100.0), 100.0);
    EXPECT_EQ(pacer.FrameTime(), 100.0);
}

TEST_F(FramePacing, ShortTurnsWakeOnAFixedGrid)
{
    frameController pacer;
    pacer.PlanWake(10.0);
    // Each turn does a little work after waking; late wake-ups do not drift the grid.
    double wake = pacer.PlanWake(10.002);
    EXPECT_DOUBLE_EQ(wake, 10.0 + Target);
    wake = pacer.PlanWake(wake + 0.0031); // woke a little late and worked
    EXPECT_DOUBLE_EQ(wake, 10.0 + 2 * Target);
    EXPECT_NEAR(pacer.FrameTime(), Target + 0.0031 - 0.002, 1e-9);
}

TEST_F(FramePacing, ATurnOfExactlyTheTargetDoesNotSleep)
{
    frameController pacer;
    pacer.PlanWake(0.5);
    const double now = 0.5 + Target;
    EXPECT_EQ(pacer.PlanWake(now), now);
}

TEST_F(FramePacing, SlowTurnsNeverSleepAndRestartTheSchedule)
{
    frameController pacer;
    pacer.PlanWake(1.0);
    EXPECT_EQ(pacer.PlanWake(1.05), 1.05); // 50 ms turn
    EXPECT_NEAR(pacer.FrameTime(), 0.05, 1e-12);
    // The next short turn is measured from the slow one, not caught up.
    EXPECT_DOUBLE_EQ(pacer.PlanWake(1.051), 1.05 + Target);
}

TEST_F(FramePacing, SpinMarginCoversAllButTheLatestTenthOfTheLastSecond)
{
    constexpr double Min = frameController::MinSpinMargin;
    constexpr double Max = frameController::MaxSpinMargin;
    constexpr int Window = static_cast<int>(frameController::LatenessWindow);
    struct Case {
        const char* name;
        double usual; // most sleeps end this late
        int stalls;   // so many of the last second's sleeps end this late instead
        double stalled;
        double margin;
    };
    const Case cases[] = {
        {"punctual", 0.00008, 0, 0.0, 0.00008},
        {"a few stalls are not spun for", 0.00008, 5, 0.004, 0.00008},
        {"a tenth late widens it", 0.00008, 7, 0.0006, 0.0006},
        {"never wider than the cap", 0.003, 0, 0.0, Max},
        {"never narrower than the floor", 0.0, 0, 0.0, Min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameController pacer;
        EXPECT_EQ(pacer.SpinMargin(), Max); // nothing learnt yet: the widest
        for (int turn = 0; turn < Window; ++turn)
            pacer.NoteLateness(turn < c.stalls ? c.stalled : c.usual);
        EXPECT_DOUBLE_EQ(pacer.SpinMargin(), c.margin);
    }
}

TEST_F(FramePacing, SpinMarginForgetsSleepsOlderThanASecond)
{
    frameController pacer;
    const int window = static_cast<int>(frameController::LatenessWindow);
    for (int turn = 0; turn < window; ++turn)
        pacer.NoteLateness(0.0009);
    EXPECT_DOUBLE_EQ(pacer.SpinMargin(), 0.0009);
    for (int turn = 0; turn < window - 1; ++turn)
        pacer.NoteLateness(0.0001);
    EXPECT_DOUBLE_EQ(pacer.SpinMargin(), 0.0001);
}

TEST_F(FramePacing, PacesWhilePaused)
{
    frameController pacer;
    Director::Get().Send(onInputPause);
    EXPECT_TRUE(pacer.IsPaused());
    const double before = frameController::Now();
    pacer.Update(nullptr); // first: no sleep
    pacer.Update(nullptr);
    EXPECT_GE(frameController::Now() - before, Target * 0.9);
}

} // namespace
} // namespace Tovel

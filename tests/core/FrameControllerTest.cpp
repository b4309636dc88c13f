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

TEST_F(FramePacing, SpinMarginFollowsHowLateSleepsEnd)
{
    struct Step {
        double lateness;
        double margin;
    };
    constexpr double Min = frameController::MinSpinMargin;
    constexpr double Max = frameController::MaxSpinMargin;
    const Step steps[] = {
        {0.0, Max * 0.99},        // punctual: narrows slowly from the widest
        {0.0, Max * 0.99 * 0.99},
        {0.004, Max},             // very late: as wide as it goes, no wider
        {0.0008, Max * 0.99},     // late, but within the margin: still narrows
        {0.0, Max * 0.99 * 0.99},
    };
    frameController pacer;
    EXPECT_EQ(pacer.SpinMargin(), Max);
    for (const Step& step : steps) {
        pacer.NoteLateness(step.lateness);
        EXPECT_DOUBLE_EQ(pacer.SpinMargin(), step.margin) << "after " << step.lateness;
    }
    for (int turn = 0; turn < 1000; ++turn)
        pacer.NoteLateness(0.00005);
    EXPECT_EQ(pacer.SpinMargin(), Min); // never narrower than the floor
    pacer.NoteLateness(0.0004);
    EXPECT_DOUBLE_EQ(pacer.SpinMargin(), 0.0005); // widened at once with some slack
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

/*
 * Checks the particle updaters by filling a small block with known values, running one or more
 * updates and comparing the arrays with results worked out separately. Updaters write straight
 * into the arrays of ParticleData, so a check reads what the last update left there. Random
 * choices are reproduced by drawing the same numbers beforehand and resetting the shared
 * generator, and elapsed time comes from a manual clock that a test advances in milliseconds.
 * Updaters with a time limit also hold their ParticleComponent and stop it when the limit has
 * passed.
 */
#include "ParticleTestSupport.h"
#include "core/FrameController.h"
#include "particles/ColorUpdaters.h"
#include "particles/LifeUpdaters.h"
#include "particles/MenuUpdaters.h"
#include "particles/MotionUpdaters.h"
#include "particles/ParticleComponent.h"
#include "particles/ParticleSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace Tovel {
namespace {

using Testing::EntityAt;
using PS = ParticleSystem;
// Seconds in one fixed update. Expected values spell out their powers of h: from rest, a constant
// g adds g * h to acceleration, that times h to velocity, and that times h to position.
constexpr float h = PS::Step;

using Testing::ManualClock;

// A stopwatch already running on the manual clock. Its elapsed time stands still until a test
// calls ManualClock::Advance; a default Stopwatch{} is idle instead.
Stopwatch Started()
{
    return ManualClock::Started();
}

// A block of n living particles at rest, opaque white, unit size, long-lived.
class UpdaterTest : public Testing::ParticleTest {
protected:
    // Positions differ in x by slot number, so a test can tell which particle was moved when a
    // kill refills a slot. Velocity and acceleration are left as the block holds them, and n must
    // not exceed the capacity.
    void Fill(ParticleData& target, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) {
            target.Wake(i);
            target.position[i] = {float(i), 0, 0, 1};
            target.scale[i] = {1, 1};
            target.color[i] = {1, 1, 1, 1};
            // x is the time left, which counts down by h an update. w is 1/10, the factor that
            // turns it into the share already lived: z = 1 - x * w.
            target.time[i] = {10, 10, 0, 0.1f};
        }
    }
    void SetUp() override
    {
        ParticleTest::SetUp();
        Fill(block, 4);
    }

    // Half of the eight slots stay dead, so tests can check that slot 4 is not touched.
    ParticleData block{8};
};

TEST_F(UpdaterTest, TimeKillsOnlyBelowZero)
{
    PS::BasicTimeUpdater time;
    // Exactly one step of time left: the first update lands on 0 and keeps the particle, the
    // second reaches -h and kills it.
    block.time[0] = {h, 1, 0, 1};
    time.Update(block);
    EXPECT_EQ(block.time[0].x, 0.0f); // exactly zero is still alive
    EXPECT_EQ(block.aliveCount, 4u);
    EXPECT_FLOAT_EQ(block.time[1].z, 1.0f - (10.0f - h) * 0.1f);
    time.Update(block);
    EXPECT_EQ(block.aliveCount, 3u);
    EXPECT_EQ(block.position[0].x, 3.0f); // the last living particle took its slot
}

// Both times are shorter than one step, so either particle alone would die in the first update.
// Killing slot 0 refills it with the last living particle and lowers the count from 2 to 1, which
// leaves the pass no further slot to visit, so the survivor dies one update late.
TEST_F(UpdaterTest, TimeWithTwoExpiringParticlesKillsOneNowAndTheMovedOneNextFrame)
{
    ParticleData pair(4);
    Fill(pair, 2);
    pair.time[0] = {0.001f, 1, 0, 1};
    pair.time[1] = {0.002f, 1, 0, 1};
    PS::BasicTimeUpdater time;
    time.Update(pair);
    ASSERT_EQ(pair.aliveCount, 1u);
    EXPECT_EQ(pair.position[0].x, 1.0f);     // slot 1 moved into slot 0 and the pass ended,
    EXPECT_FLOAT_EQ(pair.time[0].x, 0.002f); // so it was not aged this frame
    time.Update(pair);
    EXPECT_EQ(pair.aliveCount, 0u);
}

// The lift factor is 3 for BasicBoxUpdater and 7 for GoopBubbleUpdater, multiplied by one random
// number. All four slots must show the same ay, so that number is drawn once for the whole pass
// and not per particle. x receives the plain 1 * h without the lift.
TEST_F(UpdaterTest, BoxUpdatersLiftByARandomShareOfTheirAcceleration)
{
    for (float lift : {3.0f, 7.0f}) {
        // Hides the fixture's block, so that each of the two updaters starts from particles that
        // have not moved yet.
        ParticleData block(8);
        Fill(block, 4);
        // The generator is reset twice: here so that u is its first number, and again below so
        // that the updater draws that same number.
        PS::ResetRandom();
        const float u = lift * PS::Uniform01();
        PS::ResetRandom();
        std::unique_ptr<ParticleUpdater> updater;
        if (lift == 3.0f)
            updater = std::make_unique<PS::BasicBoxUpdater>(Float4{1, 4, 0, 0});
        else
            updater = std::make_unique<PS::GoopBubbleUpdater>(Float4{1, 4, 0, 0});
        updater->Update(block);
        // The checks below compare exactly, so the grouping of these factors matters: another
        // order could round to a different float.
        const float ay = u * 4.0f * h;
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(block.acceleration[i].y, ay);
            EXPECT_EQ(block.velocity[i].y, ay * h);
            EXPECT_EQ(block.position[i].y, ay * h * h);
            EXPECT_EQ(block.acceleration[i].x, 1.0f * h);
        }
    }
}

// Each stage uses the value the stage before it has just written, so a single update from rest
// already moves the position by g * h * h * h.
TEST_F(UpdaterTest, RainIntegratesAccelerationThenVelocityThenPosition)
{
    PS::BasicRainUpdater rain({-35, -100, 0, 0});
    for (uint32_t i = 0; i < 4; ++i) {
        block.acceleration[i] = {};
        block.velocity[i] = {0, 0, 0, 2};
    }
    rain.Update(block);
    EXPECT_FLOAT_EQ(block.position[2].x, 2.0f + -35.0f * h * h * h);
    EXPECT_FLOAT_EQ(block.position[2].y, -100.0f * h * h * h);
    EXPECT_FLOAT_EQ(block.position[2].w, 1.0f + 2.0f * h); // all four components move
    EXPECT_EQ(block.position[4].x, 0.0f);                  // dead slots are left alone
}

// The step as it was first written: a clear (from rest only), then one pass
// per array.
void ReferenceEuler(std::vector<Float4>& a, std::vector<Float4>& v, std::vector<Float4>& p, Float4 g, bool fromRest)
{
    // g * h is rounded to float once here. Folding the product into the sums below could change
    // the last bit of the result.
    const Float4 gh{g.x * h, g.y * h, g.z * h, g.w * h};
    // The clear writes +0 and the next pass adds gh to it. That addition matters even from rest: 0
    // + -0 gives +0, whereas storing gh directly would keep -0, which has other bits.
    if (fromRest)
        std::fill(a.begin(), a.end(), Float4{});
    for (Float4& x : a)
        x = {x.x + gh.x, x.y + gh.y, x.z + gh.z, x.w + gh.w};
    // Reads the accelerations updated above, just as the position pass reads the new velocities.
    // Swapping the passes would delay the motion by one step.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = {v[i].x + a[i].x * h, v[i].y + a[i].y * h, v[i].z + a[i].z * h, v[i].w + a[i].w * h};
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = {p[i].x + v[i].x * h, p[i].y + v[i].y * h, p[i].z + v[i].z * h, p[i].w + v[i].w * h};
}

TEST_F(UpdaterTest, OnePassEulerStepMatchesTheThreePassStepBitForBit)
{
    struct Case {
        const char* name;
        // Accumulated adds g * h to the stored acceleration; FromRest drops the stored value
        // first, like the clear in the reference.
        ParticleSteps::AccelerationStart start;
        Float4 g;
    } cases[] = {
        {"accumulated", ParticleSteps::AccelerationStart::Accumulated, {-35.0f, -100.0f, 0.0f, 0.0f}},
        {"from rest", ParticleSteps::AccelerationStart::FromRest, {-35.0f, -100.0f, 0.0f, 0.0f}},
        {"from rest, negative zero", ParticleSteps::AccelerationStart::FromRest, {-0.0f, 3.0e7f, -1e-30f, -0.0f}},
    };
    // An odd count leaves a remainder for a loop that takes several particles at a time. The block
    // gets three more slots, which stay dead.
    constexpr uint32_t n = 1001;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    // Mixes magnitudes of up to about 1e-3, 1e3 and 1e9 with a negative zero, so that a changed
    // order of rounding or a lost sign shows up in the bytes. The fixed seed repeats the same data
    // on each run.
    auto draw = [&] { return Float4{value(random), value(random) * 1e-6f, -0.0f, value(random) * 1e6f}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleData data(n + 3);
        std::vector<Float4> a(n), v(n), p(n);
        for (uint32_t i = 0; i < n; ++i) {
            data.Wake(i);
            data.acceleration[i] = a[i] = draw();
            data.velocity[i] = v[i] = draw();
            data.position[i] = p[i] = draw();
        }
        ParticleSteps::EulerStep(data, c.g, c.start);
        ReferenceEuler(a, v, p, c.g, c.start == ParticleSteps::AccelerationStart::FromRest);
        // Bit for bit: the step must compute exactly what the reference does.
        // NOLINTBEGIN(bugprone-suspicious-memory-comparison)
        EXPECT_EQ(std::memcmp(data.acceleration, a.data(), n * sizeof(Float4)), 0);
        EXPECT_EQ(std::memcmp(data.velocity, v.data(), n * sizeof(Float4)), 0);
        EXPECT_EQ(std::memcmp(data.position, p.data(), n * sizeof(Float4)), 0);
        // NOLINTEND(bugprone-suspicious-memory-comparison)
        EXPECT_EQ(data.position[n].x, 0.0f); // dead slots are left alone
    }
}

TEST_F(UpdaterTest, DiscoSpiralsAwayFromTheStoredCentreAndStretches)
{
    // endColor carries the centre of the spiral here, not a colour: x and y are the point (1, 1).
    // For slot 3 this gives (3 - 1) * 5 = 10 in x and (0 - 1) * 5 = -5 in y.
    for (uint32_t i = 0; i < 4; ++i)
        block.endColor[i] = {1, 1, 0, 0};
    PS::DiscoUpdater disco({5, 5, 5, 0});
    disco.Update(block);
    // Slot 3 sits at (3, 0, 0, 1): pushed away from (1, 1) at five times its offset.
    EXPECT_FLOAT_EQ(block.velocity[3].x, 10.0f);
    EXPECT_FLOAT_EQ(block.velocity[3].y, -5.0f);
    EXPECT_FLOAT_EQ(block.position[3].x, 3.0f + 10.0f * h);
    EXPECT_FLOAT_EQ(block.position[3].y, -5.0f * h);
    EXPECT_FLOAT_EQ(block.scale[3].y, 1.01f);
    EXPECT_EQ(block.scale[3].x, 1.0f);
    EXPECT_FLOAT_EQ(block.acceleration[3].z, 5.0f * h);
}

TEST_F(UpdaterTest, TrailDrawsTheHorizontalSignTwicePerParticle)
{
    for (uint32_t i = 0; i < 4; ++i)
        block.acceleration[i] = block.velocity[i] = {};
    // Velocity signs for the four slots, then position signs.
    float signs[8];
    // Draws the eight signs ahead of the updater. A draw of exactly 0 counts as negative.
    for (float& sign : signs)
        sign = PS::Uniform(-1.0f, 1.0f) > 0.0f ? 1.0f : -1.0f;
    // Rewinds the generator so that the updater gets the same eight draws. It must take four for
    // the velocities before the four for the positions, or the signs below no longer match.
    PS::ResetRandom();
    PS::PlayerTrailUpdater trail({100, -300, 0, 0});
    trail.Update(block);
    for (uint32_t i = 0; i < 4; ++i) {
        const float vx = signs[i] * (100.0f * h) * h;
        EXPECT_FLOAT_EQ(block.velocity[i].x, vx) << i;
        // The second sign applies to the step and not to the stored velocity, so a particle may
        // move against its own velocity: with a position sign of -1, x becomes i - vx * h.
        EXPECT_FLOAT_EQ(block.position[i].x, float(i) + signs[4 + i] * vx * h) << i;
        EXPECT_FLOAT_EQ(block.position[i].y, -300.0f * h * h * h);
        EXPECT_FLOAT_EQ(block.scale[i].x, 0.97f);
    }
}

TEST_F(UpdaterTest, ShrinkingAndColorSteps)
{
    PS::CircleUpdater circle;
    circle.Update(block);
    EXPECT_FLOAT_EQ(block.scale[0].x, 0.98f);
    EXPECT_FLOAT_EQ(block.scale[0].y, 0.98f);

    PS::BasicColorUpdater goop;
    goop.Update(block);
    EXPECT_FLOAT_EQ(block.color[1].x, 0.999f);
    EXPECT_EQ(block.color[1].y, 0.0f);
    EXPECT_FLOAT_EQ(block.color[1].z, 0.999f);
    EXPECT_EQ(block.color[1].w, 0.08f);

    // Runs on the colours the goop update left, taking alpha from 0.08 to 0.06, so the order of
    // the two updates matters.
    PS::PlayerTrailColorUpdater trail;
    trail.Update(block);
    EXPECT_FLOAT_EQ(block.color[2].w, 0.06f);
}

TEST_F(UpdaterTest, TheCreditsImageIsUnseenUntilItMovesThenFadesIn)
{
    PS::CreditsColorUpdater credits;
    // Fill left alpha at 1, so a particle at rest must have it forced to 0 by the very first
    // update.
    block.velocity[0] = {};
    credits.Update(block);
    EXPECT_EQ(block.color[0].w, 0.0f) << "the level's roll waiting for the hero";
    block.velocity[0] = {0.0f, 0.4f, 0.0f, 0.0f};
    const int fadeTurns = static_cast<int>(std::ceil(PS::CreditsColorUpdater::FadeInSeconds / PS::Step));
    // One update fewer than the whole fade. If the fade took 60 updates, alpha would now be 59/60:
    // above 0.9 but not yet 1.
    for (int turn = 1; turn < fadeTurns; ++turn)
        credits.Update(block);
    EXPECT_GT(block.color[0].w, 0.9f);
    EXPECT_LT(block.color[0].w, 1.0f);
    // Two updates rather than one, because rounding in the sum may leave alpha just short of 1.
    // The result must then be held at exactly 1.
    credits.Update(block);
    credits.Update(block);
    EXPECT_EQ(block.color[0].w, 1.0f);
    EXPECT_EQ(block.color[4].w, 0.0f); // not living: left alone
}

TEST_F(UpdaterTest, FadeTakesFortyFramesAndGoesNegative)
{
    // 40 * 0.025 = 1, so 39 updates leave about 0.025 and the fortieth about 0, with a tolerance
    // for the rounding of repeated subtraction. Nothing clamps the value: the next update gives
    // about -0.025.
    PS::FadeColorUpdater fade(0.025f);
    for (int frame = 1; frame <= 39; ++frame)
        fade.Update(block);
    EXPECT_GT(block.color[0].w, 0.0f);
    fade.Update(block);
    EXPECT_LE(block.color[0].w, 1e-5f);
    fade.Update(block);
    EXPECT_LT(block.color[0].w, 0.0f);
    EXPECT_EQ(block.aliveCount, 4u); // fading never kills
}

TEST_F(UpdaterTest, CrystalGlintsRiseToThePeakFadeAndReappear)
{
    ParticleData glints(4);
    Fill(glints, 1);
    glints.color[0].w = 0.0f;
    PS::CrystalColorUpdater crystal(0.5f, 4);
    int frames = 0;
    // The frame limit keeps a glint that fails to rise from hanging the test. 200 steps of 0.0025
    // add up to the peak of 0.5, and one more is needed to pass it.
    while (glints.color[0].w <= 0.5f && frames < 1000) {
        crystal.Update(glints);
        ++frames;
    }
    EXPECT_EQ(frames, 201); // 0.0025 a frame until above the peak
    // Size runs against brightness: it shrinks while alpha rises and grows again while alpha
    // falls.
    EXPECT_LT(glints.scale[0].x, 1.0f);
    const float peakScale = glints.scale[0].x;
    crystal.Update(glints);
    EXPECT_LT(glints.color[0].w, 0.5f); // falling now
    EXPECT_GT(glints.scale[0].x, peakScale);
    const Float4 before = glints.position[0];
    // Stops just before the glint is dark, so that the single update after the loop is the one
    // that picks its new place.
    while (glints.color[0].w > 0.0025f)
        crystal.Update(glints);
    crystal.Update(glints);
    EXPECT_NE(glints.position[0].x, before.x); // moved elsewhere in the cave
    EXPECT_GE(glints.position[0].x, 131.0f);
    EXPECT_LT(glints.position[0].x, 149.0f);
    EXPECT_GE(glints.position[0].y, 0.0f);
    EXPECT_LT(glints.position[0].y, 18.0f);
    crystal.Update(glints);
    EXPECT_GT(glints.color[0].w, 0.0f); // rising again
}

TEST_F(UpdaterTest, MushroomGlowShrinksAndJittersForAsLongAsItsClockIsIdle)
{
    ParticleComponent component(8);
    Fill(component.Particles(), 4);
    // A default Stopwatch does not run, so the limit of 0.5 is not reached however many updates
    // follow.
    PS::MushroomUpdater glow(&component, 0.5f, Stopwatch{});
    for (int frame = 0; frame < 5; ++frame)
        glow.Update(component.Particles());
    ASSERT_TRUE(component.IsActive());
    EXPECT_FLOAT_EQ(component.Particles().scale[0].x, std::pow(0.98f, 5.0f));
    // The jitter is random, so the positions are checked to within 0.05 of where Fill put them.
    EXPECT_NEAR(component.Particles().position[2].x, 2.0f, 0.05f);
    EXPECT_NEAR(component.Particles().position[2].y, 0.0f, 0.05f);

    // Its limit is in milliseconds: a running clock ends it at once.
    PS::MushroomUpdater started(&component, 0.5f, Started());
    // 2 ms is already past the limit of 0.5 ms.
    ManualClock::Advance(2);
    started.Update(component.Particles());
    EXPECT_FALSE(component.IsActive());
}

TEST_F(UpdaterTest, CollectPushesAwayFromTheTargetAndEndsAfterItsDuration)
{
    ParticleComponent component(8);
    ParticleData& burst = component.Particles();
    Fill(burst, 2);
    // The duration is in seconds: 0.05 is 50 ms, so the 60 ms below end it. Slot 0 at the origin
    // moves at half its offset from the target, (0 - 1) * 0.5 = -0.5 in x and z.
    PS::CollectUpdater collect(&component, 0.05f, Started(), {1, 0, 1, 1});
    collect.Update(burst);
    EXPECT_FLOAT_EQ(burst.velocity[0].x, -0.5f);
    EXPECT_FLOAT_EQ(burst.position[0].x, -0.5f * h);
    EXPECT_FLOAT_EQ(burst.velocity[0].z, -0.5f);
    EXPECT_FLOAT_EQ(burst.scale[1].x, 0.94f);
    EXPECT_FLOAT_EQ(burst.scale[1].y, 0.94f);
    ManualClock::Advance(60);
    collect.Update(burst);
    EXPECT_FALSE(component.IsActive());
    // Ending the effect also empties the block. burst still refers to it, but its slots must not
    // be read any more.
    EXPECT_EQ(burst.capacity, 0u);
}

TEST_F(UpdaterTest, MushroomBurstCentresAboveTheMovingEntityAndSquashes)
{
    auto mushroom = EntityAt(4, 2, "Mushroom");
    ParticleComponent component(8);
    ParticleData& burst = component.Particles();
    Fill(burst, 1);
    // The updater looks up the entity's place at each update, so the entity must live as long as
    // updates run. The centre lies 0.5 above it: (4, 2.5) here and (0, 0.5) after the move.
    PS::MushroomTwoUpdater two(&component, 1.0f, Started(), mushroom.get());
    two.Update(burst);
    EXPECT_FLOAT_EQ(burst.velocity[0].x, (0.0f - 4.0f) * 0.5f);
    EXPECT_FLOAT_EQ(burst.velocity[0].y, (0.0f - 2.5f) * 0.5f);
    EXPECT_FLOAT_EQ(burst.scale[0].y, 0.94f);
    EXPECT_EQ(burst.scale[0].x, 1.0f);
    Testing::MoveTo(*mushroom, 0, 0);
    // Read before the second update, because the velocity is computed from the position the
    // particle had when that update began.
    const float y = burst.position[0].y;
    two.Update(burst);
    EXPECT_FLOAT_EQ(burst.velocity[0].y, (y - 0.5f) * 0.5f);
    EXPECT_TRUE(component.IsActive());
}

TEST_F(UpdaterTest, RespawnSinksFadesAndEndsAfterOneSecond)
{
    ParticleComponent component(8);
    Fill(component.Particles(), 2);
    PS::RespawnUpdater respawn(&component, Started());
    respawn.Update(component.Particles());
    EXPECT_FLOAT_EQ(component.Particles().position[0].y, -0.1f);
    EXPECT_FLOAT_EQ(component.Particles().color[1].w, 0.9f);
    // One update has taken 0.1 off both height and alpha; 1050 ms is then past the built-in limit
    // of one second.
    ManualClock::Advance(1050);
    respawn.Update(component.Particles());
    EXPECT_FALSE(component.IsActive());
}

TEST_F(UpdaterTest, RaveSparklesFadeWhileTheirClockRuns)
{
    ParticleComponent component(8);
    Fill(component.Particles(), 2);
    PS::SparkleRaveUpdater rave(&component, Started());
    rave.Update(component.Particles());
    EXPECT_FLOAT_EQ(component.Particles().color[0].w, 0.99f);
    EXPECT_TRUE(component.IsActive());
}

TEST_F(UpdaterTest, MenuSparklesSinkSwayAndPulseTogether)
{
    PS::MenuSparkleUpdater sparkle(8, 1.5f, true, &ManualClock::Now);
    for (uint32_t i = 0; i < 4; ++i) {
        block.acceleration[i] = {};
        // Two steps of 0.01 below the turn. The first update brings each slot to 0.995; the second
        // takes slot 0 to 1.005, which turns the flag, so slot 1 already falls to 0.995 - 0.01 =
        // 0.985.
        block.color[i].w = 0.985f;
    }
    sparkle.Update(block);
    EXPECT_FLOAT_EQ(block.acceleration[0].x, 1.5f * h);
    // The fall is a plain -0.05 that is not scaled by h, unlike the sway in x.
    EXPECT_FLOAT_EQ(block.acceleration[0].y, -0.05f);
    EXPECT_FLOAT_EQ(block.velocity[0].y, -0.05f * h);
    EXPECT_FLOAT_EQ(block.position[0].y, -0.05f * h * h);
    // The one pulse flag turns at the first slot that reaches 1.
    EXPECT_FLOAT_EQ(block.color[0].w, 0.995f);
    EXPECT_FLOAT_EQ(block.color[1].w, 0.995f);
    sparkle.Update(block);
    EXPECT_FLOAT_EQ(block.color[0].w, 1.005f);
    EXPECT_FLOAT_EQ(block.color[1].w, 0.985f); // falling from slot 1 on
}

TEST_F(UpdaterTest, MenuSwayTurnsRoundOnceAPeriodIsOver)
{
    ParticleData one(2);
    Fill(one, 1);
    one.velocity[0] = {0.3f, 0, 0, 0};
    PS::MenuSparkleUpdater sparkle(2, 1.5f, true, &ManualClock::Now);
    ManualClock::Advance(2010); // every period lies between 1 and 2 s
    // Cleared before each update so that the check reads the sway of that one call.
    one.acceleration[0] = {};
    sparkle.Update(one);
    EXPECT_FLOAT_EQ(one.acceleration[0].x, 1.5f * h); // the sway of the call's start
    // The acceleration of this call still points to positive x, so integration alone could not
    // make the velocity negative: the updater reverses it.
    EXPECT_LT(one.velocity[0].x, 0.0f);               // turned round
    one.acceleration[0] = {};
    sparkle.Update(one);
    EXPECT_FLOAT_EQ(one.acceleration[0].x, -1.5f * h); // flipped for the next call
}

TEST_F(UpdaterTest, MenuLeavesFallAtTheMeasuredFrameTime)
{
    frameController frames;
    frames.Update(nullptr);
    frames.Update(nullptr);
    const auto d = static_cast<float>(frames.FrameTime());
    // A frame time of 0 would turn the expected motion into zeros, and the checks would prove
    // nothing.
    ASSERT_GT(d, 0.0f);
    // Moves by the measured frame time, so d takes the place of h in the expected values.
    PS::MenuLeavesUpdater leaves(8, 1.5f, frames, &ManualClock::Now);
    for (uint32_t i = 0; i < 4; ++i)
        block.acceleration[i] = {};
    leaves.Update(block);
    EXPECT_FLOAT_EQ(block.acceleration[1].x, 1.5f * d);
    EXPECT_FLOAT_EQ(block.acceleration[1].y, -3.0f * d);
    EXPECT_FLOAT_EQ(block.velocity[1].y, -3.0f * d * d);
    EXPECT_FLOAT_EQ(block.position[1].y, -3.0f * d * d * d);
    EXPECT_EQ(block.color[1].w, 0.7f);
}

TEST_F(UpdaterTest, EffectDeadlineStopsOnceAndOnlyAfterTheLimit)
{
    ParticleComponent component(4);
    EffectDeadline deadline{&component, Started(), 20.0f};
    EXPECT_FALSE(deadline.Reached());
    EXPECT_TRUE(component.IsActive());
    ManualClock::Advance(30);
    // Asking has an effect: the call that finds 30 ms past the limit of 20 also stops the
    // component.
    EXPECT_TRUE(deadline.Reached());
    EXPECT_FALSE(component.IsActive());
}

} // namespace
} // namespace Tovel

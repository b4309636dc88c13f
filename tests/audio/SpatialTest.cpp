/*
 * Checks how a sound's place relative to the listener becomes pan, gain and gainHF, first by
 * calling PlaceSound directly and then through a running System. The fixture initialises the
 * system without output, loads a bank and makes kScreen the listener. A test then starts an
 * instance, changes its position or the listener, pumps the system so the change is applied, and
 * reads the outcome back with GetSpatial.
 */
#include "AudioTestSupport.h"
#include "audio/eventaudio/Spatial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
using namespace Tovel::EventAudio;
using Tovel::Testing::AudioFixture;
using Tovel::Testing::PumpFor;
using Tovel::Testing::SteppedClock;

// A screen 4 units wide and 2 high, centred at (10, 5).
const Listener kScreen{{10.0f, 5.0f}, 2.0f, 1.0f};

// Pan is the horizontal offset over the half width, held to -1..1. Past an edge, the excess d in
// half screens gives gain 1 / (1 + 2d) and gainHF 1 / (1 + d). For (13, 5) the offset is 3 / 2 =
// 1.5, so d = 0.5, gain is 0.5 and gainHF 2/3. For (9, 2) the axes give 0.5 and 3, so the vertical
// excess of 2 decides: gain 0.2.
TEST(SpatialRule, PansAcrossTheScreenAndSoftensBeyondIt)
{
    struct Case {
        const char* what;
        Position at;
        float pan;
        float gain;
        float gainHF;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"centre", {10.0f, 5.0f}, 0.0f, 1.0f, 1.0f},
        {"halfway to the left edge", {9.0f, 5.0f}, -0.5f, 1.0f, 1.0f},
        {"right edge", {12.0f, 5.0f}, 1.0f, 1.0f, 1.0f},
        {"top right corner", {12.0f, 6.0f}, 1.0f, 1.0f, 1.0f},
        {"a quarter screen beyond the right edge", {13.0f, 5.0f}, 1.0f, 0.5f, 2.0f / 3.0f},
        {"a whole half screen beyond the right edge", {14.0f, 5.0f}, 1.0f, 1.0f / 3.0f, 0.5f},
        {"two half screens beyond the left edge", {4.0f, 5.0f}, -1.0f, 0.2f, 1.0f / 3.0f},
        {"above the screen, centred", {10.0f, 7.0f}, 0.0f, 1.0f / 3.0f, 0.5f},
        {"below and to the left: the farther edge counts", {9.0f, 2.0f}, -0.5f, 0.2f, 1.0f / 3.0f},
        {"far away is silent in effect", {1.0e6f, 5.0f}, 1.0f, 0.0f, 0.0f},
        {"a position that is not a number stays centred", {nan, 5.0f}, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Spatial spatial = PlaceSound(c.at, kScreen);
        // The tolerance also covers the far case: there d is about 500,000, so gain is near 1e-6
        // and passes as 0.
        EXPECT_NEAR(spatial.pan, c.pan, 1e-5f);
        EXPECT_NEAR(spatial.gain, c.gain, 1e-5f);
        EXPECT_NEAR(spatial.gainHF, c.gainHF, 1e-5f);
    }
}

TEST(SpatialRule, AListenerWithoutASizeLeavesSoundsCentred)
{
    // One bad half size is enough, whether zero, negative or infinite. With a usable half width of
    // 2 the sound at x = 5 would sit 2.5 half screens out and pan fully right.
    const Listener flat[] = {{{0.0f, 0.0f}, 0.0f, 1.0f},
                             {{0.0f, 0.0f}, 2.0f, -1.0f},
                             {{0.0f, 0.0f}, std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Listener& listener : flat) {
        const Spatial spatial = PlaceSound({5.0f, 0.0f}, listener);
        EXPECT_EQ(spatial.pan, 0.0f);
        EXPECT_EQ(spatial.gain, 1.0f);
        EXPECT_EQ(spatial.gainHF, 1.0f);
    }
}

// The rule applied by the system to its instances, on the silent clock.
class SpatialInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(System::Create(system), Result::Ok);
        ASSERT_EQ(system->Initialize(16, InitNoOutput), Result::Ok);
        ASSERT_EQ(system->LoadBankFile(AudioFixture("Tones.bank").c_str(), 0, &bank), Result::Ok);
        ASSERT_EQ(system->SetListener(kScreen), Result::Ok);
    }
    EventInstance Instance(const char* path)
    {
        EventDescription description;
        EXPECT_EQ(system->GetEvent(path, &description), Result::Ok);
        EventInstance instance;
        EXPECT_EQ(description.CreateInstance(&instance), Result::Ok);
        return instance;
    }
    static Spatial SpatialOf(const EventInstance& instance)
    {
        Spatial spatial;
        EXPECT_EQ(instance.GetSpatial(&spatial), Result::Ok);
        return spatial;
    }

    // Members are destroyed in reverse order, so the clock has to stay first to outlive the system
    // that runs on it.
    SteppedClock clock;
    std::unique_ptr<System> system;
    Bank bank;
};

TEST_F(SpatialInstances, APlacedInstanceFollowsTheListener)
{
    EventInstance loop = Instance("event:/ToneLoop");
    ASSERT_EQ(loop.SetPosition({11.0f, 5.0f}), Result::Ok);
    ASSERT_EQ(loop.Start(), Result::Ok);
    PumpFor(*system, 0.02);
    EXPECT_NEAR(SpatialOf(loop).pan, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(SpatialOf(loop).gain, 1.0f);

    // The camera moves on to the left: the sound stays where it was in the world.
    ASSERT_EQ(system->SetListener({{7.0f, 5.0f}, 2.0f, 1.0f}), Result::Ok);
    // Now the offset is (11 - 7) / 2 = 2 half screens: full pan, and an excess of 1 gives gain
    // 1/3.
    PumpFor(*system, 0.02);
    EXPECT_FLOAT_EQ(SpatialOf(loop).pan, 1.0f);
    EXPECT_NEAR(SpatialOf(loop).gain, 1.0f / 3.0f, 1e-5f);

    // Moved while it plays (a loop that belongs to something moving).
    ASSERT_EQ(loop.SetPosition({6.0f, 5.0f}), Result::Ok);
    PumpFor(*system, 0.02);
    EXPECT_NEAR(SpatialOf(loop).pan, -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(SpatialOf(loop).gain, 1.0f);
}

TEST_F(SpatialInstances, UnplacedInstancesStayCentredAndBadPositionsAreRefused)
{
    EventInstance tone = Instance("event:/Tone");
    ASSERT_EQ(tone.Start(), Result::Ok);
    // Were an unplaced instance treated as standing at the origin, it would now be 25 half screens
    // to the right and nearly silent.
    ASSERT_EQ(system->SetListener({{-50.0f, 0.0f}, 2.0f, 1.0f}), Result::Ok);
    PumpFor(*system, 0.02);
    EXPECT_EQ(SpatialOf(tone).pan, 0.0f);
    EXPECT_EQ(SpatialOf(tone).gain, 1.0f);

    EXPECT_EQ(tone.SetPosition({std::numeric_limits<float>::infinity(), 0.0f}), Result::ErrInvalidParam);
    PumpFor(*system, 0.02);
    EXPECT_EQ(SpatialOf(tone).pan, 0.0f) << "a refused position does not place the instance";
    EXPECT_EQ(tone.GetSpatial(nullptr), Result::ErrInvalidParam);
    EXPECT_EQ(EventInstance().SetPosition({0.0f, 0.0f}), Result::ErrInvalidHandle);

    std::unique_ptr<System> unstarted;
    ASSERT_EQ(System::Create(unstarted), Result::Ok);
    EXPECT_EQ(unstarted->SetListener(kScreen), Result::ErrNotInitialized);
}

} // namespace

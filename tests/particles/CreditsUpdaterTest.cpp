/*
 * Runs the credits updaters frame by frame and checks the roll's movement, the menu page and the
 * music change. The fixture connects the particle system to a desk that records volumes and to a
 * log that listens for Director events. Volumes and the level's running state pass through the
 * hooks, while page and sound changes arrive as events. A frame updates the roll first and
 * dispatches the Director afterwards, so the log is filled before a test looks at it.
 */
#include "particles/CreditsUpdaters.h"

#include "ParticleTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace Tovel {
namespace {

using Testing::EntityAt;
using Testing::MoveTo;
using PS = ParticleSystem;

// Stands in for the studio system and the entity factory.
struct MusicDesk {
    std::map<std::string, float> volumes{{"Level01", 1.0f}};
    std::vector<std::string> volumeLog;
    std::vector<bool> levelRunning;

    PS::CreditsHooks Hooks()
    {
        // The lambdas keep a pointer to this desk, so it must outlive the system that holds them;
        // the fixture declares it first for that reason to hold. A name missing from the map
        // answers -1 and is not inserted, as indexing would do.
        return {[this](const char* event) {
                    auto found = volumes.find(event);
                    return found == volumes.end() ? -1.0f : found->second;
                },
                [this](const char* event, float volume) {
                    volumes[event] = volume;
                    volumeLog.push_back(event);
                },
                [this](bool running) { levelRunning.push_back(running); }};
    }
};

// The payload is read as an int for pages and as a C string for sounds. Both are copied at once,
// so the log keeps no pointer into an event.
struct EventLog {
    void Menu(EventData data) { pages.push_back(*static_cast<int*>(data)); }
    void Play(EventData data) { sounds.push_back(std::string("play ") + static_cast<const char*>(data)); }
    void Stop(EventData data) { sounds.push_back(std::string("stop ") + static_cast<const char*>(data)); }
    std::vector<int> pages;
    std::vector<std::string> sounds;
};

class CreditsTest : public Testing::ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        Director& director = Director::Get();
        director.AddListener(onMenuChange, &log, &EventLog::Menu, "test");
        director.AddListener(onStudioSysPlay, &log, &EventLog::Play, "test");
        director.AddListener(onStudioSysStop, &log, &EventLog::Stop, "test");
        // Built after the director reset, so that it keeps its pause listener.
        system = std::make_unique<ParticleSystem>();
        system->SetCreditsHooks(desk.Hooks());
        // Slot 0 is the only living particle, and the tests follow the roll through it.
        roll.Wake(0);
        roll.position[0] = {139.4f, -15.0f, 0, 1};
    }
    void Frames(ParticleUpdater& updater, int count)
    {
        for (int f = 0; f < count; ++f) {
            roll.acceleration[0] = {};
            updater.Update(roll);
            Director::Get().Dispatch();
        }
    }

    EventLog log;
    MusicDesk desk;
    std::unique_ptr<ParticleSystem> system;
    ParticleData roll{2};
    std::unique_ptr<Entity> hero = EntityAt(135.0f, 0.0f);
};

TEST_F(CreditsTest, WaitsUntilTheHeroIsPastTheCave)
{
    // The hero stands at exactly 135, which does not yet count as past; the next test starts the
    // credits at 135.01.
    PS::CreditsUpdater credits(*system, {0, 0.4f, 0, 0}, hero.get());
    Frames(credits, 10);
    EXPECT_FALSE(credits.Started());
    EXPECT_TRUE(log.pages.empty());
    EXPECT_EQ(roll.position[0].y, -15.0f);
    EXPECT_EQ(desk.volumes["Level01"], 1.0f);
}

TEST_F(CreditsTest, OpensTheCreditsPageOnceAndCrossFadesTheMusic)
{
    PS::CreditsUpdater credits(*system, {0, 0.4f, 0, 0}, hero.get());
    MoveTo(*hero, 135.01f, 0.0f);
    Frames(credits, 1);
    EXPECT_TRUE(credits.Started());
    EXPECT_EQ(log.pages, std::vector<int>{5});
    EXPECT_EQ(desk.levelRunning, std::vector<bool>{false});
    EXPECT_FLOAT_EQ(desk.volumes["Level01"], 0.998f);
    EXPECT_TRUE(credits.Fading());

    // 0.002 a frame down to 0.3: about 350 frames in all.
    MoveTo(*hero, 0.0f, 0.0f); // walking back does not undo it
    // The frame that started the fade already counts as one. The limit of 1000 ends the loop if
    // the fade never finishes.
    int frames = 1;
    while (credits.Fading() && frames < 1000) {
        EXPECT_TRUE(log.sounds.empty());
        EXPECT_GT(desk.volumes["Level01"], 0.3f);
        Frames(credits, 1);
        ++frames;
    }
    // Lowering 1.0 to 0.3 by 0.002 takes 0.7 / 0.002 = 350 frames; one either way allows for float
    // rounding.
    EXPECT_GE(frames, 349);
    EXPECT_LE(frames, 351);
    EXPECT_LE(desk.volumes["Level01"], 0.3f);
    EXPECT_TRUE(credits.CreditsMusic());
    EXPECT_EQ(log.sounds, (std::vector<std::string>{"stop Level01", "play Credits"}));
    EXPECT_EQ(desk.volumes["Credits"], 1.0f);
    EXPECT_EQ(log.pages.size(), 1u);
    // More frames after the change must neither send the sounds again nor lower the new music.
    Frames(credits, 3);
    EXPECT_EQ(log.sounds.size(), 2u);
    EXPECT_EQ(desk.volumes["Credits"], 1.0f);
}

TEST_F(CreditsTest, WithTheLevelMusicNotLoadedTheCreditsMusicStartsAtOnce)
{
    system->SetCreditsHooks({}); // the studio system, with no banks loaded
    PS::CreditsUpdater credits(*system, {0, 0.4f, 0, 0}, hero.get());
    MoveTo(*hero, 200.0f, 0.0f);
    Frames(credits, 1);
    // The sounds travel as events, so they are still logged although the desk is no longer
    // connected.
    EXPECT_EQ(log.sounds, (std::vector<std::string>{"stop Level01", "play Credits"}));
}

TEST_F(CreditsTest, RollsAtTheStartVelocityAndStopsAtTheTop)
{
    PS::CreditsUpdater credits(*system, {0, 0.4f, 0, 0}, hero.get());
    MoveTo(*hero, 140.0f, 0.0f);
    Frames(credits, 1);
    EXPECT_EQ(roll.velocity[0].y, 0.4f);
    EXPECT_FLOAT_EQ(roll.position[0].y, -15.0f + 0.4f * PS::Step);
    // Placed just under the limit of 27.02. The last step may carry the roll slightly beyond it,
    // hence the band up to 27.03.
    roll.position[0].y = 27.0f;
    Frames(credits, 10);
    EXPECT_GE(roll.position[0].y, 27.02f);
    EXPECT_LT(roll.position[0].y, 27.03f);
    EXPECT_EQ(roll.position[0].x, 139.4f);
}

TEST_F(CreditsTest, PauseFreezesTheRollButNotTheMusic)
{
    PS::CreditsUpdater credits(*system, {0, 0.4f, 0, 0}, hero.get());
    MoveTo(*hero, 140.0f, 0.0f);
    Director::Get().Send(onInputPause);
    Frames(credits, 5);
    EXPECT_EQ(roll.position[0].y, -15.0f);
    // The fade kept running through the pause: five frames of 0.002 take 1.0 to 0.99.
    EXPECT_FLOAT_EQ(desk.volumes["Level01"], 0.99f);
    // The same event toggles, so a second one lets the roll move again.
    Director::Get().Send(onInputPause);
    Frames(credits, 1);
    EXPECT_GT(roll.position[0].y, -15.0f);
}

// This updater takes no hero and waits for nothing. It opens page 5 once, stops near 18.02 and
// leaves the music alone.
TEST_F(CreditsTest, MenuCreditsOpenThePageOnTheFirstFrameAndStopLower)
{
    PS::MenuCreditsUpdater credits(*system, {0, 0.1f, 0, 0});
    Frames(credits, 1);
    EXPECT_TRUE(credits.Done());
    EXPECT_EQ(log.pages, std::vector<int>{5});
    EXPECT_EQ(roll.velocity[0].y, 0.1f);
    Frames(credits, 5);
    EXPECT_EQ(log.pages.size(), 1u);
    roll.position[0].y = 18.0f;
    Frames(credits, 20);
    EXPECT_GE(roll.position[0].y, 18.02f);
    EXPECT_LT(roll.position[0].y, 18.03f);
    EXPECT_TRUE(log.sounds.empty());
}

} // namespace
} // namespace Tovel

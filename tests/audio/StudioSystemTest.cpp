/*
 * Exercises StudioSystem from three sides: with the game's real banks, with small asset trees
 * built in a temporary folder, and through its static name and error helpers. Requests reach it by
 * direct calls or as events sent through the Director, and the tests read the outcome from event
 * slots, volume getters and captured standard output. Captured text matters as much as state,
 * since many cases fix how many lines a failure may print. Camera placement takes effect in
 * Update, and timeline markers need Update followed by Dispatch. Init and Shutdown bracket each
 * use of the system.
 */
#include "AudioTestSupport.h"
#include "SettingsSupport.h"
#include "TestSupport.h"
#include "audio/StudioSystem.h"
#include "graphics/CameraView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
using namespace Tovel;
using EventAudio::PlaybackState;
namespace fs = std::filesystem;

// The Result is dropped, so a call that leaves state unwritten reads as Stopped. A test expecting
// Stopped should therefore know from elsewhere that the handle is valid.
PlaybackState StateOf(const StudioSystem::EventSlot& slot)
{
    PlaybackState state = PlaybackState::Stopped;
    slot.instance.GetPlaybackState(&state);
    return state;
}

bool PausedOf(const StudioSystem::EventSlot& slot)
{
    bool paused = false;
    slot.instance.GetPaused(&paused);
    return paused;
}

// Runs in the game's own asset folder (the test's working directory).
class StudioSystemGame : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the studio system receives its requests through the
        // Director. Init's output is kept rather than checked here, so that one test can demand
        // that it is empty.
        DirectorTest::SetUp();
        testing::internal::CaptureStdout();
        studio.Init(nullptr);
        initOutput = testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        // Some tests have already called Shutdown by the time this runs, so a second call has to
        // be harmless.
        studio.Shutdown(nullptr);
        DirectorTest::TearDown();
    }
    const StudioSystem::EventEntry& Entry(const char* name) { return studio.Events().at(name); }

    Testing::SteppedClock clock;
    StudioSystem studio;
    std::string initOutput;
};

// The loop proves that each listed name exists, and the size comparison after it proves that the
// banks bring no others. A new event in the game's banks therefore has to be added to this list
// too.
TEST_F(StudioSystemGame, LoadsEveryEventAndVcaTheGameAsksFor)
{
    EXPECT_EQ(initOutput, "") << "the game's banks load without a single error";
    const char* names[] = {"Level01",
                           "Credits",
                           "MainMenu",
                           "PauseState",
                           "Menu_QNLogo",
                           "Menu_TeamLogo",
                           "Menu_AudioLogo",
                           "Menu_SelectMove",
                           "Menu_SelectOptions",
                           "Menu_SelectQuit1",
                           "Player_Death",
                           "Player_Footsteps",
                           "Player_Footsteps_Rock",
                           "Player_Footsteps_Platform",
                           "Player_Happy",
                           "Player_IdleBlink",
                           "Player_Jump",
                           "Player_Landing_Grass",
                           "Player_Landing_Rock",
                           "Player_Landing_Platform",
                           "Player_PickupCollectable",
                           "Others_MushroomBounce",
                           "Others_Checkpoint",
                           "Others_RockObject_RockGrind",
                           "Narrator_AlmostDone",
                           "Narrator_AsASlime",
                           "Narrator_BouncyMush",
                           "Narrator_DeathGoop",
                           "Narrator_FloatingPlat",
                           "Narrator_Midpoint",
                           "Narrator_MushroomRoom",
                           "Narrator_NotEnough",
                           "Narrator_OnceUpon",
                           "Narrator_PlatCarry",
                           "Narrator_RollCredits",
                           "Narrator_ShinyLeaves"};
    for (const char* name : names) {
        ASSERT_TRUE(studio.Events().contains(name)) << name;
        for (const auto& slot : Entry(name).slots)
            EXPECT_TRUE(slot.instance.IsValid()) << name;
    }
    EXPECT_EQ(studio.Events().size(), std::size(names));
    for (const char* vca : {"Music", "Sound FX", "Narrator"})
        EXPECT_FLOAT_EQ(studio.VolumeGetVCA(vca), 1.0f) << vca;
    EXPECT_EQ(Entry("Level01").slots[0].parameter.name, "FadeOut");
    // The slot count is how many plays of one event can overlap before the rotation comes back to
    // a slot already used.
    EXPECT_EQ(Entry("Menu_SelectMove").slots.size(), 5u);
    EXPECT_EQ(Entry("Player_PickupCollectable").slots.size(), 5u);
    EXPECT_EQ(Entry("Player_Jump").slots.size(), 1u);
}

// Five plays fill the five slots, and the sixth returns to slot 0. The counter is not wrapped when
// it passes the slot count: after six plays next is 6, and 6 % 5 = 1 names the slot that follows.
TEST_F(StudioSystemGame, SlotsAreUsedInRotation)
{
    for (int i = 0; i < 5; ++i)
        studio.Play("Menu_SelectMove");
    const auto& slots = Entry("Menu_SelectMove").slots;
    for (const auto& slot : slots) {
        EXPECT_EQ(StateOf(slot), PlaybackState::Playing);
        // Entry gives const access, so Stop is called on a copy of the handle. The copy refers to
        // the same playing instance, as the Stopped checks below confirm.
        EventAudio::EventInstance(slot.instance).Stop(EventAudio::StopMode::Immediate);
    }
    studio.Play("Menu_SelectMove");
    EXPECT_EQ(StateOf(slots[0]), PlaybackState::Playing);
    for (size_t i = 1; i < slots.size(); ++i)
        EXPECT_EQ(StateOf(slots[i]), PlaybackState::Stopped) << i;
    EXPECT_EQ(Entry("Menu_SelectMove").next, 6u);
}

TEST_F(StudioSystemGame, RequestsArriveAsEvents)
{
    Director& director = Director::Get();
    // Send runs the handler before it returns, which is why the state can be checked on the next
    // line without Dispatch or Update. The payload pointer is not const, but it points at a string
    // literal here, so handlers must only read through it.
    director.Send(onStudioSysPlay, const_cast<char*>("Player_Jump"));
    EXPECT_EQ(StateOf(Entry("Player_Jump").slots[0]), PlaybackState::Playing);
    director.Send(onStudioSysStop, const_cast<char*>("Player_Jump"));
    EXPECT_EQ(StateOf(Entry("Player_Jump").slots[0]), PlaybackState::Stopped);

    StudioSystem::NamedValue volume{"Level01", 0.5f};
    director.Send(onStudioSysVolume, &volume);
    EXPECT_FLOAT_EQ(studio.VolumeGet("Level01"), 0.5f);
    StudioSystem::NamedValue fade{"Level01", 1.0f};
    // There is no getter in use for the parameter, so silence is the evidence: a name that the
    // event does not know would be expected to show up as an error line.
    testing::internal::CaptureStdout();
    director.Send(onStudioSysParam, &fade);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // VCA requests carry a pointer to an index instead of a name: 0 is Music, 1 is Sound FX and 2
    // is Narrator. Testing all three at each level catches a handler that changes the wrong group.
    const int selectors[] = {0, 1, 2};
    const char* vcas[] = {"Music", "Sound FX", "Narrator"};
    const std::pair<EventId, float> levels[] = {{onStudioSysVCAVolumeLow, 0.33f},
                                                {onStudioSysVCAVolumeMed, 0.66f},
                                                {onStudioSysVCAVolumeMute, 0.0f},
                                                {onStudioSysVCAVolumeHi, 1.0f}};
    for (const auto& [id, expected] : levels) {
        for (int i = 0; i < 3; ++i) {
            director.Send(id, const_cast<int*>(&selectors[i]));
            EXPECT_FLOAT_EQ(studio.VolumeGetVCA(vcas[i]), expected) << vcas[i];
        }
    }
}

EventAudio::Spatial SpatialOf(const StudioSystem::EventSlot& slot)
{
    EventAudio::Spatial spatial;
    slot.instance.GetSpatial(&spatial);
    return spatial;
}

// The camera somewhere in the level, and the world's points at a fraction of
// the screen's half width from its centre.
class StudioSystemPlaced : public StudioSystemGame {
protected:
    void SetUp() override
    {
        StudioSystemGame::SetUp();
        // The camera is a global shared with other tests, so it is saved before the first change
        // and put back in TearDown.
        saved = CameraView;
        CameraView.x = 40.0f;
        CameraView.y = 3.0f;
        // The width is measured from the view that the projection really gives, after the camera
        // has moved, so the tests hold for whatever view size the game uses.
        const WorldRect view = ViewRect(ViewProjection());
        halfWidth = (view.maxX - view.minX) / 2.0f;
    }
    void TearDown() override
    {
        CameraView = saved;
        StudioSystemGame::TearDown();
    }
    Vector2D Across(float fraction) const { return {40.0f + fraction * halfWidth, 3.0f}; }
    // The place is sent before the play so that the new sound starts with it. The placement is a
    // local variable, so the handler must take what it needs from it before Send returns.
    void PlayAt(const char* name, Vector2D at)
    {
        StudioSystem::Placement placement{name, at};
        Director::Get().Send(onStudioSysPlace, &placement);
        Director::Get().Send(onStudioSysPlay, const_cast<char*>(name));
    }

    CameraViewRecord saved;
    float halfWidth = 0.0f;
};

TEST_F(StudioSystemPlaced, PlacedSoundsAreHeardFromTheCameraAndTheRestCentred)
{
    ASSERT_GT(halfWidth, 0.0f);
    PlayAt("Player_Jump", Across(0.5f));
    studio.Play("Level01");
    // Update hands the camera's view to the audio system as the listener. No game time has to pass
    // for that, so the frame time is zero.
    studio.Update(PackFrameTime(0.0f));
    EXPECT_NEAR(SpatialOf(Entry("Player_Jump").slots[0]).pan, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(SpatialOf(Entry("Player_Jump").slots[0]).gain, 1.0f);
    EXPECT_EQ(SpatialOf(Entry("Level01").slots[0]).pan, 0.0f) << "music is never placed";

    // The camera follows the hero away: the listener goes with it.
    CameraView.x = 40.0f + 4.0f * halfWidth;
    studio.Update(PackFrameTime(0.0f));
    EXPECT_FLOAT_EQ(SpatialOf(Entry("Player_Jump").slots[0]).pan, -1.0f);
    EXPECT_NEAR(SpatialOf(Entry("Player_Jump").slots[0]).gain, 1.0f / (1.0f + EventAudio::kRolloff * 2.5f), 1e-4f);
}

TEST_F(StudioSystemPlaced, ALoopMovesWithItsOwnerButOverlappingPlaysKeepTheirPlaces)
{
    PlayAt("Player_Footsteps", Across(0.0f));
    // A placement with no play after it moves the sound that is already running, so the footsteps
    // follow their owner from the centre to -0.5.
    StudioSystem::Placement walked{"Player_Footsteps", Across(-0.5f)};
    Director::Get().Send(onStudioSysPlace, &walked);
    studio.Update(PackFrameTime(0.0f));
    EXPECT_NEAR(SpatialOf(Entry("Player_Footsteps").slots[0]).pan, -0.5f, 1e-4f);

    // Here the second placement is followed by a play of its own, which takes the next slot. The
    // first chime has to keep -0.25 even though the same event name has been placed again at 0.75.
    PlayAt("Player_PickupCollectable", Across(-0.25f));
    PlayAt("Player_PickupCollectable", Across(0.75f));
    studio.Update(PackFrameTime(0.0f));
    const auto& leaves = Entry("Player_PickupCollectable").slots;
    EXPECT_NEAR(SpatialOf(leaves[0]).pan, -0.25f, 1e-4f) << "the first leaf's chime stays at the first leaf";
    EXPECT_NEAR(SpatialOf(leaves[1]).pan, 0.75f, 1e-4f);

    // Unknown names and positions that are not numbers change nothing.
    StudioSystem::Placement bad{"Player_Jump", {std::nanf(""), 0.0f}};
    Director::Get().Send(onStudioSysPlace, &bad);
    StudioSystem::Placement unknown{"NoSuchSound", Across(1.0f)};
    Director::Get().Send(onStudioSysPlace, &unknown);
    Director::Get().Send(onStudioSysPlace, nullptr);
    EXPECT_FALSE(Entry("Player_Jump").placed);
}

// Gameplay code may ask for sounds that did not load, so unknown names, a null name and a null
// payload must do nothing and print nothing. The volume getters answer -1 for an unknown name,
// which cannot be confused with a muted volume of 0.
TEST_F(StudioSystemGame, MissingNamesAreIgnoredSilently)
{
    testing::internal::CaptureStdout();
    studio.Play("Nope");
    studio.Stop(nullptr);
    studio.Pause("Nope");
    studio.ParameterSet("Nope", 1.0f);
    studio.ToggleMute("Nope");
    Director::Get().Send(onStudioSysVCAVolumeLow, nullptr);
    EXPECT_FLOAT_EQ(studio.VolumeGet("Nope"), -1.0f);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Nope"), -1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The mute is a flag kept apart from the chosen volume step. Toggling at 0.66 gives 0 and then
// 0.66 again, while a group whose chosen step is itself Mute reads 0 with the flag set or cleared.
TEST_F(StudioSystemGame, ToggleMuteRestoresTheVolumeBeforeIt)
{
    studio.VolumeSetVCAMed(0);
    studio.ToggleMute("Music");
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 0.0f);
    studio.ToggleMute("Music");
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 0.66f);

    // Muted through the options: there is nothing to come back to.
    studio.VolumeSetVCAMute(0);
    studio.ToggleMute("Music");
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 0.0f);
    studio.ToggleMute("Music");
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 0.0f);
}

// The mute over all groups lies on top of the groups' own mutes and does not overwrite them.
// Lifting it shows what was underneath: Music at 0 by its own flag, Sound FX at 0.33 and Narrator
// at its initial 1.0.
TEST_F(StudioSystemGame, MuteAllSilencesEveryGroupAndGivesBackTheirOwnMutes)
{
    studio.VolumeSetVCAMed(0);
    studio.VolumeSetVCALow(1);
    studio.ToggleMute("Music");
    studio.ToggleMute(StudioSystem::AllGroups);
    for (const char* vca : {"Music", "Sound FX", "Narrator"})
        EXPECT_FLOAT_EQ(studio.VolumeGetVCA(vca), 0.0f) << vca;
    studio.ToggleMute(StudioSystem::AllGroups);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 0.0f) << "still muted on its own";
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Sound FX"), 0.33f);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Narrator"), 1.0f);
    // Choosing a volume for a muted group is asking to hear it.
    studio.VolumeSetVCAHi(0);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 1.0f);
    // This toggle tells whether choosing a volume really cleared the flag. Had it merely raised
    // the volume and left the flag set, the toggle would unmute, and Music would stay at 1.0
    // instead of falling to 0.
    studio.ToggleMute("Music");
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 0.0f);
}

TEST_F(StudioSystemGame, VolumesAndMutesAreKeptForTheNextStart)
{
    Testing::ScratchSettings kept;
    // The volumes are chosen before the mutes, because choosing a volume for a muted group lifts
    // its mute. In the other order Narrator would be saved as unmuted.
    studio.VolumeSetVCALow(0);
    studio.VolumeSetVCAMute(1);
    studio.VolumeSetVCAMed(2);
    studio.ToggleMute("Narrator");
    studio.ToggleMute(StudioSystem::AllGroups);
    studio.Shutdown(nullptr);

    Settings::Get().Open(kept.folder.path / "mirewick"); // the next start reads the file
    const Settings::Values& read = Settings::Get().Current();
    // Steps and mutes are stored separately. Narrator is therefore kept as Medium plus muted, not
    // as zero, and its 0.66 can still be recovered after the restart.
    EXPECT_EQ(read.steps,
              (std::array{Settings::VolumeStep::Low, Settings::VolumeStep::Mute, Settings::VolumeStep::Medium}));
    EXPECT_EQ(read.muted, (std::array{false, false, true}));
    EXPECT_TRUE(read.allMuted);
    testing::internal::CaptureStdout();
    studio.Init(nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(studio.AllMuted());
    // While everything is muted all groups read 0, so this mute is lifted first to make the
    // restored values visible. Sound FX and Narrator then both read 0 for different reasons: a
    // saved Mute step and a saved flag.
    studio.ToggleMute(StudioSystem::AllGroups);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), 0.33f);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Sound FX"), 0.0f);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Narrator"), 0.0f) << "its own mute came back too";
    studio.ToggleMute("Narrator");
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Narrator"), 0.66f);
}

// TogglePause returns the new paused state. Pausing holds the footsteps but lets the level music
// run on under the PauseState snapshot, and the second call undoes both.
TEST_F(StudioSystemGame, PauseWithFocusKeepsTheMusicAndDucksIt)
{
    studio.Play("Level01");
    studio.Play("Player_Footsteps");
    EXPECT_TRUE(studio.TogglePause(nullptr));
    EXPECT_FALSE(PausedOf(Entry("Level01").slots[0]));
    EXPECT_TRUE(PausedOf(Entry("Player_Footsteps").slots[0]));
    EXPECT_EQ(StateOf(Entry("PauseState").slots[0]), PlaybackState::Playing);

    EXPECT_FALSE(studio.TogglePause(nullptr));
    EXPECT_FALSE(PausedOf(Entry("Player_Footsteps").slots[0]));
    EXPECT_EQ(StateOf(Entry("PauseState").slots[0]), PlaybackState::Stopped);
}

TEST_F(StudioSystemGame, PauseWithoutFocusSilencesEverything)
{
    studio.Play("Level01");
    studio.Play("Player_Footsteps");
    // The event carries a pointer to an int, zero for lost focus. Losing focus alone pauses the
    // music and leaves the footsteps running; they are held only once the game itself is paused.
    int focused = 0;
    Director::Get().Send(onWindowFocusChange, &focused);
    EXPECT_FALSE(studio.Focused());
    EXPECT_TRUE(PausedOf(Entry("Level01").slots[0]));
    EXPECT_FALSE(PausedOf(Entry("Player_Footsteps").slots[0]));

    studio.TogglePause(nullptr);
    EXPECT_TRUE(PausedOf(Entry("Player_Footsteps").slots[0]));
    // The music is already paused for lack of focus, so there is nothing to duck, and the snapshot
    // waits until focus returns.
    EXPECT_EQ(StateOf(Entry("PauseState").slots[0]), PlaybackState::Stopped);

    // Focus back while paused: the music returns, ducked by the pause state.
    focused = 1;
    Director::Get().Send(onWindowFocusChange, &focused);
    // The two reasons for pausing are tracked apart: focus releases the music, while the footsteps
    // remain held because the game is still paused.
    EXPECT_FALSE(PausedOf(Entry("Level01").slots[0]));
    EXPECT_TRUE(PausedOf(Entry("Player_Footsteps").slots[0]));
    EXPECT_EQ(StateOf(Entry("PauseState").slots[0]), PlaybackState::Playing);
}

// The clock moves in steps of 10 ms up to 2.6 s, long enough for the marker at 2 s. In each turn
// Update queues the markers that were passed, Dispatch delivers them to the recorder, and the
// words are copied into strings before the recorder is emptied.
TEST_F(StudioSystemGame, DeathSoundRaisesItsMarkersThroughTheQueue)
{
    Testing::Recorder recorder;
    Director& director = Director::Get();
    director.AddListener(onFMODTimelineMarkerHit, &recorder, &Testing::Recorder::OnA, "test");
    std::vector<std::string> names;
    // A negative start value makes the lower bound below fail if the Death marker never arrives.
    double deathAt = -1.0;
    const double start = Testing::SteppedClock::Seconds();
    studio.Play("Player_Death");
    while (Testing::SteppedClock::Seconds() - start < 2.6) {
        studio.Update(PackFrameTime(0.0f));
        director.Dispatch();
        for (EventData word : recorder.data) {
            names.emplace_back(static_cast<const char*>(word));
            if (names.back() == "Death")
                deathAt = Testing::SteppedClock::Seconds() - start;
        }
        recorder.data.clear();
        Testing::SteppedClock::Advance(0.010);
    }
    // This has to stop the test on failure, since the checks below index the first two names.
    ASSERT_GE(names.size(), 2u);
    // One quip's first two subtitles, then the respawn marker at 2 s.
    const std::string first = names[0];
    ASSERT_TRUE(first == "SubA" || first == "SubD" || first == "SubG") << first;
    // Index 3 is the letter after "Sub", so the second subtitle must be its successor: SubA is
    // followed by SubB, SubD by SubE and SubG by SubH.
    EXPECT_EQ(names[1], std::string("Sub") + static_cast<char>(first[3] + 1));
    EXPECT_NE(std::find(names.begin(), names.end(), "Death"), names.end());
    // Queued in the turn that passes 2 s, delivered in that turn's dispatch.
    EXPECT_GE(deathAt, 2.0 - 1e-6);
    // Adding 0.010 repeatedly can land a hair below 2, so the marker may come one step later, at
    // 2.010. The bound allows that step and no more.
    EXPECT_LT(deathAt, 2.011);
}

// Two updates must give a single line. The first failure is printed and clears UpdateHealthy;
// after that Update stays quiet, so a broken audio system does not fill the log at frame rate.
TEST_F(StudioSystemGame, AFailingUpdateIsReportedOnceAndNotRetried)
{
    studio.Shutdown(nullptr); // releases the audio system under the studio system
    testing::internal::CaptureStdout();
    studio.Update(PackFrameTime(0.0f));
    studio.Update(PackFrameTime(0.0f));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(studio.UpdateHealthy());
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("StudioSystem::UpdateFMOD error 3 - "), std::string::npos) << output;
}

// For paths under SFX the rest of the path is kept with slashes turned into underscores, so
// SFX/Player/Landing/Grass becomes Player_Landing_Grass. Other paths keep their last part alone.
// An SFX path with nothing after it gives an empty name, and text without a slash comes back
// unchanged.
TEST(StudioSystemNames, ShortNameKeepsTheSfxFolders)
{
    const std::pair<const char*, const char*> cases[] = {
        {"event:/SFX/Player/Jump", "Player_Jump"},
        {"event:/SFX/Menu/SelectMove", "Menu_SelectMove"},
        {"event:/SFX/Player/Landing/Grass", "Player_Landing_Grass"},
        {"event:/SFX/Others/RockObject/RockGrind", "Others_RockObject_RockGrind"},
        {"event:/Music/Level01", "Level01"},
        {"snapshot:/PauseState", "PauseState"},
        {"vca:/Music", "Music"},
        {"vca:/Sound FX", "Sound FX"},
        {"event:/SFX/", ""},
        {"NoSlash", "NoSlash"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(StudioSystem::ShortName(path), expected) << path;
}

// Ok returns true and prints nothing, so the expected text comes from the second call alone. The
// leading "Tovel::" is dropped, and the function name runs straight into "FMOD error" with no
// space, which is the form the other tests search for.
TEST(StudioSystemNames, ErrorCheckWritesOneAlignedLine)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(StudioSystem::ErrorCheck(EventAudio::Result::Ok, "Tovel::StudioSystem::Init", 125));
    EXPECT_FALSE(StudioSystem::ErrorCheck(EventAudio::Result::ErrFileNotFound, "Tovel::StudioSystem::Init", 125));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "~MODERATE~ " + std::string(20, ' ') + "(125): StudioSystem::InitFMOD error 5 - " +
                  EventAudio::ErrorString(EventAudio::Result::ErrFileNotFound) + "\n");
}

// A folder of its own with an Assets tree, made the working directory for the case.
class StudioSystemScratch : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        home = fs::current_path();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tovel-studio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "Assets/Audio/Desktop");
        // StudioSystem opens its files by paths relative to the working directory, such as
        // Assets/Audio/GUIDs.txt, so changing directory is what points it at this tree. Fixture
        // paths used from here on must not depend on the old directory.
        fs::current_path(root);
    }
    void TearDown() override
    {
        // The working directory is moved back before the tree is deleted, so the process is not
        // left standing in a removed folder.
        fs::current_path(home);
        fs::remove_all(root);
        DirectorTest::TearDown();
    }
    void WriteGuids(const std::string& text)
    {
        // Binary mode writes the line ends exactly as given, which the CRLF test needs. The
        // temporary stream is closed at the end of the statement, so the file is complete before
        // Init reads it.
        std::ofstream(root / "Assets/Audio/GUIDs.txt", std::ios::binary) << text;
    }
    // The caller picks the bank's file name because a list entry bank:/X is loaded from
    // Desktop/X.bank. The strings bank has the one fixed name that Init looks for. The two bank
    // copies do not allow overwriting, so a second call in the same test would throw.
    void CopyTones(const std::string& asName)
    {
        const fs::path desktop = root / "Assets/Audio/Desktop";
        for (const char* sound : {"beep.wav", "short.wav", "loop.ogg"})
            fs::copy_file(Testing::AudioFixture(sound), desktop / sound, fs::copy_options::overwrite_existing);
        fs::copy_file(Testing::AudioFixture("Tones.bank"), desktop / (asName + ".bank"));
        fs::copy_file(Testing::AudioFixture("Tones.strings.bank"), desktop / "Master Bank.strings.bank");
    }
    // The system is still running when this returns, so the caller has to shut it down before the
    // scratch tree goes away.
    std::string InitCaptured(StudioSystem& studio)
    {
        testing::internal::CaptureStdout();
        studio.Init(nullptr);
        return testing::internal::GetCapturedStdout();
    }

    fs::path home;
    fs::path root;
};

// With nothing loaded the object must still accept calls. Both problems are reported during Init,
// and the later requests and Update add no output.
TEST_F(StudioSystemScratch, WithoutAGuidListNothingIsLoadedAndRequestsAreIgnored)
{
    StudioSystem studio;
    const std::string output = InitCaptured(studio);
    EXPECT_TRUE(studio.GuidNames().empty());
    EXPECT_TRUE(studio.Events().empty());
    EXPECT_TRUE(studio.Vcas().empty());
    // One line says the list is missing; the strings bank, missing too, is
    // the other, naming its file.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    EXPECT_NE(output.find("GUID list \"Assets/Audio/GUIDs.txt\" cannot be opened"), std::string::npos) << output;
    EXPECT_NE(output.find("(bank \"Assets/Audio/Desktop/Master Bank.strings.bank\")\n"), std::string::npos) << output;
    testing::internal::CaptureStdout();
    studio.Play("Level01");
    studio.TogglePause(nullptr);
    EXPECT_FLOAT_EQ(studio.VolumeGetVCA("Music"), -1.0f);
    studio.Update(PackFrameTime(0.0f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    studio.Shutdown(nullptr);
}

TEST_F(StudioSystemScratch, ReadsExportedListsWithCrlfBlankAndBrokenLines)
{
    CopyTones("Tones");
    // The path is 127 characters long and no bank holds it, so it checks two things: long names
    // are read whole, and a well-formed entry is listed even though its event cannot be found.
    const std::string longPath = "event:/" + std::string(120, 'x');
    WriteGuids("{11111111-1111-1111-1111-111111111111} bank:/Tones\r\n"
               "\r\n"
               "no braces here\r\n"
               "{22222222-2222-2222-2222-222222222222} vca:/Tones\r\n"
               "{33333333-3333-3333-3333-333333333333} event:/Tone\r\n"
               "{44444444-4444-4444-4444-444444444444} " +
               longPath +
               "\n"
               "{55555555-5555-5555-5555-555555555555} snapshot:/Duck");
    StudioSystem studio;
    const std::string output = InitCaptured(studio);
    // The names keep the file's order and carry no trailing carriage return; one left on would
    // also make the lookups by short name below fail.
    EXPECT_EQ(studio.GuidNames(),
              (std::vector<std::string>{"bank:/Tones", "vca:/Tones", "event:/Tone", longPath, "snapshot:/Duck"}));
    EXPECT_TRUE(studio.Events().contains("Tone"));
    EXPECT_TRUE(studio.Events().contains("Duck"));
    EXPECT_TRUE(studio.Vcas().contains("Tones"));
    // Reported: the line without a GUID, and the long event no bank holds.
    EXPECT_NE(output.find("GUID list \"Assets/Audio/GUIDs.txt\": line 3 is not"), std::string::npos) << output;
    EXPECT_NE(output.find("FMOD error 10 - "), std::string::npos) << output;
    studio.Shutdown(nullptr);
}

TEST_F(StudioSystemScratch, AGarbageGuidListIsOneLine)
{
    std::string garbage;
    for (int i = 0; i < 40; ++i)
        garbage += "\x7f\x01junk " + std::to_string(i) + "\n";
    WriteGuids(garbage);
    StudioSystem studio;
    const std::string output = InitCaptured(studio);
    EXPECT_TRUE(studio.GuidNames().empty());
    // Besides the missing strings bank's line, one for the whole list.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    // The report names the first eight bad lines and counts the others, 8 + 32 = 40, so a file of
    // any length costs one line.
    EXPECT_NE(output.find("GUID list \"Assets/Audio/GUIDs.txt\": lines 1, 2, 3, 4, 5, 6, 7, 8 and 32 more are not"),
              std::string::npos)
        << output;
    studio.Shutdown(nullptr);
}

TEST_F(StudioSystemScratch, ATruncatedBankIsOneTraceLineAndTheRestLoads)
{
    CopyTones("Tones");
    {
        std::ifstream whole(Testing::AudioFixture("Tones.bank"), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(whole), std::istreambuf_iterator<char>()};
        // A third of the bytes keeps the start of the file and loses the rest. The broken bank is
        // listed before Tones, so the test also shows that loading goes on after a failure.
        std::ofstream(root / "Assets/Audio/Desktop/Broken.bank", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    }
    WriteGuids("{11111111-1111-1111-1111-111111111111} bank:/Broken\n"
               "{22222222-2222-2222-2222-222222222222} bank:/Tones\n"
               "{33333333-3333-3333-3333-333333333333} event:/Tone\n");
    StudioSystem studio;
    const std::string output = InitCaptured(studio);
    // The strings bank is present in this tree, so the broken bank's line must be the whole
    // output.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("StudioSystem::LoadBankFMOD error 6 - "), std::string::npos) << output;
    EXPECT_NE(output.find("(bank \"Assets/Audio/Desktop/Broken.bank\")"), std::string::npos) << output;
    EXPECT_TRUE(studio.Vcas().contains("Tones"));
    studio.Play("Tone");
    EXPECT_EQ(StateOf(studio.Events().at("Tone").slots[0]), PlaybackState::Playing);
    studio.Shutdown(nullptr);
}

TEST_F(StudioSystemScratch, AMissingBankIsNamedOnceAndItsEventsStayQuiet)
{
    // The game's lists name a bank of effects that is not there: one line for
    // the bank, one for the events it held; playing them all through a run of
    // play adds nothing.
    CopyTones("Tones");
    WriteGuids("{11111111-1111-1111-1111-111111111111} bank:/Tones\n"
               "{22222222-2222-2222-2222-222222222222} bank:/SFX\n"
               "{33333333-3333-3333-3333-333333333333} event:/Tone\n"
               "{44444444-4444-4444-4444-444444444444} event:/SFX/Player/Jump\n"
               "{55555555-5555-5555-5555-555555555555} event:/SFX/Player/Footsteps\n");
    StudioSystem studio;
    const std::string output = InitCaptured(studio);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    EXPECT_NE(output.find("(bank \"Assets/Audio/Desktop/SFX.bank\")"), std::string::npos) << output;
    EXPECT_NE(output.find("FMOD error 10 - "), std::string::npos) << output;
    // The events without a bank are gathered into one line with their full paths, in list order,
    // instead of one line each.
    EXPECT_NE(output.find("2 events of the GUID list, silent: event:/SFX/Player/Jump, event:/SFX/Player/Footsteps)"),
              std::string::npos)
        << output;
    EXPECT_FALSE(studio.Events().contains("Player_Jump"));
    testing::internal::CaptureStdout();
    // 600 frames of 1/60 s are ten seconds of play. A message printed per request or per frame
    // would show up here in hundreds of lines.
    for (int frame = 0; frame < 600; ++frame) {
        studio.Play("Player_Footsteps");
        studio.Stop("Player_Jump");
        studio.Update(PackFrameTime(1.0f / 60.0f));
    }
    studio.Play("Tone");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(StateOf(studio.Events().at("Tone").slots[0]), PlaybackState::Playing);
    studio.Shutdown(nullptr);
}

TEST_F(StudioSystemScratch, ABankNamingASoundOutsideTheAssetsNamesTheBankAndTheSound)
{
    CopyTones("Tones");
    // This bank names a sound by a path that climbs out of the asset tree. It is listed before
    // Tones, whose VCA must still load after the refusal.
    fs::copy_file(TOVEL_TEST_DATA "/fuzz/bank/sound_path_climbs_out.bank", root / "Assets/Audio/Desktop/Climbs.bank");
    WriteGuids("{11111111-1111-1111-1111-111111111111} bank:/Climbs\n"
               "{22222222-2222-2222-2222-222222222222} bank:/Tones\n");
    StudioSystem studio;
    const std::string output = InitCaptured(studio);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find(EventAudio::ErrorString(EventAudio::Result::ErrPathOutsideAssets)), std::string::npos)
        << output;
    // The search text stops after "../", so it requires the sound's name to be shown without
    // fixing the rest of the path.
    EXPECT_NE(output.find("(bank \"Assets/Audio/Desktop/Climbs.bank\", sound \"../"), std::string::npos) << output;
    EXPECT_TRUE(studio.Vcas().contains("Tones"));
    studio.Shutdown(nullptr);
}

TEST_F(StudioSystemScratch, LinksLeadingOutOfTheAssetsAreRefused)
{
    // A sound of the bank and the GUID list are links to files beside the
    // asset tree: neither is read, and each refusal names its file.
    CopyTones("Tones");
    fs::create_directories(root / "outside");
    const fs::path sound = root / "Assets/Audio/Desktop/beep.wav";
    // The real file moves out of the asset tree and a link takes its place, so the sound could be
    // opened by its usual name. What must be judged is where the link leads.
    fs::rename(sound, root / "outside/beep.wav");
    fs::create_symlink(root / "outside/beep.wav", sound);
    std::ofstream(root / "outside/GUIDs.txt") << "{11111111-1111-1111-1111-111111111111} bank:/Tones\n";
    fs::create_symlink(root / "outside/GUIDs.txt", root / "Assets/Audio/GUIDs.txt");
    StudioSystem studio;
    std::string output = InitCaptured(studio);
    EXPECT_NE(output.find("\"Assets/Audio/GUIDs.txt\" leads to \"" + (root / "outside/GUIDs.txt").string()),
              std::string::npos)
        << output;
    // The file behind the link is a valid list, so an empty result means that it was not read, not
    // that it failed to parse.
    EXPECT_TRUE(studio.GuidNames().empty());
    studio.Shutdown(nullptr);

    // The link has to go first. Writing through it would fill the file outside and leave the list
    // a link, and the second run would be refused for the same reason as the first.
    fs::remove(root / "Assets/Audio/GUIDs.txt");
    WriteGuids("{11111111-1111-1111-1111-111111111111} bank:/Tones\n");
    StudioSystem second;
    output = InitCaptured(second);
    EXPECT_NE(output.find(EventAudio::ErrorString(EventAudio::Result::ErrPathOutsideAssets)), std::string::npos)
        << output;
    EXPECT_NE(output.find("(bank \"Assets/Audio/Desktop/Tones.bank\", sound \"beep.wav\")"), std::string::npos)
        << output;
    // A single refused sound rejects the whole bank, so its VCA is absent too.
    EXPECT_TRUE(second.Vcas().empty());
    second.Shutdown(nullptr);
}

// The subject is an optional last argument. When given, it appears in brackets after the error's
// description and before the line end, and the rest of the line is the same as without it.
TEST(StudioSystemNames, ErrorCheckNamesItsSubjectAfterTheDescription)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(StudioSystem::ErrorCheck(EventAudio::Result::ErrInvalidHandle, "Tovel::StudioSystem::Play", 290,
                                          "event \"Player_Jump\""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "~MODERATE~ " + std::string(20, ' ') + "(290): StudioSystem::PlayFMOD error 1 - " +
                  EventAudio::ErrorString(EventAudio::Result::ErrInvalidHandle) + " (event \"Player_Jump\")\n");
}

} // namespace

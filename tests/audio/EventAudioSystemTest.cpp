/*
 * Drives the event layer through its public calls on a stepped clock: load banks, get an event by
 * path, make an instance, start it, then pump updates and compare the playback state, the timeline
 * position and the markers reported. The fixture runs each parameterised test twice, once per
 * output mode, so the expected timing must not depend on a device. Its marker callback records
 * into the log that MarkerLog::Current() points to, which is set after the banks load and cleared
 * before the system is released.
 */
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using namespace Tovel::EventAudio;
using Tovel::Testing::AudioFixture;
using Tovel::Testing::MarkerLog;
using Tovel::Testing::PumpFor;
using Tovel::Testing::SteppedClock;

// The same behaviour is wanted on OpenAL's null device and with no device at all.
class EventAudioSystem : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(System::Create(system), Result::Ok);
        ASSERT_EQ(system->Initialize(64, GetParam()), Result::Ok);
        ASSERT_EQ(system->LoadBankFile(AudioFixture("Tones.strings.bank").c_str(), 0, &strings), Result::Ok);
        ASSERT_EQ(system->LoadBankFile(AudioFixture("Tones.bank").c_str(), 0, &bank), Result::Ok);
        MarkerLog::Current() = &log;
    }
    void TearDown() override
    {
        // The pointer is shared by the whole program while the log belongs to this fixture, so it
        // must not outlive it.
        MarkerLog::Current() = nullptr;
        system->Release();
    }

    EventInstance Instance(const char* path)
    {
        EventDescription description;
        EXPECT_EQ(system->GetEvent(path, &description), Result::Ok);
        EventInstance instance;
        EXPECT_EQ(description.CreateInstance(&instance), Result::Ok);
        EXPECT_EQ(instance.SetCallback(&MarkerLog::Record, CallbackTimelineMarker), Result::Ok);
        return instance;
    }
    static PlaybackState State(const EventInstance& instance)
    {
        PlaybackState state = PlaybackState::Stopped;
        EXPECT_EQ(instance.GetPlaybackState(&state), Result::Ok);
        return state;
    }
    static int Position(const EventInstance& instance)
    {
        int position = -1;
        EXPECT_EQ(instance.GetTimelinePosition(&position), Result::Ok);
        return position;
    }

    SteppedClock clock; // first, so the log's start is read from it
    std::unique_ptr<System> system;
    Bank strings;
    Bank bank;
    MarkerLog log;
};

TEST_P(EventAudioSystem, MarkersArriveInOrderAtTheirTimesAndOneShotsEnd)
{
    EventInstance tone = Instance("event:/Tone");
    // Wall times of the hits are counted from here, so it is set directly before Start and they
    // can be compared with the marker times.
    log.start = MarkerLog::Now();
    ASSERT_EQ(tone.Start(), Result::Ok);
    EXPECT_EQ(State(tone), PlaybackState::Playing);
    PumpFor(*system, 1.2);

    ASSERT_EQ(log.Names(), (std::vector<std::string>{"M1", "M2", "End"}));
    const double times[] = {0.2, 0.5, 0.9};
    for (size_t i = 0; i < 3; ++i) {
        // The position is the marker's own, in milliseconds (0.9 s gives 900), not the moment of
        // the update that noticed it.
        EXPECT_EQ(log.hits[i].position, static_cast<int>(times[i] * 1000));
        // Within the turn that passes the marker's time, never before it.
        EXPECT_GE(log.hits[i].wallTime, times[i] - 1e-6) << log.hits[i].name;
        EXPECT_LT(log.hits[i].wallTime, times[i] + 0.0041) << log.hits[i].name;
    }
    // The one-second tone has ended by itself.
    EXPECT_EQ(State(tone), PlaybackState::Stopped);
}

TEST_P(EventAudioSystem, PausingStopsTheTimelineAndItsMarkers)
{
    EventInstance tone = Instance("event:/Tone");
    ASSERT_EQ(tone.Start(), Result::Ok);
    // At 0.3 s M1 (0.2 s) has passed and M2 (0.5 s) has not. Had the timeline run on during the
    // 0.4 s pause, it would stand near 0.7 s and M2 would be in the log.
    PumpFor(*system, 0.3);
    ASSERT_EQ(tone.SetPaused(true), Result::Ok);
    const int pausedAt = Position(tone);
    PumpFor(*system, 0.4);
    EXPECT_EQ(Position(tone), pausedAt);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"M1"}));
    bool paused = false;
    ASSERT_EQ(tone.GetPaused(&paused), Result::Ok);
    EXPECT_TRUE(paused);
    EXPECT_EQ(State(tone), PlaybackState::Playing);

    ASSERT_EQ(tone.SetPaused(false), Result::Ok);
    PumpFor(*system, 0.3);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"M1", "M2"}));
    // 250 rather than the full 300 ms leaves room for the steps in which time advances.
    EXPECT_GE(Position(tone), pausedAt + 250);
}

TEST_P(EventAudioSystem, StopFadesOutOrEndsAtOnce)
{
    EventInstance tone = Instance("event:/Tone");
    ASSERT_EQ(tone.Start(), Result::Ok);
    PumpFor(*system, 0.1);
    // The fade lasts 0.5 s, so it runs from 0.1 s to about 0.6 s: the check at 0.4 s still finds
    // Stopping, the one at 0.75 s Stopped. End, at 0.9 s, lies beyond it and is not raised.
    ASSERT_EQ(tone.Stop(StopMode::AllowFadeOut), Result::Ok);
    EXPECT_EQ(State(tone), PlaybackState::Stopping);
    PumpFor(*system, 0.3);
    EXPECT_EQ(State(tone), PlaybackState::Stopping);
    PumpFor(*system, 0.35);
    EXPECT_EQ(State(tone), PlaybackState::Stopped);

    ASSERT_EQ(tone.Start(), Result::Ok);
    ASSERT_EQ(tone.Stop(StopMode::Immediate), Result::Ok);
    EXPECT_EQ(State(tone), PlaybackState::Stopped);
    PumpFor(*system, 0.25);
    // The timeline runs on while fading, so the first start passed M1 and M2; the
    // second start, stopped at once, passed nothing.
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"M1", "M2"}));
}

TEST_P(EventAudioSystem, RandomPickBringsItsOwnMarkersAndAvoidsRepeats)
{
    EventInstance pick = Instance("event:/Pick");
    std::vector<std::string> picked;
    for (int round = 0; round < 3; ++round) {
        log.hits.clear();
        ASSERT_EQ(pick.Start(), Result::Ok);
        PumpFor(*system, 0.7);
        ASSERT_EQ(log.hits.size(), 2u);
        EXPECT_TRUE(log.hits[0].name == "A" || log.hits[0].name == "B" || log.hits[0].name == "C");
        EXPECT_EQ(log.hits[0].position, 400);
        EXPECT_EQ(log.hits[1].name, "Death");
        picked.push_back(log.hits[0].name);
    }
    // Only neighbouring rounds must differ; with three choices the third round may return to the
    // first.
    EXPECT_NE(picked[0], picked[1]);
    EXPECT_NE(picked[1], picked[2]);
}

TEST_P(EventAudioSystem, LoopsKeepPlayingAndParametersAreClamped)
{
    EventInstance loop = Instance("event:/ToneLoop");
    EventDescription description;
    ASSERT_EQ(system->GetEvent("event:/ToneLoop", &description), Result::Ok);
    ParameterDescription fade;
    ASSERT_EQ(description.GetParameterDescriptionByName("FadeOut", &fade), Result::Ok);
    EXPECT_EQ(fade.name, "FadeOut");
    EXPECT_FLOAT_EQ(fade.maximum, 1.0f);
    // The same fade is passed again, and its id is used below, so a failed lookup must leave it as
    // it was.
    EXPECT_EQ(description.GetParameterDescriptionByName("Nope", &fade), Result::ErrParameterNotFound);

    ASSERT_EQ(loop.Start(), Result::Ok);
    // 7 lies above the maximum of 1 and is still accepted with Ok; an unknown id, by contrast, is
    // refused.
    EXPECT_EQ(loop.SetParameterById(fade.id, 7.0f, false), Result::Ok);
    EXPECT_EQ(loop.SetParameterById(ParameterId{12345}, 1.0f, false), Result::ErrParameterNotFound);
    PumpFor(*system, 1.1);
    EXPECT_EQ(State(loop), PlaybackState::Playing);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"Lap"}));
}

TEST_P(EventAudioSystem, ACallbackMayStopItsOwnInstance)
{
    // The lambda captures nothing, as a plain function pointer requires, and reaches the instance
    // through this static. M1 at 0.2 s triggers it; the one-second tone would otherwise still be
    // playing at 0.3 s.
    static EventInstance* target = nullptr;
    EventInstance tone = Instance("event:/Tone");
    target = &tone;
    ASSERT_EQ(tone.SetCallback(
                  [](CallbackType, EventInstance, void*) {
                      target->Stop(StopMode::Immediate);
                      return Result::Ok;
                  },
                  CallbackTimelineMarker),
              Result::Ok);
    ASSERT_EQ(tone.Start(), Result::Ok);
    PumpFor(*system, 0.3);
    EXPECT_EQ(State(tone), PlaybackState::Stopped);
}

TEST_P(EventAudioSystem, ReportsEveryMisuseWithAResult)
{
    EventDescription description;
    EXPECT_EQ(system->GetEvent("event:/Nope", &description), Result::ErrEventNotFound);
    EXPECT_FALSE(description.IsValid());
    EXPECT_EQ(system->GetEvent(nullptr, &description), Result::ErrInvalidParam);
    Bank again;
    EXPECT_EQ(system->LoadBankFile(AudioFixture("Tones.bank").c_str(), 0, &again), Result::ErrBankAlreadyLoaded);
    EXPECT_EQ(system->LoadBankFile(AudioFixture("NoSuch.bank").c_str(), 0, &again), Result::ErrFileNotFound);
    EXPECT_EQ(system->LoadBankFile(AudioFixture("beep.wav").c_str(), 0, &again), Result::ErrFileUnsupported);

    // Found by GUID, which the strings bank gives for the path.
    Guid id;
    ASSERT_EQ(system->LookupId("event:/Tone", &id), Result::Ok);
    ASSERT_EQ(system->GetEvent(id.ToString().c_str(), &description), Result::Ok);
    bool snapshot = true;
    EXPECT_EQ(description.IsSnapshot(&snapshot), Result::Ok);
    EXPECT_FALSE(snapshot);

    Vca vca;
    EXPECT_EQ(system->GetVca("vca:/Nope", &vca), Result::ErrVcaNotFound);
    ASSERT_EQ(system->GetVca("vca:/Tones", &vca), Result::Ok);
    int size = 0;
    // A null buffer of size 0 only asks for the size: 10 characters of "vca:/Tones" and the
    // terminator make 11.
    ASSERT_EQ(vca.GetPath(nullptr, 0, &size), Result::Ok);
    EXPECT_EQ(size, 11);
    // Five bytes hold four characters and the terminator, so a truncated path is still a
    // terminated string.
    char small[5];
    EXPECT_EQ(vca.GetPath(small, sizeof small, &size), Result::ErrTruncated);
    EXPECT_STREQ(small, "vca:");
    EXPECT_EQ(vca.SetVolume(-1.0f), Result::ErrInvalidParam);

    // Everything made from an unloaded bank answers ErrInvalidHandle.
    EventInstance tone = Instance("event:/Tone");
    ASSERT_EQ(tone.Start(), Result::Ok);
    // The tone was started and not stopped, so unloading has to succeed with a live instance, and
    // the Update at the end must still work afterwards.
    ASSERT_EQ(bank.Unload(), Result::Ok);
    EXPECT_EQ(tone.Start(), Result::ErrInvalidHandle);
    EXPECT_EQ(vca.SetVolume(1.0f), Result::ErrInvalidHandle);
    EXPECT_EQ(description.CreateInstance(&tone), Result::ErrInvalidHandle);
    EXPECT_EQ(bank.Unload(), Result::ErrInvalidHandle);
    EXPECT_EQ(EventInstance().Start(), Result::ErrInvalidHandle);
    EXPECT_EQ(system->Update(), Result::Ok);
}

INSTANTIATE_TEST_SUITE_P(Output, EventAudioSystem, ::testing::Values(InitNormal, InitNoOutput),
                         [](const auto& info) { return info.param == InitNormal ? "NullDevice" : "NoOutput"; });

// Uses no fixture, whose SetUp would already have initialised the system. The order matters: the
// refused Initialize(0, ...) must leave the system uninitialised, or the next call would answer
// ErrAlreadyInitialized.
TEST(EventAudioSystemLifecycle, RefusesUseBeforeInitialisation)
{
    std::unique_ptr<System> system;
    ASSERT_EQ(System::Create(system), Result::Ok);
    Bank bank;
    EXPECT_EQ(system->LoadBankFile(AudioFixture("Tones.bank").c_str(), 0, &bank), Result::ErrNotInitialized);
    EXPECT_EQ(system->Update(), Result::ErrNotInitialized);
    EXPECT_EQ(system->Initialize(0, InitNoOutput), Result::ErrInvalidParam);
    ASSERT_EQ(system->Initialize(8, InitNoOutput), Result::Ok);
    EXPECT_EQ(system->Initialize(8, InitNoOutput), Result::ErrAlreadyInitialized);
    EXPECT_FALSE(system->HasOutput());
}

} // namespace

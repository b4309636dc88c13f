// Mixes through OpenAL Soft without a device (its loopback device, pulled a
// turn at a time on the stepped clock) and checks what was mixed: the same
// mixer a sound card hears, made faster than real time and in step with the
// layer's clock. Running without any device needs OpenAL to read a driver
// that does not exist, and OpenAL reads its driver configuration once per
// process, so that case runs in a child copy of this test program, started
// with the driver and the scenario's name in its environment; the child
// plays the scenario before main and exits.
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using namespace Tovel::EventAudio;
using Tovel::Testing::AudioFixture;
using Tovel::Testing::PumpFor;
using Tovel::Testing::SteppedClock;
namespace fs = std::filesystem;

constexpr const char* kScenarioVariable = "TOVEL_AUDIO_SCENARIO";

// A system with the test bank; `Instance` makes an instance of an event path.
struct BankSystem {
    std::unique_ptr<System> system;
    Bank bank;

    bool Open(std::uint32_t flags = InitNormal)
    {
        return System::Create(system) == Result::Ok && system->Initialize(32, flags) == Result::Ok &&
               system->LoadBankFile(AudioFixture("Tones.bank").c_str(), 0, &bank) == Result::Ok;
    }
    EventInstance Instance(const char* path)
    {
        EventDescription description;
        EventInstance instance;
        system->GetEvent(path, &description);
        description.CreateInstance(&instance);
        return instance;
    }
};

// A system on the loopback device that keeps everything it mixes. Each turn
// updates the layer, mixes the turn's frames and then moves the clock on, as
// a game loop and a sound card would.
struct Recorder : BankSystem {
    static constexpr int kRate = Output::kLoopbackRate;
    static constexpr int kTurnFrames = kRate / 100;

    SteppedClock clock;
    std::vector<float> samples; // stereo, interleaved

    bool Open() { return BankSystem::Open(InitLoopback) && system->HasOutput(); }
    void PlayFor(double seconds)
    {
        const int turns = static_cast<int>(std::lround(seconds * kRate / kTurnFrames));
        for (int turn = 0; turn < turns; ++turn) {
            system->Update();
            const size_t at = samples.size();
            samples.resize(at + 2 * kTurnFrames);
            ASSERT_EQ(system->Render(samples.data() + at, kTurnFrames), Result::Ok);
            SteppedClock::Advance(static_cast<double>(kTurnFrames) / kRate);
        }
    }
};

// No device can open: one trace line, then the death-like event still
// raises its marker and ends on the silent clock.
int RenderWithoutDevice()
{
    SteppedClock clock;
    BankSystem child;
    if (!child.Open() || child.system->HasOutput())
        return 2;
    static bool deathSeen = false;
    EventInstance pick = child.Instance("event:/Pick");
    pick.SetCallback(
        [](CallbackType, EventInstance, void* parameters) {
            deathSeen |= std::string(static_cast<TimelineMarkerProperties*>(parameters)->name) == "Death";
            return Result::Ok;
        },
        CallbackTimelineMarker);
    pick.Start();
    PumpFor(*child.system, 0.75);
    PlaybackState state = PlaybackState::Playing;
    pick.GetPlaybackState(&state);
    return deathSeen && state == PlaybackState::Stopped ? 0 : 4;
}

[[maybe_unused]] const bool scenarioRun = [] {
    const char* scenario = std::getenv(kScenarioVariable);
    if (!scenario)
        return false;
    std::fflush(stdout);
    std::_Exit(std::string(scenario) == "nodevice" ? RenderWithoutDevice() : 9);
}();

// Runs this program again with the scenario and the OpenAL driver list;
// returns its exit code and what it wrote to standard output.
int RunScenario(const char* scenario, const char* drivers, std::string& output)
{
    char pattern[] = "/tmp/tovel-scenario-XXXXXX";
    if (!mkdtemp(pattern))
        return -2;
    const fs::path folder = pattern;
    const fs::path log = folder / "out.txt";
    const fs::path config = folder / "alsoft.conf"; // keeps the user's own configuration out
    std::ofstream(config) << "[general]\n";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kScenarioVariable, scenario, 1);
        setenv("ALSOFT_DRIVERS", drivers, 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
        if (!freopen(log.c_str(), "w", stdout))
            std::_Exit(8);
        execl("/proc/self/exe", "tovel_tests", static_cast<char*>(nullptr));
        std::_Exit(7);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a recorder mixed, timed from its first sound sample.
struct Recording {
    static constexpr int kChannels = 2;
    const std::vector<float>& samples;
    double onset = 0.0; // seconds of the first sound sample

    explicit Recording(const std::vector<float>& mixed) : samples(mixed)
    {
        const auto first = std::find_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) >= 0.01f; });
        const size_t frame = static_cast<size_t>(first - samples.begin()) / kChannels;
        onset = static_cast<double>(frame) / Recorder::kRate;
    }
    bool Heard() const { return onset * Recorder::kRate * kChannels < static_cast<double>(samples.size()); }
    double Seconds() const { return static_cast<double>(samples.size()) / kChannels / Recorder::kRate; }

    // RMS over [from, to) seconds after the onset, of both channels or of one.
    double Rms(double from, double to, int channel = -1) const
    {
        const size_t first = static_cast<size_t>((onset + from) * Recorder::kRate) * kChannels;
        const size_t last = std::min(samples.size(), static_cast<size_t>((onset + to) * Recorder::kRate) * kChannels);
        double sum = 0.0;
        size_t count = 0;
        for (size_t i = first; i < last; ++i) {
            if (channel >= 0 && i % kChannels != static_cast<size_t>(channel))
                continue;
            sum += static_cast<double>(samples[i]) * samples[i];
            ++count;
        }
        return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    }
};

// Starts at 0 s: full tone; 1.5 s: tone with its VCA at 0.33; 3.0 s: tone
// paused from 3.3 to 3.8 s; 5.0 s: tone stopped with its 0.5 s fade at 5.2 s;
// 6.5 s: tone under the snapshot that ducks it to 0.25.
TEST(RenderedOutput, WhatIsMixedFollowsStartsVolumesPausesFadesAndSnapshots)
{
    Recorder recorder;
    ASSERT_TRUE(recorder.Open());
    Vca vca;
    ASSERT_EQ(recorder.system->GetVca("vca:/Tones", &vca), Result::Ok);
    EventInstance tone = recorder.Instance("event:/Tone");
    EventInstance duck = recorder.Instance("snapshot:/Duck");
    recorder.PlayFor(0.3); // silence first, so the onset is the tone's start
    tone.Start();
    recorder.PlayFor(1.5);
    vca.SetVolume(0.33f);
    tone.Start();
    recorder.PlayFor(1.5);
    vca.SetVolume(1.0f);
    tone.Start();
    recorder.PlayFor(0.3);
    tone.SetPaused(true);
    recorder.PlayFor(0.5);
    tone.SetPaused(false);
    recorder.PlayFor(1.2);
    tone.Start();
    recorder.PlayFor(0.2);
    tone.Stop(StopMode::AllowFadeOut);
    recorder.PlayFor(1.3);
    duck.Start();
    tone.Start();
    recorder.PlayFor(1.2);
    ASSERT_EQ(recorder.system->Release(), Result::Ok);

    const Recording recording(recorder.samples);
    ASSERT_TRUE(recording.Heard()) << "nothing was heard";
    ASSERT_GT(recording.Seconds(), 7.0);
    EXPECT_NEAR(recording.onset, 0.3, 0.02) << "the tone sounds when it is started";
    auto rms = [&](double from, double to) { return recording.Rms(from, to); };
    const double full = rms(0.2, 0.8);
    EXPECT_GT(full, 0.05) << "a started event is heard";
    EXPECT_LT(rms(1.15, 1.4), full * 0.01) << "the one-shot ended";
    EXPECT_NEAR(rms(1.7, 2.3) / full, 0.33, 0.03) << "VCA at 0.33";
    EXPECT_LT(rms(3.45, 3.7), full * 0.01) << "paused instance is silent";
    EXPECT_NEAR(rms(3.9, 4.3) / full, 1.0, 0.05) << "unpaused it plays on";
    EXPECT_NEAR(rms(5.05, 5.15) / full, 1.0, 0.05) << "before the stop";
    const double fading = rms(5.4, 5.5) / full;
    EXPECT_GT(fading, 0.3) << "fading, not cut";
    EXPECT_LT(fading, 0.75) << "fading";
    EXPECT_LT(rms(5.85, 6.3), full * 0.01) << "faded out";
    EXPECT_NEAR(rms(6.7, 7.3) / full, 0.25, 0.03) << "ducked by the snapshot";
}

// The one-second tone, 1.2 s apart, heard from a screen 4 units wide centred
// on the origin: at the left edge, in the centre, at the right edge, one
// screen width beyond the right edge, and not placed at all.
TEST(RenderedOutput, PlacedSoundsArePannedAcrossTheScreenAndSoftenedBeyondIt)
{
    constexpr float kPanPlaces[] = {-2.0f, 0.0f, 2.0f, 6.0f};
    constexpr double kPanSpacing = 1.2;
    Recorder recorder;
    ASSERT_TRUE(recorder.Open());
    recorder.system->SetListener({{0.0f, 0.0f}, 2.0f, 1.0f});
    recorder.PlayFor(0.3);
    for (float x : kPanPlaces) {
        EventInstance tone = recorder.Instance("event:/Tone");
        tone.SetPosition({x, 0.0f});
        tone.Start();
        recorder.PlayFor(kPanSpacing);
    }
    recorder.Instance("event:/Tone").Start();
    recorder.PlayFor(kPanSpacing);
    ASSERT_EQ(recorder.system->Release(), Result::Ok);

    const Recording recording(recorder.samples);
    ASSERT_TRUE(recording.Heard()) << "nothing was heard";
    // Right over left in dB, and the level of both, for the tone at `index`.
    auto tone = [&](int index) {
        const double from = index * kPanSpacing + 0.2;
        const double left = recording.Rms(from, from + 0.5, 0);
        const double right = recording.Rms(from, from + 0.5, 1);
        return std::pair{20.0 * std::log10(std::max(right, 1e-9) / std::max(left, 1e-9)),
                         recording.Rms(from, from + 0.5)};
    };
    const auto [leftEdge, leftLevel] = tone(0);
    const auto [centre, centreLevel] = tone(1);
    const auto [rightEdge, rightLevel] = tone(2);
    const auto [beyond, beyondLevel] = tone(3);
    const auto [unplaced, unplacedLevel] = tone(4);
    EXPECT_LT(leftEdge, -9.0) << "the left edge is heard on the left";
    EXPECT_NEAR(centre, 0.0, 0.5);
    EXPECT_GT(rightEdge, 9.0) << "the right edge is heard on the right";
    EXPECT_GT(beyond, 9.0) << "beyond the right edge it stays on the right";
    EXPECT_NEAR(unplaced, 0.0, 0.5);
    EXPECT_NEAR(leftLevel / rightLevel, 1.0, 0.05) << "both edges alike";
    EXPECT_NEAR(unplacedLevel / centreLevel, 1.0, 0.05) << "placed in the centre is as loud as not placed";
    // One screen width beyond the edge is two half screens: gain 1 / (1 + 2 x 2).
    EXPECT_NEAR(beyondLevel / rightLevel, 0.2, 0.03) << "softened with distance";
}

TEST(RenderedOutput, RenderingNeedsTheLoopbackDevice)
{
    std::unique_ptr<System> system;
    ASSERT_EQ(System::Create(system), Result::Ok);
    float frame[2];
    EXPECT_EQ(system->Render(frame, 1), Result::ErrNotInitialized);
    ASSERT_EQ(system->Initialize(8, InitNoOutput), Result::Ok);
    EXPECT_EQ(system->Render(frame, 1), Result::ErrInvalidParam);
}

TEST(RenderedOutput, WithoutAnyDeviceOneLineIsWrittenAndTimeStillRuns)
{
    std::string output;
    EXPECT_EQ(RunScenario("nodevice", "no-such-driver", output), 0) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("no audio output device"), std::string::npos) << output;
}

} // namespace

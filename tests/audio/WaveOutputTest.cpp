// Renders through OpenAL Soft's wave writer and checks what was written.
// OpenAL reads its driver configuration once per process, so each rendering
// runs in a child copy of this test program, started with the wave driver
// (or a driver that does not exist) and the scenario's name in its
// environment; the child plays the scenario before main and exits.
#include "AudioTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using namespace Tovel::EventAudio;
using Tovel::Testing::AudioFixture;
using Tovel::Testing::PlayFor;
using Tovel::Testing::PumpFor;
using Tovel::Testing::SteppedClock;
namespace fs = std::filesystem;

constexpr const char* kScenarioVariable = "TOVEL_AUDIO_SCENARIO";

struct Child {
    std::unique_ptr<System> system;
    Bank bank;

    bool Open(std::uint32_t flags = InitNormal)
    {
        return System::Create(system) == Result::Ok && system->Initialize(32, flags) == Result::Ok
               && system->LoadBankFile(AudioFixture("Tones.bank").c_str(), 0, &bank) == Result::Ok;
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

// Starts at 0 s: full tone; 1.5 s: tone with its VCA at 0.33; 3.0 s: tone
// paused from 3.3 to 3.8 s; 5.0 s: tone stopped with its 0.5 s fade at 5.2 s;
// 6.5 s: tone under the snapshot that ducks it to 0.25.
int RenderLevels()
{
    Child child;
    if (!child.Open() || !child.system->HasOutput())
        return 2;
    Vca vca;
    child.system->GetVca("vca:/Tones", &vca);
    EventInstance tone = child.Instance("event:/Tone");
    EventInstance duck = child.Instance("snapshot:/Duck");
    PlayFor(*child.system, 0.3); // the device's first moments, before anything starts
    tone.Start();
    PlayFor(*child.system, 1.5);
    vca.SetVolume(0.33f);
    tone.Start();
    PlayFor(*child.system, 1.5);
    vca.SetVolume(1.0f);
    tone.Start();
    PlayFor(*child.system, 0.3);
    tone.SetPaused(true);
    PlayFor(*child.system, 0.5);
    tone.SetPaused(false);
    PlayFor(*child.system, 1.2);
    tone.Start();
    PlayFor(*child.system, 0.2);
    tone.Stop(StopMode::AllowFadeOut);
    PlayFor(*child.system, 1.3);
    duck.Start();
    tone.Start();
    PlayFor(*child.system, 1.2);
    return child.system->Release() == Result::Ok ? 0 : 3;
}

// The one-second tone, 1.2 s apart, heard from a screen 4 units wide centred
// on the origin: at the left edge, in the centre, at the right edge, one
// screen width beyond the right edge, and not placed at all.
constexpr float kPanPlaces[] = {-2.0f, 0.0f, 2.0f, 6.0f};
constexpr double kPanSpacing = 1.2;

int RenderPans()
{
    Child child;
    if (!child.Open() || !child.system->HasOutput())
        return 2;
    child.system->SetListener({{0.0f, 0.0f}, 2.0f, 1.0f});
    PlayFor(*child.system, 0.3);
    for (float x : kPanPlaces) {
        EventInstance tone = child.Instance("event:/Tone");
        tone.SetPosition({x, 0.0f});
        tone.Start();
        PlayFor(*child.system, kPanSpacing);
    }
    child.Instance("event:/Tone").Start();
    PlayFor(*child.system, kPanSpacing);
    return child.system->Release() == Result::Ok ? 0 : 3;
}

// No device can open: one trace line, then the death-like event still
// raises its marker and ends on the silent clock.
int RenderWithoutDevice()
{
    SteppedClock clock;
    Child child;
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
    const std::string name = scenario;
    std::fflush(stdout);
    std::_Exit(name == "levels"     ? RenderLevels()
               : name == "pans"     ? RenderPans()
               : name == "nodevice" ? RenderWithoutDevice()
                                    : 9);
}();

// Runs this program again with the scenario and the OpenAL driver settings;
// returns its exit code and what it wrote to standard output.
int RunScenario(const char* scenario, const char* drivers, const fs::path& config, std::string& output)
{
    const fs::path log = config.parent_path() / (std::string(scenario) + ".out");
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WaveOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tovel-wave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        wave = folder / "out.wav";
        config = folder / "alsoft.conf";
        std::ofstream(config) << "[general]\ndrivers = wave\nfrequency = 44100\n[wave]\nfile = " << wave.string() << "\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path wave;
    fs::path config;
};

// RMS over [from, to) seconds after `origin`, of every channel or of one.
double Rms(const std::vector<float>& samples, int channels, int rate, double origin, double from, double to,
           int channel = -1)
{
    const size_t width = static_cast<size_t>(channels);
    const size_t first = static_cast<size_t>((origin + from) * rate) * width;
    const size_t last = std::min(samples.size(), static_cast<size_t>((origin + to) * rate) * width);
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = first; i < last; ++i) {
        if (channel >= 0 && i % width != static_cast<size_t>(channel))
            continue;
        sum += static_cast<double>(samples[i]) * samples[i];
        ++count;
    }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

struct Recording {
    SF_INFO info{};
    std::vector<float> samples;
    double onset = 0.0; // seconds of the first sound sample

    bool Read(const fs::path& path)
    {
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file)
            return false;
        samples.resize(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        size_t first = 0;
        while (first < samples.size() && std::fabs(samples[first]) < 0.01f)
            ++first;
        const size_t frame = first / static_cast<size_t>(info.channels);
        onset = static_cast<double>(frame) / info.samplerate;
        return first < samples.size();
    }
    double Rms(double from, double to, int channel = -1) const
    {
        return ::Rms(samples, info.channels, info.samplerate, onset, from, to, channel);
    }
};

TEST_F(WaveOutput, WhatIsWrittenFollowsStartsVolumesPausesFadesAndSnapshots)
{
    std::string output;
    ASSERT_EQ(RunScenario("levels", "wave", config, output), 0) << output;
    SF_INFO info{};
    SNDFILE* file = sf_open(wave.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    ASSERT_GT(info.frames, info.samplerate * 7);

    // The first sound sample marks the scenario's time 0.
    size_t onset = 0;
    while (onset < samples.size() && std::fabs(samples[onset]) < 0.01f)
        ++onset;
    ASSERT_LT(onset, samples.size()) << "nothing was heard";
    const size_t frame = onset / static_cast<size_t>(info.channels);
    const double t0 = static_cast<double>(frame) / info.samplerate;
    auto rms = [&](double from, double to) { return Rms(samples, info.channels, info.samplerate, t0, from, to); };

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

TEST_F(WaveOutput, PlacedSoundsArePannedAcrossTheScreenAndSoftenedBeyondIt)
{
    std::string output;
    ASSERT_EQ(RunScenario("pans", "wave", config, output), 0) << output;
    Recording recording;
    ASSERT_TRUE(recording.Read(wave)) << "nothing was heard";
    ASSERT_EQ(recording.info.channels, 2);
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

TEST_F(WaveOutput, WithoutAnyDeviceOneLineIsWrittenAndTimeStillRuns)
{
    std::string output;
    EXPECT_EQ(RunScenario("nodevice", "no-such-driver", config, output), 0) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("no audio output device"), std::string::npos) << output;
}

} // namespace

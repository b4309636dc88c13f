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
using Tovel::Testing::PumpFor;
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
    PumpFor(*child.system, 0.3); // the device's first moments, before anything starts
    tone.Start();
    PumpFor(*child.system, 1.5);
    vca.SetVolume(0.33f);
    tone.Start();
    PumpFor(*child.system, 1.5);
    vca.SetVolume(1.0f);
    tone.Start();
    PumpFor(*child.system, 0.3);
    tone.SetPaused(true);
    PumpFor(*child.system, 0.5);
    tone.SetPaused(false);
    PumpFor(*child.system, 1.2);
    tone.Start();
    PumpFor(*child.system, 0.2);
    tone.Stop(StopMode::AllowFadeOut);
    PumpFor(*child.system, 1.3);
    duck.Start();
    tone.Start();
    PumpFor(*child.system, 1.2);
    return child.system->Release() == Result::Ok ? 0 : 3;
}

// No device can open: one trace line, then the death-like event still
// raises its marker and ends on the silent clock.
int RenderWithoutDevice()
{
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
    std::_Exit(name == "levels" ? RenderLevels() : name == "nodevice" ? RenderWithoutDevice() : 9);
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

// RMS of all channels over [from, to) seconds after `origin`.
double Rms(const std::vector<float>& samples, int channels, int rate, double origin, double from, double to)
{
    const size_t first = static_cast<size_t>((origin + from) * rate) * static_cast<size_t>(channels);
    const size_t last = std::min(samples.size(), static_cast<size_t>((origin + to) * rate) * static_cast<size_t>(channels));
    double sum = 0.0;
    for (size_t i = first; i < last; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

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
    const double t0 = static_cast<double>(onset / static_cast<size_t>(info.channels)) / info.samplerate;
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

TEST_F(WaveOutput, WithoutAnyDeviceOneLineIsWrittenAndTimeStillRuns)
{
    std::string output;
    EXPECT_EQ(RunScenario("nodevice", "no-such-driver", config, output), 0) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("no audio output device"), std::string::npos) << output;
}

} // namespace

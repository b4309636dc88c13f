#include "AudioTestSupport.h"

#include "audio/eventaudio/SoundFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <vector>

#include <unistd.h>

namespace Tovel::EventAudio {
namespace {

namespace fs = std::filesystem;

// The tone bank and its sounds in a folder of their own, where a case may
// replace one of them.
class HostileBankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tovel_hostile_bank_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (const char* name : {"Tones.bank", "beep.wav", "short.wav", "loop.ogg"})
            fs::copy_file(Testing::AudioFixture(name), folder / name, fs::copy_options::overwrite_existing);
        ASSERT_EQ(System::Create(system), Result::Ok);
        ASSERT_EQ(system->Initialize(16, InitNormal), Result::Ok);
    }
    void TearDown() override
    {
        system->Release();
        fs::remove_all(folder);
    }

    Result Load(const fs::path& bank)
    {
        Bank loaded;
        return system->LoadBankFile(bank.string().c_str(), 0, &loaded);
    }

    fs::path folder;
    std::unique_ptr<System> system;
};

// A sound decoded whole at load may hold a minute at 48 kHz; one frame more
// refuses the bank instead of allocating whatever a header claims.
TEST_F(HostileBankTest, AnEffectLongerThanTheCapRefusesTheBank)
{
    ASSERT_EQ(Load(folder / "Tones.bank"), Result::Ok);
    system->Release();
    ASSERT_EQ(System::Create(system), Result::Ok);
    ASSERT_EQ(system->Initialize(16, InitNormal), Result::Ok);

    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    SNDFILE* file = sf_open((folder / "beep.wav").string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<short> silence(SoundFile::kMaxWholeFrames + 1, 0);
    ASSERT_EQ(sf_writef_short(file, silence.data(), static_cast<sf_count_t>(silence.size())),
              static_cast<sf_count_t>(silence.size()));
    sf_close(file);
    EXPECT_EQ(Load(folder / "Tones.bank"), Result::ErrSoundFileTooLong);
}

// Sound paths from a bank stay in the asset tree: its own folder here.
TEST_F(HostileBankTest, SoundPathsOutsideTheAssetFoldersRefuseTheBank)
{
    for (const char* name : {"sound_path_absolute.bank", "sound_path_climbs_out.bank"}) {
        SCOPED_TRACE(name);
        const fs::path bank = folder / name;
        fs::copy_file(fs::path(TOVEL_TEST_DATA) / "fuzz" / "bank" / name, bank, fs::copy_options::overwrite_existing);
        EXPECT_EQ(Load(bank), Result::ErrPathOutsideAssets);
    }
}

} // namespace
} // namespace Tovel::EventAudio

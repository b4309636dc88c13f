// The game's own banks against what the narration and respawn rules expect
// of them (run in build*/bin, where Assets is reachable).
#include "audio/StudioSystem.h"
#include "audio/eventaudio/BankFile.h"
#include "audio/eventaudio/SoundFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
using namespace Tovel::EventAudio;

// Compares whole paths and returns the first match, or null. The pointer leads into bank.events,
// so it is good only while that bank lives and its list is unchanged.
const EventDef* Find(const BankData& bank, const std::string& path)
{
    for (const EventDef& event : bank.events)
        if (event.path == path)
            return &event;
    return nullptr;
}

// Every "Sub" marker before the closing Sub9 must have its subtitle image.
void ExpectSubtitles(const std::vector<MarkerDef>& markers, const std::string& prefix, char first,
                     const std::string& what)
{
    // At least one image marker and the closing one; this also makes back() valid. ASSERT leaves
    // only this helper, so the caller goes on with its next line or quip.
    ASSERT_GE(markers.size(), 2u) << what;
    EXPECT_EQ(markers.back().name, "Sub9") << what;
    for (size_t i = 0; i + 1 < markers.size(); ++i) {
        const MarkerDef& marker = markers[i];
        ASSERT_EQ(marker.name.size(), 4u) << what;
        // Last characters must run on without a gap: from '1' they are Sub1, Sub2 and so on, from
        // 'D' SubD, SubE, SubF.
        EXPECT_EQ(marker.name[3], static_cast<char>(first + i)) << what;
        EXPECT_LT(marker.time, markers[i + 1].time) << what;
        // Digits name their image directly, letters count in groups of three from A: Sub1 of a
        // narrator line gives 1, SubD gives 3 % 3 = 0 and so Death02_0.png, SubE gives
        // Death02_1.png.
        const int digit = marker.name[3] >= 'A' ? (marker.name[3] - 'A') % 3 : marker.name[3] - '0';
        const std::string image = "Assets/Art/UI/Subtitles/" + prefix + std::to_string(digit) + ".png";
        EXPECT_TRUE(std::filesystem::exists(image)) << image;
    }
}

TEST(GameBanks, NarratorLinesCarryASubtitleMarkerPerImage)
{
    BankData bank;
    ASSERT_EQ(ReadBankFile("Assets/Audio/Desktop/Narration.bank", bank), Result::Ok);
    EXPECT_EQ(bank.events.size(), 12u);
    for (const EventDef& event : bank.events) {
        // Cuts the nine characters of "Narrator_" without checking them; a shorter name makes
        // substr throw, which fails the test.
        const std::string line = Tovel::StudioSystem::ShortName(event.path).substr(std::string("Narrator_").size());
        ASSERT_EQ(event.tracks.size(), 1u) << event.path;
        EXPECT_EQ(event.vca, "vca:/Narrator");
        ExpectSubtitles(event.tracks[0].choices[0].markers, line + "_", '1', event.path);
    }
    EXPECT_TRUE(std::filesystem::exists("Assets/Art/UI/Subtitles/zblank.png"));
}

TEST(GameBanks, DeathSoundRespawnsMidwayAndPicksOneQuip)
{
    BankData bank;
    ASSERT_EQ(ReadBankFile("Assets/Audio/Desktop/SFX.bank", bank), Result::Ok);
    const EventDef* death = Find(bank, "event:/SFX/Player/Death");
    ASSERT_NE(death, nullptr);
    // Death belongs to the event and not to a quip, so it is raised whichever quip is picked.
    ASSERT_EQ(death->markers.size(), 1u);
    EXPECT_EQ(death->markers[0].name, "Death");
    EXPECT_GE(death->markers[0].time, 1.5);
    EXPECT_LE(death->markers[0].time, 2.5);
    ASSERT_EQ(death->tracks.size(), 2u);
    const TrackDef& quips = death->tracks[1];
    ASSERT_EQ(quips.choices.size(), 3u);
    const char* prefixes[] = {"Death01_", "Death02_", "Death03_"};
    // The quips start at 'A', 'D' and 'G', so with up to three images each their marker names do
    // not overlap and a name alone tells which quip is playing.
    for (size_t i = 0; i < 3; ++i)
        ExpectSubtitles(quips.choices[i].markers, prefixes[i], static_cast<char>('A' + 3 * i), prefixes[i]);
}

// OpenAL pans only mono sounds: a stereo effect placed in the world would
// play from the middle whatever its position.
TEST(GameBanks, EveryEffectIsMonoSoItCanBePlaced)
{
    BankData bank;
    ASSERT_EQ(ReadBankFile("Assets/Audio/Desktop/SFX.bank", bank), Result::Ok);
    for (const EventDef& event : bank.events) {
        for (const TrackDef& track : event.tracks) {
            for (const SoundDef& sound : track.choices) {
                if (sound.stream)
                    continue; // the death quips are voice, heard as the narrator is
                SoundFile file;
                const std::string path = "Assets/Audio/Desktop/" + sound.file;
                // A file that will not open ends the test, while a sound with more channels is
                // only noted, so one run lists them all.
                ASSERT_TRUE(file.Open(path)) << path;
                EXPECT_EQ(file.Channels(), 1) << path;
            }
        }
    }
}

TEST(GameBanks, MusicLoopsAndThePauseStateDucksIt)
{
    BankData music, master;
    ASSERT_EQ(ReadBankFile("Assets/Audio/Desktop/Music.bank", music), Result::Ok);
    ASSERT_EQ(ReadBankFile("Assets/Audio/Desktop/Master Bank.bank", master), Result::Ok);
    for (const char* path : {"event:/Music/Level01", "event:/Music/MainMenu", "event:/Music/Credits"}) {
        const EventDef* event = Find(music, path);
        ASSERT_NE(event, nullptr) << path;
        EXPECT_TRUE(event->loop) << path;
        EXPECT_TRUE(event->tracks[0].choices[0].stream) << path;
    }
    const EventDef* level = Find(music, "event:/Music/Level01");
    ASSERT_EQ(level->parameters.size(), 1u);
    EXPECT_EQ(level->parameters[0].name, "FadeOut");
    EXPECT_FLOAT_EQ(level->parameters[0].atMaximum, 0.0f);

    const EventDef* pause = Find(master, "snapshot:/PauseState");
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->snapshotTargets.size(), 1u);
    EXPECT_EQ(pause->snapshotTargets[0].vca, "vca:/Music");
    // Volume and high-frequency gain only need to lie below 1, so the amount of ducking can be
    // tuned without touching this test.
    EXPECT_LT(pause->snapshotTargets[0].volume, 1.0f);
    EXPECT_LT(pause->snapshotTargets[0].lowpassGainHF, 1.0f);
}

} // namespace

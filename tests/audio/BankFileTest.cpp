/*
 * Checks the bank reader and the GUID text form against fixtures with known contents. One test
 * reads a good bank field by field; the next takes that same bank's raw bytes, damages a fresh
 * copy for each case and expects ParseBank to answer with a particular error. Cases that must get
 * past the checksum recompute it with Reseal after their edit, so that it is the content check
 * that refuses them.
 */
#include "AudioTestSupport.h"
#include "audio/eventaudio/BankFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {
using namespace Tovel::EventAudio;

// A file that cannot be opened gives an empty vector, not an error, so the caller checks the size
// before damaging anything.
std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Rewrites the header checksum so a change inside the payload gets past it.
void Reseal(std::vector<std::uint8_t>& bytes)
{
    // The checksum covers what follows the 16-byte header and sits in header bytes 12 to 15,
    // lowest byte first: 0x11223344 is stored as 44 33 22 11.
    const std::uint32_t crc = Crc32(std::span(bytes).subspan(16));
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

TEST(BankFile, ReadsWhatTheDesignerPutIn)
{
    BankData bank;
    ASSERT_EQ(ReadBankFile(Tovel::Testing::AudioFixture("Tones.bank"), bank), Result::Ok);
    EXPECT_FALSE(bank.stringsBank);
    ASSERT_EQ(bank.vcas.size(), 1u);
    EXPECT_EQ(bank.vcas[0].path, "vca:/Tones");
    ASSERT_EQ(bank.events.size(), 4u);

    const EventDef& tone = bank.events[0];
    EXPECT_EQ(tone.path, "event:/Tone");
    EXPECT_FALSE(tone.loop);
    EXPECT_FLOAT_EQ(tone.fadeOut, 0.5f);
    ASSERT_EQ(tone.markers.size(), 3u);
    EXPECT_EQ(tone.markers[1].name, "M2");
    EXPECT_NEAR(tone.markers[1].time, 0.5, 1e-6);

    const EventDef& loop = bank.events[1];
    EXPECT_TRUE(loop.loop);
    ASSERT_EQ(loop.parameters.size(), 1u);
    EXPECT_EQ(loop.parameters[0].name, "FadeOut");
    EXPECT_TRUE(loop.tracks[0].choices[0].stream);

    const EventDef& pick = bank.events[2];
    ASSERT_EQ(pick.tracks.size(), 2u);
    EXPECT_EQ(pick.tracks[1].choices.size(), 3u);
    EXPECT_NEAR(pick.tracks[1].start, 0.3, 1e-6);

    const EventDef& duck = bank.events[3];
    EXPECT_TRUE(duck.snapshot);
    ASSERT_EQ(duck.snapshotTargets.size(), 1u);
    EXPECT_FLOAT_EQ(duck.snapshotTargets[0].volume, 0.25f);

    BankData strings;
    ASSERT_EQ(ReadBankFile(Tovel::Testing::AudioFixture("Tones.strings.bank"), strings), Result::Ok);
    EXPECT_TRUE(strings.stringsBank);
    EXPECT_EQ(strings.strings.size(), 6u);
}

struct DamageCase {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    Result expected;
};

TEST(BankFile, RefusesDamagedFilesWithTheirReason)
{
    const std::vector<std::uint8_t> good = ReadBytes(Tovel::Testing::AudioFixture("Tones.bank"));
    ASSERT_GT(good.size(), 100u);
    const DamageCase cases[] = {
        {"empty", [](auto& b) { b.clear(); }, Result::ErrFileUnsupported},
        {"magic only", [](auto& b) { b.resize(4); }, Result::ErrFileBad},
        {"header only", [](auto& b) { b.resize(16); }, Result::ErrFileBad},
        {"cut in the middle", [](auto& b) { b.resize(b.size() / 2); }, Result::ErrFileBad},
        {"last byte missing", [](auto& b) { b.pop_back(); }, Result::ErrFileBad},
        {"byte flipped", [](auto& b) { b[b.size() / 2] ^= 0x40; }, Result::ErrFileBad},
        {"extra byte", [](auto& b) { b.push_back(0); }, Result::ErrFileBad},
        {"foreign file", [](auto& b) { std::memcpy(b.data(), "RIFF", 4); }, Result::ErrFileUnsupported},
        {"later version", [](auto& b) { b[4] = 2; }, Result::ErrFileUnsupported},
        // Checksum right, content wrong: an event count far beyond the data.
        {"count too large",
         [](auto& b) {
             // Byte 52, the first of the event count's four bytes; the fixture's real count is 4.
             b[16 + 4 + 4 + 18 + 10] = 0xFF;
             Reseal(b);
         },
         Result::ErrFileBad},
        // A NaN in the first event's volume, resealed.
        {"NaN volume",
         [](auto& b) {
             // The terms walk the fields up to byte 99; the 10s match the length of "vca:/Tones"
             // and the 11 that of "event:/Tone", so renaming either in the fixture moves the
             // target.
             const size_t volume = 16 + 4 + 4 + 16 + 2 + 10 + 4 + 16 + 2 + 11 + 1 + 1 + 2 + 10;
             const std::uint32_t nan = 0x7FC00000u;
             std::memcpy(&b[volume], &nan, 4);
             Reseal(b);
         },
         Result::ErrFileBad},
    };
    for (const DamageCase& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        BankData bank;
        EXPECT_EQ(ParseBank(bytes, bank), c.expected) << c.what;
    }
}

TEST(BankFile, MissingFileIsNotFound)
{
    BankData bank;
    EXPECT_EQ(ReadBankFile(Tovel::Testing::AudioFixture("NoSuch.bank"), bank), Result::ErrFileNotFound);
}

TEST(Guid, RoundTripsTheBracedTextForm)
{
    Guid guid;
    ASSERT_TRUE(Guid::Parse("{0127c273-b386-522c-a572-3c1d9acba37f}", guid));
    // Bytes follow the text from left to right; a layout with the first group stored low byte
    // first would give 0x73 here.
    EXPECT_EQ(guid.bytes[0], 0x01);
    EXPECT_EQ(guid.bytes[15], 0x7f);
    EXPECT_EQ(guid.ToString(), "{0127c273-b386-522c-a572-3c1d9acba37f}");
    // In turn: empty, no braces, one byte short, a wrong separator, a digit that is not
    // hexadecimal.
    for (const char* bad : {"", "0127c273-b386-522c-a572-3c1d9acba37f", "{0127c273-b386-522c-a572-3c1d9acba37}",
                            "{0127c273xb386-522c-a572-3c1d9acba37f}", "{0127c273-b386-522c-a572-3c1d9acba3zf}"}) {
        // Starts as the good value, so the comparison shows that a failed Parse leaves its output
        // alone.
        Guid untouched = guid;
        EXPECT_FALSE(Guid::Parse(bad, untouched)) << bad;
        EXPECT_EQ(untouched, guid);
    }
}

} // namespace

// A streamed sound decodes a little at a time: its start and every refill
// stay a small part of a turn, however long the file.
#include "audio/eventaudio/Output.h"
#include "audio/eventaudio/Voice.h"

#include <gtest/gtest.h>

namespace Tovel::EventAudio {
namespace {

constexpr const char* LongMusic = "Assets/Audio/Music/Level01.ogg";
// A third of a second at 44.1 kHz: the most a start or a turn may decode.
constexpr size_t MostFramesAtOnce = 14700;

TEST(VoiceStream, StartAndEachRefillDecodeLittle)
{
    Output output;
    if (!output.Open(4))
        GTEST_SKIP() << "no audio device (ALSOFT_DRIVERS=null gives one)";
    // Not playing, so nothing is used up: every refill goes to a fresh buffer.
    Voice voice(output, LongMusic, false);
    ASSERT_TRUE(voice.Audible());
    size_t decoded = voice.DecodedFrames();
    EXPECT_GT(decoded, 0u);
    EXPECT_LE(decoded, MostFramesAtOnce) << "the start decoded too much at once";
    bool grew = false;
    for (int turn = 0; turn < 40; ++turn) {
        voice.Service();
        const size_t now = voice.DecodedFrames();
        EXPECT_LE(now - decoded, MostFramesAtOnce) << "turn " << turn;
        grew = grew || now > decoded;
        decoded = now;
    }
    EXPECT_TRUE(grew) << "the stream never filled ahead";
    // The ring is full by now: a second and a half queued, no more.
    EXPECT_LE(decoded, 16u * 4096u);
    EXPECT_GE(decoded, 44100u);
}

} // namespace
} // namespace Tovel::EventAudio

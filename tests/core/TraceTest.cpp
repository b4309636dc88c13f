/*
 * Captures standard output to pin down how trace lines are filtered by level, prefixed, raised as
 * errors and collapsed when they repeat. Lines come from direct Print, Write and Status calls or
 * from a TraceRecord, which gathers text and prints it when its scope ends or its level changes.
 * The threshold, the clock and the memory of seen lines are shared by the whole process, so the
 * tests set the threshold themselves and the repeat tests also flush the memory and step a clock
 * of their own.
 */
#include "core/Trace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Tovel {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(TraceLog, LevelsBelowTheThresholdAreSilentAndOthersPrefixed)
{
    struct Case {
        int level;
        const char* expected;
    } cases[] = {
        {Trace::EVENTS, ""},
        {Trace::PEDANTIC, ""},
        {Trace::DEBUG, ""},
        {Trace::MODERATE, "~MODERATE~ value 42\n"},
        {7, "~TRACE_BAD~ value 42\n"},
    };
    Trace::SetThreshold(Trace::MODERATE);
    for (const Case& c : cases) {
        CaptureStdout();
        Trace::Print(c.level, "value %d", 42);
        EXPECT_EQ(GetCapturedStdout(), c.expected) << "level " << c.level;
    }
}

TEST(TraceLog, PrefixesKeepTheirWidth)
{
    // The width of 11 counts the trailing space: "~MODERATE~ " is 10 + 1, and "  ~EVENTS~ " is
    // padded in front with 2 to get 2 + 8 + 1. The loop relies on the levels being consecutive
    // integers.
    for (int level = Trace::EVENTS; level <= Trace::SEVERE; ++level)
        EXPECT_EQ(std::string(Trace::Prefix(level)).size(), 11u) << level;
    EXPECT_STREQ(Trace::Prefix(Trace::EVENTS), "  ~EVENTS~ ");
    EXPECT_STREQ(Trace::Prefix(Trace::SEVERE), "  ~SEVERE~ ");
}

TEST(TraceLog, SevereWritesThenRaisesTheFormattedText)
{
    struct Case {
        int threshold;
        const char* expectedOutput;
    } cases[] = {
        {Trace::MODERATE, "  ~SEVERE~ broken bank 7\n"},
        {Trace::SEVERE + 1, ""}, // silenced, but a program fault still raises
    };
    for (const Case& c : cases) {
        Trace::SetThreshold(c.threshold);
        CaptureStdout();
        try {
            Trace::Print(Trace::SEVERE, "broken %s %d", "bank", 7);
            // Reached when Print returns instead of throwing. ADD_FAILURE does not leave the test,
            // so the capture is still closed below.
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "broken bank 7");
        }
        EXPECT_EQ(GetCapturedStdout(), c.expectedOutput) << "threshold " << c.threshold;
    }
    // The last case leaves the threshold above SEVERE, which would silence lines in tests that run
    // later in the same process.
    Trace::SetThreshold(Trace::MODERATE);
}

TEST(TraceLog, LongLinesAreWrittenWhole)
{
    // Two words and the bar make 5000 + 1 + 5000 = 10001 characters, so a formatter that cut its
    // text at a smaller fixed buffer would fail here.
    const std::string word(5000, 'w');
    Trace::SetThreshold(Trace::MODERATE);
    CaptureStdout();
    Trace::Print(Trace::MODERATE, "%s|%s", word.c_str(), word.c_str());
    EXPECT_EQ(GetCapturedStdout(), "~MODERATE~ " + word + "|" + word + "\n");
}

TEST(TraceRecordHeader, AlignsTheFunctionAndLineToColumn45)
{
    // A header is "(line): " plus the name without its leading "Tovel::", and the padding is its
    // distance from 45 in either direction. "(125): StudioSystem::Init" has 7 + 18 = 25 characters
    // and gets 20 spaces; a header of 50 gets 5. Only the leading namespace goes: the inner one in
    // "Mid::Tovel::x" stays.
    struct Case {
        std::string name;
        int line;
        std::string expected;
    } cases[] = {
        {"Tovel::StudioSystem::Init", 125, std::string(20, ' ') + "(125): StudioSystem::Init"},
        {std::string(40, 'y'), 1, "(1): " + std::string(40, 'y')},      // exactly 45: no padding
        {std::string(45, 'z'), 1, "     (1): " + std::string(45, 'z')}, // 50 long: 5 spaces
        {"Tovel::Mid::Tovel::x", 7, std::string(27, ' ') + "(7): Mid::Tovel::x"},
    };
    Trace::SetThreshold(Trace::MODERATE);
    for (const Case& c : cases) {
        TraceRecord record(c.name, c.line); // released at DEBUG: prints nothing
        EXPECT_EQ(record.Header(), c.expected) << c.name;
        EXPECT_EQ(record.Text(), c.expected);
        EXPECT_EQ(record.Level(), Trace::DEBUG);
    }
}

TEST(TraceRecordLine, PrintsHeaderAndTextAtTheChosenLevel)
{
    Trace::SetThreshold(Trace::MODERATE);
    CaptureStdout();
    {
        TraceRecord fresh("Tovel::StudioSystem::Init", 125);
        fresh.SetLevel(Trace::MODERATE); // text equals header: nothing printed yet
        EXPECT_EQ(GetCapturedStdout(), "");
        // Reading the capture also ended it, so a new one has to be open before the record leaves
        // its scope and prints.
        CaptureStdout();
        fresh.Append("FMOD error 18 - file not found");
    }
    EXPECT_EQ(GetCapturedStdout(),
              "~MODERATE~ " + std::string(20, ' ') + "(125): StudioSystem::InitFMOD error 18 - file not found\n");

    CaptureStdout();
    {
        TraceRecord record("Tovel::X::Y", 9);
        record.SetLevel(Trace::MODERATE);
        record.Append("first");
        record.SetLevel(Trace::DEBUG); // flushes "first" at MODERATE, restarts
        record.Append("second");       // released at DEBUG: below the threshold
    }
    const std::string out = GetCapturedStdout();
    // Searching for the tail of the line keeps this check independent of the padding. The newline
    // straight after "first" shows that the flushed line did not pick up the later text.
    EXPECT_NE(out.find("X::Yfirst\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("second"), std::string::npos) << out;
}

TEST(TraceRecordLine, SevereRecordWritesWithoutRaising)
{
    Trace::SetThreshold(Trace::MODERATE);
    CaptureStdout();
    // The record prints from its destructor. Destructors are noexcept by default, so an exception
    // escaping from there would end the program, unlike a direct Print at SEVERE, which does
    // throw. The expected padding is 45 - 9 = 36, as "(3): X::Y" has 9 characters.
    EXPECT_NO_THROW({
        TraceRecord record("Tovel::X::Y", 3);
        record.SetLevel(Trace::SEVERE);
        record.Append("lost device");
    });
    EXPECT_NE(GetCapturedStdout().find("~SEVERE~ " + std::string(36, ' ') + "(3): X::Ylost device\n"),
              std::string::npos);
}

// A clock the repeat tests step by hand.
int64_t fakeNow = 0;
int64_t FakeClock()
{
    return fakeNow;
}

class TraceRepeats : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trace::SetThreshold(Trace::MODERATE);
        // Forgets lines seen by earlier tests. Otherwise the first print of the same text here
        // could be counted as a repeat and stay unwritten.
        Trace::FlushRepeats();
        fakeNow = 1'000;
        Trace::SetClock(&FakeClock);
    }
    void TearDown() override
    {
        // Flushes while the fake clock is still in place, so no line remembered under its times is
        // left to be measured against another clock.
        Trace::FlushRepeats();
        Trace::SetClock(nullptr);
    }
    static void Advance(int64_t ns) { fakeNow += ns; }
};

TEST_F(TraceRepeats, ARepeatedLineIsWrittenOnceThenCountedEveryFewSeconds)
{
    CaptureStdout();
    // Frame 0 prints the line. Frame 250 comes one full period later and reports repeats 1 to 250,
    // frame 500 reports 251 to 500, and frames 501 to 599 leave 99 uncounted. This needs
    // RepeatReportNs to divide evenly by 250.
    for (int frame = 0; frame < 600; ++frame) { // a failing play every frame for two report periods and more
        Trace::Print(Trace::MODERATE, "event \"%s\" cannot start", "Player_Jump");
        Advance(Trace::RepeatReportNs / 250);
    }
    EXPECT_EQ(GetCapturedStdout(), "~MODERATE~ event \"Player_Jump\" cannot start\n"
                                   "~MODERATE~ event \"Player_Jump\" cannot start \u2026 repeated 250 times\n"
                                   "~MODERATE~ event \"Player_Jump\" cannot start \u2026 repeated 250 times\n");

    CaptureStdout();
    Trace::FlushRepeats(); // the 99 since the last report
    EXPECT_EQ(GetCapturedStdout(), "~MODERATE~ event \"Player_Jump\" cannot start \u2026 repeated 99 times\n");
    CaptureStdout();
    Trace::FlushRepeats();                                                     // nothing left to report
    Trace::Print(Trace::MODERATE, "event \"%s\" cannot start", "Player_Jump"); // forgotten: prints afresh
    EXPECT_EQ(GetCapturedStdout(), "~MODERATE~ event \"Player_Jump\" cannot start\n");
}

TEST_F(TraceRepeats, LinesCountApartByTextAndLevel)
{
    CaptureStdout();
    // The fake clock stands still here, so no periodic report can mix into the output: the first
    // pass prints four lines and the other two passes are only counted. Level 7 with the same text
    // as a MODERATE line has a count of its own, and a record's line is counted like a printed
    // one.
    for (int i = 0; i < 3; ++i) {
        Trace::Print(Trace::MODERATE, "bank \"%s\" missing", "SFX.bank");
        Trace::Print(Trace::MODERATE, "bank \"%s\" missing", "Music.bank");
        Trace::Write(7, "bank \"SFX.bank\" missing");
        {
            TraceRecord record("Tovel::StudioSystem::Play", 12);
            record.SetLevel(Trace::MODERATE);
            record.Append("FMOD error 1");
        }
    }
    const std::string interleaved = GetCapturedStdout();
    EXPECT_EQ(interleaved, "~MODERATE~ bank \"SFX.bank\" missing\n"
                           "~MODERATE~ bank \"Music.bank\" missing\n"
                           "~TRACE_BAD~ bank \"SFX.bank\" missing\n"
                           "~MODERATE~ " +
                               std::string(21, ' ') + "(12): StudioSystem::PlayFMOD error 1\n");
    CaptureStdout();
    Trace::FlushRepeats();
    const std::string counts = GetCapturedStdout();
    // The counts are searched for one by one, so the order in which the flush reports them is left
    // open.
    EXPECT_NE(counts.find("~MODERATE~ bank \"SFX.bank\" missing \u2026 repeated 2 times\n"), std::string::npos)
        << counts;
    EXPECT_NE(counts.find("~TRACE_BAD~ bank \"SFX.bank\" missing \u2026 repeated 2 times\n"), std::string::npos)
        << counts;
    EXPECT_NE(counts.find("StudioSystem::PlayFMOD error 1 \u2026 repeated 2 times\n"), std::string::npos) << counts;
}

TEST_F(TraceRepeats, StatusLinesAndSilencedLinesAreNeverCounted)
{
    CaptureStdout();
    for (int i = 0; i < 3; ++i) {
        Trace::Status(Trace::MODERATE, "Menu System: page %d shown", 0);
        Trace::Print(Trace::DEBUG, "below the threshold");
    }
    // Identical status lines were printed three times in full, and this flush adds nothing.
    // Neither they nor the silenced lines entered the memory of repeats.
    Trace::FlushRepeats();
    EXPECT_EQ(GetCapturedStdout(), "~MODERATE~ Menu System: page 0 shown\n"
                                   "~MODERATE~ Menu System: page 0 shown\n"
                                   "~MODERATE~ Menu System: page 0 shown\n");
}

TEST_F(TraceRepeats, EndlesslyDifferentLinesStayBounded)
{
    // Every line new: each prints, and the memory of seen lines is emptied
    // (with its counts reported) instead of growing.
    CaptureStdout();
    Trace::Print(Trace::MODERATE, "frame line");
    Trace::Print(Trace::MODERATE, "frame line");
    for (int i = 0; i < 2000; ++i)
        Trace::Print(Trace::MODERATE, "position %d", i);
    // The 2000 different lines have pushed "frame line" out of the memory, so it prints in full
    // again. Its one pending repeat was reported on the way, and as the clock never moved, only
    // the emptying can have caused that report.
    Trace::Print(Trace::MODERATE, "frame line");
    const std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("~MODERATE~ position 1999\n"), std::string::npos);
    EXPECT_NE(out.find("~MODERATE~ frame line \u2026 repeated 1 time\n"), std::string::npos);
    // The last plain "frame line" must be the very end of the output. Its position therefore
    // equals the total length minus its own length.
    EXPECT_EQ(out.rfind("~MODERATE~ frame line\n"), out.size() - std::string("~MODERATE~ frame line\n").size());
}

} // namespace
} // namespace Tovel

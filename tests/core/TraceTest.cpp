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
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "broken bank 7");
        }
        EXPECT_EQ(GetCapturedStdout(), c.expectedOutput) << "threshold " << c.threshold;
    }
    Trace::SetThreshold(Trace::MODERATE);
}

TEST(TraceLog, LongLinesAreWrittenWhole)
{
    const std::string word(5000, 'w');
    Trace::SetThreshold(Trace::MODERATE);
    CaptureStdout();
    Trace::Print(Trace::MODERATE, "%s|%s", word.c_str(), word.c_str());
    EXPECT_EQ(GetCapturedStdout(), "~MODERATE~ " + word + "|" + word + "\n");
}

TEST(TraceRecordHeader, AlignsTheFunctionAndLineToColumn45)
{
    struct Case {
        std::string name;
        int line;
        std::string expected;
    } cases[] = {
        {"Tovel::StudioSystem::Init", 125, std::string(20, ' ') + "(125): StudioSystem::Init"},
        {std::string(40, 'y'), 1, "(1): " + std::string(40, 'y')},  // exactly 45: no padding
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
    EXPECT_NE(out.find("X::Yfirst\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("second"), std::string::npos) << out;
}

TEST(TraceRecordLine, SevereRecordWritesWithoutRaising)
{
    Trace::SetThreshold(Trace::MODERATE);
    CaptureStdout();
    EXPECT_NO_THROW({
        TraceRecord record("Tovel::X::Y", 3);
        record.SetLevel(Trace::SEVERE);
        record.Append("lost device");
    });
    EXPECT_NE(GetCapturedStdout().find("~SEVERE~ " + std::string(36, ' ') + "(3): X::Ylost device\n"),
              std::string::npos);
}

} // namespace
} // namespace Tovel

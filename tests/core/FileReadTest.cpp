/*
 * Checks that ReadWholeFile and ReadFileText return a file's bytes unchanged, and that on failure
 * the first gives nullopt with a reason while the second gives just an empty text.
 */
#include "core/FileRead.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace Tovel {
namespace {

TEST(FileRead, ReturnsTheBytesUnchanged)
{
    const std::string path = testing::TempDir() + "file_text.json";
    // Line ends, a tab, a NUL byte and more than one read's worth of bytes.
    std::string text = "{\n\t\"_name\": \"Golden Leaf\",\r\n  \"x\": 1 }\n";
    // Built with a count, since a plain literal would end at the NUL.
    text += std::string(1, '\0') + std::string(200'000, 'x');
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(ReadFileText(path), text);
    EXPECT_EQ(ReadWholeFile(path), text);
    std::remove(path.c_str());
    EXPECT_EQ(ReadFileText(path), "");
}

TEST(FileRead, SaysWhyNothingWasRead)
{
    struct Case {
        const char* what;
        std::string path;
        ReadFailure failure;
    } cases[] = {
        {"missing file", testing::TempDir() + "no_such_file.json", ReadFailure::CannotOpen},
        {"a folder", testing::TempDir(), ReadFailure::CannotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a reason neither case expects, so a read that leaves it unset is noticed.
        ReadFailure failure = ReadFailure::Refused;
        EXPECT_EQ(ReadWholeFile(c.path, &failure), std::nullopt);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(ReadFileText(c.path), "");
    }
}

} // namespace
} // namespace Tovel

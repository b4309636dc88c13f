#include "Readers.h"

#include "graphics/GraphicsTestSupport.h"

#include "core/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Tovel::Fuzz {
namespace {

namespace fs = std::filesystem;

// Inputs that once crashed, hung or leaked, one folder per reader.
const fs::path kRegressions = fs::path(TOVEL_TEST_DATA) / "fuzz";
// The fuzz targets' seeds: our own assets, which every reader must take.
const fs::path kSeeds = fs::path(TOVEL_TEST_SOURCE) / ".." / "fuzz" / "corpus";

std::vector<uint8_t> Bytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Outcome {
    bool accepted;
    long lines;
    std::string output;
};

Outcome Feed(const Reader& reader, const fs::path& path)
{
    const std::vector<uint8_t> bytes = Bytes(path);
    testing::internal::CaptureStdout();
    const bool accepted = reader.feed(bytes);
    std::string output = testing::internal::GetCapturedStdout();
    return {accepted, std::count(output.begin(), output.end(), '\n'), std::move(output)};
}

// Every file of every reader's folder under `root`, with its reader.
std::vector<std::pair<const Reader*, fs::path>> Cases(const fs::path& root)
{
    std::vector<std::pair<const Reader*, fs::path>> cases;
    for (const fs::directory_entry& folder : fs::directory_iterator(root)) {
        const Reader* reader = FindReader(folder.path().filename().string());
        EXPECT_NE(reader, nullptr) << folder.path() << " names no reader";
        if (!reader)
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path()))
            cases.emplace_back(reader, file.path());
    }
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return cases;
}

// The level readers load sprites: with the game window open the images are
// uploaded as in the game, instead of staying in the texture cache as
// never-uploaded records that later cases in the same process would get.
class FuzzRegressions : public Testing::GraphicsTest {};
using FuzzSeeds = FuzzRegressions;

// Run under the sanitizers, a crash, leak or undefined behaviour fails the
// suite; here each input must also end as one trace line or a clean accept.
// An input the reader repairs (a duplicate it drops) is accepted with the one
// line that says so.
TEST_F(FuzzRegressions, SavedInputsGiveOneTraceLineOrAreAccepted)
{
    const auto cases = Cases(kRegressions);
    ASSERT_FALSE(cases.empty());
    for (const auto& [reader, path] : cases) {
        SCOPED_TRACE(path.string());
        Trace::FlushRepeats(); // each input's line counts, even one another input gave
        const Outcome outcome = Feed(*reader, path);
        if (reader->tracesEachLine)
            EXPECT_TRUE(outcome.accepted || outcome.lines >= 1) << outcome.output;
        else if (outcome.accepted)
            EXPECT_LE(outcome.lines, 1) << outcome.output;
        else
            EXPECT_EQ(outcome.lines, 1) << outcome.output;
    }
}

TEST(FuzzReaders, EveryReaderHasSavedInputsAndSeeds)
{
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        EXPECT_TRUE(fs::is_directory(kSeeds / reader.name));
        EXPECT_TRUE(fs::is_directory(kRegressions / reader.name));
    }
}

TEST_F(FuzzSeeds, OurOwnAssetsAreAccepted)
{
    const auto cases = Cases(kSeeds);
    ASSERT_FALSE(cases.empty());
    for (const auto& [reader, path] : cases) {
        SCOPED_TRACE(path.string());
        const Outcome outcome = Feed(*reader, path);
        EXPECT_TRUE(outcome.accepted) << outcome.output;
        // The level tests' maps hold broken templates on purpose, reported.
        if (!reader->tracesEachLine) {
            EXPECT_EQ(outcome.lines, 0) << outcome.output;
        }
    }
}

} // namespace
} // namespace Tovel::Fuzz

/*
 * Copies the game's data files into a temporary folder, damages that copy and checks the sentence
 * FindEssentialProblem returns for it, where an empty string means nothing essential is wrong.
 * SetUp builds the copy and TearDown deletes it, and the table test also calls both by hand so
 * that one case's damage never reaches the next. The source path is relative, so the tests have to
 * run from the directory that holds "Assets".
 */
#include "scenes/EssentialFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace Tovel {
namespace {

namespace fs = std::filesystem;

// A copy of the files the check reads (the shaders, the maps, the hero and
// the buttons), taken from the game's own data folder and then broken one
// way per case.
class EssentialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tovel-essential-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        assets = root / "Assets";
        const fs::path real = fs::path("Assets");
        for (const char* folder : {"Data/Shaders", "Data/JSON/LevelFiles", "Data/JSON/UI"}) {
            // copy_file does not create parent folders, so they are made first. The copy is one
            // level deep: subfolders are skipped by the is_regular_file test.
            fs::create_directories(assets / folder);
            for (const auto& entry : fs::directory_iterator(real / folder))
                if (entry.is_regular_file())
                    fs::copy_file(entry.path(), assets / folder / entry.path().filename());
        }
        fs::copy_file(real / "Data/JSON/Slime.json", assets / "Data/JSON/Slime.json");
    }
    void TearDown() override { fs::remove_all(root); }

    static void Write(const fs::path& file, const std::string& text)
    {
        // Binary mode keeps the garbage bytes of the hero case unchanged, and empty text leaves a
        // file of zero length. The temporary stream closes at the end of the statement, so the
        // text is written out before the check reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static void Truncate(const fs::path& file)
    {
        // The text is held in memory before Write empties the same file. The half is rounded down:
        // 101 bytes keep the first 50.
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Write(file, text.substr(0, text.size() / 2));
    }

    fs::path root;
    fs::path assets;
};

TEST_F(EssentialFiles, AWholeCopyHasNoProblem)
{
    EXPECT_EQ(FindEssentialProblem(assets.string()), "");
}

TEST_F(EssentialFiles, EachBrokenFileIsNamedInOneSentence)
{
    // The two strings are searched for separately, so their order in the sentence is not checked.
    // The tile set case uses this to put the path in `problem` instead of `file`.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakIt;
        std::string file;    // named in the sentence
        std::string problem; // part of the sentence
    } cases[] = {
        {"the whole folder", [](const fs::path& a) { fs::remove_all(a); }, "no \"Assets\" folder in \"",
         "must sit beside the executable"},
        {"a missing shader", [](const fs::path& a) { fs::remove(a / "Data/Shaders/debug.frag"); },
         "/Data/Shaders/debug.frag\"", "is missing or empty"},
        {"an empty shader", [](const fs::path& a) { Write(a / "Data/Shaders/skeletonVert.vert", ""); },
         "/Data/Shaders/skeletonVert.vert\"", "is missing or empty"},
        {"a truncated level map",
         [](const fs::path& a) { Truncate(a / "Data/JSON/LevelFiles/engine_puzzles_M3-PAX.json"); },
         "/Data/JSON/LevelFiles/engine_puzzles_M3-PAX.json\"", "is not valid JSON"},
        {"a map without layers",
         [](const fs::path& a) { Write(a / "Data/JSON/LevelFiles/engine_puzzles_M3_dirt-PAX.json", "{\"width\": 3}"); },
         "/Data/JSON/LevelFiles/engine_puzzles_M3_dirt-PAX.json\"", "has no \"layers\" array"},
        {"a missing tile set", [](const fs::path& a) { fs::remove(a / "Data/JSON/LevelFiles/mire_foreground.json"); },
         "tile set \"", "/Data/JSON/LevelFiles/mire_foreground.json\" of \""},
        {"a missing hero", [](const fs::path& a) { fs::remove(a / "Data/JSON/Slime.json"); }, "/Data/JSON/Slime.json\"",
         "cannot be read"},
        {"a hero of garbage",
         [](const fs::path& a) { Write(a / "Data/JSON/Slime.json", std::string("\x89\x01\xff", 3)); },
         "/Data/JSON/Slime.json\"", "is not valid JSON"},
        {"a hero without its member", [](const fs::path& a) { Write(a / "Data/JSON/Slime.json", "{\"Rock\": {}}"); },
         "/Data/JSON/Slime.json\"", "has no \"Slime\" object"},
        {"a missing Play button", [](const fs::path& a) { fs::remove(a / "Data/JSON/UI/ButtonPlay.json"); },
         "/Data/JSON/UI/ButtonPlay.json\"", "cannot be read"},
        {"a truncated Yes button", [](const fs::path& a) { Truncate(a / "Data/JSON/UI/ButtonYes.json"); },
         "/Data/JSON/UI/ButtonYes.json\"", "is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy left by the previous case, or by the fixture's own SetUp for the first
        // one. The last case's copy is left to the fixture's TearDown.
        TearDown();
        SetUp();
        c.breakIt(assets);
        const std::string problem = FindEssentialProblem(assets.string());
        EXPECT_NE(problem.find(c.file), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
}

TEST_F(EssentialFiles, LabelsAndPicturesAreNotEssential)
{
    // A page without its caption or its backdrop still works: those files get
    // their own trace line when the page is shown.
    fs::remove(assets / "Data/JSON/UI/TextBoxAreYouSure.json");
    // A lone brace is not valid JSON, so this file would be reported if the check parsed it as it
    // does the buttons.
    Write(assets / "Data/JSON/UI/IconCreditsBG.json", "{");
    EXPECT_EQ(FindEssentialProblem(assets.string()), "");
}

} // namespace
} // namespace Tovel

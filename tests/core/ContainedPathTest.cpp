/*
 * Checks the path rules that keep a file named inside another file within one folder tree.
 * ContainmentRoot picks the tree from the path of the referring file, and JoinInside resolves a
 * relative name against a folder and gives nothing when the result leaves that tree. The cases
 * work on text alone and need no files on disk.
 */
#include "core/ContainedPath.h"

#include <gtest/gtest.h>

namespace Tovel {
namespace {

TEST(ContainedPathTest, RootIsTheAssetsFolderAboveElseTheFilesOwnFolder)
{
    EXPECT_EQ(ContainmentRoot("Assets/Data/JSON/LevelFiles/level.json"), "Assets");
    EXPECT_EQ(ContainmentRoot("/game/Assets/Data/JSON/level.json"), "/game/Assets");
    EXPECT_EQ(ContainmentRoot("/work/tests/data/levels/grid.json"), "/work/tests/data/levels");
    EXPECT_EQ(ContainmentRoot("grid.json"), "");
}

TEST(ContainedPathTest, JoinsInsideTheRootAndRefusesTheRest)
{
    struct Case {
        const char* folder;
        const char* relative;
        const char* root;
        const char* expected; // null: refused
    };
    // LevelFiles lies three levels below Assets. From LevelFiles/tiles four steps up end at
    // Assets, which is allowed; from LevelFiles itself they end above it. Assets2 and levels2
    // begin with the root's text but are other folders, so the root must match as a whole folder
    // name.
    const Case cases[] = {
        {"Assets/Data/JSON/LevelFiles", "../Rock.json", "Assets", "Assets/Data/JSON/Rock.json"},
        {"Assets/Data/JSON/LevelFiles", "tiles/../../../../Art/Tiles/ground.png", "Assets",
         "Assets/Art/Tiles/ground.png"},
        {"Assets/Data/JSON/LevelFiles", "./ground.json", "Assets", "Assets/Data/JSON/LevelFiles/ground.json"},
        {"Assets/Data/JSON/LevelFiles", "../../../../secret.json", "Assets", nullptr},
        {"Assets/Data/JSON/LevelFiles", "../../../../Assets2/x.json", "Assets", nullptr},
        {"Assets/Data/JSON/LevelFiles", "/etc/passwd", "Assets", nullptr},
        {"Assets/Data/JSON/LevelFiles", "", "Assets", nullptr},
        {"/data/levels", "images/tiles.png", "/data/levels", "/data/levels/images/tiles.png"},
        {"/data/levels", "../levels2/tiles.png", "/data/levels", nullptr},
        {"", "tiles.png", "", "tiles.png"},
        {"", "../tiles.png", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.relative);
        const auto joined = JoinInside(c.folder, c.relative, c.root);
        if (c.expected) {
            // Stops the case here when nothing came back, since the next line reads the value.
            ASSERT_TRUE(joined);
            EXPECT_EQ(*joined, c.expected);
        } else {
            EXPECT_FALSE(joined) << *joined;
        }
    }
}

// A plain name has no folder to be resolved against, so climbing, absolute and empty names are
// refused, and so are backslashes used as separators.
TEST(ContainedPathTest, PlainAssetNames)
{
    EXPECT_TRUE(IsPlainAssetName("Rock.json"));
    EXPECT_TRUE(IsPlainAssetName("UI/Text/play.png"));
    EXPECT_FALSE(IsPlainAssetName(""));
    EXPECT_FALSE(IsPlainAssetName("../Rock.json"));
    EXPECT_FALSE(IsPlainAssetName("UI/../../x.png"));
    EXPECT_FALSE(IsPlainAssetName("/etc/passwd"));
    EXPECT_FALSE(IsPlainAssetName("UI\\..\\x.png"));
}

// A bare file name has an empty folder, not a dot.
TEST(ContainedPathTest, FolderAndFileName)
{
    EXPECT_EQ(FolderOf("a/b/c.json"), "a/b");
    EXPECT_EQ(FileNameOf("a/b/c.json"), "c.json");
    EXPECT_EQ(FolderOf("c.json"), "");
    EXPECT_EQ(FileNameOf("c.json"), "c.json");
}

} // namespace
} // namespace Tovel

#include "audio/eventaudio/BankFile.h"
#include "core/AssetPaths.h"
#include "core/FileRead.h"
#include "graphics/ImageFile.h"
#include "graphics/skeleton/Atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace Tovel {
namespace {

namespace fs = std::filesystem;

// An asset tree with links in it: some stay inside, some lead out to a
// folder beside it that holds a "secret" the game must not read.
class AssetLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tovel-links-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "outside");
        fs::create_directories(root / "real/Assets/Data/JSON");
        fs::create_directories(root / "real/Assets/Art");
        std::ofstream(root / "outside/secret.json") << "{\"Slime\": {}}";
        std::ofstream(root / "outside/secret.png") << "\x89PNG";
        std::ofstream(root / "outside/secret.atlas") << "page.png\nsize: 8,8\n";
        std::ofstream(root / "outside/secret.bank") << "RIFF";
        std::ofstream(root / "real/Assets/Data/JSON/Slime.json") << "{\"Slime\": {}}";
        fs::create_symlink(root / "outside/secret.json", root / "real/Assets/Data/JSON/Escape.json");
        fs::create_symlink(root / "outside/secret.png", root / "real/Assets/Art/escape.png");
        fs::create_symlink(root / "outside/secret.atlas", root / "real/Assets/Art/escape.atlas");
        fs::create_symlink(root / "outside/secret.bank", root / "real/Assets/Art/escape.bank");
        fs::create_symlink(root / "outside", root / "real/Assets/Art/Linked");      // a folder
        fs::create_symlink("Slime.json", root / "real/Assets/Data/JSON/Hero.json"); // stays inside
        // The data folder itself may be a link, as in the build folder.
        fs::create_directories(root / "bin");
        fs::create_symlink(root / "real/Assets", root / "bin/Assets");
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Under(const std::string& relative) const { return (root / "bin" / relative).string(); }

    fs::path root;
};

TEST_F(AssetLinks, PathsAreCheckedWhereTheyLead)
{
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"Assets/Data/JSON/Slime.json", true},   {"Assets/Data/JSON/Hero.json", true},     // a link to a sibling
        {"Assets/Data/JSON/Escape.json", false},                                           // a link to a file outside
        {"Assets/Art/escape.png", false},        {"Assets/Art/Linked/secret.json", false}, // through a linked folder
        {"Assets/Art/missing.png", true},                                                  // opening it fails by itself
        {"Assets/../outside/secret.json", true}, // names no asset folder: not the tree's to refuse
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvesInsideAssets(Under(c.path)), c.inside) << c.path;
}

TEST_F(AssetLinks, EveryReaderRefusesALinkLeadingOutWithOneLineNamingIt)
{
    struct Case {
        const char* path;
        std::function<bool(const std::string&)> read; // true when something was read
    } cases[] = {
        {"Assets/Data/JSON/Escape.json", [](const std::string& p) { return !ReadFileText(p).empty(); }},
        {"Assets/Art/Linked/secret.json", [](const std::string& p) { return !ReadFileText(p).empty(); }},
        {"Assets/Art/escape.png", [](const std::string& p) { return static_cast<bool>(ImageFile::Load(p)); }},
        {"Assets/Art/escape.atlas", [](const std::string& p) { return Skeletal::Atlas::Load(p) != nullptr; }},
        {"Assets/Art/escape.bank",
         [](const std::string& p) {
             EventAudio::BankData bank;
             return EventAudio::ReadBankFile(p, bank) != EventAudio::Result::ErrFileNotFound;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.read(Under(c.path)));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("\"" + Under(c.path) + "\" leads to \"" + (root / "outside").string()), std::string::npos)
            << output;
        EXPECT_NE(output.find("outside the asset folder"), std::string::npos) << output;
    }
    EXPECT_EQ(ReadFileText(Under("Assets/Data/JSON/Hero.json")), "{\"Slime\": {}}");
}

} // namespace
} // namespace Tovel

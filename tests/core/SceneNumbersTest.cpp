/*
 * Compares the scene numbers spelled out in JSON widget files, a Python script and a shell script
 * with the constants of SceneIndex. Each case reads its text from the source tree, picks the
 * numbers out by member name or regular expression, and checks them against SceneRequests or
 * single constants. Each also insists on finding some numbers, so a changed spelling cannot pass
 * by leaving nothing to compare.
 */
#include "core/SceneIndex.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

// The scene numbers live in SceneIndex.h; widget files, the UI art script and
// the scripted game run spell them again because their formats need plain
// numbers. These checks fail as soon as one of them drifts.
namespace Tovel {
namespace {

// The build supplies the macro. Its parent must be the folder that holds Assets, tools and tests,
// as the paths below start there.
const std::filesystem::path SourceRoot = std::filesystem::path(TOVEL_TEST_SOURCE).parent_path();

// A file that cannot be opened gives an empty string and no error; the callers notice because
// parsing or matching then fails.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The numbers a file may ask for. A constant added to SceneIndex has to be added here too before
// files can use it.
const std::set<int>& SceneRequests()
{
    static const std::set<int> requests = {SceneIndex::Credits, SceneIndex::Menu, SceneIndex::Level,
                                           SceneIndex::Intro,   SceneIndex::Quit, SceneIndex::Reload};
    return requests;
}

bool IsSceneEvent(const rapidjson::Value& name)
{
    // The type is tested first because GetString may only be called on a string value.
    return name.IsString() &&
           (std::string(name.GetString()) == "onSceneChange" || std::string(name.GetString()) == "onTrySceneChange");
}

TEST(SceneNumbers, WidgetFilesAskForScenesThatExist)
{
    int sceneButtons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourceRoot / "Assets/Data/JSON/UI")) {
        if (entry.path().extension() != ".json")
            continue;
        rapidjson::Document document;
        document.Parse(ReadText(entry.path()).c_str());
        ASSERT_FALSE(document.HasParseError()) << entry.path();
        for (const auto& widget : std::as_const(document).GetObject()) {
            // HasMember needs an object, so other values are passed over before their members are
            // looked up.
            if (!widget.value.IsObject() || !widget.value.HasMember("_event") || !widget.value.HasMember("_data"))
                continue;
            const auto& events = widget.value["_event"];
            const auto& data = widget.value["_data"];
            for (const char* slot : {"_primary", "_secondary"}) {
                if (!events.HasMember(slot) || !IsSceneEvent(events[slot]))
                    continue;
                SCOPED_TRACE(entry.path().filename().string() + " " + slot);
                // Event and number share a slot name: an onSceneChange under "_primary" of
                // "_event" takes its scene from "_primary" of "_data". GetInt below relies on this
                // check.
                ASSERT_TRUE(data.HasMember(slot) && data[slot].IsInt());
                EXPECT_TRUE(SceneRequests().contains(data[slot].GetInt())) << data[slot].GetInt();
                ++sceneButtons;
            }
        }
    }
    EXPECT_GE(sceneButtons, 2); // at least Play and the confirmation's Yes
}

TEST(SceneNumbers, UiArtScriptMatchesTheSceneIndex)
{
    const std::string script = ReadText(SourceRoot / "tools/make_ui_art.py");
    std::smatch numbers;
    ASSERT_TRUE(
        std::regex_search(script, numbers, std::regex(R"(MENU_SCENE, LEVEL_SCENE, QUIT = (-?\d+), (-?\d+), (-?\d+))")));
    // Index 0 would be the whole match; the three captured numbers start at 1, in the order the
    // pattern names them.
    EXPECT_EQ(std::stoi(numbers[1]), SceneIndex::Menu);
    EXPECT_EQ(std::stoi(numbers[2]), SceneIndex::Level);
    EXPECT_EQ(std::stoi(numbers[3]), SceneIndex::Quit);
}

TEST(SceneNumbers, ScriptedGameRunAwaitsScenesThatExist)
{
    const std::string script = ReadText(SourceRoot / "tests/game/drive_game.sh");
    const std::regex loaded(R"(scene (-?\d+) loaded)");
    std::set<int> awaited;
    // The iterators refer to both the script and the pattern, so these must be named objects that
    // outlive the loop. A text such as "scene 2 loaded" yields 2.
    for (auto it = std::sregex_iterator(script.begin(), script.end(), loaded); it != std::sregex_iterator(); ++it) {
        const int scene = std::stoi((*it)[1]);
        EXPECT_TRUE(SceneRequests().contains(scene)) << scene;
        awaited.insert(scene);
    }
    // The check in the other direction: the run has to wait for each of these scenes, not just
    // avoid unknown ones.
    for (const int scene : {SceneIndex::Intro, SceneIndex::Menu, SceneIndex::Level})
        EXPECT_TRUE(awaited.contains(scene)) << scene;
}

} // namespace
} // namespace Tovel

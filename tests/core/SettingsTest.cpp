/*
 * Tests the Settings store through the files it reads and writes. The SettingsFile cases open a
 * store on a scratch folder, change values through its setters, and often open a second store on
 * the same folder to see what the next start would find. Trace lines go to standard output, where
 * they are captured and counted, since a bad file or folder may cost one line and no more. The
 * SettingsStore cases cover what needs no settings file: a store that was not opened, the choice
 * of the default folder and the volume steps.
 */
#include "SettingsSupport.h"

#include "core/Settings.h"
#include "core/Trace.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Tovel {
namespace {

using Testing::TempFolder;
using Step = Settings::VolumeStep;

// Gives an empty string for a file that cannot be opened.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of the statement, so the text is on disk before a
    // store opens the file.
    std::ofstream(path) << text;
}

// Counts lines, not occurrences: a line that names the text twice adds 1.
int LinesNaming(const std::string& output, const std::string& what)
{
    int count = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        count += line.find(what) != std::string::npos;
    return count;
}

// Stricter than valid JSON: the top level must be an object, so a bare array or number counts as a
// failure.
bool Parses(const std::string& text)
{
    rapidjson::Document json;
    json.Parse(text.c_str());
    return !json.HasParseError() && json.IsObject();
}

class SettingsFile : public ::testing::Test {
protected:
    // Must stay the first member, because the two paths below are built from it in order of
    // declaration. Neither the folder nor the file exists until a case or a store creates it.
    TempFolder scratch;
    fs::path folder = scratch.path / "config" / "mirewick";
    fs::path file = folder / "settings.json";

    Settings::Values EveryValueChanged() const
    {
        Settings::Values values;
        values.steps = {Step::Low, Step::Mute, Step::Medium};
        values.muted = {true, false, true};
        values.allMuted = true;
        values.fullscreen = false;
        values.window = Settings::WindowRect{130, 75, 1024, 576};
        // Pause has no keys, so an empty list has to survive saving and loading as well as a list
        // of two.
        values.bindings = {{"Jump", {"W", "Space"}}, {"WalkLeft", {"A", "Left"}}, {"Pause", {}}};
        return values;
    }
    // Uses the setters one by one, as the game would, so each changed value goes through its own
    // write. The window must be set in the values passed in, because it is dereferenced without a
    // check.
    static void Apply(Settings& settings, const Settings::Values& values)
    {
        for (int group = 0; group < Settings::GroupCount; ++group) {
            settings.SetVolumeStep(static_cast<Settings::SoundGroup>(group), values.steps[group]);
            settings.SetMuted(static_cast<Settings::SoundGroup>(group), values.muted[group]);
        }
        settings.SetAllMuted(values.allMuted);
        settings.SetFullscreen(values.fullscreen);
        settings.SetWindow(*values.window);
        settings.SetBindings(values.bindings);
    }
    // Opens the folder in a new store, as the next start of the game does,
    // and returns the trace lines it wrote.
    std::string Reopen(Settings& settings) const
    {
        // Only one capture of standard output can be active at a time, so Reopen must not be
        // called while a test holds its own.
        testing::internal::CaptureStdout();
        settings.Open(folder);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(SettingsFile, MissingFileGivesTheDefaultsQuietlyAndWritesNothing)
{
    Settings settings;
    EXPECT_EQ(Reopen(settings), "");
    EXPECT_EQ(settings.Current(), Settings::Values{});
    EXPECT_TRUE(settings.Current().fullscreen);
    // Opening must not even create the folder; it appears with the first change, as the next case
    // shows.
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SettingsFile, EveryValueComesBackAtTheNextStart)
{
    const Settings::Values wanted = EveryValueChanged();
    {
        // The inner scope destroys this store before the next one opens, so the values can only
        // come back from the file.
        Settings settings;
        settings.Open(folder);
        Apply(settings, wanted);
        EXPECT_EQ(settings.Current(), wanted);
    }
    Settings next;
    EXPECT_EQ(Reopen(next), "");
    EXPECT_EQ(next.Current(), wanted);
    EXPECT_EQ(next.Bindings(), wanted.bindings);
    // The folder is made private to the user.
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: 0700 leaves read, write and
    // entry to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Three calls to setters give one write: full screen already has the value set, and the second Low
// repeats the first.
TEST_F(SettingsFile, OnlyAChangeWrites)
{
    Settings settings;
    settings.Open(folder);
    settings.SetFullscreen(true); // the default: nothing changes
    EXPECT_EQ(settings.Writes(), 0);
    settings.SetVolumeStep(Settings::Music, Step::Low);
    settings.SetVolumeStep(Settings::Music, Step::Low);
    EXPECT_EQ(settings.Writes(), 1);
}

TEST_F(SettingsFile, UnknownMembersAreWrittenBackAsTheyWere)
{
    WriteText(file, R"({"future": {"color": [1, 2, 3]}, "audio": {"music": {"volume": "low", "pan": 0.5}},
                       "window": {"fullscreen": true, "monitor": "left"}})");
    Settings settings;
    EXPECT_EQ(Reopen(settings), "");
    EXPECT_EQ(settings.Current().steps[Settings::Music], Step::Low);
    // Any change rewrites the file, which is when unknown members could get lost. They are checked
    // at the top level and next to known ones, such as "pan" beside "volume".
    settings.SetFullscreen(false);

    rapidjson::Document json;
    json.Parse(ReadText(file).c_str());
    ASSERT_TRUE(json.IsObject());
    EXPECT_EQ(json["future"]["color"].Size(), 3u);
    EXPECT_DOUBLE_EQ(json["audio"]["music"]["pan"].GetDouble(), 0.5);
    EXPECT_STREQ(json["window"]["monitor"].GetString(), "left");
    EXPECT_FALSE(json["window"]["fullscreen"].GetBool());
    EXPECT_STREQ(json["audio"]["music"]["volume"].GetString(), "low");
}

TEST_F(SettingsFile, HostileFilesGiveTheDefaultsOneTraceLineAndAreReplacedAtTheNextChange)
{
    struct Hostile {
        const char* name;
        std::string text;
        Settings::Values expected; // what still holds
    };
    // For the one file that is partly usable: the music volume has the wrong type, yet the valid
    // "low" of the narration beside it must still be taken over.
    Settings::Values narrationLow;
    narrationLow.steps[Settings::Narration] = Step::Low;
    // The texts are broken JSON, JSON of the wrong shape, or values past a limit. The huge one
    // wraps MaxFileBytes spaces in 11 more characters and so just exceeds the size limit. The
    // binary one passes its length of 5, since the string would otherwise end at the leading NUL.
    const Hostile cases[] = {
        {"empty", "", {}},
        {"not JSON", "volume = high\n", {}},
        {"cut short", R"({"audio": {"music": {"volume": "lo)", {}},
        {"an array", R"([{"audio": {}}])", {}},
        {"trailing rubbish", R"({"audio": {}} {"audio": {}})", {}},
        {"wrong types, the sound part kept",
         R"({"audio": {"music": {"volume": 3, "muted": "yes"}, "narration": {"volume": "low"}, "allMuted": 1},
            "window": {"fullscreen": "no", "x": 1.5, "y": 0, "width": 800, "height": 600},
            "bindings": {"Jump": "Space"}})",
         narrationLow},
        {"audio of the wrong kind", R"({"audio": [1, 2], "window": 7, "bindings": []})", {}},
        {"a window hanging out of range", R"({"window": {"x": 0, "y": 0, "width": 0, "height": 99999999}})", {}},
        {"half a window", R"({"window": {"x": 10, "y": 10}})", {}},
        {"a key name too long", R"({"bindings": {"Jump": [")" + std::string(200, 'K') + R"("]}})", {}},
        {"nested too deep", std::string(100000, '[') + std::string(100000, ']'), {}},
        {"deep inside an object", R"({"x": )" + std::string(40, '[') + std::string(40, ']') + "}", {}},
        {"huge", R"({"pad": ")" + std::string(Settings::MaxFileBytes, ' ') + R"("})", {}},
        {"binary", std::string("\0\xff\xfe{\x01", 5), {}},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        Trace::FlushRepeats(); // each file's line is a first, not a repeat of the last case's
        WriteText(file, c.text);
        Settings settings;
        const std::string output = Reopen(settings);
        // One line for the whole file, however much is wrong with it; the case of wrong types has
        // several bad members and still gets one.
        EXPECT_EQ(LinesNaming(output, file.string()), 1) << output;
        EXPECT_FALSE(settings.ReadCleanly());
        EXPECT_EQ(settings.Current(), c.expected);

        // A change after a bad read must leave a file that parses, carrying both the new value and
        // whatever was kept from the old one.
        settings.SetVolumeStep(Settings::Effects, Step::Medium);
        const std::string replaced = ReadText(file);
        EXPECT_TRUE(Parses(replaced)) << replaced.substr(0, 200);
        Settings again;
        EXPECT_EQ(Reopen(again), "") << "the replaced file reads cleanly";
        EXPECT_TRUE(again.ReadCleanly());
        EXPECT_EQ(again.Current().steps[Settings::Effects], Step::Medium);
        EXPECT_EQ(again.Current().steps[Settings::Narration], c.expected.steps[Settings::Narration]);
    }
}

TEST_F(SettingsFile, FilesThatAreNoFilesAreNotRead)
{
    // A FIFO would block a plain read for ever; a folder cannot be read.
    fs::create_directories(folder);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    Settings fromFifo;
    EXPECT_EQ(LinesNaming(Reopen(fromFifo), file.string()), 1);
    fromFifo.SetFullscreen(false);
    // The change put a regular file in place of the FIFO instead of writing into it, which could
    // block as well.
    EXPECT_TRUE(fs::is_regular_file(file));

    // Frees the name, so that a folder can now stand where the file belongs.
    fs::remove(file);
    fs::create_directories(file);
    // The same path was named a moment ago, and a line equal to the earlier one would be folded
    // away as a repeat.
    Trace::FlushRepeats();
    Settings fromFolder;
    EXPECT_EQ(LinesNaming(Reopen(fromFolder), file.string()), 1);
    EXPECT_EQ(fromFolder.Current(), Settings::Values{});
}

TEST_F(SettingsFile, AChangeReplacesTheFileWholeAndLeavesNoTemporaryBehind)
{
    Settings settings;
    settings.Open(folder);
    settings.SetVolumeStep(Settings::Music, Step::Low);
    const std::string before = ReadText(file);
    // A second name for the old file: writing in place would change it too.
    const fs::path old = scratch.path / "old.json";
    fs::create_hard_link(file, old);
    settings.SetVolumeStep(Settings::Music, Step::Medium);
    EXPECT_EQ(ReadText(old), before);
    EXPECT_NE(ReadText(file), before);
    // Counts the entries of the folder: 1 means that only settings.json is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // One left by a kill between its creation and the rename goes at the next start.
    WriteText(folder / ".settings.json.a1B2c3", "{\"aud");
    Settings next;
    next.Open(folder);
    // The half-written leftover is neither read nor preferred: the value comes from settings.json,
    // and opening alone clears the leftover away, without any change being made.
    EXPECT_EQ(next.Current().steps[Settings::Music], Step::Medium);
    EXPECT_FALSE(fs::exists(folder / ".settings.json.a1B2c3"));
}

TEST_F(SettingsFile, ALinkedFileIsReplacedNotWrittenThrough)
{
    const fs::path elsewhere = scratch.path / "elsewhere.json";
    WriteText(elsewhere, R"({"audio": {"music": {"volume": "low"}}})");
    fs::create_directories(folder);
    fs::create_symlink(elsewhere, file);
    Settings settings;
    settings.Open(folder);
    EXPECT_EQ(settings.Current().steps[Settings::Music], Step::Low);
    // Has to differ from the Low just read, as setting an equal value would write nothing. Reading
    // follows the link, but writing puts a new file in place of the link and leaves its target as
    // it was.
    settings.SetVolumeStep(Settings::Music, Step::High);
    EXPECT_EQ(ReadText(elsewhere), R"({"audio": {"music": {"volume": "low"}}})");
    EXPECT_FALSE(fs::is_symlink(file));
}

TEST_F(SettingsFile, AnUnwritableFolderCostsOneTraceLineAndTheGameGoesOn)
{
    // A folder under a plain file cannot be made, not even by root.
    WriteText(scratch.path / "plain", "x");
    const fs::path blocked = scratch.path / "plain" / "mirewick";
    Settings settings;
    testing::internal::CaptureStdout();
    settings.Open(blocked);
    settings.SetVolumeStep(Settings::Music, Step::Low);
    // A second failing change on purpose: both attempts together may trace only one line.
    settings.SetFullscreen(false);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(LinesNaming(output, "Settings:"), 1) << output;
    // Counts writes that succeeded, so failed attempts leave it at 0.
    EXPECT_EQ(settings.Writes(), 0);
    EXPECT_EQ(settings.Current().steps[Settings::Music], Step::Low) << "kept for this run";
}

// Until a folder is opened, setters have no effect at all. This differs from a store whose folder
// cannot be written, which keeps changes for the run. Opening with no path is refused with a trace
// line and leaves the store detached.
TEST(SettingsStore, DetachedItAnswersTheDefaultsAndForgets)
{
    Settings settings;
    settings.SetVolumeStep(Settings::Music, Step::Mute);
    settings.SetFullscreen(false);
    EXPECT_EQ(settings.Current(), Settings::Values{});
    EXPECT_FALSE(settings.IsOpen());
    testing::internal::CaptureStdout();
    settings.Open({});
    EXPECT_EQ(LinesNaming(testing::internal::GetCapturedStdout(), "no home folder"), 1);
    EXPECT_FALSE(settings.IsOpen());
}

TEST(SettingsStore, FolderFollowsTheConfigurationHome)
{
    struct Case {
        const char* name;
        const char* xdg;  // null: unset
        const char* home; // null: unset
        const char* folder;
    };
    // Only absolute paths count. XDG_CONFIG_HOME comes first, then HOME with .config added: "cfg"
    // with "/home/p" gives "/home/p/.config/mirewick". If neither can be used, the folder is
    // empty, which Open reports as having no home folder.
    const Case cases[] = {
        {"XDG_CONFIG_HOME", "/cfg", "/home/p", "/cfg/mirewick"},
        {"unset", nullptr, "/home/p", "/home/p/.config/mirewick"},
        {"empty is ignored", "", "/home/p", "/home/p/.config/mirewick"},
        {"relative is ignored", "cfg", "/home/p", "/home/p/.config/mirewick"},
        {"no home", nullptr, nullptr, ""},
        {"relative home", nullptr, "home/p", ""},
    };
    // Copied into strings, because the pointers from getenv may no longer be valid once the loop
    // changes the environment.
    const std::string savedXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    // Tells a variable that was unset from one that was set but empty, so that it can be put back
    // the same way.
    const bool hadXdg = getenv("XDG_CONFIG_HOME") != nullptr;
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        // Reads the environment at each call; a folder remembered from the first case would fail
        // the later ones.
        EXPECT_EQ(Settings::DefaultFolder(), fs::path(c.folder));
    }
    put("XDG_CONFIG_HOME", hadXdg ? savedXdg.c_str() : nullptr);
    put("HOME", savedHome.c_str());
}

// StepOf undoes StepVolume for each of the four steps. It looks for a step's own level and does
// not round: 0.5 belongs to none and gives nullopt, not the nearest step.
TEST(SettingsStore, VolumeStepsAreTheAudioLevels)
{
    for (Step step : {Step::Mute, Step::Low, Step::Medium, Step::High})
        EXPECT_EQ(Settings::StepOf(Settings::StepVolume(step)), step);
    EXPECT_FLOAT_EQ(Settings::StepVolume(Step::Medium), 0.66f);
    EXPECT_EQ(Settings::StepOf(0.5f), std::nullopt);
}

} // namespace
} // namespace Tovel

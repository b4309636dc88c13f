#pragma once
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tovel {

// What the player chose and the game keeps between runs: volume steps and
// mutes, fullscreen or window, the window's place and the key bindings.
//
// The store lives in "settings.json" of one folder. Opening reads it; every
// change that alters a value writes the whole file again at once, through a
// temporary file in the same folder that is flushed to disk and renamed over
// the old one, so a kill at any moment leaves the old or the new file.
// A missing file gives the defaults silently; an unreadable, broken, hostile
// or oversized one gives the defaults (per value where the rest is sound) and
// one trace line naming it, and is replaced at the next change. Members the
// game does not know are written back as they were read. A folder that
// cannot be written costs one trace line; the game carries on.
//
// Until Open is called (tests, tools) the store is detached: it answers the
// defaults and forgets every change.
class Settings {
public:
    enum class VolumeStep : int { Mute = 0, Low, Medium, High };
    // In the order of the audio system's VCA selectors.
    enum SoundGroup : int { Music = 0, Effects = 1, Narration = 2 };
    static constexpr int GroupCount = 3;
    // Files larger than this are not read: a settings file is a few hundred bytes.
    static constexpr size_t MaxFileBytes = 256 * 1024;

    struct WindowRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const WindowRect&) const = default;
    };
    using KeyBindings = std::map<std::string, std::vector<std::string>>; // action -> key names

    struct Values {
        std::array<VolumeStep, GroupCount> steps{VolumeStep::High, VolumeStep::High, VolumeStep::High};
        std::array<bool, GroupCount> muted{};
        bool allMuted = false;
        bool fullscreen = true;
        std::optional<WindowRect> window; // the last window, once there was one
        KeyBindings bindings;             // empty: the built-in table
        bool operator==(const Values&) const = default;
    };

    static Settings& Get();
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // "$XDG_CONFIG_HOME/mirewick", or "$HOME/.config/mirewick" when that
    // variable is unset, empty or not an absolute path; empty when neither
    // gives an absolute folder.
    static std::filesystem::path DefaultFolder();

    // Reads `folder`/settings.json and keeps writing there. An empty folder
    // detaches with one trace line (no home folder).
    void Open(const std::filesystem::path& folder);
    // Back to the detached defaults.
    void Close();
    bool IsOpen() const { return !folder_.empty(); }
    // The last Open found a file (or none) with nothing to complain about.
    bool ReadCleanly() const { return readCleanly_; }
    std::filesystem::path File() const;

    const Values& Current() const { return values_; }
    static float StepVolume(VolumeStep step);
    // The step a VCA volume stands for; nullopt when it is none of them.
    static std::optional<VolumeStep> StepOf(float volume);

    void SetVolumeStep(SoundGroup group, VolumeStep step);
    void SetMuted(SoundGroup group, bool muted);
    void SetAllMuted(bool muted);
    void SetFullscreen(bool fullscreen);
    void SetWindow(const WindowRect& window);
    // Kept as read and written back; the input code gives them their meaning.
    std::map<std::string, std::vector<std::string>> Bindings() const { return values_.bindings; }
    void SetBindings(const std::map<std::string, std::vector<std::string>>& bindings);

    // Writes that reached the disk; for tests and the kill loop's report.
    int Writes() const { return writes_; }

private:
    struct Document;
    void Read();
    void Change(Values next);
    bool Write();

    std::filesystem::path folder_;
    Values values_;
    std::unique_ptr<Document> document_; // the file as read, unknown members included
    bool writeFailed_ = false;           // reported once per run
    bool readCleanly_ = true;
    int writes_ = 0;
};

} // namespace Tovel

#pragma once
#include "core/Settings.h"

#include <filesystem>
#include <string>

#include <cstdlib>

namespace Tovel::Testing {

// A fresh folder under the system's temporary folder, removed with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovel_settings_XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// The game's settings kept in a scratch folder for one test; detached again after.
struct ScratchSettings {
    TempFolder folder;
    ScratchSettings() { Settings::Get().Open(folder.path / "mirewick"); }
    ~ScratchSettings() { Settings::Get().Close(); }
    std::filesystem::path File() const { return Settings::Get().File(); }
};

} // namespace Tovel::Testing

/*
 * Turns short asset names into paths by extension, and tells whether a path still ends up inside
 * its asset folder once links are followed. The check compares the resolved file with the resolved
 * folder step by step, and both public checks share that one result.
 */
#include "core/AssetPaths.h"

#include "core/Trace.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace Tovel {

namespace {

namespace fs = std::filesystem;

// The asset folder a path names, or empty when it names none.
fs::path AssetRootOf(const fs::path& path)
{
    fs::path prefix;
    fs::path root;
    // Later matches overwrite earlier ones, so "Assets/Mods/Assets/a.png" yields
    // "Assets/Mods/Assets". A file that is itself called "Assets" does not count.
    for (auto part = path.begin(); part != path.end(); ++part) {
        if (std::next(part) == path.end())
            break; // the file itself
        prefix /= *part;
        if (*part == "Assets")
            root = prefix;
    }
    return root;
}

// Where the file leads when that lies outside its asset folder; empty when inside.
std::string LeadsOutside(const std::string& path)
{
    const fs::path root = AssetRootOf(fs::path(path).lexically_normal());
    if (root.empty())
        return {};
    std::error_code error;
    // The error_code overload reports a missing file here instead of throwing.
    const fs::path file = fs::canonical(path, error);
    if (error)
        return {};
    const fs::path folder = fs::canonical(root, error);
    if (error)
        return {};
    auto step = file.begin();
    // Comparing whole path steps keeps a sibling such as "AssetsOld" from passing as "Assets",
    // which a plain text prefix would allow.
    for (const fs::path& part : folder) {
        if (step == file.end() || *step != part)
            return file.string();
        ++step;
    }
    return {};
}

} // namespace

bool ResolvesInsideAssets(const std::string& path)
{
    return LeadsOutside(path).empty();
}

bool CheckInsideAssets(const std::string& path)
{
    const std::string target = LeadsOutside(path);
    if (target.empty())
        return true;
    Trace::Print(Trace::MODERATE, "\"%s\" leads to \"%s\", outside the asset folder; not read", path.c_str(),
                 target.c_str());
    return false;
}

std::string ResolveAssetPath(const char* name)
{
    const std::string_view full(name ? name : "");
    const size_t dot = full.rfind('.');
    // A name without a dot is compared whole, and a null name becomes empty text.
    const std::string_view extension = dot == std::string_view::npos ? full : full.substr(dot);
    std::string text(full);

    if (extension == ".bank")
        return "Assets/Audio/Desktop/" + text;
    // Only .wav names starting with "bgm" get a folder; other .wav names come back unchanged.
    if (full.starts_with("bgm") && extension == ".wav")
        return "Assets/Audio/" + text;
    if (extension == ".jpg" || extension == ".png")
        return "Assets/Art/" + text;
    if (extension == ".frag" || extension == ".vert")
        return "Assets/Data/Shaders/" + text;
    if (extension == ".json")
        return "Assets/Data/JSON/" + text;
    return text;
}

} // namespace Tovel

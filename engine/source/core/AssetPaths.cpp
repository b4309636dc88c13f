#include "core/AssetPaths.h"

#include <string_view>

namespace Tovel {

std::string ResolveAssetPath(const char* name)
{
    const std::string_view full(name ? name : "");
    const size_t dot = full.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? full : full.substr(dot);
    const std::string text(full);

    if (extension == ".bank")
        return "Assets/Audio/Desktop/" + text;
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

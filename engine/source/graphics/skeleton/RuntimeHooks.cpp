#include "graphics/skeleton/RuntimeHooks.h"

#include "core/AssetPaths.h"
#include <fstream>
#include <iterator>

namespace Tovel::Skeletal {

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    if (!CheckInsideAssets(path))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

RuntimeHooks& Hooks()
{
    static RuntimeHooks hooks{
        [](AtlasPage&, const std::string&) {},
        [](AtlasPage&) {},
        &ReadWholeFile,
    };
    return hooks;
}

} // namespace Tovel::Skeletal

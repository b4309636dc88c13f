/*
 * Holds one shared hook table, built with defaults on first use and returned by reference for
 * replacement.
 */
#include "graphics/skeleton/RuntimeHooks.h"

#include "core/FileRead.h"

namespace Tovel::Skeletal {

RuntimeHooks& Hooks()
{
    static RuntimeHooks hooks{
        [](AtlasPage&, const std::string&) {},
        [](AtlasPage&) {},
        [](const std::string& path) { return ReadWholeFile(path); },
    };
    return hooks;
}

} // namespace Tovel::Skeletal

/*
 * Checks that an asset name gets its folder put in front according to its extension, and that a
 * name no rule matches comes back unchanged.
 */
#include "core/AssetPaths.h"

#include <gtest/gtest.h>

namespace Tovel {
namespace {

// Case matters, so LOGO.PNG stays as it is. An already resolved path gains its folder again, as
// Assets/Art/Assets/Art/a.png shows, so a name must be resolved just once.
TEST(AssetPaths, ExtensionPicksTheFolder)
{
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Logos/title_logo.png", "Assets/Art/Logos/title_logo.png"},
        {"photo.jpg", "Assets/Art/photo.jpg"},
        {"stdVert.vert", "Assets/Data/Shaders/stdVert.vert"},
        {"std.frag", "Assets/Data/Shaders/std.frag"},
        {"Master Bank.strings.bank", "Assets/Audio/Desktop/Master Bank.strings.bank"},
        {"bgm_theme.wav", "Assets/Audio/bgm_theme.wav"},
        {"theme.wav", "theme.wav"},
        {"UI/MainMenu.json", "Assets/Data/JSON/UI/MainMenu.json"},
        {"LOGO.PNG", "LOGO.PNG"},
        {"image.pngx", "image.pngx"},
        {"noextension", "noextension"},
        {"Assets/Art/a.png", "Assets/Art/Assets/Art/a.png"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveAssetPath(c.name), c.expected) << c.name;
}

} // namespace
} // namespace Tovel

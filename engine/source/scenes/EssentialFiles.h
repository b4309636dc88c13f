#pragma once
#include <string>

namespace Tovel {

// Checks, before any window opens, the files without which the game cannot
// be played: the shaders (nothing could be drawn), the two level maps with
// their tile-set files, the hero's archetype file (a level without its ground or its hero), and every
// button of the menu pages (a page that cannot be left, a level never
// reached). Returns the first problem as one sentence naming its file, or
// empty when every file is there and parses. assets is the data folder.
[[nodiscard]] std::string FindEssentialProblem(const std::string& assets = "Assets");

} // namespace Tovel

#pragma once
#include <string>

namespace Tovel {

// Puts the folder of an asset's kind (by its extension) in front of a short name.
std::string ResolveAssetPath(const char* name);

} // namespace Tovel

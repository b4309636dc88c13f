#pragma once
#include <string>

namespace Tovel {

// Puts the folder of an asset's kind (by its extension) in front of a short name.
[[nodiscard]] std::string ResolveAssetPath(const char* name);

// Whether the file, with every link on its way resolved, lies inside the
// asset folder it is named under (the last "Assets" folder of its path, also
// resolved): a link inside Assets/ that leads elsewhere is refused. A path
// under no such folder is not the asset tree's to refuse, and neither is a
// file that does not exist (opening it fails on its own).
[[nodiscard]] bool ResolvesInsideAssets(const std::string& path);
// ResolvesInsideAssets, with one trace line naming the file and where it
// leads when refused.
[[nodiscard]] bool CheckInsideAssets(const std::string& path);

} // namespace Tovel

#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Tovel {

// Paths named inside data files are joined and normalised here, and refused
// when they would reach outside the data's own folder tree.

// The part before the last "/" ("" for a bare name) and the part after it.
[[nodiscard]] std::string FolderOf(const std::string& path);
[[nodiscard]] std::string FileNameOf(const std::string& path);

// The tree a data file's paths must stay in: the nearest folder named
// "Assets" above the file, else the file's own folder.
[[nodiscard]] std::string ContainmentRoot(const std::string& file);

// folder + "/" + relative, normalised; nothing when relative is empty or
// absolute, or when the result lies outside root.
[[nodiscard]] std::optional<std::string> JoinInside(const std::string& folder, const std::string& relative,
                                                    const std::string& root);

// A name that the asset folders can resolve: not empty, relative, no ".." step.
[[nodiscard]] bool IsPlainAssetName(std::string_view name);

} // namespace Tovel

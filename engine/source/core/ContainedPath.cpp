/*
 * Splits, joins and checks paths by their text alone, without touching the disk. JoinInside
 * normalises first and then compares with the root, so ".." steps are judged by where they lead.
 */
#include "core/ContainedPath.h"

#include <filesystem>

namespace Tovel {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ContainmentRoot(const std::string& file)
{
    const fs::path folder = fs::path(file).parent_path().lexically_normal();
    // Climbs from the file's folder and stops at the first match, before the file system root.
    for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path())
        if (at.filename() == "Assets")
            return at.string();
    return folder.string();
}

namespace {

// Whether the normalised `path` equals `root` or lies below it.
bool IsInside(const fs::path& path, const fs::path& root)
{
    auto step = path.begin();
    for (auto part = root.begin(); part != root.end(); ++part, ++step) {
        if (part->empty()) // a trailing separator of the root
            continue;
        if (step == path.end() || *step != *part)
            return false;
    }
    // A root made of ".." steps matches the start of "../../x", so any ".." left over still leads
    // out.
    for (; step != path.end(); ++step)
        if (*step == "..")
            return false;
    return true;
}

} // namespace

std::optional<std::string> JoinInside(const std::string& folder, const std::string& relative, const std::string& root)
{
    const fs::path tail(relative);
    if (relative.empty() || tail.is_absolute() || tail.has_root_name())
        return std::nullopt;
    // From "Assets/Data", "../Art/a.png" becomes "Assets/Art/a.png" and stays under "Assets",
    // while "../../a.png" becomes "a.png" and is refused.
    const fs::path joined = (folder.empty() ? tail : fs::path(folder) / tail).lexically_normal();
    const fs::path base = fs::path(root.empty() ? "." : root).lexically_normal();
    // A normalised relative path does not begin with ".", so for that root only a leading ".." is
    // tested.
    if (base == "." ? (joined.begin() != joined.end() && *joined.begin() == "..") : !IsInside(joined, base))
        return std::nullopt;
    return joined.string();
}

bool IsPlainAssetName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    // Whole steps are compared, so "a..b.png" is accepted.
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

} // namespace Tovel

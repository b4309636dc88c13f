/*
 * Reads a whole file in chunks after the asset path check, and tells the three failures apart by
 * their reason.
 */
#include "core/FileRead.h"

#include "core/AssetPaths.h"

#include <fstream>

namespace Tovel {

namespace {

std::optional<std::string> Failed(ReadFailure why, ReadFailure* failure)
{
    if (failure)
        *failure = why;
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, ReadFailure* failure)
{
    if (!CheckInsideAssets(path))
        return Failed(ReadFailure::Refused, failure);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Failed(ReadFailure::CannotOpen, failure);
    std::string bytes;
    char chunk[1 << 16];
    // The last chunk is short and fails the read, yet gcount keeps its bytes: 70000 bytes come as
    // 65536 and 4464.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
        bytes.append(chunk, static_cast<size_t>(file.gcount()));
    if (file.bad())
        return Failed(ReadFailure::CannotRead, failure);
    return bytes;
}

std::string ReadFileText(const std::string& path)
{
    // A failed read and an empty file look alike here.
    return ReadWholeFile(path).value_or(std::string());
}

} // namespace Tovel

#pragma once
#include <optional>
#include <string>

namespace Tovel {

// Whole-file reads for every data reader. A file named under an asset folder
// that resolves outside it is refused with one trace line (CheckInsideAssets);
// the other failures are the caller's to report.

// Why ReadWholeFile gave nothing.
enum class ReadFailure { Refused, CannotOpen, CannotRead };

// Raw bytes of a whole file, no text translation; nothing (and the reason in
// failure, when given) when it is refused or cannot be opened or read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path, ReadFailure* failure = nullptr);

// The whole text of a file as it is; empty when it cannot be read.
[[nodiscard]] std::string ReadFileText(const std::string& path);

} // namespace Tovel

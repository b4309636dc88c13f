#pragma once
#include <functional>
#include <optional>
#include <string>

namespace Tovel::Skeletal {

struct AtlasPage;

// What the runtime asks of its host: page textures and file bytes. The host
// installs its own; the defaults read files from disk and create no textures.
struct RuntimeHooks {
    // Called once per atlas page with the page image's path; may set the
    // page's renderer object and size.
    std::function<void(AtlasPage& page, const std::string& path)> createTexture;
    std::function<void(AtlasPage& page)> disposeTexture;
    // Whole file as raw bytes, or nothing when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> readFile;
};

RuntimeHooks& Hooks();

} // namespace Tovel::Skeletal

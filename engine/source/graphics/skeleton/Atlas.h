#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tovel::Skeletal {

struct AtlasPage {
    std::string name;
    int width = 0;
    int height = 0;
    bool premultipliedAlpha = false;
    // Whatever the host's texture hook stored for this page.
    void* rendererObject = nullptr;
};

// One packed image. Sizes are the unrotated ones; a region packed with
// degrees 90 occupies height x width pixels on its page.
struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int offsetX = 0, offsetY = 0; // trimmed whitespace left and bottom
    int originalWidth = 0, originalHeight = 0;
    int degrees = 0;
    int index = -1;
    float u = 0, v = 0, u2 = 0, v2 = 0; // page coordinates, v from the top

    // Page coordinates of a point given as fractions of the unrotated image,
    // measured from its top-left corner.
    void PageUV(float localU, float localV, float& pageU, float& pageV) const;
};

// A texture atlas in the line-based text format, older layout (xy, size,
// orig, offset, rotate: true/false) or newer (bounds, offsets, rotate: 90).
class Atlas {
public:
    // Null, after one trace line naming file (when given) and quoting at
    // most a short printable excerpt, when the text is malformed.
    [[nodiscard]] static std::unique_ptr<Atlas> Parse(std::string_view text, const std::string& directory,
                                                      const std::string& file = {});
    // Null, after one trace line, when the file cannot be read or parsed.
    [[nodiscard]] static std::unique_ptr<Atlas> Load(const std::string& path);

    Atlas() = default;
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // First region of that name (any index).
    [[nodiscard]] const AtlasRegion* FindRegion(std::string_view name) const;

    const std::vector<std::unique_ptr<AtlasPage>>& Pages() const { return pages_; }
    const std::vector<AtlasRegion>& Regions() const { return regions_; }
    // The file it was read from; empty when parsed from text.
    const std::string& File() const { return file_; }

private:
    std::string file_;
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<AtlasRegion> regions_;
};

// Directory part of a path: up to the last '/' or '\', empty if neither.
std::string DirectoryOf(const std::string& path);

} // namespace Tovel::Skeletal

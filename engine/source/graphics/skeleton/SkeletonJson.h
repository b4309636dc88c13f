#pragma once
#include "graphics/skeleton/SkeletonData.h"

#include <memory>
#include <string>
#include <string_view>

namespace Tovel::Skeletal {

class Atlas;

// Reads skeleton JSON of the 3.x and 4.x generations (told apart by the
// "skeleton" header's "spine" version). Attachments find their images in the
// atlas; without one (or when a region is missing) they are kept untextured
// and the drawing side skips them.
class SkeletonJson {
public:
    explicit SkeletonJson(const Atlas* atlas) : atlas_(atlas) {}

    // Null, after one trace line, when the file cannot be read or is invalid.
    [[nodiscard]] std::unique_ptr<SkeletonData> ReadFile(const std::string& path);
    // Null, after one trace line (naming file, when given), when the text is invalid.
    [[nodiscard]] std::unique_ptr<SkeletonData> ReadData(std::string_view json, const std::string& file = {});

    // Multiplies every length, position and mesh vertex as it is read.
    float scale = 1.0f;
    // Why the last read failed (empty after success).
    const std::string& Error() const { return error_; }

private:
    const Atlas* atlas_;
    std::string error_;
};

} // namespace Tovel::Skeletal

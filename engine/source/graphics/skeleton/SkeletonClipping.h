#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Tovel::Skeletal {

struct ClippingAttachment;
struct Slot;
class Skeleton;

struct ClippedVertex {
    float x, y; // world position
    float u, v; // page coordinates, v from the top
};

// Clips the triangles drawn between a clipping attachment's slot and its end
// slot against its polygon. The polygon (concave ones too) is cut into
// triangles once per clip; each drawn triangle is clipped against each of
// them, so the pieces cover exactly the part inside the polygon.
class SkeletonClipping {
public:
    // Starts a clip with the attachment's polygon as its bones place it now;
    // ignored while another clip is on (clips do not nest).
    void Begin(const Skeleton& skeleton, const Slot& slot, const ClippingAttachment& clip);
    // Call after each slot is drawn: ends the clip after its end slot, unless
    // that is the slot the clip began at (it then runs to the end).
    void EndAfter(const Slot& slot);
    // Ends the clip at the end of the draw order.
    void End();
    bool Active() const { return clip_ != nullptr; }

    // Appends to `out`, as a triangle list, the parts of the indexed
    // triangles inside the polygon, with their page coordinates
    // interpolated. positions and uvs hold an x, y (u, v) pair per vertex.
    void Clip(std::span<const float> positions, std::span<const float> uvs, std::span<const uint16_t> triangles,
              std::vector<ClippedVertex>& out);

private:
    using Triangle = std::array<float, 6>; // counter-clockwise x, y corners

    void Triangulate(std::span<const float> polygon);
    void ClipTriangle(const ClippedVertex (&corners)[3], std::vector<ClippedVertex>& out);

    const ClippingAttachment* clip_ = nullptr;
    const Slot* startSlot_ = nullptr; // the slot whose attachment began the clip
    std::vector<Triangle> parts_;
    std::vector<float> polygon_;
    std::vector<uint16_t> remaining_;
    std::vector<ClippedVertex> piece_, scratch_;
};

} // namespace Tovel::Skeletal

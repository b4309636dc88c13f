#include "graphics/skeleton/SkeletonClipping.h"

#include "graphics/skeleton/Attachments.h"
#include "graphics/skeleton/Skeleton.h"
#include "graphics/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace Tovel::Skeletal {

namespace {

float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// Twice the signed area of a, b, c: positive when counter-clockwise.
float Turn(const float* a, const float* b, const float* c)
{
    return Cross(b[0] - a[0], b[1] - a[1], c[0] - a[0], c[1] - a[1]);
}

bool InsideOrOn(const float* a, const float* b, const float* c, const float* p)
{
    return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

ClippedVertex Lerp(const ClippedVertex& a, const ClippedVertex& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

} // namespace

void SkeletonClipping::Begin(const Skeleton& skeleton, const Slot& slot, const ClippingAttachment& clip)
{
    if (clip_)
        return;
    clip_ = &clip;
    startSlot_ = &slot;
    polygon_.resize(static_cast<size_t>(clip.worldVerticesLength));
    clip.ComputeWorldVertices(skeleton, slot, polygon_.data());
    Triangulate(polygon_);
}

void SkeletonClipping::EndAfter(const Slot& slot)
{
    // A clip that names its own slot as its end runs to the end of the draw
    // order, as the editor draws (and bounds) such files: it cannot end at
    // the slot where it has only just begun.
    if (clip_ && &slot != startSlot_ && clip_->endSlot == slot.data->index)
        End();
}

void SkeletonClipping::End()
{
    clip_ = nullptr;
    startSlot_ = nullptr;
    parts_.clear();
}

// Ear clipping: repeatedly cuts off a convex corner with no other corner
// inside it. A self-crossing polygon can run out of ears; what is left then
// is taken as a fan, so hostile data still ends in bounded work.
void SkeletonClipping::Triangulate(std::span<const float> polygon)
{
    parts_.clear();
    const size_t count = polygon.size() / 2;
    if (count < 3)
        return;
    float area = 0;
    for (size_t i = 0, j = count - 1; i < count; j = i++)
        area += Cross(polygon[2 * j], polygon[2 * j + 1], polygon[2 * i], polygon[2 * i + 1]);
    remaining_.resize(count);
    for (size_t i = 0; i < count; ++i)
        remaining_[i] = static_cast<uint16_t>(area >= 0 ? i : count - 1 - i);
    auto point = [&](size_t at) { return &polygon[2 * remaining_[at]]; };

    while (remaining_.size() > 3) {
        const size_t size = remaining_.size();
        bool cut = false;
        for (size_t i = 0; i < size && !cut; ++i) {
            const float* a = point((i + size - 1) % size);
            const float* b = point(i);
            const float* c = point((i + 1) % size);
            if (Turn(a, b, c) <= 0)
                continue;
            bool empty = true;
            for (size_t k = 0; k < size && empty; ++k) {
                const float* p = point(k);
                if (p != a && p != b && p != c && InsideOrOn(a, b, c, p))
                    empty = false;
            }
            if (!empty)
                continue;
            parts_.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
            remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut)
            break;
    }
    for (size_t i = 1; i + 1 < remaining_.size(); ++i) {
        const float* a = point(0);
        const float* b = point(i);
        const float* c = point(i + 1);
        if (Turn(a, b, c) > 0)
            parts_.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
    }
}

void SkeletonClipping::Clip(std::span<const float> positions, std::span<const float> uvs,
                            std::span<const uint16_t> triangles, std::vector<ClippedVertex>& out)
{
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        ClippedVertex corners[3];
        for (size_t k = 0; k < 3; ++k) {
            const size_t index = triangles[t + k];
            corners[k] = {positions[2 * index], positions[2 * index + 1], uvs[2 * index], uvs[2 * index + 1]};
        }
        ClipTriangle(corners, out);
    }
}

// Sutherland-Hodgman against each convex part in turn; page coordinates are
// interpolated along the cut edges with the positions, which is exact for
// the affine mapping of a triangle.
void SkeletonClipping::ClipTriangle(const ClippedVertex (&corners)[3], std::vector<ClippedVertex>& out)
{
    for (const Triangle& part : parts_) {
        piece_.assign(std::begin(corners), std::end(corners));
        for (int edge = 0; edge < 3 && !piece_.empty(); ++edge) {
            const float* a = &part[2 * edge];
            const float* b = &part[2 * ((edge + 1) % 3)];
            auto side = [&](const ClippedVertex& p) { return Cross(b[0] - a[0], b[1] - a[1], p.x - a[0], p.y - a[1]); };
            scratch_.clear();
            for (size_t i = 0; i < piece_.size(); ++i) {
                const ClippedVertex& from = piece_[i];
                const ClippedVertex& to = piece_[(i + 1) % piece_.size()];
                const float sideFrom = side(from), sideTo = side(to);
                if (sideFrom >= 0)
                    scratch_.push_back(from);
                if ((sideFrom >= 0) != (sideTo >= 0))
                    scratch_.push_back(Lerp(from, to, sideFrom / (sideFrom - sideTo)));
            }
            piece_.swap(scratch_);
        }
        for (size_t i = 1; i + 1 < piece_.size(); ++i) {
            out.push_back(piece_[0]);
            out.push_back(piece_[i]);
            out.push_back(piece_[i + 1]);
        }
    }
}

} // namespace Tovel::Skeletal

#pragma once
#include "graphics/skeleton/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tovel::Skeletal {

struct AtlasRegion;
struct Bone;
struct Slot;
class Skeleton;

enum class AttachmentKind { Region, Mesh, BoundingBox, Point, Path, Clipping };

struct Attachment {
    Attachment(std::string attachmentName, AttachmentKind attachmentKind)
        : name(std::move(attachmentName)), kind(attachmentKind)
    {
    }
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    std::string name;
    AttachmentKind kind;
};

// A textured quad placed on its bone.
struct RegionAttachment : Attachment {
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentKind::Region) {}

    // Recomputes the corner offsets and texture coordinates from the fields
    // below and the region (the atlas region may be absent: no texture).
    void UpdateGeometry();
    // Corners bottom-left, top-left, top-right, bottom-right as x, y pairs.
    void ComputeWorldVertices(const Bone& bone, float* out) const;

    std::string path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
    Color color;
    const AtlasRegion* region = nullptr;
    float offsets[8] = {};
    float uvs[8] = {}; // page coordinates, v from the top, same corner order
};

// Vertices bound to one bone, or weighted over several.
struct VertexAttachment : Attachment {
    using Attachment::Attachment;

    bool Weighted() const { return !bones.empty(); }
    // Floats in the slot's deform offsets: one x, y pair per vertex, or per
    // bone influence when weighted.
    size_t DeformLength() const { return Weighted() ? vertices.size() / 3 * 2 : vertices.size(); }
    // Writes worldVerticesLength floats; applies the slot's deform offsets.
    void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const;

    // Weighted: per vertex the influence count, then that many bone indices.
    std::vector<int> bones;
    // Unweighted: x, y per vertex. Weighted: x, y, weight per influence.
    std::vector<float> vertices;
    int worldVerticesLength = 0;
    // Whose deform keys move this attachment: itself, or a linked mesh's parent.
    const VertexAttachment* deformSource = this;
};

struct MeshAttachment : VertexAttachment {
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentKind::Mesh) {}

    // Page coordinates of every vertex from regionUVs and the atlas region.
    void UpdateUVs();

    std::string path;
    Color color;
    const AtlasRegion* region = nullptr;
    std::vector<float> regionUVs; // per vertex u, v as fractions of the image
    std::vector<float> uvs;       // page coordinates, v from the top
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    float width = 0, height = 0;
};

// Hides whatever is drawn from its own slot through its end slot (both
// included) outside its polygon, which follows its bones.
struct ClippingAttachment : VertexAttachment {
    explicit ClippingAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentKind::Clipping) {}

    int endSlot = -1; // -1: to the end of the draw order
};

// Bounding boxes, points and paths: kept so names resolve, never drawn.
struct SkippedAttachment : Attachment {
    using Attachment::Attachment;
};

} // namespace Tovel::Skeletal

/*
 * Turns attachment data into drawable coordinates, with world positions from bone matrices and
 * texture coordinates from the atlas region. UpdateGeometry and UpdateUVs fill cached arrays, so
 * they must run again after the region or the fields they read change. The ComputeWorldVertices
 * methods read those fields and the bones' world matrices, so the bones have to be up to date
 * first.
 */
#include "graphics/skeleton/Attachments.h"

#include "graphics/skeleton/Atlas.h"
#include "graphics/skeleton/Skeleton.h"

#include <cmath>
#include <numbers>

namespace Tovel::Skeletal {

void RegionAttachment::UpdateGeometry()
{
    // Without a region the attachment's own size stands in, which makes the scales below reduce to
    // scaleX and scaleY.
    float regionWidth = region ? static_cast<float>(region->width) : width;
    float regionHeight = region ? static_cast<float>(region->height) : height;
    float originalWidth = region && region->originalWidth > 0 ? static_cast<float>(region->originalWidth) : regionWidth;
    float originalHeight =
        region && region->originalHeight > 0 ? static_cast<float>(region->originalHeight) : regionHeight;
    float offsetX = region ? static_cast<float>(region->offsetX) : 0.0f;
    float offsetY = region ? static_cast<float>(region->offsetY) : 0.0f;

    // The trimmed image sits inside the original rectangle, which is centred
    // on (x, y), scaled and rotated.
    float regionScaleX = originalWidth > 0 ? width / originalWidth * scaleX : 0.0f;
    float regionScaleY = originalHeight > 0 ? height / originalHeight * scaleY : 0.0f;
    // With width 100, original width 50, packed width 40, offsetX 5 and scaleX 1, the scale is 2,
    // so left is -50 + 10 = -40 and right is -40 + 80 = 40.
    float left = -width / 2 * scaleX + offsetX * regionScaleX;
    float bottom = -height / 2 * scaleY + offsetY * regionScaleY;
    float right = left + regionWidth * regionScaleX;
    float top = bottom + regionHeight * regionScaleY;
    float radians = rotation * std::numbers::pi_v<float> / 180.0f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    const float corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        offsets[2 * i] = corners[i][0] * cosine - corners[i][1] * sine + x;
        offsets[2 * i + 1] = corners[i][0] * sine + corners[i][1] * cosine + y;
    }

    // Same corner order as corners above; v runs from the top, so the bottom-left corner is (0,
    // 1).
    const float imageCorners[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        if (region) {
            region->PageUV(imageCorners[i][0], imageCorners[i][1], uvs[2 * i], uvs[2 * i + 1]);
        } else {
            uvs[2 * i] = imageCorners[i][0];
            uvs[2 * i + 1] = imageCorners[i][1];
        }
    }
}

// Rotation, scale and position of the attachment are already baked into offsets, leaving only the
// bone's matrix to apply.
void RegionAttachment::ComputeWorldVertices(const Bone& bone, float* out) const
{
    for (int i = 0; i < 8; i += 2) {
        float ox = offsets[i], oy = offsets[i + 1];
        out[i] = ox * bone.a + oy * bone.b + bone.worldX;
        out[i + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

void VertexAttachment::ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const
{
    const std::vector<float>& deform = slot.deform;
    // Offsets of any other length are ignored as a whole, which keeps the indexing into deform
    // within bounds.
    bool deformed = deform.size() == DeformLength();
    if (!Weighted()) {
        const Bone& bone = *slot.bone;
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            float vx = vertices[i] + (deformed ? deform[i] : 0.0f);
            float vy = vertices[i + 1] + (deformed ? deform[i + 1] : 0.0f);
            out[i] = vx * bone.a + vy * bone.b + bone.worldX;
            out[i + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // The three cursors advance at different rates. A vertex with two influences takes three
    // entries of bones (the count and two indices), six floats of vertices and four of deform, yet
    // yields one x, y pair.
    size_t boneCursor = 0, vertexCursor = 0, deformCursor = 0;
    for (int w = 0; w < worldVerticesLength; w += 2) {
        float wx = 0, wy = 0;
        int influences = bones[boneCursor++];
        for (int n = 0; n < influences; ++n) {
            const Bone& bone = skeleton.bones[bones[boneCursor++]];
            float vx = vertices[vertexCursor] + (deformed ? deform[deformCursor] : 0.0f);
            float vy = vertices[vertexCursor + 1] + (deformed ? deform[deformCursor + 1] : 0.0f);
            float weight = vertices[vertexCursor + 2];
            // Each influence holds the vertex in its own bone's space, so it is transformed first
            // and then blended by weight.
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
            vertexCursor += 3;
            deformCursor += 2;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

void MeshAttachment::UpdateUVs()
{
    uvs.resize(regionUVs.size());
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (!region) {
            uvs[i] = regionUVs[i];
            uvs[i + 1] = regionUVs[i + 1];
            continue;
        }
        // Mesh coordinates cover the untrimmed image; map them into the
        // packed pixels (top whitespace = original - packed - bottom).
        float packedU = regionUVs[i], packedV = regionUVs[i + 1];
        if (region->width > 0 && region->height > 0 && region->originalWidth > 0 && region->originalHeight > 0) {
            // In float: atlas sizes and offsets are any ints a file holds.
            float topPad = static_cast<float>(region->originalHeight) - static_cast<float>(region->height) -
                           static_cast<float>(region->offsetY);
            // With original height 100, packed height 80 and offsetY 5, topPad is 15, so v 0.15
            // becomes 0 and v 0.95 becomes 1.
            packedU = (regionUVs[i] * region->originalWidth - region->offsetX) / region->width;
            packedV = (regionUVs[i + 1] * region->originalHeight - topPad) / region->height;
        }
        region->PageUV(packedU, packedV, uvs[i], uvs[i + 1]);
    }
}

} // namespace Tovel::Skeletal

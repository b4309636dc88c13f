/*
 * Collects the clip-space matrices of successive quads and hands them to DrawInstanceBatch in one
 * call when the texture changes or Flush is called. The caller must end with Flush, or the last
 * quads stay undrawn.
 */
#include "graphics/QuadBatcher.h"

#include "graphics/DrawObjects.h"
#include "graphics/InstanceBatch.h"
#include "graphics/Matrix.h"

namespace Tovel {

void QuadBatcher::Add(const QuadInstance& quad)
{
    const Texture* texture = &TextureOrDefault(quad.texture);
    if (texture != texture_)
        Flush();
    texture_ = texture;
    matrices_.insert(matrices_.end(), quad.clip.begin(), quad.clip.end());
}

void QuadBatcher::Flush()
{
    const size_t count = Pending();
    if (count == 0)
        return;
    // Grows only; three quads need 12 floats.
    if (tints_.size() < 4 * count)
        tints_.resize(4 * count, 1.0f);
    // The matrices are already in clip space; the identity leaves them exact.
    static const Matrix4 identity = IdentityMatrix();
    DrawInstanceBatch({matrices_.data(), tints_.data(), texture_, static_cast<uint32_t>(count)}, identity);
    ++draws_;
    matrices_.clear();
    texture_ = nullptr;
}

} // namespace Tovel

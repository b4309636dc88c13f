/*
 * Sets the tilt and size of newly woken particles, in the slots from first up to but not including
 * last.
 */
#include "particles/ShapeGenerators.h"

#include <algorithm>

namespace Tovel {

void ParticleSystem::BoxRotationGenerator::Generate(float, ParticleData& block, uint32_t first, uint32_t last)
{
    for (uint32_t i = first; i < last; ++i)
        block.rotation[i] = Tilt;
}

void ParticleSystem::ScaleGenerator::Generate(float, ParticleData& block, uint32_t first, uint32_t last)
{
    if (link_.Halted())
        return;
    // One size serves the whole call. With a spread, x and y are drawn separately, so it need not
    // be square.
    Float2 size = size_;
    if (spread_ != 0.0f) {
        // Drawn even when the call wakes nobody.
        size.x = Uniform(size_.x - spread_, size_.x + spread_);
        size.y = Uniform(size_.y - spread_, size_.y + spread_);
    }
    for (uint32_t i = first; i < last; ++i)
        block.scale[i] = size;
}

} // namespace Tovel

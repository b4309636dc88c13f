/*
 * Fills slots first up to but not including last with a start and an end color and sets the
 * current color to the start one.
 */
#include "particles/ColorGenerators.h"

namespace Tovel {

Float4 ParticleSystem::ColorGenerator::DrawColor(const Float4& min, const Float4& max) const
{
    Float4 color;
    color.x = Pick(min.x, max.x);
    color.y = Pick(min.y, max.y);
    color.z = Pick(min.z, max.z);
    color.w = fixedAlpha_ ? *fixedAlpha_ : Pick(min.w, max.w);
    return color;
}

void ParticleSystem::ColorGenerator::Generate(float, ParticleData& block, uint32_t first, uint32_t last)
{
    if (link_.Halted())
        return;
    for (uint32_t i = first; i < last; ++i) {
        block.startColor[i] = DrawColor(range_.minStart, range_.maxStart);
        block.endColor[i] = DrawColor(range_.minEnd, range_.maxEnd);
        block.color[i] = block.startColor[i];
    }
}

float ParticleSystem::BasicColorGenerator::Pick(float min, float max) const
{
    // With min 0.2 and max 0.6, a raw 16384 gives 0.2 + 0.5 * 1.4 = 0.9.
    return min + static_cast<float>(Random15()) * 0x1p-15f * (max + 1.0f - min);
}

} // namespace Tovel

#include "particles/ParticleEmitter.h"

#include "particles/ParticleSystem.h"

#include <algorithm>

namespace Tovel {

void ParticleEmitter::Emit(float dt, ParticleData& block)
{
    // The count is truncated, so a frame emits a little less than rate / 60 on average.
    const uint32_t first = block.aliveCount;
    const float wanted = ParticleSystem::Uniform(emitRate - 10.0f, emitRate + 10.0f) * ParticleSystem::Step;
    const auto n = static_cast<uint32_t>(std::max(wanted, 0.0f));
    // The last slot is never used.
    const uint32_t last = block.capacity == 0 ? 0 : std::min(first + n, block.capacity - 1);

    for (const auto& generator : generators_) {
        generator->Generate(dt, block, first, last);
        if (block.capacity == 0)
            return; // a generator ended the effect
    }
    if (block.capacity == 0)
        return;
    for (uint32_t i = first; i < last; ++i) {
        block.acceleration[i] = {};
        block.velocity[i] = {};
        if (block.aliveCount < block.capacity)
            block.Wake(i);
    }
}

} // namespace Tovel

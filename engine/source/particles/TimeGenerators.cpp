/*
 * Draws each particle's life separately; a halted link leaves the whole range unwritten.
 */
#include "particles/TimeGenerators.h"

namespace Tovel {

void ParticleSystem::BasicTimeGenerator::Generate(float, ParticleData& block, uint32_t first, uint32_t last)
{
    if (link_.Halted())
        return;
    for (uint32_t i = first; i < last; ++i) {
        const float life = Uniform(minLife_, maxLife_);
        // A life of 4 stores {4, 4, 0, 0.25}.
        block.time[i] = {life, life, 0.0f, 1.0f / life};
    }
}

} // namespace Tovel

/*
 * Ages particles and runs the short effects that end at a deadline. Those effects test the
 * deadline before anything else, because ending an effect frees the block's arrays. Until then
 * they change the particles by fixed amounts per call.
 */
#include "particles/LifeUpdaters.h"

#include <algorithm>

namespace Tovel {

void ParticleSystem::BasicTimeUpdater::Update(ParticleData& block)
{
    uint32_t len = block.aliveCount;
    for (uint32_t i = 0; i < len; ++i) {
        Float4& time = block.time[i];
        time.x -= Step;
        // With w as the reciprocal of the full life, z runs from 0 to 1: 0.5 s left of 2 s gives 1
        // - 0.5 * 0.5 = 0.75.
        time.z = 1.0f - time.x * time.w;
        if (time.x < 0.0f) {
            // The last living particle moves into slot i; it is aged next frame.
            block.Kill(i);
            len = std::min(block.aliveCount, block.capacity);
        }
    }
}

void ParticleSystem::SparkleRaveUpdater::Update(ParticleData& block)
{
    if (deadline_.Reached())
        return;
    ParticleSteps::AddAlpha(block, -0.01f);
}

void ParticleSystem::RespawnUpdater::Update(ParticleData& block)
{
    if (deadline_.Reached())
        return;
    for (uint32_t i = 0; i < block.aliveCount; ++i)
        block.position[i].y -= 0.1f;
    // An alpha of 1 is used up after about ten frames.
    ParticleSteps::AddAlpha(block, -0.1f);
}

void ParticleSystem::MushroomUpdater::Update(ParticleData& block)
{
    if (deadline_.Reached())
        return;
    ParticleSteps::ScaleBy(block, 0.98f, 0.98f);
    for (uint32_t i = 0; i < block.aliveCount; ++i) {
        block.position[i].x += Uniform(-0.01f, 0.01f);
        block.position[i].y += Uniform(-0.01f, 0.01f);
    }
}

} // namespace Tovel

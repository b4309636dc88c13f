/*
 * Changes the colors of the living particles in place, by fixed amounts per call rather than by
 * measured time, so the pace follows the frame rate. Most of the work is on alpha; the crystal
 * variant also rescales and moves its particles.
 */
#include "particles/ColorUpdaters.h"

#include "particles/ParticleSteps.h"

#include <algorithm>

namespace Tovel {

void ParticleSystem::BasicColorUpdater::Update(ParticleData& block)
{
    Float4* __restrict color = block.color;
    for (uint32_t i = 0; i < block.aliveCount; ++i) {
        color[i].x -= 0.001f;
        color[i].y = 0.0f;
        color[i].z -= 0.001f;
        color[i].w = 0.08f;
    }
}

void ParticleSystem::FadeColorUpdater::Update(ParticleData& block)
{
    ParticleSteps::AddAlpha(block, -rate_);
}

void ParticleSystem::CreditsColorUpdater::Update(ParticleData& block)
{
    for (uint32_t i = 0; i < block.aliveCount; ++i) {
        const Float4& v = block.velocity[i];
        float& alpha = block.color[i].w;
        // Rest is read from the velocity, so this depends on the motion updater leaving it at
        // exactly zero until the roll begins.
        alpha = v.x == 0.0f && v.y == 0.0f ? 0.0f : std::min(1.0f, alpha + Step / FadeInSeconds);
    }
}

void ParticleSystem::CrystalColorUpdater::Update(ParticleData& block)
{
    // Slots beyond the flag vector have no rising flag and are left untouched.
    const uint32_t n = std::min<uint32_t>(block.aliveCount, static_cast<uint32_t>(rising_.size()));
    for (uint32_t i = 0; i < n; ++i) {
        float& alpha = block.color[i].w;
        Float2& scale = block.scale[i];
        if (peak_ > alpha && rising_[i]) {
            alpha += 0.0025f;
            scale = {scale.x * 0.999f, scale.y * 0.999f};
            if (alpha > peak_)
                rising_[i] = false;
        } else {
            alpha -= 0.0025f;
            scale = {scale.x * 1.001f, scale.y * 1.001f};
        }
        // The move happens while the glint is invisible, so the jump isn't seen.
        if (alpha <= 0.0f) {
            block.position[i].x = Uniform(131.0f, 149.0f);
            block.position[i].y = Uniform(0.0f, 18.0f);
            rising_[i] = true;
        }
    }
}

} // namespace Tovel

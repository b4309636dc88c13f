#include "particles/ParticleSteps.h"

#include "particles/ParticleComponent.h"
#include "particles/ParticleSystem.h"

namespace Tovel::ParticleSteps {

namespace {
constexpr float h = ParticleSystem::Step;
}

void EulerStep(ParticleData& block, Float4 g)
{
    const uint32_t n = block.aliveCount;
    Float4* __restrict acceleration = block.acceleration;
    Float4* __restrict velocity = block.velocity;
    Float4* __restrict position = block.position;
    const Float4 gh{g.x * h, g.y * h, g.z * h, g.w * h};
    for (uint32_t i = 0; i < n; ++i) {
        acceleration[i].x += gh.x;
        acceleration[i].y += gh.y;
        acceleration[i].z += gh.z;
        acceleration[i].w += gh.w;
    }
    for (uint32_t i = 0; i < n; ++i) {
        velocity[i].x += acceleration[i].x * h;
        velocity[i].y += acceleration[i].y * h;
        velocity[i].z += acceleration[i].z * h;
        velocity[i].w += acceleration[i].w * h;
    }
    for (uint32_t i = 0; i < n; ++i) {
        position[i].x += velocity[i].x * h;
        position[i].y += velocity[i].y * h;
        position[i].z += velocity[i].z * h;
        position[i].w += velocity[i].w * h;
    }
}

void DriftFrom(ParticleData& block, Float4 centre, float k)
{
    const uint32_t n = block.aliveCount;
    Float4* __restrict velocity = block.velocity;
    Float4* __restrict position = block.position;
    for (uint32_t i = 0; i < n; ++i) {
        velocity[i].x = (position[i].x - centre.x) * k;
        velocity[i].y = (position[i].y - centre.y) * k;
        velocity[i].z = (position[i].z - centre.z) * k;
        velocity[i].w = (position[i].w - centre.w) * k;
        position[i].x += velocity[i].x * h;
        position[i].y += velocity[i].y * h;
        position[i].z += velocity[i].z * h;
        position[i].w += velocity[i].w * h;
    }
}

void ScaleBy(ParticleData& block, float fx, float fy)
{
    const uint32_t n = block.aliveCount;
    Float2* __restrict scale = block.scale;
    for (uint32_t i = 0; i < n; ++i) {
        scale[i].x *= fx;
        scale[i].y *= fy;
    }
}

void AddAlpha(ParticleData& block, float delta)
{
    const uint32_t n = block.aliveCount;
    Float4* __restrict color = block.color;
    for (uint32_t i = 0; i < n; ++i)
        color[i].w += delta;
}

void SetAlpha(ParticleData& block, float alpha)
{
    const uint32_t n = block.aliveCount;
    Float4* __restrict color = block.color;
    for (uint32_t i = 0; i < n; ++i)
        color[i].w = alpha;
}

} // namespace Tovel::ParticleSteps

namespace Tovel {

bool EffectDeadline::Reached()
{
    if (clock.ElapsedMs() <= limitMs)
        return false;
    if (component)
        component->Stop();
    return true;
}

} // namespace Tovel

/*
 * Small passes that updaters can combine, each running over the living slots 0 to aliveCount - 1
 * and leaving the count alone. Those that move particles use the fixed step h and not a measured
 * frame time. Forces gathered in the acceleration array need ClearAcceleration before them and an
 * Accumulated EulerStep after them; without such forces FromRest does it all in one pass.
 * EffectDeadline is separate and ends an effect by its clock.
 */
#include "particles/ParticleSteps.h"

#include "particles/ParticleComponent.h"
#include "particles/ParticleSystem.h"

#include <algorithm>

namespace Tovel::ParticleSteps {

namespace {

constexpr float h = ParticleSystem::Step;

// The same operations in the same order per component as a clear and three
// separate passes, so the results match them bit for bit.
template <AccelerationStart start>
void Integrate(ParticleData& block, Float4 g)
{
    const uint32_t n = block.aliveCount;
    Float4* __restrict acceleration = block.acceleration;
    Float4* __restrict velocity = block.velocity;
    Float4* __restrict position = block.position;
    // The step is applied here and again when the acceleration goes into velocity. With h = 1/60,
    // a g.y of 3600 adds 60 to the acceleration and 1 to the velocity.
    const Float4 gh{g.x * h, g.y * h, g.z * h, g.w * h};
    // 0 + x is not always x (it turns -0 into +0): keep the addition.
    const Float4 fromRest{0.0f + gh.x, 0.0f + gh.y, 0.0f + gh.z, 0.0f + gh.w};
    for (uint32_t i = 0; i < n; ++i) {
        Float4 a = fromRest;
        if constexpr (start == AccelerationStart::Accumulated)
            a = {acceleration[i].x + gh.x, acceleration[i].y + gh.y, acceleration[i].z + gh.z,
                 acceleration[i].w + gh.w};
        const Float4 v{velocity[i].x + a.x * h, velocity[i].y + a.y * h, velocity[i].z + a.z * h,
                       velocity[i].w + a.w * h};
        // The sum is stored, so an Accumulated step without a clear before it would add to the
        // last step's acceleration. The position below uses the new velocity.
        acceleration[i] = a;
        velocity[i] = v;
        position[i] = {position[i].x + v.x * h, position[i].y + v.y * h, position[i].z + v.z * h,
                       position[i].w + v.w * h};
    }
}

} // namespace

void ClearAcceleration(ParticleData& block)
{
    std::fill_n(block.acceleration, block.aliveCount, Float4{});
}

void EulerStep(ParticleData& block, Float4 g, AccelerationStart start)
{
    if (start == AccelerationStart::FromRest)
        Integrate<AccelerationStart::FromRest>(block, g);
    else
        Integrate<AccelerationStart::Accumulated>(block, g);
}

// Velocity is overwritten, not accumulated. Two units from the centre with k = 3 gives a velocity
// of 6 and a move of 0.1; a negative k pulls inwards.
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

// Nothing is clamped, so repeated calls can take alpha below 0 or above 1.
void AddAlpha(ParticleData& block, float delta)
{
    const uint32_t n = block.aliveCount;
    Float4* __restrict color = block.color;
    for (uint32_t i = 0; i < n; ++i)
        color[i].w += delta;
}

} // namespace Tovel::ParticleSteps

namespace Tovel {

// Exactly limitMs does not count as reached. Without a component it only reports, and the caller
// has to act on the result.
bool EffectDeadline::Reached()
{
    if (clock.ElapsedMs() <= limitMs)
        return false;
    if (component)
        component->Stop();
    return true;
}

} // namespace Tovel

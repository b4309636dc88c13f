/*
 * Moves and scales the living particles. The box and rain updaters pass their acceleration to a
 * shared Euler step, along with whether to build on the stored acceleration or start from rest.
 * The disco and trail updaters integrate in their own loops over the fixed step. The two that end
 * at a deadline test it first, because ending the effect frees the arrays they would write to.
 */
#include "particles/MotionUpdaters.h"

#include "entities/Entity.h"
#include "entities/Transform.h"

namespace Tovel {

namespace {
constexpr float h = ParticleSystem::Step;

// The horizontal sign of the trail: one draw per particle.
float DrawSign()
{
    return ParticleSystem::Uniform(-1.0f, 1.0f) > 0.0f ? 1.0f : -1.0f;
}
} // namespace

void ParticleSystem::BasicBoxUpdater::Step(ParticleData& block, ParticleSteps::AccelerationStart start)
{
    // One draw serves the whole block, so all particles share the same lift in a frame: with lift_
    // 3, a draw of 0.5 scales the vertical acceleration by 1.5.
    const float u = lift_ * Uniform01();
    ParticleSteps::EulerStep(block, {acceleration_.x, u * acceleration_.y, acceleration_.z, 0.0f}, start);
}

void ParticleSystem::BasicRainUpdater::Step(ParticleData& block, ParticleSteps::AccelerationStart start)
{
    ParticleSteps::EulerStep(block, {acceleration_.x, acceleration_.y, acceleration_.z, 0.0f}, start);
}

void ParticleSystem::DiscoUpdater::Update(ParticleData& block)
{
    for (uint32_t i = 0; i < block.aliveCount; ++i) {
        Float4& a = block.acceleration[i];
        Float4& v = block.velocity[i];
        Float4& p = block.position[i];
        const Float4& centre = block.endColor[i];
        a.x += acceleration_.x * h;
        a.y += acceleration_.y * h;
        a.z += acceleration_.z * h;
        // The velocity is replaced, not accumulated: it is five times the offset from the centre,
        // so an offset of 2 gives 10. Each step lengthens the offset, which speeds up the next
        // one. A particle exactly on its centre stays there.
        v = {(p.x - centre.x) * 5.0f, (p.y - centre.y) * 5.0f, (p.z - centre.z) * 5.0f, (p.w - centre.w) * 5.0f};
        block.scale[i].y += 0.01f;
        p = {p.x + v.x * h, p.y + v.y * h, p.z + v.z * h, p.w + v.w * h};
    }
}

void ParticleSystem::PlayerTrailUpdater::Update(ParticleData& block)
{
    const uint32_t n = block.aliveCount;
    for (uint32_t i = 0; i < n; ++i) {
        block.acceleration[i].x += acceleration_.x * h;
        block.acceleration[i].y += acceleration_.y * h;
        block.acceleration[i].z += acceleration_.z * h;
    }
    // All velocity signs are drawn before the first position sign. Merging this loop with the next
    // would interleave the draws and change the trail for a given random sequence.
    for (uint32_t i = 0; i < n; ++i) {
        block.velocity[i].x += DrawSign() * block.acceleration[i].x * h;
        block.velocity[i].y += block.acceleration[i].y * h;
    }
    for (uint32_t i = 0; i < n; ++i) {
        block.position[i].x += DrawSign() * block.velocity[i].x * h;
        block.position[i].y += block.velocity[i].y * h;
        block.scale[i].x *= 0.97f;
        block.scale[i].y *= 0.97f;
    }
}

void ParticleSystem::CircleUpdater::Update(ParticleData& block)
{
    // At 0.98 per frame the size halves in about 34 frames.
    ParticleSteps::ScaleBy(block, 0.98f, 0.98f);
}

void ParticleSystem::CollectUpdater::Update(ParticleData& block)
{
    if (deadline_.Reached())
        return;
    ParticleSteps::DriftFrom(block, target_, 0.5f);
    ParticleSteps::ScaleBy(block, 0.94f, 0.94f);
}

void ParticleSystem::MushroomTwoUpdater::Update(ParticleData& block)
{
    if (deadline_.Reached())
        return;
    // Without a transform the centre stays where it last was.
    if (const Transform* place = entity_ ? entity_->Get<Transform>(TransformType) : nullptr) {
        // The target is refreshed before the drift below, so the push follows a moving entity.
        target_.x = place->_translation._x;
        target_.y = place->_translation._y + 0.5f;
    }
    ParticleSteps::DriftFrom(block, target_, 0.5f);
    // The width stays as it is; only the height shrinks.
    ParticleSteps::ScaleBy(block, 1.0f, 0.94f);
}

} // namespace Tovel

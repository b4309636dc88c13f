/*
 * Drives the drifting menu particles. Both updaters first let FlipSway turn the slots whose period
 * is over, then add sway and a downward pull to the acceleration and integrate. Sparkles use the
 * fixed step and leaves the measured frame time, so only the leaves keep their speed when the
 * frame rate changes.
 */
#include "particles/MenuUpdaters.h"

#include "core/FrameController.h"

#include <algorithm>

namespace Tovel {

namespace {
constexpr float h = ParticleSystem::Step;

// velocity += acceleration d, then position += velocity d, all components.
void Integrate(Float4& acceleration, Float4& velocity, Float4& position, float d)
{
    // The position uses the velocity just updated, so the order of these two assignments matters.
    velocity = {velocity.x + acceleration.x * d, velocity.y + acceleration.y * d, velocity.z + acceleration.z * d,
                velocity.w + acceleration.w * d};
    position = {position.x + velocity.x * d, position.y + velocity.y * d, position.z + velocity.z * d,
                position.w + velocity.w * d};
}
} // namespace

ParticleSystem::SwayUpdater::SwayUpdater(uint32_t slots, float sway, Stopwatch::Clock clock)
    : periods_(slots), clocks_(slots, Stopwatch(clock)), sway_(sway)
{
    for (uint32_t i = 0; i < slots; ++i) {
        // Separate random periods keep the slots from all turning on the same frame.
        periods_[i] = 1.0f + Uniform01();
        clocks_[i].Start();
    }
}

float ParticleSystem::SwayUpdater::FlipSway(ParticleData& block)
{
    // The caller gets the old value, so a flip bends the acceleration only from the next call,
    // while the turned velocities count at once. Two slots expiring together cancel out in sway_:
    // 0.5 becomes -0.5 and then 0.5 again.
    const float before = sway_;
    const uint32_t n = std::min<uint32_t>(block.aliveCount, static_cast<uint32_t>(periods_.size()));
    for (uint32_t i = 0; i < n; ++i) {
        if (clocks_[i].ElapsedMs() / 1000.0f > periods_[i]) {
            sway_ = -sway_;
            block.velocity[i].x = -block.velocity[i].x;
            clocks_[i].Reset();
        }
    }
    return before;
}

void ParticleSystem::MenuSparkleUpdater::Update(ParticleData& block)
{
    const float sway = FlipSway(block);
    const uint32_t n = block.aliveCount;
    for (uint32_t i = 0; i < n; ++i) {
        block.acceleration[i].x += sway * h;
        // This pull is a fixed amount per call, not scaled by the step as the sway is.
        block.acceleration[i].y -= 0.05f;
        Integrate(block.acceleration[i], block.velocity[i], block.position[i], h);
        float& alpha = block.color[i].w;
        // The direction is shared by all sparkles, so one that reaches a limit also turns those
        // after it in this same pass.
        if (rising_) {
            alpha += 0.01f;
            if (alpha >= 1.0f)
                rising_ = false;
        } else {
            alpha -= 0.01f;
            if (alpha <= 0.0f)
                rising_ = true;
        }
    }
}

void ParticleSystem::MenuLeavesUpdater::Update(ParticleData& block)
{
    const float sway = FlipSway(block);
    const auto d = static_cast<float>(frames_.FrameTime());
    const uint32_t n = block.aliveCount;
    for (uint32_t i = 0; i < n; ++i) {
        block.acceleration[i].x += sway * d;
        block.acceleration[i].y += -3.0f * d;
        Integrate(block.acceleration[i], block.velocity[i], block.position[i], d);
        block.color[i].w = 0.7f;
    }
}

} // namespace Tovel

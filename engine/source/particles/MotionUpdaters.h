#pragma once
#include "particles/ParticleSteps.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleUpdater.h"

namespace Tovel {

class Entity;

// Euler step under (ax, u ay, az), with u drawn once per call in [0, 3).
class ParticleSystem::BasicBoxUpdater : public ParticleUpdater {
public:
    explicit BasicBoxUpdater(Float4 acceleration) : BasicBoxUpdater(acceleration, 3.0f) {}
    void Update(ParticleData& block) override { Step(block, ParticleSteps::AccelerationStart::Accumulated); }
    void UpdateFromRest(ParticleData& block) override { Step(block, ParticleSteps::AccelerationStart::FromRest); }

protected:
    BasicBoxUpdater(Float4 acceleration, float lift) : acceleration_(acceleration), lift_(lift) {}

private:
    void Step(ParticleData& block, ParticleSteps::AccelerationStart start);

    Float4 acceleration_;
    float lift_;
};

// The same with u in [0, 7): bubbles rise faster and more unevenly.
class ParticleSystem::GoopBubbleUpdater : public BasicBoxUpdater {
public:
    explicit GoopBubbleUpdater(Float4 acceleration) : BasicBoxUpdater(acceleration, 7.0f) {}
};

// Euler step under a constant acceleration.
class ParticleSystem::BasicRainUpdater : public ParticleUpdater {
public:
    explicit BasicRainUpdater(Float4 acceleration) : acceleration_(acceleration) {}
    void Update(ParticleData& block) override { Step(block, ParticleSteps::AccelerationStart::Accumulated); }
    void UpdateFromRest(ParticleData& block) override { Step(block, ParticleSteps::AccelerationStart::FromRest); }

private:
    void Step(ParticleData& block, ParticleSteps::AccelerationStart start);

    Float4 acceleration_;
};

// Particles spiral away from the centre their generator stored in endColor,
// ever faster, stretching as they go.
class ParticleSystem::DiscoUpdater : public ParticleUpdater {
public:
    explicit DiscoUpdater(Float4 acceleration) : acceleration_(acceleration) {}
    void Update(ParticleData& block) override;

private:
    Float4 acceleration_;
};

// A wobbling trail: the sign of each particle's horizontal step is drawn anew
// every frame, for the velocity and again for the position.
class ParticleSystem::PlayerTrailUpdater : public ParticleUpdater {
public:
    explicit PlayerTrailUpdater(Float4 acceleration) : acceleration_(acceleration) {}
    void Update(ParticleData& block) override;

private:
    Float4 acceleration_;
};

class ParticleSystem::CircleUpdater : public ParticleUpdater {
public:
    void Update(ParticleData& block) override;
};

// Pushes particles away from a fixed target while they shrink, and ends the
// effect after its duration.
class ParticleSystem::CollectUpdater : public ParticleUpdater {
public:
    CollectUpdater(ParticleComponent* component, float durationSeconds, Stopwatch clock, Float4 target)
        : deadline_{component, clock, durationSeconds * 1000.0f}, target_(target)
    {
    }
    void Update(ParticleData& block) override;

private:
    EffectDeadline deadline_;
    Float4 target_;
};

// The same around a point half a unit above the entity, squashing vertically.
class ParticleSystem::MushroomTwoUpdater : public ParticleUpdater {
public:
    MushroomTwoUpdater(ParticleComponent* component, float durationSeconds, Stopwatch clock, Entity* entity)
        : deadline_{component, clock, durationSeconds * 1000.0f}, entity_(entity)
    {
    }
    void Update(ParticleData& block) override;

private:
    EffectDeadline deadline_;
    Entity* entity_;
    Float4 target_;
};

} // namespace Tovel

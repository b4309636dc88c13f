#pragma once
#include "particles/ParticleSteps.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleUpdater.h"

namespace Tovel {

// Ages every living particle by one step and kills those whose remaining
// life has fallen below zero.
class ParticleSystem::BasicTimeUpdater : public ParticleUpdater {
public:
    void Update(ParticleData& block) override;
};

// Ends the rave sparkles 2.5 s after they began; until then fades them.
class ParticleSystem::SparkleRaveUpdater : public ParticleUpdater {
public:
    SparkleRaveUpdater(ParticleComponent* component, Stopwatch clock) : deadline_{component, clock, 2500.0f} {}
    void Update(ParticleData& block) override;

private:
    EffectDeadline deadline_;
};

// Ends the respawn effect after one second; until then sinks and fades it.
class ParticleSystem::RespawnUpdater : public ParticleUpdater {
public:
    RespawnUpdater(ParticleComponent* component, Stopwatch clock) : deadline_{component, clock, 1000.0f} {}
    void Update(ParticleData& block) override;

private:
    EffectDeadline deadline_;
};

// Shrinks and jitters the glow; its limit is in milliseconds, so a running
// stopwatch would end the effect almost at once.
class ParticleSystem::MushroomUpdater : public ParticleUpdater {
public:
    MushroomUpdater(ParticleComponent* component, float durationMs, Stopwatch clock)
        : deadline_{component, clock, durationMs}
    {
    }
    void Update(ParticleData& block) override;

private:
    EffectDeadline deadline_;
};

} // namespace Tovel

#pragma once
#include "core/Stopwatch.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleUpdater.h"

namespace Tovel {

// Has no particles of its own: every interval it starts a firework burst at
// a random point within 10 units of its centre.
class ParticleSystem::FireworksUpdater : public ParticleUpdater {
public:
    FireworksUpdater(ParticleSystem& system, Stopwatch clock, float intervalSeconds, Float2 centre)
        : system_(system), clock_(clock), interval_(intervalSeconds), centre_(centre)
    {
    }
    void Update(ParticleData& block) override;

private:
    ParticleSystem& system_;
    Stopwatch clock_;
    float interval_;
    Float2 centre_;
};

} // namespace Tovel

#pragma once
#include "particles/ParticleSystem.h"
#include "particles/ParticleUpdater.h"

#include <vector>

namespace Tovel {

// Darkens the goop blobs toward violet and holds them faint.
class ParticleSystem::BasicColorUpdater : public ParticleUpdater {
public:
    void Update(ParticleData& block) override;
};

// Lowers every alpha by a fixed amount per frame (it may go negative; the
// time updater removes the particle later).
class ParticleSystem::FadeColorUpdater : public ParticleUpdater {
public:
    explicit FadeColorUpdater(float rate) : rate_(rate) {}
    void Update(ParticleData& block) override;

private:
    float rate_;
};

class ParticleSystem::PlayerTrailColorUpdater : public FadeColorUpdater {
public:
    PlayerTrailColorUpdater() : FadeColorUpdater(0.02f) {}
};

// The credits image: unseen while it stands still (the level's roll waits
// for the hero), faded in over FadeInSeconds once it moves, then opaque.
class ParticleSystem::CreditsColorUpdater : public ParticleUpdater {
public:
    static constexpr float FadeInSeconds = 1.0f;
    void Update(ParticleData& block) override;
};

// Crystal glints rise to a peak alpha while shrinking a little, then fade
// while growing; a faded glint reappears elsewhere in the cave. The rising
// flags belong to slot numbers, not to particles.
class ParticleSystem::CrystalColorUpdater : public ParticleUpdater {
public:
    CrystalColorUpdater(float peakAlpha, uint32_t slots) : peak_(peakAlpha), rising_(slots, true) {}
    void Update(ParticleData& block) override;

private:
    float peak_;
    std::vector<bool> rising_;
};

} // namespace Tovel

#pragma once
#include "particles/ParticleData.h"

namespace Tovel {

// Evolves the living particles of one block once per frame.
class ParticleUpdater {
public:
    ParticleUpdater() = default;
    virtual ~ParticleUpdater() = default;
    ParticleUpdater(const ParticleUpdater&) = delete;
    ParticleUpdater& operator=(const ParticleUpdater&) = delete;

    virtual void Update(ParticleData& block) = 0;
    // Runs as the frame's first updater, while the living range still holds
    // last frame's acceleration: clears it, then updates. An updater that
    // overwrites the acceleration anyway folds the clear into its own pass.
    virtual void UpdateFromRest(ParticleData& block);
};

} // namespace Tovel

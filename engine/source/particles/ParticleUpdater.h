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
};

} // namespace Tovel

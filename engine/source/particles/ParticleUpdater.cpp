/*
 * Supplies the default first step of a frame: clear acceleration, then update.
 */
#include "particles/ParticleUpdater.h"

#include "particles/ParticleSteps.h"

namespace Tovel {

void ParticleUpdater::UpdateFromRest(ParticleData& block)
{
    ParticleSteps::ClearAcceleration(block);
    Update(block);
}

} // namespace Tovel

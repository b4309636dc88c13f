#include "particles/FireworksUpdater.h"

namespace Tovel {

void ParticleSystem::FireworksUpdater::Update(ParticleData&)
{
    if (clock_.ElapsedMs() / 1000.0f <= interval_)
        return;
    // The first draw places the burst in y, the second in x.
    const float a = Uniform01();
    const float b = Uniform01();
    const float x = (centre_.x - 10.0f) + ((centre_.x + 10.0f) - (centre_.x - 10.0f)) * b;
    const float y = (centre_.y - 10.0f) + ((centre_.y + 10.0f) - (centre_.y - 10.0f)) * a;
    system_.StartFireworkBurst(x, y);
    clock_.Reset();
}

} // namespace Tovel

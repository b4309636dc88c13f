#pragma once
#include "core/Stopwatch.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleUpdater.h"

#include <vector>

namespace Tovel {

class frameController;

// Menu drifts sway sideways: each slot has a period between 1 and 2 s and a
// running stopwatch; when a slot's period is over, its horizontal velocity
// turns round and the one shared sway value flips sign.
class ParticleSystem::SwayUpdater : public ParticleUpdater {
protected:
    SwayUpdater(uint32_t slots, float sway, Stopwatch::Clock clock);

    // Flips for every slot whose period is over; returns the sway as it was
    // before any flip of this call.
    float FlipSway(ParticleData& block);

    std::vector<float> periods_;
    std::vector<Stopwatch> clocks_;
    float sway_;
};

// Sparkles sway and sink at the fixed step while all of them pulse their
// alpha together between 0 and 1.
class ParticleSystem::MenuSparkleUpdater : public SwayUpdater {
public:
    MenuSparkleUpdater(uint32_t slots, float sway, bool pulseRising, Stopwatch::Clock clock = &Stopwatch::NowNs)
        : SwayUpdater(slots, sway, clock), rising_(pulseRising)
    {
    }
    void Update(ParticleData& block) override;

private:
    bool rising_;
};

// Leaves sway and fall at the measured frame time, held at alpha 0.7.
class ParticleSystem::MenuLeavesUpdater : public SwayUpdater {
public:
    MenuLeavesUpdater(uint32_t slots, float sway, const frameController& frames,
                      Stopwatch::Clock clock = &Stopwatch::NowNs)
        : SwayUpdater(slots, sway, clock), frames_(frames)
    {
    }
    void Update(ParticleData& block) override;

private:
    const frameController& frames_;
};

} // namespace Tovel

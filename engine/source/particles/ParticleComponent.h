#pragma once
#include "entities/Component.h"
#include "particles/ParticleData.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleUpdater.h"

#include <memory>
#include <vector>

namespace Tovel {

// One particle effect: a fixed-capacity block, the emitters that fill it and
// the updaters that evolve it.
class ParticleComponent : public Component {
public:
    explicit ParticleComponent(uint32_t capacity);
    ~ParticleComponent() override;

    // Shares the emitters and updaters with the original.
    Component* Clone() const override;

    void AddEmitter(std::shared_ptr<ParticleEmitter> emitter) { emitters_.push_back(std::move(emitter)); }
    void AddUpdater(std::shared_ptr<ParticleUpdater> updater) { updaters_.push_back(std::move(updater)); }

    // One frame: emit, clear the accelerations, run the updaters.
    void Update(float dt);
    // Ends the effect for good: hides its drawables and frees the block.
    void Stop();

    bool IsActive() const { return active_; }
    uint32_t Capacity() const { return capacity_; }
    ParticleData& Particles() { return particles_; }
    const ParticleData& Particles() const { return particles_; }
    const std::vector<std::shared_ptr<ParticleEmitter>>& Emitters() const { return emitters_; }
    const std::vector<std::shared_ptr<ParticleUpdater>>& Updaters() const { return updaters_; }

private:
    std::vector<std::shared_ptr<ParticleEmitter>> emitters_;
    std::vector<std::shared_ptr<ParticleUpdater>> updaters_;
    ParticleData particles_;
    uint32_t capacity_;
    bool active_ = true;
};

} // namespace Tovel

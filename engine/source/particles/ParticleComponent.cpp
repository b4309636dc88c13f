#include "particles/ParticleComponent.h"

#include <algorithm>

namespace Tovel {

ParticleComponent::ParticleComponent(uint32_t capacity)
    : Component("", DrawableType), particles_(capacity), capacity_(capacity)
{
}

ParticleComponent::~ParticleComponent()
{
    Stop();
}

Component* ParticleComponent::Clone() const
{
    auto* copy = new ParticleComponent(capacity_);
    copy->emitters_ = emitters_;
    copy->updaters_ = updaters_;
    return copy;
}

void ParticleComponent::Update(float dt)
{
    if (!active_)
        return;
    if ((capacity_ == 0 || emitters_.empty()) && updaters_.empty())
        return;
    for (const auto& emitter : emitters_) {
        emitter->Emit(dt, particles_);
        if (!active_)
            return; // a generator ended the effect; updaters skip this frame
    }
    std::fill_n(particles_.acceleration, particles_.capacity, Float4{});
    for (const auto& updater : updaters_) {
        updater->Update(particles_);
        if (!active_)
            return; // an updater ended the effect; the block has no arrays now
    }
}

void ParticleComponent::Stop()
{
    for (const auto& emitter : emitters_) {
        for (const auto& generator : emitter->Generators()) {
            generator->Hide();
            generator->Forget(particles_);
        }
    }
    capacity_ = 0;
    particles_.Free();
    active_ = false;
}

} // namespace Tovel

#include "particles/ParticleComponent.h"

#include "particles/ParticleSteps.h"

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
    // Acceleration starts every frame from zero; the first updater clears
    // the living range, in its own pass where it can.
    for (size_t k = 0; k < updaters_.size(); ++k) {
        if (k == 0)
            updaters_[k]->UpdateFromRest(particles_);
        else
            updaters_[k]->Update(particles_);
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

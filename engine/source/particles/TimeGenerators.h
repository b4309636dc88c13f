#pragma once
#include "particles/ParticleGenerator.h"
#include "particles/ParticleSystem.h"

namespace Tovel {

// Gives each particle a life drawn between a minimum and a maximum (equal
// bounds give every particle the same life).
class ParticleSystem::BasicTimeGenerator : public ParticleGenerator {
public:
    BasicTimeGenerator(const Texture* texture, float minLife, float maxLife, EffectLink link = {})
        : ParticleGenerator(TimeKind, texture), minLife_(minLife), maxLife_(maxLife), link_(link)
    {
    }

    void Generate(float dt, ParticleData& block, uint32_t first, uint32_t last) override;
    float GetTime() const override { return minLife_; }
    void SetTime(float life) override { minLife_ = life; }
    float MaxLife() const { return maxLife_; }

private:
    float minLife_;
    float maxLife_;
    EffectLink link_;
};

// Ends its effect with its entity.
class ParticleSystem::CollectableTimeGenerator : public BasicTimeGenerator {
public:
    using BasicTimeGenerator::BasicTimeGenerator;
};

} // namespace Tovel

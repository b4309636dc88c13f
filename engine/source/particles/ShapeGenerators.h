#pragma once
#include "particles/ParticleGenerator.h"
#include "particles/ParticleSystem.h"

namespace Tovel {

// Turns every new particle by the same fixed angle (the tilt of the rain).
class ParticleSystem::BoxRotationGenerator : public ParticleGenerator {
public:
    static constexpr float Tilt = 50.0f;

    explicit BoxRotationGenerator(const Texture* texture) : ParticleGenerator(RotationKind, texture) {}

    void Generate(float dt, ParticleData& block, uint32_t first, uint32_t last) override;
    float GetRotation() const override { return value_; }
    void SetRotation(float value) override { value_ = value; }

private:
    float value_ = 0.0f;
};

// Gives every particle of one call the same size: the size itself, or with
// a spread, a pair drawn once per call within size +- spread.
class ParticleSystem::ScaleGenerator : public ParticleGenerator {
public:
    void Generate(float dt, ParticleData& block, uint32_t first, uint32_t last) override;
    Float2 GetScale() const override { return size_; }
    void SetScale(Float2 size) override { size_ = size; }
    float Spread() const { return spread_; }

protected:
    ScaleGenerator(const Texture* texture, Float2 size, float spread, EffectLink link)
        : ParticleGenerator(ScaleKind, texture), size_(size), spread_(spread), link_(link)
    {
    }

private:
    Float2 size_;
    float spread_;
    EffectLink link_;
};

class ParticleSystem::DynamicScaleGenerator : public ScaleGenerator {
public:
    DynamicScaleGenerator(const Texture* texture, Float2 size) : ScaleGenerator(texture, size, 0.0f, {}) {}
};

class ParticleSystem::CollectableScaleGenerator : public ScaleGenerator {
public:
    CollectableScaleGenerator(const Texture* texture, Float2 size, EffectLink link)
        : ScaleGenerator(texture, size, 0.0f, link)
    {
    }
};

class ParticleSystem::MushroomScaleGenerator : public ScaleGenerator {
public:
    MushroomScaleGenerator(const Texture* texture, Float2 size, EffectLink link)
        : ScaleGenerator(texture, size, 0.01f, link)
    {
    }
};

class ParticleSystem::CrystalScaleGenerator : public ScaleGenerator {
public:
    CrystalScaleGenerator(const Texture* texture, Float2 size) : ScaleGenerator(texture, size, 1.0f, {}) {}
};

} // namespace Tovel

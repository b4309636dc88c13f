#pragma once
#include "particles/ParticleData.h"

#include <cstdint>

namespace Tovel {

class Entity;
class ParticleComponent;
class Transform;

enum GeneratorKind : int32_t {
    PositionKind = 0,
    RotationKind = 1,
    ScaleKind = 2,
    ColorKind = 3,
    TimeKind = 5,
};

// The entity a generator follows and the effect it ends when that entity dies.
// The entity is not owned: particles update before the entity manager destroys
// marked entities in a turn, and the scene unload stops every effect before
// the entities go, so a running effect never outlives what it follows.
struct EffectLink {
    Entity* entity = nullptr;
    // Stopped once the entity is marked for destruction or overfull; null for
    // generators that never stop their effect.
    ParticleComponent* component = nullptr;

    // True when this call must generate nothing because the effect just ended.
    bool Halted() const;
    // The followed entity's transform, or null.
    const Transform* Place() const;
};

// Initialises one attribute group of the particles an emitter wakes.
class ParticleGenerator {
public:
    ParticleGenerator(int32_t kind, const Texture* texture) : kind_(kind), texture_(texture) {}
    virtual ~ParticleGenerator() = default;
    ParticleGenerator(const ParticleGenerator&) = delete;
    ParticleGenerator& operator=(const ParticleGenerator&) = delete;

    // Takes a position generator's drawable out of the draw set.
    virtual void Hide() {}
    // Initialises slots first .. last - 1 (none when first >= last).
    virtual void Generate(float dt, ParticleData& block, uint32_t first, uint32_t last) = 0;
    // The block is going away: a generator that draws it must let go of it.
    virtual void Forget(const ParticleData&) {}

    virtual Float4 GetPosition() const { return {}; }
    virtual void SetPosition(Float4) {}
    virtual float GetRotation() const { return 0.0f; }
    virtual void SetRotation(float) {}
    virtual Float2 GetScale() const { return {}; }
    virtual void SetScale(Float2) {}
    virtual Float4 GetColor() const { return {}; }
    virtual void SetColor(Float4) {}
    virtual float GetTime() const { return 0.0f; }
    virtual void SetTime(float) {}

    int32_t Kind() const { return kind_; }
    const Texture* GetTexture() const { return texture_; }

private:
    int32_t kind_;
    const Texture* texture_;
};

} // namespace Tovel

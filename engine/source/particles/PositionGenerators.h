#pragma once
#include "core/Stopwatch.h"
#include "graphics/IDrawable.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleSystem.h"

#include <optional>

namespace Tovel {

// What every position generator is built from.
struct PositionSetup {
    const Texture* texture = nullptr;
    float depth = 0.0f;
    Float4 origin;
    // Half-extents of a box, or the radii of a ring.
    Float4 extents;
    EffectLink link;
};

// Places new particles and draws the block it last generated into as one
// quad batch. It is in the draw set from construction until Hide.
class ParticleSystem::PositionGenerator : public ParticleGenerator, public IDrawable {
public:
    ~PositionGenerator() override;

    void Hide() override;
    void Generate(float dt, ParticleData& block, uint32_t first, uint32_t last) final;
    void Forget(const ParticleData& block) override;
    void Draw() override;

    Float4 GetPosition() const override { return origin_; }
    Float4 Extents() const { return extents_; }
    void SetPosition(Float4 origin) override { origin_ = origin; }
    const ParticleData* DrawnBlock() const { return block_; }

protected:
    // With follow set, the origin's x, y are the entity's plus follow before
    // every batch, and an entity without a transform gets nothing.
    PositionGenerator(const PositionSetup& setup, std::optional<Float2> follow);

    // Moves the origin before a batch; false generates nothing this call.
    virtual bool Anchor();
    // Whether this call generates at all.
    virtual bool Ready(ParticleData&) { return true; }
    // Writes slot i's position and whatever else the class sets there.
    virtual void Place(ParticleData& block, uint32_t i) = 0;

    // Uniform in the box around the origin, three draws (x, y, z).
    Float4 BoxPoint() const;
    // (Uniform in x, origin y, Uniform in z): a line of rain.
    Float4 LinePoint() const;
    // On the ellipse of the radii at the given angle.
    Float4 RingPoint(float angle) const;
    Float4 RingPoint(double angle) const;

    Float4 origin_;
    Float4 extents_;
    EffectLink link_;
    std::optional<Float2> follow_;

private:
    ParticleData* block_ = nullptr;
    bool shown_ = false;
};

class ParticleSystem::BoxPositionGenerator : public PositionGenerator {
public:
    explicit BoxPositionGenerator(const PositionSetup& setup);

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

// A box just above the entity.
class ParticleSystem::PlayerTrailPositionGenerator : public BoxPositionGenerator {
public:
    explicit PlayerTrailPositionGenerator(const PositionSetup& setup);
};

// A horizontal line at a fixed height, 5 units ahead of the entity.
class ParticleSystem::BoxPositionGeneratorRain : public PositionGenerator {
public:
    explicit BoxPositionGeneratorRain(const PositionSetup& setup);

protected:
    bool Anchor() override;
    void Place(ParticleData& block, uint32_t i) override;
};

// The same line where the preset put it.
class ParticleSystem::BoxPositionGeneratorRainNoEntity : public BoxPositionGeneratorRain {
public:
    explicit BoxPositionGeneratorRainNoEntity(const PositionSetup& setup);
};

// A fixed box; each particle is turned between 45 and 90 radians.
class ParticleSystem::CrystalGenerator : public PositionGenerator {
public:
    explicit CrystalGenerator(const PositionSetup& setup);

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

// A box on the entity; sets rotation, a random square size and an alpha that
// falls with the size.
class ParticleSystem::SparkleGenerator : public PositionGenerator {
public:
    explicit SparkleGenerator(const PositionSetup& setup);

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

// A ring around the entity at an angle of 64-bit precision.
class ParticleSystem::CirclePositionGenerator : public PositionGenerator {
public:
    // The ring follows the entity's origin moved by `follow`.
    explicit CirclePositionGenerator(const PositionSetup& setup, Float2 follow = {0.0f, 0.0f});

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

// A fixed ring; every particle gets the same size.
class ParticleSystem::CollectGenerator : public PositionGenerator {
public:
    CollectGenerator(const PositionSetup& setup, Float2 size);
    // The fixed scale it gives every particle.
    Float2 Size() const { return size_; }

protected:
    void Place(ParticleData& block, uint32_t i) override;

private:
    Float2 size_;
};

// A ring half a unit above the entity.
class ParticleSystem::RespawnPositionGenerator : public PositionGenerator {
public:
    explicit RespawnPositionGenerator(const PositionSetup& setup);

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

// A jittered ring around a fixed origin; the entity only decides when it ends.
class ParticleSystem::MushroomPositionGenerator : public PositionGenerator {
public:
    explicit MushroomPositionGenerator(const PositionSetup& setup);

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

// A ring just above the entity; each particle gets bright random colors and
// remembers the centre it spirals away from (in endColor).
class ParticleSystem::DiscoPositionGenerator : public PositionGenerator {
public:
    explicit DiscoPositionGenerator(const PositionSetup& setup);

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

// A ring of radius 0.5 above the entity, for one second after its stopwatch started.
class ParticleSystem::SparkleRaveGenerator : public PositionGenerator {
public:
    SparkleRaveGenerator(const PositionSetup& setup, Stopwatch clock);

protected:
    bool Ready(ParticleData& block) override;
    void Place(ParticleData& block, uint32_t i) override;

private:
    Stopwatch clock_;
};

// A line across the top of the menu screen: falling leaves.
class ParticleSystem::MenuLeavesGenerator : public PositionGenerator {
public:
    explicit MenuLeavesGenerator(const PositionSetup& setup);

protected:
    bool Anchor() override;
    void Place(ParticleData& block, uint32_t i) override;
};

// A narrower line across the top of the menu screen: tiny sparkles.
class ParticleSystem::MenuSparkleGenerator : public MenuLeavesGenerator {
public:
    explicit MenuSparkleGenerator(const PositionSetup& setup);

protected:
    void Place(ParticleData& block, uint32_t i) override;
};

} // namespace Tovel

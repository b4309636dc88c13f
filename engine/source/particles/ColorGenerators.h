#pragma once
#include "particles/ParticleGenerator.h"
#include "particles/ParticleSystem.h"

#include <optional>

namespace Tovel {

// The color range of a color generator: start and end color each between
// a minimum and a maximum.
struct ColorRange {
    Float4 minStart;
    Float4 maxStart;
    Float4 minEnd;
    Float4 maxEnd;
};

// Draws a start and an end color per particle, component-wise within their
// ranges (start red, green, blue[, alpha], then end), and starts the particle
// at its start color. Most classes fix the alpha instead of drawing it.
class ParticleSystem::ColorGenerator : public ParticleGenerator {
public:
    ColorGenerator(const Texture* texture, const ColorRange& range) : ColorGenerator(texture, range, std::nullopt, {})
    {
    }

    void Generate(float dt, ParticleData& block, uint32_t first, uint32_t last) override;
    Float4 GetColor() const override { return range_.minStart; }
    void SetColor(Float4 color) override { range_.minStart = color; }
    const ColorRange& Range() const { return range_; }
    // The alpha every particle gets, or none when it is drawn from the range.
    std::optional<float> FixedAlpha() const { return fixedAlpha_; }

protected:
    ColorGenerator(const Texture* texture, const ColorRange& range, std::optional<float> fixedAlpha, EffectLink link)
        : ParticleGenerator(ColorKind, texture), range_(range), fixedAlpha_(fixedAlpha), link_(link)
    {
    }

    // One component between min and max.
    virtual float Pick(float min, float max) const { return Uniform(min, max); }

private:
    Float4 DrawColor(const Float4& min, const Float4& max) const;

    ColorRange range_;
    std::optional<float> fixedAlpha_;
    EffectLink link_;
};

// The classes below differ only in their fixed alpha and whether they end
// their effect with their entity.
template <int AlphaPercent>
class FixedAlphaColorGenerator : public ParticleSystem::ColorGenerator {
public:
    FixedAlphaColorGenerator(const Texture* texture, const ColorRange& range, EffectLink link = {})
        : ColorGenerator(texture, range, AlphaPercent / 100.0f, link)
    {
    }
};

class ParticleSystem::BlueColorGenerator : public FixedAlphaColorGenerator<20> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};
class ParticleSystem::DynamicColorGenerator : public FixedAlphaColorGenerator<20> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};
class ParticleSystem::CrystalColorGenerator : public FixedAlphaColorGenerator<0> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};
class ParticleSystem::CaveSparkleColorGenerator : public FixedAlphaColorGenerator<80> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};
class ParticleSystem::CaveSparkleRaveColorGenerator : public FixedAlphaColorGenerator<80> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};
class ParticleSystem::PlayerTrailColorGenerator : public FixedAlphaColorGenerator<100> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};
// Ends its effect with its entity.
class ParticleSystem::MushroomColorGenerator : public FixedAlphaColorGenerator<100> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};
// Ends its effect with its entity.
class ParticleSystem::CollectableColorGenerator : public FixedAlphaColorGenerator<100> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;
};

// Draws each component from the raw 15-bit source as
// min + r / 32768 * (max + 1 - min), so it can exceed its maximum by up to 1.
class ParticleSystem::BasicColorGenerator : public FixedAlphaColorGenerator<100> {
public:
    using FixedAlphaColorGenerator::FixedAlphaColorGenerator;

protected:
    float Pick(float min, float max) const override;
};

} // namespace Tovel

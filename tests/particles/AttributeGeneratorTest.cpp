// Rotation, scale, color and time generators.
#include "ParticleTestSupport.h"
#include "particles/ColorGenerators.h"
#include "particles/ParticleComponent.h"
#include "particles/ShapeGenerators.h"
#include "particles/TimeGenerators.h"

#include <functional>
#include <memory>

namespace Tovel {
namespace {

using Testing::EntityAt;
using PS = ParticleSystem;

// Generators write into block, whose 8 slots are more than the tests fill, so untouched slots can
// be checked too. The entity and component serve the generators that stop when their entity is
// destroyed.
class AttributeGeneratorTest : public Testing::ParticleTest {
protected:
    // The range is half open: the defaults fill slots 0 to 3 and leave slot 4 alone.
    void Generate(ParticleGenerator& generator, uint32_t first = 0, uint32_t last = 4)
    {
        generator.Generate(PS::Step, block, first, last);
    }
    // The link holds plain pointers to fixture members, so a generator built from it must not be
    // used after the test ends.
    EffectLink Ending() { return {entity.get(), &component}; }

    std::unique_ptr<Entity> entity = EntityAt(0, 0, "Leaf");
    ParticleComponent component{8};
    ParticleData block{8};
};

TEST_F(AttributeGeneratorTest, RainIsTiltedByTheFixedAngle)
{
    PS::BoxRotationGenerator tilt(nullptr);
    tilt.SetRotation(3.0f); // kept, but not what is written
    Generate(tilt);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(block.rotation[i], 50.0f);
    // Slot 4 is the first one past the range; its zero shows that the generator stopped at last.
    EXPECT_EQ(block.rotation[4], 0.0f);
    EXPECT_EQ(tilt.GetRotation(), 3.0f);
    EXPECT_EQ(tilt.Kind(), RotationKind);
}

TEST_F(AttributeGeneratorTest, FixedSizesWriteTheSizeAsIs)
{
    PS::DynamicScaleGenerator dynamic(nullptr, {0.02f, 0.25f});
    PS::CollectableScaleGenerator collectable(nullptr, {0.07f, 0.07f}, Ending());
    // The two generators share the block in adjacent ranges, slots 0 and 1, then 2 and 3, so
    // neither overwrites what the other is checked for.
    Generate(dynamic, 0, 2);
    Generate(collectable, 2, 4);
    EXPECT_EQ(block.scale[1].x, 0.02f);
    EXPECT_EQ(block.scale[1].y, 0.25f);
    EXPECT_EQ(block.scale[3].x, 0.07f);
    // No draws: the source is still at its start.
    const uint32_t after = PS::RandomU32();
    // The number drawn above can equal the first one after a reset only if neither generator
    // advanced the source.
    PS::ResetRandom();
    EXPECT_EQ(after, PS::RandomU32());
    EXPECT_EQ(dynamic.Kind(), ScaleKind);
}

// One row for ScaleSpread: width and height are each expected within size plus or minus spread.
// The factory is handed a link in both rows, and a class that has no use for it ignores it.
struct SpreadCase {
    const char* name;
    std::function<std::unique_ptr<ParticleGenerator>(EffectLink)> make;
    Float2 size;
    float spread;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const SpreadCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScaleSpread : public AttributeGeneratorTest, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(ScaleSpread, OnePairPerCallForEverySlot)
{
    const SpreadCase& c = GetParam();
    // The expected pair comes from the same source the generator uses, x before y. Swapping these
    // two lines would pair the numbers with the wrong axes. For the mushroom, x lies between 0.04
    // and 0.06 and y between 0.09 and 0.11.
    const float x = PS::Uniform(c.size.x - c.spread, c.size.x + c.spread);
    const float y = PS::Uniform(c.size.y - c.spread, c.size.y + c.spread);
    // Rewinds the source so the generator replays the two numbers just used, which is what allows
    // exact comparison below.
    PS::ResetRandom();
    auto generator = c.make(Ending());
    Generate(*generator);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(block.scale[i].x, x);
        EXPECT_EQ(block.scale[i].y, y);
    }
    // Two draws per call, even for a call that wakes nobody.
    PS::ResetRandom();
    // The range 4 to 4 is empty, yet the next number must be the third of the sequence, as the two
    // discarded draws below confirm.
    generator->Generate(PS::Step, block, 4, 4);
    const uint32_t afterCall = PS::RandomU32();
    PS::ResetRandom();
    PS::RandomU32();
    PS::RandomU32();
    EXPECT_EQ(afterCall, PS::RandomU32());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ScaleSpread,
    ::testing::Values(
        SpreadCase{"Mushroom",
                   [](EffectLink link) {
                       return std::make_unique<PS::MushroomScaleGenerator>(nullptr, Float2{0.05f, 0.1f}, link);
                   },
                   {0.05f, 0.1f},
                   0.01f},
        SpreadCase{"Crystal",
                   [](EffectLink) {
                       // A size of 1 with a spread of 1 gives the interval from 0 to 2.
                       return std::make_unique<PS::CrystalScaleGenerator>(nullptr, Float2{1, 1});
                   },
                   {1, 1},
                   1.0f}),
    [](const auto& info) { return info.param.name; });

TEST_F(AttributeGeneratorTest, CrystalSizesStayWithinZeroAndTwo)
{
    PS::CrystalScaleGenerator crystal(nullptr, {1, 1});
    // One slot per call is enough, since a call gives the same pair to its whole range; only new
    // calls bring new sizes.
    for (int call = 0; call < 200; ++call) {
        Generate(crystal, 0, 1);
        EXPECT_GE(block.scale[0].x, 0.0f);
        EXPECT_LT(block.scale[0].x, 2.0f);
        EXPECT_GE(block.scale[0].y, 0.0f);
        EXPECT_LT(block.scale[0].y, 2.0f);
    }
}

TEST_F(AttributeGeneratorTest, FullColorDrawsStartThenEndIncludingAlpha)
{
    // The order is lowest start, highest start, lowest end, highest end. Every channel has its own
    // interval, alpha included.
    const ColorRange range{
        {0, 0.1f, 0.2f, 0.3f}, {1, 0.9f, 0.8f, 0.7f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.6f, 0.7f, 0.8f, 0.9f}};
    float draws[8];
    // Pointers line the bounds up in draw order: x, y, z, w of the start color, then the same four
    // of the end color. A generator drawing in another order would fail the comparison.
    const float* lo[8] = {&range.minStart.x, &range.minStart.y, &range.minStart.z, &range.minStart.w,
                          &range.minEnd.x,   &range.minEnd.y,   &range.minEnd.z,   &range.minEnd.w};
    const float* hi[8] = {&range.maxStart.x, &range.maxStart.y, &range.maxStart.z, &range.maxStart.w,
                          &range.maxEnd.x,   &range.maxEnd.y,   &range.maxEnd.z,   &range.maxEnd.w};
    for (int k = 0; k < 8; ++k)
        draws[k] = PS::Uniform(*lo[k], *hi[k]);
    PS::ResetRandom();
    PS::ColorGenerator color(nullptr, range);
    Generate(color, 0, 1);
    const Float4& s = block.startColor[0];
    const Float4& e = block.endColor[0];
    const float got[8] = {s.x, s.y, s.z, s.w, e.x, e.y, e.z, e.w};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(got[k], draws[k]) << k;
    // A new particle's current color begins as its start color.
    EXPECT_EQ(block.color[0].w, s.w);
    EXPECT_EQ(block.color[0].x, s.x);
    EXPECT_EQ(color.GetColor().y, 0.1f);
    EXPECT_EQ(color.Kind(), ColorKind);
}

// One row for FixedAlpha: alpha is expected in both the start and end color, and stops tells
// whether the generator ends with its entity.
struct AlphaCase {
    const char* name;
    std::function<std::unique_ptr<ParticleGenerator>(const ColorRange&, EffectLink)> make;
    float alpha;
    bool stops;
};

void PrintTo(const AlphaCase& c, std::ostream* out)
{
    *out << c.name;
}

// Builds a row for one generator class. Unless stops is set, the generator gets an empty link, so
// destroying the entity must not affect the component. The flag is captured by value because the
// factory runs long after this function has returned.
template <class Generator>
AlphaCase Alpha(const char* name, float alpha, bool stops = false)
{
    return {name,
            [stops](const ColorRange& range, EffectLink link) {
                return std::make_unique<Generator>(nullptr, range, stops ? link : EffectLink{});
            },
            alpha, stops};
}

class FixedAlpha : public AttributeGeneratorTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(FixedAlpha, SixDrawsAndTheClassAlpha)
{
    const AlphaCase& c = GetParam();
    // All four alphas are 0.9, a value no row expects, so a generator that copied alpha from the
    // range would be caught.
    const ColorRange range{
        {0.1f, 0.2f, 0.3f, 0.9f}, {0.4f, 0.5f, 0.6f, 0.9f}, {0.7f, 0.7f, 0.7f, 0.9f}, {0.8f, 0.9f, 1.0f, 0.9f}};
    float draws[6];
    // The bounds skip alpha: red, green and blue of the start, then of the end. An extra draw for
    // the start alpha would shift the three end values and fail the comparison.
    const float lo[6] = {0.1f, 0.2f, 0.3f, 0.7f, 0.7f, 0.7f};
    const float hi[6] = {0.4f, 0.5f, 0.6f, 0.8f, 0.9f, 1.0f};
    for (int k = 0; k < 6; ++k)
        draws[k] = PS::Uniform(lo[k], hi[k]);
    PS::ResetRandom();
    auto generator = c.make(range, Ending());
    Generate(*generator, 0, 1);
    const Float4& s = block.startColor[0];
    const Float4& e = block.endColor[0];
    const float got[6] = {s.x, s.y, s.z, e.x, e.y, e.z};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(got[k], draws[k]) << k;
    EXPECT_FLOAT_EQ(s.w, c.alpha);
    EXPECT_FLOAT_EQ(e.w, c.alpha);
    EXPECT_EQ(block.color[0].w, s.w);

    // The mark is only noticed at the next Generate, so a second call is needed before the
    // component can turn inactive.
    entity->destroyMark = true;
    Generate(*generator, 1, 2);
    EXPECT_EQ(component.IsActive(), !c.stops);
}

INSTANTIATE_TEST_SUITE_P(Classes, FixedAlpha,
                         ::testing::Values(Alpha<PS::BlueColorGenerator>("Blue", 0.2f),
                                           Alpha<PS::DynamicColorGenerator>("Dynamic", 0.2f),
                                           Alpha<PS::CrystalColorGenerator>("Crystal", 0.0f),
                                           Alpha<PS::CaveSparkleColorGenerator>("CaveSparkle", 0.8f),
                                           Alpha<PS::CaveSparkleRaveColorGenerator>("CaveSparkleRave", 0.8f),
                                           Alpha<PS::PlayerTrailColorGenerator>("PlayerTrail", 1.0f),
                                           Alpha<PS::MushroomColorGenerator>("Mushroom", 1.0f, true),
                                           Alpha<PS::CollectableColorGenerator>("Collectable", 1.0f, true)),
                         [](const auto& info) { return info.param.name; });

// With minimum and maximum both 0.3, the draw still spans 0.3 to 1.3, because 1 is added to the
// maximum before scaling. A Random15 of 16384 gives half the span: 0.3 + 0.5 * 1.0 = 0.8.
TEST_F(AttributeGeneratorTest, BasicColorCanOvershootItsMaximumByOne)
{
    const Float4 goop{0.3f, 0.0f, 0.3f, 0.0f};
    PS::BasicColorGenerator color(nullptr, {goop, goop, goop, goop});
    const float firstRed = 0.3f + float(PS::Random15()) * 0x1p-15f * (0.3f + 1.0f - 0.3f);
    PS::ResetRandom();
    // Both start outside the reachable interval, so the first call replaces them.
    float lowest = 2, highest = -1;
    for (int call = 0; call < 500; ++call) {
        Generate(color, 0, 1);
        // Only the first call uses the number that firstRed was computed from.
        if (call == 0) {
            EXPECT_EQ(block.startColor[0].x, firstRed);
        }
        lowest = std::min(lowest, block.startColor[0].x);
        highest = std::max(highest, block.endColor[0].x);
        EXPECT_EQ(block.startColor[0].w, 1.0f);
    }
    EXPECT_GE(lowest, 0.3f);
    EXPECT_LE(highest, 1.3f);
    EXPECT_GT(highest, 1.0f); // well past the maximum of 0.3
}

TEST_F(AttributeGeneratorTest, TimeHoldsLifeTwiceProgressAndInverse)
{
    PS::BasicTimeGenerator time(nullptr, 0.5f, 1.5f);
    PS::StaticTimeGenerator fixed(nullptr, 2.0f, 2.0f);
    const float life = PS::Uniform(0.5f, 1.5f);
    // The ranged generator must run first after this reset, since life was computed from the first
    // number.
    PS::ResetRandom();
    Generate(time, 0, 1);
    Generate(fixed, 1, 2);
    EXPECT_EQ(block.time[0].x, life);
    EXPECT_EQ(block.time[0].y, life);
    EXPECT_EQ(block.time[0].z, 0.0f);
    // The inverse is stored beside the life itself: a life of 2 gives 0.5, as slot 1 shows.
    EXPECT_EQ(block.time[0].w, 1.0f / life);
    EXPECT_EQ(block.time[1].x, 2.0f);
    EXPECT_EQ(block.time[1].w, 0.5f);
    EXPECT_EQ(time.GetTime(), 0.5f);
    EXPECT_EQ(time.Kind(), TimeKind);
}

TEST_F(AttributeGeneratorTest, EntityBoundGeneratorsStopWithTheirEntity)
{
    PS::CollectableTimeGenerator time(nullptr, 0.5f, 1.5f, Ending());
    Generate(time, 0, 1);
    EXPECT_TRUE(component.IsActive());
    entity->destroyMark = true;
    // Cleared so that a life of 0 afterwards proves the stopped generator wrote nothing.
    block.time[1] = {};
    Generate(time, 1, 2);
    EXPECT_FALSE(component.IsActive());
    EXPECT_EQ(block.time[1].x, 0.0f);

    // The first component is already inactive and could show nothing more, so the scale generator
    // gets a fresh one. The entity is still marked, so its very first call must stop without
    // writing slot 2.
    ParticleComponent other(8);
    PS::CollectableScaleGenerator scale(nullptr, {1, 1}, {entity.get(), &other});
    Generate(scale, 2, 3);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(block.scale[2].x, 0.0f);
}

} // namespace
} // namespace Tovel

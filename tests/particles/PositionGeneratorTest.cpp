/*
 * Checks where each position generator puts new particles and which other slot data it writes. The
 * cases call Generate directly on a block of 8 slots, without an emitter or a system, and compare
 * the slots with the hero's transform or the setup's origin. Where the order of random draws
 * matters, a case makes the expected draws first, resets the random state and only then generates.
 * The last cases cover the link to a dying entity and membership in the draw set.
 */
#include "particles/PositionGenerators.h"

#include "ParticleTestSupport.h"
#include "graphics/GraphicsSystem.h"
#include "particles/ParticleComponent.h"

#include <cmath>
#include <memory>

namespace Tovel {
namespace {

using Testing::EntityAt;
using Testing::MoveTo;
using PS = ParticleSystem;

// Serves only as a value to compare. Being non-null, it tells slots that a generator has filled
// from untouched ones.
const Texture* const FakeTexture = reinterpret_cast<const Texture*>(uintptr_t(0x4000));

// Generators keep pointers to the hero, the component and the block they draw. They are locals of
// the cases, so they are gone before these members are destroyed.
class PositionGeneratorTest : public Testing::ParticleTest {
protected:
    // By default the generator knows the hero but has no component, so it cannot end an effect.
    // Cases about stopping pass true for both flags.
    PositionSetup SetupAt(Float4 origin, Float4 extents, bool linked = true, bool stops = false)
    {
        return {FakeTexture, 12.0f, origin, extents, {linked ? hero.get() : nullptr, stops ? &component : nullptr}};
    }
    void Generate(ParticleGenerator& generator, uint32_t first = 0, uint32_t last = 4)
    {
        generator.Generate(PS::Step, block, first, last);
    }
    // Distance of slot i from the centre on the ellipse of radii (rx, ry): 1 on the ring.
    float RingRadius(uint32_t i, float cx, float cy, float rx, float ry) const
    {
        // Scaling each axis by its radius turns the ellipse into a unit circle. With centre (2, 3)
        // and radii 0.1, the point (2.1, 3) gives 1. Neither radius may be zero.
        const float dx = (block.position[i].x - cx) / rx;
        const float dy = (block.position[i].y - cy) / ry;
        return std::sqrt(dx * dx + dy * dy);
    }

    std::unique_ptr<Entity> hero = EntityAt(2.0f, 3.0f);
    ParticleComponent component{8};
    ParticleData block{8};
};

TEST_F(PositionGeneratorTest, BoxDrawsXYZPerSlotAroundTheEntity)
{
    PS::BoxPositionGenerator box(SetupAt({0, 0, 5, 0}, {0.5f, 0.25f, 1.0f, 0}));
    // The expected draws, replayed from the same starting state.
    std::vector<Float4> expected;
    // The hero stands at (2, 3) and the origin supplies z = 5, so x lies in 1.5 to 2.5, y in 2.75
    // to 3.25 and z in 4 to 6. All three draws of a slot come before those of the next; another
    // order would give different particles from the same state.
    for (int i = 0; i < 4; ++i) {
        const float x = PS::Uniform(2.0f - 0.5f, 2.0f + 0.5f);
        const float y = PS::Uniform(3.0f - 0.25f, 3.0f + 0.25f);
        const float z = PS::Uniform(5.0f - 1.0f, 5.0f + 1.0f);
        expected.push_back({x, y, z, 1});
    }
    PS::ResetRandom();
    // Filled with 3 so that the zeros found later must come from the generator.
    for (uint32_t i = 0; i < 4; ++i)
        block.acceleration[i] = {3, 3, 3, 3};
    Generate(box);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(block.position[i].x, expected[i].x) << i;
        EXPECT_EQ(block.position[i].y, expected[i].y) << i;
        EXPECT_EQ(block.position[i].z, expected[i].z) << i;
        EXPECT_EQ(block.position[i].w, 1.0f);
        EXPECT_EQ(block.acceleration[i].x, 0.0f);
        EXPECT_EQ(block.texture[i], FakeTexture);
    }
    EXPECT_EQ(block.texture[4], nullptr); // outside the range
    EXPECT_EQ(box.DrawnBlock(), &block);
    EXPECT_EQ(box.GetPosition().x, 2.0f);
    EXPECT_EQ(box.depth, 12.0f);
    EXPECT_EQ(box.Kind(), PositionKind);
}

TEST_F(PositionGeneratorTest, BoxFollowsTheEntityWhileOldParticlesStay)
{
    PS::BoxPositionGenerator box(SetupAt({}, {0.1f, 0.1f, 0, 0}));
    Generate(box, 0, 2);
    // The position is read anew for each batch, so the move affects slots 2 and 3 but not the two
    // already placed.
    MoveTo(*hero, 50.0f, -20.0f);
    Generate(box, 2, 4);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_NEAR(block.position[i].x, 2.0f, 0.1f);
    for (uint32_t i = 2; i < 4; ++i) {
        EXPECT_NEAR(block.position[i].x, 50.0f, 0.1f);
        EXPECT_NEAR(block.position[i].y, -20.0f, 0.1f);
    }
}

TEST_F(PositionGeneratorTest, AnEntityWithoutTransformGetsNothing)
{
    // The entity exists but has no place to emit from. The generators must then leave both the
    // slots and their drawn block alone.
    Entity bare("Slime");
    PositionSetup setup = SetupAt({}, {1, 1, 0, 0});
    setup.link.entity = &bare;
    PS::BoxPositionGenerator box(setup);
    PS::BoxPositionGeneratorRain rain(setup);
    Generate(box);
    Generate(rain);
    EXPECT_EQ(block.texture[0], nullptr);
    EXPECT_EQ(box.DrawnBlock(), nullptr);
    EXPECT_EQ(rain.DrawnBlock(), nullptr);
}

TEST_F(PositionGeneratorTest, PlayerTrailSitsJustAboveTheEntity)
{
    PS::PlayerTrailPositionGenerator trail(SetupAt({}, {0.17f, 0.02f, 0, 0}));
    Generate(trail);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(block.position[i].x, 2.0f, 0.17f);
        // The hero's y of 3 plus a fixed lift of 0.07 gives 3.07; the extents add only the
        // scatter.
        EXPECT_NEAR(block.position[i].y, 3.07f, 0.02f);
    }
}

TEST_F(PositionGeneratorTest, RainFallsFromALineAheadOfTheEntity)
{
    PS::BoxPositionGeneratorRain rain(SetupAt({0, 20, 0, 0}, {30, 0, 0, 0}));
    // The line is centred 5 units ahead of the hero, at 2 + 5 = 7, and reaches 30 to each side.
    // Its height is the origin's y alone, so y takes no draw.
    const float x0 = PS::Uniform(7.0f - 30.0f, 7.0f + 30.0f);
    // The z range has no width, but its draw still advances the random state. Without this call x1
    // would be compared with the wrong draw.
    PS::Uniform(0.0f, 0.0f); // z
    const float x1 = PS::Uniform(7.0f - 30.0f, 7.0f + 30.0f);
    PS::ResetRandom();
    Generate(rain);
    EXPECT_EQ(block.position[0].x, x0);
    EXPECT_EQ(block.position[1].x, x1); // two draws per slot
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(block.position[i].y, 20.0f);
        EXPECT_NEAR(block.position[i].x, 7.0f, 30.0f);
    }
    EXPECT_EQ(rain.GetPosition().x, 7.0f);
}

TEST_F(PositionGeneratorTest, RainWithoutEntityStaysWhereThePresetPutIt)
{
    PS::BoxPositionGeneratorRainNoEntity roll(SetupAt({139.4f, -15, 0, 0}, {}));
    Generate(roll, 0, 1);
    EXPECT_EQ(block.position[0].x, 139.4f);
    EXPECT_EQ(block.position[0].y, -15.0f);
    // With zero extents the particle lands exactly on the position, so a change between batches
    // shows at once in the next slot.
    roll.SetPosition({1, 2, 0, 0});
    Generate(roll, 1, 2);
    EXPECT_EQ(block.position[1].x, 1.0f);
    EXPECT_EQ(block.position[1].y, 2.0f);
}

TEST_F(PositionGeneratorTest, CrystalsFillAFixedBoxAndAreTurned)
{
    // The hero is linked and stands at (2, 3), but the box stays around the origin: x from 131 to
    // 149, y from 0 to 18.
    PS::CrystalGenerator crystal(SetupAt({140, 9, 0, 0}, {9, 9, 0, 0}));
    Generate(crystal);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(block.position[i].x, 140.0f, 9.0f);
        EXPECT_NEAR(block.position[i].y, 9.0f, 9.0f);
        EXPECT_GE(block.rotation[i], 45.0f);
        EXPECT_LT(block.rotation[i], 90.0f);
    }
}

TEST_F(PositionGeneratorTest, SparklesFadeWithTheirSize)
{
    PS::SparkleGenerator sparkle(SetupAt({}, {15, 10, 0, 0}));
    Generate(sparkle);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(block.position[i].x, 2.0f, 15.0f);
        const float s = block.scale[i].x;
        EXPECT_EQ(block.scale[i].y, s);
        EXPECT_GE(s, 0.05f);
        EXPECT_LT(s, 0.1f);
        // Larger sparkles are fainter: a size of 0.05 gives an alpha of 0.9, and sizes close to
        // 0.1 come close to 0.8.
        EXPECT_FLOAT_EQ(block.color[i].w, 1.0f - 2.0f * s);
        EXPECT_GE(block.rotation[i], 45.0f);
    }
}

TEST_F(PositionGeneratorTest, CirclePlacesARingThatFollowsTheEntity)
{
    PS::CirclePositionGenerator circle(SetupAt({}, {0.1f, 0.1f, 0, 0}, true, true));
    Generate(circle, 0, 2);
    MoveTo(*hero, -4.0f, 1.0f);
    Generate(circle, 2, 4);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_NEAR(RingRadius(i, 2.0f, 3.0f, 0.1f, 0.1f), 1.0f, 1e-4f);
    for (uint32_t i = 2; i < 4; ++i)
        EXPECT_NEAR(RingRadius(i, -4.0f, 1.0f, 0.1f, 0.1f), 1.0f, 1e-4f);
    // Two 32-bit draws per particle.
    PS::ResetRandom();
    // One call takes both 32-bit draws of the first particle. The sine of the angle goes to x and
    // the cosine to y, so angle 0 lies at the top of the ring.
    const double angle = PS::Angle64();
    EXPECT_NEAR(block.position[0].x, 2.0f + std::sin(angle) * 0.1, 1e-6);
    EXPECT_NEAR(block.position[0].y, 3.0f + std::cos(angle) * 0.1, 1e-6);
}

TEST_F(PositionGeneratorTest, CollectRingGivesEveryParticleTheFixedSize)
{
    // The ring forms around the origin (5, 5) although the hero is linked and stands elsewhere.
    PS::CollectGenerator collect(SetupAt({5, 5, 0, 0}, {0.25f, 0.25f, 0, 0}), Float2{0.1f, 0.2f});
    Generate(collect);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(RingRadius(i, 5.0f, 5.0f, 0.25f, 0.25f), 1.0f, 1e-4f);
        EXPECT_EQ(block.scale[i].x, 0.1f);
        EXPECT_EQ(block.scale[i].y, 0.2f);
    }
}

TEST_F(PositionGeneratorTest, RespawnRingIsAnEllipseAboveTheEntity)
{
    PS::RespawnPositionGenerator respawn(SetupAt({}, {0.4f, 0.2f, 0, 0}, true, true));
    Generate(respawn);
    for (uint32_t i = 0; i < 4; ++i) {
        // The centre is half a unit above the hero, 3 + 0.5 = 3.5, and the ring is twice as wide
        // as it is high.
        EXPECT_NEAR(RingRadius(i, 2.0f, 3.5f, 0.4f, 0.2f), 1.0f, 1e-4f);
        EXPECT_EQ(block.position[i].w, 1.0f);
    }
}

TEST_F(PositionGeneratorTest, MushroomJittersYBeforeXAroundAFixedOrigin)
{
    PS::MushroomPositionGenerator glow(SetupAt({2, 3.5f, 0, 0}, {0.5f, 0.5f, 0, 0}, true, true));
    // Four draws are not needed: one sets the angle, then y and x each get a jitter of up to 0.1
    // around the ring point. For angle 0 that point is (0, 0.5), so the particle ends up with x in
    // 1.9 to 2.1 and y in 3.9 to 4.1.
    const float theta = 6.2831855f * PS::Uniform01();
    const float ry = std::cos(theta) * 0.5f;
    const float rx = std::sin(theta) * 0.5f;
    const float y = PS::Uniform(ry - 0.1f, ry + 0.1f);
    const float x = PS::Uniform(rx - 0.1f, rx + 0.1f);
    PS::ResetRandom();
    MoveTo(*hero, 90.0f, 90.0f); // the origin does not follow
    Generate(glow, 0, 1);
    EXPECT_FLOAT_EQ(block.position[0].x, 2.0f + x);
    EXPECT_FLOAT_EQ(block.position[0].y, 3.5f + y);
}

TEST_F(PositionGeneratorTest, DiscoColorsItsParticlesAndRemembersTheCentre)
{
    PS::DiscoPositionGenerator disco(SetupAt({}, {0.1f, 0.1f, 0, 0}, true, true));
    Generate(disco);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(RingRadius(i, 2.0f, 3.15f, 0.1f, 0.1f), 1.0f, 1e-4f);
        for (float c : {block.startColor[i].x, block.startColor[i].y, block.startColor[i].z, block.color[i].x,
                        block.color[i].y, block.color[i].z}) {
            EXPECT_GE(c, 0.5f);
            EXPECT_LT(c, 1.0f);
        }
        EXPECT_EQ(block.color[i].w, 1.0f);
        // The end colour carries the ring's centre instead of a colour: the hero's x, and its y
        // raised by 0.15. A change to how this field is filled must keep that use in mind.
        EXPECT_EQ(block.endColor[i].x, 2.0f);
        EXPECT_FLOAT_EQ(block.endColor[i].y, 3.15f);
        // The rotation is minus the placement angle.
        EXPECT_NEAR(std::sin(-block.rotation[i]) * 0.1f, block.position[i].x - 2.0f, 1e-5f);
    }
}

TEST_F(PositionGeneratorTest, RaveSparklesEmitForOneSecondOnly)
{
    // The extents are zero, yet the ring below has a radius of 0.5, so the size does not come from
    // the setup. The hand-moved clock lets the one-second limit pass without waiting.
    PS::SparkleRaveGenerator rave(SetupAt({}, {}), Testing::ManualClock::Started());
    Generate(rave);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(RingRadius(i, 2.0f, 3.15f, 0.5f, 0.5f), 1.0f, 1e-4f);
        EXPECT_GE(block.scale[i].x, 0.05f);
        EXPECT_LT(block.scale[i].x, 0.25f);
    }
    // This puts the clock at 1.05 seconds, just past the limit. The next call must fill no slot
    // and instead raise aliveCount to the capacity, which leaves nothing to wake.
    Testing::ManualClock::Advance(1050);
    block.texture[5] = nullptr;
    Generate(rave, 5, 7);
    EXPECT_EQ(block.aliveCount, block.capacity); // every slot claimed: emission is over
    EXPECT_EQ(block.texture[5], nullptr);
}

TEST_F(PositionGeneratorTest, MenuDriftsStartAlongTheTopOfTheScreen)
{
    PS::MenuLeavesGenerator leaves(SetupAt({7, 7, 0, 0}, {}));
    PS::MenuSparkleGenerator sparkles(SetupAt({}, {}));
    // A position set from outside must have no effect: the leaves still have to appear around x =
    // 0 at height 1.1.
    leaves.SetPosition({30, 30, 0, 0}); // reset before every batch
    for (uint32_t i = 0; i < 8; ++i)
        block.velocity[i] = {1, 1, 1, 1};
    Generate(leaves, 0, 4);
    Generate(sparkles, 4, 8);
    for (uint32_t i = 0; i < 8; ++i) {
        const bool leaf = i < 4;
        EXPECT_NEAR(block.position[i].x, 0.0f, leaf ? 4.0f : 2.0f) << i;
        EXPECT_EQ(block.position[i].y, 1.1f);
        EXPECT_EQ(block.velocity[i].x, 0.0f);
        EXPECT_EQ(block.scale[i].x, block.scale[i].y);
        EXPECT_GE(block.scale[i].x, leaf ? 0.1f : 0.005f);
        EXPECT_LT(block.scale[i].x, leaf ? 0.2f : 0.01f);
        if (leaf) {
            EXPECT_GE(block.rotation[i], 45.0f);
            EXPECT_LT(block.rotation[i], 55.0f);
        } else {
            // The menu sparkles are not turned, so their slots keep the rotation of a fresh block.
            EXPECT_EQ(block.rotation[i], 0.0f);
        }
    }
}

TEST_F(PositionGeneratorTest, ADeadEntityEndsTheEffectOnlyForClassesThatStop)
{
    hero->destroyMark = true;
    // Without a component in its link the box has nothing to stop, so it goes on placing particles
    // around the dying hero.
    PS::BoxPositionGenerator box(SetupAt({}, {}, true, false));
    Generate(box);
    EXPECT_EQ(box.DrawnBlock(), &block); // the box never stops its effect
    EXPECT_TRUE(component.IsActive());

    PS::CirclePositionGenerator circle(SetupAt({}, {1, 1, 0, 0}, true, true));
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().contains(&circle));
    // Uses the component's own block, since that is the one Stop releases. The circle belongs to
    // no emitter here, yet it must be left without a drawn block.
    circle.Generate(PS::Step, component.Particles(), 0, 4);
    EXPECT_FALSE(component.IsActive());
    EXPECT_EQ(circle.DrawnBlock(), nullptr);
}

TEST_F(PositionGeneratorTest, AGeneratorLeavesTheDrawSetWhenHiddenOrDestroyed)
{
    const auto& drawables = GraphicsSystem::Get().Drawables();
    auto box = std::make_unique<PS::BoxPositionGenerator>(SetupAt({}, {}));
    PS::CrystalGenerator crystal(SetupAt({}, {}));
    EXPECT_TRUE(drawables.contains(box.get()));
    crystal.Hide();
    EXPECT_FALSE(drawables.contains(&crystal));
    // Hiding twice has to be harmless, because an effect may be stopped before its generator is
    // destroyed.
    crystal.Hide();
    // Taken while the generator still exists, as the pointer is empty after the reset. From then
    // on it serves only as a key for the lookup.
    IDrawable* address = box.get();
    box.reset();
    EXPECT_FALSE(drawables.contains(address));
}

} // namespace
} // namespace Tovel

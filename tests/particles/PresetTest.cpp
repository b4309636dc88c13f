/*
 * Starts particle presets through ParticleSystem and checks what they are built from, which
 * parameters their generators carry and how the effects behave over simulated frames. One table
 * drives a parameterized test of structure: types in order, image, capacity, rate and depth. A
 * second table holds origins, extents, sizes, lives and colours, which are read back from the
 * generators without running a frame. The remaining tests step single effects and look at live
 * particle data, removal and the hooks that start them. Simulation steps and the manual clock are
 * separate inputs, so a test that needs elapsed clock time must advance the clock itself as well
 * as run frames.
 */
#include "core/AssetPaths.h"
#include "graphics/GraphicsTestSupport.h"
#include "particles/ColorGenerators.h"
#include "particles/ColorUpdaters.h"
#include "particles/CreditsUpdaters.h"
#include "particles/FireworksUpdater.h"
#include "particles/LifeUpdaters.h"
#include "particles/MenuUpdaters.h"
#include "particles/MotionUpdaters.h"
#include "particles/ParticleComponent.h"
#include "particles/PositionGenerators.h"
#include "particles/ShapeGenerators.h"
#include "particles/TimeGenerators.h"
#include "physics/CollisionManager.h"
#include "ParticleTestSupport.h"

#include <cmath>
#include <functional>
#include <typeindex>
#include <vector>

namespace Tovel {
namespace {

using Testing::EntityAt;
using PS = ParticleSystem;

// Shared fixture that gives every test a new particle system and a hero at (10, 2). Expected
// positions in the tests below are derived from that spot, so moving the hero means reworking
// them.
class PresetTest : public Testing::GraphicsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the system exists, because presets load textures and
        // register drawables as they start. Resetting the random source then makes the drawn
        // positions and sizes repeat whatever tests ran earlier.
        GraphicsTest::SetUp();
        ParticleSystem::ResetRandom();
        system = std::make_unique<ParticleSystem>();
        system->SetClock(&Testing::ManualClock::Now);
    }
    void TearDown() override
    {
        // The system goes first, since its position generators are registered with the graphics
        // side that the base class is about to tear down. It also means the effects are gone
        // before the hero they were started with is destroyed along with the fixture's members.
        system.reset();
        GraphicsTest::TearDown();
    }
    // Runs whole updates of one PS::Step, packed the way Update expects its event argument. It
    // leaves ManualClock alone: after Frames(30) the particles have aged thirty steps while the
    // clock still shows its old time.
    void Frames(int count)
    {
        for (int f = 0; f < count; ++f)
            system->Update(PackFrameTime(PS::Step));
    }
    // Gives the most recently started effect. The list must not be empty, which is why tests
    // assert its size first, and the reference lasts only as long as some owner keeps that
    // component.
    ParticleComponent& Last() { return *system->Components().back(); }

    std::unique_ptr<ParticleSystem> system;
    std::unique_ptr<Entity> hero = EntityAt(10.0f, 2.0f);
};

// Turns a list of classes into type indices in the order written, so the result can be compared
// directly with the types found in an effect. type_index is used because type_info itself can't be
// copied into a vector. Each class must be complete here, so its header has to be included.
template <class... T>
std::vector<std::type_index> Types()
{
    return {std::type_index(typeid(T))...};
}

// Expected make-up of one preset. The cases are aggregate-initialized, so a new or reordered field
// shifts the meaning of the values in every table entry.
struct PresetCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and use
    // only characters that googletest accepts there.
    const char* name;
    // One signature serves all presets; those that need no entity ignore the second argument.
    std::function<void(PS&, Entity*)> start;
    // Asset path before resolution; the test passes it through ResolveAssetPath before comparing.
    const char* image;
    // Size of the particle block, which is one more than the number of particles that may be
    // alive: the credits' 2 leaves room for a single one.
    uint32_t capacity;
    float rate;
    float depth;
    // Both lists are compared element by element, so order counts as well as content. The position
    // generator has to come first because the test casts the front one.
    std::vector<std::type_index> generators;
    std::vector<std::type_index> updaters;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PresetCase. It makes failures show the preset's name instead of a byte dump of the struct.
void PrintTo(const PresetCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter to the fixture. SetUp runs anew for every case, so one preset can't affect
// the component count or the random draws of the next.
class Presets : public PresetTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, AssembleTheirEffect)
{
    const PresetCase& c = GetParam();
    c.start(*system, hero.get());
    // A hard assertion, since Last() would take the back of an empty vector if the preset had
    // started nothing.
    ASSERT_EQ(system->Components().size(), 1u);
    ParticleComponent& effect = Last();
    EXPECT_TRUE(effect.IsActive());
    EXPECT_EQ(effect.Capacity(), c.capacity);
    EXPECT_EQ(effect.Particles().capacity, c.capacity);
    ASSERT_EQ(effect.Emitters().size(), 1u);
    const ParticleEmitter& emitter = *effect.Emitters().front();
    // Exact float comparison works for rate and depth because both sides come from the same
    // literal without arithmetic: 13.4f is expected to arrive as 13.4f.
    EXPECT_EQ(emitter.emitRate, c.rate);

    std::vector<std::type_index> generators, updaters;
    for (const auto& generator : emitter.Generators()) {
        // typeid has to be applied to the object, not to the smart pointer, to yield the dynamic
        // class. Binding a reference first keeps the operand free of side effects, which some
        // compilers warn about.
        const auto& object = *generator;
        generators.emplace_back(typeid(object));
    }
    for (const auto& updater : effect.Updaters()) {
        const auto& object = *updater;
        updaters.emplace_back(typeid(object));
    }
    EXPECT_EQ(generators, c.generators);
    EXPECT_EQ(updaters, c.updaters);

    auto* position = dynamic_cast<PS::PositionGenerator*>(emitter.Generators().front().get());
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->depth, c.depth);
    // The position generator is itself the drawable of the effect, so an effect whose generator
    // isn't registered would simulate without appearing.
    EXPECT_TRUE(Graphics().Drawables().contains(position));
    // Every generator shares the effect's image, which loaded.
    const Texture* image = position->GetTexture();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path, ResolveAssetPath(c.image));
    EXPECT_NE(image->name, 0u) << c.image;
    for (const auto& generator : emitter.Generators())
        EXPECT_EQ(generator->GetTexture(), image);

    Frames(30); // runs without fault and keeps the block within bounds
    if (effect.IsActive()) {
        // Strictly less, because the last slot stays free: a trail with capacity 15 may hold at
        // most 14 living particles.
        EXPECT_LT(effect.Particles().aliveCount, c.capacity);
    }
}

// Each entry gives name, starter, image, capacity, rate, depth, generators and updaters. For
// MenuLeaves that is 200 slots, 53 particles per second and depth 19. Several presets differ in
// little: BounceGlow and BounceBurst share every value and generator and are told apart by
// MushroomUpdater against MushroomTwoUpdater, so the updater list is what catches a mix-up between
// them. Entries without BasicTimeUpdater, such as PickupSparkle, are listed that way on purpose of
// the exact comparison; adding one to the preset would fail here. The closing lambda names the
// cases.
INSTANTIATE_TEST_SUITE_P(
    All, Presets,
    ::testing::Values(
        PresetCase{"MenuLeaves", [](PS& s, Entity*) { s.StartMenuLeaves(); }, "VFX/leaf_gold_collectable.png", 200, 53,
                   19, Types<PS::MenuLeavesGenerator, PS::StaticTimeGenerator, PS::DynamicColorGenerator>(),
                   Types<PS::MenuLeavesUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"MenuSparkles", [](PS& s, Entity*) { s.StartMenuSparkles(); }, "VFX/sparkle_glow.png", 300, 53, 20,
                   Types<PS::MenuSparkleGenerator, PS::StaticTimeGenerator, PS::DynamicColorGenerator>(),
                   Types<PS::MenuSparkleUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"GoopBlobs", [](PS& s, Entity* e) { s.StartGoopBlobs(e); }, "VFX/white_particle.png", 150, 70, 13.5f,
                   Types<PS::BoxPositionGenerator, PS::DynamicScaleGenerator, PS::BasicTimeGenerator,
                         PS::BasicColorGenerator>(),
                   Types<PS::BasicBoxUpdater, PS::BasicColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{
            "GoopBubbles", [](PS& s, Entity* e) { s.StartGoopBubbles(e); }, "VFX/white_particle.png", 100, 400, 13.4f,
            Types<PS::BoxPositionGenerator, PS::DynamicScaleGenerator, PS::BasicTimeGenerator, PS::BasicColorGenerator>(),
            Types<PS::GoopBubbleUpdater, PS::BasicColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"CreditsRoll", [](PS& s, Entity* e) { s.StartCreditsRoll(e); }, "Logos/Credits.png", 2, 60, 3,
                   Types<PS::BoxPositionGeneratorRainNoEntity, PS::DynamicScaleGenerator, PS::StaticTimeGenerator,
                         PS::ColorGenerator>(),
                   Types<PS::CreditsUpdater, PS::CreditsColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"MenuCreditsRoll", [](PS& s, Entity*) { s.StartMenuCreditsRoll(); }, "Logos/Credits.png", 2, 10000,
                   3,
                   Types<PS::BoxPositionGeneratorRainNoEntity, PS::DynamicScaleGenerator, PS::StaticTimeGenerator,
                         PS::ColorGenerator>(),
                   Types<PS::MenuCreditsUpdater, PS::CreditsColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{
            "CrystalGlints", [](PS& s, Entity*) { s.StartCrystalGlints(0.5f); }, "VFX/crystal.png", 1000, 150, 16,
            Types<PS::CrystalGenerator, PS::CrystalScaleGenerator, PS::StaticTimeGenerator, PS::CrystalColorGenerator>(),
            Types<PS::CrystalColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"CaveSparkles", [](PS& s, Entity*) { s.StartCaveSparkles(); }, "VFX/sparkle.png", 1500, 200, 15.5f,
                   Types<PS::CrystalGenerator, PS::DynamicScaleGenerator, PS::StaticTimeGenerator,
                         PS::CaveSparkleColorGenerator>(),
                   Types<PS::FadeColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"RaveSparkles", [](PS& s, Entity* e) { s.StartRaveSparkles(e); }, "VFX/sparkle.png", 500, 100,
                   15.05f,
                   Types<PS::SparkleRaveGenerator, PS::StaticTimeGenerator, PS::CaveSparkleRaveColorGenerator>(),
                   Types<PS::SparkleRaveUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"HeroSparkles", [](PS& s, Entity* e) { s.StartHeroSparkles(e); }, "VFX/sparkle.png", 1000, 110, 25,
                   Types<PS::SparkleGenerator, PS::StaticTimeGenerator, PS::CaveSparkleColorGenerator>(),
                   Types<PS::FadeColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"PlayerTrail", [](PS& s, Entity* e) { s.StartPlayerTrail(e); }, "VFX/white_particle.png", 15, 60,
                   15.1f,
                   Types<PS::PlayerTrailPositionGenerator, PS::DynamicScaleGenerator, PS::RangeTimeGenerator,
                         PS::PlayerTrailColorGenerator>(),
                   Types<PS::PlayerTrailUpdater, PS::PlayerTrailColorUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"BounceGlow", [](PS& s, Entity* e) { s.StartBounceGlow(e); }, "VFX/white_particle.png", 20, 100,
                   10.6f,
                   Types<PS::MushroomPositionGenerator, PS::MushroomScaleGenerator, PS::MushroomColorGenerator,
                         PS::StaticTimeGenerator>(),
                   Types<PS::MushroomUpdater>()},
        PresetCase{"BounceBurst", [](PS& s, Entity* e) { s.StartBounceBurst(e); }, "VFX/white_particle.png", 20, 100,
                   10.6f,
                   Types<PS::MushroomPositionGenerator, PS::MushroomScaleGenerator, PS::MushroomColorGenerator,
                         PS::StaticTimeGenerator>(),
                   Types<PS::MushroomTwoUpdater>()},
        PresetCase{"PickupSparkle", [](PS& s, Entity*) { s.StartPickupSparkle(1, 2); }, "VFX/sparkle.png", 20, 100,
                   13.9f, Types<PS::CollectGenerator, PS::ColorGenerator, PS::StaticTimeGenerator>(),
                   Types<PS::CollectUpdater>()},
        PresetCase{"FireworkBurst", [](PS& s, Entity*) { s.StartFireworkBurst(1, 2); }, "VFX/sparkle.png", 20, 100,
                   10.6f, Types<PS::CollectGenerator, PS::ColorGenerator, PS::StaticTimeGenerator>(),
                   Types<PS::CollectUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"DeathEffect", [](PS& s, Entity* e) { s.StartDeathEffect(e); }, "VFX/white_particle.png", 35, 150,
                   14.9f,
                   Types<PS::MushroomPositionGenerator, PS::MushroomScaleGenerator, PS::PlayerTrailColorGenerator,
                         PS::StaticTimeGenerator>(),
                   Types<PS::MushroomUpdater>()},
        PresetCase{"RespawnEffect", [](PS& s, Entity* e) { s.StartRespawnEffect(e); }, "VFX/white_particle.png", 30,
                   400, 13.9f,
                   Types<PS::RespawnPositionGenerator, PS::MushroomScaleGenerator, PS::PlayerTrailColorGenerator,
                         PS::StaticTimeGenerator>(),
                   Types<PS::RespawnUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"Disco", [](PS& s, Entity* e) { s.StartDisco(e); }, "VFX/white_particle.png", 500, 100, 15.5f,
                   Types<PS::DiscoPositionGenerator, PS::MushroomScaleGenerator, PS::StaticTimeGenerator>(),
                   Types<PS::DiscoUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"Rain", [](PS& s, Entity* e) { s.StartRain(e); }, "VFX/white_particle.png", 5000, 200, 20,
                   Types<PS::BoxPositionGeneratorRain, PS::BoxRotationGenerator, PS::DynamicScaleGenerator,
                         PS::StaticTimeGenerator, PS::BlueColorGenerator>(),
                   Types<PS::BasicRainUpdater, PS::BasicTimeUpdater>()},
        PresetCase{"CollectableGlow", [](PS& s, Entity* e) { s.StartCollectableGlow(e, 0.25f); }, "VFX/sparkle.png", 10,
                   60, 13.9f,
                   Types<PS::CirclePositionGenerator, PS::CollectableScaleGenerator, PS::CollectableTimeGenerator,
                         PS::CollectableColorGenerator>(),
                   Types<PS::CircleUpdater, PS::FadeColorUpdater, PS::BasicTimeUpdater>()}),
    [](const auto& info) { return info.param.name; });

// The fireworks component is a driver: with no emitter it can spawn nothing itself, and its single
// updater launches bursts as separate components. That is why its capacity is the minimal 1.
TEST_F(PresetTest, FireworksHaveNoParticlesOfTheirOwn)
{
    system->StartFireworks(0, 0);
    ParticleComponent& fireworks = Last();
    EXPECT_TRUE(fireworks.Emitters().empty());
    EXPECT_EQ(fireworks.Capacity(), 1u);
    ASSERT_EQ(fireworks.Updaters().size(), 1u);
    EXPECT_NE(dynamic_cast<PS::FireworksUpdater*>(fireworks.Updaters().front().get()), nullptr);
}

TEST_F(PresetTest, RainFallsTiltedFromALineAheadOfTheHero)
{
    system->StartRain(hero.get());
    Frames(1);
    const ParticleData& rain = Last().Particles();
    // A rate of 200 per second yields three whole particles in the first step. The count is
    // asserted before the loop so that the checks can't pass on an empty block.
    ASSERT_EQ(rain.aliveCount, 3u);
    for (uint32_t i = 0; i < rain.aliveCount; ++i) {
        // Rain is centred 5 ahead of the hero's x of 10 and spreads 30 to either side, so x may
        // lie from -15 to 45. The height of 20 is absolute and does not include the hero's y of 2;
        // its small tolerance leaves room for the movement of the first step.
        EXPECT_NEAR(rain.position[i].x, 15.0f, 30.0f);
        EXPECT_NEAR(rain.position[i].y, 20.0f, 0.01f);
        EXPECT_EQ(rain.rotation[i], 50.0f);
        EXPECT_EQ(rain.scale[i].x, 0.02f);
        EXPECT_EQ(rain.scale[i].y, 0.25f);
        EXPECT_EQ(rain.color[i].z, 1.0f);
        EXPECT_EQ(rain.color[i].w, 0.2f);
        // The y component of time holds the particle's full life, here ten seconds, long enough
        // for the first drops to survive the frames that follow.
        EXPECT_EQ(rain.time[i].y, 10.0f);
    }
    // A copy, because rain refers to the live block and position[0] changes with every frame. The
    // comparison further down relies on slot 0 still holding the same drop.
    const Float4 start = rain.position[0];
    Frames(59);
    // The acceleration is cleared every frame, so each frame adds g h to it.
    EXPECT_LT(rain.position[0].y, start.y - 0.5f);
    // The tilt of 50 goes with a sideways drift to the left, so a drop that fell straight down
    // would fail here.
    EXPECT_LT(rain.position[0].x, start.x - 0.2f);
}

TEST_F(PresetTest, CollectableGlowRingsAndFollowsItsLeaf)
{
    auto leaf = EntityAt(3.0f, 4.0f, "Collectable1");
    system->StartCollectableGlow(leaf.get(), 0.1f);
    // Holding a share keeps the component, and the glow reference into it, valid after the system
    // has dropped it. Without this the IsActive check at the end would read a destroyed object.
    std::shared_ptr<ParticleComponent> effect = system->Components().back();
    const ParticleData& glow = effect->Particles();
    Frames(20);
    ASSERT_GT(glow.aliveCount, 0u);
    // The leaf moves while its first particles are still alive, so the next frames can show a
    // mixture of rings around (3, 4) and (-6, 1).
    Testing::MoveTo(*leaf, -6.0f, 1.0f);
    const uint32_t before = glow.aliveCount;
    Frames(40);
    ASSERT_GT(glow.aliveCount, 0u);
    // Particles are placed on the ring and never move: every one is 0.1 from
    // one of the two centres.
    int aroundNew = 0;
    for (uint32_t i = 0; i < glow.aliveCount; ++i) {
        const float a = std::hypot(glow.position[i].x - 3.0f, glow.position[i].y - 4.0f);
        // The centres are about 9.5 apart, so a particle can belong to one ring only. One at
        // (-5.9, 1) gives b = 0.1 and a near 9.4: the smaller distance matches the radius, and b <
        // 0.2 counts it as placed after the move.
        const float b = std::hypot(glow.position[i].x + 6.0f, glow.position[i].y - 1.0f);
        EXPECT_NEAR(std::min(a, b), 0.1f, 1e-4f);
        aroundNew += b < 0.2f;
    }
    EXPECT_GT(aroundNew, 0) << before;
    // The entity is marked, not deleted, since the effect looks at it during the next update. That
    // one frame must both deactivate the effect and remove it from the list.
    leaf->destroyMark = true;
    Frames(1);
    EXPECT_FALSE(effect->IsActive());
    EXPECT_TRUE(system->Components().empty());
}

TEST_F(PresetTest, MenuCreditsRollEmitsItsOneParticleAtOnce)
{
    std::vector<int> pages;
    // Records each page number while the event is being delivered, copying the int out of the
    // untyped payload.
    struct Pages {
        std::vector<int>* seen;
        void On(EventData data) { seen->push_back(*static_cast<int*>(data)); }
    } listener{&pages};
    Director::Get().AddListener(onMenuChange, &listener, &Pages::On, "test");
    // Queue only stores the event; Dispatch delivers it, so the component can't be expected before
    // that call. No Init is needed for this reaction.
    Director::Get().Queue(onCredits);
    Director::Get().Dispatch(); // the particle system starts the roll
    ASSERT_EQ(system->Components().size(), 1u);
    Frames(1);
    const ParticleData& roll = Last().Particles();
    // The rate of 10000 asks for far more than one particle in a single step, which makes the
    // credits appear without delay. Capacity 2 then limits the block to one, and the count is
    // still one ten frames later.
    EXPECT_EQ(roll.aliveCount, 1u);
    EXPECT_EQ(roll.position[0].x, 0.0f);
    EXPECT_EQ(roll.scale[0].x, 2.0f);
    EXPECT_EQ(roll.scale[0].y, 10.0f);
    // Exactly one menu change, to page 5, must have been announced by now; a repeat would lengthen
    // the vector.
    EXPECT_EQ(pages, std::vector<int>{5});
    Frames(10);
    EXPECT_EQ(roll.aliveCount, 1u);
    // The roll starts at y = -6 and has to have moved up from there.
    EXPECT_GT(roll.position[0].y, -6.0f);
}

// What a preset's generators were built with, read back from them.
struct PresetParameters {
    // Position stored in the generator before any update. Presets placed once have real
    // coordinates: BounceGlow expects (10, 2.5), the hero's (10, 2) raised by 0.5. GoopBlobs is
    // started with the same hero yet expects zero.
    Float2 origin;
    Float2 extents;
    // Zero means that the preset has no generator for size, and the test then insists that none is
    // found.
    Float2 sizeLow, sizeHigh; // equal unless the size is drawn when the preset runs
    float spread = 0.0f;
    // Both values are equal for a fixed life; PlayerTrail, with 0 and 1.5, is a real range.
    Float2 life;      // minimum, maximum
    // All zero, as for Disco, says that the preset has no colour generator.
    Float4 colors[4]; // start low, start high, end low, end high (alpha where it is drawn)
};

// Alpha defaults to zero for the rows whose generator fixes it, where the value isn't compared.
constexpr Float4 Rgb(float r, float g, float b, float a = 0.0f)
{
    return {r, g, b, a};
}

// Kept apart from PresetCase because one test walks through all of these in a loop instead of
// becoming one test per preset.
struct ParameterCase {
    const char* name;
    std::function<void(PS&, Entity*)> start;
    PresetParameters expected;
};

// Written from the design's preset table (the generator classes of the menus
// and the rave sparkles bring their own extents); the fixture's hero stands
// at (10, 2).
const ParameterCase ParameterCases[] = {
    {"MenuLeaves",
     [](PS& s, Entity*) { s.StartMenuLeaves(); },
     {{}, {4, 0}, {}, {}, 0, {20, 20}, {Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1)}}},
    {"MenuSparkles",
     [](PS& s, Entity*) { s.StartMenuSparkles(); },
     {{},
      {2, 0},
      {},
      {},
      0,
      {20, 20},
      {Rgb(1, 0.95f, 0.69f), Rgb(1, 0.95f, 0.69f), Rgb(1, 0.95f, 0.69f), Rgb(1, 0.95f, 0.69f)}}},
    {"GoopBlobs",
     [](PS& s, Entity* e) { s.StartGoopBlobs(e); },
     {{},
      {0.35f, 0.3f},
      {2, 0.5f},
      {2, 0.5f},
      0,
      {0.5f, 1.5f},
      {Rgb(0.2f, 0, 0.3f), Rgb(0.2f, 0, 0.3f), Rgb(0.2f, 0, 0.3f), Rgb(0.2f, 0, 0.3f)}}},
    {"GoopBubbles",
     [](PS& s, Entity* e) { s.StartGoopBubbles(e); },
     {{},
      {0.35f, 0.3f},
      {0.07f, 0.08f},
      {0.09f, 0.1f},
      0,
      {0.5f, 1.5f},
      {Rgb(0.2f, 0, 0.3f), Rgb(0.2f, 0, 0.3f), Rgb(0.2f, 0, 0.3f), Rgb(0.2f, 0, 0.3f)}}},
    {"CreditsRoll",
     [](PS& s, Entity* e) { s.StartCreditsRoll(e); },
     {{139.4f, -15},
      {},
      {7.9f, 39.5f},
      {7.9f, 39.5f},
      0,
      {100000, 100000},
      {Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1)}}},
    {"MenuCreditsRoll",
     [](PS& s, Entity*) { s.StartMenuCreditsRoll(); },
     {{0, -6},
      {},
      {2, 10},
      {2, 10},
      0,
      {100000, 100000},
      {Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1)}}},
    {"CrystalGlints",
     [](PS& s, Entity*) { s.StartCrystalGlints(0.5f); },
     {{140, 9},
      {9, 9},
      {2, 2},
      {2, 2},
      1,
      {10000, 10000},
      {Rgb(0.5f, 0.5f, 0.8f), Rgb(1, 0.7f, 1), Rgb(0.5f, 0.5f, 0.8f), Rgb(0.6f, 0.7f, 0.9f)}}},
    {"CaveSparkles",
     [](PS& s, Entity*) { s.StartCaveSparkles(); },
     {{140, 9}, {9, 9}, {0.1f, 0.1f}, {0.1f, 0.1f}, 0, {2, 2}, {Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1)}}},
    {"RaveSparkles",
     [](PS& s, Entity* e) { s.StartRaveSparkles(e); },
     {{}, {0.5f, 0.5f}, {}, {}, 0, {0.3f, 0.3f}, {Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1)}}},
    {"HeroSparkles",
     [](PS& s, Entity* e) { s.StartHeroSparkles(e); },
     {{}, {15, 10}, {}, {}, 0, {4, 4}, {Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1), Rgb(1, 1, 1)}}},
    {"PlayerTrail",
     [](PS& s, Entity* e) { s.StartPlayerTrail(e); },
     {{},
      {0.17f, 0.02f},
      {0.1f, 0.05f},
      {0.1f, 0.05f},
      0,
      {0, 1.5f},
      {Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1)}}},
    {"BounceGlow",
     [](PS& s, Entity* e) { s.StartBounceGlow(e); },
     {{10, 2.5f},
      {0.5f, 0.5f},
      {0.05f, 0.05f},
      {0.05f, 0.05f},
      0.01f,
      {0.1f, 0.1f},
      {Rgb(0.7f, 0.99f, 0.99f), Rgb(0.7f, 0.99f, 0.99f), Rgb(0.7f, 0.99f, 0.99f), Rgb(0.7f, 0.99f, 0.99f)}}},
    {"BounceBurst",
     [](PS& s, Entity* e) { s.StartBounceBurst(e); },
     {{10, 2.5f},
      {0.5f, 0.5f},
      {0.05f, 0.05f},
      {0.05f, 0.05f},
      0.01f,
      {0.2f, 0.2f},
      {Rgb(0.7f, 0.99f, 0.99f), Rgb(0.7f, 0.99f, 0.99f), Rgb(0.7f, 0.99f, 0.99f), Rgb(0.7f, 0.99f, 0.99f)}}},
    {"PickupSparkle",
     [](PS& s, Entity*) { s.StartPickupSparkle(3, 4); },
     {{3, 4},
      {0.25f, 0.25f},
      {0.1f, 0.1f},
      {0.1f, 0.1f},
      0,
      {0.3f, 0.3f},
      {Rgb(1, 1, 0.5f, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1)}}},
    {"FireworkBurst",
     [](PS& s, Entity*) { s.StartFireworkBurst(3, 4); },
     {{3, 4},
      {0.5f, 0.5f},
      {0.2f, 0.2f},
      {0.2f, 0.2f},
      0,
      {2, 2},
      {Rgb(0, 0, 0.5f, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1), Rgb(1, 1, 1, 1)}}},
    {"DeathEffect",
     [](PS& s, Entity* e) { s.StartDeathEffect(e); },
     {{10, 2.5f},
      {0.5f, 0.5f},
      {0.1f, 0.1f},
      {0.1f, 0.1f},
      0.01f,
      {0.1f, 0.1f},
      {Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1)}}},
    {"RespawnEffect",
     [](PS& s, Entity* e) { s.StartRespawnEffect(e); },
     {{},
      {0.4f, 0.2f},
      {0.05f, 0.05f},
      {0.05f, 0.05f},
      0.01f,
      {0.5f, 0.5f},
      {Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1), Rgb(0.7f, 1, 1)}}},
    {"Disco",
     [](PS& s, Entity* e) { s.StartDisco(e); },
     {{}, {0.1f, 0.1f}, {0.02f, 0.02f}, {0.02f, 0.02f}, 0.01f, {0.7f, 0.7f}, {}}},
    {"Rain",
     [](PS& s, Entity* e) { s.StartRain(e); },
     {{0, 20},
      {30, 0},
      {0.02f, 0.25f},
      {0.02f, 0.25f},
      0,
      {10, 10},
      {Rgb(0.5f, 0.5f, 1), Rgb(0.5f, 0.5f, 1), Rgb(0.5f, 0.5f, 1), Rgb(0.5f, 0.5f, 1)}}},
    {"CollectableGlow",
     [](PS& s, Entity* e) { s.StartCollectableGlow(e, 0.25f); },
     {{},
      {0.25f, 0.25f},
      {0.07f, 0.07f},
      {0.07f, 0.07f},
      0,
      {0.5f, 1.5f},
      {Rgb(1, 1, 1), Rgb(1, 1, 0.7f), Rgb(0.5f, 1, 1), Rgb(0.5f, 1, 1)}}},
};

// Compares with googletest's tolerance of four units in the last place, so sums such as hero
// position plus offset may differ by rounding. The label tells which pair failed.
void ExpectNear(Float2 actual, Float2 expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

TEST_F(PresetTest, GeneratorsKeepTheParametersOfTheDesign)
{
    for (const ParameterCase& c : ParameterCases) {
        SCOPED_TRACE(c.name);
        // A fresh system for each preset keeps the component count at one and Last() on the right
        // effect. No frame is run, so the generators still hold the values they were built with.
        system = std::make_unique<ParticleSystem>();
        c.start(*system, hero.get());
        ASSERT_EQ(system->Components().size(), 1u);
        const PresetParameters& want = c.expected;
        bool sized = false, timed = false, colored = false;
        for (const auto& generator : Last().Emitters().front()->Generators()) {
            // Generators are sorted by base class, so derived ones need no branch of their own;
            // one that fits no branch is passed over. The three flags record which kinds turned
            // up, since a missing generator would otherwise skip its checks unnoticed.
            if (auto* place = dynamic_cast<const PS::PositionGenerator*>(generator.get())) {
                ExpectNear({place->GetPosition().x, place->GetPosition().y}, want.origin, "origin");
                ExpectNear({place->Extents().x, place->Extents().y}, want.extents, "extents");
                // This position generator also sets the size, and its presets list no scale
                // generator. The size is therefore checked here, or sized would stay false for
                // PickupSparkle and FireworkBurst.
                if (auto* collect = dynamic_cast<const PS::CollectGenerator*>(place)) {
                    ExpectNear(collect->Size(), want.sizeLow, "fixed size");
                    sized = true;
                }
            } else if (auto* scale = dynamic_cast<const PS::ScaleGenerator*>(generator.get())) {
                const Float2 size = scale->GetScale();
                // GoopBubbles draws its size when started, so x may be anything from 0.07 to 0.09.
                // For the other rows low equals high and the two bounds pin the value.
                EXPECT_GE(size.x, want.sizeLow.x - 1e-6f);
                EXPECT_LE(size.x, want.sizeHigh.x + 1e-6f);
                EXPECT_GE(size.y, want.sizeLow.y - 1e-6f);
                EXPECT_LE(size.y, want.sizeHigh.y + 1e-6f);
                EXPECT_FLOAT_EQ(scale->Spread(), want.spread);
                sized = true;
            } else if (auto* time = dynamic_cast<const PS::BasicTimeGenerator*>(generator.get())) {
                ExpectNear({time->GetTime(), time->MaxLife()}, want.life, "life");
                timed = true;
            } else if (auto* color = dynamic_cast<const PS::ColorGenerator*>(generator.get())) {
                const ColorRange& range = color->Range();
                // The order must match that of PresetParameters::colors: start low, start high,
                // end low, end high.
                const Float4 got[4] = {range.minStart, range.maxStart, range.minEnd, range.maxEnd};
                for (int k = 0; k < 4; ++k) {
                    SCOPED_TRACE(k);
                    EXPECT_FLOAT_EQ(got[k].x, want.colors[k].x);
                    EXPECT_FLOAT_EQ(got[k].y, want.colors[k].y);
                    EXPECT_FLOAT_EQ(got[k].z, want.colors[k].z);
                    if (!color->FixedAlpha()) {
                        EXPECT_FLOAT_EQ(got[k].w, want.colors[k].w);
                    }
                }
                colored = true;
            }
        }
        EXPECT_EQ(sized, want.sizeHigh.x > 0.0f);
        EXPECT_TRUE(timed);
        // Adds the channels because a single one may be zero: FireworkBurst starts at (0, 0, 0.5),
        // which red alone would report as having no colour. Disco sums to zero and must have no
        // colour generator.
        EXPECT_EQ(colored, want.colors[0].x + want.colors[0].y + want.colors[0].z > 0.0f);
    }
}

// Checks that repeated bounces stack instead of replacing each other, and that the two effects end
// for different reasons: bursts by elapsed clock time, glows when their mushroom is destroyed.
TEST_F(PresetTest, TwoBouncesLeaveTwoLastingGlowsAndTwoShortBursts)
{
    auto mushroom = EntityAt(5.0f, 0.0f, "Mushroom");
    for (int bounce = 0; bounce < 2; ++bounce) {
        system->StartBounceGlow(mushroom.get());
        system->StartBounceBurst(mushroom.get());
    }
    Frames(30);
    ASSERT_EQ(system->Components().size(), 4u);
    // Index 0 is the first glow, as effects are listed in starting order. With 20 slots, 19 is the
    // most it can hold.
    EXPECT_EQ(system->Components()[0]->Particles().aliveCount, 19u); // full and never dying
    // Moves the clock past the bursts' end without ageing any particle; the single frame after it
    // lets the system notice and remove them.
    Testing::ManualClock::Advance(1050);
    Frames(1);
    ASSERT_EQ(system->Components().size(), 2u); // the bursts are over
    mushroom->destroyMark = true;
    Frames(1);
    EXPECT_TRUE(system->Components().empty());
}

// An entity lacking a transform must not stop the effects from running: all four stay listed, but
// no particle is placed.
TEST_F(PresetTest, AHeroWithoutTransformGetsNothingDrawn)
{
    Entity bare("Slime");
    system->StartRain(&bare);
    system->StartPlayerTrail(&bare);
    system->StartHeroSparkles(&bare);
    system->StartRespawnEffect(&bare);
    Frames(10);
    ASSERT_EQ(system->Components().size(), 4u);
    for (const auto& effect : system->Components()) {
        auto* position = dynamic_cast<PS::PositionGenerator*>(effect->Emitters().front()->Generators().front().get());
        ASSERT_NE(position, nullptr);
        // The position generator never generated, so it has no block to draw.
        EXPECT_EQ(position->DrawnBlock(), nullptr);
        // The texture slot of the block stays null too, so there is nothing for drawing to bind.
        EXPECT_EQ(effect->Particles().texture[0], nullptr);
    }
}

TEST_F(PresetTest, AMushroomBounceStartsItsGlowAndBurst)
{
    auto mushroom = EntityAt(5.0f, 0.0f, "Mushroom");
    system->Init(nullptr);
    // Init installs the callback in the shared collision manager. It is asserted first because
    // calling an empty std::function throws.
    ASSERT_TRUE(CollisionManager::Get().bounceEffects);
    CollisionManager::Get().bounceEffects(mushroom.get());
    ASSERT_EQ(system->Components().size(), 2u);
    // The glow is started before the burst, and the updaters are what distinguish the two.
    EXPECT_NE(dynamic_cast<PS::MushroomUpdater*>(system->Components()[0]->Updaters().front().get()), nullptr);
    EXPECT_NE(dynamic_cast<PS::MushroomTwoUpdater*>(system->Components()[1]->Updaters().front().get()), nullptr);
    // The collision manager outlives this system, so Shutdown has to clear the callback before
    // TearDown destroys the system behind it.
    system->Shutdown(nullptr);
    EXPECT_FALSE(CollisionManager::Get().bounceEffects);
}

// After the level is completed the fireworks start a burst twenty times a
// second; finished bursts must not pile up.
TEST_F(PresetTest, FireworksKeepAboutTwoSecondsOfBursts)
{
    system->StartFireworks(0, 0);
    size_t most = 0;
    int frames = 0;
    // Each pass advances both the simulation and the clock, by one step and 16 ms. The run of 2.6
    // s is longer than a burst's 2 s, so early bursts must be removed on the way. Without removal
    // about 52 bursts would gather and break the upper limit.
    for (int elapsed = 0; elapsed < 2600; elapsed += 16) {
        Frames(1);
        ++frames;
        most = std::max(most, system->Components().size());
        Testing::ManualClock::Advance(16);
    }
    // One burst per 0.05 s living 2 s, plus the fireworks themselves.
    EXPECT_GE(most, 20u);
    // The expected peak is 2 / 0.05 = 40 bursts and the driver, 41 in all; the rest is slack for
    // timing.
    EXPECT_LE(most, 45u) << frames << " frames";
    // Starts at 1 because index 0 is the fireworks component, which was started first and has no
    // particles.
    for (size_t k = 1; k < system->Components().size(); ++k) {
        const ParticleData& burst = system->Components()[k]->Particles();
        for (uint32_t i = 0; i < burst.aliveCount; ++i) {
            // The fireworks were started at (0, 0), so absolute coordinates measure the distance
            // from their centre. The limit covers both where a burst is placed and how far its
            // particles fly.
            EXPECT_LE(std::abs(burst.position[i].x), 12.0f);
            EXPECT_LE(std::abs(burst.position[i].y), 12.0f);
        }
    }
}

} // namespace
} // namespace Tovel

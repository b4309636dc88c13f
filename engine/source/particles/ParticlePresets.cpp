// The game's particle effects, each assembled in code.
#include "particles/ParticleSystem.h"

#include "core/AssetPaths.h"
#include "core/FrameController.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/GraphicsSystem.h"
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

#include <memory>

namespace Tovel {

namespace {

// These paths stay relative. EffectTexture passes them through ResolveAssetPath, or hands them
// over unchanged when a textureSource_ is set.
constexpr const char* GoldLeaf = "VFX/leaf_gold_collectable.png";
constexpr const char* Sparkle = "VFX/sparkle.png";
constexpr const char* SparkleGlow = "VFX/sparkle_glow.png";
constexpr const char* WhiteDot = "VFX/white_particle.png";
constexpr const char* Crystal = "VFX/crystal.png";
constexpr const char* CreditsImage = "Logos/Credits.png";

// Alpha is zero here. A preset that wants another starting alpha writes out all four components,
// as the credits do with {1, 1, 1, 1}.
Float4 Rgb(float r, float g, float b)
{
    return {r, g, b, 0.0f};
}

// Every color of the range the same.
ColorRange AllOf(Float4 color)
{
    return {color, color, color, color};
}

// The returned clock is already running. A preset that wants an idle clock constructs the
// Stopwatch directly and leaves out Start.
Stopwatch StartedClock(Stopwatch::Clock source)
{
    Stopwatch clock(source);
    clock.Start();
    return clock;
}

// The origin the mushroom effects keep: half a unit above the entity now.
Float4 AboveEntity(const Entity* entity)
{
    // The position is read once, so the origin does not follow a moving entity: one at (3, 2) now
    // gives (3, 2.5) for good. A null entity or one without a transform gives the world origin.
    const Transform* place = entity ? entity->Get<Transform>(TransformType) : nullptr;
    return place ? Float4{place->_translation._x, place->_translation._y + 0.5f, 0.0f, 0.0f} : Float4{};
}

// One effect under construction: a component with one emitter.
class EffectBuilder {
public:
    // Capacity and rate work together in Emit. It draws a value within 10 of the rate, divides it
    // by about 60 and drops the fraction, so a rate of 100 wakes one particle per call. The last
    // slot stays free, so a capacity of 20 holds at most 19 living particles.
    EffectBuilder(const ParticleSystem& system, const char* image, uint32_t capacity, float rate)
        : texture_(system.EffectTexture(image)), component_(std::make_shared<ParticleComponent>(capacity)),
          emitter_(std::make_shared<ParticleEmitter>(rate))
    {
        component_->AddEmitter(emitter_);
    }

    const Texture* Image() const { return texture_; }
    // A raw pointer on purpose of ownership: generators and updaters are handed to this component,
    // and a shared pointer inside them would make it hold itself.
    ParticleComponent* Component() const { return component_.get(); }
    PositionSetup Setup(float depth, Float4 origin, Float4 extents, Entity* entity = nullptr, bool stops = false) const
    {
        // Without stops the link has no component, so Halted stays false and the generator goes on
        // after its entity becomes unusable. With stops but a null entity it stays false as well.
        return {texture_, depth, origin, extents, {entity, stops ? component_.get() : nullptr}};
    }
    // Link of a generator that ends the effect with its entity.
    EffectLink Ending(Entity* entity) const { return {entity, component_.get()}; }

    // Generators run in the order they are added here. Emit clears velocity and acceleration after
    // the last of them and before waking the particle, so a starting speed written by a generator
    // is lost. Other attributes keep what the slot held before unless a generator writes them.
    template <class Generator, class... Args>
    EffectBuilder& Generate(Args&&... args)
    {
        emitter_->AddGenerator(std::make_shared<Generator>(std::forward<Args>(args)...));
        return *this;
    }
    // Updaters belong to the component and not to the emitter, since they work on the whole block
    // of living particles and not just on the slots being woken.
    template <class Updater, class... Args>
    EffectBuilder& Evolve(Args&&... args)
    {
        component_->AddUpdater(std::make_shared<Updater>(std::forward<Args>(args)...));
        return *this;
    }
    // Until this call the effect is only assembled. The system gets its own share of the
    // component, which is what lets the effect outlast the builder, a local of the preset.
    void StartIn(ParticleSystem& system) { system.AddComponent(component_); }

private:
    const Texture* texture_;
    std::shared_ptr<ParticleComponent> component_;
    std::shared_ptr<ParticleEmitter> emitter_;
};

} // namespace

const Texture* ParticleSystem::EffectTexture(const char* image) const
{
    // A set textureSource_ takes precedence, and GraphicsSystem is then not touched at all, so
    // effects can be built without it.
    if (textureSource_)
        return textureSource_(image);
    // The cache alone: a texture reference would be kept for the rest of the
    // run, one more for every effect started.
    return GraphicsSystem::Get().GetTexture(ResolveAssetPath(image));
}

void ParticleSystem::StartMenuLeaves()
{
    // A rate of 53 draws between 43 and 63. Only a draw of about 60 or more survives the
    // truncation, so a call to Emit wakes one leaf or none. The 200 given to the updater below
    // repeats this capacity; check both when changing either.
    EffectBuilder effect(*this, GoldLeaf, 200, 53);
    const Texture* image = effect.Image();
    effect.Generate<MenuLeavesGenerator>(effect.Setup(19.0f, {}, {}))
        .Generate<StaticTimeGenerator>(image, 20.0f, 20.0f)
        .Generate<DynamicColorGenerator>(image, AllOf(Rgb(1, 1, 1)))
        .Evolve<MenuLeavesUpdater>(200u, 1.5f, frameController::Get(), clock_)
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartMenuSparkles()
{
    // A few pixels across on screen: warm glowing dots read over the dusk
    // sky where a thin white star is lost.
    EffectBuilder effect(*this, SparkleGlow, 300, 53);
    const Texture* image = effect.Image();
    // No entity and no origin are given, so nothing in these links can end the effect. The
    // updater's 300 repeats the builder's capacity.
    effect.Generate<MenuSparkleGenerator>(effect.Setup(20.0f, {}, {}))
        .Generate<StaticTimeGenerator>(image, 20.0f, 20.0f)
        .Generate<DynamicColorGenerator>(image, AllOf(Rgb(1.0f, 0.95f, 0.69f)))
        .Evolve<MenuSparkleUpdater>(300u, 1.5f, true, clock_)
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartGoopBlobs(Entity* entity)
{
    // A rate of 70 draws between 60 and 80, which truncates to one particle in practically every
    // call; a lower rate would start to skip calls.
    EffectBuilder effect(*this, WhiteDot, 150, 70);
    const Texture* image = effect.Image();
    // The entity is followed but the link carries no component, so the generator does not stop the
    // effect when the entity becomes unusable.
    effect.Generate<BoxPositionGenerator>(effect.Setup(13.5f, {}, {0.35f, 0.3f, 0.0f, 0.0f}, entity))
        .Generate<DynamicScaleGenerator>(image, Float2{2.0f, 0.5f})
        .Generate<BasicTimeGenerator>(image, 0.5f, 1.5f)
        .Generate<BasicColorGenerator>(image, AllOf(Rgb(0.2f, 0.0f, 0.3f)))
        .Evolve<BasicBoxUpdater>(Float4{0.0f, 4.0f, 0.0f, 0.0f})
        .Evolve<BasicColorUpdater>()
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartGoopBubbles(Entity* entity)
{
    // A rate of 400 draws between 390 and 410, which gives six bubbles per call. If none die, the
    // 99 usable slots are full after 17 calls, the last of which adds three.
    EffectBuilder effect(*this, WhiteDot, 100, 400);
    const Texture* image = effect.Image();
    effect.Generate<BoxPositionGenerator>(effect.Setup(13.4f, {}, {0.35f, 0.3f, 0.0f, 0.0f}, entity));
    // The bubble size is drawn once, width first.
    const float width = 0.07f + 0.02f * Uniform01();
    // The draws are separate statements so that width takes the first random number and height the
    // second. A draw of 0.5 for each gives a bubble of 0.08 by 0.09. All bubbles of this effect
    // share the pair.
    const float height = 0.08f + 0.02f * Uniform01();
    effect.Generate<DynamicScaleGenerator>(image, Float2{width, height})
        .Generate<BasicTimeGenerator>(image, 0.5f, 1.5f)
        .Generate<BasicColorGenerator>(image, AllOf(Rgb(0.2f, 0.0f, 0.3f)))
        .Evolve<GoopBubbleUpdater>(Float4{0.0f, 4.0f, 0.0f, 0.0f})
        .Evolve<BasicColorUpdater>()
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

// The hero goes to the updater alone. The generators get no entity, so none of them can end the
// roll.
void ParticleSystem::StartCreditsRoll(Entity* hero)
{
    // Capacity 2 lets exactly one particle, the whole credits image, live.
    EffectBuilder effect(*this, CreditsImage, 2, 60);
    const Texture* image = effect.Image();
    // The x position and the width come from constants of CreditsUpdater, so the image is placed
    // with the figures the updater class declares. At a rate of 60, about every other call to Emit
    // wakes nothing, so the image may appear a few frames after the start.
    effect
        .Generate<BoxPositionGeneratorRainNoEntity>(effect.Setup(3.0f, {CreditsUpdater::RollX, -15.0f, 0.0f, 0.0f}, {}))
        .Generate<DynamicScaleGenerator>(image, Float2{CreditsUpdater::RollWidth, 39.5f})
        .Generate<StaticTimeGenerator>(image, 100000.0f, 100000.0f)
        .Generate<ColorGenerator>(image, AllOf({1, 1, 1, 1}))
        .Evolve<CreditsUpdater>(*this, Float4{0.0f, 0.4f, 0.0f, 0.0f}, hero)
        .Evolve<CreditsColorUpdater>()
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartMenuCreditsRoll()
{
    // The huge rate makes the image appear at the first emission: even the lowest draw, 9990, asks
    // for 166 particles, and the capacity of 2 cuts that down to slot 0. At a rate of 60 the first
    // call could still wake none.
    EffectBuilder effect(*this, CreditsImage, 2, 10000);
    const Texture* image = effect.Image();
    effect.Generate<BoxPositionGeneratorRainNoEntity>(effect.Setup(3.0f, {0.0f, -6.0f, 0.0f, 0.0f}, {}))
        .Generate<DynamicScaleGenerator>(image, Float2{2.0f, 10.0f})
        .Generate<StaticTimeGenerator>(image, 100000.0f, 100000.0f)
        .Generate<ColorGenerator>(image, AllOf({1, 1, 1, 1}))
        .Evolve<MenuCreditsUpdater>(*this, Float4{0.0f, 0.1f, 0.0f, 0.0f})
        .Evolve<CreditsColorUpdater>()
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartCrystalGlints(float peakAlpha)
{
    // A rate of 150 wakes two glints per call, so the 999 usable slots fill up over 500 calls if
    // none die. The count given to the color updater below repeats the capacity of 1000.
    EffectBuilder effect(*this, Crystal, 1000, 150);
    const Texture* image = effect.Image();
    effect.Generate<CrystalGenerator>(effect.Setup(16.0f, {140.0f, 9.0f, 0.0f, 0.0f}, {9.0f, 9.0f, 0.0f, 0.0f}))
        .Generate<CrystalScaleGenerator>(image, Float2{2.0f, 2.0f})
        .Generate<StaticTimeGenerator>(image, 10000.0f, 10000.0f)
        .Generate<CrystalColorGenerator>(image, ColorRange{Rgb(0.5f, 0.5f, 0.8f), Rgb(1.0f, 0.7f, 1.0f),
                                                           Rgb(0.5f, 0.5f, 0.8f), Rgb(0.6f, 0.7f, 0.9f)})
        .Evolve<CrystalColorUpdater>(peakAlpha, 1000u)
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartCaveSparkles()
{
    EffectBuilder effect(*this, Sparkle, 1500, 200);
    const Texture* image = effect.Image();
    // Generator, origin and extents are the same as in StartCrystalGlints, so moving one effect
    // means moving the other too. Only the depth differs, 15.5 against 16.
    effect.Generate<CrystalGenerator>(effect.Setup(15.5f, {140.0f, 9.0f, 0.0f, 0.0f}, {9.0f, 9.0f, 0.0f, 0.0f}))
        .Generate<DynamicScaleGenerator>(image, Float2{0.1f, 0.1f})
        .Generate<StaticTimeGenerator>(image, 2.0f, 2.0f)
        .Generate<CaveSparkleColorGenerator>(image, AllOf(Rgb(1, 1, 1)))
        .Evolve<FadeColorUpdater>(0.025f)
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartRaveSparkles(Entity* hero)
{
    EffectBuilder effect(*this, Sparkle, 500, 100);
    const Texture* image = effect.Image();
    // The generator and the updater each get a clock of their own, both started here. Neither sees
    // what the other does to its copy. The hero's link has no component, so ending the effect is
    // left to the updater, which is given one.
    effect.Generate<SparkleRaveGenerator>(effect.Setup(15.05f, {}, {}, hero), StartedClock(clock_))
        .Generate<StaticTimeGenerator>(image, 0.3f, 0.3f)
        .Generate<CaveSparkleRaveColorGenerator>(image, AllOf(Rgb(1, 1, 1)))
        .Evolve<SparkleRaveUpdater>(effect.Component(), StartedClock(clock_))
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartHeroSparkles(Entity* hero)
{
    // A rate of 110 draws between 100 and 120, which truncates to one sparkle per call except at
    // the very top of the range.
    EffectBuilder effect(*this, Sparkle, 1000, 110);
    const Texture* image = effect.Image();
    effect.Generate<SparkleGenerator>(effect.Setup(25.0f, {}, {15.0f, 10.0f, 0.0f, 0.0f}, hero))
        .Generate<StaticTimeGenerator>(image, 4.0f, 4.0f)
        .Generate<CaveSparkleColorGenerator>(image, AllOf(Rgb(1, 1, 1)))
        .Evolve<FadeColorUpdater>(0.0025f)
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartPlayerTrail(Entity* hero)
{
    // The small capacity limits the trail to 14 living particles. Once they are all in use, Emit
    // wakes nothing until one dies.
    EffectBuilder effect(*this, WhiteDot, 15, 60);
    const Texture* image = effect.Image();
    effect.Generate<PlayerTrailPositionGenerator>(effect.Setup(15.1f, {}, {0.17f, 0.02f, 0.0f, 0.0f}, hero))
        .Generate<DynamicScaleGenerator>(image, Float2{0.1f, 0.05f})
        .Generate<RangeTimeGenerator>(image, 0.0f, 1.5f)
        .Generate<PlayerTrailColorGenerator>(image, AllOf(Rgb(0.7f, 1.0f, 1.0f)));
    // The trail's push is drawn once, x first.
    const float pushX = Uniform(-200.0f, 200.0f);
    // Drawing y before x would hand each the other's random number. The pair is fixed for the life
    // of the effect, so a new push needs a new call to StartPlayerTrail.
    const float pushY = Uniform(-300.0f, 0.0f);
    effect.Evolve<PlayerTrailUpdater>(Float4{pushX, pushY, 0.0f, 0.0f})
        .Evolve<PlayerTrailColorUpdater>()
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartBounceGlow(Entity* mushroom)
{
    EffectBuilder effect(*this, WhiteDot, 20, 100);
    const Texture* image = effect.Image();
    // Never started: the glow lasts until the mushroom goes or the scene unloads.
    const Stopwatch idleClock(clock_);
    // Three generators carry the link to the mushroom. Emit runs them even when it has no slot to
    // fill, so the first one to find the mushroom unusable stops the effect, and Emit returns as
    // soon as it sees a capacity of 0.
    effect
        .Generate<MushroomPositionGenerator>(
            effect.Setup(10.6f, AboveEntity(mushroom), {0.5f, 0.5f, 0.0f, 0.0f}, mushroom, true))
        .Generate<MushroomScaleGenerator>(image, Float2{0.05f, 0.05f}, effect.Ending(mushroom))
        .Generate<MushroomColorGenerator>(image, AllOf(Rgb(0.7f, 0.99f, 0.99f)), effect.Ending(mushroom))
        .Generate<StaticTimeGenerator>(image, 0.1f, 0.1f)
        .Evolve<MushroomUpdater>(effect.Component(), 0.5f, idleClock)
        .StartIn(*this);
}

// The generators match those of StartBounceGlow apart from the time values. What sets the burst
// apart is its updater, which gets a running clock and the mushroom itself.
void ParticleSystem::StartBounceBurst(Entity* mushroom)
{
    EffectBuilder effect(*this, WhiteDot, 20, 100);
    const Texture* image = effect.Image();
    effect
        .Generate<MushroomPositionGenerator>(
            effect.Setup(10.6f, AboveEntity(mushroom), {0.5f, 0.5f, 0.0f, 0.0f}, mushroom, true))
        .Generate<MushroomScaleGenerator>(image, Float2{0.05f, 0.05f}, effect.Ending(mushroom))
        .Generate<MushroomColorGenerator>(image, AllOf(Rgb(0.7f, 0.99f, 0.99f)), effect.Ending(mushroom))
        .Generate<StaticTimeGenerator>(image, 0.2f, 0.2f)
        .Evolve<MushroomTwoUpdater>(effect.Component(), 1.0f, StartedClock(clock_), mushroom)
        .StartIn(*this);
}

// Takes a point and not an entity, so the sparkle does not depend on the collected thing still
// existing. The links are empty and cannot end the effect; that is left to the updater with its
// running clock.
void ParticleSystem::StartPickupSparkle(float x, float y)
{
    EffectBuilder effect(*this, Sparkle, 20, 100);
    const Texture* image = effect.Image();
    // The point is passed twice, as the generator's origin and again in the updater's last
    // argument. Both have to name the same place.
    effect
        .Generate<CollectGenerator>(effect.Setup(13.9f, {x, y, 0.0f, 0.0f}, {0.25f, 0.25f, 0.0f, 0.0f}),
                                    Float2{0.1f, 0.1f})
        .Generate<ColorGenerator>(image, ColorRange{{1, 1, 0.5f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}})
        .Generate<StaticTimeGenerator>(image, 0.3f, 0.3f)
        .Evolve<CollectUpdater>(effect.Component(), 1.0f, StartedClock(clock_), Float4{x, y, 1.0f, 1.0f})
        .StartIn(*this);
}

void ParticleSystem::StartLanternSparkle(float x, float y)
{
    EffectBuilder effect(*this, Sparkle, 24, 120);
    const Texture* image = effect.Image();
    // Built like StartPickupSparkle with wider extents, larger particles and warmer first colors.
    // At a rate of 120 a call wakes one or two particles, depending on whether the draw reaches
    // about 120.
    effect
        .Generate<CollectGenerator>(effect.Setup(13.9f, {x, y, 0.0f, 0.0f}, {0.35f, 0.35f, 0.0f, 0.0f}),
                                    Float2{0.14f, 0.14f})
        .Generate<ColorGenerator>(image,
                                  ColorRange{{1, 0.84f, 0.37f, 1}, {1, 0.95f, 0.69f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}})
        .Generate<StaticTimeGenerator>(image, 0.6f, 0.6f)
        .Evolve<CollectUpdater>(effect.Component(), 0.9f, StartedClock(clock_), Float4{x, y, 1.0f, 1.0f})
        .StartIn(*this);
}

void ParticleSystem::StartLanternFireflies(Entity* checkpoint, Float2 above)
{
    EffectBuilder effect(*this, SparkleGlow, 8, 12);
    const Texture* image = effect.Image();
    // The offset travels as an argument of its own, beside a Setup whose origin is zero.
    // StartCollectableGlow uses the same generator without it.
    effect
        .Generate<CirclePositionGenerator>(effect.Setup(13.9f, {}, {0.6f, 0.45f, 0.0f, 0.0f}, checkpoint, true), above)
        .Generate<CollectableScaleGenerator>(image, Float2{0.06f, 0.06f}, effect.Ending(checkpoint))
        .Generate<CollectableTimeGenerator>(image, 1.0f, 2.5f, effect.Ending(checkpoint))
        .Generate<CollectableColorGenerator>(
            image, ColorRange{Rgb(1, 0.84f, 0.37f), Rgb(1, 0.95f, 0.69f), Rgb(1, 0.9f, 0.5f), Rgb(1, 1, 0.8f)},
            effect.Ending(checkpoint))
        .Evolve<CircleUpdater>()
        .Evolve<FadeColorUpdater>(0.01f)
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartFireworks(float x, float y)
{
    // No particles of its own: only the updater that starts the bursts.
    auto component = std::make_shared<ParticleComponent>(1);
    // The capacity is 1 and not 0 because 0 is what a freed block has, and Emit takes it as the
    // sign of an ended effect. The 0.05 is the interval in seconds behind the twenty bursts a
    // second.
    component->AddUpdater(std::make_shared<FireworksUpdater>(*this, StartedClock(clock_), 0.05f, Float2{x, y}));
    AddComponent(std::move(component));
}

void ParticleSystem::StartFireworkBurst(float x, float y)
{
    // Two seconds at twenty bursts a second means about 40 bursts run at once. With 19 usable
    // slots each, that is up to 760 living particles, so a larger capacity here multiplies
    // quickly.
    EffectBuilder effect(*this, Sparkle, 20, 100);
    const Texture* image = effect.Image();
    // The clock runs so that each burst ends after its two seconds; bursts are
    // started twenty times a second for as long as the fireworks last.
    effect
        .Generate<CollectGenerator>(effect.Setup(10.6f, {x, y, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f, 0.0f}),
                                    Float2{0.2f, 0.2f})
        .Generate<ColorGenerator>(image, ColorRange{{0, 0, 0.5f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}})
        .Generate<StaticTimeGenerator>(image, 2.0f, 2.0f)
        .Evolve<CollectUpdater>(effect.Component(), 2.0f, StartedClock(clock_), Float4{x, y, 1.0f, 1.0f})
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartDeathEffect(Entity* hero)
{
    EffectBuilder effect(*this, WhiteDot, 35, 150);
    const Texture* image = effect.Image();
    // As in StartBounceGlow, the clock is never started, so the updater's limit does not end this
    // effect. The links of the position and scale generators do, once the hero is no longer
    // usable.
    const Stopwatch idleClock(clock_);
    effect
        .Generate<MushroomPositionGenerator>(
            effect.Setup(14.9f, AboveEntity(hero), {0.5f, 0.5f, 0.0f, 0.0f}, hero, true))
        .Generate<MushroomScaleGenerator>(image, Float2{0.1f, 0.1f}, effect.Ending(hero))
        .Generate<PlayerTrailColorGenerator>(image, AllOf(Rgb(0.7f, 1.0f, 1.0f)))
        .Generate<StaticTimeGenerator>(image, 0.1f, 0.1f)
        .Evolve<MushroomUpdater>(effect.Component(), 0.5f, idleClock)
        .StartIn(*this);
}

void ParticleSystem::StartRespawnEffect(Entity* hero)
{
    // Six particles per call fill the 29 usable slots within five calls, so the effect appears
    // almost at once.
    EffectBuilder effect(*this, WhiteDot, 30, 400);
    const Texture* image = effect.Image();
    // The effect can end in two ways: through the links when the hero becomes unusable, or through
    // the updater, which holds the component and a running clock.
    effect.Generate<RespawnPositionGenerator>(effect.Setup(13.9f, {}, {0.4f, 0.2f, 0.0f, 0.0f}, hero, true))
        .Generate<MushroomScaleGenerator>(image, Float2{0.05f, 0.05f}, effect.Ending(hero))
        .Generate<PlayerTrailColorGenerator>(image, AllOf(Rgb(0.7f, 1.0f, 1.0f)))
        .Generate<StaticTimeGenerator>(image, 0.5f, 0.5f)
        .Evolve<RespawnUpdater>(effect.Component(), StartedClock(clock_))
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartDisco(Entity* hero)
{
    EffectBuilder effect(*this, WhiteDot, 500, 100);
    const Texture* image = effect.Image();
    // Position and scale both carry the ending link, so the effect stops with the hero. The time
    // generator needs none, because one halted generator is enough.
    effect.Generate<DiscoPositionGenerator>(effect.Setup(15.5f, {}, {0.1f, 0.1f, 0.0f, 0.0f}, hero, true))
        .Generate<MushroomScaleGenerator>(image, Float2{0.02f, 0.02f}, effect.Ending(hero))
        .Generate<StaticTimeGenerator>(image, 0.7f, 0.7f)
        .Evolve<DiscoUpdater>(Float4{5.0f, 5.0f, 5.0f, 0.0f})
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartRain(Entity* hero)
{
    // A rate of 200 wakes three drops per call, about 180 a second. Drops living ten seconds would
    // then level off near 1800, well below the 4999 usable slots.
    EffectBuilder effect(*this, WhiteDot, 5000, 200);
    const Texture* image = effect.Image();
    // The rain follows the hero but is not tied to the hero's end, since this Setup leaves the
    // link without a component.
    effect
        .Generate<BoxPositionGeneratorRain>(
            effect.Setup(20.0f, {0.0f, 20.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f, 0.0f}, hero))
        .Generate<BoxRotationGenerator>(image)
        .Generate<DynamicScaleGenerator>(image, Float2{0.02f, 0.25f})
        .Generate<StaticTimeGenerator>(image, 10.0f, 10.0f)
        .Generate<BlueColorGenerator>(image, AllOf(Rgb(0.5f, 0.5f, 1.0f)))
        .Evolve<BasicRainUpdater>(Float4{-35.0f, -100.0f, 0.0f, 0.0f})
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

void ParticleSystem::StartCollectableGlow(Entity* entity, float size)
{
    EffectBuilder effect(*this, Sparkle, 10, 60);
    const Texture* image = effect.Image();
    // One size serves as both extents, so the area is as wide as it is high. Each generator
    // carries the ending link, and the glow stops once the entity is unusable.
    effect.Generate<CirclePositionGenerator>(effect.Setup(13.9f, {}, {size, size, 0.0f, 0.0f}, entity, true))
        .Generate<CollectableScaleGenerator>(image, Float2{0.07f, 0.07f}, effect.Ending(entity))
        .Generate<CollectableTimeGenerator>(image, 0.5f, 1.5f, effect.Ending(entity))
        .Generate<CollectableColorGenerator>(
            image, ColorRange{Rgb(1, 1, 1), Rgb(1, 1, 0.7f), Rgb(0.5f, 1, 1), Rgb(0.5f, 1, 1)}, effect.Ending(entity))
        .Evolve<CircleUpdater>()
        .Evolve<FadeColorUpdater>(0.025f)
        .Evolve<BasicTimeUpdater>()
        .StartIn(*this);
}

} // namespace Tovel

// Cost of the particle system: one frame of the busiest effects per living
// particle, the draws each effect issues, the rain's step against the memory
// bound of one pass over its arrays, and the struct-of-arrays update against
// the same work on an array of structs.
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/GraphicsSystem.h"
#include "particles/LifeUpdaters.h"
#include "particles/MotionUpdaters.h"
#include "particles/ParticleComponent.h"
#include "particles/ParticleSteps.h"
#include "particles/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Tovel::Entity;
using Tovel::Float2;
using Tovel::Float4;
using Tovel::ParticleComponent;
using Tovel::ParticleData;
using Tovel::ParticleSystem;

// A system whose presets run without a window.
std::unique_ptr<ParticleSystem> Headless()
{
    auto system = std::make_unique<ParticleSystem>();
    system->SetTextureSource([](const char*) { return nullptr; });
    return system;
}

std::unique_ptr<Entity> Hero()
{
    auto hero = std::make_unique<Entity>("Slime");
    hero->AddComponent(new Tovel::Transform({0.0f, 0.0f}, "", 0.0f));
    return hero;
}

// Fills the effect to capacity - 1 in one frame and keeps every particle
// alive, so each timed frame updates a full block (and emits nothing).
void FillToCapacity(ParticleSystem& system, ParticleComponent& effect)
{
    Tovel::ParticleEmitter& emitter = *effect.Emitters().front();
    const float rate = emitter.emitRate;
    emitter.emitRate = 60.0f * 2.0f * static_cast<float>(effect.Capacity());
    system.Update(Tovel::PackFrameTime(ParticleSystem::Step));
    emitter.emitRate = rate;
    ParticleData& block = effect.Particles();
    for (uint32_t i = 0; i < block.aliveCount; ++i)
        block.time[i] = {1e9f, 1e9f, 0.0f, 1e-9f};
}

void FullEffectFrame(benchmark::State& state, const std::function<void(ParticleSystem&, Entity*)>& start)
{
    auto system = Headless();
    auto hero = Hero();
    start(*system, hero.get());
    ParticleComponent& effect = *system->Components().back();
    FillToCapacity(*system, effect);
    const uint32_t living = effect.Particles().aliveCount;
    for (auto _ : state) {
        system->Update(Tovel::PackFrameTime(ParticleSystem::Step));
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = living;
    state.counters["ns_per_particle"] = benchmark::Counter(double(state.iterations()) * living,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RainFrame(benchmark::State& state)
{
    FullEffectFrame(state, [](ParticleSystem& s, Entity* hero) { s.StartRain(hero); });
}
BENCHMARK(BM_RainFrame);

void BM_CaveSparklesFrame(benchmark::State& state)
{
    FullEffectFrame(state, [](ParticleSystem& s, Entity*) { s.StartCaveSparkles(); });
}
BENCHMARK(BM_CaveSparklesFrame);

// Each effect draws through the drawables it puts in the draw set: one
// instanced draw per position generator and frame, whatever its particle count.
void BM_DrawCallsPerEffect(benchmark::State& state)
{
    const std::vector<std::pair<const char*, std::function<void(ParticleSystem&, Entity*)>>> presets = {
        {"MenuLeaves", [](ParticleSystem& s, Entity*) { s.StartMenuLeaves(); }},
        {"MenuSparkles", [](ParticleSystem& s, Entity*) { s.StartMenuSparkles(); }},
        {"GoopBlobs", [](ParticleSystem& s, Entity* e) { s.StartGoopBlobs(e); }},
        {"GoopBubbles", [](ParticleSystem& s, Entity* e) { s.StartGoopBubbles(e); }},
        {"CreditsRoll", [](ParticleSystem& s, Entity* e) { s.StartCreditsRoll(e); }},
        {"MenuCreditsRoll", [](ParticleSystem& s, Entity*) { s.StartMenuCreditsRoll(); }},
        {"CrystalGlints", [](ParticleSystem& s, Entity*) { s.StartCrystalGlints(0.5f); }},
        {"CaveSparkles", [](ParticleSystem& s, Entity*) { s.StartCaveSparkles(); }},
        {"RaveSparkles", [](ParticleSystem& s, Entity* e) { s.StartRaveSparkles(e); }},
        {"HeroSparkles", [](ParticleSystem& s, Entity* e) { s.StartHeroSparkles(e); }},
        {"PlayerTrail", [](ParticleSystem& s, Entity* e) { s.StartPlayerTrail(e); }},
        {"BounceGlow", [](ParticleSystem& s, Entity* e) { s.StartBounceGlow(e); }},
        {"BounceBurst", [](ParticleSystem& s, Entity* e) { s.StartBounceBurst(e); }},
        {"PickupSparkle", [](ParticleSystem& s, Entity*) { s.StartPickupSparkle(0, 0); }},
        {"Fireworks", [](ParticleSystem& s, Entity*) { s.StartFireworks(0, 0); }},
        {"FireworkBurst", [](ParticleSystem& s, Entity*) { s.StartFireworkBurst(0, 0); }},
        {"DeathEffect", [](ParticleSystem& s, Entity* e) { s.StartDeathEffect(e); }},
        {"RespawnEffect", [](ParticleSystem& s, Entity* e) { s.StartRespawnEffect(e); }},
        {"Disco", [](ParticleSystem& s, Entity* e) { s.StartDisco(e); }},
        {"Rain", [](ParticleSystem& s, Entity* e) { s.StartRain(e); }},
        {"CollectableGlow", [](ParticleSystem& s, Entity* e) { s.StartCollectableGlow(e, 0.25f); }},
    };
    const auto& drawables = Tovel::GraphicsSystem::Get().Drawables();
    for (auto _ : state) {
        for (const auto& [name, start] : presets) {
            auto system = Headless();
            auto hero = Hero();
            const size_t before = drawables.size();
            start(*system, hero.get());
            state.counters[name] = double(drawables.size() - before);
        }
    }
}
BENCHMARK(BM_DrawCallsPerEffect)->Iterations(1);

// The rain's frame of work (Euler step under a constant acceleration, then
// ageing) on the engine's block and on an array of whole-particle structs.
struct ParticleRecord {
    Float4 position;
    float rotation;
    Float2 scale;
    Float4 color, startColor, endColor, velocity, acceleration, time;
    const Tovel::Texture* texture;
    bool alive;
};

void RainStepAoS(std::vector<ParticleRecord>& particles)
{
    constexpr float h = ParticleSystem::Step;
    const Float4 gh{-35.0f * h, -100.0f * h, 0.0f, 0.0f};
    for (ParticleRecord& p : particles) {
        p.acceleration = {p.acceleration.x + gh.x, p.acceleration.y + gh.y, p.acceleration.z + gh.z, p.acceleration.w};
    }
    for (ParticleRecord& p : particles) {
        p.velocity = {p.velocity.x + p.acceleration.x * h, p.velocity.y + p.acceleration.y * h,
                      p.velocity.z + p.acceleration.z * h, p.velocity.w + p.acceleration.w * h};
    }
    for (ParticleRecord& p : particles) {
        p.position = {p.position.x + p.velocity.x * h, p.position.y + p.velocity.y * h, p.position.z + p.velocity.z * h,
                      p.position.w + p.velocity.w * h};
    }
    for (ParticleRecord& p : particles) {
        p.time.x -= h;
        p.time.z = 1.0f - p.time.x * p.time.w;
    }
}

// A block of n living particles that never age out.
struct LivingBlock {
    explicit LivingBlock(uint32_t n) : block(n + 1)
    {
        for (uint32_t i = 0; i < n; ++i) {
            block.Wake(i);
            block.time[i] = {1e9f, 1e9f, 0.0f, 1e-9f};
        }
    }
    ParticleData block;
};

// The rain's step, as its component runs it: its motion updater first, so
// that it clears the living range's acceleration and takes the Euler step.
void BM_RainStep(benchmark::State& state)
{
    LivingBlock living(static_cast<uint32_t>(state.range(0)));
    ParticleSystem::BasicRainUpdater rain(Float4{-35.0f, -100.0f, 0.0f, 0.0f});
    for (auto _ : state) {
        rain.UpdateFromRest(living.block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RainStep)->Arg(1000000);

// Its bound: the shared one-pass Euler step alone, each of the three arrays
// read and written exactly once; the rain's step above should come close.
void BM_RainStepOnePassBound(benchmark::State& state)
{
    LivingBlock living(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        Tovel::ParticleSteps::EulerStep(living.block, Float4{-35.0f, -100.0f, 0.0f, 0.0f},
                                        Tovel::ParticleSteps::AccelerationStart::FromRest);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RainStepOnePassBound)->Arg(1000000);

// The rain's whole frame after emission: the step above, then ageing.
void BM_RainStepStructOfArrays(benchmark::State& state)
{
    LivingBlock living(static_cast<uint32_t>(state.range(0)));
    ParticleSystem::BasicRainUpdater rain(Float4{-35.0f, -100.0f, 0.0f, 0.0f});
    ParticleSystem::BasicTimeUpdater ageing;
    for (auto _ : state) {
        rain.UpdateFromRest(living.block);
        ageing.Update(living.block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RainStepStructOfArrays)->Arg(5000)->Arg(100000)->Arg(1000000);

void BM_RainStepArrayOfStructs(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<ParticleRecord> particles(n);
    for (ParticleRecord& p : particles) {
        p.alive = true;
        p.time = {1e9f, 1e9f, 0.0f, 1e-9f};
    }
    for (auto _ : state) {
        for (ParticleRecord& p : particles)
            p.acceleration = {};
        RainStepAoS(particles);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_RainStepArrayOfStructs)->Arg(5000)->Arg(100000)->Arg(1000000);

// The same Euler pass with every array starting on a page boundary, as equal
// sized separate allocations often do, against the engine's staggered block.
struct PageAlignedArrays {
    explicit PageAlignedArrays(size_t n)
    {
        for (Float4*& array : arrays) {
            array = static_cast<Float4*>(std::aligned_alloc(4096, (n * sizeof(Float4) + 4095) / 4096 * 4096));
            std::fill_n(array, n, Float4{});
        }
    }
    ~PageAlignedArrays()
    {
        for (Float4* array : arrays)
            std::free(array);
    }
    Float4* arrays[3] = {};
};

void EulerPass(Float4* __restrict acceleration, Float4* __restrict velocity, Float4* __restrict position, size_t n)
{
    constexpr float h = ParticleSystem::Step;
    for (size_t i = 0; i < n; ++i) {
        acceleration[i].y += -100.0f * h;
        velocity[i].x += acceleration[i].x * h;
        velocity[i].y += acceleration[i].y * h;
        velocity[i].z += acceleration[i].z * h;
        velocity[i].w += acceleration[i].w * h;
        position[i].x += velocity[i].x * h;
        position[i].y += velocity[i].y * h;
        position[i].z += velocity[i].z * h;
        position[i].w += velocity[i].w * h;
    }
}

void BM_EulerPassStaggered(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    ParticleData block(n);
    for (auto _ : state) {
        EulerPass(block.acceleration, block.velocity, block.position, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EulerPassStaggered)->Arg(4096)->Arg(65536);

void BM_EulerPassPageAligned(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    PageAlignedArrays arrays(n);
    for (auto _ : state) {
        EulerPass(arrays.arrays[0], arrays.arrays[1], arrays.arrays[2], n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_EulerPassPageAligned)->Arg(4096)->Arg(65536);

} // namespace

// Cost of one hero slime per frame on the CPU: advancing and posing it, then
// turning it into the batch's vertices (run from the folder beside Assets).
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/SkeletonDrawable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using Tovel::SkeletonDrawable;

std::unique_ptr<SkeletonDrawable> LoadSlime()
{
    return std::unique_ptr<SkeletonDrawable>(
        Tovel::MakeSkeletonDrawable("Assets/Art/Characters/Slime_Animation/skeleton.atlas",
                                    "Assets/Art/Characters/Slime_Animation/skeleton.json", 15, 0.004f));
}

// One frame as the graphics system runs it: Update, then Prepare and Draw.
void BM_SlimeFrame(benchmark::State& state)
{
    auto slime = LoadSlime();
    if (!slime->GetSkeleton()) {
        state.SkipWithError("slime files not found");
        return;
    }
    Tovel::Entity hero("Slime");
    auto* transform = new Tovel::Transform({0.0f, 0.0f}, "defaultTransformName", 0.0f);
    transform->_scale = {0.5f, 0.5f};
    hero.AddComponent(transform);
    slime->SetOwner(&hero);
    slime->SetAnimation("midwalk", true);
    for (auto _ : state) {
        slime->Update(1.0f / 60);
        slime->Prepare();
        slime->Draw();
        benchmark::DoNotOptimize(SkeletonDrawable::BatchVertices().data());
    }
    state.counters["vertices"] = static_cast<double>(SkeletonDrawable::BatchVertices().size());
    slime->SetOwner(nullptr);
}
BENCHMARK(BM_SlimeFrame);

// The same while a new animation is set every frame, so several entries are
// always mixing out (what the controller does while the hero is airborne).
void BM_SlimeFrameWhileMixing(benchmark::State& state)
{
    auto slime = LoadSlime();
    if (!slime->GetSkeleton()) {
        state.SkipWithError("slime files not found");
        return;
    }
    for (auto _ : state) {
        slime->SetAnimation("midair", true);
        slime->Update(1.0f / 60);
        slime->Prepare();
        slime->Draw();
    }
}
BENCHMARK(BM_SlimeFrameWhileMixing);

// With the real window (under xvfb-run): the vertex upload and the draw
// calls are issued too. The GPU side (llvmpipe's rasterizing) is finished
// outside the timed part, so this is the engine's own cost per frame.
void BM_SlimeFrameWithUpload(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    Tovel::GraphicsSystem& graphics = Tovel::GraphicsSystem::Get();
    if (!graphics.Window())
        graphics.Init(nullptr);
    auto slime = LoadSlime();
    slime->SetAnimation("midwalk", true);
    size_t uploads = SkeletonDrawable::BatchUploads();
    for (auto _ : state) {
        slime->Update(1.0f / 60);
        slime->Prepare();
        slime->Draw();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["uploads_per_frame"] =
        static_cast<double>(SkeletonDrawable::BatchUploads() - uploads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SlimeFrameWithUpload);

void BM_LoadSlimeFiles(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadSlime());
}
BENCHMARK(BM_LoadSlimeFiles)->Unit(benchmark::kMicrosecond);

} // namespace

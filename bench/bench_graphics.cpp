// Cost of drawing 10,000 sprites in the real window (run under xvfb-run on
// machines without a display): one instanced batch of ready-made quads, and
// the same quads as Sprite components on moving entities drawn through the
// draw set. Run both in one program run and compare their ratio.
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/InstanceBatch.h"
#include "graphics/Sprite.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using Tovel::GraphicsSystem;

// Opens the window on first use and closes it when the program ends.
struct Window {
    Window() { GraphicsSystem::Get().Init(nullptr); }
    ~Window() { GraphicsSystem::Get().Shutdown(nullptr); }
};

GraphicsSystem& Graphics()
{
    static Window window;
    return GraphicsSystem::Get();
}

// count sprites of 32 x 32 pixels scattered over the default view.
struct SpriteField {
    explicit SpriteField(uint32_t count) : count(count)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(-1.7f, 1.7f), y(-0.95f, 0.95f), tint(0.5f, 1.0f);
        const float size = 32.0f / 360.0f; // the default camera shows 360 pixels per unit on 1280 x 720
        for (uint32_t i = 0; i < count; ++i) {
            matrices.insert(matrices.end(), {size, 0, 0, 0, 0, size, 0, 0, 0, 0, 1, 0, x(random), y(random), 0, 1});
            tints.insert(tints.end(), {tint(random), tint(random), tint(random), 1.0f});
        }
        texture = Graphics().GetTexture("Assets/Art/VFX/leaf_cursor_32w.png");
    }
    Tovel::InstanceBatch Batch() const { return {matrices.data(), tints.data(), texture, count}; }
    Tovel::Vector2D Place(uint32_t i) const { return {matrices[16 * i + 12], matrices[16 * i + 13]}; }
    float Size() const { return matrices[0]; }

    uint32_t count;
    std::vector<float> matrices;
    std::vector<float> tints;
    const Tovel::Texture* texture = nullptr;
};

// The engine's own CPU work per frame: streaming the instance data and issuing the draw.
void BM_InstanceBatchSubmit(benchmark::State& state)
{
    Graphics();
    const SpriteField field(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        Tovel::DrawInstanceBatch(field.Batch());
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstanceBatchSubmit)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The field's quads as entities with a transform and a sprite, in the draw set.
struct SpriteEntities {
    explicit SpriteEntities(const SpriteField& field)
    {
        for (uint32_t i = 0; i < field.count; ++i) {
            auto entity = std::make_unique<Tovel::Entity>("sprite");
            auto* transform = new Tovel::Transform(field.Place(i), "defaultTransformName", 0.0f);
            transform->_scale = {field.Size(), field.Size()};
            entity->AddComponent(transform);
            entity->AddComponent(new Tovel::Sprite(field.texture->path, 0.0f));
            transforms.push_back(transform);
            entities.push_back(std::move(entity));
        }
    }
    // Every entity takes a small step, back and forth on alternate frames.
    void Move()
    {
        step = -step;
        for (Tovel::Transform* transform : transforms)
            transform->SetTranslation({transform->_translation._x + step, transform->_translation._y});
    }

    std::vector<std::unique_ptr<Tovel::Entity>> entities;
    std::vector<Tovel::Transform*> transforms;
    float step = 0.001f;
};

// The engine's own CPU work for the same quads as sprites: moving the
// entities, walking the draw set, streaming the merged instances.
void BM_SpritesThroughDrawSetSubmit(benchmark::State& state)
{
    GraphicsSystem& graphics = Graphics();
    const SpriteField field(static_cast<uint32_t>(state.range(0)));
    SpriteEntities sprites(field);
    const size_t drawsBefore = graphics.QuadDraws();
    for (auto _ : state) {
        sprites.Move();
        graphics.RenderFrame(0.0f);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    // One merged draw a frame when the set is one run of one image.
    state.counters["draws"] =
        static_cast<double>(graphics.QuadDraws() - drawsBefore) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpritesThroughDrawSetSubmit)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both paths drawn to completion (llvmpipe rasterises in glFinish), with the
// clear the frame does.
void BM_InstanceBatchComplete(benchmark::State& state)
{
    Graphics();
    const SpriteField field(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        Tovel::DrawInstanceBatch(field.Batch());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstanceBatchComplete)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_SpritesThroughDrawSetComplete(benchmark::State& state)
{
    GraphicsSystem& graphics = Graphics();
    const SpriteField field(static_cast<uint32_t>(state.range(0)));
    SpriteEntities sprites(field);
    for (auto _ : state) {
        sprites.Move();
        graphics.RenderFrame(0.0f);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpritesThroughDrawSetComplete)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole frame: clear, the batch drawn to completion, the buffer swap.
void BM_InstanceBatchFrame(benchmark::State& state)
{
    GraphicsSystem& graphics = Graphics();
    const SpriteField field(static_cast<uint32_t>(state.range(0)));
    glfwSwapInterval(0);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        Tovel::DrawInstanceBatch(field.Batch());
        glfwSwapBuffers(graphics.Window());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstanceBatchFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

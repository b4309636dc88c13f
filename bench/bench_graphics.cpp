// Cost of drawing 10,000 sprites through one instanced batch in the real
// window (run under xvfb-run on machines without a display).
#include "graphics/CameraView.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/InstanceBatch.h"

#include <benchmark/benchmark.h>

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
BENCHMARK(BM_InstanceBatchFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

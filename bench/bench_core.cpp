// Cost of the event director's hot paths: queued delivery and direct sends.
#include "core/Director.h"

#include <benchmark/benchmark.h>

namespace {

// Each benchmark builds its own Director and registers Counter::Hit for onMove before timing
// starts, so the loops measure delivery to a listener that does nothing but add one.
struct Counter {
    long hits = 0;
    void Hit(Tovel::EventData) { ++hits; }
};

void BM_DispatchQueued(benchmark::State& state)
{
    Tovel::Director director;
    std::vector<Counter> counters(static_cast<size_t>(state.range(0)));
    // The vector is sized before this loop because the director is given element addresses;
    // growing it later would move the counters.
    for (Counter& counter : counters)
        director.AddListener(Tovel::onMove, &counter, &Counter::Hit, "bench");
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            director.Queue(Tovel::onMove, nullptr);
        director.Dispatch();
    }
    // Items are deliveries, not events: with 16 listeners one iteration counts 100 * 16 = 1600.
    state.SetItemsProcessed(state.iterations() * 100 * state.range(0));
}
BENCHMARK(BM_DispatchQueued)->Arg(1)->Arg(16);

void BM_Send(benchmark::State& state)
{
    Tovel::Director director;
    Counter counter;
    director.AddListener(Tovel::onMove, &counter, &Counter::Hit, "bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(director.Send(Tovel::onMove, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Send);

} // namespace

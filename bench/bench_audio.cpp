// Cost of one event-audio update per engine turn with the game's banks:
// a streamed music loop plus a number of looping effects, with and without
// an output device (run where Assets is reachable, as build*/bin).
#include "audio/eventaudio/System.h"

#include <benchmark/benchmark.h>

namespace {
using namespace Tovel::EventAudio;

void BM_AudioUpdate(benchmark::State& state)
{
    std::unique_ptr<System> system;
    System::Create(system);
    system->Initialize(1024, state.range(1) ? InitNoOutput : InitNormal);
    Bank master, music, sfx;
    if (system->LoadBankFile("Assets/Audio/Desktop/Master Bank.bank", 0, &master) != Result::Ok ||
        system->LoadBankFile("Assets/Audio/Desktop/Music.bank", 0, &music) != Result::Ok ||
        system->LoadBankFile("Assets/Audio/Desktop/SFX.bank", 0, &sfx) != Result::Ok) {
        state.SkipWithError("the game's banks are not reachable from here");
        return;
    }
    EventDescription level, steps;
    system->GetEvent("event:/Music/Level01", &level);
    system->GetEvent("event:/SFX/Player/Footsteps", &steps);
    std::vector<EventInstance> instances(static_cast<size_t>(state.range(0)) + 1);
    level.CreateInstance(&instances[0]);
    for (size_t i = 1; i < instances.size(); ++i)
        steps.CreateInstance(&instances[i]);
    for (EventInstance& instance : instances)
        instance.Start();
    for (auto _ : state)
        benchmark::DoNotOptimize(system->Update());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(instances.size()));
    system->Release();
}
BENCHMARK(BM_AudioUpdate)->ArgNames({"effects", "silent"})->Args({0, 0})->Args({16, 0})->Args({64, 0})->Args({64, 1});

} // namespace

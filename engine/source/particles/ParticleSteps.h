#pragma once
#include "core/Stopwatch.h"
#include "particles/ParticleData.h"

namespace Tovel {

class ParticleComponent;

// Per-particle steps several updaters share. Each is one pass over the
// living range of one or two arrays, written so the compiler vectorises it.
namespace ParticleSteps {

// acceleration += g h, then velocity += acceleration h, then position +=
// velocity h: three passes, all four components.
void EulerStep(ParticleData& block, Float4 g);
// velocity = (position - centre) k, then position += velocity h.
void DriftFrom(ParticleData& block, Float4 centre, float k);
void ScaleBy(ParticleData& block, float fx, float fy);
void AddAlpha(ParticleData& block, float delta);
void SetAlpha(ParticleData& block, float alpha);

} // namespace ParticleSteps

// Ends an effect once its stopwatch has run past a limit.
struct EffectDeadline {
    ParticleComponent* component = nullptr;
    Stopwatch clock;
    float limitMs = 0.0f;

    // Stops the effect and returns true once the elapsed milliseconds exceed the limit.
    bool Reached();
};

} // namespace Tovel

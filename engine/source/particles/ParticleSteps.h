#pragma once
#include "core/Stopwatch.h"
#include "particles/ParticleData.h"

namespace Tovel {

class ParticleComponent;

// Per-particle steps several updaters share. Each is one pass over the
// living range of one or two arrays, written so the compiler vectorises it.
namespace ParticleSteps {

// Zeroes the acceleration of the living particles; the others get theirs
// cleared when they wake, since waking puts them in the living range.
void ClearAcceleration(ParticleData& block);
enum class AccelerationStart { Accumulated, FromRest };
// acceleration += g h, then velocity += acceleration h, then position +=
// velocity h, all four components, in one pass. FromRest takes the
// acceleration as cleared first, without reading it.
void EulerStep(ParticleData& block, Float4 g, AccelerationStart start = AccelerationStart::Accumulated);
// velocity = (position - centre) k, then position += velocity h.
void DriftFrom(ParticleData& block, Float4 centre, float k);
void ScaleBy(ParticleData& block, float fx, float fy);
void AddAlpha(ParticleData& block, float delta);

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

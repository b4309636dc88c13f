#pragma once
#include "particles/ParticleGenerator.h"

#include <memory>
#include <vector>

namespace Tovel {

// Wakes about emitRate particles per second and lets its generators
// initialise them, in the order they were added.
class ParticleEmitter {
public:
    explicit ParticleEmitter(float emitRate) : emitRate(emitRate) {}

    void AddGenerator(std::shared_ptr<ParticleGenerator> generator) { generators_.push_back(std::move(generator)); }
    void Emit(float dt, ParticleData& block);

    const std::vector<std::shared_ptr<ParticleGenerator>>& Generators() const { return generators_; }

    float emitRate;

private:
    std::vector<std::shared_ptr<ParticleGenerator>> generators_;
};

} // namespace Tovel

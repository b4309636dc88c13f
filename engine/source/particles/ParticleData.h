#pragma once
#include <cstddef>
#include <cstdint>

namespace Tovel {

struct Texture;

struct Float2 {
    float x = 0.0f;
    float y = 0.0f;
};

// x, y, z, w; colors use them as red, green, blue, alpha.
struct Float4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// One block of particles stored attribute by attribute. Living particles
// occupy slots 0 .. aliveCount - 1; waking takes the next free slot and
// killing moves the last living particle into the hole.
class ParticleData {
public:
    explicit ParticleData(uint32_t capacity = 0);
    ~ParticleData();
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // Drops every array: capacity and aliveCount become 0, every pointer null.
    void Free();

    void Wake(uint32_t i);
    void Kill(uint32_t i);
    // Exchanges every attribute of two slots except the texture.
    void Swap(uint32_t a, uint32_t b);

    Float4* position = nullptr;
    float* rotation = nullptr;
    Float2* scale = nullptr;
    Float4* color = nullptr;
    Float4* startColor = nullptr;
    Float4* endColor = nullptr;
    Float4* velocity = nullptr;
    Float4* acceleration = nullptr;
    // x remaining life, y total life, z progress 1 - x / y, w = 1 / y.
    Float4* time = nullptr;
    const Texture** texture = nullptr;
    bool* alive = nullptr;
    uint32_t capacity = 0;
    uint32_t aliveCount = 0;

    // Where the arrays live; exposed so tests can check their staggering.
    const std::byte* Storage() const { return storage_; }

private:
    void Allocate(uint32_t capacity);

    std::byte* storage_ = nullptr;
};

} // namespace Tovel

/*
 * Keeps the particle attributes in separate arrays carved out of one cache-line-aligned
 * allocation, zeroed once when it is made. Allocate works out the offsets first and then points
 * the public members into the block; Free releases the block and nulls them. Wake and Kill keep
 * the living particles packed at the front by swapping slots, so a slot number stays with a
 * particle only until the next swap that touches it.
 */
#include "particles/ParticleData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace Tovel {

namespace {

constexpr size_t CacheLine = 64;
constexpr size_t Page = 4096;
// Arrays whose starts share their low 12 address bits make loads and stores of
// one pass falsely depend on each other (4K aliasing); starts are kept at
// least this far apart modulo the page size (distances between arrays do not
// depend on where the allocation itself starts).
constexpr size_t MinimumStagger = 2 * CacheLine;

size_t RoundUp(size_t value, size_t step)
{
    return (value + step - 1) / step * step;
}

bool TooClose(size_t offset, const size_t* starts, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        const size_t a = offset % Page;
        const size_t b = starts[k] % Page;
        const size_t distance = a > b ? a - b : b - a;
        // The distance wraps around the page: offsets 4032 and 0 are only 64 bytes apart modulo
        // 4096, which is too close.
        if (std::min(distance, Page - distance) < MinimumStagger)
            return true;
    }
    return false;
}

} // namespace

ParticleData::ParticleData(uint32_t capacity)
{
    Allocate(capacity);
}

ParticleData::~ParticleData()
{
    Free();
}

void ParticleData::Allocate(uint32_t count)
{
    if (count == 0)
        return;
    const std::array<size_t, 11> sizes = {
        sizeof(Float4),
        sizeof(float),
        sizeof(Float2),
        sizeof(Float4),
        sizeof(Float4),
        sizeof(Float4),
        sizeof(Float4),
        sizeof(Float4),
        sizeof(Float4),
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the texture column holds pointers
        sizeof(const Texture*),
        sizeof(bool),
    };
    std::array<size_t, 11> offsets{};
    size_t end = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        size_t offset = RoundUp(end, CacheLine);
        // With a count of 200, position takes 3200 bytes and rotation 800, so scale would start at
        // 4032. That, 4096 and 4160 all lie within 128 bytes of position's start modulo the page,
        // and scale ends up at 4224.
        while (TooClose(offset, offsets.data(), k))
            offset += CacheLine;
        offsets[k] = offset;
        end = offset + sizes[k] * count;
    }
    storage_ = static_cast<std::byte*>(::operator new (end, std::align_val_t{CacheLine}));
    std::memset(storage_, 0, end);

    auto at = [this, &offsets](size_t k) { return storage_ + offsets[k]; };
    position = reinterpret_cast<Float4*>(at(0));
    rotation = reinterpret_cast<float*>(at(1));
    scale = reinterpret_cast<Float2*>(at(2));
    color = reinterpret_cast<Float4*>(at(3));
    startColor = reinterpret_cast<Float4*>(at(4));
    endColor = reinterpret_cast<Float4*>(at(5));
    velocity = reinterpret_cast<Float4*>(at(6));
    acceleration = reinterpret_cast<Float4*>(at(7));
    time = reinterpret_cast<Float4*>(at(8));
    texture = reinterpret_cast<const Texture**>(at(9));
    alive = reinterpret_cast<bool*>(at(10));
    capacity = count;
    aliveCount = 0;
}

void ParticleData::Free()
{
    if (storage_)
        ::operator delete (storage_, std::align_val_t{CacheLine});
    storage_ = nullptr;
    position = color = startColor = endColor = velocity = acceleration = time = nullptr;
    rotation = nullptr;
    scale = nullptr;
    texture = nullptr;
    alive = nullptr;
    capacity = 0;
    aliveCount = 0;
}

void ParticleData::Wake(uint32_t i)
{
    // The flag is set before the swap so that it travels with the particle. aliveCount must be
    // below capacity, or the swap reaches past the arrays.
    alive[i] = true;
    Swap(aliveCount, i);
    ++aliveCount;
}

void ParticleData::Kill(uint32_t i)
{
    alive[i] = false;
    // Slot i now holds the former last living particle, so a forward loop has to look at i again.
    // At least one particle must be alive, or aliveCount - 1 wraps around.
    Swap(aliveCount - 1, i);
    --aliveCount;
}

void ParticleData::Swap(uint32_t a, uint32_t b)
{
    std::swap(position[a], position[b]);
    std::swap(rotation[a], rotation[b]);
    std::swap(scale[a], scale[b]);
    std::swap(color[a], color[b]);
    std::swap(startColor[a], startColor[b]);
    std::swap(endColor[a], endColor[b]);
    std::swap(velocity[a], velocity[b]);
    std::swap(acceleration[a], acceleration[b]);
    std::swap(time[a], time[b]);
    std::swap(alive[a], alive[b]);
}

} // namespace Tovel

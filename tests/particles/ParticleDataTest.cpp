#include "particles/ParticleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Tovel {
namespace {

// Tags every slot with its own number so moves can be followed.
void Label(ParticleData& block)
{
    for (uint32_t i = 0; i < block.capacity; ++i) {
        block.position[i] = {float(i), 0, 0, 0};
        block.rotation[i] = float(i);
        block.time[i] = {float(i), 0, 0, 0};
        block.texture[i] = reinterpret_cast<const Texture*>(uintptr_t(0x1000 + i));
    }
}

TEST(ParticleData, StartsZeroFilledAndEmpty)
{
    ParticleData block(16);
    EXPECT_EQ(block.capacity, 16u);
    EXPECT_EQ(block.aliveCount, 0u);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_FALSE(block.alive[i]);
        EXPECT_EQ(block.position[i].x, 0.0f);
        EXPECT_EQ(block.time[i].w, 0.0f);
        EXPECT_EQ(block.texture[i], nullptr);
    }
}

TEST(ParticleData, WakeTakesTheNextSlotAndKillFillsTheHoleWithTheLast)
{
    ParticleData block(8);
    Label(block);
    for (uint32_t i = 0; i < 5; ++i)
        block.Wake(i);
    ASSERT_EQ(block.aliveCount, 5u);

    block.Kill(1);
    EXPECT_EQ(block.aliveCount, 4u);
    // Slot 1 now holds what was the last living particle (4); the dead one sits just past the range.
    EXPECT_EQ(block.position[1].x, 4.0f);
    EXPECT_EQ(block.time[1].x, 4.0f);
    EXPECT_EQ(block.position[4].x, 1.0f);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(block.alive[i]) << i;
    EXPECT_FALSE(block.alive[4]);

    // Killing the last living one moves nothing.
    block.Kill(3);
    EXPECT_EQ(block.aliveCount, 3u);
    EXPECT_EQ(block.position[3].x, 3.0f);
    EXPECT_FALSE(block.alive[3]);
}

TEST(ParticleData, SwapMovesEveryAttributeButTheTexture)
{
    ParticleData block(4);
    Label(block);
    block.scale[0] = {1, 2};
    block.color[0] = {0.1f, 0.2f, 0.3f, 0.4f};
    block.startColor[0] = block.endColor[0] = block.velocity[0] = block.acceleration[0] = {5, 6, 7, 8};
    block.alive[0] = true;

    block.Swap(0, 3);
    EXPECT_EQ(block.position[3].x, 0.0f);
    EXPECT_EQ(block.rotation[3], 0.0f);
    EXPECT_EQ(block.scale[3].y, 2.0f);
    EXPECT_EQ(block.color[3].w, 0.4f);
    EXPECT_EQ(block.startColor[3].z, 7.0f);
    EXPECT_EQ(block.endColor[3].z, 7.0f);
    EXPECT_EQ(block.velocity[3].x, 5.0f);
    EXPECT_EQ(block.acceleration[3].w, 8.0f);
    EXPECT_TRUE(block.alive[3]);
    EXPECT_FALSE(block.alive[0]);
    EXPECT_EQ(block.position[0].x, 3.0f);
    // A slot keeps the texture written into it.
    EXPECT_EQ(block.texture[0], reinterpret_cast<const Texture*>(uintptr_t(0x1000)));
    EXPECT_EQ(block.texture[3], reinterpret_cast<const Texture*>(uintptr_t(0x1003)));
}

TEST(ParticleData, FreeLeavesNoArrays)
{
    ParticleData block(32);
    block.Wake(0);
    block.Free();
    EXPECT_EQ(block.capacity, 0u);
    EXPECT_EQ(block.aliveCount, 0u);
    EXPECT_EQ(block.position, nullptr);
    EXPECT_EQ(block.rotation, nullptr);
    EXPECT_EQ(block.scale, nullptr);
    EXPECT_EQ(block.color, nullptr);
    EXPECT_EQ(block.time, nullptr);
    EXPECT_EQ(block.texture, nullptr);
    EXPECT_EQ(block.alive, nullptr);
    EXPECT_EQ(block.Storage(), nullptr);
    block.Free(); // twice is harmless
}

// Arrays that start at the same address modulo 4096 slow the update passes
// (4K aliasing); sizes that are multiples of the page are the usual trap.
TEST(ParticleData, ArrayStartsAreStaggeredModuloThePage)
{
    for (uint32_t capacity : {1u, 2u, 64u, 256u, 1024u, 1500u, 4096u, 5000u, 65536u}) {
        ParticleData block(capacity);
        std::vector<uintptr_t> starts = {
            uintptr_t(block.position), uintptr_t(block.rotation),     uintptr_t(block.scale),
            uintptr_t(block.color),    uintptr_t(block.startColor),   uintptr_t(block.endColor),
            uintptr_t(block.velocity), uintptr_t(block.acceleration), uintptr_t(block.time),
            uintptr_t(block.texture),  uintptr_t(block.alive),
        };
        for (size_t a = 0; a < starts.size(); ++a) {
            EXPECT_EQ(starts[a] % 64, 0u) << "capacity " << capacity << " array " << a;
            for (size_t b = a + 1; b < starts.size(); ++b) {
                const uintptr_t d = (starts[a] - starts[b]) % 4096;
                EXPECT_GE(std::min<uintptr_t>(d, 4096 - d), 128u)
                    << "capacity " << capacity << " arrays " << a << ", " << b;
            }
        }
        // The arrays do not overlap: the last living slot of each is writable.
        block.position[capacity - 1] = {1, 1, 1, 1};
        block.alive[capacity - 1] = true;
        EXPECT_EQ(block.position[capacity - 1].w, 1.0f);
    }
}

} // namespace
} // namespace Tovel

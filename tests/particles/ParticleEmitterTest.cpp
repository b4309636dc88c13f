/*
 * Checks how many particles an emitter wakes per frame and in what state it leaves them. The cases
 * call Emit with the fixed step, then read the growth of aliveCount or the slots themselves. The
 * rate cases share a helper and a table of bounds. The later ones attach a probe generator that
 * records the slot range it was given and can stop its component in the middle of an emission.
 */
#include "particles/ParticleEmitter.h"

#include "ParticleTestSupport.h"
#include "particles/ParticleComponent.h"

#include <memory>

namespace Tovel {
namespace {

using Testing::ParticleTest;

// Writes a velocity and counts its calls; optionally ends its component.
struct ProbeGenerator : ParticleGenerator {
    explicit ProbeGenerator(ParticleComponent* stop = nullptr) : ParticleGenerator(TimeKind, nullptr), stop(stop) {}
    void Generate(float, ParticleData& block, uint32_t first, uint32_t last) override
    {
        ++calls;
        // Both ends are unsigned, so an inverted range must count as 0 here instead of wrapping to
        // a huge number.
        ranges += last > first ? last - first : 0;
        for (uint32_t i = first; i < last; ++i)
            block.velocity[i] = {9, 9, 9, 9};
        if (stop)
            stop->Stop();
    }
    ParticleComponent* stop;
    int calls = 0;
    uint32_t ranges = 0;
};

// Emits once per frame into a block that never loses particles; returns the
// numbers emitted in each frame.
std::vector<uint32_t> EmittedPerFrame(float rate, int frames, uint32_t capacity = 100000)
{
    // The default capacity is large enough not to cut the counts: 2000 frames of 6 particles need
    // 12000 slots.
    ParticleData block(capacity);
    ParticleEmitter emitter(rate);
    std::vector<uint32_t> counts;
    for (int f = 0; f < frames; ++f) {
        const uint32_t before = block.aliveCount;
        emitter.Emit(ParticleSystem::Step, block);
        counts.push_back(block.aliveCount - before);
    }
    return counts;
}

struct RateCase {
    float rate;
    uint32_t low, high;       // every frame emits within [low, high]
    double meanLow, meanHigh; // the share of frames that emit one, or the mean
};

void PrintTo(const RateCase& c, std::ostream* out)
{
    *out << "rate " << c.rate;
}

class EmissionRate : public ParticleTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(EmissionRate, TruncatedCountPerFrame)
{
    const RateCase& c = GetParam();
    const std::vector<uint32_t> counts = EmittedPerFrame(c.rate, 2000);
    double sum = 0;
    for (uint32_t n : counts) {
        EXPECT_GE(n, c.low);
        EXPECT_LE(n, c.high);
        sum += n;
    }
    const double mean = sum / counts.size();
    EXPECT_GE(mean, c.meanLow);
    EXPECT_LE(mean, c.meanHigh);
}

// The fraction is dropped and not carried over: rate 5 emits nothing in 2000 frames, where a carry
// would release a particle now and then. Rates near one particle per frame waver between 0 and 1,
// so their mean gets a range. The case name uses the whole part of the rate, so two rates that
// share it would clash.
INSTANTIATE_TEST_SUITE_P(Rates, EmissionRate,
                         ::testing::Values(RateCase{100, 1, 1, 1.0, 1.0}, RateCase{200, 3, 3, 3.0, 3.0},
                                           RateCase{400, 6, 6, 6.0, 6.0}, RateCase{60, 0, 1, 0.45, 0.55},
                                           RateCase{53, 0, 1, 0.10, 0.20}, RateCase{5, 0, 0, 0.0, 0.0}),
                         [](const auto& info) { return "Rate" + std::to_string(int(info.param.rate)); });

TEST_F(ParticleTest, CapacityKeepsTheLastSlotFree)
{
    // At 6 a frame, 33 frames fill 198 slots and the next can wake only one more, which leaves
    // slot 199 dead from then on.
    ParticleData block(200);
    ParticleEmitter emitter(400);
    for (int f = 0; f < 100; ++f) {
        emitter.Emit(ParticleSystem::Step, block);
        ASSERT_LE(block.aliveCount, 199u);
    }
    EXPECT_EQ(block.aliveCount, 199u);
    EXPECT_FALSE(block.alive[199]);
}

TEST_F(ParticleTest, CapacityOneNeverEmits)
{
    ParticleData block(1);
    ParticleEmitter emitter(10000);
    for (int f = 0; f < 10; ++f)
        emitter.Emit(ParticleSystem::Step, block);
    EXPECT_EQ(block.aliveCount, 0u);
}

TEST_F(ParticleTest, NewParticlesStartAtRestWhateverAGeneratorWrote)
{
    ParticleData block(10);
    ParticleEmitter emitter(200);
    auto probe = std::make_shared<ProbeGenerator>();
    emitter.AddGenerator(probe);
    emitter.Emit(ParticleSystem::Step, block);
    ASSERT_EQ(block.aliveCount, 3u);
    // The probe wrote 9 into these three slots, so the zero velocity below shows that motion is
    // reset after the generators have run.
    EXPECT_EQ(probe->ranges, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(block.velocity[i].x, 0.0f);
        EXPECT_EQ(block.acceleration[i].y, 0.0f);
        EXPECT_TRUE(block.alive[i]);
    }
}

TEST_F(ParticleTest, GeneratorsRunEveryFrameEvenWithNothingToWake)
{
    ParticleData block(10);
    ParticleEmitter emitter(5);
    auto probe = std::make_shared<ProbeGenerator>();
    emitter.AddGenerator(probe);
    for (int f = 0; f < 4; ++f)
        emitter.Emit(ParticleSystem::Step, block);
    EXPECT_EQ(probe->calls, 4);
    EXPECT_EQ(probe->ranges, 0u);
}

TEST_F(ParticleTest, AGeneratorThatEndsTheEffectEndsTheEmission)
{
    ParticleComponent component(10);
    auto emitter = std::make_shared<ParticleEmitter>(200);
    auto stopper = std::make_shared<ProbeGenerator>(&component);
    auto later = std::make_shared<ProbeGenerator>();
    emitter->AddGenerator(stopper);
    emitter->AddGenerator(later);
    component.AddEmitter(emitter);
    // The first generator frees the block while Emit is still working on it, so Emit has to leave
    // before it calls the next generator or wakes a slot.
    emitter->Emit(ParticleSystem::Step, component.Particles());
    EXPECT_EQ(stopper->calls, 1);
    EXPECT_EQ(later->calls, 0);
    EXPECT_EQ(component.Particles().aliveCount, 0u);
    EXPECT_FALSE(component.IsActive());
}

} // namespace
} // namespace Tovel

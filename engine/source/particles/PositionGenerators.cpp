/*
 * Chooses where new particles start and draws the block they were last written to. Generate checks
 * the link, moves the origin through Anchor, asks Ready, and then has Place fill each slot; Draw
 * later turns the living range of that same block into one batch. The derived classes differ in
 * how the origin follows an entity and in which extra arrays Place writes. Random values come from
 * the one sequence ParticleSystem shares, so changing the number or order of draws shifts the
 * values every later caller gets.
 */
#include "particles/PositionGenerators.h"

#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/InstanceBatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Tovel {

namespace {

constexpr float TwoPi = 6.2831855f;

// One reused scratch array for the instance matrices of every block draw.
std::vector<std::array<float, 16>> instanceMatrices;

// Uniform01 stays below 1, so the angle runs from 0 up to, but not including, a full turn.
float Theta()
{
    return TwoPi * ParticleSystem::Uniform01();
}

// Classes without an entity of their own.
PositionSetup Unlinked(PositionSetup setup)
{
    setup.link = {};
    return setup;
}

// Lets a class fix its own extents inside its initialiser list, before the base constructor copies
// them.
PositionSetup WithExtents(PositionSetup setup, Float4 extents)
{
    setup.extents = extents;
    return setup;
}

// A zero offset is not the same as no offset: this tracks the entity exactly, while nullopt leaves
// the origin alone.
constexpr Float2 OnEntity{0.0f, 0.0f};

} // namespace

ParticleSystem::PositionGenerator::PositionGenerator(const PositionSetup& setup, std::optional<Float2> follow)
    : ParticleGenerator(PositionKind, setup.texture), IDrawable(setup.depth), origin_(setup.origin),
      extents_(setup.extents), link_(setup.link), follow_(follow)
{
    // Registered before the derived part is built; until Generate has recorded a block, Draw
    // returns at once. A null result leaves shown_ false, so Hide won't drop a drawable that was
    // not added.
    shown_ = GraphicsSystem::Get().AddDrawable(this) != nullptr;
}

ParticleSystem::PositionGenerator::~PositionGenerator()
{
    // The draw set must never keep a pointer to a destroyed generator.
    Hide();
}

void ParticleSystem::PositionGenerator::Hide()
{
    // The flag makes a second call do nothing, as when the destructor runs after an explicit Hide.
    if (shown_)
        GraphicsSystem::Get().DropDrawable(this);
    shown_ = false;
}

void ParticleSystem::PositionGenerator::Forget(const ParticleData& block)
{
    // Only the block being drawn matters here; forgetting a different one leaves the drawing as it
    // is.
    if (block_ == &block)
        block_ = nullptr;
}

bool ParticleSystem::PositionGenerator::Anchor()
{
    if (!follow_)
        return true;
    const Transform* place = link_.Place();
    if (!place)
        return false;
    // Only x and y follow; z and w keep their values. An entity at (3, 2) with follow (0, 0.5)
    // puts the origin at (3, 2.5).
    origin_.x = place->_translation._x + follow_->x;
    origin_.y = place->_translation._y + follow_->y;
    return true;
}

void ParticleSystem::PositionGenerator::Generate(float, ParticleData& block, uint32_t first, uint32_t last)
{
    // The order counts: a halted link leaves the origin unmoved, and Ready, which may change the
    // block, runs only once Anchor has succeeded. Returning here keeps block_, so particles
    // already placed are still drawn.
    if (link_.Halted() || !Anchor() || !Ready(block))
        return;
    for (uint32_t i = first; i < last; ++i) {
        Place(block, i);
        block.acceleration[i] = {};
        block.texture[i] = GetTexture();
    }
    // Recorded even when the range is empty.
    block_ = &block;
}

void ParticleSystem::PositionGenerator::Draw()
{
    if (!block_)
        return;
    const ParticleData& block = *block_;
    const uint32_t count = block.aliveCount;
    instanceMatrices.resize(count);
    constexpr float far = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first particle's bounds replace all four sides.
    WorldRect reach{far, far, -far, -far};
    for (uint32_t i = 0; i < count; ++i) {
        const float c = std::cos(block.rotation[i]);
        const float s = std::sin(block.rotation[i]);
        const Float2 size = block.scale[i];
        const float x = block.position[i].x;
        const float y = block.position[i].y;
        // The first four values are the quad's turned and scaled x axis, the next four its y axis,
        // and the last four the translation. The particle's own z is not used.
        instanceMatrices[i] = {c * size.x, s * size.x, 0, 0, -s * size.y, c * size.y, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
        // A unit quad turned any way stays within half its two sides.
        const float radius = (std::abs(size.x) + std::abs(size.y)) / 2.0f;
        // For a 0.2 by 0.1 quad the radius is 0.15, while its corners lie about 0.112 from the
        // centre.
        reach = {std::min(reach.minX, x - radius), std::min(reach.minY, y - radius), std::max(reach.maxX, x + radius),
                 std::max(reach.maxY, y + radius)};
    }
    // A block with particles, all of them off screen (a level's far-away
    // glows), skips its draw; an empty block still issues its (empty) draw.
    if (count > 0 && !reach.Overlaps(ViewRect(ViewProjection())))
        return;
    InstanceBatch batch;
    batch.matrices = instanceMatrices.empty() ? nullptr : instanceMatrices.front().data();
    batch.tints = block.color ? &block.color[0].x : nullptr;
    // The whole batch is drawn with slot 0's texture.
    batch.texture = block.texture ? block.texture[0] : nullptr;
    batch.count = count;
    DrawInstanceBatch(batch);
}

Float4 ParticleSystem::PositionGenerator::BoxPoint() const
{
    // Named locals fix the draw order, and an axis with zero extent still uses up its draw.
    const float x = Uniform(origin_.x - extents_.x, origin_.x + extents_.x);
    const float y = Uniform(origin_.y - extents_.y, origin_.y + extents_.y);
    const float z = Uniform(origin_.z - extents_.z, origin_.z + extents_.z);
    return {x, y, z, 1.0f};
}

Float4 ParticleSystem::PositionGenerator::LinePoint() const
{
    const float x = Uniform(origin_.x - extents_.x, origin_.x + extents_.x);
    const float z = Uniform(origin_.z - extents_.z, origin_.z + extents_.z);
    return {x, origin_.y, z, 1.0f};
}

Float4 ParticleSystem::PositionGenerator::RingPoint(float angle) const
{
    // Sine goes to x and cosine to y, so angle 0 is the top of the ring and growing angles run
    // clockwise.
    return {origin_.x + std::sin(angle) * extents_.x, origin_.y + std::cos(angle) * extents_.y, origin_.z,
            origin_.w + 1.0f};
}

Float4 ParticleSystem::PositionGenerator::RingPoint(double angle) const
{
    // Computed in double and narrowed once at the end, which keeps the angle's extra precision.
    return {static_cast<float>(origin_.x + std::sin(angle) * extents_.x),
            static_cast<float>(origin_.y + std::cos(angle) * extents_.y), origin_.z, origin_.w + 1.0f};
}

ParticleSystem::BoxPositionGenerator::BoxPositionGenerator(const PositionSetup& setup)
    : PositionGenerator(setup, OnEntity)
{
}

void ParticleSystem::BoxPositionGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = BoxPoint();
}

ParticleSystem::PlayerTrailPositionGenerator::PlayerTrailPositionGenerator(const PositionSetup& setup)
    : BoxPositionGenerator(setup)
{
    // Replaces the zero offset the base constructor set; Anchor reads it afresh before every
    // batch.
    follow_ = Float2{0.0f, 0.07f};
}

ParticleSystem::BoxPositionGeneratorRain::BoxPositionGeneratorRain(const PositionSetup& setup)
    : PositionGenerator(setup, std::nullopt)
{
}

bool ParticleSystem::BoxPositionGeneratorRain::Anchor()
{
    // Without an entity the line stays where it is and still generates; an entity lacking a
    // transform stops the batch instead.
    if (!link_.entity)
        return true;
    const Transform* place = link_.Place();
    if (!place)
        return false;
    // Only x follows, so the rain's height does not change when the entity moves up or down.
    origin_.x = place->_translation._x + 5.0f;
    return true;
}

void ParticleSystem::BoxPositionGeneratorRain::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = LinePoint();
}

ParticleSystem::BoxPositionGeneratorRainNoEntity::BoxPositionGeneratorRainNoEntity(const PositionSetup& setup)
    : BoxPositionGeneratorRain(Unlinked(setup))
{
}

ParticleSystem::CrystalGenerator::CrystalGenerator(const PositionSetup& setup)
    : PositionGenerator(Unlinked(setup), std::nullopt)
{
}

void ParticleSystem::CrystalGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = BoxPoint();
    block.rotation[i] = Uniform(45.0f, 90.0f);
}

ParticleSystem::SparkleGenerator::SparkleGenerator(const PositionSetup& setup) : PositionGenerator(setup, OnEntity)
{
}

void ParticleSystem::SparkleGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = BoxPoint();
    block.rotation[i] = Uniform(45.0f, 90.0f);
    const float s = Uniform(0.05f, 0.1f);
    block.scale[i] = {s, s};
    // Size 0.05 gives alpha 0.9 and size 0.1 gives 0.8. The other color components are left as
    // they are, and the block must carry a color array.
    block.color[i].w = 1.0f - 2.0f * s;
}

ParticleSystem::CirclePositionGenerator::CirclePositionGenerator(const PositionSetup& setup, Float2 follow)
    : PositionGenerator(setup, follow)
{
}

void ParticleSystem::CirclePositionGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = RingPoint(Angle64());
}

ParticleSystem::CollectGenerator::CollectGenerator(const PositionSetup& setup, Float2 size)
    : PositionGenerator(Unlinked(setup), std::nullopt), size_(size)
{
}

void ParticleSystem::CollectGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = RingPoint(Angle64());
    block.scale[i] = size_;
}

ParticleSystem::RespawnPositionGenerator::RespawnPositionGenerator(const PositionSetup& setup)
    : PositionGenerator(setup, Float2{0.0f, 0.5f})
{
}

void ParticleSystem::RespawnPositionGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = RingPoint(Theta());
}

// The origin stays where the preset put it.
ParticleSystem::MushroomPositionGenerator::MushroomPositionGenerator(const PositionSetup& setup)
    : PositionGenerator(setup, std::nullopt)
{
}

void ParticleSystem::MushroomPositionGenerator::Place(ParticleData& block, uint32_t i)
{
    const float theta = Theta();
    const float ringX = std::sin(theta) * extents_.x;
    // These are offsets from the origin, which is added last. With a y radius of 0.5, theta 0
    // gives 0.5, jittered to between 0.4 and 0.6.
    const float ringY = std::cos(theta) * extents_.y;
    // The y jitter is drawn before the x jitter.
    const float jitterY = Uniform(ringY - 0.1f, ringY + 0.1f);
    const float jitterX = Uniform(ringX - 0.1f, ringX + 0.1f);
    block.position[i] = {origin_.x + jitterX, origin_.y + jitterY, origin_.z, origin_.w + 1.0f};
}

ParticleSystem::DiscoPositionGenerator::DiscoPositionGenerator(const PositionSetup& setup)
    : PositionGenerator(setup, Float2{0.0f, 0.15f})
{
}

void ParticleSystem::DiscoPositionGenerator::Place(ParticleData& block, uint32_t i)
{
    const float theta = Theta();
    block.position[i] = RingPoint(theta);
    auto brightColor = [] {
        const float r = Uniform(0.5f, 1.0f);
        const float g = Uniform(0.5f, 1.0f);
        const float b = Uniform(0.5f, 1.0f);
        return Float4{r, g, b, 1.0f};
    };
    block.startColor[i] = brightColor();
    block.color[i] = brightColor();
    // Copied per particle because the origin moves with the entity before later batches.
    block.endColor[i].x = origin_.x;
    block.endColor[i].y = origin_.y;
    // Turns the quad's y axis to point outward from the centre: at a quarter turn the particle
    // sits on the right and its y axis points right.
    block.rotation[i] = -theta;
}

ParticleSystem::SparkleRaveGenerator::SparkleRaveGenerator(const PositionSetup& setup, Stopwatch clock)
    : PositionGenerator(WithExtents(setup, {0.5f, 0.5f, 0.0f, 0.0f}), Float2{0.0f, 0.15f}), clock_(clock)
{
}

bool ParticleSystem::SparkleRaveGenerator::Ready(ParticleData& block)
{
    // Exactly 1000 ms still generates. A failed Anchor returns before this check, leaving the
    // living count untouched.
    if (clock_.ElapsedMs() <= 1000.0f)
        return true;
    // Claiming every slot ends emission; the time updater clears the fillers.
    block.aliveCount = block.capacity;
    return false;
}

void ParticleSystem::SparkleRaveGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = RingPoint(Theta());
    block.rotation[i] = Uniform(45.0f, 90.0f);
    const float s = Uniform(0.05f, 0.25f);
    block.scale[i] = {s, s};
}

ParticleSystem::MenuLeavesGenerator::MenuLeavesGenerator(const PositionSetup& setup)
    : PositionGenerator(WithExtents(Unlinked(setup), {4.0f, 0.0f, 0.0f, 0.0f}), std::nullopt)
{
}

bool ParticleSystem::MenuLeavesGenerator::Anchor()
{
    // Overrides any position set from outside before each batch.
    origin_.x = 0.0f;
    origin_.y = 1.1f;
    return true;
}

void ParticleSystem::MenuLeavesGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = {Uniform(origin_.x - extents_.x, origin_.x + extents_.x), 1.1f, 0.0f, origin_.w + 1.0f};
    // A reused slot may still hold the speed of the particle that had it before.
    block.velocity[i] = {};
    const float s = Uniform(0.1f, 0.2f);
    block.scale[i] = {s, s};
    block.rotation[i] = Uniform(45.0f, 55.0f);
}

ParticleSystem::MenuSparkleGenerator::MenuSparkleGenerator(const PositionSetup& setup) : MenuLeavesGenerator(setup)
{
    // Runs after the base set 4, narrowing the line to x from -2 to 2; the inherited Anchor still
    // applies.
    extents_.x = 2.0f;
}

void ParticleSystem::MenuSparkleGenerator::Place(ParticleData& block, uint32_t i)
{
    block.position[i] = {Uniform(origin_.x - extents_.x, origin_.x + extents_.x), 1.1f, 0.0f, origin_.w + 1.0f};
    block.velocity[i] = {};
    const float s = Uniform(0.005f, 0.01f);
    block.scale[i] = {s, s};
    block.rotation[i] = 0.0f;
}

} // namespace Tovel

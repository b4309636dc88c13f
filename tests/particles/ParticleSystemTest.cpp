/*
 * Runs whole effects through the particle system and checks the order of a frame, the ways an
 * effect can end and what is released then. Most cases build a component from an emitter and
 * updaters, hand it to a system and step it with RunFrames; probe updaters record what they were
 * shown. Other cases reach the system through Director events or the preset starters. The random
 * state is reset before each case, which lets some cases replay draws or compare two complete
 * runs.
 */
#include "particles/ParticleSystem.h"

#include "ParticleTestSupport.h"
#include "graphics/GraphicsSystem.h"
#include "particles/ColorGenerators.h"
#include "particles/FireworksUpdater.h"
#include "particles/LifeUpdaters.h"
#include "particles/MotionUpdaters.h"
#include "particles/ParticleComponent.h"
#include "particles/PositionGenerators.h"
#include "particles/ShapeGenerators.h"
#include "particles/TimeGenerators.h"

#include <memory>
#include <vector>

namespace Tovel {
namespace {

using Testing::EntityAt;
using Testing::ParticleTest;

// Notes the accelerations it finds and how often it runs.
struct ProbeUpdater : ParticleUpdater {
    explicit ProbeUpdater(ParticleComponent* stop = nullptr) : stop(stop) {}
    void Update(ParticleData& block) override
    {
        // The flag starts over on every call, so after several frames it describes the last one
        // only. It is read before the loop below overwrites the accelerations, and it stays true
        // when no particle is alive.
        ++calls;
        accelerationsClear = true;
        for (uint32_t i = 0; i < block.aliveCount; ++i)
            accelerationsClear = accelerationsClear && block.acceleration[i].x == 0.0f;
        // Dead slots too, so that a particle woken there later brings it along.
        for (uint32_t i = 0; i < block.capacity; ++i)
            block.acceleration[i] = {1, 1, 1, 1};
        // Stopping comes last because it frees the arrays of the very block this method was given;
        // a write to a slot after it would go through a null pointer.
        if (stop)
            stop->Stop();
    }
    ParticleComponent* stop;
    int calls = 0;
    bool accelerationsClear = false;
};

bool InDrawSet(const IDrawable* drawable)
{
    return GraphicsSystem::Get().Drawables().contains(const_cast<IDrawable*>(drawable));
}

// A small falling effect like the rain, with its generators kept at hand.
struct TestEffect {
    // The entity is held as a plain pointer, so a case must declare it before the effect to keep
    // it alive long enough. The component is linked only when there is an entity, since its death
    // is what makes the position generator stop the effect. That link is a plain pointer too, so
    // the component and its own generator do not keep each other alive.
    explicit TestEffect(uint32_t capacity = 50, float rate = 400, Entity* entity = nullptr)
        : component(std::make_shared<ParticleComponent>(capacity)), emitter(std::make_shared<ParticleEmitter>(rate))
    {
        PositionSetup setup{nullptr, 7.0f, {0, 0, 0, 0}, {1, 1, 0, 0}, {entity, entity ? component.get() : nullptr}};
        position = std::make_shared<ParticleSystem::MushroomPositionGenerator>(setup);
        emitter->AddGenerator(position);
        emitter->AddGenerator(std::make_shared<ParticleSystem::DynamicScaleGenerator>(nullptr, Float2{0.1f, 0.2f}));
        emitter->AddGenerator(std::make_shared<ParticleSystem::StaticTimeGenerator>(nullptr, 0.1f, 0.3f));
        emitter->AddGenerator(std::make_shared<ParticleSystem::ColorGenerator>(
            nullptr, ColorRange{{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}}));
        component->AddEmitter(emitter);
        component->AddUpdater(std::make_shared<ParticleSystem::BasicRainUpdater>(Float4{-1, -10, 0, 0}));
        component->AddUpdater(std::make_shared<ParticleSystem::BasicTimeUpdater>());
    }
    std::shared_ptr<ParticleComponent> component;
    std::shared_ptr<ParticleEmitter> emitter;
    std::shared_ptr<ParticleSystem::PositionGenerator> position;
};

// Calls Update directly with the fixed step, so no engine update event has to be sent and the
// frame count is exact.
void RunFrames(ParticleSystem& system, int frames)
{
    for (int f = 0; f < frames; ++f)
        system.Update(PackFrameTime(ParticleSystem::Step));
}

TEST_F(ParticleTest, RandomDrawsAreBuiltBytewiseAndStayBelowOne)
{
    for (int k = 0; k < 10000; ++k) {
        const uint32_t value = ParticleSystem::RandomU32();
        // No byte reaches 255, so the largest draw is 0xFEFEFEFE. Divided by 2^32 that is about
        // 0.99608, which is why the bound below is 0.9961 and not 1.
        for (int byte = 0; byte < 4; ++byte)
            ASSERT_LT((value >> (8 * byte)) & 0xFF, 255u);
        const float u = ParticleSystem::Uniform01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 0.9961f);
        const int raw = ParticleSystem::Random15();
        ASSERT_GE(raw, 0);
        ASSERT_LE(raw, 32767);
    }
}

TEST_F(ParticleTest, RegistersItsListenersInOrder)
{
    ParticleSystem system;
    const Director& director = Director::Get();
    for (EventId id : {onEngineInitialize, onEngineUpdate, onEngineTerminate, onCredits, onSceneUnload}) {
        auto listeners = director.ListenersOf(id);
        ASSERT_EQ(listeners.size(), 1u) << id;
        EXPECT_EQ(listeners[0]->registrant, "Tovel::ParticleSystem::ParticleSystem");
    }
    system.Shutdown(nullptr);
    EXPECT_TRUE(director.ListenersOf(onEngineInitialize).empty());
    EXPECT_TRUE(director.ListenersOf(onEngineUpdate).empty());
    // The shutdown removes the initialize and update listeners but is expected to leave the one
    // for termination registered.
    EXPECT_EQ(director.ListenersOf(onEngineTerminate).size(), 1u);
}

TEST_F(ParticleTest, PauseQueuesTheFlagThatListenersReadAfterTheFlip)
{
    ParticleSystem system;
    struct Reader {
        void Read(EventData data) { seen.push_back(*static_cast<bool*>(data)); }
        std::vector<bool> seen;
    } reader;
    Director::Get().AddListener(onCreditsPause, &reader, &Reader::Read, "test");
    Director::Get().Send(onInputPause);
    EXPECT_TRUE(system.IsPaused());
    EXPECT_TRUE(reader.seen.empty()); // queued, not sent
    // The reader looks through the event's pointer only during Dispatch. Dispatching between the
    // two changes makes it record true before the flag goes back to false.
    Director::Get().Dispatch();
    bool wanted = false;
    Director::Get().Send(onInputSetPause, &wanted);
    Director::Get().Dispatch();
    EXPECT_EQ(reader.seen, (std::vector<bool>{true, false}));
}

TEST_F(ParticleTest, AFrameEmitsThenClearsAccelerationsThenUpdates)
{
    ParticleSystem system;
    auto component = std::make_shared<ParticleComponent>(8);
    component->AddEmitter(std::make_shared<ParticleEmitter>(200));
    auto first = std::make_shared<ProbeUpdater>();
    auto second = std::make_shared<ProbeUpdater>();
    component->AddUpdater(first);
    component->AddUpdater(second);
    system.AddComponent(component);
    // Two frames at 3 particles each give 6, below the 7 that a capacity of 8 can hold. The second
    // frame is the telling one: by then the probes have left 1 in every slot, living and dead, and
    // the first probe must still find zeros.
    RunFrames(system, 2);
    EXPECT_EQ(first->calls, 2);
    EXPECT_TRUE(first->accelerationsClear);   // the living range, new particles included, each frame
    EXPECT_FALSE(second->accelerationsClear); // sees what the first one wrote
    EXPECT_EQ(component->Particles().aliveCount, 6u);
}

TEST_F(ParticleTest, AnEffectWithoutParticlesStillRunsItsUpdaters)
{
    ParticleSystem system;
    // With no emitter and room for no particle, the block stays empty, so the calls counted below
    // cannot depend on living particles.
    auto component = std::make_shared<ParticleComponent>(1);
    auto probe = std::make_shared<ProbeUpdater>();
    component->AddUpdater(probe);
    system.AddComponent(component);
    RunFrames(system, 3);
    EXPECT_EQ(probe->calls, 3);
}

TEST_F(ParticleTest, AnUpdaterThatEndsTheEffectSkipsTheRest)
{
    ParticleSystem system;
    auto component = std::make_shared<ParticleComponent>(8);
    auto stopper = std::make_shared<ProbeUpdater>(component.get());
    auto later = std::make_shared<ProbeUpdater>();
    component->AddUpdater(stopper);
    component->AddUpdater(later);
    system.AddComponent(component);
    // The first frame shows that the later updater is skipped, the second that a stopped effect is
    // not run again, as the stopper's count stays at 1.
    RunFrames(system, 2);
    EXPECT_EQ(stopper->calls, 1);
    EXPECT_EQ(later->calls, 0);
}

TEST_F(ParticleTest, StopHidesTheDrawableAndFreesTheBlock)
{
    TestEffect effect;
    ParticleSystem system;
    system.AddComponent(effect.component);
    RunFrames(system, 3);
    ASSERT_GT(effect.component->Particles().aliveCount, 0u);
    ASSERT_TRUE(InDrawSet(effect.position.get()));
    ASSERT_EQ(effect.position->DrawnBlock(), &effect.component->Particles());

    effect.component->Stop();
    // The block object belongs to the component and outlives Stop; only its arrays are released.
    // Reading the counts and pointers is therefore still valid, while indexing into the arrays is
    // not.
    const ParticleData& block = effect.component->Particles();
    EXPECT_FALSE(effect.component->IsActive());
    EXPECT_EQ(effect.component->Capacity(), 0u);
    EXPECT_EQ(block.capacity, 0u);
    EXPECT_EQ(block.aliveCount, 0u);
    EXPECT_EQ(block.position, nullptr);
    EXPECT_EQ(block.alive, nullptr);
    EXPECT_FALSE(InDrawSet(effect.position.get()));
    EXPECT_EQ(effect.position->DrawnBlock(), nullptr);
    // Emitters and updaters stay attached.
    EXPECT_EQ(effect.component->Emitters().size(), 1u);
    EXPECT_EQ(effect.component->Updaters().size(), 2u);
}

TEST_F(ParticleTest, AMarkedEntityEndsItsEffectAtTheNextEmission)
{
    auto mushroom = EntityAt(2, 3, "Mushroom");
    TestEffect effect(50, 400, mushroom.get());
    ParticleSystem system;
    system.AddComponent(effect.component);
    RunFrames(system, 2);
    ASSERT_TRUE(effect.component->IsActive());
    ASSERT_TRUE(InDrawSet(effect.position.get()));

    // The mark alone changes nothing in the effect. The position generator finds it when the next
    // frame emits, and stops the component through its link.
    mushroom->destroyMark = true;
    RunFrames(system, 1);
    EXPECT_FALSE(effect.component->IsActive());
    EXPECT_EQ(effect.component->Particles().position, nullptr);
    EXPECT_FALSE(InDrawSet(effect.position.get()));
}

TEST_F(ParticleTest, AnOverfullEntityCountsAsDead)
{
    auto mushroom = EntityAt(0, 0, "Mushroom");
    // EntityAt has already added one transform, so these bring the number of added components to
    // 20. The entity is not marked for destruction, so its fullness alone has to end the effect.
    for (int k = 0; k < 19; ++k)
        mushroom->AddComponent(new Transform({0, 0}, "extra", 0));
    TestEffect effect(50, 400, mushroom.get());
    ParticleSystem system;
    system.AddComponent(effect.component);
    RunFrames(system, 1);
    EXPECT_FALSE(effect.component->IsActive());
}

// The list used to keep every effect ever started; the fireworks start one
// every twentieth of a second, so it grew for as long as the player stayed.
TEST_F(ParticleTest, StoppedEffectsLeaveTheListAtTheNextFrame)
{
    ParticleSystem system;
    std::vector<std::weak_ptr<ParticleComponent>> started;
    for (int round = 0; round < 50; ++round) {
        TestEffect effect;
        started.push_back(effect.component);
        system.AddComponent(effect.component);
        RunFrames(system, 1);
        effect.component->Stop();
        // Stop only deactivates the component; it is this further frame that takes it off the
        // list. The local effect still holds a reference until the round ends, so the memory can
        // be checked only after the loop.
        RunFrames(system, 1);
        ASSERT_TRUE(system.Components().empty());
    }
    for (const auto& weak : started)
        EXPECT_TRUE(weak.expired()); // the memory is given back too
}

TEST_F(ParticleTest, SceneUnloadStopsEveryEffect)
{
    ParticleSystem system;
    TestEffect a, b;
    system.AddComponent(a.component);
    system.AddComponent(b.component);
    RunFrames(system, 2);
    // Send reaches the listeners at once, so the effects are already stopped here without a
    // Dispatch or another frame.
    Director::Get().Send(onSceneUnload);
    for (const TestEffect* effect : {&a, &b}) {
        EXPECT_FALSE(effect->component->IsActive());
        EXPECT_EQ(effect->component->Particles().capacity, 0u);
        EXPECT_FALSE(InDrawSet(effect->position.get()));
    }
    RunFrames(system, 1);
    EXPECT_TRUE(system.Components().empty());
}

TEST_F(ParticleTest, CloneSharesEmittersAndUpdaters)
{
    TestEffect effect(30);
    // Clone hands over a plain pointer that the caller owns. The copy gets a block of its own with
    // the same capacity, while the emitter and updaters are compared by pointer and must be the
    // same objects.
    std::unique_ptr<Component> copy(effect.component->Clone());
    auto* clone = dynamic_cast<ParticleComponent*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), DrawableType);
    EXPECT_EQ(clone->GetName(), "");
    EXPECT_EQ(clone->Capacity(), 30u);
    EXPECT_EQ(clone->Particles().capacity, 30u);
    EXPECT_EQ(clone->Emitters().front(), effect.emitter);
    EXPECT_EQ(clone->Updaters(), effect.component->Updaters());
    EXPECT_TRUE(clone->IsActive());
}

// What one run of the effect leaves in its block, frame by frame.
std::vector<float> Trace(int frames)
{
    ParticleSystem::ResetRandom();
    auto hero = EntityAt(1, 1);
    TestEffect effect(200, 300, hero.get());
    ParticleSystem system;
    system.AddComponent(effect.component);
    std::vector<float> trace;
    for (int f = 0; f < frames; ++f) {
        RunFrames(system, 1);
        const ParticleData& block = effect.component->Particles();
        trace.push_back(float(block.aliveCount));
        for (uint32_t i = 0; i < block.aliveCount; ++i) {
            trace.push_back(block.position[i].x);
            trace.push_back(block.position[i].y);
            trace.push_back(block.color[i].w);
            trace.push_back(block.time[i].x);
        }
    }
    return trace;
}

TEST_F(ParticleTest, PresetsTakeTheirImagesFromTheTextureSource)
{
    ParticleSystem system;
    std::vector<std::string> asked;
    // A made-up address that the case only compares, so no image has to be loaded.
    const auto* fake = reinterpret_cast<const Texture*>(uintptr_t(0x7000));
    system.SetTextureSource([&](const char* image) {
        asked.emplace_back(image);
        return fake;
    });
    auto hero = EntityAt(0, 0);
    system.StartRain(hero.get());
    system.StartCaveSparkles();
    system.StartFireworks(0, 0);
    // Three effects start but only two images are requested: starting the fireworks asks for none.
    EXPECT_EQ(asked, (std::vector<std::string>{"VFX/white_particle.png", "VFX/sparkle.png"}));
    RunFrames(system, 1);
    EXPECT_EQ(system.Components()[0]->Particles().texture[0], fake);
}

TEST_F(ParticleTest, FireworksStartABurstOncePerIntervalNearTheirCentre)
{
    ParticleSystem system;
    system.SetTextureSource([](const char*) { return nullptr; });
    system.SetClock(&Testing::ManualClock::Now);
    // The interval is 50 ms on a clock that stands still, so the first Update below comes too
    // early and the one after the 60 ms advance is due.
    ParticleSystem::FireworksUpdater fireworks(system, Testing::ManualClock::Started(), 0.05f, Float2{100.0f, 50.0f});
    ParticleData none(1);
    fireworks.Update(none);
    EXPECT_TRUE(system.Components().empty()); // the interval has not passed

    Testing::ManualClock::Advance(60);
    // The first draw places the burst in y, the second in x.
    const float a = ParticleSystem::Uniform01();
    const float b = ParticleSystem::Uniform01();
    ParticleSystem::ResetRandom();
    fireworks.Update(none);
    ASSERT_EQ(system.Components().size(), 1u);
    const Float4 centre = system.Components()[0]->Emitters().front()->Generators().front()->GetPosition();
    EXPECT_FLOAT_EQ(centre.x, 90.0f + 20.0f * b);
    EXPECT_FLOAT_EQ(centre.y, 40.0f + 20.0f * a);
    fireworks.Update(none);
    EXPECT_EQ(system.Components().size(), 1u); // the clock started over
}

TEST_F(ParticleTest, TwoRunsGiveTheSameParticles)
{
    const std::vector<float> first = Trace(60);
    const std::vector<float> second = Trace(60);
    // Sixty frames add 60 counts, so passing 240 takes at least 46 particle records. This keeps
    // two nearly empty runs from counting as a match.
    ASSERT_GT(first.size(), 60u * 4);
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace Tovel

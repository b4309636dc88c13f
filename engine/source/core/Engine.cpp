/*
 * Builds the systems and turns the main loop inside the constructor, which returns once
 * onEngineTerminate has been delivered. Control goes from Init to Turn, and from there through the
 * Director's queue to the listeners. Terminate comes back the same way and clears running_, which
 * Init tests between turns. RequestQuit reaches the loop through an atomic flag that Turn reads.
 */
#include "core/Engine.h"

#include "audio/StudioSystem.h"
#include "behaviors/BehaviorSystem.h"
#include "core/BaseSystem.h"
#include "core/FrameController.h"
#include "core/Trace.h"
#include "entities/EntityManager.h"
#include "entities/MetaManager.h"
#include "graphics/GraphicsSystem.h"
#include "input/InputSystem.h"
#include "menus/MenuSystem.h"
#include "particles/ParticleSystem.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"
#include "scenes/SceneManager.h"

#include <atomic>
#include <csignal>

namespace Tovel {

namespace {
std::atomic<bool> quitRequested{false};

template <class System>
BaseSystem& Access()
{
    return System::Get();
}
} // namespace

std::vector<Engine::SystemAccessor> Engine::GameSystems()
{
    // Construction order decides the order of every Init, Update and Shutdown.
    return {
        &Access<GraphicsSystem>,   &Access<StudioSystem>,   &Access<BehaviorSystem>, &Access<InputSystem>,
        &Access<CollisionManager>, &Access<PhysicsManager>, &Access<MetaManager>,    &Access<MenuSystem>,
        &Access<SceneManager>,     &Access<ParticleSystem>, &Access<EntityManager>,  &Access<frameController>,
    };
}

Engine::Engine(const std::vector<SystemAccessor>& accessors) : stopwatch_(std::make_unique<Stopwatch>())
{
    Trace::SetThreshold(Trace::MODERATE);
    Init(accessors);
}

Engine::~Engine()
{
    // The Director holds a raw pointer to this object, so the registration must end with it.
    Director::Get().RemoveListener(onEngineTerminate, this, &Engine::Terminate);
}

void Engine::RequestQuit()
{
    quitRequested.store(true);
}

void Engine::Init(const std::vector<SystemAccessor>& accessors)
{
    Director& director = Director::Get();
    // Queued before the systems are built but delivered by the Dispatch below, when those that
    // register in their constructors can hear it.
    director.Queue(onEngineInitialize);
    stopwatch_->Start();
    for (SystemAccessor access : accessors)
        systems_.push_back(&access());
    director.AddListener(onEngineTerminate, this, &Engine::Terminate, "Tovel::Engine::Init");
    director.Queue(onEngineInitialized);
    stopwatch_->Stop();
    director.Dispatch();

    float dt = 0.0f;
    while (running_)
        Turn(dt);
    // Counts of repeated lines still waiting for their report.
    Trace::FlushRepeats();
}

void Engine::Turn(float& dt)
{
    Director& director = Director::Get();
    // The exchange takes the request and clears it in one step, so one request queues the pair
    // once.
    if (quitRequested.exchange(false)) {
        // The same pair a quit from the menus sends.
        director.Queue(onSceneShutdown);
        director.Queue(onEngineTerminate);
    }
    stopwatch_->Start();
    director.Queue(onEngineUpdate, PackFrameTime(dt));
    director.Dispatch();
    stopwatch_->Stop();
    ++turns_;
    // Milliseconds to seconds for the next turn: 16 ms gives 0.016. The first turn gets 0.
    dt = stopwatch_->ElapsedMs() / 1000.0f;
}

void Engine::Terminate(EventData)
{
    running_ = false;
    Director::Get().ClearQueues();
}

} // namespace Tovel

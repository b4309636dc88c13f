// The gameplay behaviours' share of one turn: the hero walking (controller and
// camera followee), the camera gliding after it, the leaf counter moving its
// 101 entities with the view, and 20 rocks each testing for the hero.
#include "behaviors/BehaviorCamera.h"
#include "behaviors/BehaviorCameraFollowee.h"
#include "behaviors/BehaviorCollectableCounter.h"
#include "behaviors/BehaviorObject.h"
#include "behaviors/BehaviorSystem.h"
#include "behaviors/PlayerController.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "input/KeyState.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"
#include "physics/RigidBody.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Tovel;

// Builds a small level inside the engine's shared managers, lets its behaviours find each other,
// then times BehaviorSystem::Update while the benchmark moves the hero by hand. Level's
// constructor fills the managers and its destructor empties them, so one Level at a time may exist
// and it must outlive the timed loop.
Entity* Spawn(const std::string& name, Vector2D at)
{
    Entity* entity = EntityManager::Get().CreateEntity(name, false);
    entity->AddComponent(PhysicsManager::Get().CreateTransform(at, "defaultTransformName", 0.0f));
    return entity;
}

struct Level {
    // Borrowed from the Slime entity, so it is usable only until the destructor unloads the
    // entities.
    Transform* hero = nullptr;
    BehaviorCamera* camera = nullptr;

    Level()
    {
        BehaviorSystem& behaviors = BehaviorSystem::Get();
        Entity* slime = Spawn("Slime", {0.0f, 0.065f});
        slime->AddComponent(PhysicsManager::Get().CreateRigidBody(0.51f, "0"));
        // With the hero at y = 0.065, the 0.185 offset puts the circle's centre at 0.25, exactly
        // one radius above y = 0.
        slime->AddComponent(CollisionManager::Get().CreateCircle(0.25f, ColliderCategory::Player, false, {0.0f, 0.185f},
                                                                 "Slime Collider"));
        slime->AddComponent(behaviors.Create<PlayerController>("Player Controller"));
        slime->AddComponent(behaviors.Create<BehaviorCameraFollowee>("Player Camera Controller"));
        hero = slime->Get<Transform>(TransformType);
        for (int i = 0; i < 20; ++i) {
            const std::string name = "Rock" + std::to_string(i);
            // Rocks stand 3 units apart, from x = -30 for i = 0 to x = 27 for i = 19. Their 0.8
            // high boxes, centred at 0.5 - 0.1 = 0.4, reach down to y = 0.
            Entity* rock = Spawn(name, {i * 3.0f - 30.0f, 0.5f});
            rock->AddComponent(PhysicsManager::Get().CreateRigidBody(0.5f, "RigidBody"));
            rock->AddComponent(CollisionManager::Get().CreateBox(0.1f, 0.8f, ColliderCategory::Object, {0.0f, -0.1f},
                                                                 "Rock Box-ground Collider", true, false));
            rock->AddComponent(CollisionManager::Get().CreateBox(0.8f, 0.8f, ColliderCategory::ObjectBody,
                                                                 {0.0f, -0.1f}, "Rock Box Collider", true, false));
            rock->AddComponent(behaviors.Create<BehaviorObject>(BehaviorObject::RegistryName(name)));
        }
        Entity* view = Spawn("Camera", {});
        camera = new BehaviorCamera("zCamera Behavior", 8.0f);
        // Made with new instead of Create, so it is entered in the registry by hand; entity and
        // registry then hold the same pointer.
        behaviors["zCamera Behavior"] = {true, camera};
        view->AddComponent(camera);
        auto* counter = new BehaviorCollectableCounter("zzCollectable Counter");
        behaviors["zzCollectable Counter"] = {true, counter};
        view->AddComponent(counter);
        // The handshakes: the camera finds the hero, the counter the camera.
        for (int turn = 0; turn < 4; ++turn) {
            behaviors.Update(nullptr);
            Director::Get().Dispatch();
        }
        // Static because the event carries its address, which stays valid after the constructor
        // returns.
        static InputAction right = WalkRight;
        Director::Get().Send(onInputWalkRight, &right);
    }
    // The unload event goes out while entities and behaviours still exist. Clearing the queues
    // comes last, so events queued during teardown cannot reach the next Level.
    ~Level()
    {
        Director::Get().Send(onSceneUnload);
        EntityManager::Get().Unload(nullptr);
        CollisionManager::Get().Unload(nullptr);
        PhysicsManager::Get().Unload(nullptr);
        BehaviorSystem::Get().ClearRegistry(nullptr);
        BehaviorSystem::Get().Update(nullptr);
        Director::Get().ClearQueues();
    }
};

void BM_GameplayBehaviorsTurn(benchmark::State& state)
{
    Level level;
    BehaviorSystem& behaviors = BehaviorSystem::Get();
    float x = 0.0f;
    for (auto _ : state) {
        // The hero walks at full speed, so the view and the display move every turn.
        x += 0.03825f;
        // The first wrap comes on turn 523, at about 20.005; after that a sweep from -20 takes
        // 1046 turns.
        if (x > 20.0f)
            x = -20.0f;
        level.hero->SetTranslation({x, 0.065f});
        // Dispatch is not called in the loop, so delivery of queued events stays out of the
        // measured time.
        behaviors.Update(nullptr);
    }
    // Read before level is destroyed, since its destructor clears the registry.
    state.counters["behaviours"] = static_cast<double>(behaviors.Entries().size());
}
BENCHMARK(BM_GameplayBehaviorsTurn)->Unit(benchmark::kMicrosecond);

} // namespace

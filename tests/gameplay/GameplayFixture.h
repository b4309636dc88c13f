#pragma once
// Small hand-built scenes run by the engine's own systems, turn by turn.
#include "behaviors/BehaviorCameraFollowee.h"
#include "behaviors/BehaviorSystem.h"
#include "behaviors/PlayerController.h"
#include "core/Director.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/SkeletonDrawable.h"
#include "input/KeyState.h"
#include "particles/ParticleSystem.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"
#include "physics/RigidBody.h"

#include "TestSupport.h"
#include "physics/EventLog.h"

#include <string>

namespace Tovel::Testing {

// The hero's files and numbers as the hero reader sets them.
inline constexpr const char* SlimeAtlasPath = "Assets/Art/Characters/Slime_Animation/skeleton.atlas";
inline constexpr const char* SlimeJsonPath = "Assets/Art/Characters/Slime_Animation/skeleton.json";
inline constexpr float HeroInvMass = 0.51f;
inline constexpr float HeroRadius = 0.25f;
inline constexpr Vector2D HeroColliderOffset{0.0f, 0.185f};
// Level tiles: 128 map pixels at 0.005 units each.
inline constexpr float TileSize = 0.64f;

// The engine's singletons (entity manager, behaviour registry, collision and
// physics managers, particles) with a fresh director. Entities belong to the
// entity manager, as in the game; every case ends with a scene unload, so
// nothing reaches the next case.
class GameplayScene : public DirectorTest {
protected:
    static constexpr float FrameSeconds = 1.0f / 60.0f;

    void SetUp() override
    {
        DirectorTest::SetUp();
        ListenLikeTheEngine();
        Unload();
        CameraView = CameraViewRecord{};
        PlayerController::idle_count = 0;
    }
    void TearDown() override
    {
        Unload();
        DirectorTest::TearDown();
    }

    // The listeners the systems' constructors and Init add, in the engine's
    // order, which the director reset of each case took away.
    void ListenLikeTheEngine()
    {
        Director& director = Director::Get();
        constexpr std::string_view registrant = "Tovel::Testing::GameplayScene";
        director.AddListener(onSceneUnload, &BehaviorSystem::Get(), &BehaviorSystem::ClearRegistry, registrant);
        CollisionManager::Get().Init(nullptr);
        PhysicsManager& physics = PhysicsManager::Get();
        director.AddListener(removeRigidBody, &physics, &PhysicsManager::RemoveRigidBody, registrant);
        director.AddListener(removeTransform, &physics, &PhysicsManager::RemoveTransform, registrant);
        director.AddListener(onSceneUnload, &physics, &PhysicsManager::Unload, registrant);
        director.AddListener(onSceneUnload, &ParticleSystem::Get(), &ParticleSystem::OnSceneUnload, registrant);
        director.AddListener(onSceneUnload, &EntityManager::Get(), &EntityManager::Unload, registrant);
    }

    // What leaving the scene does, then one update so that the registry
    // forgets the destroyed behaviours and the stopped effects are dropped.
    void Unload()
    {
        Director::Get().Send(onSceneUnload);
        EntityManager::Get().Update(nullptr); // marked entities outlive an unload until the next update
        BehaviorSystem::Get().Update(nullptr);
        ParticleSystem::Get().Update(PackFrameTime(FrameSeconds));
        Director::Get().ClearQueues();
    }

    // One turn of the main loop: the events queued last turn, the skeletons,
    // then the systems in the engine's order.
    void Turn()
    {
        Director::Get().Dispatch();
        for (IAnimated* skeleton : GraphicsSystem::Get().Skeletons())
            skeleton->Update(FrameSeconds);
        BehaviorSystem::Get().Update(PackFrameTime(FrameSeconds));
        CollisionManager::Get().Update(nullptr);
        PhysicsManager::Get().Update(nullptr);
        EntityManager::Get().Update(nullptr);
    }
    void Turns(int count)
    {
        for (int i = 0; i < count; ++i)
            Turn();
    }

    // A live entity with a transform at `at`.
    static Entity* Spawn(const std::string& name, Vector2D at)
    {
        Entity* entity = EntityManager::Get().CreateEntity(name, false);
        entity->AddComponent(PhysicsManager::Get().CreateTransform(at, "defaultTransformName", 0.0f));
        return entity;
    }
    static RigidBody* AddBody(Entity* entity, float invMass)
    {
        RigidBody* body = PhysicsManager::Get().CreateRigidBody(invMass, "body");
        entity->AddComponent(body);
        return body;
    }
    static BoxCol* AddBox(Entity* entity, Vector2D size, ColliderCategory category, Vector2D offset = {})
    {
        BoxCol* box = CollisionManager::Get().CreateBox(size._x, size._y, category, offset, "Box Collider", false,
                                                         false);
        entity->AddComponent(box);
        return box;
    }
    // A row of ground tiles from x `left` whose tops lie at `top`; tile
    // colliders are told apart by the "AABB" in their entities' names.
    static void Ground(const std::string& name, float left, float top, int tiles)
    {
        for (int i = 0; i < tiles; ++i) {
            Entity* tile = Spawn("AABB " + name + " " + std::to_string(i),
                                 {left + (i + 0.5f) * TileSize, top - TileSize / 2});
            AddBox(tile, {TileSize, TileSize}, ColliderCategory::Stationary);
        }
    }

    // The hero as its reader builds it: "Slime" with a body, the player circle,
    // "Player Controller", the slime skeleton and "Player Camera Controller".
    // `at` is where the bottom of its collider rests.
    Entity* Hero(Vector2D at, bool withSkeleton = true)
    {
        Entity* hero = Spawn("Slime", {at._x, at._y + HeroRadius - HeroColliderOffset._y});
        hero->Get<Transform>(TransformType)->SetScale({0.5f, 0.5f});
        AddBody(hero, HeroInvMass);
        hero->AddComponent(CollisionManager::Get().CreateCircle(HeroRadius, ColliderCategory::Player, false,
                                                                HeroColliderOffset, "Slime Collider"));
        controller = BehaviorSystem::Get().Create<PlayerController>("Player Controller");
        hero->AddComponent(controller);
        if (withSkeleton) {
            skeleton = GraphicsSystem::Get().CreateSkeletonDrawable(SlimeAtlasPath, SlimeJsonPath,
                                                                    "SkeletonDrawable", 15.0f, 0.004f);
            hero->AddComponent(skeleton);
            skeleton->SetAnimation("idle1", true);
        }
        followee = BehaviorSystem::Get().Create<BehaviorCameraFollowee>("Player Camera Controller");
        hero->AddComponent(followee);
        return hero;
    }

    // The input events as the input manager raises them: presses at once,
    // releases at the next dispatch.
    static void Press(InputAction action)
    {
        static InputAction pressed[6];
        pressed[action] = action;
        Director::Get().Send(PressEvent(action), &pressed[action]);
    }
    static void Release(InputAction action)
    {
        static InputAction released[6];
        released[action] = action;
        Director::Get().Queue(ReleaseEvent(action), &released[action]);
    }
    static EventId PressEvent(InputAction action)
    {
        return action == Jump ? onInputJump : action == WalkLeft ? onInputWalkLeft : onInputWalkRight;
    }
    static EventId ReleaseEvent(InputAction action)
    {
        return action == Jump ? doneInputJump : action == WalkLeft ? doneInputWalkLeft : doneInputWalkRight;
    }

    // The animation now playing on the hero's track 0.
    std::string Animation() const
    {
        const Skeletal::TrackEntry* current = skeleton ? skeleton->GetState()->GetCurrent(0) : nullptr;
        return current && current->animation ? current->animation->name : "";
    }

    static Vector2D& Position(Entity* entity) { return entity->Get<Transform>(TransformType)->_translation; }
    static RigidBody& Body(Entity* entity) { return *entity->Get<RigidBody>(RigidBodyType); }
    // Where the bottom of the hero's collider is.
    static float Feet(Entity* hero) { return Position(hero)._y + HeroColliderOffset._y - HeroRadius; }

    PlayerController* controller = nullptr;
    SkeletonDrawable* skeleton = nullptr;
    BehaviorCameraFollowee* followee = nullptr;
};

} // namespace Tovel::Testing

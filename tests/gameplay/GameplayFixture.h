#pragma once
// The level stage with what the hero's own cases need: tile floors, the hero
// as its reader builds it (skeleton and camera followee included), its inputs
// and the animation it shows.
#include "behaviors/BehaviorCameraFollowee.h"
#include "behaviors/PlayerController.h"
#include "gameplay/LevelStage.h"
#include "input/KeyState.h"
#include "physics/EventLog.h"

#include <string>

namespace Tovel::Testing {

inline constexpr const char* SlimeAtlasPath = "Assets/Art/Characters/Slime_Animation/skeleton.atlas";
inline constexpr const char* SlimeJsonPath = "Assets/Art/Characters/Slime_Animation/skeleton.json";
inline constexpr float HeroRadius = 0.25f;
inline constexpr Vector2D HeroColliderOffset{0.0f, 0.185f};
// Level tiles: 128 map pixels at 0.005 units each.
inline constexpr float TileSize = 0.64f;

class GameplayScene : public LevelStage {
protected:
    void SetUp() override
    {
        LevelStage::SetUp();
        PlayerController::idle_count = 0;
        // The graphics system advances the skeletons each turn; made in this
        // case, it would listen itself and draw a frame as well.
        Director& director = Director::Get();
        director.RemoveListener(onEngineUpdate, &GraphicsSystem::Get(), &GraphicsSystem::Update);
        director.AddListener(onEngineUpdate, this, &GameplayScene::AdvanceSkeletons, "test");
    }

    // What leaving the scene does, for cases that build several scenes in turn.
    void Unload()
    {
        Director::Get().Send(onSceneUnload);
        Turn();
    }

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
        BoxCol* box =
            CollisionManager::Get().CreateBox(size._x, size._y, category, offset, "Box Collider", false, false);
        entity->AddComponent(box);
        return box;
    }
    // A row of level tiles from x `left` with their tops at `top`. Tile
    // colliders are told apart by the "AABB" in their entities' names.
    static void Tiles(const std::string& name, float left, float top, int count)
    {
        for (int i = 0; i < count; ++i) {
            Entity* tile =
                Spawn("AABB " + name + " " + std::to_string(i), {left + (i + 0.5f) * TileSize, top - TileSize / 2});
            AddBox(tile, {TileSize, TileSize}, ColliderCategory::Stationary);
        }
    }

    // The hero as its reader builds it: "Slime" at half scale with a body, the
    // player circle, "Player Controller", the slime skeleton and "Player
    // Camera Controller". `feet` is where the bottom of its circle is.
    Entity* Slime(Vector2D feet, bool withSkeleton = true)
    {
        Entity* hero = Spawn("Slime", {feet._x, feet._y + HeroRadius - HeroColliderOffset._y});
        hero->Get<Transform>(TransformType)->SetScale({0.5f, 0.5f});
        AddBody(hero, 0.51f);
        hero->AddComponent(CollisionManager::Get().CreateCircle(HeroRadius, ColliderCategory::Player, false,
                                                                HeroColliderOffset, "Slime Collider"));
        controller = BehaviorSystem::Get().Create<PlayerController>("Player Controller");
        hero->AddComponent(controller);
        skeleton = nullptr;
        if (withSkeleton) {
            skeleton = GraphicsSystem::Get().CreateSkeletonDrawable(SlimeAtlasPath, SlimeJsonPath, "SkeletonDrawable",
                                                                    15.0f, 0.004f);
            hero->AddComponent(skeleton);
            skeleton->SetAnimation("idle1", true);
        }
        followee = BehaviorSystem::Get().Create<BehaviorCameraFollowee>("Player Camera Controller");
        hero->AddComponent(followee);
        return hero;
    }

    // The input events as the input manager raises them: presses at once,
    // releases at the next dispatch, each with the action's value.
    static void Press(InputAction action) { Director::Get().Send(PressEvent(action), ActionValue(action)); }
    static void Release(InputAction action) { Director::Get().Queue(ReleaseEvent(action), ActionValue(action)); }

    // The animation now playing on the hero's track 0.
    std::string Animation() const
    {
        const Skeletal::TrackEntry* current = skeleton ? skeleton->GetState()->GetCurrent(0) : nullptr;
        return current && current->animation ? current->animation->name : "";
    }

    static Vector2D& Position(Entity* entity) { return entity->Get<Transform>(TransformType)->_translation; }
    static RigidBody& Body(Entity* entity) { return *entity->Get<RigidBody>(RigidBodyType); }
    static float Feet(Entity* hero) { return Position(hero)._y + HeroColliderOffset._y - HeroRadius; }

    PlayerController* controller = nullptr;
    SkeletonDrawable* skeleton = nullptr;
    BehaviorCameraFollowee* followee = nullptr;

private:
    void AdvanceSkeletons(EventData frameTime)
    {
        for (IAnimated* animated : GraphicsSystem::Get().Skeletons())
            animated->Update(UnpackFrameTime(frameTime));
    }
    static EventId PressEvent(InputAction action)
    {
        return action == Jump ? onInputJump : action == WalkLeft ? onInputWalkLeft : onInputWalkRight;
    }
    static EventId ReleaseEvent(InputAction action)
    {
        return action == Jump ? doneInputJump : action == WalkLeft ? doneInputWalkLeft : doneInputWalkRight;
    }
    // The input manager's events point at values that outlive the dispatch.
    static InputAction* ActionValue(InputAction action)
    {
        static InputAction values[] = {Jump, WalkLeft, Duck, WalkRight, Spell, Pause};
        return &values[action];
    }
};

} // namespace Tovel::Testing

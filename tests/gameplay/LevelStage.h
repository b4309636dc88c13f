#pragma once
#include "behaviors/BehaviorCheckpoint.h"
#include "behaviors/BehaviorKillBox.h"
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorNarration.h"
#include "behaviors/BehaviorSystem.h"
#include "behaviors/PlayerController.h"
#include "behaviors/Progress.h"
#include "core/Stopwatch.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/SkeletonDrawable.h"
#include "particles/ParticleSystem.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"
#include "physics/RigidBody.h"

#include "TestSupport.h"
#include "gameplay/StageSystems.h"
#include "graphics/GraphicsTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tovel::Testing {

// A small level run by the real systems, a turn at a time as the main loop
// runs them: the queued events of the last turn, then the behaviours,
// collision, physics, particles and the entity manager. Entities belong to
// the entity manager and go with the unload at the end of each case. Time of
// every stopwatch is the stage clock, moved by hand. The stage has the game
// window: images loaded without one would stay in the texture cache as
// never-uploaded textures for the rest of the run.
class LevelStage : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        now = 0;
        Stopwatch::SetClock(&StageClock);
        ListenAsLevelTurn("test");
        BehaviorSystem& behaviors = BehaviorSystem::Get();
        if (behaviors.IsPaused())
            behaviors.TogglePause(nullptr);
        behaviors.ClearRegistry(nullptr);
        Progress = LevelProgress{};
        RespawnPoint = {};
        RespawnNarration = 0;
        BehaviorNarration::SetLineIndex(0);
        SetMovingPlatformReader(nullptr);
        CameraView = CameraViewRecord{};
    }

    void TearDown() override
    {
        Director::Get().Send(onSceneUnload);
        Turn(); // erases the registry's pending removals and reclaims stopped effects
        EXPECT_TRUE(GraphicsSystem::Get().Drawables().empty()) << "the unload left something drawn";
        SetMovingPlatformReader(nullptr);
        Stopwatch::SetClock(nullptr);
        GraphicsTest::TearDown();
    }

    void Turn()
    {
        Director::Get().Queue(onEngineUpdate, PackFrameTime(1.0f / 60.0f));
        Director::Get().Dispatch();
    }
    void Turns(int count)
    {
        for (int i = 0; i < count; ++i)
            Turn();
    }
    static void AdvanceMs(int64_t ms) { now += ms * 1000000; }

    // Sound requests, input freezes and narration reports, in the order sent.
    void RecordGameEvents()
    {
        Director& director = Director::Get();
        director.AddListener(onStudioSysPlay, this, &LevelStage::OnPlay, "test");
        director.AddListener(onStudioSysStop, this, &LevelStage::OnStop, "test");
        director.AddListener(onPlayerIgnoreInput, this, &LevelStage::OnIgnore, "test");
        director.AddListener(onPlayerResumeInput, this, &LevelStage::OnResume, "test");
    }

    // The hero as the hero reader makes it: transform, body, player circle,
    // controller and (unless left out) its skeleton.
    Entity* Hero(Vector2D at, bool withSkeleton = true)
    {
        Entity* hero = Place("Slime", at);
        hero->AddComponent(PhysicsManager::Get().CreateRigidBody(0.51f, "0"));
        hero->AddComponent(CollisionManager::Get().CreateCircle(0.25f, ColliderCategory::Player, false, {0.0f, 0.185f},
                                                                "Slime Collider"));
        hero->AddComponent(BehaviorSystem::Get().Create<PlayerController>("Player Controller"));
        if (withSkeleton)
            hero->AddComponent(MakeSkeletonDrawable("Assets/Art/Characters/Slime_Animation/skeleton.atlas",
                                                    "Assets/Art/Characters/Slime_Animation/skeleton.json", 15.0f,
                                                    0.004f));
        return hero;
    }
    // A solid box whose top lies at `top`.
    Entity* Ground(const std::string& name, float centreX, float top, float width)
    {
        constexpr float Height = 1.0f;
        Entity* ground = Place(name, {centreX, top - Height / 2});
        ground->AddComponent(CollisionManager::Get().CreateBox(width, Height, ColliderCategory::Stationary, {},
                                                               "Ground Collider", false, false));
        return ground;
    }
    Entity* Goop(float centreX, float top, float width)
    {
        const std::string index = std::to_string(goopCount++);
        Entity* goop = Ground("Goop" + index, centreX, top, width);
        goop->AddComponent(BehaviorSystem::Get().Create<BehaviorKillBox>("BehaviorKillBox" + index));
        return goop;
    }
    // A checkpoint as the checkpoint reader makes it.
    Entity* Checkpoint(float x, float y = 0.0f)
    {
        const int index = Progress.checkpointCount++;
        Entity* checkpoint = Zone("Checkpoint" + std::to_string(index), {x, y}, 10.0f);
        checkpoint->AddComponent(
            BehaviorSystem::Get().Create<BehaviorCheckpoint>("BehaviorCheckpoint" + std::to_string(index)));
        Progress.checkpointProgress = RespawnNarration;
        RecordCheckpoint(*checkpoint);
        return checkpoint;
    }
    // A narration zone as the narration reader makes it.
    Entity* NarrationZone(float x, float y = 0.0f)
    {
        const int index = Progress.narrationCount++;
        Entity* zone = Zone("Narration" + std::to_string(index), {x, y}, 20.0f);
        zone->AddComponent(
            BehaviorSystem::Get().Create<BehaviorNarration>("BehaviorNarration" + std::to_string(index)));
        BehaviorNarration::SetLineIndex(RespawnNarration);
        RecordNarrationZone(*zone);
        return zone;
    }
    // A platform body of inverse mass 0 with a flat top at at.y, driven by its behaviour.
    Entity* Platform(const std::string& name, Vector2D at, Vector2D range, Vector2D velocity, float pauseMs = 1000.0f)
    {
        Entity* platform = Place(name, at);
        platform->AddComponent(PhysicsManager::Get().CreateRigidBody(0.0f, "Moving_Platform RigidBody"));
        platform->AddComponent(CollisionManager::Get().CreateBox(
            1.5f, 0.3f, ColliderCategory::Stationary, {0.0f, -0.15f}, "Moving_Platform Collider", false, false));
        auto* behavior = BehaviorSystem::Get().Create<BehaviorMovementAI>("BehaviorMovementAI" + name);
        behavior->start = at;
        behavior->range = range;
        behavior->velocity = velocity;
        behavior->pauseTime = pauseMs;
        platform->AddComponent(behavior);
        RecordMovingPlatform(*platform);
        return platform;
    }

    Entity* Place(const std::string& name, Vector2D at)
    {
        Entity* entity = EntityManager::Get().CreateEntity(name, false);
        entity->AddComponent(PhysicsManager::Get().CreateTransform(at, "Transform", 0.0f));
        return entity;
    }
    static Transform& TransformOf(Entity* entity) { return *entity->Get<Transform>(TransformType); }
    static Vector2D Where(Entity* entity) { return TransformOf(entity)._translation; }
    static RigidBody& BodyOf(Entity* entity) { return *entity->Get<RigidBody>(RigidBodyType); }
    template <class T>
    static T& BehaviorOf(Entity* entity)
    {
        return *entity->Get<T>(BehaviorType);
    }
    // A behaviour filed as active under its name, on `entity`, as the level scene adds its own.
    template <class T, class... Args>
    static T* Attach(Entity* entity, const std::string& name, Args&&... args)
    {
        auto* behavior = new T(name, std::forward<Args>(args)...);
        BehaviorSystem::Get()[name] = {true, behavior};
        entity->AddComponent(behavior);
        return behavior;
    }
    static void MarkerHit(const char* name) { Director::Get().Queue(onFMODTimelineMarkerHit, const_cast<char*>(name)); }

    std::vector<std::string> played;
    std::vector<std::string> stopped;
    int ignored = 0;
    int resumed = 0;

private:
    Entity* Zone(const std::string& name, Vector2D at, float height)
    {
        Entity* zone = Place(name, at);
        zone->AddComponent(CollisionManager::Get().CreateBox(1.0f, height, ColliderCategory::Trigger, {},
                                                             "Zone Collider", false, false));
        return zone;
    }

    void OnPlay(EventData name) { played.emplace_back(static_cast<const char*>(name)); }
    void OnStop(EventData name) { stopped.emplace_back(static_cast<const char*>(name)); }
    void OnIgnore(EventData) { ++ignored; }
    void OnResume(EventData) { ++resumed; }

    static int64_t StageClock() { return now; }
    static inline int64_t now = 0;
    int goopCount = 0;
};

} // namespace Tovel::Testing

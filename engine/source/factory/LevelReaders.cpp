/*
 * Turns archetype files into live level entities, one per call. Most readers open the file, copy
 * its values out, spawn the kind's archetype through the factory and then apply the values and add
 * components; a failed step returns null early. Names are made unique by the shared counters here
 * or by the counts in Progress. The hero, checkpoint and narration readers also use the respawn
 * state, so what they produce depends on what was played before.
 */
#include "factory/LevelReaders.h"

#include "behaviors/BehaviorCameraFollowee.h"
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorNarration.h"
#include "behaviors/BehaviorObject.h"
#include "behaviors/Collectable.h"
#include "behaviors/PlayerController.h"
#include "behaviors/Progress.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "factory/ArchetypeFile.h"
#include "factory/EntityFactory.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/SkeletonDrawable.h"
#include "particles/ParticleSystem.h"
#include "physics/CircleCol.h"
#include "physics/Collider.h"
#include "physics/CollisionManager.h"
#include "physics/RigidBody.h"

namespace Tovel {

namespace {

constexpr const char* MushroomAtlas = "Assets/Art/Props/Mushroom/skeleton.atlas";
constexpr const char* MushroomSkeleton = "Assets/Art/Props/Mushroom/skeleton.json";
constexpr const char* HeroAtlas = "Assets/Art/Characters/Slime_Animation/skeleton.atlas";
constexpr const char* HeroSkeleton = "Assets/Art/Characters/Slime_Animation/skeleton.json";
constexpr float SkeletonScale = 0.004f;

// Returns the drawable after the entity has it, so that the caller can pick the starting
// animation.
SkeletonDrawable* AddSkeleton(Entity& entity, const char* atlas, const char* skeleton, float depth)
{
    SkeletonDrawable* drawable =
        GraphicsSystem::Get().CreateSkeletonDrawable(atlas, skeleton, "SkeletonDrawable", depth, SkeletonScale);
    entity.AddComponent(drawable);
    return drawable;
}

// The mushroom's idle shows which way it throws: straight up, or leaning.
const char* MushroomIdle(float bounceAngle)
{
    // The angle is in degrees, as in the file, with a small band around 90 because it is a float.
    // So 90 gives the upright idle, 135 the left-leaning one and 45 the other.
    if (bounceAngle > 89.9f && bounceAngle < 90.1f)
        return "idle_shroom";
    return bounceAngle > 90.1f ? "idle_weird_shroom_left" : "idle_weird_shroom";
}

} // namespace

NameCounters& ReaderCounters()
{
    // Built on the first call and then shared, so all readers draw on the same numbers.
    static NameCounters counters;
    return counters;
}

// The number is taken while the name is built, before the spawn is known to work, so a failed
// spawn leaves a gap. With "_name" "Lift" and the counter at 3 the platform is "Lift3" and the
// next one gets 4.
Entity* ReadMovingPlatform(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Moving_Platform");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name", "0");
    const Vector2D scale = data.Pair("scl_x", "scl_y", {});
    const Vector2D position = data.Pair("pos_x", "pos_y", {});
    const Vector2D range = data.Pair("rad_x", "rad_y", {});
    const Vector2D velocity = data.Pair("vel_x", "vel_y", {});
    const float pauseTime = data.Number("max_t", 0.0f);
    Entity* platform =
        SpawnArchetype(factory, "Moving_Platform", name + std::to_string(ReaderCounters().movingPlatforms++));
    if (!platform)
        return nullptr;
    SetPosition(*platform, position);
    SetScale(*platform, scale);
    // The motion starts from the same point the transform was just given; change both together or
    // the platform jumps when it first moves.
    if (auto* motion = platform->Get<BehaviorMovementAI>(BehaviorType)) {
        motion->start = position;
        motion->range = range;
        motion->velocity = velocity;
        motion->pauseTime = pauseTime;
    }
    // Recorded last, when the transform and the motion already hold the file's values.
    RecordMovingPlatform(*platform);
    return platform;
}

Entity* ReadGoop(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Goop");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name", "0");
    const Vector2D scale = data.Pair("scl_x", "scl_y", {});
    const Vector2D position = data.Pair("pos_x", "pos_y", {});
    // Instantiated directly instead of through SpawnArchetype, because the effects have to be
    // started between making the copy and registering it.
    Entity* goop = EntityManager::Get().Instantiate("Goop");
    if (!goop)
        return nullptr;
    // Named before RegisterLive, which depends on whether the name is taken. The counter moves
    // only once a copy exists, so a failed one uses no number.
    goop->_name = name + std::to_string(ReaderCounters().goop++);
    // Started before registering, as the effects are part of what is drawn.
    ParticleSystem::Get().StartGoopBlobs(goop);
    ParticleSystem::Get().StartGoopBubbles(goop);
    factory.RegisterLive(goop);
    SetPosition(*goop, position);
    SetScale(*goop, scale);
    return goop;
}

Entity* ReadMushroom(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Mushroom");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name", "0");
    const Vector2D position = data.Pair("_x", "_y", {});
    const float bounce = data.Number("bounce", 0.0f);
    const float bounceAngle = data.Number("bounceAngle", 0.0f);
    // Counts up before use and puts an underscore in between, so the first mushroom ends in "_1",
    // where the platforms, goop, leaves and rocks start at 0.
    Entity* mushroom = SpawnArchetype(factory, "Mushroom", name + "_" + std::to_string(++ReaderCounters().mushrooms));
    if (!mushroom)
        return nullptr;
    // The collider wants radians while the file holds degrees: 90 becomes about 1.5708. Leave the
    // local value in degrees, as MushroomIdle below compares it with 90.
    if (auto* collider = mushroom->Get<Collider>(ColliderType)) {
        collider->_bounce = bounce;
        collider->_bounceAngle = bounceAngle * 3.14159f / 180.0f;
    }
    SetPosition(*mushroom, position);
    AddSkeleton(*mushroom, MushroomAtlas, MushroomSkeleton, 11.0f)->SetAnimation(MushroomIdle(bounceAngle), true);
    return mushroom;
}

// Only the height comes from the file; the width is fixed at 0.5. The name gets no counter, so two
// wall files with the same "_name" ask for the same entity name.
Entity* ReadWall(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Wall");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name");
    const Vector2D position = data.Pair("_x", "_y", {});
    const float height = data.Number("_height", 0.0f);
    Entity* wall = SpawnArchetype(factory, "Wall", name);
    if (!wall)
        return nullptr;
    SetPosition(*wall, position);
    // The wall's resizable box takes the scale as its size.
    SetScale(*wall, {0.5f, height});
    return wall;
}

Entity* ReadCollectable(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Collectable");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name");
    const Vector2D position = data.Pair("_x", "_y", {});
    Entity* leaf = SpawnArchetype(factory, "Collectable", name + std::to_string(ReaderCounters().collectables++));
    if (!leaf)
        return nullptr;
    // Four glows of shrinking size are started on the same leaf, so they lie over one another.
    for (float size : {0.25f, 0.2f, 0.15f, 0.1f})
        ParticleSystem::Get().StartCollectableGlow(leaf, size);
    SetPosition(*leaf, position);
    leaf->AddComponent(CollisionManager::Get().CreateCircle(0.25f, ColliderCategory::Collectable, false, {0.0f, 0.0f},
                                                            "Default Circle Collider"));
    // All leaves share one registry entry; a leaf needs no stepping, only its pick-up listener.
    leaf->AddComponent(BehaviorSystem::Get().Create<Collectable>("Collectable Behavior"));
    return leaf;
}

Entity* ReadRock(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Rock");
    if (!data)
        return nullptr;
    const std::string name = data.String("_name");
    const Vector2D position = data.Pair("_x", "_y", {});
    // The counter matters beyond the entity's name here: the behaviour's registry name below is
    // built from it, and two rocks sharing one would share an entry.
    Entity* rock = SpawnArchetype(factory, "Rock", name + std::to_string(ReaderCounters().rocks++));
    if (!rock)
        return nullptr;
    SetPosition(*rock, position);
    // Each rock under its own registry name, so that every rock is stepped.
    rock->AddComponent(BehaviorSystem::Get().Create<BehaviorObject>(BehaviorObject::RegistryName(rock->_name)));
    return rock;
}

// The hero is always named "Slime", without a counter. Mass, scale, position and the controller's
// values fall back to what the copy already has, so the file need only hold what differs. Its
// position is final only at the end, where a stored respawn point overrides it.
Entity* ReadHero(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Slime");
    if (!data)
        return nullptr;
    Entity* hero = SpawnArchetype(factory, "Slime", "Slime");
    if (!hero)
        return nullptr;
    ParticleSystem& particles = ParticleSystem::Get();
    particles.StartRain(hero);
    particles.StartPlayerTrail(hero);
    particles.StartCreditsRoll(hero);
    particles.StartHeroSparkles(hero);
    BehaviorSystem& behaviors = BehaviorSystem::Get();
    auto* controller = behaviors.Create<PlayerController>("Player Controller");
    hero->AddComponent(controller);
    SkeletonDrawable* skeleton = AddSkeleton(*hero, HeroAtlas, HeroSkeleton, 15.0f);
    hero->AddComponent(behaviors.Create<BehaviorCameraFollowee>("Player Camera Controller"));
    skeleton->SetAnimation("idle1", true);

    auto* body = hero->Get<RigidBody>(RigidBodyType);
    if (body)
        body->_invMass = data.Number("mass", body->_invMass);
    // Kept for the end of the method too: a RespawnPoint of exactly (0, 0) counts as not set, and
    // the position applied here then becomes the first respawn point.
    auto* place = hero->Get<Transform>(TransformType);
    if (place) {
        SetScale(*hero, data.Point("scale", place->_scale));
        SetPosition(*hero, data.Point("position", place->_translation));
    }
    // Each value is its own fallback, so a missing key keeps the controller's default.
    controller->walk_speed = data.Number("walk_speed", controller->walk_speed);
    controller->jump_height = data.Number("jump_height", controller->jump_height);
    controller->jump_accel = data.Number("jump_accel", controller->jump_accel);

    // After a death or a reload the hero comes back where it last was safe.
    if (!(RespawnPoint == Vector2D{0.0f, 0.0f}))
        SetPosition(*hero, RespawnPoint);
    else if (place)
        RespawnPoint = place->_translation;
    return hero;
}

// The count is read for the name and raised only after the spawn worked, so names run
// "Checkpoint0", "Checkpoint1" without gaps.
Entity* ReadCheckpoint(EntityFactory& factory, const std::string&)
{
    Entity* checkpoint = SpawnArchetype(factory, "Checkpoint", "Checkpoint" + std::to_string(Progress.checkpointCount));
    if (!checkpoint)
        return nullptr;
    ++Progress.checkpointCount;
    // Takes the narration progress back to the value kept for respawning, so a reloaded level goes
    // on from there.
    if (checkpoint->HasComponent(BehaviorType))
        Progress.checkpointProgress = RespawnNarration;
    RecordCheckpoint(*checkpoint);
    return checkpoint;
}

// Numbered like the checkpoints, from its own count in Progress.
Entity* ReadNarration(EntityFactory& factory, const std::string&)
{
    Entity* zone = SpawnArchetype(factory, "Narration", "Narration" + std::to_string(Progress.narrationCount));
    if (!zone)
        return nullptr;
    ++Progress.narrationCount;
    // The line index is shared by all zones, so each zone read sets it to the same respawn value
    // and their order does not matter.
    if (zone->HasComponent(BehaviorType))
        BehaviorNarration::SetLineIndex(RespawnNarration);
    RecordNarrationZone(*zone);
    return zone;
}

Entity* ReadDryad(EntityFactory& factory, const std::string& file)
{
    ArchetypeFile data(factory, file, "Dryad");
    if (!data)
        return nullptr;
    // An unreadable file and a missing archetype look the same to the caller: both give null.
    return SpawnArchetype(factory, "Dryad", "Dryad");
}

} // namespace Tovel

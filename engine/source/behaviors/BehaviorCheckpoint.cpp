/*
 * Moves the shared respawn point to this checkpoint when the hero touches it, and stores the
 * narration progress with it. Narration events keep Progress.checkpointProgress current, and
 * OnTouch copies it into RespawnNarration. The lantern is created in SetOwner and keeps its own
 * lit state, separate from triggered.
 */
#include "behaviors/BehaviorCheckpoint.h"

#include "behaviors/GameplayEvents.h"
#include "behaviors/Progress.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "particles/ParticleSystem.h"
#include "physics/Contact.h"

namespace Tovel {

BehaviorCheckpoint::BehaviorCheckpoint(std::string name) : Behavior(std::move(name))
{
    // The checkpoint reader sets it from RespawnNarration right after.
    Progress.checkpointProgress = 0;
    Subscribe<&BehaviorCheckpoint::OnTouch>(PlayerhitTrigger, this);
    Subscribe<&BehaviorCheckpoint::OnNarration>(onNarration, this);
    AddListeners();
}

Component* BehaviorCheckpoint::Clone() const
{
    // The counter is shared by all checkpoints, so successive clones get different names.
    return BehaviorSystem::Get().Create<BehaviorCheckpoint>("BehaviorCheckpoint" + std::to_string(cloneCount_++));
}

void BehaviorCheckpoint::SetOwner(Entity* entity)
{
    Behavior::SetOwner(entity);
    // Being given an owner again keeps the existing lantern, and with it the lit state.
    if (entity && !entity->archetype && !lantern_)
        lantern_ = std::make_unique<CheckpointLantern>(*entity);
}

void BehaviorCheckpoint::LightLantern()
{
    // Stops here unless Light reports a change, so a repeated touch brings no second sparkle or
    // chime.
    if (!lantern_ || !lantern_->Light())
        return;
    const Vector2D glass = lantern_->Centre() + Vector2D{0.0f, CheckpointLantern::Size._y * 0.2f};
    ParticleSystem& particles = ParticleSystem::Get();
    particles.StartLanternSparkle(glass._x, glass._y);
    // The fireflies take an offset from the owner, unlike the sparkle's world position. OnTouch
    // has already made sure of the Transform.
    const Vector2D above = glass - _owner->Get<Transform>(TransformType)->_translation;
    particles.StartLanternFireflies(_owner, Float2{above._x, above._y});
    QueueSoundAt(onStudioSysPlay, "Others_Checkpoint", _owner);
}

void BehaviorCheckpoint::OnTouch(EventData contact)
{
    if (triggered || !HeroInContact(static_cast<const Contact*>(contact), _owner))
        return;
    const auto* transform = _owner->Get<Transform>(TransformType);
    if (!transform)
        return;
    RespawnPoint = transform->_translation;
    RespawnNarration = Progress.checkpointProgress;
    triggered = true;
    LightLantern();
}

void BehaviorCheckpoint::OnNarration(EventData lineIndex)
{
    // The line about to play is lineIndex; once it has, that many plus one are done.
    if (lineIndex)
        Progress.checkpointProgress = *static_cast<const int*>(lineIndex) + 1;
}

} // namespace Tovel

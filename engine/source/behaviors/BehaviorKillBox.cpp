#include "behaviors/BehaviorKillBox.h"

#include "behaviors/GameplayEvents.h"
#include "behaviors/Progress.h"
#include "core/Trace.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/SkeletonDrawable.h"
#include "particles/ParticleComponent.h"
#include "particles/ParticleSystem.h"
#include "physics/CollisionManager.h"
#include "physics/Contact.h"
#include "physics/RigidBody.h"

#include <cstring>

namespace Tovel {

namespace {

// Farther than this from the goop when its contact arrives, the hero has left
// it since: well over a turn's travel, well under a respawn's jump.
constexpr float StaleContactGap = 0.25f;

} // namespace

BehaviorKillBox::BehaviorKillBox(std::string name) : Behavior(std::move(name))
{
    Progress.dying = false;
    Subscribe<&BehaviorKillBox::OnLanding>(PlayeronGround, this);
    Subscribe<&BehaviorKillBox::OnMarker>(onFMODTimelineMarkerHit, this);
    AddListeners();
}

Component* BehaviorKillBox::Clone() const
{
    return BehaviorSystem::Get().Create<BehaviorKillBox>("BehaviorKillBox" + std::to_string(cloneCount_++));
}

void BehaviorKillBox::OnLanding(EventData data)
{
    if (Progress.dying)
        return;
    const auto* contact = static_cast<const Contact*>(data);
    Entity* hero = HeroInContact(contact, _owner);
    if (!hero)
        return;
    // A contact found before the hero was moved away (a respawn delivered
    // ahead of it in the same turn) is no landing.
    if (contact->colliderA && contact->colliderB &&
        CollisionManager::Gap(*contact->colliderA, *contact->colliderB) > StaleContactGap)
        return;
    // A hero without its skeleton cannot show the death, so it does not die.
    auto* skeleton = hero->Get<SkeletonDrawable>(DrawableType, "SkeletonDrawable");
    if (!skeleton)
        return;
    skeleton->SetAnimation("death", false);
    if (auto* body = hero->Get<RigidBody>(RigidBodyType))
        body->_velocity = {};
    Director::Get().Send(onPlayerIgnoreInput);
    SendSoundAt(onStudioSysPlay, "Player_Death", hero);
    ParticleSystem& particles = ParticleSystem::Get();
    const size_t effects = particles.Components().size();
    particles.StartDeathEffect(hero);
    if (particles.Components().size() > effects)
        Progress.deathEffect = particles.Components().back();
    Progress.dying = true;
    Progress.respawned = false;
    ++Progress.deaths;
    // Where players die is what a level designer tunes the level by.
    if (const auto* place = hero->Get<Transform>(TransformType))
        Trace::Status(Trace::MODERATE, "Level: death %d at x %.1f", Progress.deaths, place->_translation._x);
}

void BehaviorKillBox::OnMarker(EventData markerName)
{
    // Every kill box hears the marker; the first one respawns the hero.
    const auto* name = static_cast<const char*>(markerName);
    if (!name || Progress.respawned || !std::strstr(name, "Death"))
        return;
    Respawn();
    Director::Get().Send(onPlayerResumeInput);
    RebuildMovingPlatforms();
    // By now its particles have shrunk out of sight.
    if (const std::shared_ptr<ParticleComponent> effect = Progress.deathEffect.lock())
        effect->Stop();
    Progress.deathEffect.reset();
    Progress.respawned = true;
}

} // namespace Tovel

#include "behaviors/PlayerController.h"

#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorObject.h"
#include "behaviors/GameplayEvents.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/SkeletonDrawable.h"
#include "input/KeyState.h"
#include "particles/ParticleSystem.h"
#include "physics/PhysicsManager.h"
#include "physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Tovel {

namespace {

constexpr const char* JumpSound = "Player_Jump";
constexpr const char* IdleBlink = "Player_IdleBlink";

uint32_t cloneCount = 0;

void SetTimeScale(SkeletonDrawable* skeleton, float scale)
{
    if (skeleton && skeleton->GetState())
        skeleton->GetState()->timeScale = scale;
}

} // namespace

uint32_t PlayerController::idle_count = 0;

PlayerController::Surface PlayerController::SurfaceOf(const Entity* ground)
{
    if (!ground)
        return Surface::Grass;
    auto [first, last] = ground->_components.equal_range(BehaviorType);
    for (auto it = first; it != last; ++it) {
        if (dynamic_cast<const BehaviorObject*>(it->second.get()))
            return Surface::Rock;
        if (dynamic_cast<const BehaviorMovementAI*>(it->second.get()))
            return Surface::Platform;
    }
    return Surface::Grass;
}

const char* PlayerController::FootstepsOn(Surface surface)
{
    switch (surface) {
    case Surface::Rock: return "Player_Footsteps_Rock";
    case Surface::Platform: return "Player_Footsteps_Platform";
    default: return "Player_Footsteps";
    }
}

const char* PlayerController::LandingOn(Surface surface)
{
    switch (surface) {
    case Surface::Rock: return "Player_Landing_Rock";
    case Surface::Platform: return "Player_Landing_Platform";
    default: return "Player_Landing_Grass";
    }
}

void PlayerController::FeelGround(const Entity* ground)
{
    const Surface under = SurfaceOf(ground);
    if (under == surface)
        return;
    // Airborne, the steps are silent already; the landing starts the new ones.
    const bool stepping = !Has(Airborne) && (Has(LeftHeld) || Has(RightHeld));
    if (stepping)
        SendSound(onStudioSysStop, FootstepsOn(surface));
    surface = under;
    if (stepping)
        SendSoundAt(onStudioSysPlay, FootstepsOn(surface), _owner);
}

PlayerController::PlayerController(std::string name) : Behavior(std::move(name))
{
    Subscribe<&PlayerController::OnPress>(onInputWalkLeft, this);
    Subscribe<&PlayerController::OnPress>(onInputWalkRight, this);
    Subscribe<&PlayerController::OnPress>(onInputJump, this);
    Subscribe<&PlayerController::OnRelease>(doneInputWalkLeft, this);
    Subscribe<&PlayerController::OnRelease>(doneInputWalkRight, this);
    Subscribe<&PlayerController::OnRelease>(doneInputJump, this);
    Subscribe<&PlayerController::OnIgnoreInput>(onPlayerIgnoreInput, this);
    Subscribe<&PlayerController::OnResumeInput>(onPlayerResumeInput, this);
    Subscribe<&PlayerController::OnLanding>(PlayeronGround, this);
    Subscribe<&PlayerController::OnAnimationComplete>(onAnimationComplete, this);
    Subscribe<&PlayerController::OnCollected>(onCollected, this);
    AddListeners();
}

Component* PlayerController::Clone() const
{
    return BehaviorSystem::Get().Create<PlayerController>("PlayerController" + std::to_string(cloneCount++));
}

SkeletonDrawable* PlayerController::Skeleton() const
{
    return _owner ? _owner->Get<SkeletonDrawable>(DrawableType, "SkeletonDrawable") : nullptr;
}

void PlayerController::Update(EventData)
{
    if (!_owner)
        return;
    if (!body)
        body = _owner->Get<RigidBody>(RigidBodyType);
    else if (input_ignored)
        BrakeWhileIgnored();
    else
        Move();

    // The steps go where the hero goes.
    if (Has(LeftHeld) || Has(RightHeld))
        PlaceSound(FootstepsOn(surface), _owner);

    if (collected == collected_max) {
        Director::Get().Queue(onLevelCompleted);
        collected = 0;
    }
    speed_bonus = 0.0f;
}

void PlayerController::BrakeWhileIgnored()
{
    const Vector2D velocity = body->_velocity;
    if (velocity._y != 0.0f)
        return;
    if (velocity._x < -IgnoredStopSpeed)
        body->_force._x += IgnoredBrake;
    else if (velocity._x > IgnoredStopSpeed)
        body->_force._x -= IgnoredBrake;
    else
        body->_velocity = {};
}

void PlayerController::Move()
{
    if (SkeletonDrawable* skeleton = Skeleton()) {
        SetTimeScale(skeleton, 1.0f);
        if (Has(Airborne) || midair_pending) {
            if (Has(LeftHeld) || Has(RightHeld))
                midair_pending = false;
            else
                skeleton->SetAnimation("midair", true);
        }
    }
    if (body->_velocity._y < FallingSpeed) {
        Set(Airborne);
        SendSound(onStudioSysStop, FootstepsOn(surface));
    }
    if (Has(JumpHeld) && !Has(Airborne) && JumpSpeedUnderCap()) {
        body->_force._y += jump_accel;
        jump_vy = body->_velocity._y;
        ++jump_pushes;
    }
    if (jump_pushes < AirPushLimit && Has(Airborne) && Has(JumpHeld)) {
        body->_force._y += jump_accel * AirPushShare;
        jump_vy = body->_velocity._y;
        jump_pushes = 0;
    }
    Walk(LeftHeld, -1.0f);
    Walk(RightHeld, 1.0f);
}

void PlayerController::Walk(Flag held, float direction)
{
    if (Has(held)) {
        const float speed = std::fabs(body->_velocity._x);
        if (walk_speed + speed_bonus >= last_speed) {
            body->_force._x += direction * walk_force;
            last_speed = speed;
        } else {
            // Something took speed away (a wall, a step's side): the record
            // follows it down, so a hero stopped while the key is held walks
            // on as soon as the way is clear instead of waiting for a new press.
            last_speed = std::min(last_speed, speed);
        }
        ShedExcessSpeed(direction);
        return;
    }
    // Braking acts on the ground only, against the direction not held.
    if (body->_velocity._x * direction <= 0.0f || body->_velocity._y != 0.0f)
        return;
    // Its last step stops the hero: a full push there would reverse the motion,
    // and the hero would rock about zero speed and creep on for ever.
    const float brakeStep = GroundBrake * body->_invMass * PhysicsManager::StepFactor;
    if (std::fabs(body->_velocity._x) <= brakeStep)
        body->_velocity._x = 0.0f;
    else
        body->_force._x -= direction * GroundBrake;
}

void PlayerController::ShedExcessSpeed(float direction)
{
    // A push starts only below walk_speed, so walking itself tops out within
    // two pushes of it. Faster than that on the ground (a ride's bonus gone,
    // a carried speed kept), the hero brakes down to it as when letting go.
    constexpr float Step = PhysicsManager::StepFactor;
    const float top = walk_speed + speed_bonus + 2.0f * walk_force * body->_invMass * Step;
    const float along = body->_velocity._x * direction;
    if (body->_velocity._y != 0.0f || along <= top)
        return;
    if (along - top <= GroundBrake * body->_invMass * Step)
        body->_velocity._x = direction * top;
    else
        body->_force._x -= direction * GroundBrake;
}

void PlayerController::OnPress(EventData data)
{
    const auto* action = static_cast<const InputAction*>(data);
    if (input_ignored || !action || !_owner)
        return;
    auto* transform = _owner->Get<Transform>(TransformType);
    if (!transform)
        return;
    SkeletonDrawable* skeleton = Skeleton();

    switch (*action) {
    case WalkLeft:
    case WalkRight: {
        const bool left = *action == WalkLeft;
        const Flag held = left ? LeftHeld : RightHeld;
        const float scaleX = transform->_scale._x;
        if ((left ? scaleX >= 0.0f : scaleX <= 0.0f) && !Has(held))
            transform->SetScale({-scaleX, transform->_scale._y});
        Set(held);
        Clear(Idle);
        if (body)
            body->_velocity._x = 0.0f;
        if (skeleton)
            skeleton->SetAnimation("startwalk", true);
        SendSoundAt(onStudioSysPlay, FootstepsOn(surface), _owner);
        break;
    }
    case Jump:
        if (jump_pushes == 0 || (!Has(JumpHeld) && body && body->_velocity._y < RejumpSpeed)) {
            if (skeleton && !Has(Airborne)) {
                skeleton->SetAnimation("jump", false);
                SendSoundAt(onStudioSysPlay, JumpSound, _owner);
                SendSound(onStudioSysStop, FootstepsOn(surface));
            }
            Set(JumpHeld);
            Clear(Idle);
            Clear(Airborne);
        }
        break;
    default: break;
    }

    if (Has(LeftHeld) && Has(RightHeld)) {
        Set(Idle);
        if (skeleton)
            skeleton->SetAnimation("idle1", true);
        SendSound(onStudioSysStop, FootstepsOn(surface));
    }
}

void PlayerController::OnRelease(EventData data)
{
    const auto* action = static_cast<const InputAction*>(data);
    if (input_ignored || !action)
        return;
    SkeletonDrawable* skeleton = Skeleton();

    switch (*action) {
    case Jump:
        Clear(JumpHeld);
        Set(Airborne);
        break;
    case WalkLeft:
    case WalkRight: {
        const bool left = *action == WalkLeft;
        Clear(left ? LeftHeld : RightHeld);
        last_speed = 0.0f;
        SendSound(onStudioSysStop, FootstepsOn(surface));
        if (Has(left ? RightHeld : LeftHeld)) {
            // The other direction is still held: turn and walk that way.
            InputAction other = left ? WalkRight : WalkLeft;
            Clear(left ? RightHeld : LeftHeld);
            OnPress(&other);
        } else if (skeleton) {
            skeleton->SetAnimation("endwalk", false);
        }
        break;
    }
    default: break;
    }

    if (!Has(LeftHeld) && !Has(RightHeld) && !Has(JumpHeld)) {
        Set(Idle);
        if (skeleton)
            skeleton->AddAnimation("idle1", 0.0f);
    }
}

void PlayerController::OnIgnoreInput(EventData)
{
    input_ignored = true;
    flags = 0;
    // The walk inputs are forgotten, and so is the speed of the last push:
    // their releases go unheard, and a hero frozen at full speed could not
    // walk again after a respawn until a key was pressed and let go twice.
    last_speed = 0.0f;
}

void PlayerController::OnResumeInput(EventData)
{
    input_ignored = false;
    SetTimeScale(Skeleton(), 1.0f);
}

void PlayerController::OnLanding(EventData data)
{
    const auto* contact = static_cast<const Contact*>(data);
    if (input_ignored || !Involves(contact, _owner))
        return;
    // Tiles and platforms, or a rock: its thin ground box (category Object)
    // meets the hero first and often alone, so it counts as the rock's body does.
    const Entity* ground = EntityWithCategory(*contact, ColliderCategory::Stationary);
    for (ColliderCategory rock : {ColliderCategory::ObjectBody, ColliderCategory::Object})
        if (!ground)
            ground = EntityWithCategory(*contact, rock);
    if (!ground)
        return;
    // Only what is underfoot: a platform's or a rock's side touched from the
    // grass would swap the steps back and forth every turn.
    if (contact->normal._y > 0.0f)
        FeelGround(ground);

    // A jump press heard between the landing and its event has cleared
    // Airborne, and a held jump that meets a ledge's top while still rising
    // never set it: ground beneath (the normal points up at the hero) a hero
    // whose last jump has spent its pushes is a landing too, or that jump's
    // speed would withhold every push of the next one.
    const bool spentJumpLanded = !JumpSpeedUnderCap() && contact->normal._y > 0.0f;
    if (Has(Airborne) || spentJumpLanded) {
        jump_vy = 0.0f;
        // Back on the ground the hero is no longer between jump and fall;
        // otherwise a jump made standing still kept the midair pose for good.
        midair_pending = false;
        SendSoundAt(onStudioSysPlay, LandingOn(surface), _owner);
        if (SkeletonDrawable* skeleton = Skeleton()) {
            skeleton->SetAnimation("land", false);
            if (Has(JumpHeld)) {
                skeleton->SetAnimation("jump", false);
                SendSoundAt(onStudioSysPlay, JumpSound, _owner);
            }
            if (Has(LeftHeld) || Has(RightHeld)) {
                skeleton->AddAnimation("midwalk", 0.0f);
                SendSoundAt(onStudioSysPlay, FootstepsOn(surface), _owner);
            }
        }
    }
    Clear(Airborne);
}

void PlayerController::OnAnimationComplete(EventData data)
{
    const auto* name = static_cast<const std::string*>(data);
    SkeletonDrawable* skeleton = Skeleton();
    if (input_ignored || !name || !skeleton)
        return;
    // Every skeleton reports its completions by name alone: the mushrooms'
    // idles would otherwise restart the hero's idle every few seconds.
    if (!skeleton->Assets().data || !skeleton->Assets().data->FindAnimation(*name))
        return;

    if (*name == "idle1") {
        if (idle_count++ == 4) {
            skeleton->SetAnimation("idle_confused", false);
            SendSoundAt(onStudioSysPlay, IdleBlink, _owner);
            return;
        }
    } else if (*name == "idle_confused") {
        idle_count = 0;
        skeleton->SetAnimation("idle1", true);
        return;
    } else if (*name == "jump") {
        midair_pending = true;
        return;
    } else if (*name == "startwalk") {
        skeleton->SetAnimation("midwalk", true);
        return;
    }
    if (Has(Idle))
        skeleton->SetAnimation("idle1", false);
}

void PlayerController::OnCollected(EventData)
{
    if (collected < collected_max)
        ++collected;
    if (!_owner)
        return;
    ParticleSystem& particles = ParticleSystem::Get();
    if (collected > RaveSparklesAbove)
        particles.StartRaveSparkles(_owner);
    if (collected > CompletionEffectsAbove) {
        particles.StartDisco(_owner);
        particles.StartFireworks(CameraView.x, CameraView.y);
    }
}

void PlayerController::SetActive(bool running)
{
    SetTimeScale(Skeleton(), running ? 1.0f : 0.0f);
}

} // namespace Tovel

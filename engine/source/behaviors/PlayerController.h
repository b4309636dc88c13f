#pragma once
#include "behaviors/BehaviorSystem.h"

#include <cstdint>

namespace Tovel {

class Entity;
class RigidBody;
class SkeletonDrawable;

// Moves the hero: walk and jump inputs become forces on its body, the facing
// follows the walking direction, and the skeleton's animations and the
// footstep, jump and landing sounds follow the movement state in `flags`.
// It also counts the pick-ups and completes the level at `collected_max`.
// The hero reader creates it as "Player Controller" (registered); moving
// platforms find it by that name to write `speed_bonus`.
class PlayerController : public BehaviorSystem::Behavior {
public:
    // Bits of `flags`.
    enum Flag : uint8_t {
        Idle = 0x01,
        JumpHeld = 0x02,
        Airborne = 0x04,
        LeftHeld = 0x08,
        RightHeld = 0x10,
    };

    // Per-turn tuning; the level is built around these numbers.
    static constexpr float FallingSpeed = -0.035f; // below it the hero counts as falling
    static constexpr float RejumpSpeed = 0.0035f;  // a new jump needs a vertical speed below it
    static constexpr float GroundBrake = 0.5f;
    static constexpr float AirPushShare = 0.5f; // of jump_accel
    static constexpr float IgnoredBrake = 0.2f;
    static constexpr float IgnoredStopSpeed = 0.1f;
    static constexpr uint32_t AirPushLimit = 2; // ground pushes under which the air push is given
    static constexpr uint32_t RaveSparklesAbove = 60;
    static constexpr uint32_t CompletionEffectsAbove = 99;

    // What the hero last landed on; its steps and landings sound of it.
    enum class Surface : uint8_t { Grass, Rock, Platform };
    // A rock (pushable object) or a moving platform; anything else, the
    // level's tiles among them, is grass.
    static Surface SurfaceOf(const Entity* ground);
    static const char* FootstepsOn(Surface surface);
    static const char* LandingOn(Surface surface);

    explicit PlayerController(std::string name);

    // A registered controller named PlayerController<n>, with default settings.
    Component* Clone() const override;
    void Update(EventData data) override;
    // Freezes the hero's animation while the game is paused.
    void SetActive(bool running) override;

    void OnPress(EventData action);
    void OnRelease(EventData action);
    void OnIgnoreInput(EventData data);
    void OnResumeInput(EventData data);
    void OnLanding(EventData contact);
    // The data is the std::string* with the finished animation's name.
    void OnAnimationComplete(EventData name);
    void OnCollected(EventData data);

    bool Has(Flag flag) const { return (flags & flag) != 0; }

    uint8_t flags = Idle;
    RigidBody* body = nullptr;
    float jump_vy = 0.0f; // vertical speed at the last jump push; 0 after landing
    // A vertical speed despite its name (the hero file's key is "jump_height"):
    // ground jump pushes go on until the body rises faster than this.
    float jump_height = 0.5f;
    float jump_accel = 1.5f;
    float last_speed = 0.0f;
    float walk_speed = 0.275f;
    float speed_bonus = 0.0f;
    float walk_force = 1.25f;
    bool input_ignored = false;
    bool midair_pending = false;
    uint32_t collected = 0;
    uint32_t collected_max = 100;
    uint32_t jump_pushes = 0;
    Surface surface = Surface::Grass;

    // Finished idle animations, shared by every controller: each fifth one
    // plays the confused idle with a blink.
    static uint32_t idle_count;

private:
    SkeletonDrawable* Skeleton() const;
    // One turn while frozen (braking only) or while steering (jump and walk pushes).
    void BrakeWhileIgnored();
    void Move();
    // A push while `held` is set, otherwise ground braking against `direction` (-1 left, 1 right).
    void Walk(Flag held, float direction);
    // Walking in `direction` faster than walking goes: braking down to its top speed.
    void ShedExcessSpeed(float direction);
    // A walking hero that steps onto another surface changes its footsteps.
    void FeelGround(const Entity* ground);
    // The last push left the body rising no faster than jump_height allows.
    bool JumpSpeedUnderCap() const { return jump_vy <= jump_height; }
    void Set(Flag flag) { flags |= flag; }
    void Clear(Flag flag) { flags &= static_cast<uint8_t>(~flag); }
};

} // namespace Tovel

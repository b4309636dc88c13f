#pragma once
#include "behaviors/BehaviorSystem.h"

#include <string>

namespace Tovel {

// A pushable rock: moved out of the hero when pushed from the side, immovable
// while the hero stands on it, grinding while pushed, and still again as soon
// as the hero lets go.
//
// Every rock must be stepped, so each one is registered under a name of its
// own. The rock reader creates it with
//     BehaviorSystem::Get().Create<BehaviorObject>(BehaviorObject::RegistryName(rock->_name))
// after the rock entity has its rigid body and colliders, then adds it to the rock.
class BehaviorObject : public BehaviorSystem::Behavior {
public:
    static constexpr const char* GrindSound = "Others_RockObject_RockGrind";
    // Moves out of the ground the rock sank into, by this share of the penetration.
    static constexpr float GroundLift = 3.0f;
    // Gap left between a pushed rock and the hero (a fifth of a map pixel).
    static constexpr float PushClearance = 0.001f;
    // How far a tile may reach into the rock's height and still be the floor
    // under it or the ceiling over it, not a wall beside it.
    static constexpr float WallTolerance = 0.05f;

    // "Object Behavior " followed by the rock entity's name.
    static std::string RegistryName(const std::string& rockName);

    explicit BehaviorObject(std::string name);
    ~BehaviorObject() override;

    // An unregistered behaviour named "BehaviorObject".
    Component* Clone() const override;
    // Also keeps the rock's inverse mass, restored whenever it may move again.
    void SetOwner(Entity* entity) override;
    void Update(EventData data) override;

    void OnGround(EventData contact);
    void OnWalk(EventData data);
    void OnPush(EventData contact);

    float savedInvMass = 0.0f;
    bool grinding = false;
    bool pushed = false;      // pushed sideways since the last step
    bool heroOnTop = false;   // touched from above, and not left since
    bool againstWall = false; // pushed against the level's side, and not left since

private:
    bool TouchesPlayer() const;
    // How much of a sideways move `dx` the level leaves the rock's body box.
    float RoomBeside(float dx) const;
};

} // namespace Tovel

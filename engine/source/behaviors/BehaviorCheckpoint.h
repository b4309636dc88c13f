#pragma once
#include "behaviors/BehaviorSystem.h"
#include "behaviors/CheckpointLantern.h"

#include <memory>

namespace Tovel {

// A checkpoint zone: the first time the hero passes, the respawn point moves
// here and remembers how far the narration had got. A checkpoint placed in a
// level (not an archetype) has a lantern that lights the first time only,
// with a sparkle and the "Others_Checkpoint" chime; respawning keeps it lit.
class BehaviorCheckpoint : public BehaviorSystem::Behavior {
public:
    // Also sets the shared checkpoint progress back to 0.
    explicit BehaviorCheckpoint(std::string name);

    // A fresh registered checkpoint named BehaviorCheckpoint<n>.
    Component* Clone() const override;
    void Update(EventData) override {}
    // Gives a placed checkpoint its lantern.
    void SetOwner(Entity* entity) override;

    void OnTouch(EventData contact);
    void OnNarration(EventData lineIndex);

    // Cleared again by a respawn behind it, unlike the lantern.
    bool triggered = false;
    // Null for an archetype's behaviour.
    const CheckpointLantern* Lantern() const { return lantern_.get(); }

private:
    void LightLantern();

    std::unique_ptr<CheckpointLantern> lantern_;
    static inline int cloneCount_ = 0;
};

} // namespace Tovel

#pragma once
#include "behaviors/BehaviorSystem.h"

namespace Tovel {

// A leaf: touched by the player it sparkles, marks its entity for removal,
// plays the pick-up sound and raises onCollected.
class Collectable : public BehaviorSystem::Behavior {
public:
    explicit Collectable(std::string name);

    // An unregistered collectable named after the owner of this one.
    Component* Clone() const override;
    void Update(EventData) override {}

    void OnPickup(EventData contact);
};

} // namespace Tovel

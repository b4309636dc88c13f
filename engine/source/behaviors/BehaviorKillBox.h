#pragma once
#include "behaviors/BehaviorSystem.h"

namespace Tovel {

// Goop: landing on it starts the hero's death; the "Death" marker of the
// death sound then respawns the hero at the respawn point.
class BehaviorKillBox : public BehaviorSystem::Behavior {
public:
    // Also clears the shared dying flag.
    explicit BehaviorKillBox(std::string name);

    // A fresh registered kill box named BehaviorKillBox<n>.
    Component* Clone() const override;
    void Update(EventData) override {}

    void OnLanding(EventData contact);
    void OnMarker(EventData markerName);

private:
    static inline int cloneCount_ = 0;
};

} // namespace Tovel

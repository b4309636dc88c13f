#pragma once
#include "behaviors/BehaviorSystem.h"

namespace Tovel {

// A checkpoint zone: the first time the hero passes, the respawn point moves
// here and remembers how far the narration had got.
class BehaviorCheckpoint : public BehaviorSystem::Behavior {
public:
    // Also sets the shared checkpoint progress back to 0.
    explicit BehaviorCheckpoint(std::string name);

    // A fresh registered checkpoint named BehaviorCheckpoint<n>.
    Component* Clone() const override;
    void Update(EventData) override {}

    void OnTouch(EventData contact);
    void OnNarration(EventData lineIndex);

    bool triggered = false;

private:
    static inline int cloneCount_ = 0;
};

} // namespace Tovel

#pragma once
#include "behaviors/BehaviorSystem.h"
#include "core/Stopwatch.h"
#include "entities/Vector2D.h"

namespace Tovel {

// Drives a moving platform: shuttles it left and right around `start`,
// pausing at each end, and lends its speed to whatever stands on it.
class BehaviorMovementAI : public BehaviorSystem::Behavior {
public:
    explicit BehaviorMovementAI(std::string name);

    // A fresh registered platform behaviour named BehaviorMovementAI<n>.
    Component* Clone() const override;
    // Writes the platform body's velocity (ignores the frame time).
    void Update(EventData data) override;

    // PlayeronGround and ObjectonGround: gives the rider the platform's speed.
    void OnCarry(EventData contact);
    // onMove: a platform moved well away from its band takes its new place as the centre.
    void OnMove(EventData entity);

    Vector2D range{-1.0f, -1.0f}; // half-width and half-height of the band
    Vector2D velocity;
    Vector2D direction{1.0f, 1.0f}; // only x flips, at each end
    Vector2D start;                 // centre of the band
    float pauseTime = 1000.0f;      // milliseconds at each end
    Stopwatch pauseTimer;           // wall clock: keeps running while the game is paused
    Vector2D factor{1.0f, 1.0f};    // x is 0 while pausing at an end

private:
    static inline int cloneCount_ = 0;
};

} // namespace Tovel

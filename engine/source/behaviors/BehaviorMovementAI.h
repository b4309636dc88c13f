#pragma once
#include "behaviors/BehaviorSystem.h"
#include "core/Stopwatch.h"
#include "entities/Vector2D.h"

#include <vector>

namespace Tovel {

class RigidBody;

// Drives a moving platform: shuttles it left and right around `start`,
// pausing at each end, and lends its speed to whatever stands on it. The
// speed is lent as the rider's `_carried`, the speed of this very step, so a
// rider standing still keeps its place on the platform through the pauses and
// turns, and its own walking adds to the ride.
class BehaviorMovementAI : public BehaviorSystem::Behavior {
public:
    explicit BehaviorMovementAI(std::string name);
    ~BehaviorMovementAI() override;

    // A fresh registered platform behaviour named BehaviorMovementAI<n>.
    Component* Clone() const override;
    // Writes the platform body's velocity and lends it to the riders (ignores the frame time).
    void Update(EventData data) override;

    // PlayeronGround and ObjectonGround: the rider is carried from this turn on.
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
    struct Rider {
        RigidBody* body;
        int turnsLeft; // turns still carried without a new contact
        bool boarding; // its velocity is not yet relative to the platform
        Vector2D lent; // the speed lent at the last step
    };
    // Gives every rider this step's `platformSpeed`; a rider gone takes the last one along.
    void Carry(Vector2D platformSpeed);
    // removeRigidBody: a rider's body is gone.
    void OnBodyRemoved(EventData body);

    std::vector<Rider> riders_;
    static inline int cloneCount_ = 0;
};

} // namespace Tovel

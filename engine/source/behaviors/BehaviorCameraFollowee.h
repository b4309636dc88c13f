#pragma once
#include "behaviors/BehaviorSystem.h"
#include "entities/Vector2D.h"

#include <optional>
#include <unordered_set>

namespace Tovel {

class Transform;

// Sits on the hero ("Player Camera Controller") and turns its position into
// the camera's target: a fixed look-ahead to the right and a vertical dead
// zone inside which the hero moves without moving the target.
class BehaviorCameraFollowee : public BehaviorSystem::Behavior {
public:
    explicit BehaviorCameraFollowee(std::string name);
    ~BehaviorCameraFollowee() override;

    // Whether `followee` is a followee that still exists. A camera checks the
    // one it holds (or is handed by a queued event) before every use, so a
    // destroyed hero is dropped instead of read.
    static bool IsLive(const BehaviorCameraFollowee* followee);

    // An unregistered followee named after the owner of this one.
    Component* Clone() const override;
    void Update(EventData data) override;

    void OnRequestFollowee(EventData data);
    void OnCollide(EventData data);

    bool enabled = true;
    Vector2D target;
    float zoomRequest = 0.0f; // 0: the camera's default zoom
    Vector2D lastPosition;
    int lookAheadSign = 1;
    float deadZone = 0.75f;
    float verticalOffset = 0.0f;
    float lookAhead = 3.0f;
    // While set, the view keeps to this x as long as the hero stays within
    // `heldReach` of it, and follows at that distance beyond (the credits roll).
    std::optional<float> heldX;
    float heldReach = 5.0f;
    bool firstUpdate = true;
    Transform* transform = nullptr;

private:
    static std::unordered_set<const BehaviorCameraFollowee*> live_;
};

} // namespace Tovel

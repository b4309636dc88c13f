#pragma once
#include "behaviors/BehaviorSystem.h"
#include "entities/Vector2D.h"

namespace Tovel {

class Transform;

// Keeps its entity at a fixed offset from the camera, so it stays put on
// screen while the view moves.
class BehaviorGUI : public BehaviorSystem::Behavior {
public:
    BehaviorGUI(std::string name, Vector2D basePosition);

    // A fresh registered GUI behaviour named BehaviorGUI<n>, base (0, 0).
    Component* Clone() const override;
    void Update(EventData) override {}
    // A new owner means a new transform to follow with.
    void SetOwner(Entity* entity) override;

    // onCameraViewMoved: translation <- camera position + _basePosition.
    void FollowCamera(EventData data);

    Vector2D _basePosition;

private:
    // The owner's transform, looked up on first use; it lives as long as the owner.
    Transform* ownerTransform_ = nullptr;
    static inline int cloneCount_ = 0;
};

} // namespace Tovel

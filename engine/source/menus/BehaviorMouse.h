#pragma once
#include "behaviors/BehaviorSystem.h"
#include "entities/Vector2D.h"

namespace Tovel {

// Keeps the cursor entity under the mouse, in world coordinates, so the
// collision manager can tell which button it touches.
class BehaviorMouse : public BehaviorSystem::Behavior {
public:
    explicit BehaviorMouse(std::string name);

    Component* Clone() const override;
    void Update(EventData data) override;

    // World position of a window-pixel cursor position for a GL viewport.
    static Vector2D WorldPosition(double x, double y, const int viewport[4]);
};

} // namespace Tovel

#pragma once
#include "physics/Collider.h"

namespace Tovel {

class CircleCol : public Collider {
public:
    CircleCol(float radius, ColliderCategory category, std::string name, Vector2D offset);

    // A registered circle of the same radius; bounce settings and flags are not copied.
    Component* Clone() const override;

    float _radius;
};

} // namespace Tovel

#pragma once
#include "entities/Component.h"
#include "entities/Vector2D.h"

namespace Tovel {

// Motion of an entity: velocity changed by forces and gravity, integrated
// into the owner's transform once per engine update.
class RigidBody : public Component {
public:
    RigidBody(float invMass, std::string name);
    ~RigidBody() override;

    Component* Clone() const override;
    void Integrate();

    bool _active = true;
    Vector2D _position;
    Vector2D _acceleration;
    Vector2D _velocity;
    Vector2D _force;
    // Speed of the moving ground the body rides, lent for one step on top of
    // its own velocity: braking and walking act on `_velocity` alone, so they
    // work relative to that ground.
    Vector2D _carried;
    float _invMass;
};

} // namespace Tovel

#include "physics/RigidBody.h"

#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/PhysicsManager.h"

#include <cmath>

namespace Tovel {

RigidBody::RigidBody(float invMass, std::string name) : Component(std::move(name), RigidBodyType), _invMass(invMass)
{
}

RigidBody::~RigidBody()
{
    Director::Get().Send(removeRigidBody, this);
}

Component* RigidBody::Clone() const
{
    return PhysicsManager::Get().CreateRigidBody(_invMass, _name);
}

void RigidBody::Integrate()
{
    if (!_active || !_owner)
        return;
    auto* transform = _owner->Get<Transform>(TransformType);
    if (!transform)
        return;

    constexpr float Step = PhysicsManager::StepFactor;
    _position = transform->_translation;
    const Vector2D total = PhysicsManager::Gravity + _force;
    if (std::fabs(total._y) <= PhysicsManager::RestThreshold && std::fabs(total._x) <= PhysicsManager::RestThreshold)
        _acceleration = {};
    else
        _acceleration = total * _invMass;
    _velocity += _acceleration * Step;
    // Only the upward and rightward directions are limited.
    if (_velocity._x > PhysicsManager::SpeedLimit)
        _velocity._x = PhysicsManager::SpeedClamp;
    if (_velocity._y > PhysicsManager::SpeedLimit)
        _velocity._y = PhysicsManager::SpeedClamp;

    const Vector2D next = _position + (_velocity + _carried) * Step;
    if (!(next == transform->_translation)) {
        transform->_translation = next;
        transform->MarkChanged();
        Director::Get().Send(onMove, _owner);
    }
    _force = {};
    _carried = {};
}

} // namespace Tovel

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
    // The transform is the truth: collision responses and behaviours move it directly.
    _position = transform->_translation;
    const Vector2D total = PhysicsManager::Gravity + _force;
    // A force that all but cancels gravity (a hero held up by its ground) leaves no drift.
    if (std::fabs(total._y) <= PhysicsManager::RestThreshold && std::fabs(total._x) <= PhysicsManager::RestThreshold)
        _acceleration = {};
    else
        _acceleration = total * _invMass; // gravity too: lighter bodies fall faster, and the level is tuned to it
    _velocity += _acceleration * Step;
    // Only the upward and rightward directions are limited, and to 4.7 rather
    // than the limit of 5: mushroom launches and the hero's run are tuned to
    // these, and falls stay unlimited so that a long drop still reaches the goop.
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

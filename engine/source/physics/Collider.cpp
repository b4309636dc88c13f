/*
 * Ties a shape to its owner's translation and to the manager that tests it.
 */
#include "physics/Collider.h"

#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/CollisionManager.h"

namespace Tovel {

Collider::Collider(ShapeKind kind, ColliderCategory category, std::string name, Vector2D offset)
    : Component(std::move(name), ColliderType), _colliderType(kind), _category(category), _offset(offset)
{
}

Collider::~Collider()
{
    // Also empties contact records naming this collider, so queued events find no stale pointer.
    if (registry_)
        registry_->Unregister(this);
}

void Collider::SetOwner(Entity* entity)
{
    Component::SetOwner(entity);
    if (!entity)
        return;
    // Points at the live translation, so later moves need no update here.
    if (auto* transform = entity->Get<Transform>(TransformType))
        _parentPos = &transform->_translation;
}

CollisionManager& Collider::Registry() const
{
    // Before registration or after a scene unload, the shared manager stands in.
    return registry_ ? *registry_ : CollisionManager::Get();
}

} // namespace Tovel

/*
 * Makes rigid bodies and transforms, lists them by plain pointer, and on each unpaused update
 * steps the bodies near enough to the player. An object enters its list on creation and leaves it
 * when its removal event arrives, which RigidBody's destructor sends for bodies, or together with
 * the rest when a scene unloads. The player's position comes from the collision manager and is
 * read afresh at each update.
 */
#include "physics/PhysicsManager.h"

#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/CollisionManager.h"
#include "physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace Tovel {

namespace {
// Compares addresses only and does not read the object, so it works for a body whose destructor is
// sending the event. An item that is not listed, for instance after Unload emptied the list,
// changes nothing.
template <class T>
void EraseFirst(std::vector<T*>& list, EventData item)
{
    auto found = std::find(list.begin(), list.end(), static_cast<T*>(item));
    if (found != list.end())
        list.erase(found);
}
} // namespace

PhysicsManager& PhysicsManager::Get()
{
    static PhysicsManager system;
    return system;
}

PhysicsManager::PhysicsManager(const CollisionManager* collisions)
    : BaseSystem("Physics Manager"), collisions_(collisions)
{
    constexpr std::string_view registrant = "Tovel::PhysicsManager::PhysicsManager";
    RegisterLifecycle(this, registrant);
    Director& director = Director::Get();
    director.AddListener(removeRigidBody, this, &PhysicsManager::RemoveRigidBody, registrant);
    director.AddListener(removeTransform, this, &PhysicsManager::RemoveTransform, registrant);
    director.AddListener(onSceneUnload, this, &PhysicsManager::Unload, registrant);
}

RigidBody* PhysicsManager::CreateRigidBody(float invMass, const std::string& name)
{
    auto* body = new RigidBody(invMass, name);
    bodies_.push_back(body);
    return body;
}

Transform* PhysicsManager::CreateTransform(float x, float y, const std::string& name)
{
    return CreateTransform(Vector2D{x, y}, name, 0.0f);
}

Transform* PhysicsManager::CreateTransform(Vector2D translation, const std::string& name, float rotation)
{
    auto* transform = new Transform(translation, name, rotation);
    transforms_.push_back(transform);
    return transform;
}

void PhysicsManager::Update(EventData)
{
    if (paused_)
        return;
    const CollisionManager& collisions = collisions_ ? *collisions_ : CollisionManager::Get();
    const Collider* player = collisions.PlayerCollider();
    // Null without a player collider or a linked position; IsCulled then lets every body through.
    const Vector2D* playerPosition = player ? player->_parentPos : nullptr;
    const Entity* playerEntity = player ? player->GetOwner() : nullptr;
    // Index walk: a body's onMove listeners may create bodies.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody* body = bodies_[i];
        if (IsCulled(*body, playerPosition, playerEntity))
            continue;
        // Archetype bodies stay listed but are not stepped. A body without an owner passes this
        // test, and Integrate then returns at once.
        Entity* owner = body->GetOwner();
        if (owner && owner->archetype)
            continue;
        body->Integrate();
    }
}

bool PhysicsManager::IsCulled(const RigidBody& body, const Vector2D* player, const Entity* playerEntity) const
{
    const Entity* owner = body.GetOwner();
    if (!player || !owner || owner == playerEntity)
        return false;
    const auto* transform = owner->Get<Transform>(TransformType);
    // Only the horizontal distance counts, and the limit itself is still in: with the player at x
    // 5, a body at 25 is stepped and one at 25.5 is not.
    return transform && std::fabs(transform->_translation._x - player->_x) > CullingDistance;
}

void PhysicsManager::Shutdown(EventData)
{
    RemoveStartListeners(this);
}

void PhysicsManager::RemoveRigidBody(EventData body)
{
    EraseFirst(bodies_, body);
}

void PhysicsManager::RemoveTransform(EventData transform)
{
    EraseFirst(transforms_, transform);
}

void PhysicsManager::Unload(EventData)
{
    // Drops the pointers without deleting the objects.
    transforms_.clear();
    bodies_.clear();
}

} // namespace Tovel

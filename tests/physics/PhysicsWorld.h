#pragma once
#include "core/EventId.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "physics/BoxCol.h"
#include "physics/CircleCol.h"
#include "physics/CollisionManager.h"
#include "physics/Contact.h"
#include "physics/RigidBody.h"

#include "TestSupport.h"
#include "physics/EventLog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tovel::Testing {

// A collision manager with entities the test owns. The manager is declared
// first, so the entities (and their colliders) go before it.
struct PhysicsWorld {
    CollisionManager collisions;
    std::vector<std::unique_ptr<Entity>> entities;

    // An entity at `at`, with a rigid body when an inverse mass is given.
    Entity* Spawn(const std::string& name, Vector2D at, std::optional<float> invMass = std::nullopt)
    {
        auto entity = std::make_unique<Entity>(name);
        entity->AddComponent(new Transform(at, "defaultTransformName", 0.0f));
        if (invMass)
            entity->AddComponent(new RigidBody(*invMass, "body"));
        entities.push_back(std::move(entity));
        return entities.back().get();
    }
    BoxCol* AddBox(Entity* entity, float width, float height, ColliderCategory category, Vector2D offset = {})
    {
        BoxCol* box = collisions.CreateBox(width, height, category, offset, "box", false, false);
        entity->AddComponent(box);
        return box;
    }
    CircleCol* AddCircle(Entity* entity, float radius, ColliderCategory category, Vector2D offset = {})
    {
        CircleCol* circle = collisions.CreateCircle(radius, category, false, offset, "circle");
        entity->AddComponent(circle);
        return circle;
    }
    static RigidBody* Body(Entity* entity) { return entity->Get<RigidBody>(RigidBodyType); }
    static Transform* Place(Entity* entity) { return entity->Get<Transform>(TransformType); }
};

} // namespace Tovel::Testing

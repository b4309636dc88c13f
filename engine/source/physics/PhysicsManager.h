#pragma once
#include "core/BaseSystem.h"
#include "entities/Vector2D.h"

#include <string>
#include <vector>

namespace Tovel {

class CollisionManager;
class Entity;
class RigidBody;
class Transform;

// Creates and lists every rigid body and transform, and steps the bodies with
// a fixed factor per engine update.
class PhysicsManager : public BaseSystem {
public:
    static constexpr Vector2D Gravity{0.0f, -0.3f};
    static constexpr float StepFactor = 0.1f;
    static constexpr float RestThreshold = 0.0001f;
    static constexpr float SpeedLimit = 5.0f;
    static constexpr float SpeedClamp = 4.7f;
    static constexpr float CullingDistance = 20.0f;

    static PhysicsManager& Get();
    // Culling follows the player collider of `collisions`, the engine's
    // collision manager when none is given.
    explicit PhysicsManager(const CollisionManager* collisions = nullptr);

    void Init(EventData) override {}
    void Update(EventData data) override;
    void Shutdown(EventData data) override;

    RigidBody* CreateRigidBody(float invMass, const std::string& name);
    Transform* CreateTransform(float x, float y, const std::string& name);
    Transform* CreateTransform(Vector2D translation, const std::string& name, float rotation);

    void RemoveRigidBody(EventData body);
    void RemoveTransform(EventData transform);
    void Unload(EventData data);

    const std::vector<RigidBody*>& Bodies() const { return bodies_; }
    const std::vector<Transform*>& Transforms() const { return transforms_; }

private:
    // Whether a body lies beyond the culling distance from the player.
    bool IsCulled(const RigidBody& body, const Vector2D* player, const Entity* playerEntity) const;

    const CollisionManager* collisions_;
    std::vector<Transform*> transforms_;
    std::vector<RigidBody*> bodies_;
};

} // namespace Tovel

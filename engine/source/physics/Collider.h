#pragma once
#include "entities/Component.h"
#include "entities/Vector2D.h"

#include <cstdint>

namespace Tovel {

class CollisionManager;

// Decides which colliders are tested against each other and which events a
// contact raises. Values not named here are handled like Object.
enum class ColliderCategory : int32_t {
    Object = 0,
    Player = 1,
    Collectable = 2,
    Trigger = 3,
    Stationary = 4,
    Button = 5,
    Mouse = 6,
    ObjectBody = 8,
    // Category of the layout-description instances made at start-up.
    Description = 9,
};

enum class ShapeKind : int32_t { Circle = 0, Box = 1 };

// A collision shape attached to an entity, placed at an offset from the
// entity's translation.
class Collider : public Component {
public:
    Collider(ShapeKind kind, ColliderCategory category, std::string name, Vector2D offset);
    // Leaves the collision manager that tests it, if any.
    ~Collider() override;

    // Links the shape to the owner's translation when the owner has a transform.
    void SetOwner(Entity* entity) override;
    virtual void SetSize(const Vector2D& size) { (void)size; }

    bool IsBox() const { return _colliderType == ShapeKind::Box; }
    // Owner translation + offset; only valid while _parentPos is linked.
    Vector2D Centre() const { return *_parentPos + _offset; }

    float _bounce = 0.0f;
    bool _landed = false;
    bool _onGround = false;
    ShapeKind _colliderType;
    ColliderCategory _category;
    Vector2D _offset;
    const Vector2D* _parentPos = nullptr;
    float _bounceAngle = 0.0f;

protected:
    // The manager that registered this collider; a clone registers there too.
    CollisionManager& Registry() const;

private:
    friend class CollisionManager;
    CollisionManager* registry_ = nullptr;
};

} // namespace Tovel

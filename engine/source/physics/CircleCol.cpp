/*
 * Clones a circle through the manager, so the copy is registered too.
 */
#include "physics/CircleCol.h"

#include "physics/CollisionManager.h"

namespace Tovel {

CircleCol::CircleCol(float radius, ColliderCategory category, std::string name, Vector2D offset)
    : Collider(ShapeKind::Circle, category, std::move(name), offset), _radius(radius)
{
}

Component* CircleCol::Clone() const
{
    // Here doNotRegister comes before the offset, unlike in CreateBox.
    return Registry().CreateCircle(_radius, _category, false, _offset, _name);
}

} // namespace Tovel

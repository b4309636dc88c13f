/*
 * Keeps a box's edges relative to its owner's translation, recomputed from size and offset at
 * construction and on each accepted resize.
 */
#include "physics/BoxCol.h"

#include "physics/CollisionManager.h"

namespace Tovel {

BoxCol::BoxCol(float width, float height, ColliderCategory category, std::string name, Vector2D offset, bool resizable)
    : Collider(ShapeKind::Box, category, std::move(name), offset), _resizable(resizable), _height(height), _width(width)
{
    ComputeBounds();
}

Component* BoxCol::Clone() const
{
    // The final false is doNotRegister, so the clone joins this box's manager at once.
    return Registry().CreateBox(_right - _left, _top - _bottom, _category, _offset, _name, _resizable, false);
}

void BoxCol::SetSize(const Vector2D& size)
{
    if (!_resizable)
        return;
    _width = size._x;
    _height = size._y;
    ComputeBounds();
}

void BoxCol::ComputeBounds()
{
    // Width 4 at x offset 1 gives right 3 and left -1.
    _right = _offset._x + _width / 2.0f;
    _top = _offset._y + _height / 2.0f;
    _left = _offset._x - _width / 2.0f;
    _bottom = _offset._y - _height / 2.0f;
}

} // namespace Tovel

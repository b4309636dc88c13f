/*
 * Keeps an entity's place and tells the rest of the engine when it changes. The setters go through
 * Change, which stores the value, marks the matrix stale and sends the event; GetModelMatrix
 * rebuilds the matrix only when it is asked for a stale one. Code that writes the public fields
 * directly gets neither, and has to call MarkChanged itself.
 */
#include "entities/Transform.h"

#include "core/Director.h"
#include "physics/PhysicsManager.h"

#include <cmath>

namespace Tovel {

Transform::Transform(Vector2D translation, std::string name, float rotation)
    : Component(std::move(name), TransformType), _rotation(rotation), _translation(translation)
{
}

Transform::~Transform()
{
    Director::Get().Send(removeTransform, this);
}

Component* Transform::Clone() const
{
    Transform* copy = PhysicsManager::Get().CreateTransform(_translation, _name, _rotation);
    copy->SetScale(_scale);
    return copy;
}

template <class Value>
void Transform::Change(Value& field, Value value, EventId event)
{
    if (value == field)
        return;
    // Field and flag are set before Send, so a listener that reads the transform or its matrix
    // sees the new value.
    field = value;
    changed = true;
    Director::Get().Send(event, _owner);
}

void Transform::SetTranslation(Vector2D translation)
{
    Change(_translation, translation, onMove);
}

void Transform::SetRotation(float rotation)
{
    Change(_rotation, rotation, onRotate);
}

void Transform::SetScale(Vector2D scale)
{
    Change(_scale, scale, onScale);
}

const Matrix4& Transform::GetModelMatrix()
{
    if (changed) {
        // At a rotation of pi/2, c is about 0 and s is 1, so the first column is (0, -sx): local x
        // points down.
        const float c = std::cos(_rotation);
        const float s = std::sin(_rotation);
        const float sx = _scale._x;
        const float sy = _scale._y;
        // T * R * S with R = columns (c, -s), (s, c): clockwise for positive angles.
        modelMatrix = {
            c * sx, -s * sx, 0.0f, 0.0f, s * sy,          c * sy,          0.0f, 0.0f,
            0.0f,   0.0f,    1.0f, 0.0f, _translation._x, _translation._y, 0.0f, 1.0f,
        };
        changed = false;
    }
    return modelMatrix;
}

} // namespace Tovel

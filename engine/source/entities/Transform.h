#pragma once
#include "core/EventId.h"
#include "entities/Component.h"
#include "entities/Vector2D.h"

#include <array>

namespace Tovel {

// Column-major 4x4 matrix.
using Matrix4 = std::array<float, 16>;

// Place of an entity: translation, rotation (radians, positive clockwise with
// y up) and scale, with a cached model matrix T * R * S.
class Transform : public Component {
public:
    Transform(Vector2D translation, std::string name, float rotation);
    // Sends removeTransform, so the physics manager's list never keeps it.
    ~Transform() override;

    Component* Clone() const override;

    // Each setter ignores an unchanged value, otherwise marks the matrix stale
    // and sends onMove / onRotate / onScale with the owner at once.
    void SetTranslation(Vector2D translation);
    void SetRotation(float rotation);
    void SetScale(Vector2D scale);

    const Matrix4& GetModelMatrix();
    void MarkChanged() { changed = true; }
    bool IsChanged() const { return changed; }

private:
    template <class Value>
    void Change(Value& field, Value value, EventId event);

public:
    float _rotation;
    Vector2D _scale{1.0f, 1.0f};
    Matrix4 modelMatrix{};
    bool changed = true;
    Vector2D _translation;
};

} // namespace Tovel

#pragma once
#include "physics/Collider.h"

namespace Tovel {

// Axis-aligned box; its local bounds include the offset.
class BoxCol : public Collider {
public:
    BoxCol(float width, float height, ColliderCategory category, std::string name, Vector2D offset, bool resizable);

    // A registered box of the current size; bounce settings and flags are not copied.
    Component* Clone() const override;
    // Only a resizable box takes the size, centred on the current offset.
    void SetSize(const Vector2D& size) override;

    bool _resizable;
    float _right = 0.0f;
    float _top = 0.0f;
    float _left = 0.0f;
    float _bottom = 0.0f;
    float _height;
    float _width;

private:
    void ComputeBounds();
};

} // namespace Tovel

#pragma once

namespace Tovel {

// Something the frame advances by the frame time before anything is drawn
// (the skeleton drawables).
class IAnimated {
public:
    virtual ~IAnimated() = default;
    virtual void Update(float dt) = 0;
};

} // namespace Tovel

/*
 * Converts the last cursor position to world coordinates on each update and moves the owner there,
 * so it stays under a resting mouse while the camera moves.
 */
#include "menus/BehaviorMouse.h"

#include "entities/Entity.h"
#include "graphics/CameraView.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Matrix.h"
#include "input/InputSystem.h"

namespace Tovel {

BehaviorMouse::BehaviorMouse(std::string name) : Behavior(std::move(name))
{
}

Component* BehaviorMouse::Clone() const
{
    return new BehaviorMouse("BehaviorMouse");
}

Vector2D BehaviorMouse::WorldPosition(double x, double y, const int viewport[4])
{
    // Maps pixels to -1..1: in a viewport 800 wide, x = 600 gives 600 / 800 * 2 - 1 = 0.5.
    const float ndcX = static_cast<float>((x - viewport[0]) / viewport[2] * 2.0 - 1.0);
    // Window y grows downwards and this axis upwards, hence the flip: y = 0 gives 1.
    const float ndcY = static_cast<float>(1.0 - (y - viewport[1]) / viewport[3] * 2.0);
    const Matrix4 inverse = Inverse(ViewProjection(CameraView, viewport[2], viewport[3]));
    const std::array<float, 4> world = Transform4(inverse, ndcX, ndcY, 1.0f, 1.0f);
    // No divide by w, so this relies on ViewProjection leaving w at 1.
    return {world[0], world[1]};
}

void BehaviorMouse::Update(EventData)
{
    Transform* transform = _owner ? _owner->Get<Transform>(TransformType) : nullptr;
    // The viewport always covers the framebuffer (the resize callback keeps
    // it so), which saves asking the driver every frame.
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    // WorldPosition divides by both sizes, so an empty framebuffer must stop here.
    if (!transform || width <= 0 || height <= 0)
        return;
    const int viewport[4] = {0, 0, width, height};
    const Vector2D cursor = InputSystem::Get().LastCursor();
    transform->SetTranslation(WorldPosition(cursor._x, cursor._y, viewport));
}

} // namespace Tovel

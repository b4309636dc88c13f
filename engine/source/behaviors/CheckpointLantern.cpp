/*
 * Draws a quad beside a checkpoint, with one of two textures chosen by a flag that Light sets
 * once. Both textures are fetched at construction, so lighting only changes which one Image
 * returns. The object is on the graphics system's list from constructor to destructor.
 */
#include "behaviors/CheckpointLantern.h"

#include "core/AssetPaths.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Matrix.h"

namespace Tovel {

CheckpointLantern::CheckpointLantern(const Entity& checkpoint)
    : IDrawable(Depth), checkpoint_(checkpoint),
      unlitTexture_(GraphicsSystem::Get().GetTexture(ResolveAssetPath(UnlitImage))),
      litTexture_(GraphicsSystem::Get().GetTexture(ResolveAssetPath(LitImage)))
{
    GraphicsSystem::Get().AddDrawable(this);
}

CheckpointLantern::~CheckpointLantern()
{
    GraphicsSystem::Get().DropDrawable(this);
}

bool CheckpointLantern::Light()
{
    if (lit_)
        return false;
    lit_ = true;
    return true;
}

Vector2D CheckpointLantern::Centre() const
{
    const auto* transform = checkpoint_.Get<Transform>(TransformType);
    return transform ? transform->_translation + Offset : Vector2D{};
}

bool CheckpointLantern::AsQuad(const Matrix4& viewProjection, QuadInstance& quad)
{
    // Without a transform Centre gives (0, 0), which would draw the lantern at the world's origin.
    if (drawObjects.skeletonMVP < 0 || !checkpoint_.Get<Transform>(TransformType))
        return false;
    const Vector2D at = Centre();
    // A checkpoint at (2, 1) puts the centre at (2.45, 1.23).
    const Matrix4 model = {Size._x, 0, 0, 0, 0, Size._y, 0, 0, 0, 0, 1, 0, at._x, at._y, 0, 1};
    quad.clip = WithClipDepth(Multiply(viewProjection, model), depth);
    quad.texture = Image();
    return true;
}

} // namespace Tovel

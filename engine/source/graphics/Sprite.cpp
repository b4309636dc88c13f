/*
 * Places one image on its owner and draws it either as a quad for batching (AsQuad) or by its own
 * call (Draw). Both first run FollowOwner to refresh model and then compute the same clip matrix
 * from it, the view and the depth. Construction enters the sprite in the draw set and destruction
 * drops it.
 */
#include "graphics/Sprite.h"

#include "entities/Entity.h"
#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Matrix.h"

namespace Tovel {

Sprite::Sprite(const std::string& path, float depth)
    : Component("Sprite", DrawableType), IDrawable(depth),
      textureRef(GraphicsSystem::Get().CreateTextureRef(path, {0.0f, 0.0f}, 0)), model(IdentityMatrix())
{
    GraphicsSystem::Get().AddDrawable(this);
}

Sprite::Sprite(TextureRef* ref, float depth)
    : Component("", DrawableType), IDrawable(depth), textureRef(ref), model(IdentityMatrix())
{
    GraphicsSystem::Get().AddDrawable(this);
}

Sprite::~Sprite()
{
    GraphicsSystem::Get().DropDrawable(this);
}

Component* Sprite::Clone() const
{
    return new Sprite(textureRef, depth);
}

void Sprite::SetImage(const std::string& path)
{
    textureRef = GraphicsSystem::Get().CreateTextureRef(path, {0.0f, 0.0f}, 0);
}

void Sprite::SetOwner(Entity* entity)
{
    Component::SetOwner(entity);
    // The cached pointer belongs to the former owner's Transform; FollowOwner looks the new one up
    // when next drawn.
    transform_ = nullptr;
}

bool Sprite::FollowOwner()
{
    if (!_owner)
        return true;
    if (_owner->archetype)
        return false;
    // An owner marked for destruction is no longer asked for its Transform; the sprite keeps its
    // last matrix.
    if (_owner->destroyMark)
        return true;
    if (!transform_)
        transform_ = _owner->Get<Transform>(TransformType);
    if (transform_)
        model = transform_->GetModelMatrix();
    return true;
}

const Texture* Sprite::Image() const
{
    return textureRef ? textureRef->texture : nullptr;
}

Matrix4 Sprite::DrawnModel(const Matrix4& viewProjection) const
{
    const Texture* image = Image();
    // No reference, no texture and a texture name of 0 all lead to the fallback.
    return image && image->name != 0 ? model : FallbackModel(model, viewProjection);
}

void Sprite::Prefetch() const
{
    __builtin_prefetch(_owner);
    __builtin_prefetch(textureRef);
    // Null until FollowOwner has found it. The loop asks for the Transform in steps of 64 bytes,
    // so 130 bytes would take three requests.
    if (transform_) {
        const char* place = reinterpret_cast<const char*>(transform_);
        for (size_t offset = 0; offset < sizeof(Transform); offset += 64)
            __builtin_prefetch(place + offset);
    }
}

bool Sprite::AsQuad(const Matrix4& viewProjection, QuadInstance& quad)
{
    // An archetype's sprite is not a quad either; its Draw draws nothing.
    if (drawObjects.skeletonMVP < 0 || !FollowOwner())
        return false;
    quad.clip = WithClipDepth(Multiply(viewProjection, DrawnModel(viewProjection)), depth);
    quad.texture = Image();
    return true;
}

void Sprite::Draw()
{
    if (drawObjects.stdMVP < 0 || !FollowOwner())
        return;
    const Matrix4& viewProjection = ViewProjection();
    const Matrix4 mvp = WithClipDepth(Multiply(viewProjection, DrawnModel(viewProjection)), depth);
    DrawQuad(Image(), mvp);
}

Sprite* MakeSprite(const std::string& path, float depth)
{
    return new Sprite(path, depth);
}

} // namespace Tovel
